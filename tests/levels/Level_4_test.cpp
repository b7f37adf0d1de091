// Tag 5, the disc drive: a press from the eject corner let go on the drive
// opens it and a tap on the open drive wins; the switch and the third page
// turn shut the computer down.
#include "levels/Level_4.h"

#include "level_fixture.h"

namespace {

const eng::Vec2 kCentre{670, 320};
// The drive is the centre of its box, so its edges are 120 points to each side and 40 above and
// below.
const eng::Vec2 kDrive = kCentre + eng::Vec2(304, -192);  // 240 x 80
const eng::Vec2 kEject = kDrive + eng::Vec2(-98, 18);     // the button in the upper-left quarter
// Being outside the eject quarter, a tap here can never open the drive, only win on one that is
// already open.
const eng::Vec2 kTray = kDrive + eng::Vec2(60, -20);      // on the drive, off that quarter
const eng::Vec2 kSwitch = kCentre + eng::Vec2(-98, 40);
const eng::Vec2 kPhoto = kCentre + eng::Vec2(176, 140);
const eng::Vec2 kToyHome = kCentre + eng::Vec2(-507, 132);

// The fixture splits a touch into press, move and release, so that tests can look at the drive or
// the toy while the finger is still down.
class DriveTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = play<Level_4>(5);
        ASSERT_NE(level, nullptr);
    }
    // Leaves the finger down after one frame. moveTo() and release() use the same touch id, 1, so
    // the three calls form one gesture and must come in that order.
    void press(eng::Vec2 p) {
        driver->touch(eng::TouchPhase::Began, {{1, p}});
        driver->step();
    }
    void release(eng::Vec2 p) {
        driver->touch(eng::TouchPhase::Ended, {{1, p}});
        driver->step();
    }
    void moveTo(eng::Vec2 p) {
        driver->touch(eng::TouchPhase::Moved, {{1, p}});
        driver->step();
    }
    // The drive keeps its state in its user data: closed, pressed from the eject corner, or open.
    intptr_t drive() const { return level->pieces().drive->getUserData(); }
    // Finds the bar by type among the level's direct children. It returns null when there is none,
    // so tests assert on it before using it.
    eng::ProgressTimer* heartBar() const {
        for (auto& c : level->getChildren())
            if (auto* bar = dynamic_cast<eng::ProgressTimer*>(c.get())) return bar;
        return nullptr;
    }

    Level_4* level = nullptr;
};

