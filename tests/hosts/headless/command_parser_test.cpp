/*
 * Feeds single text lines to parseCommand and checks the ParseResult that comes back: ok with a
 * filled-in command, or not ok with an error text. Accepted lines are checked first for their kind
 * and then for their values, and a table of malformed lines must each fail with a message. The
 * same messages go through jsonString, which is tested on its own for escaping and broken UTF-8,
 * then together with the parser on random input. The tests need no game or renderer and share no
 * state, so they run in any order.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hosts/headless/CommandParser.h"

using namespace hp::headless;

TEST(CommandParser, AcceptsEveryCommandWithItsArguments) {
    struct Case {
        const char* line;
        CommandKind kind;
    };
    // Only the kind is compared here. The shot row has a space inside its path, so the name cannot
    // be a single word; the last row mixes leading blanks, a tab, repeated spaces and the carriage
    // return a CRLF script leaves at the end.
    const Case cases[] = {
        {"step", CommandKind::Step},
        {"step 30", CommandKind::Step},
        {"wait 1.5", CommandKind::Wait},
        {"touch down 0 10 20", CommandKind::Touch},
        {"tap 670 320", CommandKind::Tap},
        {"drag 1 2 3 4", CommandKind::Drag},
        {"drag 1 2 3 4 25", CommandKind::Drag},
        {"accel 0 -1 0.5", CommandKind::Accel},
        {"key back", CommandKind::Key},
        {"lifecycle background", CommandKind::Lifecycle},
        {"host addShareScore -5", CommandKind::Host},
        {"goto 14", CommandKind::Goto},
        {"tree", CommandKind::Tree},
        {"find start.png", CommandKind::Find},
        {"events", CommandKind::Events},
        {"state", CommandKind::State},
        {"shot /tmp/a b.png", CommandKind::Shot},
        {"quit", CommandKind::Quit},
        {"  \tstep   2  \r", CommandKind::Step},
    };
    for (const Case& c : cases) {
        ParseResult r = parseCommand(c.line);
        EXPECT_TRUE(r.ok) << c.line << ": " << r.error;
        EXPECT_EQ(r.command.kind, c.kind) << c.line;
    }
}

TEST(CommandParser, KeepsTheValues) {
    // After the phase the numbers go in threes, id x y, so these six make two fingers: 1 at (10.5,
    // -2) and 7 at (300, 400).
    ParseResult r = parseCommand("touch move 1 10.5 -2 7 300 400");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.command.phase, eng::TouchPhase::Moved);
    // Must stop the test on failure, since the next lines index both fingers.
    ASSERT_EQ(r.command.fingers.size(), 2u);
    EXPECT_EQ(r.command.fingers[0], (Finger{1, 10.5, -2}));
    EXPECT_EQ(r.command.fingers[1], (Finger{7, 300, 400}));

    // With the count left out, step means 1 frame and drag 10.
    EXPECT_EQ(parseCommand("step").command.count, 1);
    EXPECT_EQ(parseCommand("step 42").command.count, 42);
    EXPECT_EQ(parseCommand("drag 0 0 1 1").command.count, 10);
    EXPECT_EQ(parseCommand("drag 0 0 1 1 3").command.count, 3);
    EXPECT_FALSE(parseCommand("key menu").command.back);
    EXPECT_TRUE(parseCommand("key back").command.back);
    EXPECT_TRUE(parseCommand("lifecycle background").command.background);
    EXPECT_FALSE(parseCommand("lifecycle foreground").command.background);
    // The largest 32-bit int must come through intact; one more, 2147483648, is among the rejected
    // lines.
    ParseResult h = parseCommand("host setIsHidden 2147483647");
    EXPECT_EQ(h.command.name, "setIsHidden");
    EXPECT_EQ(h.command.value, 2147483647);
    // Blanks around the path are dropped, the one inside it is kept.
    EXPECT_EQ(parseCommand("shot  out dir/x.png  ").command.name, "out dir/x.png");
    EXPECT_EQ(parseCommand("goto 26").command.tag, 26);
}

TEST(CommandParser, RejectsMalformedCommands) {
    // Many rows sit just past a limit: goto takes 1 to 26, so 0 and 27 fail. Touch rows cover a
    // negative id, an id used twice, an incomplete group of three and, last, eleven fingers. The
    // wait rows include nan, inf and hex, spellings that strtod would take as numbers.
    const char* bad[] = {
        "",
        "   ",
        "jump",
        "STEP",
        "step 0",
        "step -1",
        "step 1.5",
        "step 1000001",
        "step 1 2",
        "step x",
        "wait",
        "wait -1",
        "wait nan",
        "wait inf",
        "wait 1e300",
        "wait 0x10",
        "touch",
        "touch down",
        "touch press 0 1 1",
        "touch down 0 1",
        "touch down -1 1 1",
        "touch down 0 1 1 0 2 2",
        "touch down 0 nan 1",
        "touch down 0 1 1 1 2",
        "tap 1",
        "tap 1 2 3",
        "tap 1e7 0",
        "tap a b",
        "drag 1 2 3",
        "drag 1 2 3 4 0",
        "accel 1 2",
        "accel 1 2 1000",
        "key",
        "key home",
        "lifecycle sleep",
        "host addShareScore",
        "host addShareScore 2147483648",
        "host addShareScore 1.0",
        "goto",
        "goto 1 2",
        "goto 99999999999",
        "goto 0",
        "goto -1",
        "goto 27",
        "tree now",
        "quit now",
        "find",
        "find a b",
        "shot",
        "shot   ",
        "touch down 0 1 1 1 1 1 2 1 1 3 1 1 4 1 1 5 1 1 6 1 1 7 1 1 8 1 1 9 1 1 10 1 1",
    };
    for (const char* line : bad) {
        ParseResult r = parseCommand(line);
        EXPECT_FALSE(r.ok) << "accepted: '" << line << "'";
        EXPECT_FALSE(r.error.empty()) << line;
    }
    EXPECT_FALSE(parseCommand(std::string(kMaxLineLength + 1, 'a')).ok);
}

TEST(JsonString, EscapesAndRepairsAnyBytes) {
    struct Case {
        std::string in, out;
    };
    // Each byte that is not part of a valid character becomes its own U+FFFD (EF BF BD), so the
    // three-byte surrogate gives three of them. Strings holding a zero byte need the explicit
    // length, or they would end there.
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\n\t\x01\x7f", 4), "\"\\n\\t\\u0001\\u007f\""},
        {std::string("\0", 1), "\"\\u0000\""},
        {"提示", "\"提示\""},
        {"\xF0\x9F\x92\x96", "\"\xF0\x9F\x92\x96\""},                  // 4-byte character kept
        {"\xff", "\"\xEF\xBF\xBD\""},                                  // stray byte
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
        {"\xE6\x8F", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // truncated
    };
    for (const Case& c : cases) EXPECT_EQ(jsonString(c.in), c.out);
}

// Random bytes never crash the parser, and every error text it returns
// becomes a valid one-line JSON string.
TEST(CommandParser, SurvivesRandomBytes) {
    // The fixed seed gives the same lines on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    const std::string words[] = {"step", "touch", "down", "tap", "drag", "shot",
                                 "host", "1",     "-2.5", " ",   "\t"};
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k) {
            if (rng() % 2)
                line += words[rng() % std::size(words)];
            else
                line += static_cast<char>(rng() % 256);
        }
        ParseResult r = parseCommand(line);
        if (!r.ok) {
            std::string j = jsonString(r.error);
            EXPECT_EQ(j.find('\n'), std::string::npos);
        }
    }
}
