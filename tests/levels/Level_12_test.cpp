// Tag 21, building blocks: blocks 2 and 3 dragged onto the two ends of block 1
// win when the finger lifts; a cloud, the boy or the girl tapped lose.
#include "levels/Level_12.h"

#include "level_fixture.h"

namespace {

class BlocksTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    void start() {
        level = play<Level_12>(21);
        ASSERT_NE(level, nullptr);
    }
    eng::Vec2 at(int k) const { return level->getBlock(k)->getPosition(); }
    // Drags block k so that it ends offset from block 1 (whole-point moves).
    void place(int k, eng::Vec2 offset) { driver->drag(at(k), at(1) + offset, 10); }

    Level_12* level = nullptr;
};

TEST_F(BlocksTest, TheTwoCubesOnTheEndsOfThePlankWinAsTheWalkthroughSays) {
    EXPECT_EQ(countdown(level), nullptr) << "no countdown";
    place(2, {-48, 52});
    EXPECT_EQ(effects("common_cheer.mp3"), 0);
    // Grabbed off its centre, the cube follows the finger's movement.
    const eng::Vec2 grip = at(3) + eng::Vec2(10, -12);
    const eng::Vec2 target = at(1) + eng::Vec2(45, 52);
    driver->drag(grip, grip + (target - at(3)), 8);
    EXPECT_EQ(at(3), target);
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    ASSERT_NE(level->pieces().heart, nullptr);
    EXPECT_EQ(level->pieces().heart->getPosition(), at(1) + eng::Vec2(0, 30));

    driver->tap(level->pieces().boy->getPosition());  // decided: the boy is not hurt
    EXPECT_FALSE(isLost(level));
    // 0.8333334 + 3 + 0.8 + 0.8 + 2 s.
    driver->wait(7.3);
    EXPECT_EQ(won(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(BlocksTest, TheArrangementBoundsAreStrictAndEitherCubeMayTakeEitherSide) {
    const eng::Vec2 b1{700, 200};
    struct Case {
        eng::Vec2 d2, d3;
        bool built;
    } cases[] = {
        {{-48, 61}, {45, 61}, true},
        {{45, 61}, {-48, 61}, true},  // either order
        {{-72.9f, 41.1f}, {25.1f, 80.9f}, true},
        {{-23.1f, 80.9f}, {64.9f, 41.1f}, true},
        {{-73, 61}, {45, 61}, false},
        {{-23, 61}, {45, 61}, false},  // dx(left) is strict
        {{-48, 61}, {25, 61}, false},
        {{-48, 61}, {65, 61}, false},  // dx(right) too
        {{-48, 41}, {45, 61}, false},
        {{-48, 61}, {45, 81}, false},  // and dy
        {{-48, 61}, {-40, 61}, false},
        {{45, 61}, {50, 61}, false},     // both on one side
        {{-48, -61}, {45, -61}, false},  // under the plank
    };
    for (const auto& c : cases)
        EXPECT_EQ(Level_12::isBuilt(b1, b1 + c.d2, b1 + c.d3), c.built)
            << c.d2.x << "," << c.d2.y << " " << c.d3.x << "," << c.d3.y;
}

TEST_F(BlocksTest, ThePlankMayMoveAndOnlyALiftedFingerJudges) {
    place(2, {-48, 52});
    // Block 1 moves under the cubes: the test is relative to where it stands.
    const eng::Vec2 cube3 = at(3);
    driver->touch(eng::TouchPhase::Began, {{0, at(1)}});
    const eng::Vec2 plank = at(1);
    driver->touch(eng::TouchPhase::Moved, {{0, plank + eng::Vec2(0, -1)}});
    EXPECT_EQ(at(1), plank + eng::Vec2(0, -1));
    driver->touch(eng::TouchPhase::Ended, {{0, plank + eng::Vec2(0, -1)}});
    EXPECT_EQ(effects("common_cheer.mp3"), 0);

    // Passing over the right place wins nothing while the finger is down.
    const eng::Vec2 spot = at(1) + eng::Vec2(45, 52);
    driver->touch(eng::TouchPhase::Began, {{0, cube3}});
    driver->touch(eng::TouchPhase::Moved, {{0, spot}});
    driver->step();
    driver->touch(eng::TouchPhase::Moved, {{0, spot + eng::Vec2(0, 60)}});
    driver->touch(eng::TouchPhase::Ended, {{0, spot + eng::Vec2(0, 60)}});
    driver->step();
    EXPECT_EQ(effects("common_cheer.mp3"), 0);
    driver->drag(at(3), spot, 4);
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
}

TEST_F(BlocksTest, ABlockStopsAtTheBorderOfThePlayArea) {
    // Block 2 is 60 x 64; the area is 446..1008 by 16..344.
    const eng::Vec2 b2 = at(2);
    const float half = level->getBlock(2)->getContentSize().height / 2;
    driver->touch(eng::TouchPhase::Began, {{0, b2}});
    const float room = 344 - (b2.y + half);
    driver->touch(eng::TouchPhase::Moved, {{0, b2 + eng::Vec2(0, room)}});
    EXPECT_FLOAT_EQ(at(2).y + half, 344.0f) << "up to the edge, edge included";
    driver->touch(eng::TouchPhase::Moved, {{0, b2 + eng::Vec2(5, room + 1)}});
    EXPECT_EQ(at(2), b2 + eng::Vec2(0, room)) << "a move past it is dropped whole";
    driver->touch(eng::TouchPhase::Moved, {{0, b2 + eng::Vec2(-5, room - 10)}});
    EXPECT_EQ(at(2), b2 + eng::Vec2(-10, room - 11));
    driver->touch(eng::TouchPhase::Ended, {{0, b2}});
}

TEST_F(BlocksTest, TheHiddenBlocksAreCaughtFirst) {
    // Block 5 (hidden) overlaps the lower left corner of block 3.
    const eng::Vec2 overlap = at(3) + eng::Vec2(-26, -26);
    ASSERT_FALSE(level->getBlock(5)->isVisible());
    const eng::Vec2 b3 = at(3), b5 = at(5);
    driver->drag(overlap, overlap + eng::Vec2(0, 40), 4);
    EXPECT_EQ(at(3), b3);
    EXPECT_EQ(at(5), b5 + eng::Vec2(0, 40));
}

TEST_F(BlocksTest, TappingACloudTheBoyOrTheGirlMakesThemCry) {
    struct Case {
        const char* what;
        int cloud;  // 0: a person
        bool thunder;
    } cases[] = {{"cloud 1", 1, true},
                 {"cloud 2", 2, true},
                 {"cloud 3", 3, true},
                 {"boy", 0, false},
                 {"girl", -1, false}};
    for (const auto& c : cases) {
        start();
        eng::Node* target = c.cloud > 0    ? static_cast<eng::Node*>(level->pieces().clouds[c.cloud - 1])
                            : c.cloud == 0 ? level->pieces().boy
                                           : level->pieces().girl;
        driver->tap(target->getPosition());
        EXPECT_TRUE(isLost(level)) << c.what;
        EXPECT_EQ(effects("heart_cry.mp3"), 1) << c.what;
        EXPECT_FALSE(level->getIsTouchAvailable());
        if (c.thunder) {
            driver->step(3);
            eng::Sprite* cloud = level->pieces().clouds[c.cloud - 1];
            EXPECT_TRUE(cloud->isFrameDisplayed("cloud_3.png") || cloud->isFrameDisplayed("cloud_4.png"))
                << c.what;
        }
        driver->step();
        EXPECT_TRUE(level->pieces().girl->isFrameDisplayed("girl_2.png") ||
                    level->pieces().girl->isFrameDisplayed("girl_3.png"));
        // 34 sobs of 0.09 s, then 0.5 s.
        driver->wait(3.56 - 0.15);
        EXPECT_EQ(lost(level), 0) << c.what;
        driver->wait(0.15);
        EXPECT_EQ(lost(level), 1) << c.what;
        EXPECT_EQ(won(level), 0);
    }
}

// A finger already holding a block when the level is lost still lifts: the
// arrangement no longer wins.
TEST_F(BlocksTest, AfterALossTheArrangementCannotWin) {
    place(2, {-48, 52});
    const eng::Vec2 spot = at(1) + eng::Vec2(45, 52);
    driver->touch(eng::TouchPhase::Began, {{0, at(3)}});
    driver->touch(eng::TouchPhase::Moved, {{0, spot}});
    driver->touch(eng::TouchPhase::Began, {{1, level->pieces().girl->getPosition()}});
    driver->touch(eng::TouchPhase::Ended, {{1, level->pieces().girl->getPosition()}});
    ASSERT_TRUE(isLost(level));
    driver->touch(eng::TouchPhase::Ended, {{0, spot}});
    EXPECT_EQ(at(3), spot);
    EXPECT_EQ(effects("common_cheer.mp3"), 0);
    driver->wait(5);
    EXPECT_EQ(won(level), 0);
    EXPECT_EQ(lost(level), 1);
}

}  // namespace
