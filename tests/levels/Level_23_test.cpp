// Tag 16, the photo rope: four sideways pulls of two fingers stretch the rope;
// a finger on a photo drops it.
#include "levels/Level_23.h"

#include "level_fixture.h"

namespace {

using eng::TouchPhase;

const eng::Vec2 kCentre{670, 320};
const eng::Vec2 kLeft{500, 230}, kRight{840, 230};  // on the rope, clear of the photos

// Tests drive fingers one by one through down(), move() and up(), and the id ties the calls for
// one finger together. A pull needs two fingers down at once; its result is read from
// pieces().ropeStage, which starts at 1.
class RopeTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = play<Level_23>(16);
        ASSERT_NE(level, nullptr);
    }
    void down(int id, eng::Vec2 p) { driver->touch(TouchPhase::Began, {{id, p}}); }
    // Unlike down() and up(), this also runs a frame, so checks made after it see the level one
    // step on.
    void move(int id, eng::Vec2 p) {
        driver->touch(TouchPhase::Moved, {{id, p}});
        driver->step();
    }
    void up(int id, eng::Vec2 p) { driver->touch(TouchPhase::Ended, {{id, p}}); }
    // Photos are numbered from 1 here, while the array counts from 0.
    eng::Sprite* photo(int k) const {
        return sprite(static_cast<eng::Node*>(level->pieces().photos->objectAtIndex(k - 1)));
    }
    // A point well inside photo k, wherever its anchor is.
    eng::Vec2 onPhoto(int k) const {
        eng::Rect box = photo(k)->boundingBox();
        return {box.getMidX(), box.getMidY()};
    }
    bool ropeShows(int k) const {
        return level->pieces().rope->isFrameDisplayed("rope23_" + std::to_string(k) + ".png");
    }

    Level_23* level = nullptr;
};

