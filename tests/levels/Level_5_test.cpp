// Tag 23, the grass: two fingers spreading apart by more than 300 points part
// the grass and win; one finger pulling a clump outward by more than 100 points
// disturbs the couple and loses.
#include "levels/Level_5.h"

#include "level_fixture.h"

namespace {

using eng::TouchPhase;
using eng::Vec2;

// Plays the grass level with scripted touches and checks the pieces and dialogs it ends up with.
// Table-driven tests call start() for each case, which replaces `level`, so hidden clumps, held
// marks and a decided outcome do not leak into the next case. Two-finger gestures are judged by
// parted(), one-finger pulls by the clumps, the couple and the lost dialog. Waits stop just short
// of a computed duration and then step past it, so both too early and too late an outcome fail.
const Vec2 kCentre{670, 320};
const Vec2 kLeftClump = kCentre + Vec2(-303, -76);
const Vec2 kRightClump = kCentre + Vec2(311, -86);

class GrassTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    // Also called inside loops. Pointers taken from the previous level's pieces must be read again
    // after it.
    void start() {
        level = play<Level_5>(23);
        ASSERT_NE(level, nullptr);
    }
    // Two fingers down together, moved and lifted together.
    void spread(Vec2 a, Vec2 b, Vec2 a2, Vec2 b2) {
        // Both fingers go in one event, so the level sees the pair at once. The lift repeats the
        // moved positions and adds no travel of its own.
        driver->touch(TouchPhase::Began, {{0, a}, {1, b}});
        driver->step();
        driver->touch(TouchPhase::Moved, {{0, a2}, {1, b2}});
        driver->step();
        driver->touch(TouchPhase::Ended, {{0, a2}, {1, b2}});
        driver->step();
    }
    // Counts in a list already taken. effects() empties the driver's queue on each call, so two
    // sounds from the same frame have to be looked up in one saved list.
    static int count(const std::vector<hp::DriverEvent>& events, const std::string& effect) {
        int n = 0;
        for (auto& e : events) n += e.json.find("\"name\":\"" + effect + "\"") != std::string::npos;
        return n;
    }
    // Both clumps must be gone: a lost one-finger pull hides just the pulled clump and does not
    // count as parted.
    bool parted() const {
        return !level->pieces().leftClump->isVisible() && !level->pieces().rightClump->isVisible();
    }

    Level_5* level = nullptr;
};

