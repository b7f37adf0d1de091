// Tag 17, the apple: pressed and let go far enough to its right, the apple is
// handed over; any other treat tapped vanishes and she cries.
#include "levels/Level_13.h"

#include <map>

#include "level_fixture.h"

namespace {

using eng::TouchPhase;

// Plays the level afresh for each test and drives it with raw touches. Whether the apple is handed
// over rests on two things, where the finger went down and how far right of the apple's home it
// came up. The tests vary one of them at a time, then wait just short of the expected dialog and
// just past it to pin the delay.
class AppleTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = play<Level_13>(17);
        ASSERT_NE(level, nullptr);
        home = level->pieces().appleHome;
    }
    // Presses the apple and lets go at x; the path in between is never seen.
    void pressAndReleaseAt(float x) {
        // No Moved event is sent, so a win here can come from the release point alone. The frame
        // between press and release lets the level run while the apple is held.
        driver->touch(TouchPhase::Began, {{0, home}});
        driver->step();
        driver->touch(TouchPhase::Ended, {{0, eng::Vec2(x, home.y)}});
        driver->step();
    }

    // Effects started since the last call, counted by name.
    std::map<std::string, int> effectsByName() {
        // Indexing a missing name gives 0, so a caller can compare a sound that was not played
        // without looking it up first.
        std::map<std::string, int> n;
        for (auto& e : driver->takeEvents()) {
            if (e.json.find("\"type\":\"effect\"") == std::string::npos) continue;
            auto at = e.json.find("\"name\":\"");
            // The 8 is the length of the "name":" key just found. With the key at 20 the name
            // starts at 28; a closing quote at 44 gives 44 - 20 - 8 = 16 characters, the length of
            // apple_change.mp3.
            if (at != std::string::npos) n[e.json.substr(at + 8, e.json.find('"', at + 8) - at - 8)]++;
        }
        return n;
    }

    Level_13* level = nullptr;
    // Read once in SetUp. Tests that play the level again go on using it, which relies on the
    // apple starting at the same spot in each run.
    eng::Vec2 home;
};

