#pragma once
// Every level in one table: its tag, its class, its atlas, its music, its text
// section, when its countdown starts and how it takes touches. The level controller makes levels from
// it and the level base sets each one up from its row; a level's own file keeps
// only what is its own.
#include <array>

class GameScene;

struct LevelDescription {
    enum class Countdown { None, FromCreation, FromEntry };
    // One finger at a time at priority 0, or whole sets of fingers (pinch, stretch).
    enum class Touches { Single, Sets };

    int tag;
    GameScene* (*create)(const LevelDescription&);
    const char* atlas;    // "<atlas>.plist" and "<atlas>.png"
    const char* music;    // looped from entering
    const char* section;  // of the text table: tips "prompt_1", "prompt_2" and "strategy_1"
    Countdown countdown;
    float winDialogDelay;  // seconds from the end of its winning ending to the dialog
    float loseDialogDelay = 0.2f;
    Touches touches = Touches::Single;
    // Pictures the level reads besides its atlas (a second atlas, loose
    // images), decoded ahead with it.
    std::array<const char*, 2> morePictures{};
};

// The row of a level tag (1 to 24 in play order); null for any other tag.
const LevelDescription* findLevel(int tag);
