// Tag 9, the heart puzzle: ten tiles dragged on a 5 x 5 board win once they
// outline the heart; the countdown loses.
#include "levels/Level_16.h"

#include "level_fixture.h"

namespace {

// Drags tiles between numbered cells of the board and checks where they land, what the board
// records and how the level ends. The tests rely on a tile's tag being the index of its cell, on
// its position matching that cell once dropped, and on the board marking each occupied cell. Drops
// go through one held tile at a time, and the check for the finished heart follows a drop. A win
// closes touch at once, but won(level) changes only after the closing animation.
const eng::Vec2 kCentre{670, 320};

// Cells are numbered row by row from the top left, 0 to 24, with columns 93 and rows 94 points
// apart. Index 12 is column 2 of row 2: (670 - 168 + 186, 320 + 185 - 188) = (688, 317).
eng::Vec2 cell(int index) {
    return kCentre + eng::Vec2(-168 + 93.0f * (index % 5), 185 - 94.0f * (index / 5));
}

class PuzzleTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = play<Level_16>(9);
        ASSERT_NE(level, nullptr);
    }
    // The tile made k-th (1..10), whatever cell it lies in now.
    eng::Sprite* tile(int k) const { return level->pieces().tiles[k - 1]; }
    void move(int from, int to) { driver->drag(cell(from), cell(to)); }
    // The walkthrough's moves: the five tiles off the outline into its
    // lower cells.
    void fillAllButLast() {
        // Tiles start in cells 0 to 9, and the heart is cells 1, 3, 5, 7, 9, 10, 14, 16, 18 and
        // 22. After these four moves just the tile in cell 8 is out of place, so the caller's move
        // from 8 to 22 completes it.
        move(0, 10);
        move(2, 14);
        move(4, 16);
        move(6, 18);
    }
    int taken() const {
        int n = 0;
        // Sums the board's flags; with no tile in hand the result must be 10, or a move has lost
        // or doubled a mark.
        for (int i = 0; i < 25; ++i) n += level->pieces().board[i / 5][i % 5];
        return n;
    }
    int cheers() {
        int n = 0;
        // The cheer is looked for among music events here, not effects. Taking the events empties
        // the queue, so a second call counts only newer ones.
        for (auto& e : driver->takeEvents())
            n += e.json.find("\"music\"") != std::string::npos &&
                 e.json.find("common_cheer.mp3") != std::string::npos;
        return n;
    }

    Level_16* level = nullptr;
};

