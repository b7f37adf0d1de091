// Atlases of different levels share frame names (ship_1.png, girl_*, boy*,
// love.png, heart.png, ...). Whatever was played before, a level must find
// every frame of its own atlases, served from them: for every pair of levels
// whose atlases share a name, a, then b, then a again.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/platform_test_support.h"
#include "hosts/driver/GameDriver.h"

namespace {

constexpr int kLastLevelTag = 24;

eng::SpriteFrameCache& frames() {
    return eng::SpriteFrameCache::shared();
}

std::set<std::string> loaded() {
    std::vector<std::string> files = frames().loadedFiles();
    return {files.begin(), files.end()};
}

class SharedFramesTest : public ::testing::Test {
protected:
    SharedFramesTest() : driver(optionsWithoutFrames()) { driver.step(2); }

    static hp::DriverOptions optionsWithoutFrames() {
        hp::DriverOptions options;
        options.render = false;
        return options;
    }

    void enter(int tag) {
        driver.gotoTag(tag);
        driver.step(3);
    }

    struct Atlases {
        std::set<std::string> files, frameNames;
    };
    // The atlases each level loads, beyond those already loaded (the shared
    // ones, and any a level before it keeps loaded), with their frames.
    std::map<int, Atlases> atlasesOfLevels() {
        std::map<int, Atlases> atlases;
        for (int tag = 1; tag <= kLastLevelTag; ++tag) {
            enter(0);  // the fallback level between two, so that nothing of the last is running
            const std::set<std::string> before = loaded();
            enter(tag);
            for (const std::string& file : loaded()) {
                if (before.count(file)) continue;
                atlases[tag].files.insert(file);
                for (const std::string& name : frames().frameNamesOfFile(file))
                    atlases[tag].frameNames.insert(name);
            }
        }
        return atlases;
    }

    // What a running level would miss or see from someone else's atlas.
    std::vector<std::string> framesNotServedFromOwnAtlases(const std::set<std::string>& own) {
        std::vector<std::string> wrong;
        for (const std::string& file : own)
            for (const std::string& name : frames().frameNamesOfFile(file)) {
                eng::SpriteFrame* served = frames().findFrame(name);
                bool fromOwn = false;
                for (const std::string& ownFile : own)
                    fromOwn = fromOwn || (served && frames().findFrameOfFile(ownFile, name) == served);
                if (!fromOwn)
                    wrong.push_back(file + ": " + name + (served ? " (another atlas's)" : " (missing)"));
            }
        return wrong;
    }

    hp::GameDriver driver;
};

TEST_F(SharedFramesTest, EveryLevelShowsItsOwnFramesWhateverWasPlayedBefore) {
    const auto atlases = atlasesOfLevels();
    std::map<std::string, std::set<int>> levelsOfName;
    for (const auto& [tag, level] : atlases)
        for (const std::string& name : level.frameNames) levelsOfName[name].insert(tag);
    std::set<std::pair<int, int>> pairs;
    for (const auto& [name, tags] : levelsOfName)
        for (int a : tags)
            for (int b : tags)
                if (a != b) pairs.insert({a, b});
    // The levels' atlases do share names (tags 11 and 3 both hold ship_1.png).
    ASSERT_TRUE(pairs.count({11, 3})) << "no shared frame names found between levels";

    testsupport::LogCapture log;
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE("tag " + std::to_string(a) + ", then " + std::to_string(b) + ", then " +
                     std::to_string(a));
        enter(a);
        enter(b);
        enter(a);
        std::set<std::string> own;
        for (const std::string& file : atlases.at(a).files)
            if (loaded().count(file)) own.insert(file);
        EXPECT_EQ(own, atlases.at(a).files) << "an atlas of the level is no longer loaded";
        const std::vector<std::string> wrong = framesNotServedFromOwnAtlases(own);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " frame(s), the first: " << wrong.front();
    }
    EXPECT_EQ(log.errorCount(), 0u) << "a frame was asked for and not found";
}

// The cache itself: two atlases providing one name, and a frame added by hand.
TEST(SpriteFrameCacheProviders, RemovingAFilesFramesLeavesTheNamesOthersProvide) {
    hp::DriverOptions options;
    options.render = false;
    options.launch = false;
    hp::GameDriver driver(options);
    frames().removeAll();
    ASSERT_TRUE(frames().addSpriteFramesWithFile("Level_19.plist"));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("Beach.plist"));
    eng::SpriteFrame* first = frames().findFrameOfFile("Level_19.plist", "ship_1.png");
    eng::SpriteFrame* second = frames().findFrameOfFile("Beach.plist", "ship_1.png");
    ASSERT_TRUE(first && second && first != second);
    EXPECT_EQ(frames().findFrame("ship_1.png"), second) << "the atlas loaded last serves the name";

    frames().removeSpriteFramesFromFile("Level_19.plist");
    EXPECT_EQ(frames().findFrame("ship_1.png"), second);
    ASSERT_TRUE(frames().addSpriteFramesWithFile("Level_19.plist"));
    EXPECT_EQ(frames().findFrame("ship_1.png"), frames().findFrameOfFile("Level_19.plist", "ship_1.png"));
    frames().removeSpriteFramesFromFile("Level_19.plist");
    EXPECT_EQ(frames().findFrame("ship_1.png"), second) << "leaving a level keeps the other atlas's frame";

    eng::RefPtr<eng::SpriteFrame> byHand(
        eng::SpriteFrame::create(second->getTexture(), eng::Rect(0, 0, 1, 1)));
    frames().addSpriteFrame(byHand.get(), "ship_1.png");
    const std::vector<std::string> names = frames().frameNamesOfFile("Beach.plist");
    frames().removeSpriteFramesFromFile("Beach.plist");
    EXPECT_EQ(frames().findFrame("ship_1.png"), byHand.get());
    for (const std::string& name : names)
        if (name != "ship_1.png") {
            EXPECT_EQ(frames().findFrame(name), nullptr) << name;
        }
    frames().removeAll();
}

}  // namespace
