// Tag 1, the hourglass: turned over long enough it wins; two taps on the glass
// break it.
#include "levels/Level_14.h"

#include "level_fixture.h"

namespace {

const eng::Vec2 kCentre{670, 320};
const eng::Vec2 kGlass = kCentre + eng::Vec2(8, -41);

// Turns the hourglass with accelerometer samples and breaks it with taps. A turn starts a 1.7 s
// count that decides the win, and turning back before then clears it. Two taps on the glass lead
// to the loss instead. The tests check the state around each of these moments, then wait for the
// dialog.
class HourglassTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = play<Level_14>(1);
        ASSERT_NE(level, nullptr);
        // Both pointers belong to the level just played. A test that plays another one has to
        // fetch them again.
        sand = level->pieces().sand;
        glass = sprite(level->getActors()->getChildByTag(Level_14::kGlassTag));
        ASSERT_NE(glass, nullptr);
    }
    // A full 1 on the y axis is well beyond the 0.96 limit. The heart and the sound answer at
    // once, while the sand's picture is checked after a further frame.
    void turnOver() { driver->accel(0, 1, 0); }
    void turnBack() { driver->accel(0, -1, 0); }
    bool sandShows(const std::string& frame) const { return sand->isFrameDisplayed(frame); }
    // Frames until the win is decided, at most limit.
    int framesUntilDecided(int limit) {
        // Counts from 1, so a positive result means decided and -1 means the limit ran out.
        for (int n = 1; n <= limit; ++n) {
            driver->step();
            if (isDecided(level)) return n;
        }
        return -1;
    }

    Level_14* level = nullptr;
    eng::Sprite* sand = nullptr;
    eng::Sprite* glass = nullptr;
};

TEST_F(HourglassTest, TurningTheDeviceOverWinsAsTheWalkthroughSays) {
    EXPECT_TRUE(sandShows("sand_5.png"));
    EXPECT_FALSE(level->pieces().heart->isVisible());

    turnOver();
    EXPECT_EQ(effects("sand_down.mp3"), 1);
    EXPECT_TRUE(level->pieces().heart->isVisible());
    driver->step();
    EXPECT_TRUE(sandShows("sand_1_14.png"));
    // Sand frames last 0.25 s, so the fifth shows from 1.0 s, while the win is not decided until
    // 1.7 s.
    driver->wait(1.3);
    EXPECT_TRUE(sandShows("sand_5_14.png"));

    driver->wait(0.6);
    ASSERT_TRUE(isDecided(level));
    EXPECT_FALSE(level->getIsTouchAvailable());
    driver->step(2);
    auto* fill = dynamic_cast<eng::ProgressTimer*>(level->getChildByTag(Level_14::kHeartFillTag));
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->getSprite()->isFlipY());
    EXPECT_FLOAT_EQ(fill->getRotation(), -10.0f);
    EXPECT_EQ(fill->getPosition(), level->pieces().heart->getPosition());
    EXPECT_EQ(effects("common_cheer.mp3"), 1);

    driver->wait(5.0);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
    EXPECT_FLOAT_EQ(fill->getPercentage(), 100.0f);
}

