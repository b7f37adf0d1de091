// Tag 7, the box on the hook: a hard shake drops the box into the lower part
// of the room, where its heart wins; the lamp loses.
#include "levels/Level_3.h"

#include <cmath>

#include "level_fixture.h"

namespace {

// Plays the box level through simulated touches, accelerometer readings, back keys and waited
// time, then checks the level's state, sounds and dialogs. Two coordinate spaces meet here: places
// in the room are fixed, while the world layer holding them slides vertically between -317 and 0,
// so a room point must be converted with the layer's current position before it is tapped. The
// winning path has a strict order: shake, let the fall finish, scroll to the floor, tap the heart.
// Many tests restart the level for each case so that no state carries over.
const eng::Vec2 kCentre{670, 320};
// Room points (the world's own coordinates).
const eng::Vec2 kLampInRoom = kCentre + eng::Vec2(-235, 317);
// At the opening offset of -317 this point is at y = 152 - 317 = -165, below the screen, so a test
// has to scroll before it can tap the heart.
const eng::Vec2 kHeartInRoom = kCentre + eng::Vec2(-30, -168);
const eng::Vec2 kFree{1100, 120};  // bare wall or floor wherever the room stands

class BoxTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    // Also called inside the case loops. Both pointers must be refreshed together, since the world
    // belongs to the level just started.
    void start() {
        level = play<Level_3>(7);
        ASSERT_NE(level, nullptr);
        world = level->pieces().world;
    }
    float worldY() const { return world->getPositionY(); }
    // The result holds only for the present scroll offset, so call it after scrolling, not before.
    // The lamp, at room y 637, is at 320 on screen at the start and at 520 once the world has
    // moved to -117.
    eng::Vec2 onScreen(const eng::Vec2& room) const { return room + world->getPosition(); }
    // Meets all three conditions for a shake: y beyond 1.2 either way, x and z each within 1.
    void shake() { driver->accel(0.2, 1.6, 0.3); }
    // The fall ends between 3.0 and 3.2 s after the shake, so this leaves a small margin.
    void land() { driver->wait(3.3); }
    // Drags with one finger by dy, a frame after each of the moves.
    void dragBy(float dy, int moves = 10) { driver->drag(kFree, kFree + eng::Vec2(0, dy), moves); }
    // Asks for more than the 317 points available and relies on the clamp: -317 + 400 would be 83,
    // but the world stops at 0.
    void scrollToFloor() { dragBy(400); }
    int hearts() const { return static_cast<int>(driver->findNodesShowingFrame("heart.png").size()); }

    Level_3* level = nullptr;
    eng::LayerColor* world = nullptr;
};

