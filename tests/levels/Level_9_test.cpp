// Tag 13, the mirror: held on the spot left of the middle the mirror shows the
// heart, and a tap on it wins; the doll and the chair lose; the shoes shuffle.
#include "levels/Level_9.h"

#include "level_fixture.h"

namespace {

using eng::TouchPhase;

// Carries the mirror about, taps the furniture and checks what the level shows and how it ends.
// carryMirror() starts from `home`, which start() reads afresh from each new level, and toTarget()
// turns the winning spot into the offset it expects. Winning takes two steps in order: the mirror
// must be left on the spot so that the heart appears, and then the heart must be tapped. Releasing
// the mirror elsewhere sends it home and keeps the heart hidden, except while the game is paused.
class MirrorTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    void start() {
        level = play<Level_9>(13);
        ASSERT_NE(level, nullptr);
        home = level->pieces().mirrorHome;
    }
    // Holds the mirror and moves it by `by` in small steps, then lets go.
    void carryMirror(eng::Vec2 by, bool release = true) {
        driver->touch(TouchPhase::Began, {{0, home}});
        driver->step();
        for (int i = 1; i <= 10; ++i) {
            // Positions are worked out from `home` each time, so steps do not build up rounding
            // errors. Dividing by 10.0f matters: whole-number division would give 0 until the last
            // step. At i = 10 the finger is exactly at home + by.
            driver->touch(TouchPhase::Moved, {{0, home + by * (i / 10.0f)}});
            driver->step();
        }
        if (release) {
            driver->touch(TouchPhase::Ended, {{0, home + by}});
            driver->step();
        }
    }
    eng::Vec2 toTarget() const { return level->getTarget() - home; }

    Level_9* level = nullptr;
    eng::Vec2 home;
};

