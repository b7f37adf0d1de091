/*
 * Holds the fixed settings of all 24 levels and finds a level's row by its tag. Each row pairs a
 * factory function with the data that function receives, so a level can be made from its tag
 * alone. The rows never change at run time, and findLevel hands out pointers into the table
 * itself, not copies. Fields a row leaves out take the defaults of LevelDescription: 0.2 seconds
 * to the lost dialog, single touches and null picture names.
 */
#include "levels/LevelTable.h"

#include <array>

#include "GameScene.h"
#include "levels/Level_1.h"
#include "levels/Level_10.h"
#include "levels/Level_11.h"
#include "levels/Level_12.h"
#include "levels/Level_13.h"
#include "levels/Level_14.h"
#include "levels/Level_15.h"
#include "levels/Level_16.h"
#include "levels/Level_17.h"
#include "levels/Level_18.h"
#include "levels/Level_19.h"
#include "levels/Level_2.h"
#include "levels/Level_20.h"
#include "levels/Level_21.h"
#include "levels/Level_22.h"
#include "levels/Level_23.h"
#include "levels/Level_24.h"
#include "levels/Level_3.h"
#include "levels/Level_4.h"
#include "levels/Level_5.h"
#include "levels/Level_6.h"
#include "levels/Level_7.h"
#include "levels/Level_8.h"
#include "levels/Level_9.h"

namespace {
using Countdown = LevelDescription::Countdown;
using Touches = LevelDescription::Touches;

// A countdown FromCreation runs while the level is made and entered; FromEntry
// starts when its scene is built.
// Tags are play order; class numbers are not (tag 1 is Level_14, tag 2 Level_1, ...).
// Columns: tag, class, atlas, music, text section, countdown, seconds to the won
// dialog[, to the lost dialog, touches, more pictures].
// clang-format off
const std::array<LevelDescription, 24> kLevels = {{
    {1,  GameScene::createLevel<Level_14>, "Level_14",     "level_14_BG.mp3", "Level_14", Countdown::None,         1.5f},
    {2,  GameScene::createLevel<Level_1>,  "Level_1",      "level_25_BG.mp3", "Level_1",  Countdown::None,         0.4f},
    {3,  GameScene::createLevel<Level_7>,  "Beach",        "level_7_BG.mp3",  "Level_7",  Countdown::None,         1.5f},
    {4,  GameScene::createLevel<Level_15>, "Level_15_cup", "level_15_BG.mp3", "Level_15", Countdown::None,         1.5f},
    {5,  GameScene::createLevel<Level_4>,  "dvd",          "level_4_BG.mp3",  "Level_4",  Countdown::None,         1.5f},
    {6,  GameScene::createLevel<Level_6>,  "moon",         "level_6_BG.mp3",  "Level_6",  Countdown::None,         1.5f},
    {7,  GameScene::createLevel<Level_3>,  "box",          "level_3_BG.mp3",  "Level_3",  Countdown::None,         1.5f},
    {8,  GameScene::createLevel<Level_11>, "Level_11",     "level_26_BG.mp3", "Level_11", Countdown::FromCreation, 0.2f},
    {9,  GameScene::createLevel<Level_16>, "Level_16",     "level_16_BG.mp3", "Level_16", Countdown::FromCreation, 0.2f},
    {10, GameScene::createLevel<Level_10>, "glass",        "level_10_BG.mp3", "Level_10", Countdown::None,         0.5f},
    {11, GameScene::createLevel<Level_19>, "Level_19_1",   "level_19_BG.mp3", "Level_19", Countdown::None,         0.2f, 0.2f, Touches::Sets, {"Level_19.png", "snow19.png"}},
    {12, GameScene::createLevel<Level_21>, "Level_21",     "level_21_BG.mp3", "Level_21", Countdown::FromCreation, 0.8f},  // the caption's time counts
    {13, GameScene::createLevel<Level_9>,  "heart",        "level_9_BG.mp3",  "Level_9",  Countdown::None,         0.8f},
    {14, GameScene::createLevel<Level_22>, "Level_22",     "level_25_BG.mp3", "Level_22", Countdown::FromEntry,    0.6f, 1.7f},
    {15, GameScene::createLevel<Level_20>, "Level_20",     "level_20_BG.mp3", "Level_20", Countdown::None,         1.2f},
    {16, GameScene::createLevel<Level_23>, "Level_23",     "level_23_BG.mp3", "Level_23", Countdown::None,         0.2f, 0.2f, Touches::Sets, {"petal23.png"}},
    {17, GameScene::createLevel<Level_13>, "apple",        "level_13_BG.mp3", "Level_13", Countdown::None,         0.8f},
    {18, GameScene::createLevel<Level_17>, "Level_17",     "level_17_BG.mp3", "Level_17", Countdown::None,         1.5f},
    {19, GameScene::createLevel<Level_2>,  "type",         "level_2_BG.mp3",  "Level_2",  Countdown::FromCreation, 1.0f},
    {20, GameScene::createLevel<Level_8>,  "magic_girl",   "level_8_BG.mp3",  "Level_8",  Countdown::FromEntry,    1.5f},
    {21, GameScene::createLevel<Level_12>, "toy",          "level_12_BG.mp3", "Level_12", Countdown::None,         1.5f},
    {22, GameScene::createLevel<Level_24>, "Level_24",     "level_24_BG.mp3", "Level_24", Countdown::None,         0.2f},
    {23, GameScene::createLevel<Level_5>,  "grass",        "level_5_BG.mp3",  "Level_5",  Countdown::None,         0.2f},
    {24, GameScene::createLevel<Level_18>, "Level_18",     "level_18_BG.mp3", "Level_18", Countdown::FromEntry,    0.7f, 0.2f, Touches::Single, {"dot18.png", "snow18_1.png"}},
}};
// clang-format on
}  // namespace

// The row's place in the table decides what is found; its tag field is never compared. Rows must
// therefore stay sorted by tag, from 1 without gaps, and moving a level means changing both its
// place and its tag. The pointer stays valid for the whole run, and the caller must not delete it.
const LevelDescription* findLevel(int tag) {
    // Both ends need the test because the array's index operator does not check bounds. Tag 0
    // would otherwise become -1 and, as an unsigned index, a huge number. The size is cast to int
    // so that both sides of the comparison are signed.
    if (tag < 1 || tag > static_cast<int>(kLevels.size())) return nullptr;
    // Tags count from 1 and the array from 0: tag 3 reads element 2, the row of Level_7 with the
    // "Beach" atlas. Tag 24 reads element 23, the last one.
    return &kLevels[static_cast<std::size_t>(tag - 1)];
}