TEST_F(HourglassTest, WinIsDecidedAfterOnePointSevenSecondsAndEndsFourPointEightThreeLater) {
    turnOver();
    int frames = framesUntilDecided(200);
    // 1.7 s of 1/60 s frames, give or take the rounding of the sum.
    EXPECT_GE(frames, 102);
    // 1.7 x 60 = 102 frames; a sum of rounded steps may fall just short of 1.7 there and need one
    // more.
    EXPECT_LE(frames, 103);
    EXPECT_GE(level->pieces().heartTime, 1.7f);

    // 0.8333334 + 1.5 + 0.5 + 0.5 s of heart, then 1.5 s before the dialog.
    driver->wait(4.75);
    // The delays add up to about 4.83 s, which lies between 4.75 and 4.95.
    EXPECT_EQ(won(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(won(level), 1);
}

TEST_F(HourglassTest, OnlySamplesBeyondPointNineSixTurnIt) {
    struct Case {
        double y;
        bool turns;
    } cases[] = {{0.96, false}, {0.9601, true}, {-0.96, false}, {-0.9601, true}};
    // Each sample is taken in the orientation it could change: positive y while
    // upright, negative while turned over.
    bool upright = true;
    for (const auto& c : cases) {
        // A sample whose sign could not change the present orientation would prove nothing, so the
        // level is first turned the other way.
        if ((c.y > 0) != upright) {
            driver->accel(0, upright ? 1 : -1, 0);
            upright = !upright;
            driver->step();
        }
        driver->accel(0, c.y, 0);
        driver->step();
        // The inequality flips the expected orientation when the case turns. For 0.9601 it is true
        // != true, so false, turned over; for -0.96 it is false != false, still turned over.
        EXPECT_EQ(level->pieces().upright, upright != c.turns) << "y = " << c.y;
        upright = level->pieces().upright;
    }
}

TEST_F(HourglassTest, TurningBackEarlyHidesTheHeartAndRunsTheSandOnFromWhereItWas) {
    turnOver();
    driver->wait(0.3);  // turned-over frame 2 shows from 0.25 s to 0.5 s
    ASSERT_TRUE(sandShows("sand_2_14.png"));
    turnBack();
    EXPECT_FALSE(level->pieces().heart->isVisible());
    driver->step();
    // The sand carries on from the mirrored frame: the second of five turned over becomes the
    // fourth upright, and 0.25 s later the fifth.
    EXPECT_TRUE(sandShows("sand_4.png"));
    EXPECT_FLOAT_EQ(level->pieces().heartTime, 0.0f);
    driver->wait(0.26);
    EXPECT_TRUE(sandShows("sand_5.png"));

    // Turning over again starts the 1.7 s anew.
    driver->wait(1.0);
    turnOver();
    driver->wait(1.6);
    // Had the first 0.3 s been kept, the count would stand at 1.9 s and the win would be decided
    // already.
    EXPECT_FALSE(isDecided(level));
    driver->wait(0.2);
    EXPECT_TRUE(isDecided(level));
}

TEST_F(HourglassTest, SamplesAfterTheWinIsDecidedChangeNothing) {
    turnOver();
    ASSERT_GT(framesUntilDecided(200), 0);
    // Takes the sound of the first turn out of the count, so that the zero expected below speaks
    // for the turn back alone.
    effects("sand_down.mp3");
    turnBack();
    driver->step();
    EXPECT_FALSE(level->pieces().upright);
    EXPECT_TRUE(level->pieces().heart->isVisible());
    EXPECT_TRUE(sandShows("sand_5_14.png"));
    EXPECT_EQ(effects("sand_down.mp3"), 0);
    driver->wait(5.0);
    EXPECT_EQ(won(level), 1);
}

TEST_F(HourglassTest, TwoTapsOnTheGlassBreakItInEitherOrientation) {
    struct Case {
        bool turnedOver;
        // Where the broken glass is moved from its resting place at (678, 279): to (688, 236)
        // upright, to (688, 334) turned over.
        eng::Vec2 glassMove;
    } cases[] = {{false, {10, -43}}, {true, {10, 55}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turnedOver ? "turned over" : "upright");
        level = play<Level_14>(1);
        sand = level->pieces().sand;
        glass = sprite(level->getActors()->getChildByTag(Level_14::kGlassTag));
        if (c.turnedOver) {
            turnOver();
            // With the 0.5 s between the taps this makes about 1 s turned over, short of the 1.7 s
            // that would win before the second tap.
            driver->wait(0.5);
        }

        driver->tap(kGlass);
        eng::Node* crack = level->getActors()->getChildByTag(Level_14::kCrackTag);
        ASSERT_NE(crack, nullptr);
        EXPECT_TRUE(crack->isVisible());
        EXPECT_EQ(level->pieces().glassTaps, 1);
        EXPECT_EQ(effects("sand_click.mp3"), 1);
        driver->wait(0.5);
        EXPECT_EQ(lost(level), 0);

        driver->tap(kGlass + eng::Vec2(0, 150));  // the upper bulb is glass too
        EXPECT_EQ(effects("sand_po.mp3"), 1);
        EXPECT_EQ(level->pieces().glassTaps, 2);
        // The crack is hidden, not removed, so the pointer fetched after the first tap is still
        // good here.
        EXPECT_FALSE(crack->isVisible());
        EXPECT_FALSE(level->pieces().heart->isVisible());
        EXPECT_EQ(glass->getPosition(), kGlass + c.glassMove);
        EXPECT_EQ(glass->isFlipY(), c.turnedOver);
        EXPECT_FALSE(level->getIsTouchAvailable());

        driver->wait(1.0);
        EXPECT_TRUE(glass->isFrameDisplayed("boom14_6.png"));
        EXPECT_EQ(sand->getOpacity(), 0);
        EXPECT_EQ(driver->findNodesShowingFrame("sand_8.png").size(), 1u);
        driver->wait(0.6);
        EXPECT_EQ(lost(level), 1);
        EXPECT_EQ(won(level), 0);

        // Even left long turned over, a broken hourglass never wins.
        driver->accel(0, 1, 0);
        driver->wait(3.0);
        EXPECT_EQ(won(level), 0);
    }
}

TEST_F(HourglassTest, TouchesOffTheGlassAreClaimedAndDoNothing) {
    for (eng::Vec2 p : {eng::Vec2(100, 300), kGlass + eng::Vec2(131, 0), kGlass + eng::Vec2(0, -211)}) {
        driver->tap(p);
        EXPECT_EQ(level->pieces().glassTaps, 0) << p.x << "," << p.y;
    }
    // The crack is created by the first tap that hits, so its absence shows that none of the three
    // did.
    EXPECT_EQ(level->getActors()->getChildByTag(Level_14::kCrackTag), nullptr);
    EXPECT_EQ(effects("sand_click.mp3"), 0);
}

// The pause dialog turns the accelerometer back on when it closes, for a
// broken hourglass too; its loss still comes.
TEST_F(HourglassTest, ABrokenHourglassStillLosesAcrossThePauseDialog) {
    driver->tap(kGlass);
    driver->tap(kGlass);
    // The back key still opens and closes the dialog although breaking the glass has closed touch.
    driver->keyBack();
    driver->step();
    ASSERT_TRUE(level->getMenuIsShow());
    driver->keyBack();
    driver->step();
    ASSERT_FALSE(level->getMenuIsShow());

    turnOver();
    driver->step();
    // The sample did get through and turned the level over, so the missing win below is not owed
    // to a silent accelerometer.
    EXPECT_FALSE(level->pieces().upright);
    driver->wait(2.0);
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(won(level), 0);
}

}  // namespace
