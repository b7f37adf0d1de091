// Games one after another, and one above another, in one process: each runs
// on an engine of its own and keeps its state and its saves to itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GameConfig.h"
#include "LevelControler.h"
#include "engine/Engine.h"
#include "hosts/driver/GameDriver.h"

namespace {

namespace fs = std::filesystem;

// A temporary directory serving as one game's data folder. Construction empties it, so saves left
// by an aborted run cannot leak into the expected scores. Declare it before the driver that uses
// it, so that the game is destroyed first and the folder after it.
struct Folder {
    fs::path path;
    explicit Folder(const char* name) : path(fs::temp_directory_path() / name) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Reads the file anew on each call. A file that cannot be opened gives an empty string, so a
    // search in it fails as an ordinary expectation.
    std::string saves() const {
        std::ifstream in(path / "UserDefault.xml");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

hp::DriverOptions in(const Folder& folder) {
    hp::DriverOptions options;
    options.dataDir = folder.path.string();
    options.render = false;
    return options;
}

// Answers for the game whose engine is current, so the same call gives 250 inside a nested game
// and 280 in the outer one later.
int coins() {
    return GameConfig::shareConfig()->getScore();
}

// What a fresh start has: the menu's atlases, nothing of another game.
struct Fresh {
    // Only totals are compared: swapping one frame for another would go unnoticed.
    std::size_t frames, textures, observers;
    static Fresh now() {
        return {eng::SpriteFrameCache::shared().count(), eng::TextureCache::shared().count(),
                eng::NotificationCenter::shared().observerCount()};
    }
    bool operator==(const Fresh&) const = default;
};

TEST(Engines, OneAfterAnotherShareNothing) {
    Folder first("hp-engines-first"), second("hp-engines-second");
    Fresh atStart{};
    {
        hp::GameDriver game(in(first));
        game.step(5);
        // Taken after the same five steps the second game gets, and before the level loads
        // anything, so the two counts are comparable.
        atStart = Fresh::now();
        game.hostCall("addShareScore", 20);
        game.gotoTag(9);
        game.step(30);
        EXPECT_EQ(coins(), 270);
        // rfind with position 0 matches only at the start, so this checks the prefix.
        EXPECT_EQ(game.contentClass().rfind("Level_", 0), 0u) << game.contentClass();
    }
    // The first game has ended here; its score was 250 + 20.
    EXPECT_NE(first.saves().find("key_score 270"), std::string::npos) << first.saves();
    {
        hp::GameDriver game(in(second));
        game.step(5);
        EXPECT_EQ(coins(), 250) << "the second game reads its own folder";
        EXPECT_EQ(game.contentClass(), "MainScene");
        EXPECT_TRUE(Fresh::now() == atStart) << "caches or observers of the first game are left over";
        EXPECT_EQ(LevelControler::shareControler()->getCurrentLevelTag(), 2);
        game.hostCall("addShareScore", 5);
    }
    EXPECT_NE(first.saves().find("key_score 270"), std::string::npos) << "the first game's saves stay";
    EXPECT_NE(second.saves().find("key_score 255"), std::string::npos) << second.saves();
}

// A second game started and ended while the first runs: the first goes on in
// its level, on its clock, and saves into its own folder.
TEST(Engines, OneAboveAnotherLeavesItRunning) {
    Folder first("hp-engines-below"), second("hp-engines-above");
    hp::GameDriver below(in(first));
    below.gotoTag(9);
    below.step(10);
    const std::string level = below.contentClass();
    eng::Engine* engine = eng::Engine::current();
    const double time = eng::Clock::nowSeconds();
    {
        hp::DriverOptions options = in(second);
        // A start time of its own makes a clock shared between the games show up in the time
        // comparison below.
        options.epochSeconds = 1.8e9;
        hp::GameDriver above(options);
        above.step(10);
        EXPECT_NE(eng::Engine::current(), engine);
        EXPECT_EQ(above.contentClass(), "MainScene");
        EXPECT_EQ(coins(), 250);
        above.hostCall("addShareScore", 1);
    }
    EXPECT_EQ(eng::Engine::current(), engine);
    // Exact equality holds because the first game was not stepped meanwhile.
    EXPECT_EQ(eng::Clock::nowSeconds(), time);
    EXPECT_EQ(below.contentClass(), level) << "the first game fell out of its level";
    const uint64_t frames = eng::Director::getInstance()->getTotalFrames();
    below.step(3);
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), frames + 3) << "the first game stopped running";
    below.hostCall("addShareScore", 30);
    EXPECT_EQ(coins(), 280);
    // Read while the first game still runs, so the score must reach the file without a shutdown:
    // 250 + 30, without the other game's 1.
    EXPECT_NE(first.saves().find("key_score 280"), std::string::npos) << first.saves();
    EXPECT_NE(second.saves().find("key_score 251"), std::string::npos) << second.saves();
}

}  // namespace
