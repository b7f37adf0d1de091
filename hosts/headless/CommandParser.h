#pragma once
// The line protocol of the headless driver: one command per line, parsed into
// a value without touching the game. Any bytes are accepted as input; what is
// not a well-formed command comes back as an error text.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/input/TouchDispatcher.h"

namespace hp::headless {

enum class CommandKind {
    Step,
    Wait,
    Touch,
    Tap,
    Drag,
    Accel,
    Key,
    Lifecycle,
    Host,
    Goto,
    Tree,
    Find,
    Events,
    State,
    Shot,
    Quit,
};

struct Finger {
    int id = 0;
    double x = 0, y = 0;
    bool operator==(const Finger&) const = default;
};

struct Command {
    CommandKind kind = CommandKind::Quit;
    int count = 1;                                   // step N, drag N
    double seconds = 0;                              // wait
    eng::TouchPhase phase = eng::TouchPhase::Began;  // touch
    std::vector<Finger> fingers;                     // touch
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;           // tap (x1, y1), drag
    double ax = 0, ay = 0, az = 0;                   // accel
    bool back = false;                               // key: back (else menu)
    bool background = false;                         // lifecycle: background (else foreground)
    std::string name;                                // host NAME, find NAME, shot PATH
    long value = 0;                                  // host VALUE
    int tag = 0;                                     // goto
};

// Limits that keep one command from running the game for hours or asking for
// absurd allocations.
inline constexpr int kMaxSteps = 1'000'000;
inline constexpr double kMaxWaitSeconds = 86'400;
inline constexpr int kMaxDragMoves = 10'000;
inline constexpr int kMaxFingers = 10;
inline constexpr double kMaxCoordinate = 1e6;
inline constexpr double kMaxAcceleration = 100;
inline constexpr std::size_t kMaxLineLength = 64 * 1024;
inline constexpr int kMinGotoTag = 1, kMaxGotoTag = 26;

struct ParseResult {
    bool ok = false;
    Command command;
    std::string error;  // when !ok; plain text, may quote (escaped) input
};

// A trailing '\r' is ignored, so CRLF input works.
ParseResult parseCommand(std::string_view line);

// A JSON string literal (with the quotes) of arbitrary bytes: control
// characters escaped, and bytes that are not valid UTF-8 replaced by U+FFFD so
// the answer line stays valid JSON whatever came in.
std::string jsonString(std::string_view bytes);
// A finite number as JSON (non-finite values become null).
std::string jsonNumber(double v);

}  // namespace hp::headless
