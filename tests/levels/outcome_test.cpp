// Every level is decided once. After its loss and after its win, the level's
// own winning input (its script in tools/screens) and a shake change nothing:
// one dialog and one payout at most.
#include <string>

#include "GameConfig.h"
#include "LevelControler.h"
#include "hosts/headless/CommandRunner.h"
#include "level_fixture.h"

namespace {

using hp::headless::Command;
using hp::headless::CommandKind;

constexpr int kLevels = 24;

class OutcomeTest : public LevelTest {
protected:
    // The level of the tag, entered as the furthest one so that a first win pays.
    GameScene* start(int tag) {
        LevelControler::shareControler()->setLastLevelTag(tag);
        driver->gotoTag(tag);
        driver->takeEvents();
        return dynamic_cast<GameScene*>(driver->content());
    }
    static std::vector<Command> winningInput(int tag) {
        std::string error;
        auto script = hp::headless::readScript(
            std::string(HP_SOURCE_DIR) + "/tools/screens/" + std::to_string(tag) + ".win", &error);
        EXPECT_TRUE(error.empty()) << error;
        return script;
    }
    void run(const Command& command) {
        bool quit = false;
        hp::headless::runCommand(*driver, command, quit);
    }
    // Frames of a wait or step command, one at a time, until the level is decided.
    void runUntilDecided(const Command& c, GameScene* level) {
        if (c.kind != CommandKind::Wait && c.kind != CommandKind::Step) return run(c);
        const int frames = c.kind == CommandKind::Step ? c.count : static_cast<int>(c.seconds * 60 + 0.999);
        for (int n = 0; n < frames && !isDecided(level); ++n) driver->step();
    }
    // The script's inputs one frame apart, its waits left out; touches only
    // while no dialog is up, whose buttons they would press.
    void replayInputs(const std::vector<Command>& script, GameScene* level) {
        for (const Command& c : script) {
            if (c.kind == CommandKind::Wait || c.kind == CommandKind::Step) continue;
            const bool touches =
                c.kind == CommandKind::Touch || c.kind == CommandKind::Tap || c.kind == CommandKind::Drag;
            if (touches && won(level) + lost(level) > 0) continue;
            run(c);
            driver->step();
        }
        Command shake;
        shake.kind = CommandKind::Accel;
        shake.ax = 1.2, shake.ay = -1.5, shake.az = 0.4;
        run(shake);
        driver->step();
    }
    static int score() { return GameConfig::shareConfig()->getScore(); }
    static int furthest() { return LevelControler::shareControler()->getLastLevelTag(); }
};

TEST_F(OutcomeTest, ALostLevelIgnoresItsWinningInput) {
    for (int tag = 1; tag <= kLevels; ++tag) {
        SCOPED_TRACE("tag " + std::to_string(tag));
        GameScene* level = start(tag);
        ASSERT_NE(level, nullptr);
        const int coins = score();
        ASSERT_TRUE(level->lose());  // decided, its dialog not shown yet
        for (const Command& c : winningInput(tag)) run(c);
        replayInputs(winningInput(tag), level);
        level->gameWin(nullptr, "late");
        level->gameOver(nullptr, "the dialog");
        level->gameOver(nullptr, "again");
        driver->wait(10);
        ASSERT_EQ(driver->content(), level);
        EXPECT_EQ(lost(level), 1);
        EXPECT_EQ(won(level), 0);
        EXPECT_EQ(score(), coins);
        EXPECT_EQ(furthest(), tag);
    }
}

TEST_F(OutcomeTest, AWonLevelPaysOnceWhateverComesAfterTheDecision) {
    for (int tag = 1; tag <= kLevels; ++tag) {
        SCOPED_TRACE("tag " + std::to_string(tag));
        GameScene* level = start(tag);
        ASSERT_NE(level, nullptr);
        const int coins = score();
        const auto script = winningInput(tag);
        std::size_t next = 0;
        while (next < script.size() && !isDecided(level)) runUntilDecided(script[next++], level);
        ASSERT_TRUE(isWon(level));
        replayInputs(script, level);  // during the ending
        level->gameOver(nullptr, "late");
        for (; next < script.size(); ++next)
            if (script[next].kind == CommandKind::Wait) run(script[next]);
        driver->wait(10);
        replayInputs({}, level);  // after the dialog: a shake
        level->gameWin(nullptr, "again");
        ASSERT_EQ(driver->content(), level);
        EXPECT_EQ(won(level), 1);
        EXPECT_EQ(lost(level), 0);
        EXPECT_EQ(score(), coins + 10);
        EXPECT_EQ(furthest(), tag + 1);
    }
}

}  // namespace
