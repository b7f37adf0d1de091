// The game on damaged assets: a copy of the build's assets with one file
// removed, truncated or pointing outside its picture. Each must give a log line
// naming the file, and the game must go on: frames drawn, the panel shown, the
// fallback level still won by a tap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GameScene.h"
#include "ModalLayer4GameWin.h"
#include "engine/Engine.h"
#include "hosts/driver/GameDriver.h"
#ifdef HP_WITH_SDL_AUDIO
#include "hosts/desktop/SdlAudioEngine.h"
#endif

namespace fs = std::filesystem;

namespace {

class BadAssets : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("hp-bad-assets-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::copy(HP_ASSET_DIR, dir_, fs::copy_options::recursive);
        eng::setLogSink([this](eng::LogLevel, const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        fs::remove_all(dir_);
    }

    std::unique_ptr<hp::GameDriver> start() {
        hp::DriverOptions o;
        o.assetDir = dir_.string();
        return std::make_unique<hp::GameDriver>(o);
    }
    void remove(const std::string& name) { ASSERT_TRUE(fs::remove(dir_ / name)) << name; }
    void truncate(const std::string& name) {
        auto size = fs::file_size(dir_ / name);
        fs::resize_file(dir_ / name, size / 2);
    }
    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    bool logged(const std::string& needle) const {
        for (auto& l : log_)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
    std::string allLog() const {
        std::string s;
        for (auto& l : log_) s += l + "\n";
        return s.substr(0, 4000);
    }

    // The game goes on: frames drawn, the panel's pause button on screen, and
    // on the fallback level a tap wins.
    void expectPlayable(hp::GameDriver& d, bool fallback) {
        d.step(3);
        EXPECT_TRUE(d.saveScreenshot((dir_ / "frame.png").string()));
        EXPECT_FALSE(d.findNodesShowingFrame("pause-1.png").empty()) << "the panel is not shown";
        if (fallback) {
            d.tap({670, 320});
            d.step(5);
            int wins = 0;
            for (auto& c : d.content()->getChildren()) wins += c->getClassName() == "ModalLayer4GameWin";
            EXPECT_EQ(wins, 1);
        }
    }

    // The atlas name of every level tag as built now (unbuilt tags play the
    // fallback level), each atlas once; learnt from the game, so new levels need no edit here.
    std::vector<std::pair<int, std::string>> atlasOfEveryTag() {
        std::vector<std::pair<int, std::string>> out;
        auto d = start();
        for (int tag = 0; tag <= 24; ++tag) {
            d->gotoTag(tag);
            auto* level = dynamic_cast<GameScene*>(d->content());
            if (!level || !level->getTexturePlistName()) continue;
            // Tags that play the same atlas (the fallback's) are tried once.
            std::string plist = level->getTexturePlistName()->getString();
            bool seen = false;
            for (auto& [t, p] : out) seen |= p == plist;
            if (!seen) out.push_back({tag, plist});
        }
        return out;
    }

    fs::path dir_;
    std::vector<std::string> log_;
};

std::string stem(const std::string& plist) {
    return plist.substr(0, plist.rfind('.'));
}

TEST_F(BadAssets, EveryLevelWithItsAtlasIndexMissingLogsItAndRuns) {
    auto levels = atlasOfEveryTag();
    ASSERT_FALSE(levels.empty());
    for (auto& [tag, plist] : levels) {
        SCOPED_TRACE("tag " + std::to_string(tag) + " " + plist);
        std::string saved = read(plist);
        remove(plist);
        log_.clear();
        {
            auto d = start();
            d->gotoTag(tag);
            EXPECT_TRUE(logged(plist)) << allLog();
            expectPlayable(*d, tag == 0 || d->contentClass() == "GameSceneTemplate");
        }
        write(plist, saved);
    }
}

TEST_F(BadAssets, EveryLevelWithItsAtlasPictureTruncatedLogsItAndRuns) {
    auto levels = atlasOfEveryTag();
    for (auto& [tag, plist] : levels) {
        std::string png = stem(plist) + ".png";
        SCOPED_TRACE("tag " + std::to_string(tag) + " " + png);
        std::string saved = read(png);
        truncate(png);
        log_.clear();
        {
            auto d = start();
            d->gotoTag(tag);
            EXPECT_TRUE(logged(png)) << allLog();
            expectPlayable(*d, tag == 0 || d->contentClass() == "GameSceneTemplate");
        }
        write(png, saved);
    }
}

TEST_F(BadAssets, FallbackAtlasPictureMissing) {
    remove("shutdown.png");
    auto d = start();
    d->gotoTag(0);
    EXPECT_TRUE(logged("shutdown.png")) << allLog();
    expectPlayable(*d, true);
}

TEST_F(BadAssets, FramesOutsideTheirPictureAreNamedAndTheRestDrawn) {
    // Every frame of the fallback atlas moved far outside its picture.
    std::string index = read("shutdown.plist");
    std::string moved = std::regex_replace(index, std::regex("<key>x</key><integer>\\d+</integer>"),
                                           "<key>x</key><integer>99999</integer>");
    ASSERT_NE(moved, index);
    write("shutdown.plist", moved);
    auto d = start();
    d->gotoTag(0);
    EXPECT_TRUE(logged("background.png") && logged("outside")) << allLog();
    EXPECT_TRUE(logged("shutdown.plist")) << allLog();
    expectPlayable(*d, true);
}

TEST_F(BadAssets, SharedAtlasMissingAFrameNamesIt) {
    // The panel's pause button taken out of the shared atlas index.
    std::string index = read("UIResoure.plist");
    std::string without =
        std::regex_replace(index, std::regex("<key>pause-1\\.png</key><dict>.*?</dict>"), "");
    ASSERT_NE(without, index);
    write("UIResoure.plist", without);
    auto d = start();
    d->gotoTag(0);
    d->step(10);
    EXPECT_TRUE(logged("pause-1.png")) << allLog();
    d->tap({670, 320});
    d->step(5);
    int wins = 0;
    for (auto& c : d->content()->getChildren()) wins += c->getClassName() == "ModalLayer4GameWin";
    EXPECT_EQ(wins, 1);
}

TEST_F(BadAssets, ALoosePictureEmptiedIsNamedOnceHoweverOftenItIsAsked) {
    write("dot18.png", "");  // the wiping spot of the snow level, made once per stroke step
    auto d = start();
    d->gotoTag(24);
    d->step(30);
    d->touch(eng::TouchPhase::Began, {{0, {300, 300}}});
    for (int i = 1; i <= 12; ++i) {
        d->touch(eng::TouchPhase::Moved, {{0, {300.0f + 40 * i, 300.0f + 5 * (i % 2)}}});
        d->step(1);
    }
    d->touch(eng::TouchPhase::Ended, {{0, {780, 300}}});
    int lines = 0;
    for (auto& l : log_) lines += l.find("dot18.png") != std::string::npos;
    EXPECT_EQ(lines, 1) << allLog();
    expectPlayable(*d, false);
}

TEST_F(BadAssets, TextTableMissingIsNamedAndLevelsStillPlay) {
    remove("zh_Language.plist");
    auto d = start();
    for (int tag = 1; tag <= 2; ++tag) d->gotoTag(tag);
    d->gotoTag(0);
    d->step(10);
    EXPECT_TRUE(logged("zh_Language.plist") || logged("text table")) << allLog();
    expectPlayable(*d, true);
}

#ifdef HP_WITH_SDL_AUDIO
TEST_F(BadAssets, SoundFileMissingIsNamedByTheAudioEngine) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    remove("common_click3.mp3");
    auto d = start();
    hp::desktop::SdlAudioEngine audio;
    std::string error;
    if (!audio.open(&error)) GTEST_SKIP() << "no audio device: " << error;
    eng::AudioEngine::setShared(&audio);
    d->gotoTag(25);  // the ending plays common_click3.mp3 on its way to the selector
    d->step(5);
    eng::AudioEngine::setShared(nullptr);
    EXPECT_TRUE(logged("common_click3.mp3")) << allLog();
    EXPECT_EQ(d->contentClass(), "LevelSelectorScene");
}
#endif

}  // namespace