TEST_F(MirrorTest, HoldingTheMirrorOnTheGlintAndTappingTheHeartWinsAsTheWalkthroughSays) {
    EXPECT_EQ(level->pieces().heart->getOpacity(), 0);
    carryMirror(toTarget());
    EXPECT_EQ(level->pieces().mirror->getPosition(), level->getTarget());
    EXPECT_TRUE(level->pieces().heartShown);
    EXPECT_EQ(level->pieces().heart->getOpacity(), 255);
    EXPECT_EQ(level->pieces().heart->getPosition(), level->getTarget() + eng::Vec2(-17, 0));

    // Called to empty the queue; the result is dropped.
    effects("");
    driver->tap(level->pieces().heart->getPosition());
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    driver->wait(3.5);  // six beats of 0.6 s
    EXPECT_EQ(won(level), 0);
    // Six beats make 3.6 s, so the dialog is still absent at 3.5 s and there by 3.65 s.
    driver->wait(0.15);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(MirrorTest, TappingTheDollOrTheChairLoses) {
    struct Case {
        const char* what;
        const char* effect;
    } cases[] = {{"doll", "heart_fall.mp3"}, {"chair", "heart_chair.mp3"}};
    for (const auto& c : cases) {
        start();
        // Made into a std::string so that the text is compared and not the two pointers.
        bool doll = std::string(c.what) == "doll";
        eng::Sprite* target = doll ? level->pieces().doll : level->pieces().chair;
        // Read before the tap, since both the doll's fall and the chair's drop are checked as
        // shifts from here.
        eng::Vec2 was = target->getPosition();
        driver->tap(was);
        EXPECT_EQ(effects(c.effect), 1) << c.what;
        EXPECT_FALSE(level->getIsTouchAvailable());
        driver->wait(1.1);
        if (doll) {
            EXPECT_EQ(target->getPosition(), was + eng::Vec2(80, -200));
        } else {
            EXPECT_FLOAT_EQ(target->getRotation(), 90);
            EXPECT_EQ(target->getPosition(), was + eng::Vec2(0, -30));
            EXPECT_EQ(target->getUserData(), 1);
        }
        EXPECT_EQ(effects("heart_cry.mp3"), 1) << c.what;
        // At 1.1 s the 1.0 s delay and the 0.1 s fade are just over, so the crying picture is
        // fully visible.
        EXPECT_EQ(level->pieces().crying->getOpacity(), 255);
        // 1.0 s, 0.1 s fading in, 20 frames of 0.09 s, 1.8 s.
        driver->wait(3.45);
        EXPECT_EQ(lost(level), 0) << c.what;
        // The total is 1.0 + 0.1 + 20 x 0.09 + 1.8 = 4.7 s. The waits reach 4.55 s before this
        // line and 4.75 s after it.
        driver->wait(0.2);
        EXPECT_EQ(lost(level), 1) << c.what;
        EXPECT_TRUE(level->pieces().crying->isFrameDisplayed("cry_2.png"));
        EXPECT_EQ(won(level), 0);
    }
}

TEST_F(MirrorTest, TheHeartShowsOnlyStrictlyWithin20PointsOfTheSpot) {
    struct Case {
        eng::Vec2 off;
        // Each axis is tested on its own, so the area is a square and not a circle: (-19.5, 19.5)
        // is about 27.6 points away and still shows the heart, while (20, 0) does not.
        bool shown;
    } cases[] = {{{19.5f, 0}, true}, {{0, -19.5f}, true}, {{20, 0}, false},
                 {{0, 20}, false},   {{-20, -20}, false}, {{-19.5f, 19.5f}, true}};
    for (const auto& c : cases) {
        start();
        // The finger stays down, so the heart is checked while the mirror is still held; the
        // release follows separately.
        carryMirror(toTarget() + c.off, false);
        EXPECT_EQ(level->pieces().heartShown, c.shown) << c.off.x << "," << c.off.y;
        driver->touch(TouchPhase::Ended, {{0, home + toTarget() + c.off}});
        driver->step();
        // Let go off the spot, the mirror goes straight home.
        EXPECT_EQ(level->pieces().mirror->getPosition(), c.shown ? level->getTarget() + c.off : home);
        EXPECT_EQ(level->pieces().heart->getOpacity(), c.shown ? 255 : 0);
    }
}

TEST_F(MirrorTest, TheHiddenHeartCannotBeTapped) {
    driver->tap(level->pieces().heart->getPosition());  // under it lies the mirror
    // A win would show its dialog after 3.6 s, so 4 s is enough to catch one.
    driver->wait(4.0);
    EXPECT_EQ(won(level), 0);
    EXPECT_EQ(level->pieces().mirror->getPosition(), home);
    EXPECT_TRUE(level->getIsTouchAvailable());
}

TEST_F(MirrorTest, TheShoesShuffleTenTimesAndThenStay) {
    eng::Sprite* shoes = level->pieces().shoes;
    const float from = level->pieces().shoesHome.x;
    for (int i = 1; i <= 11; ++i) {
        // The position is read anew each time because the shoes move 10 points per tap. The wait
        // below lets one shuffle finish before the next tap.
        driver->tap(shoes->getPosition());
        driver->wait(0.25);
        EXPECT_EQ(effects("heart_shoes.mp3"), i <= 10 ? 1 : 0) << i;
        // The shift stops at 100 points: the eleventh tap leaves the shoes there and makes no
        // sound.
        EXPECT_FLOAT_EQ(shoes->getPositionX(), from + 10 * std::min(i, 10)) << i;
    }
    EXPECT_EQ(won(level) + lost(level), 0);
}

TEST_F(MirrorTest, WhilePausedLettingGoLeavesTheMirrorWhereItIs) {
    // This offset is away from the winning spot, so without the pause the release would send the
    // mirror home.
    carryMirror({-120, -40}, false);
    eng::Vec2 held = level->pieces().mirror->getPosition();
    ASSERT_EQ(held, home + eng::Vec2(-120, -40));
    driver->keyBack();
    driver->touch(TouchPhase::Ended, {{0, home + eng::Vec2(-120, -40)}});
    EXPECT_EQ(level->pieces().mirror->getPosition(), held);
    driver->keyBack();
    driver->step();
    // The lift during the pause was not acted on, so a new press and release is needed to send the
    // mirror home.
    carryMirror({0, 0});
    EXPECT_EQ(level->pieces().mirror->getPosition(), home);
}

}  // namespace
