// Any line through the headless command parser: a command inside the limits,
// or an error whose JSON form is valid UTF-8 with no raw control characters.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/headless/CommandParser.h"

namespace {

// Feeds arbitrary bytes to the command parser as one line and aborts as soon as a promise about
// the result is broken. The quoted JSON form of the raw line is checked first, whether or not the
// line parsed. A rejected line must then carry a non-empty message that also quotes cleanly, while
// an accepted one has the numbers its kind uses checked against the parser's limits.
bool validJsonString(const std::string& s) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    size_t i = 1;
    while (i + 1 < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20) return false;
        if (c == '\\') {
            // An escape must leave room for the closing quote: the three bytes "\" fail here, as 1
            // + 2 reaches the size.
            if (i + 2 >= s.size()) return false;
            i += 2;
            continue;
        }
        if (c == '"') return false;
        // The lead byte's top bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 matches nothing and gets 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Also rejects a sequence that would swallow the closing quote.
        if (len == 0 || i + len >= s.size()) return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += len;
    }
    return i + 1 == s.size();
}

bool finiteWithin(double v, double limit) {
    // The limit is inclusive and applies to both signs.
    return std::isfinite(v) && std::fabs(v) <= limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace hp::headless;
    std::string_view line(reinterpret_cast<const char*>(data), size);
    ParseResult r = parseCommand(line);
    if (!validJsonString(jsonString(line))) std::abort();
    if (!r.ok) {
        if (r.error.empty() || !validJsonString(jsonString(r.error))) std::abort();
        return 0;
    }
    const Command& c = r.command;
    switch (c.kind) {
        case CommandKind::Step:
            // Zero steps are allowed, unlike a drag, which needs at least one move.
            if (c.count < 0 || c.count > kMaxSteps) std::abort();
            break;
        case CommandKind::Wait:
            if (!finiteWithin(c.seconds, kMaxWaitSeconds)) std::abort();
            break;
        case CommandKind::Touch:
            // A touch needs at least one finger, and each finger's coordinates are checked
            // separately.
            if (c.fingers.empty() || c.fingers.size() > static_cast<size_t>(kMaxFingers)) std::abort();
            for (const Finger& f : c.fingers)
                if (!finiteWithin(f.x, kMaxCoordinate) || !finiteWithin(f.y, kMaxCoordinate)) std::abort();
            break;
        case CommandKind::Tap:
            if (!finiteWithin(c.x1, kMaxCoordinate) || !finiteWithin(c.y1, kMaxCoordinate)) std::abort();
            break;
        case CommandKind::Drag:
            if (c.count < 1 || c.count > kMaxDragMoves || !finiteWithin(c.x1, kMaxCoordinate) ||
                !finiteWithin(c.y1, kMaxCoordinate) || !finiteWithin(c.x2, kMaxCoordinate) ||
                !finiteWithin(c.y2, kMaxCoordinate))
                std::abort();
            break;
        case CommandKind::Accel:
            if (!finiteWithin(c.ax, kMaxAcceleration) || !finiteWithin(c.ay, kMaxAcceleration) ||
                !finiteWithin(c.az, kMaxAcceleration))
                std::abort();
            break;
        default:
            break;
    }
    return 0;
}
