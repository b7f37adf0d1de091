// Level scripts as the benchmarks play them: one command a line, `#` comments
// and blank lines skipped, and a bad line named with its file and number.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "hosts/headless/CommandRunner.h"

namespace {

using namespace hp::headless;

std::string writeScript(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

TEST(LevelScript, ReadsCommandsSkippingCommentsAndBlankLines) {
    const std::string path =
        writeScript("good.win", "# a comment\n\ndrag 460 454 820 454 11  # stroke\n  \nwait 5\r\n");
    std::string error;
    const std::vector<Command> commands = readScript(path, &error);
    ASSERT_EQ(commands.size(), 2u) << error;
    EXPECT_EQ(commands[0].kind, CommandKind::Drag);
    EXPECT_EQ(commands[0].count, 11);
    EXPECT_EQ(commands[1].kind, CommandKind::Wait);
    EXPECT_DOUBLE_EQ(commands[1].seconds, 5);
}

TEST(LevelScript, ABadLineOrAMissingFileGivesNothingAndSaysWhere) {
    const std::string bad = writeScript("bad.win", "wait 1\nwave 3\n");
    std::string error;
    EXPECT_TRUE(readScript(bad, &error).empty());
    EXPECT_NE(error.find(bad + ":2:"), std::string::npos) << error;
    EXPECT_TRUE(readScript(testing::TempDir() + "missing.win", &error).empty());
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