TEST_F(DriveTest, OpeningTheDriveAndTappingItWinsAsTheWalkthroughSays) {
    press(kEject);
    // The press only arms the drive. It opens on the release, provided that lands on the drive.
    EXPECT_EQ(drive(), Level_4::kDrivePressed);
    release(kEject);
    EXPECT_EQ(drive(), Level_4::kDriveOpen);
    EXPECT_EQ(effects("dvd_dvd.mp3"), 1);
    driver->wait(0.7);
    EXPECT_TRUE(level->pieces().drive->isFrameDisplayed("DVD_5.png"));

    driver->tap(kTray);
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    ASSERT_NE(heartBar(), nullptr);
    EXPECT_EQ(heartBar()->getPosition(), kDrive + eng::Vec2(0, 15));
    // 0.5 s, 3 s of fill, 0.8 + 0.8 s of scaling, then 2 s.
    driver->wait(6.9);
    // The stages add up to 7.1 s from the winning tap, so nothing may be won at 6.9 s.
    EXPECT_EQ(won(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(DriveTest, ThePowerSwitchShutsTheComputerDown) {
    // The switch's box is enlarged by 0.8 of its size on every side.
    const eng::Size s = level->pieces().powerSwitch->getContentSize();
    // Half the switch plus 0.8 of its size reaches 1.3 sizes from the centre, so 1.25 in both
    // directions is just inside the enlarged corner.
    driver->tap(kSwitch + eng::Vec2(1.25f * s.width, -1.25f * s.height));
    EXPECT_EQ(effects("common_click1.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    driver->wait(0.55);
    EXPECT_EQ(effects("type_PC_close.mp3"), 1);
    EXPECT_EQ(level->pieces().photo->getOpacity(), 0);
    driver->wait(0.9);
    EXPECT_EQ(lost(level), 0);
    // This brackets the loss between 1.45 and 1.6 s after the tap.
    driver->wait(0.15);
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(won(level), 0);
}

TEST_F(DriveTest, TheThirdPageTurnEmptiesTheBattery) {
    // photoIndex counts from 0 and the frame names from 1, so after two turns the index is 2 and
    // photo_3.png shows. Each turn waits for the fade to finish, because a tap during it turns no
    // page.
    for (int turn = 1; turn <= 2; ++turn) {
        driver->tap(kPhoto);
        EXPECT_EQ(level->pieces().photoIndex, turn);
        driver->wait(1.4);  // the fade, the new photo, the fade back
        EXPECT_TRUE(level->getIsTouchAvailable());
        EXPECT_EQ(level->pieces().photo->getOpacity(), 255);
    }
    EXPECT_EQ(effects("dvd_turn_page.mp3"), 2);
    EXPECT_TRUE(level->pieces().photo->isFrameDisplayed("photo_3.png"));

    driver->tap(kPhoto);
    // Unlike the first two turns, the third takes touches away at once, since it already decides
    // the level.
    EXPECT_FALSE(level->getIsTouchAvailable());
    driver->wait(1.0);
    EXPECT_TRUE(level->pieces().photo->isFrameDisplayed("yellow.png"));
    driver->wait(0.6);
    EXPECT_EQ(level->pieces().batteryLow->getOpacity(), 255);
    driver->wait(0.5);
    EXPECT_EQ(effects("dvd_no_energy.mp3"), 1);
    // 1.5 + 0.5 + 1.5 s of battery, then 1 s.
    driver->wait(1.5);
    EXPECT_EQ(effects("type_PC_close.mp3"), 1);
    EXPECT_EQ(level->pieces().batteryEmpty->getOpacity(), 0);
    // Measured from the third tap, this is 3.6 s: past the 3.5 s of battery but short of the final
    // second, which ends at 4.5 s. The next look comes at 4.65 s.
    EXPECT_EQ(lost(level), 0);
    driver->wait(1.05);
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(won(level), 0);
}

TEST_F(DriveTest, OnlyAPressFromTheUpperLeftQuarterLetGoOnTheDriveOpensIt) {
    struct Case {
        const char* what;
        eng::Vec2 down, up;
    } cases[] = {
        {"lower left", kDrive + eng::Vec2(-100, -20), kDrive},
        {"upper right", kDrive + eng::Vec2(20, 20), kDrive},
        {"quarter, let go off the drive", kEject, kDrive + eng::Vec2(0, 60)},
    };
    // The level is not restarted, because each case has to leave the drive closed and the level
    // undecided, which is just what the next one needs.
    for (const auto& c : cases) {
        press(c.down);
        // Only the last case slides. It ends 60 points above the drive's centre, past the 40 of
        // its half height, so the right press is spoilt by the release.
        if (c.up != c.down) moveTo(c.up);
        release(c.up);
        EXPECT_EQ(drive(), Level_4::kDriveClosed) << c.what;
        driver->tap(kTray);  // a closed drive does not win
        EXPECT_EQ(effects("common_cheer.mp3"), 0) << c.what;
    }
    EXPECT_EQ(effects("dvd_dvd.mp3"), 0);
    EXPECT_TRUE(level->getIsTouchAvailable());
}

TEST_F(DriveTest, TheHeartWaitsLongerAfterEachPageTurn) {
    struct Case {
        int turns;
        // Each page turn adds a third of a second to the basic 0.5 s, so two turns give about 1.17
        // s.
        double delay;
    } cases[] = {{0, 0.5}, {2, 0.5 + 2.0 / 3}};
    for (const auto& c : cases) {
        level = play<Level_4>(5);
        for (int i = 0; i < c.turns; ++i) {
            driver->tap(kPhoto);
            driver->wait(1.4);
        }
        ASSERT_EQ(level->pieces().photoIndex, c.turns);
        driver->tap(kEject);
        // The win does not wait for the opening frames: the drive counts as open from the release
        // on the eject corner, so this tap may follow at once.
        driver->tap(kTray);
        ASSERT_NE(heartBar(), nullptr);
        // Looks 0.05 s before and after the bar should start to fill. The bar already exists in
        // the meantime, standing at 0.
        driver->wait(c.delay - 0.05);
        EXPECT_FLOAT_EQ(heartBar()->getPercentage(), 0.0f) << c.turns;
        driver->wait(0.1);
        EXPECT_GT(heartBar()->getPercentage(), 0.0f) << c.turns;
    }
}

TEST_F(DriveTest, ATapOnTheFadingPhotoFallsThroughToTheLaterRules) {
    driver->tap(kPhoto);
    // No time is given for the fade, so the second and third taps land on a photo that is still
    // changing. Had they counted, the third would have emptied the battery and taken touches away.
    driver->tap(kPhoto);
    driver->tap(kPhoto);
    EXPECT_EQ(level->pieces().photoIndex, 1);
    EXPECT_EQ(effects("dvd_turn_page.mp3"), 1);
    EXPECT_TRUE(level->getIsTouchAvailable());
}

TEST_F(DriveTest, TheToyFollowsTheFingerInsideItsBoxAndSpringsHome) {
    press(kToyHome);
    EXPECT_EQ(level->pieces().toy->getUserData(), Level_4::kToyHeld);
    moveTo(kToyHome + eng::Vec2(40, -30));
    EXPECT_EQ(level->pieces().toy->getPosition(), kToyHome + eng::Vec2(40, -30));
    // A jump far outside the toy's enlarged box leaves it where it is.
    moveTo(kToyHome + eng::Vec2(600, -30));
    // The toy keeps the last position it accepted and is not pulled to the edge of its box.
    EXPECT_EQ(level->pieces().toy->getPosition(), kToyHome + eng::Vec2(40, -30));
    // The release is far from the toy and still lets go of it, so the held state alone matters
    // here, not where the finger is.
    release(kToyHome + eng::Vec2(600, -30));
    EXPECT_EQ(effects("dvd_pi.mp3"), 1);
    EXPECT_EQ(level->pieces().toy->getUserData(), Level_4::kToyResting);
    driver->wait(0.6);
    EXPECT_EQ(level->pieces().toy->getPosition(), kToyHome);
    EXPECT_EQ(won(level) + lost(level), 0);
}

// The window cancels a drag when it loses focus: the toy goes home as if let
// go, and a press on the eject corner opens nothing.
TEST_F(DriveTest, ACancelledTouchLetsGoOfTheToyAndForgetsThePress) {
    press(kToyHome);
    moveTo(kToyHome + eng::Vec2(40, -30));
    // The toy is away from home when the cancel arrives, so the later position check shows that it
    // really travelled back.
    driver->touch(eng::TouchPhase::Cancelled, {{1, kToyHome + eng::Vec2(40, -30)}});
    EXPECT_EQ(level->pieces().toy->getUserData(), Level_4::kToyResting);
    driver->wait(0.6);
    EXPECT_EQ(level->pieces().toy->getPosition(), kToyHome);

    press(kEject);
    ASSERT_EQ(drive(), Level_4::kDrivePressed);
    // The cancel is reported at a point on the drive, where an ordinary release would have opened
    // it. The state must go back to closed, or the press would outlive its touch.
    driver->touch(eng::TouchPhase::Cancelled, {{1, kDrive}});
    EXPECT_EQ(drive(), Level_4::kDriveClosed);
    EXPECT_EQ(effects("dvd_dvd.mp3"), 0);
}

}  // namespace