TEST_F(RopeTest, FourSidewaysPullsStretchTheRopeAndWinAsTheWalkthroughSays) {
    EXPECT_TRUE(ropeShows(1));
    EXPECT_EQ(level->pieces().photos->count(), 5u);
    down(0, kLeft);
    down(1, kRight);
    EXPECT_TRUE(level->pieces().stretching);

    eng::Vec2 right = kRight;
    // The picture is one behind the stage: the first pull raises the stage to 2 but still shows
    // rope 1, and the fourth shows rope 4.
    const int frames[] = {1, 2, 3, 4};
    for (int stage = 1; stage <= 4; ++stage) {
        EXPECT_EQ(level->pieces().ropeStage, stage);
        // Distance is measured anew from the last counted pull, so the finger has to go 60 further
        // each time.
        right = right + eng::Vec2(60, 0);
        move(1, right);
        EXPECT_TRUE(ropeShows(frames[stage - 1]));
    }
    EXPECT_EQ(level->pieces().ropeStage, Level_23::kStretched);
    // The level is decided at once, while won() stays 0 until the ending has played.
    EXPECT_TRUE(isWon(level));
    EXPECT_EQ(effects("rope_move.mp3"), 1);
    EXPECT_EQ(effects("common_cheer.mp3"), 0);  // drained with the rope's sound
    EXPECT_FALSE(level->isTouchEnabled());

    // 0.8333334 + 1.5 + 0.5 + 0.5 + 0.6 s of heart, then 0.2 s.
    driver->wait(4.0);
    // The delays add up to about 4.13 s, which lies between the checks at 4.0 and 4.2 s.
    EXPECT_EQ(won(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(RopeTest, APullCountsFromFiftyPointsRightWhileTheOtherFingerMovesAtMostFifty) {
    struct Case {
        const char* name;
        // The left finger is limited in one direction only: 80 to the left does no harm, 50 to the
        // right is still allowed, and 51 spoils the pull even though the right finger goes 120.
        float leftDx, rightDx;
        bool counts;
    } cases[] = {{"exactly 50", 0, 50, true},       {"49", 0, 49, false},
                 {"apart", -80, 70, true},          {"both right", 51, 120, false},
                 {"left follows 50", 50, 50, true}, {"leftwards", 0, -70, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level = play<Level_23>(16);
        down(0, kLeft);
        down(1, kRight);
        move(0, kLeft + eng::Vec2(c.leftDx, 0));
        EXPECT_EQ(level->pieces().ropeStage, 1);  // the right finger has not moved yet
        move(1, kRight + eng::Vec2(c.rightDx, 0));
        EXPECT_EQ(level->pieces().ropeStage, c.counts ? 2 : 1);
    }
}

// The roles follow the places of the fingers when the second one comes down, not their ids or the
// order of touching.
TEST_F(RopeTest, TheLeftHandFingerIsWhicheverIsLeftWhenThePairForms) {
    down(0, kRight);  // the first finger on the right this time
    down(1, kLeft);
    move(0, kRight + eng::Vec2(60, 0));
    EXPECT_EQ(level->pieces().ropeStage, 2);
    move(1, kLeft + eng::Vec2(60, 0));  // the left-hand finger cannot pull
    EXPECT_EQ(level->pieces().ropeStage, 2);
}

// Sent as two separate events, the same kind of movement counts once, as the "apart" case above
// shows; in a single event it takes the stage from 1 to 3.
TEST_F(RopeTest, BothFingersMovingApartInOneEventCountTwice) {
    down(0, kLeft);
    down(1, kRight);
    driver->touch(TouchPhase::Moved, {{0, kLeft - eng::Vec2(60, 0)}, {1, kRight + eng::Vec2(60, 0)}});
    driver->step();
    EXPECT_EQ(level->pieces().ropeStage, 3);
}

TEST_F(RopeTest, LiftingAFingerEndsThePairButKeepsTheStage) {
    down(0, kLeft);
    move(0, kLeft + eng::Vec2(100, 0));  // one finger alone pulls nothing
    EXPECT_EQ(level->pieces().ropeStage, 1);
    // Back to the start before the second finger comes down, so the pair forms from the usual
    // places.
    move(0, kLeft);
    down(1, kRight);
    move(1, kRight + eng::Vec2(60, 0));
    ASSERT_EQ(level->pieces().ropeStage, 2);

    up(0, kLeft);
    EXPECT_FALSE(level->pieces().stretching);
    move(1, kRight + eng::Vec2(200, 0));
    EXPECT_EQ(level->pieces().ropeStage, 2);

    // A new finger pairs with the one still down, which keeps the point of its
    // last counted pull: its next move counts from there.
    down(2, kLeft);
    EXPECT_TRUE(level->pieces().stretching);
    // The last counted pull ended at +60, so +210 is 150 further and counts. Measured from +200,
    // where the finger was when the pair formed, it would be just 10.
    move(1, kRight + eng::Vec2(210, 0));
    EXPECT_EQ(level->pieces().ropeStage, 3);
}

TEST_F(RopeTest, ATouchOnAPhotoDropsItAndLosesWithTheWarningAtTheRopesHeight) {
    struct Case {
        int photo;
        int pullsFirst;
        // Expected height of the warning, relative to the centre, and the distance the photo
        // falls; both differ once the rope has been pulled far enough.
        float labelY, fall;
    } cases[] = {
        {1, 0, -200, 500}, {2, 1, -200, 500}, {3, 2, -150, 500}, {4, 3, -240, 600}, {5, 0, -200, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photo);
        level = play<Level_23>(16);
        down(0, kLeft);
        down(1, kRight);
        // The targets are +60, +120 and +180 from the starting point, each 60 beyond the last
        // counted pull.
        for (int i = 1; i <= c.pullsFirst; ++i) move(1, kRight + eng::Vec2(60.0f * i, 0));
        ASSERT_EQ(level->pieces().ropeStage, c.pullsFirst + 1);

        eng::Sprite* p = photo(c.photo);
        // Read after the pulls, so that the difference taken below is the fall alone.
        const eng::Vec2 before = p->getPosition();
        down(2, onPhoto(c.photo));  // while the other two fingers stretch
        EXPECT_EQ(effects("waw_click.mp3"), 1);
        EXPECT_FALSE(level->isTouchEnabled());
        auto* warning = dynamic_cast<eng::LabelTTF*>(level->getChildByTag(Level_23::kWarningTag));
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning->getString(), "不可损坏这张相片哦~");
        EXPECT_EQ(warning->getPosition(), kCentre + eng::Vec2(0, c.labelY));

        driver->wait(1.25);
        const eng::Vec2 moved = p->getPosition() - before;
        EXPECT_FLOAT_EQ(moved.y, -c.fall);
        // The fall is exact, but sideways the photo may end anywhere from 10 to the left to 9 to
        // the right.
        EXPECT_GE(moved.x, -10.0f);
        EXPECT_LE(moved.x, 9.0f);
        driver->wait(0.2);
        // By now 1.45 s have passed since the touch: the fall is over and the loss has been
        // reported.
        EXPECT_EQ(lost(level), 1);
        EXPECT_EQ(won(level), 0);
    }
}

}  // namespace
