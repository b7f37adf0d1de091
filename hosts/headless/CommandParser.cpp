/*
 * Turns one line of text into a Command, or into an error text, and formats the numbers and
 * strings of the JSON answers. parseCommand() splits the line into views, picks a branch by the
 * first word and runs checks from Parser, chained with && so that the first failure stops the
 * rest. An argument count check comes before the indexed reads, since those do not test their
 * index. The tokens point into the caller's line, so whatever must outlive the call is copied into
 * the Command.
 */
#include "hosts/headless/CommandParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/base/JsonText.h"

namespace hp::headless {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// Runs of blanks count as one separator, so no token is empty. The views share the storage of s
// and are valid no longer than it is.
std::vector<std::string_view> tokens(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !isSpace(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

#ifdef __EMSCRIPTEN__
// The web build's C++ library has no floating-point from_chars/to_chars; these
// give the same results for the plain decimals the protocol allows (the C
// locale is the only one there).
bool parseDouble(std::string_view t, double& v) {
    // strtod needs a terminated string, hence the copy. The end test refuses trailing characters,
    // as in "1.5e" or "1-2".
    std::string text(t);
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

// The shortest digits that read back as v, laid out as to_chars does: fixed
// unless scientific is shorter, the exponent with a sign and two digits at least.
std::string shortestDecimal(double v) {
    // Tries one more digit each round until the text reads back as exactly v. 17 significant
    // digits (precision 16) are enough for any finite double, so the loop ends on a match.
    char buf[40];
    for (int precision = 0; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    std::string sci = buf, sign;
    if (sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    size_t e = sci.find('e');
    // From here the number is digits without a point plus a decimal exponent: 12.5 prints as
    // "1.25e+01", giving digits "125" and exponent 1. Two digits then stand before the point, and
    // the fixed form is "12.5".
    int exponent = std::atoi(sci.c_str() + e + 1);
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    std::string fixed;
    if (exponent >= 0) {
        size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() < whole) {
            // A whole number written out: all its exact digits, not zeros.
            char exact[330];
            std::snprintf(exact, sizeof exact, "%.0f", std::fabs(v));
            fixed = exact;
        } else {
            fixed = digits.size() == whole ? digits : digits.substr(0, whole) + "." + digits.substr(whole);
        }
    } else {
        // 0.00125 has digits "125" and exponent -3, so two zeros follow the point.
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    char expText[8];
    std::snprintf(expText, sizeof expText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string scientific =
        digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + expText;
    // A tie goes to the fixed form. 100000 takes six characters against five for "1e+05" and comes
    // out scientific, while 1340 stays as it is.
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}
#else
bool parseDouble(std::string_view t, double& v) {
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && end == t.data() + t.size();
}
#endif

// Only plain decimal: from_chars would otherwise accept "inf" and "nan".
std::optional<double> toDouble(std::string_view t, double limit) {
    // The length cap bounds the work spent on one token.
    if (t.empty() || t.size() > 64) return std::nullopt;
    for (char c : t) {
        bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) return std::nullopt;
    }
    // from_chars does not accept a leading plus sign, so it is dropped first.
    if (t.front() == '+') t.remove_prefix(1);
    double v = 0;
    if (!parseDouble(t, v) || !std::isfinite(v) || std::fabs(v) > limit) return std::nullopt;
    return v;
}

// The bounds are inclusive. The empty test follows the removal of the plus sign, so a lone "+" is
// refused too; a value too large for long is reported through ec and refused as well.
std::optional<long> toLong(std::string_view t, long lo, long hi) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    long v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

// Holds the words of one line, with the verb at t[0], and the first error found. Its checks return
// true on success, and on failure they record a text and return false, so they can be chained in
// one condition.
struct Parser {
    std::vector<std::string_view> t;
    std::string error;

    // The first error wins, so a later failure cannot hide the cause. The constant false lets
    // callers write "condition || fail(text)".
    bool fail(std::string text) {
        if (error.empty()) error = std::move(text);
        return false;
    }
    // The verb is not counted, so t must hold at least one word. "drag 1 2" checked against 4 to 5
    // gives "drag: expected 4 to 5 arguments, got 2".
    bool arity(size_t lo, size_t hi) {
        size_t n = t.size() - 1;
        if (n >= lo && n <= hi) return true;
        std::string want = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
        return fail(std::string(t[0]) + ": expected " + want + " argument" + (hi == 1 ? "" : "s") + ", got " +
                    std::to_string(n));
    }
    // The caller must have made sure that t[i] exists. out is written on success alone, so a
    // default already in it survives a failure. The quoted token is cut to 64 bytes to keep the
    // error short.
    bool number(size_t i, double& out, double limit, const char* what) {
        auto v = toDouble(t[i], limit);
        if (!v)
            return fail(std::string(t[0]) + ": " + what + " is not a finite number within ±" +
                        jsonNumber(limit) + ": " + std::string(t[i].substr(0, 64)));
        out = *v;
        return true;
    }
    bool integer(size_t i, long& out, long lo, long hi, const char* what) {
        auto v = toLong(t[i], lo, hi);
        if (!v)
            return fail(std::string(t[0]) + ": " + what + " must be an integer from " + std::to_string(lo) +
                        " to " + std::to_string(hi) + ": " + std::string(t[i].substr(0, 64)));
        out = *v;
        return true;
    }
    bool coordinate(size_t i, double& out) { return number(i, out, kMaxCoordinate, "coordinate"); }
};

constexpr long kIntMin = std::numeric_limits<int>::min();
constexpr long kIntMax = std::numeric_limits<int>::max();

}  // namespace

ParseResult parseCommand(std::string_view line) {
    ParseResult r;
    // Measured before anything is split, so an oversized line costs no token list. A trailing '\r'
    // still counts here.
    if (line.size() > kMaxLineLength) {
        r.error = "line longer than " + std::to_string(kMaxLineLength) + " bytes";
        return r;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Parser p{tokens(line), {}};
    if (p.t.empty()) {
        r.error = "empty command";
        return r;
    }
    Command& c = r.command;
    std::string_view verb = p.t[0];
    long n = 0;
    bool ok = false;

    if (verb == "step") {
        c.kind = CommandKind::Step;
        // N is read when a second word is there; without it the Command's default count of 1
        // stands.
        ok = p.arity(0, 1) && (p.t.size() == 1 || p.integer(1, n, 1, kMaxSteps, "N"));
        if (ok && p.t.size() == 2) c.count = static_cast<int>(n);
    } else if (verb == "wait") {
        c.kind = CommandKind::Wait;
        ok = p.arity(1, 1) && p.number(1, c.seconds, kMaxWaitSeconds, "seconds");
        // number() checks the size on both sides of zero, so negative values have to be refused
        // separately.
        if (ok && c.seconds < 0) ok = p.fail("wait: seconds must not be negative");
    } else if (verb == "touch") {
        c.kind = CommandKind::Touch;
        ok = p.t.size() >= 2 || p.fail("touch: expected PHASE ID X Y [ID X Y ...]");
        if (ok) {
            std::string_view ph = p.t[1];
            if (ph == "down")
                c.phase = eng::TouchPhase::Began;
            else if (ph == "move")
                c.phase = eng::TouchPhase::Moved;
            else if (ph == "up")
                c.phase = eng::TouchPhase::Ended;
            else if (ph == "cancel")
                c.phase = eng::TouchPhase::Cancelled;
            else
                ok =
                    p.fail("touch: phase must be down, move, up or cancel: " + std::string(ph.substr(0, 64)));
        }
        // With "touch" alone this subtraction wraps around, but ok is already false then, and each
        // use below tests ok first. "touch down 0 10 20 1 30 40" leaves 6 words, which makes two
        // fingers.
        size_t rest = p.t.size() - 2;
        if (ok && (rest == 0 || rest % 3 != 0)) ok = p.fail("touch: fingers come as ID X Y triples");
        if (ok && rest / 3 > static_cast<size_t>(kMaxFingers))
            ok = p.fail("touch: at most " + std::to_string(kMaxFingers) + " fingers");
        for (size_t i = 2; ok && i < p.t.size(); i += 3) {
            Finger f;
            long id = 0;
            ok = p.integer(i, id, 0, kIntMax, "ID") && p.coordinate(i + 1, f.x) && p.coordinate(i + 2, f.y);
            f.id = static_cast<int>(id);
            // Compares with the fingers read so far, before this one is added. The finger limit
            // checked above keeps the nested loop small.
            for (const Finger& g : c.fingers)
                if (ok && g.id == f.id) ok = p.fail("touch: finger " + std::to_string(f.id) + " given twice");
            c.fingers.push_back(f);
        }
    } else if (verb == "tap") {
        c.kind = CommandKind::Tap;
        ok = p.arity(2, 2) && p.coordinate(1, c.x1) && p.coordinate(2, c.y1);
    } else if (verb == "drag") {
        c.kind = CommandKind::Drag;
        // The number of moves when the line gives no N. Five words mean the verb and four
        // coordinates, so N is read as a sixth.
        c.count = 10;
        ok = p.arity(4, 5) && p.coordinate(1, c.x1) && p.coordinate(2, c.y1) && p.coordinate(3, c.x2) &&
             p.coordinate(4, c.y2) && (p.t.size() == 5 || p.integer(5, n, 1, kMaxDragMoves, "N"));
        if (ok && p.t.size() == 6) c.count = static_cast<int>(n);
    } else if (verb == "accel") {
        c.kind = CommandKind::Accel;
        ok = p.arity(3, 3) && p.number(1, c.ax, kMaxAcceleration, "x") &&
             p.number(2, c.ay, kMaxAcceleration, "y") && p.number(3, c.az, kMaxAcceleration, "z");
    } else if (verb == "key") {
        c.kind = CommandKind::Key;
        ok = p.arity(1, 1);
        if (ok) {
            if (p.t[1] == "back")
                c.back = true;
            else if (p.t[1] == "menu")
                c.back = false;
            else
                ok = p.fail("key: expected back or menu");
        }
    } else if (verb == "lifecycle") {
        c.kind = CommandKind::Lifecycle;
        ok = p.arity(1, 1);
        if (ok) {
            if (p.t[1] == "background")
                c.background = true;
            else if (p.t[1] == "foreground")
                c.background = false;
            else
                ok = p.fail("lifecycle: expected background or foreground");
        }
    } else if (verb == "host") {
        c.kind = CommandKind::Host;
        // The callbacks take a Java int.
        ok = p.arity(2, 2) && p.integer(2, c.value, kIntMin, kIntMax, "VALUE");
        // Any name passes here; whether such a callback exists is decided when the command runs.
        if (ok) c.name = std::string(p.t[1]);
    } else if (verb == "goto") {
        c.kind = CommandKind::Goto;
        // Levels 1 to 24, the ending 25 and, as 26, the fallback level every
        // other tag gives: a stray tag must not be stored as the current level.
        ok = p.arity(1, 1) && p.integer(1, n, kMinGotoTag, kMaxGotoTag, "TAG");
        // On failure n may still be 0, which is outside the tag range, but the whole command is
        // reset below.
        c.tag = static_cast<int>(n);
    } else if (verb == "tree" || verb == "events" || verb == "state" || verb == "quit") {
        c.kind = verb == "tree"     ? CommandKind::Tree
                 : verb == "events" ? CommandKind::Events
                 : verb == "state"  ? CommandKind::State
                                    : CommandKind::Quit;
        ok = p.arity(0, 0);
    } else if (verb == "find") {
        c.kind = CommandKind::Find;
        ok = p.arity(1, 1);
        if (ok) c.name = std::string(p.t[1]);
    } else if (verb == "shot") {
        // The first token points into line, so the pointer difference gives the offset just past
        // the verb, even after leading blanks. "shot my pic.png" yields "my pic.png"; blanks at
        // either end of the path are lost.
        c.kind = CommandKind::Shot;
        // The path is the rest of the line, so it may contain spaces.
        std::string_view rest =
            trim(line.substr(static_cast<size_t>(p.t[0].data() + p.t[0].size() - line.data())));
        ok = !rest.empty() || p.fail("shot: expected PATH");
        // A NUL would end the name early wherever it is passed on as a C string.
        if (ok && rest.find('\0') != std::string_view::npos) ok = p.fail("shot: PATH contains a NUL byte");
        c.name = std::string(rest);
    } else {
        // ok is still false here, so recording the text is enough to refuse the line.
        p.fail("unknown command: " + std::string(verb.substr(0, 64)));
    }
    r.ok = ok;
    if (!ok) {
        r.error = p.error;
        // Branches may have filled in part of the command before failing; the reset keeps callers
        // from seeing half-read values.
        r.command = {};
    }
    return r;
}

std::string jsonString(std::string_view s) {
    return eng::jsonQuoted(s);
}

std::string jsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
#ifdef __EMSCRIPTEN__
    return shortestDecimal(v);
#else
    // The shortest form of a double needs at most 24 characters. to_chars writes no terminator, so
    // the string is built from the end pointer.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "null";
#endif
}

}  // namespace hp::headless
