// Tag 20, picture tiles: taps step the ten loose tiles through nine pictures;
// all ten on their pieces win when the finger lifts; the countdown (38 s) loses.
#include "levels/Level_8.h"

#include "level_fixture.h"

namespace {

// Solves the tile board by reading each loose tile's current picture from the level and tapping it
// forward until it matches its target, so the tests do not depend on which pictures the level
// starts with. A touch changes the picture as the finger goes down, but the board is judged when
// it lifts, and several tests hold a finger between those two moments. Tests that need a chosen
// winning tap solve the other tiles first, then bring the last one to a single step short. Taps
// use up time on the running countdown.
const eng::Vec2 kCentre{670, 320};

class TilesTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = play<Level_8>(20);
        ASSERT_NE(level, nullptr);
    }
    eng::Vec2 at(int index) const { return level->pieces().tiles[index]->getPosition(); }
    // Pictures only step forward and wrap round, so the difference is taken modulo nine. With
    // picture 7 and target 2, (2 - 7 + 9) % 9 = 4 taps: 8, 0, 1, 2. Adding kPictures first keeps
    // the remainder from going negative. Meant for loose tiles only, as a fixed tile's target is
    // -1.
    int stepsToTarget(int index) const {
        return (Level_8::kTargets[index] - level->pieces().pictures[index] + Level_8::kPictures) %
               Level_8::kPictures;
    }
    // Every loose tile but `except` onto its piece (taps of 2 frames each).
    void solveAllBut(int except) {
        for (int index : Level_8::kLooseTiles)
            if (index != except)
                for (int n = stepsToTarget(index); n > 0; --n) driver->tap(at(index));
    }
    // The last tile one tap short of its piece.
    void bringNextToLast(int index) {
        // Adding eight modulo nine is one step less, without going below zero: 3 steps left give 2
        // taps, and a tile already on its piece gets 8, which takes it round to just before it.
        for (int n = (stepsToTarget(index) + Level_8::kPictures - 1) % Level_8::kPictures; n > 0; --n)
            driver->tap(at(index));
    }

    Level_8* level = nullptr;
};

TEST_F(TilesTest, TheBoardIsTheGridOfTwentyFiveWithTenLooseTiles) {
    for (int index = 0; index < Level_8::kTiles; ++index) {
        // Tiles are numbered row by row from the top left. Index 7 is row 1, column 2, which puts
        // it at (-12, 92) from the centre.
        int row = index / 5, column = index % 5;
        eng::Sprite* tile = level->pieces().tiles[index];
        EXPECT_EQ(tile->getParent(), level) << "tiles sit on the layer, not the batch";
        EXPECT_EQ(tile->getTag(), index);
        EXPECT_EQ(tile->getPosition(), kCentre + eng::Vec2(-316 + 152 * column, 186 - 94 * row)) << index;
        // A target of -1 is the mark of a fixed tile, and the two tables must agree on it for
        // every index.
        EXPECT_EQ(Level_8::isFixed(index), Level_8::kTargets[index] == -1) << index;
        if (Level_8::isFixed(index)) {
            EXPECT_TRUE(tile->isFrameDisplayed("p_0.png")) << index;
        }
        EXPECT_TRUE(tile->isFrameDisplayed("p_" + std::to_string(level->pieces().pictures[index]) + ".png"))
            << index;
    }
}

