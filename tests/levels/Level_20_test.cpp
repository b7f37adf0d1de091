// Tag 15, the garden: the seed planted, the sun uncovered and the pot watered
// with the leftmost can grow the plant; either other can loses.
#include "levels/Level_20.h"

#include "level_fixture.h"

namespace {

const eng::Vec2 kCentre{670, 320};
const eng::Vec2 kPot = kCentre + eng::Vec2(37, -208);  // the middle of the pot
const eng::Vec2 kSeedHome = kCentre + Level_20::seedHome();
const eng::Vec2 kCloudStart = kCentre + eng::Vec2(-44, 194);

// Tests that load the level again inside a loop put it in the same pointer, so any piece taken
// from the earlier level has to be fetched anew.
class GardenTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = play<Level_20>(15);
        ASSERT_NE(level, nullptr);
    }
    // Needs the seed at home and free to be held. A failed assertion ends only this helper, not
    // the test that called it.
    void plant() {
        driver->drag(kSeedHome, kPot);
        driver->wait(0.5);
        ASSERT_TRUE(level->pieces().planted);
    }
    // Slides the cloud sideways so that its centre ends at x.
    void cloudTo(float x) {
        // Taking the cloud by its own centre makes the finger's last x the cloud's last x, and an
        // unchanged y keeps the finger on the cloud.
        const eng::Vec2 from = level->pieces().cloud->getPosition();
        driver->drag(from, eng::Vec2(x, from.y), 20);
        // Every release sends a seed that is not in the pot home, even one already there.
        driver->wait(0.8);
    }
    void tapCan(eng::Sprite* can) { driver->tap(can->getPosition()); }
    void water() {
        tapCan(level->pieces().correctCan);
        driver->wait(1.1);
    }

    Level_20* level = nullptr;
};