TEST_F(BoxTest, ShakingThenTappingTheFallenHeartWinsAsTheWalkthroughSays) {
    EXPECT_FLOAT_EQ(worldY(), -317.0f);
    // The room is one 640-point screen plus the 317 points it can scroll.
    EXPECT_EQ(world->getContentSize().height, 640.0f + 317.0f);
    EXPECT_EQ(level->pieces().lamp->getOpacity(), 0);

    shake();
    EXPECT_EQ(effects("box_fall.mp3"), 1);
    EXPECT_EQ(level->pieces().box->getUserData(), 1);
    driver->wait(3.0);
    EXPECT_FALSE(level->pieces().heartFallen);
    driver->wait(0.2);
    ASSERT_TRUE(level->pieces().heartFallen);
    EXPECT_TRUE(level->pieces().box->isFrameDisplayed("box_5.png"));
    EXPECT_EQ(level->pieces().box->getPosition(), kCentre + eng::Vec2(197, -3));

    scrollToFloor();
    EXPECT_FLOAT_EQ(worldY(), 0.0f);
    EXPECT_EQ(effects("touchmove.mp3"), 1);
    driver->tap(onScreen(kHeartInRoom));
    EXPECT_FALSE(level->getIsTouchAvailable());
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    ASSERT_NE(level->pieces().heartBar, nullptr);
    EXPECT_EQ(level->pieces().heartBar->getParent(), world);

    // 0.625 s, 5 s of filling, 0.3 + 0.3 s of scaling.
    driver->wait(6.1);
    // The steps add up to 6.225 s, so the two waits check either side of it, at 6.1 and 6.3 s.
    EXPECT_EQ(won(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
    EXPECT_FLOAT_EQ(level->pieces().heartBar->getPercentage(), 100.0f);
}

TEST_F(BoxTest, TappingTheLampShortsItOutAndLoses) {
    driver->tap(onScreen(kLampInRoom));
    EXPECT_EQ(effects("box_light.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    EXPECT_EQ(level->pieces().lamp->getUserData(), 1);
    EXPECT_EQ(level->pieces().lamp->getOpacity(), 255);
    EXPECT_EQ(level->pieces().dark->getOpacity(), 150);
    EXPECT_FLOAT_EQ(worldY(), -317.0f);
    // The sparks come later than the tap: none at once, one node by 0.6 s. The loss then falls
    // between 1.1 and 1.3 s.
    EXPECT_EQ(driver->findNodesShowingFrame("light_0.png").size(), 0u);

    driver->wait(0.6);
    EXPECT_EQ(driver->findNodesShowingFrame("light_0.png").size(), 1u);
    driver->wait(0.5);
    EXPECT_EQ(lost(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(won(level), 0);
}

TEST_F(BoxTest, TheLampIsHitWithinThreeTenthsOfItsSizeAroundIt) {
    const eng::Size lamp = level->pieces().lamp->getContentSize();
    struct Case {
        float dx, dy;  // in lamp widths and heights from its centre
        // Half the size plus three tenths gives a reach of 0.8 from the centre, so 0.79 hits and
        // 0.82 misses on either axis.
        bool hits;
    } cases[] = {{0, 0, true},      {0.79f, 0, true},  {-0.79f, 0, true}, {0, 0.79f, true},
                 {0, -0.79f, true}, {0.82f, 0, false}, {0, -0.82f, false}};
    for (const auto& c : cases) {
        start();
        driver->tap(onScreen(kLampInRoom + eng::Vec2(c.dx * lamp.width, c.dy * lamp.height)));
        EXPECT_EQ(effects("box_light.mp3"), c.hits ? 1 : 0) << c.dx << "," << c.dy;
    }
}

TEST_F(BoxTest, OnlyAHardVerticalShakeDropsTheBox) {
    struct Case {
        double x, y, z;
        // The limits are strict: y of exactly 1.2 is too weak, and x or z of exactly 1.0 spoils an
        // otherwise hard shake.
        bool shakes;
    } cases[] = {{0, 1.21, 0, true},  {0, -1.3, 0, true},   {0.99, 1.5, -0.99, true}, {0, 1.2, 0, false},
                 {0, -1.2, 0, false}, {1.0, 1.5, 0, false}, {0, 1.5, -1.0, false},    {0, 0.5, 0, false}};
    for (const auto& c : cases) {
        start();
        driver->accel(c.x, c.y, c.z);
        EXPECT_EQ(effects("box_fall.mp3"), c.shakes ? 1 : 0) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(level->pieces().box->getUserData(), c.shakes ? 1 : 0);
        // An accepted shake switches the sensor off, which is what keeps a second one from
        // counting; a rejected reading leaves it on.
        EXPECT_EQ(level->isAccelerometerEnabled(), !c.shakes);
    }
}

TEST_F(BoxTest, TheShakeIsTakenOnceUntilThePauseDialogTurnsTheSensorBackOn) {
    shake();
    shake();
    EXPECT_EQ(effects("box_fall.mp3"), 1);
    land();
    EXPECT_EQ(hearts(), 1);

    // The first back key opens the pause dialog and the second closes it.
    driver->keyBack();
    driver->keyBack();  // the dialog closes and the sensor is on again
    ASSERT_TRUE(level->isAccelerometerEnabled());
    shake();
    EXPECT_EQ(effects("box_fall.mp3"), 1);
    land();
    // A second fall ends at the same spot instead of moving the box further, but it adds a heart
    // rather than reusing the first.
    EXPECT_EQ(level->pieces().box->getPosition(), kCentre + eng::Vec2(197, -3));
    EXPECT_EQ(hearts(), 2);
}

TEST_F(BoxTest, TheHeartCountsOnlyOnceItHasLandedAndTheBoxIsStill) {
    shake();
    // The box is still falling at this point, so the tap below must be ignored even though it is
    // aimed at the right place.
    driver->wait(2.0);
    scrollToFloor();
    driver->tap(onScreen(kHeartInRoom));
    EXPECT_TRUE(level->getIsTouchAvailable());
    EXPECT_EQ(effects("common_cheer.mp3"), 0);

    driver->wait(1.3);
    ASSERT_TRUE(level->pieces().heartFallen);
    driver->keyBack();
    driver->keyBack();
    shake();  // the box runs again
    driver->wait(0.5);
    scrollToFloor();
    // The first heart already lies here, yet it does not count while the box is moving. The same
    // tap works after land().
    driver->tap(onScreen(kHeartInRoom));
    EXPECT_EQ(effects("common_cheer.mp3"), 0);
    land();
    driver->tap(onScreen(kHeartInRoom));
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
}

TEST_F(BoxTest, DragsStayWithinTheRoomAndSoundOnlyBeyondTenPoints) {
    driver->touch(eng::TouchPhase::Began, {{1, kFree}});
    driver->step();
    // The moves overshoot both limits: from +520 to -300 is a jump of 820 points, far more than
    // the 317 the room can travel.
    for (float y :
         {kFree.y + 200, kFree.y + 500, kFree.y + 520, kFree.y - 300, kFree.y - 400, kFree.y + 100}) {
        driver->touch(eng::TouchPhase::Moved, {{1, eng::Vec2(kFree.x, y)}});
        driver->step();
        EXPECT_GE(worldY(), -317.0f);
        EXPECT_LE(worldY(), 0.0f);
    }
    driver->touch(eng::TouchPhase::Ended, {{1, eng::Vec2(kFree.x, kFree.y + 100)}});
    driver->step();
    // Asking for a sound also restarts the count for the other names, so this call just discards
    // what has been played so far.
    effects("");

    struct Case {
        float dy;
        int sounds;
    } cases[] = {{10, 0}, {-10, 0}, {11, 1}, {-11, 1}, {-200, 0} /* held at the bottom limit */};
    for (const auto& c : cases) {
        start();
        // A new level starts at the bottom limit of -317, where a downward drag moves nothing.
        // Scrolling up 100 first gives the -10 and -11 cases room; the -200 case skips this on
        // purpose.
        if (c.dy < 0 && c.dy > -100) dragBy(100);  // room to scroll back down
        effects("");
        dragBy(c.dy, 1);
        EXPECT_EQ(effects("touchmove.mp3"), c.sounds) << c.dy;
    }
}

TEST_F(BoxTest, AfterTheLampTheViewJumpsUpAndCannotScroll) {
    // Moves the view off its limit, to -317 + 200 = -117, so that the jump back after the lamp tap
    // can be seen.
    dragBy(200);
    ASSERT_FLOAT_EQ(worldY(), -117.0f);
    driver->tap(onScreen(kLampInRoom));
    ASSERT_EQ(effects("box_light.mp3"), 1);
    EXPECT_FLOAT_EQ(worldY(), -317.0f);
    dragBy(300);
    EXPECT_FLOAT_EQ(worldY(), -317.0f);
}

// Closing the pause dialog turns the accelerometer on again: a hard shake then
// runs the fall again and adds another heart; the lamp's loss leaves it on.
TEST_F(BoxTest, AShakeAfterThePauseDialogFallsAgain) {
    shake();
    land();
    scrollToFloor();
    driver->tap(onScreen(kHeartInRoom));
    ASSERT_EQ(effects("common_cheer.mp3"), 1);
    driver->keyBack();
    driver->keyBack();
    shake();
    EXPECT_EQ(effects("box_fall.mp3"), 1);
    // Long enough for both things now running: the second fall, about 3.2 s, and the heart bar,
    // 6.225 s. The new fall must not stop the win.
    driver->wait(7);
    EXPECT_EQ(hearts(), 2);
    EXPECT_EQ(won(level), 1);

    start();
    driver->tap(onScreen(kLampInRoom));
    shake();
    EXPECT_EQ(effects("box_fall.mp3"), 1);
    EXPECT_EQ(level->pieces().box->getUserData(), 1);
}

}  // namespace
