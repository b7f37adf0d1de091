// Tag 3, the beach couple: the two hand spots give the half-heart poses and
// both together win; the coconut falls on the girl.
#include "levels/Level_7.h"

#include "level_fixture.h"

namespace {

// Taps the beach couple and props, then checks poses, frames, sounds and dialogs. Each figure
// keeps its own pose number, where 2 is its half of the heart; the level is won once both stand at
// 2, and touch is refused from then on. The coconut switches touch off in the same way but leads
// to a loss. The tests depend on the order of taps, because what a hand spot does depends on the
// pose the figure is already in.
const eng::Vec2 kCentre{670, 320};
// Level_7 stores the hand spots as offsets from the centre; these constants of the same name are
// the screen points to tap.
const eng::Vec2 kBoyHand = kCentre + Level_7::kBoyHand;
const eng::Vec2 kGirlHand = kCentre + Level_7::kGirlHand;
const eng::Vec2 kCoconut = kCentre + eng::Vec2(294, 141);

class BeachTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = play<Level_7>(3);
        ASSERT_NE(level, nullptr);
    }
    bool shows(eng::Sprite* s, const char* frame) const { return s->isFrameDisplayed(frame); }

    Level_7* level = nullptr;
};

TEST_F(BeachTest, BothHandSpotsMakeTheHeartAsTheWalkthroughSays) {
    driver->tap(kBoyHand);
    EXPECT_EQ(level->pieces().boyPose, 2);
    EXPECT_TRUE(shows(level->pieces().boy, "boy_3.png"));
    EXPECT_EQ(effects("beach_change.mp3"), 1);
    driver->wait(0.5);
    EXPECT_EQ(level->pieces().boyPose, 2) << "one half of the heart waits for the other";

    driver->tap(kGirlHand);
    EXPECT_EQ(level->pieces().girlPose, 2);
    EXPECT_TRUE(shows(level->pieces().girl, "girl_3.png"));
    EXPECT_FALSE(level->getIsTouchAvailable());
    EXPECT_EQ(effects("common_cheer.mp3"), 1);

    // A loss started here would compete with the win under way, so the tap must leave the
    // coconut's mark at 0.
    driver->tap(kCoconut);  // decided: the coconut stays up
    EXPECT_EQ(level->pieces().coconut->getUserData(), 0);
    // 0.1 + 3 s of fill and 1.8 s of pulses.
    driver->wait(4.8);
    EXPECT_EQ(won(level), 0);
    // The parts add up to 4.9 s: no dialog after 4.8 s, and one after the last 0.1 s.
    driver->wait(0.1);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(BeachTest, TheCoconutFallsOnTheGirlOnceAndLoses) {
    // The coconut's box is enlarged by 0.4 of its size on every side.
    const eng::Size s = level->pieces().coconut->getContentSize();
    // Half the size plus the extra 0.4 gives 0.9, so this tap lands on the upper left corner of
    // the enlarged box, well outside the picture itself.
    driver->tap(kCoconut + eng::Vec2(-0.9f * s.width, 0.9f * s.height));
    EXPECT_EQ(level->pieces().coconut->getUserData(), Level_7::kCoconutFallen);
    EXPECT_EQ(effects("box_fall.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());

    driver->tap(kBoyHand);  // refused
    EXPECT_EQ(level->pieces().boyPose, 0);
    driver->wait(1.85);
    EXPECT_EQ(effects("beach_screem.mp3"), 1);
    // The coconut comes to rest below the girl's position by 0.4 of her height, so the expected
    // spot follows the size of her picture.
    const float below = 0.4f * level->pieces().girl->getContentSize().height;
    EXPECT_EQ(level->pieces().coconut->getPosition(),
              level->pieces().girl->getPosition() + eng::Vec2(0, -below));
    // One full turn and 40 degrees more; the angle is kept as it is, not wrapped to 40.
    EXPECT_FLOAT_EQ(level->pieces().coconut->getRotation(), 400.0f);
    driver->wait(0.3);
    EXPECT_TRUE(shows(level->pieces().girl, "girl_5.png"));
    driver->wait(1.2);
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(won(level), 0);
}

TEST_F(BeachTest, TheHandSpotsAreOpenBoxesOfThirtyPoints) {
    struct Case {
        eng::Vec2 offset;
        bool sets;
    } cases[] = {{{29.5f, 29.5f}, true},
                 {{-29.5f, -29.5f}, true},
                 {{30, 0}, false},
                 {{0, -30}, false},
                 {{-30, 10}, false}};
    for (const auto& c : cases) {
        // A new level per case puts both figures back at pose 0, from which a hand spot gives pose
        // 2. From pose 1 the same tap would lead to 0.
        level = play<Level_7>(3);
        driver->tap(kBoyHand + c.offset);
        // Compared with 2 and not with 0, since a miss of the hand spot may still hit the figure
        // and give pose 1.
        EXPECT_EQ(level->pieces().boyPose == 2, c.sets) << "boy " << c.offset.x << "," << c.offset.y;
        driver->tap(kGirlHand + c.offset);
        EXPECT_EQ(level->pieces().girlPose == 2, c.sets) << "girl " << c.offset.x << "," << c.offset.y;
    }
}

TEST_F(BeachTest, TapsOnAFigureAlternateItsPosesAndLeaveTheOtherHalfAlone) {
    driver->tap(kGirlHand);
    ASSERT_EQ(level->pieces().girlPose, 2);

    // On the boy but off his hand: 0 -> 1 -> 0.
    const eng::Vec2 boyChest = level->pieces().boy->getPosition();
    driver->tap(boyChest);
    EXPECT_EQ(level->pieces().boyPose, 1);
    EXPECT_TRUE(shows(level->pieces().boy, "boy_2.png"));
    // From pose 1 the hand spot is just part of the boy: it cycles back to 0.
    driver->tap(kBoyHand);
    EXPECT_EQ(level->pieces().boyPose, 0);
    EXPECT_TRUE(shows(level->pieces().boy, "boy_1.png"));
    // The boy's three taps must not disturb the girl's half. He never reaches 2 here, so the level
    // stays undecided.
    EXPECT_EQ(level->pieces().girlPose, 2);

    // The girl holding her half goes back to 0 when tapped, hand spot or not.
    driver->tap(kGirlHand);
    EXPECT_EQ(level->pieces().girlPose, 0);
    EXPECT_TRUE(shows(level->pieces().girl, "girl_1.png"));
    driver->wait(1.0);
    EXPECT_TRUE(level->getIsTouchAvailable());
    EXPECT_EQ(won(level), 0);
}

TEST_F(BeachTest, PropsHopOnceAtATimeAndTheSecondStarfishNever) {
    for (eng::Sprite* prop : {level->pieces().swimRing, level->pieces().starfish, level->pieces().boat}) {
        const eng::Vec2 home = prop->getPosition();
        driver->tap(home);
        EXPECT_EQ(effects("beach_up.mp3"), 1);
        driver->wait(0.1);
        EXPECT_GT(prop->getPosition().y, home.y);
        driver->tap(home);  // still jumping
        // The first hop's sound was already taken from the queue above, so a count of 0 shows that
        // the second tap started nothing.
        EXPECT_EQ(effects("beach_up.mp3"), 0);
        driver->wait(0.5);
        EXPECT_EQ(prop->getPosition(), home);
    }
    driver->tap(level->pieces().starfish2->getPosition());
    EXPECT_EQ(effects("beach_up.mp3"), 0);
    // No sound could also mean a silent hop; having no running action rules that out.
    EXPECT_EQ(level->pieces().starfish2->numberOfRunningActions(), 0u);
}

}  // namespace
