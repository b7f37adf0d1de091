// How a level's endings add up, played through the driver as a player would:
// every loss shows its own lost dialog (each counting for the interstitial ad),
// a win after a loss still runs its whole flow and pays, the skip button works
// whatever the level's endings are doing, and deciding stops only what the
// level itself stops.
#include <functional>
#include <string>

#include "GameConfig.h"
#include "LevelControler.h"
#include "ModalLayer4GameOver.h"
#include "level_fixture.h"
#include "levels/Level_13.h"
#include "levels/Level_16.h"
#include "levels/Level_22.h"

namespace {

using eng::TouchPhase;
using eng::Vec2;

const Vec2 kCentre{670, 320};
const Vec2 kSkipButton{340, 590};

class OutcomeTest : public LevelTest {
protected:
    void tapSkip() { driver->tap(kSkipButton); }
    // Down at from, moved there in steps of about 33 points a frame (fast
    // enough to wipe snow), and up unless told not to.
    void drag(Vec2 from, Vec2 to, bool letGo = true) {
        driver->touch(TouchPhase::Began, {{1, from}});
        driver->step();
        const int steps = static_cast<int>((to - from).length() / 33) + 1;
        for (int i = 1; i <= steps; ++i) {
            driver->touch(TouchPhase::Moved, {{1, from + (to - from) * (static_cast<float>(i) / steps)}});
            driver->step();
        }
        if (!letGo) return;
        driver->touch(TouchPhase::Ended, {{1, to}});
        driver->step();
    }
    int adRequests() const {
        int n = 0;
        for (const std::string& r : driver->hostRequests())
            n += r.find("openAdFullScreen") != std::string::npos;
        return n;
    }
};

// Tag 9's board cells, row by row from the top left.
Vec2 puzzleCell(int index) {
    return kCentre + Vec2(-168 + 93.0f * (index % 5), 185 - 94.0f * (index / 5));
}

struct Case {
    const char* what;
    int tag;
    std::function<void(GameScene*)> play;
    int lost, won;
    int coins;     // change from the 250 of the first start
    int furthest;  // change of the furthest tag, which starts at the level's own
    const char* effect = nullptr;
    int effectCount = 0;
};

TEST_F(OutcomeTest, LossesStackAWinAfterALossPaysAndTheSkipAlwaysWorks) {
    const Case cases[] = {
        {"tag 6: the house, then the bird", 6,
         [this](GameScene*) {
             driver->tap(kCentre + Vec2(55, -40));
             driver->tap(kCentre + Vec2(84, 155));
             driver->wait(6);
         },
         2, 0, 0, 0, "common_ failure.mp3", 2},
        {"tag 6: the moon into the lake while the house loses", 6,
         [this](GameScene*) {
             driver->tap(kCentre + Vec2(55, -40));
             drag(kCentre + Vec2(53, 203), kCentre + Vec2(109, -254));
             driver->wait(8);
         },
         1, 1, 10, 1, "common_win.mp3", 1},
        {"tag 19: the last word lifted after the clock ran out", 19,
         [this](GameScene*) {
             const Vec2 keys[] = {kCentre + Vec2(-171, -240), kCentre + Vec2(0, -240),
                                  kCentre + Vec2(171, -240)};
             for (int n = 0; n < 26; ++n) driver->tap(keys[n % 3]);
             driver->touch(TouchPhase::Began, {{0, keys[2]}});
             driver->wait(30);
             EXPECT_EQ(lost(driver->content()), 1);
             driver->touch(TouchPhase::Ended, {{0, keys[2]}});
             driver->wait(10);
         },
         1, 1, 10, 1},
        {"tag 2: the skip right after the third miss", 2,
         [this](GameScene*) {
             for (int miss = 0; miss < 3; ++miss) {
                 driver->tap({670, 200});
                 driver->wait(0.9);
             }
             tapSkip();
             driver->wait(3);
         },
         0, 1, -90, 1},
        {"tag 17: the skip during the winning ending", 17,
         [this](GameScene* level) {
             driver->drag({662, 219}, static_cast<Level_13*>(level)->pieces().person->getPosition(), 8);
             driver->wait(0.5);
             tapSkip();
             EXPECT_EQ(GameConfig::shareConfig()->getScore(), 160) << "paid at once";
             driver->wait(10);
         },
         0, 1, -90, 1},
        {"tag 24: the bell rung after the win", 24,
         [this](GameScene*) {
             for (float row : {134.0f, 70.0f, -49.0f, -119.0f})
                 drag(kCentre + Vec2(-210, row), kCentre + Vec2(150, row));
             effects("");
             driver->tap(kCentre + Vec2(-43, 158));
             driver->wait(8);
         },
         0, 1, 10, 1, "xue_ling.mp3", 1},
        {"tag 9: the countdown runs on after a skip", 9,
         [this](GameScene* level) {
             driver->wait(2);
             tapSkip();
             eng::LabelAtlas* clock = countdown(level);
             ASSERT_NE(clock, nullptr);
             const int before = std::stoi(clock->getString());
             driver->wait(5);
             EXPECT_EQ(std::stoi(clock->getString()), before - 5);
         },
         0, 1, -90, 1},
        {"tag 9: a tile held through the countdown's loss lands where it is let go", 9,
         [this](GameScene* level) {
             drag(puzzleCell(0), puzzleCell(0) + Vec2(10, 0), false);
             driver->wait(31);
             EXPECT_EQ(lost(level), 1);
             driver->touch(TouchPhase::Moved, {{1, puzzleCell(13)}});
             driver->touch(TouchPhase::Ended, {{1, puzzleCell(13)}});
             driver->step();
             EXPECT_EQ(static_cast<Level_16*>(level)->pieces().tiles[0]->getTag(), 13);
         },
         1, 0, 0, 0},
        {"tag 10: the ball, then the crab", 10,
         [this](GameScene*) {
             driver->tap(kCentre + Vec2(-21, -43));
             driver->tap(kCentre + Vec2(-288, -160));
             driver->wait(10);
         },
         // The crab's cry stops the girl's first one, whose gameOver goes with it.
         1, 0, 0, 0, "glass_girlScreem.mp3", 2},
        {"tag 14: a winning drop judged after the clock ran out", 14,
         [this](GameScene* level) {
             // Pressed with the clock nearly out; the claw halts over the gap as the finger lifts.
             driver->wait(28.5);
             driver->touch(TouchPhase::Began, {{0, {450, 50}}});
             driver->step();
             static_cast<Level_22*>(level)->pieces().claw->setPositionX(670 + 130);
             driver->touch(TouchPhase::Ended, {{0, {450, 50}}});
             driver->wait(8);
         },
         1, 1, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameConfig::shareConfig()->setScore(250);
        GameConfig::shareConfig()->setIsPass(
            false);  // a skip leaves effects silent until its dialog's buttons
        LevelControler::shareControler()->setLastLevelTag(c.tag);
        driver->gotoTag(c.tag);
        driver->takeEvents();
        auto* level = dynamic_cast<GameScene*>(driver->content());
        ASSERT_NE(level, nullptr);
        c.play(level);
        ASSERT_EQ(driver->content(), level);
        EXPECT_EQ(lost(level), c.lost);
        EXPECT_EQ(won(level), c.won);
        EXPECT_EQ(GameConfig::shareConfig()->getScore(), 250 + c.coins);
        EXPECT_EQ(LevelControler::shareControler()->getLastLevelTag(), c.tag + c.furthest);
        if (c.effect) {
            EXPECT_EQ(effects(c.effect), c.effectCount) << c.effect;
        }
    }
}

TEST_F(OutcomeTest, EveryLostDialogCountsForTheAd) {
    driver->hostCall("setIsHiddenAD", 0);
    driver->hostCall("setADFrequency", 2);
    GameConfig::shareConfig()->setIsClosedAD(false);
    ModalLayer4GameOver::resetLostDialogCount();
    driver->gotoTag(6);
    const int before = adRequests();
    driver->tap(kCentre + Vec2(55, -40));  // the house
    driver->tap(kCentre + Vec2(84, 155));  // the bird
    driver->wait(6);
    EXPECT_EQ(lost(driver->content()), 2);
    EXPECT_EQ(adRequests() - before, 1);
}

}  // namespace