TEST_F(GrassTest, SpreadingTwoFingersPartsTheGrassAndWinsAsTheWalkthroughSays) {
    struct Case {
        const char* what;
        bool oneAtATime;
    } cases[] = {{"lifted together", false}, {"lifted one at a time", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fingers go from 140 points apart to 740, a widening of 600, well over the 300
        // needed.
        start();
        // Each finger lands on a clump and is lifted far outward: while the
        // other finger is down, that is no one-finger pull.
        const Vec2 a{600, 250}, b{740, 250}, a2{300, 250}, b2{1040, 250};
        driver->touch(TouchPhase::Began, {{0, a}, {1, b}});
        // Checked before any frame is stepped: the touch handler itself sets the flag.
        EXPECT_TRUE(level->pieces().spreading);
        driver->touch(TouchPhase::Moved, {{0, a2}, {1, b2}});
        driver->step();
        if (c.oneAtATime) {
            driver->touch(TouchPhase::Ended, {{0, a2}});
            driver->step();
            // Finger 0 has travelled 300 points left, yet lifting it alone neither parts the grass
            // nor counts as a pull. The second lift decides.
            EXPECT_FALSE(parted());
            EXPECT_TRUE(level->pieces().leftClump->isVisible());
            driver->touch(TouchPhase::Ended, {{1, b2}});
        } else {
            driver->touch(TouchPhase::Ended, {{0, a2}, {1, b2}});
        }
        ASSERT_TRUE(parted());
        EXPECT_EQ(effects("grass_open.mp3"), 1);
        EXPECT_EQ(effects("grass_move.mp3"), 0);
        EXPECT_FALSE(level->getIsTouchAvailable());
        EXPECT_FALSE(level->pieces().head->isVisible());
        EXPECT_FALSE(level->pieces().hand->isVisible());
        EXPECT_EQ(driver->findNodesShowingFrame("star.png").size(), 1u);

        driver->wait(0.8);
        EXPECT_TRUE(level->pieces().couple->isFrameDisplayed("lovers_1.png"));
        driver->wait(0.2);
        EXPECT_EQ(effects("common_cheer.mp3"), 1);
        // 0.9 s, then 0.625 s, a 5 s fill and 0.6 s of scaling.
        driver->wait(6.0);
        EXPECT_EQ(won(level), 0);
        // The four parts add up to 7.125 s. The waits so far make 7.0 s, too early for the dialog;
        // this one brings them to 7.3 s.
        driver->wait(0.3);
        EXPECT_EQ(won(level), 1);
        EXPECT_EQ(lost(level), 0);
    }
}

TEST_F(GrassTest, OnlyAWideningOfMoreThanThreeHundredPointsByLowFingersParts) {
    // The height limit is y = 570 and is inclusive: fingers starting at 570 part the grass, while
    // one starting at 571 spoils the spread even though it ends low.
    const float top = kCentre.y + 250;
    struct Case {
        const char* what;
        Vec2 a, b, a2, b2;
        bool parts;
    } cases[] = {
        {"widened by exactly 300", {600, 250}, {740, 250}, {450, 250}, {890, 250}, false},
        {"widened by 301", {600, 250}, {740, 250}, {450, 250}, {891, 250}, true},
        {"crossed over and wider", {640, 200}, {700, 200}, {1100, 200}, {300, 200}, true},
        {"vertical spread only", {670, 100}, {672, 150}, {670, 20}, {672, 560}, false},
        {"a finger just above the limit", {600, top + 1}, {740, 250}, {200, 250}, {1140, 250}, false},
        {"both fingers on the limit", {600, top}, {740, top}, {200, top}, {1140, top}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        spread(c.a, c.b, c.a2, c.b2);
        EXPECT_EQ(parted(), c.parts);
        // A spread that falls short is harmless, even when one of its fingers went far enough
        // outward for a losing pull.
        EXPECT_EQ(lost(level), 0);
        EXPECT_FALSE(level->pieces().spreading);
    }
}

TEST_F(GrassTest, AThirdFingerIsIgnored) {
    struct Case {
        const char* what;
        float firstTwoTo;  // the first two fingers end at 670 -/+ this
        bool parts;
    } cases[] = {{"the first two barely move", 100, false}, {"the first two spread", 300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        // These two start 40 points apart. Ending at 570 and 770 widens them by 160, which is too
        // little; ending at 370 and 970 widens them by 560.
        driver->touch(TouchPhase::Began, {{0, {650, 200}}, {1, {690, 200}}});
        driver->touch(TouchPhase::Began, {{2, {670, 150}}});
        // Paired with the finger at 650, this one would widen the gap from 20 to 550 and win, so
        // the first case fails if it is ever counted.
        driver->touch(TouchPhase::Moved, {{2, {1200, 150}}});
        driver->step();
        driver->touch(TouchPhase::Ended, {{2, {1200, 150}}});
        EXPECT_TRUE(level->pieces().spreading);
        // The first two get no Moved event, so the widening has to come from the positions in the
        // Ended event.
        driver->touch(TouchPhase::Ended, {{0, {670 - c.firstTwoTo, 200}}, {1, {670 + c.firstTwoTo, 200}}});
        driver->step();
        EXPECT_EQ(parted(), c.parts);
        EXPECT_EQ(lost(level), 0);
    }
}

TEST_F(GrassTest, PullingAClumpOutwardWithOneFingerDisturbsTheCouple) {
    struct Case {
        const char* what;
        Vec2 from, to;
        bool loses;
        // Read only for the losing cases, to tell the pulled clump from the other one.
        bool leftPulled;
    } cases[] = {
        {"left clump pulled 101 left", kLeftClump, kLeftClump - Vec2(101, 0), true, true},
        {"right clump pulled 101 right", kRightClump, kRightClump + Vec2(101, 0), true, false},
        {"left clump pulled exactly 100 left", kLeftClump, kLeftClump - Vec2(100, 0), false, true},
        {"left clump pulled right", kLeftClump, kLeftClump + Vec2(200, 0), false, true},
        {"right clump pulled left", kRightClump, kRightClump - Vec2(200, 0), false, false},
        {"the sky dragged left", {500, 540}, {200, 540}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        // Taken before the drag, because the losing branch expects the other clump to have shifted
        // from here.
        const Vec2 leftAt = level->pieces().leftClump->getPosition(),
                   rightAt = level->pieces().rightClump->getPosition();
        driver->drag(c.from, c.to, 5);
        if (!c.loses) {
            EXPECT_TRUE(level->pieces().leftClump->isVisible());
            EXPECT_TRUE(level->pieces().rightClump->isVisible());
            // A clump does not follow the finger: even a 200 point drag leaves it in place.
            EXPECT_EQ(level->pieces().leftClump->getPosition(), leftAt);
            EXPECT_EQ(level->pieces().rightClump->getPosition(), rightAt);
            // Longer than the roughly 2.9 s a loss takes to show its dialog, so a delayed loss
            // would be caught.
            driver->wait(4.0);
            EXPECT_EQ(lost(level), 0);
            continue;
        }
        // The drag's last frame has already run the couple's call.
        auto events = driver->takeEvents();
        EXPECT_EQ(count(events, "grass_move.mp3"), 1);
        EXPECT_EQ(count(events, "grass_yamiedie.mp3"), 1);
        EXPECT_FALSE(level->getIsTouchAvailable());
        eng::Sprite* pulled = c.leftPulled ? level->pieces().leftClump : level->pieces().rightClump;
        eng::Sprite* other = c.leftPulled ? level->pieces().rightClump : level->pieces().leftClump;
        EXPECT_FALSE(pulled->isVisible());
        // The clump left standing slides 70 points outward, away from the couple: right for the
        // right clump, left for the left one.
        EXPECT_EQ(other->getPosition(), (c.leftPulled ? rightAt : leftAt) + Vec2(c.leftPulled ? 70 : -70, 0));

        EXPECT_EQ(level->pieces().couple->getPosition(), kCentre + Vec2(0, -55));
        EXPECT_TRUE(level->pieces().couple->isFrameDisplayed("lovers_4.png"));
        EXPECT_EQ(level->pieces().head->getOpacity(), 255);
        EXPECT_EQ(level->pieces().hand->getOpacity(), 255);
        // 18 hand frames of 0.16 s, then the lost dialog.
        driver->wait(2.8);
        EXPECT_EQ(lost(level), 0);
        // 18 x 0.16 s is 2.88 s, so the dialog is absent at 2.8 s and present at 3.0 s.
        driver->wait(0.2);
        EXPECT_EQ(lost(level), 1);
        EXPECT_EQ(won(level), 0);
        // Touch is off: a spread afterwards changes nothing.
        spread({600, 250}, {740, 250}, {200, 250}, {1140, 250});
        EXPECT_TRUE(other->isVisible());
        EXPECT_EQ(won(level), 0);
    }
}

TEST_F(GrassTest, AShortPullKeepsTheClumpHeldUntilALaterTouchEndsFarEnough) {
    driver->drag(kLeftClump, kLeftClump - Vec2(60, 0), 3);
    // Lifting the finger after 60 points does not clear the held mark, so the pull stays open for
    // the next touch.
    EXPECT_EQ(level->pieces().leftClump->getUserData(), Level_5::kHeld);
    EXPECT_TRUE(level->pieces().leftClump->isVisible());
    // A tap on the sky far to the left of where the pull began completes it.
    driver->tap({kLeftClump.x - 101, 20});
    EXPECT_FALSE(level->pieces().leftClump->isVisible());
    driver->wait(3.0);
    EXPECT_EQ(lost(level), 1);
}

TEST_F(GrassTest, FingersTakenAwayByTheSystemLeaveRoomForANewSpread) {
    driver->touch(TouchPhase::Began, {{0, {600, 250}}, {1, {740, 250}}});
    driver->step();
    driver->touch(TouchPhase::Cancelled, {{0, {600, 250}}, {1, {740, 250}}});
    // Cancelling must clear the pair. If the old fingers still counted, the next two could be
    // ignored like a third finger.
    EXPECT_FALSE(level->pieces().spreading);
    EXPECT_FALSE(parted());

    spread({600, 250}, {740, 250}, {300, 250}, {1040, 250});
    EXPECT_TRUE(parted());
}

}  // namespace