TEST_F(TilesTest, SteppingEveryLooseTileToItsPieceWinsAsTheWalkthroughSays) {
    ASSERT_NE(countdown(level), nullptr);
    EXPECT_EQ(countdown(level)->getString(), "38");
    const int last = 22;
    // If this tile started on its piece, solving the other nine would already win the level before
    // the part under test.
    if (stepsToTarget(last) == 0) driver->tap(at(last));  // make sure the last tap decides
    solveAllBut(last);
    bringNextToLast(last);
    // Called only to clear the sounds counted so far, so that the checks below see just the final
    // touch.
    effects("common_cheer.mp3");

    driver->touch(eng::TouchPhase::Began, {{0, at(last)}});
    EXPECT_EQ(level->pieces().pictures[last], Level_8::kTargets[last]);
    EXPECT_EQ(effects("common_cheer.mp3"), 0) << "judged when the finger lifts";
    driver->step(3);
    driver->touch(eng::TouchPhase::Ended, {{0, at(last)}});
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    driver->step();
    ASSERT_NE(level->pieces().heart, nullptr);
    EXPECT_EQ(level->pieces().heart->getPosition(), kCentre + eng::Vec2(-10, -10));
    EXPECT_EQ(level->pieces().heart->getZOrder(), 7);
    // Kept to show that winning stops the clock: the text must be the same more than four seconds
    // later.
    std::string shown = countdown(level)->getString();

    // 0.625 + 3 + 0.3 + 0.3 s.
    driver->wait(4.1);
    // The heart takes 4.225 s in all, so the win is checked just before and just after that.
    EXPECT_EQ(won(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
    EXPECT_EQ(countdown(level)->getString(), shown);
}

TEST_F(TilesTest, FixedTilesSoundButStayAndNineTapsBringALooseTileRound) {
    for (int index : Level_8::kFixed) {
        driver->tap(at(index));
        EXPECT_EQ(effects("pic_arrive.mp3"), 1) << index;
        EXPECT_EQ(level->pieces().pictures[index], 0);
        EXPECT_TRUE(level->pieces().tiles[index]->isFrameDisplayed("p_0.png"));
    }
    for (int index : Level_8::kLooseTiles) {
        const int start = level->pieces().pictures[index];
        // Nine taps make a full round, so the tile is back on its first picture before the next
        // one is tried.
        for (int n = 1; n <= Level_8::kPictures; ++n) {
            driver->tap(at(index));
            int expected = (start + n) % Level_8::kPictures;
            ASSERT_EQ(level->pieces().pictures[index], expected) << index;
            EXPECT_TRUE(
                level->pieces().tiles[index]->isFrameDisplayed("p_" + std::to_string(expected) + ".png"));
        }
        EXPECT_EQ(level->pieces().pictures[index], start);
    }
}

TEST_F(TilesTest, RunningOutOfTheThirtyEightSecondsLoses) {
    // The label reads 1 during the last second; the loss comes as the count reaches 38 s.
    driver->wait(37.0);
    EXPECT_EQ(countdown(level)->getString(), "1");
    EXPECT_EQ(lost(level), 0);
    driver->wait(1.0);
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(won(level), 0);
}

// A finger already down when the level is decided still lifts; that must not
// start a second heart, nor win a level the clock has already lost.
TEST_F(TilesTest, AFingerLiftedAfterTheLevelIsDecidedDecidesNothing) {
    const int last = 1;
    if (stepsToTarget(last) == 0) driver->tap(at(last));
    solveAllBut(last);
    bringNextToLast(last);
    // Tile 0 has to be a fixed one here: pressing a loose tile would step it off its piece, and
    // the tap on the last tile could not win.
    driver->touch(eng::TouchPhase::Began, {{0, at(0)}});
    driver->tap(at(last));
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    driver->touch(eng::TouchPhase::Ended, {{0, at(0)}});
    EXPECT_EQ(effects("common_cheer.mp3"), 0);
    driver->wait(5.0);
    EXPECT_EQ(won(level), 1);
    // A second heart would show up as a second progress timer.
    EXPECT_EQ(dialogs(level, "ProgressTimer"), 1);

    level = play<Level_8>(20);
    const double started = driver->time();
    if (stepsToTarget(last) == 0) driver->tap(at(last));
    solveAllBut(last);
    bringNextToLast(last);
    // The taps above have already used some of the 38 s, so the wait is worked out from the start
    // time: after 2 s of taps it would be 35.6 s. The 0.6 s hold that follows then crosses the
    // limit, at about 38.2 s, with the finger still down.
    driver->wait(started + 37.6 - driver->time());  // just before the time runs out
    ASSERT_EQ(lost(level), 0);
    driver->touch(eng::TouchPhase::Began, {{0, at(last)}});
    driver->wait(0.6);
    ASSERT_EQ(lost(level), 1);
    // Judged at every touch end: the lift wins after the loss.
    driver->touch(eng::TouchPhase::Ended, {{0, at(last)}});
    driver->wait(5.0);
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    EXPECT_EQ(won(level), 1);
}

}  // namespace