TEST_F(PuzzleTest, OutliningTheHeartWinsAsTheWalkthroughSays) {
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(tile(k)->getTag(), k - 1);
    fillAllButLast();
    EXPECT_TRUE(level->getIsTouchAvailable());
    move(8, 22);
    EXPECT_EQ(tile(9)->getTag(), 22);
    EXPECT_EQ(tile(9)->getPosition(), cell(22));
    EXPECT_FALSE(level->getIsTouchAvailable());
    EXPECT_EQ(cheers(), 1);
    EXPECT_EQ(taken(), 10);

    // 0.8333334 + 1.5 + 0.5 + 0.5 + 0.6 s, then 0.2 s.
    driver->wait(4.0);
    // The dialog is due 3.9333 + 0.2 = 4.1333 s after the last drop, between the waits of 4.0 and
    // 4.2 s.
    EXPECT_EQ(won(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(PuzzleTest, AnyTenTilesOnTheOutlineWin) {
    // The order matters: cells 1 and 3 are emptied first, or the tiles sent there at the end would
    // find them taken and go home.
    for (auto [from, to] : {std::pair{1, 10}, {3, 14}, {0, 16}, {2, 18}, {4, 22}, {6, 1}, {8, 3}})
        move(from, to);
    EXPECT_EQ(tile(2)->getTag(), 10);
    EXPECT_EQ(tile(7)->getTag(), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    driver->wait(4.3);
    EXPECT_EQ(won(level), 1);
}

TEST_F(PuzzleTest, RunningOutOfTimeLoses) {
    fillAllButLast();
    driver->wait(30);
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(won(level), 0);
}

TEST_F(PuzzleTest, ATileSnapsWithin46AcrossAnd47UpOrDownOfAFreeCell) {
    // Dropped near the free cell `near`, tile 1 lands in `lands` (0: back home).
    struct Case {
        int near;
        float dx, dy;
        int lands;
    } cases[] = {{12, 46, 47, 12},   {12, -46, -47, 12}, {12, 0, 0, 12},
                 {12, 46.5f, 0, 0},  {12, -46.5f, 0, 0},  // the gap between two columns
                 {17, 0, 47.5f, 12},                      // one row up is 46.5 away
                 {12, 0, 47.5f, 0}};                      // ... and taken there
    for (const auto& c : cases) {
        level = play<Level_16>(9);
        // Columns are 93 apart but the reach is 46 to each side, so 46.5 falls between two cells.
        // Rows are 94 apart with a reach of 47, which leaves no gap: 47.5 above cell 17 is 46.5
        // below cell 12 and lands there, while 47.5 above cell 12 reaches cell 7, which is taken.
        driver->drag(cell(0), cell(c.near) + eng::Vec2(c.dx, c.dy));
        EXPECT_EQ(tile(1)->getTag(), c.lands) << c.near << " " << c.dx << "," << c.dy;
        EXPECT_EQ(tile(1)->getPosition(), cell(c.lands));
        // The home cell must be free again exactly when the tile has left it.
        EXPECT_EQ(level->pieces().board[0][0], c.lands == 0);
        EXPECT_EQ(taken(), 10);
        EXPECT_EQ(effects("pic_arrive.mp3"), 1);
    }
}

TEST_F(PuzzleTest, ATileOverATakenCellGoesHomeAndOneTappedInPlaceCountsAsADrop) {
    move(0, 1);
    EXPECT_EQ(tile(1)->getPosition(), cell(0));
    EXPECT_EQ(tile(2)->getPosition(), cell(1));
    EXPECT_EQ(taken(), 10);
    driver->tap(cell(4));
    // One sound comes from the tile sent home above and one from this tap, since a drop sounds
    // wherever the tile ends up.
    EXPECT_EQ(effects("pic_arrive.mp3"), 2);
    EXPECT_EQ(tile(5)->getTag(), 4);
    EXPECT_TRUE(level->pieces().board[0][4]);
    driver->tap(cell(20));  // an empty cell: nothing is held, nothing drops
    EXPECT_EQ(effects("pic_arrive.mp3"), 0);
}

TEST_F(PuzzleTest, ASecondFingerCannotPickATileWhileOneIsHeld) {
    driver->touch(eng::TouchPhase::Began, {{1, cell(0)}});
    driver->touch(eng::TouchPhase::Began, {{2, cell(2)}});
    driver->touch(eng::TouchPhase::Moved, {{2, cell(12)}});
    driver->step();
    EXPECT_EQ(tile(3)->getPosition(), cell(2));
    EXPECT_EQ(level->pieces().heldTile, tile(1));
    driver->touch(eng::TouchPhase::Ended, {{2, cell(12)}});
    // Lifting the other finger must not drop a tile it does not hold.
    EXPECT_EQ(level->pieces().heldTile, tile(1));
    driver->touch(eng::TouchPhase::Moved, {{1, cell(11)}});
    driver->touch(eng::TouchPhase::Ended, {{1, cell(11)}});
    driver->step();
    EXPECT_EQ(tile(1)->getTag(), 11);
    EXPECT_EQ(tile(3)->getTag(), 2);
}

// A finger id that begins again without an end (a host that lost it): the
// old touch is cancelled, dropping its tile, so the puzzle still picks tiles.
TEST_F(PuzzleTest, AFingerThatBeginsAgainDropsItsTileAndThePuzzleGoesOn) {
    driver->touch(eng::TouchPhase::Began, {{1, cell(0)}});
    driver->touch(eng::TouchPhase::Began, {{1, cell(0)}});
    EXPECT_EQ(level->pieces().heldTile, tile(1)) << "the new touch picks the dropped tile again";
    driver->touch(eng::TouchPhase::Ended, {{1, cell(0)}});
    driver->step();
    EXPECT_EQ(level->pieces().heldTile, nullptr);
    move(0, 10);
    EXPECT_EQ(tile(1)->getTag(), 10);
    EXPECT_EQ(tile(1)->getPosition(), cell(10));
}

TEST_F(PuzzleTest, LeavingThePlayAreaDropsTheTileWhereItLastWas) {
    const float right = kCentre.x + 248, top = kCentre.y + 225;
    driver->touch(eng::TouchPhase::Began, {{1, cell(0)}});
    driver->touch(eng::TouchPhase::Moved, {{1, cell(12)}});
    // The right border is x = 918. On it the tile neither follows nor drops; one point further it
    // drops at its last place, cell 12.
    driver->touch(eng::TouchPhase::Moved, {{1, eng::Vec2(right, cell(12).y)}});  // the border: neither
    EXPECT_EQ(level->pieces().heldTile, tile(1));
    EXPECT_EQ(tile(1)->getPosition(), cell(12));
    driver->touch(eng::TouchPhase::Moved, {{1, eng::Vec2(right + 1, cell(12).y)}});
    EXPECT_EQ(level->pieces().heldTile, nullptr);
    EXPECT_EQ(tile(1)->getTag(), 12);
    EXPECT_EQ(effects("pic_arrive.mp3"), 1);
    // The finger is still down but no longer holds anything, so the rest of its movement must be
    // ignored.
    driver->touch(eng::TouchPhase::Moved, {{1, cell(20)}});
    driver->touch(eng::TouchPhase::Ended, {{1, cell(20)}});
    EXPECT_EQ(tile(1)->getPosition(), cell(12));
    EXPECT_EQ(effects("pic_arrive.mp3"), 0);

    driver->touch(eng::TouchPhase::Began, {{1, cell(1)}});
    // The tile had not moved before the finger crossed the top border, so it drops back into its
    // own cell 1.
    driver->touch(eng::TouchPhase::Moved, {{1, eng::Vec2(cell(1).x, top + 1)}});
    EXPECT_EQ(level->pieces().heldTile, nullptr);
    EXPECT_EQ(tile(2)->getTag(), 1);
    driver->touch(eng::TouchPhase::Ended, {{1, cell(1)}});
}

TEST_F(PuzzleTest, ACancelledTouchDropsTheTile) {
    driver->touch(eng::TouchPhase::Began, {{1, cell(0)}});
    driver->touch(eng::TouchPhase::Moved, {{1, cell(15)}});
    driver->touch(eng::TouchPhase::Cancelled, {{1, cell(15)}});
    EXPECT_EQ(level->pieces().heldTile, nullptr);
    EXPECT_EQ(tile(1)->getTag(), 15);
}

// A tile still held when time runs out is dropped under the lost dialog;
// finishing the heart then wins after all.
TEST_F(PuzzleTest, ATileDroppedAfterTimeRanOutStillWins) {
    fillAllButLast();
    driver->touch(eng::TouchPhase::Began, {{1, cell(8)}});
    driver->wait(30);
    ASSERT_EQ(lost(level), 1);
    driver->touch(eng::TouchPhase::Moved, {{1, cell(22)}});
    driver->touch(eng::TouchPhase::Ended, {{1, cell(22)}});
    EXPECT_EQ(tile(9)->getTag(), 22);
    EXPECT_EQ(cheers(), 1);
    driver->wait(5);
    EXPECT_EQ(won(level), 1);
}

}  // namespace
