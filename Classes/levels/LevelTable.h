#pragma once
// Every level in one table: its tag, its class, its atlas, its music, its text
// section and when its countdown starts. The level controller makes levels from
// it and the level base sets each one up from its row; a level's own file keeps
// only what is its own.
class GameScene;

struct LevelDescription {
    enum class Countdown { None, FromCreation, FromEntry };

    int tag;
    GameScene* (*create)(const LevelDescription&);
    const char* atlas;    // "<atlas>.plist" and "<atlas>.png"
    const char* music;    // looped from entering
    const char* section;  // of the text table: tips "prompt_1", "prompt_2" and "strategy_1"
    Countdown countdown;
};

// The row of a level tag (1 to 24 in play order); null for any other tag.
const LevelDescription* findLevel(int tag);