TEST_F(GardenTest, PlantingUncoveringAndWateringWithTheOldCanWinsAsTheWalkthroughSays) {
    EXPECT_FALSE(level->pieces().sunShining);
    plant();
    EXPECT_EQ(effects("seed_seed.mp3"), 1);
    EXPECT_NEAR(level->pieces().seed->getScale(), 0.01f, 1e-6);
    EXPECT_EQ(level->pieces().seed->getPosition(), kCentre + Level_20::seedInPot());

    cloudTo(kCloudStart.x + 200);
    EXPECT_EQ(effects("seed_cound.mp3"), 1);
    driver->step();
    EXPECT_TRUE(level->pieces().sunShining);
    EXPECT_EQ(level->pieces().cloud->getPositionY(), kCloudStart.y);

    tapCan(level->pieces().correctCan);
    EXPECT_EQ(effects("seed_bottle.mp3"), 1);
    EXPECT_EQ(level->pieces().correctCan->getPosition(), kCentre + Level_20::pouringPlace());
    EXPECT_FLOAT_EQ(level->pieces().correctCan->getRotation(), Level_20::kPouringRotation);
    // The water alternates between two frames, so the two counts are added: exactly one stream is
    // expected, whichever frame is up.
    EXPECT_EQ(driver->findNodesShowingFrame("water20_1.png").size() +
                  driver->findNodesShowingFrame("water20_2.png").size(),
              1u);
    driver->wait(1.0);  // two passes of two 0.25 s frames
    EXPECT_TRUE(level->pieces().watered);
    EXPECT_EQ(level->pieces().correctCan->getPosition(), kCentre + Level_20::correctCanHome());
    EXPECT_FALSE(level->getIsTouchAvailable());
    EXPECT_EQ(effects("common_cheer.mp3"), 1);

    driver->wait(1.2);
    EXPECT_EQ(driver->findNodesShowingFrame("plant20_4.png").size(), 1u);
    // 1.3 s before the hearts rise, 1.2 s for the last, 1.2 s before the dialog.
    driver->wait(2.2);
    // The three delays make 3.7 s after the pour: 1.2 + 2.2 = 3.4 s is still short of that, and
    // 0.3 s more brings the win.
    EXPECT_EQ(won(level), 0);
    driver->wait(0.3);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

// The rightmost can is tried on an empty pot and the middle one on a planted seed, so a wrong can
// is shown to lose with or without the seed.
TEST_F(GardenTest, EitherWrongCanLosesWithSteamAndAGhost) {
    struct Case {
        const char* name;
        bool plantFirst;
        // A pointer to member names the can without naming a level, so each round takes it from
        // the level it has just loaded.
        eng::RefPtr<eng::Sprite> Level_20::Pieces::*can;
        eng::Vec2 home;
    } cases[] = {{"rightmost", false, &Level_20::Pieces::rightmostCan, Level_20::rightmostCanHome()},
                 {"middle", true, &Level_20::Pieces::middleCan, Level_20::middleCanHome()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level = play<Level_20>(15);
        if (c.plantFirst) plant();
        eng::Sprite* can = level->pieces().*c.can;
        tapCan(can);
        EXPECT_EQ(effects("seed_bottle.mp3"), 1);
        EXPECT_TRUE(level->pieces().pouring);
        EXPECT_EQ(driver->findNodesShowingFrame("water20_3.png").size() +
                      driver->findNodesShowingFrame("water20_4.png").size(),
                  1u);
        driver->wait(1.05);
        EXPECT_EQ(effects("toy_cry.mp3"), 1);
        EXPECT_EQ(can->getPosition(), kCentre + c.home);
        EXPECT_FLOAT_EQ(can->getRotation(), 0.0f);
        EXPECT_EQ(driver->findNodesShowingFrame("ghost20_1.png").size(), 1u);
        EXPECT_TRUE(level->getIsTouchAvailable());  // touch stays on, the cans stay taken

        // The other cans no longer react while the ghost rises.
        tapCan(level->pieces().correctCan);
        EXPECT_EQ(effects("seed_bottle.mp3"), 0);
        driver->wait(1.2);
        EXPECT_EQ(lost(level), 0);
        driver->wait(0.2);
        EXPECT_EQ(lost(level), 1);
        EXPECT_EQ(won(level), 0);
        EXPECT_TRUE(driver->findNodesShowingFrame("ghost20_2.png").empty());
    }
}

TEST_F(GardenTest, TheOldCanOnAnEmptyPotOnlyComesBackAndAfterAPourOnTheSeedNoCanReacts) {
    water();
    EXPECT_FALSE(level->pieces().watered);
    // After a pour on an empty pot the flag is cleared and the can may be used again; after a pour
    // on the seed it stays set and the cans no longer react.
    EXPECT_FALSE(level->pieces().pouring);
    EXPECT_EQ(level->pieces().correctCan->getPosition(), kCentre + Level_20::correctCanHome());

    plant();
    water();
    // The result is dropped: asking also forgets the sounds so far, so the check after the loop
    // counts only what the three taps cause.
    effects("seed_bottle.mp3");
    EXPECT_TRUE(level->pieces().watered);
    EXPECT_TRUE(level->pieces().pouring);
    for (eng::Sprite* can :
         {level->pieces().rightmostCan, level->pieces().middleCan, level->pieces().correctCan}) {
        const eng::Vec2 home = can->getPosition();
        tapCan(can);
        EXPECT_EQ(can->getPosition(), home);
    }
    EXPECT_EQ(effects("seed_bottle.mp3"), 0);
    driver->wait(3.0);
    EXPECT_EQ(lost(level), 0);
    EXPECT_EQ(won(level), 0);  // the sun is still behind the cloud
}

TEST_F(GardenTest, TheSunShinesOnlyOnceTheCloudsMiddleTwentyEightPercentLeavesIt) {
    // The sun face spans x 574..684; the cloud's middle is 72.8 wide.
    struct Case {
        float cloudX;
        bool shining;
    } cases[] = {{720, false}, {722, true}, {538, false}, {536, true}, {kCloudStart.x, false}};
    // Half of 72.8 is 36.4. At 720 the middle part begins at 683.6, still over the sun's edge at
    // 684; at 722 it begins at 685.6 and is clear. On the other side it ends at 574.4 for 538 and
    // at 572.4 for 536, against the edge at 574. One level serves the whole loop, so the sun must
    // also go dark again when the cloud returns.
    for (const auto& c : cases) {
        cloudTo(c.cloudX);
        driver->step();
        EXPECT_FLOAT_EQ(level->pieces().cloud->getPositionX(), c.cloudX);
        EXPECT_EQ(level->pieces().sunShining, c.shining) << c.cloudX;
    }
    // Here the pour comes before the sun. The cloud can still be moved afterwards, and uncovering
    // the sun is then the step that wins; 5 s outlasts the 3.7 s ending.
    plant();
    water();
    driver->step();
    EXPECT_FALSE(level->getIsTouchAvailable() && level->pieces().sunShining);
    cloudTo(722);
    driver->wait(5.0);
    EXPECT_EQ(won(level), 1);
}

// The last move goes 300 to the right but stays 80 below the grip, so a cloud that still followed
// the finger's x would leave its place at +40.
TEST_F(GardenTest, AFingerSlidingOffTheCloudLeavesItBehind) {
    const eng::Vec2 grip = kCloudStart;
    driver->touch(eng::TouchPhase::Began, {{0, grip}});
    driver->touch(eng::TouchPhase::Moved, {{0, grip + eng::Vec2(40, 0)}});
    driver->step();
    EXPECT_FLOAT_EQ(level->pieces().cloud->getPositionX(), grip.x + 40);
    driver->touch(eng::TouchPhase::Moved, {{0, grip + eng::Vec2(40, -80)}});  // below the cloud
    driver->touch(eng::TouchPhase::Moved, {{0, grip + eng::Vec2(300, -80)}});
    driver->step();
    EXPECT_FLOAT_EQ(level->pieces().cloud->getPositionX(), grip.x + 40);
    driver->touch(eng::TouchPhase::Ended, {{0, grip + eng::Vec2(300, -80)}});
    driver->step();
    EXPECT_FALSE(level->pieces().dragging);
}

TEST_F(GardenTest, TheSeedPlantsWhenItsBoxMeetsThePotAndOtherwiseTravelsHome) {
    // The pot spans x 644..770, y 39..185; the seed is 44 x 32.
    struct Case {
        eng::Vec2 drop;
        bool plants;
    } cases[] = {{{621, 100}, false}, {{622, 100}, true}, {{793, 100}, false},
                 {{792, 100}, true},  {{707, 201}, true}, {{707, 202}, false}};
    // Half the seed is 22 x 16. Dropped at x 622 its right edge is at 644 and just touches the
    // pot, which counts; at 621 it ends at 643 and misses. Likewise 792 - 22 = 770 and 201 - 16 =
    // 185 touch, while 771 and 186 do not.
    for (const auto& c : cases) {
        level = play<Level_20>(15);
        driver->drag(kSeedHome, c.drop);
        EXPECT_EQ(level->pieces().planted, c.plants) << c.drop.x << "," << c.drop.y;
    }
}

TEST_F(GardenTest, ATravellingSeedCannotBeHeldButCanOnceHomeAndAPlantedOneNever) {
    const eng::Vec2 away{1000, 250};
    driver->drag(kSeedHome, away);
    EXPECT_FALSE(level->pieces().planted);
    driver->wait(0.3);
    const eng::Vec2 onTheWay = level->pieces().seed->getPosition();
    // Had the seed not set off yet, or already arrived, the touch below would prove nothing about
    // a travelling one.
    ASSERT_NE(onTheWay, away);
    ASSERT_NE(onTheWay, kSeedHome);
    driver->touch(eng::TouchPhase::Began, {{0, onTheWay}});
    driver->touch(eng::TouchPhase::Moved, {{0, onTheWay + eng::Vec2(0, 100)}});
    driver->step();
    EXPECT_NE(level->pieces().seed->getPosition(), onTheWay + eng::Vec2(0, 100));
    driver->touch(eng::TouchPhase::Ended, {{0, onTheWay + eng::Vec2(0, 100)}});
    driver->wait(0.8);
    EXPECT_EQ(level->pieces().seed->getPosition(), kSeedHome);

    // This works only if the seed can be held again, so it also checks that coming home frees it.
    plant();
    const eng::Vec2 inPot = level->pieces().seed->getPosition();
    driver->drag(inPot, away);
    EXPECT_EQ(level->pieces().seed->getPosition(), inPot);
}

}  // namespace