TEST_F(AppleTest, SwipingTheAppleToHerWinsAsTheWalkthroughSays) {
    EXPECT_EQ(home, eng::Vec2(662, 219));
    driver->drag(home, level->pieces().person->getPosition(), 8);
    auto played = effectsByName();
    EXPECT_EQ(played["apple_change.mp3"], 1);
    EXPECT_EQ(played["common_cheer.mp3"], 1);
    EXPECT_TRUE(level->pieces().apple->isFrameDisplayed("apple_2.png"));
    EXPECT_EQ(level->pieces().apple->getPosition(), home);  // it never followed the finger
    EXPECT_FALSE(level->getIsTouchAvailable());
    driver->step();
    ASSERT_NE(level->pieces().heartFill, nullptr);
    EXPECT_EQ(level->pieces().heartFill->getPosition(), home + eng::Vec2(0, -21));

    // 0.8333334 + 3.0 + 0.8 + 0.8 + 1.7 s, then the dialog at once.
    driver->wait(7.0);
    // The delays add up to about 7.13 s, so at 7.0 s the dialog is still due and at 7.2 s it has
    // come.
    EXPECT_EQ(won(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(AppleTest, OnlyAReleaseMoreThanAHundredPointsRightHandsItOver) {
    // The limit is strict: from 662, a release at 762 misses and one at 762.1 wins. The last case
    // has to be a miss, because the retry after the loop uses the level it leaves behind and a win
    // would have closed touch.
    struct Case {
        float dx;
        bool wins;
    } cases[] = {{100.0f, false}, {100.1f, true}, {-300.0f, false}, {0.0f, false}, {40.0f, false}};
    for (const auto& c : cases) {
        level = play<Level_13>(17);
        pressAndReleaseAt(home.x + c.dx);
        // A hit and a miss both end the hold, so a later release cannot be judged against an old
        // press.
        EXPECT_EQ(level->pieces().apple->getUserData(), Level_13::kIdle) << c.dx;
        EXPECT_EQ(level->pieces().apple->isFrameDisplayed("apple_2.png"), c.wins) << c.dx;
        EXPECT_EQ(level->getIsTouchAvailable(), !c.wins) << c.dx;
    }
    // A miss leaves the apple ready for another try.
    pressAndReleaseAt(home.x + 150);
    EXPECT_TRUE(level->pieces().apple->isFrameDisplayed("apple_2.png"));
}

TEST_F(AppleTest, ATapThatDidNotPressTheAppleNeverWinsWhereverItEnds) {
    // At 238 points right of the apple's home this is well past the winning distance, so the
    // missing press is the one thing that keeps these touches from winning.
    const eng::Vec2 grass{900, 400};  // right of the apple, on no item
    driver->tap(grass);
    driver->drag(eng::Vec2(300, 100), grass);
    EXPECT_TRUE(level->pieces().apple->isFrameDisplayed("apple_1.png"));
    EXPECT_TRUE(level->getIsTouchAvailable());
    // Longer than the 7.13 s win and the 4.28 s loss, so a dialog started by mistake would have
    // shown by now.
    driver->wait(8.0);
    EXPECT_EQ(won(level), 0);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(AppleTest, TappingATreatMakesItVanishAndHerCry) {
    struct Case {
        const char* name;
        // A pointer to member names the field, not a sprite. It can therefore be applied to the
        // new level of each round, and to all five treats when the hidden ones are counted.
        eng::RefPtr<eng::Sprite> Level_13::Pieces::*item;
    } cases[] = {{"hamburger", &Level_13::Pieces::hamburger},
                 {"cake", &Level_13::Pieces::cake},
                 {"bottle", &Level_13::Pieces::bottle},
                 {"tool", &Level_13::Pieces::tool},
                 {"fruit", &Level_13::Pieces::fruit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level = play<Level_13>(17);
        eng::Sprite* item = level->pieces().*c.item;
        // Taken before the tap, since crying moves her 50 points to the right.
        const eng::Vec2 standing = level->pieces().person->getPosition();
        driver->tap(item->getPosition());
        auto played = effectsByName();
        EXPECT_EQ(played["apple_disappear.mp3"], 1);
        EXPECT_EQ(played["heart_cry.mp3"], 1);
        EXPECT_FALSE(item->isVisible());
        EXPECT_FALSE(level->getIsTouchAvailable());
        EXPECT_FALSE(level->pieces().blush->isVisible());
        int hidden = 0;
        for (const auto& other : cases) hidden += !(level->pieces().*other.item)->isVisible();
        EXPECT_EQ(hidden, 1);

        driver->wait(1.0);
        EXPECT_TRUE(level->pieces().boy->isFrameDisplayed("boy_0.png"));
        EXPECT_EQ(level->pieces().person->getPosition(), standing + eng::Vec2(50, 0));
        // The cast gives null both for a missing child and for one of another type; the assertion
        // then ends the test before the text is read.
        auto* line = dynamic_cast<eng::LabelTTF*>(level->getChildByTag(Level_13::kLineTag));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getString(), "人家只想要苹果！");

        // 0.5 s, then 42 frames of 0.09 s, then the dialog.
        driver->wait(3.2);
        // 0.5 + 42 x 0.09 = 4.28 s; 4.2 s have been waited so far, and 4.35 s after the next wait.
        EXPECT_EQ(lost(level), 0);
        EXPECT_TRUE(level->pieces().person->isFrameDisplayed("person_1.png") ||
                    level->pieces().person->isFrameDisplayed("person_2.png"));
        driver->wait(0.15);
        EXPECT_EQ(lost(level), 1);
        EXPECT_EQ(won(level), 0);
        EXPECT_TRUE(level->pieces().person->isFrameDisplayed("person_2.png"));
    }
}

TEST_F(AppleTest, WhereTreatsOverlapTheEarlierInTheOrderVanishes) {
    // Slide the bottle under the cake's corner: cake comes before bottle.
    level->pieces().bottle->setPosition(level->pieces().cake->getPosition() + eng::Vec2(10, -10));
    // This is the bottle's own centre, 10 points off the cake's each way, so both sprites contain
    // it and the order of the search decides.
    driver->tap(level->pieces().cake->getPosition() + eng::Vec2(10, -10));
    EXPECT_FALSE(level->pieces().cake->isVisible());
    EXPECT_TRUE(level->pieces().bottle->isVisible());
}

}  // namespace
