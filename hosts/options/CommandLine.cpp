/*
 * Turns command-line words into checked values. Options are registered first, with a word count
 * and a reader that writes straight into the caller's variables; parse then walks argv once and
 * runs the matching reader on the words that follow. The first bad word ends the walk, and what
 * earlier options wrote stays written, so the variables are meant for use only after Run.
 */
#include "hosts/options/CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace hp::cli {

bool parseWhole(const std::string& text, long lo, long hi, long& out) {
    // strtol skips leading spaces and takes a '+', so the first character is checked here. Empty
    // text has to go too: strtol would stop at its end and yield 0.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Junk leaves end short of the terminator: "12px" stops at 'p', a lone "-" at itself. out
    // stays untouched on refusal.
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseFinite(const std::string& text, double lo, double hi, double& out) {
    // strtod reads "inf", "nan" and hex as well; this alphabet has no letters for them. Malformed
    // mixes such as "1e" pass here and fail the end check below.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    long w = 0, h = 0;
    // "800x600" splits into "800" and "600"; in "800x600x2" the second part is "600x2", which
    // parseWhole refuses. Both sides are read before either output is written.
    if (x == std::string::npos || !parseWhole(text.substr(0, x), 1, kMaxSide, w) ||
        !parseWhole(text.substr(x + 1), 1, kMaxSide, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

void Parser::flag(std::string name, std::function<void()> set) {
    // A flag is an option of zero words whose reader cannot fail, so parse needs no separate case
    // and the empty `wants` is never printed.
    options_.push_back({std::move(name), "", 0, [set = std::move(set)](const std::vector<std::string>&) {
                            set();
                            return true;
                        }});
}

void Parser::option(std::string name, int values, std::string wants, Reader read) {
    options_.push_back({std::move(name), std::move(wants), values, std::move(read)});
}

void Parser::addCommon(CommonOptions& into) {
    // A folder given as "" would silently be no folder at all.
    auto folder = [](std::string& to) {
        // `to` is bound to a member of `into`, not to a local, so `into` must outlive the last
        // parse.
        return [&to](const std::vector<std::string>& v) {
            to = v[0];
            return !to.empty();
        };
    };
    option("--data", 1, "a folder", folder(into.dataDir));
    option("--assets", 1, "a folder", folder(into.assetDir));
    option("--size", 1, "WxH in pixels, each from 1 to " + std::to_string(kMaxSide),
           [&into](const std::vector<std::string>& v) { return parseSize(v[0], into.width, into.height); });
    option("--lang", 1, "zh or en", [&into](const std::vector<std::string>& v) {
        into.language = v[0];
        return v[0] == "zh" || v[0] == "en";
    });
    option("--renderer", 1, "cpu or gl", [&into](const std::vector<std::string>& v) {
        into.renderer = v[0] == "gl" ? RendererChoice::Gl : RendererChoice::Cpu;
        return v[0] == "gl" || v[0] == "cpu";
    });
}

Parser::Outcome Parser::parse(int argc, const char* const* argv, std::FILE* errors) const {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") return Outcome::Help;
        const Option* found = nullptr;
        // The search runs on past a match, so of two registrations with one name the later wins.
        for (const Option& o : options_)
            if (o.name == arg) found = &o;
        if (!found) {
            std::fprintf(errors, "%s: unknown option %s (--help lists them)\n", program_.c_str(),
                         arg.c_str());
            return Outcome::Refused;
        }
        // With argc 2 and a one-word option at i = 1, 1 + 1 >= 2 refuses before argv is read past
        // its end.
        if (i + found->values >= argc) {
            std::fprintf(
                errors, "%s: %s needs %s\n", program_.c_str(), arg.c_str(),
                found->values == 1 ? "a value" : (std::to_string(found->values) + " values").c_str());
            return Outcome::Refused;
        }
        std::vector<std::string> values(argv + i + 1, argv + i + 1 + found->values);
        i += found->values;
        if (!found->read(values)) {
            std::string got;
            for (const std::string& v : values) got += (got.empty() ? "\"" : " \"") + v + "\"";
            std::fprintf(errors, "%s: %s wants %s, got %s\n", program_.c_str(), arg.c_str(),
                         found->wants.c_str(), got.c_str());
            return Outcome::Refused;
        }
    }
    return Outcome::Run;
}

}  // namespace hp::cli
