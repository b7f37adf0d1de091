// heartpuzzle-headless: the game on a virtual clock, driven one command per
// line on stdin, one JSON answer per line on stdout. See docs/headless.md.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "Language.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "hosts/driver/GameDriver.h"
#include "hosts/headless/CommandParser.h"
#include "hosts/headless/CommandRunner.h"

using namespace hp::headless;

namespace {

constexpr long kMaxSide = 16384;
// Beyond this the game's clock-based seeds (milliseconds in a long) would overflow.
constexpr double kMaxEpochSeconds = 1e12;

void usage(std::FILE* to) {
    std::fputs(
        "usage: heartpuzzle-headless [--data DIR] [--assets DIR] [--size WxH] [--epoch SECONDS] "
        "[--no-render]\n"
        "  [--renderer cpu|gl]\n"
        "Reads one command per line on stdin and answers each with one line of JSON.\n"
        "                            [--lang zh|en]   (default: the locale's; C or unset: zh)\n"
        "Commands: step [N], wait S, touch down|move|up|cancel ID X Y [ID X Y ...], tap X Y,\n"
        "  drag X1 Y1 X2 Y2 [N], accel X Y Z, key back|menu, lifecycle background|foreground,\n"
        "  host NAME VALUE, goto TAG, tree, find NAME, events, state, shot PATH, quit\n",
        to);
}

// A whole decimal number within [lo, hi]: no sign other than '-', no spaces,
// nothing after the digits.
bool parseWhole(const std::string& s, long lo, long hi, long& out) {
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-')) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

// A finite decimal number within [lo, hi] ("inf", "nan" and hex floats refused).
bool parseFinite(const std::string& s, double lo, double hi, double& out) {
    if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    long a = 0, b = 0;
    if (x == std::string::npos || !parseWhole(s.substr(0, x), 1, kMaxSide, a) ||
        !parseWhole(s.substr(x + 1), 1, kMaxSide, b))
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    hp::DriverOptions options;
    std::string language;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "heartpuzzle-headless: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--data") {
            options.dataDir = value("--data");
        } else if (a == "--assets") {
            options.assetDir = value("--assets");
        } else if (a == "--size") {
            std::string s = value("--size");
            if (!parseSize(s, options.width, options.height)) {
                std::fprintf(stderr, "heartpuzzle-headless: --size wants WxH in pixels, got %s\n", s.c_str());
                return 2;
            }
        } else if (a == "--lang") {
            language = value("--lang");
            if (language != Language::kChinese && language != Language::kEnglish) {
                std::fprintf(stderr, "heartpuzzle-headless: --lang wants zh or en, got %s\n",
                             language.c_str());
                return 2;
            }
        } else if (a == "--no-render") {
            // Logic only, for checks that need no pictures: several times faster.
            options.render = false;
        } else if (a == "--renderer") {
            const std::string r = value("--renderer");
            if (r != "cpu" && r != "gl") {
                std::fprintf(stderr, "heartpuzzle-headless: --renderer wants cpu or gl, got %s\n", r.c_str());
                return 2;
            }
            options.renderer = r == "gl" ? hp::DriverOptions::Renderer::Gl : hp::DriverOptions::Renderer::Cpu;
        } else if (a == "--epoch") {
            std::string s = value("--epoch");
            if (!parseFinite(s, 0, kMaxEpochSeconds, options.epochSeconds)) {
                std::fprintf(stderr, "heartpuzzle-headless: --epoch wants seconds from 0 to %.0f, got %s\n",
                             kMaxEpochSeconds, s.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "heartpuzzle-headless: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    options.language = Language::chooseFromEnvironment(language);
    // Log lines go to stderr and must never mix into the answers.
    eng::setMinimumLogLevel(eng::LogLevel::Warning);
    // A data folder that cannot be had is an error: the run must not fall back
    // to another folder and play on (or over) a save that is not its own.
    // One running game per folder: a second one would write its own snapshot
    // over the first one's progress.
    hp::GameDriver driver(options);
    if (!options.dataDir.empty()) {
        switch (driver.folderClaim()) {
            case eng::FileUtils::Claim::Ready:
                break;
            case eng::FileUtils::Claim::InUse:
                std::fprintf(
                    stderr,
                    "heartpuzzle-headless: --data %s is in use by another running game; only one may "
                    "play on a data folder at a time\n",
                    options.dataDir.c_str());
                return 2;
            case eng::FileUtils::Claim::Unusable:
                std::fprintf(stderr,
                             "heartpuzzle-headless: --data %s cannot be used as the writable folder\n",
                             options.dataDir.c_str());
                return 2;
        }
    }

    std::string line;
    bool quit = false;
    while (!quit && std::getline(std::cin, line)) {
        ParseResult parsed = parseCommand(line);
        std::string answer = parsed.ok ? runCommand(driver, parsed.command, quit)
                                       : "{\"ok\":false,\"error\":" + jsonString(parsed.error) + "}";
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return 0;
}
