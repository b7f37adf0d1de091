#pragma once
// A level run through the in-process driver: real touches, accelerometer
// samples and 1/60 s frames on the virtual clock; no drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameScene.h"
#include "NoticeDialog.h"
#include "Utils.h"
#include "engine/Engine.h"
#include "hosts/driver/GameDriver.h"

// A driver without drawing that shows messages on the game's own board, as the
// window and the web page do.
inline std::unique_ptr<hp::GameDriver> driverWithNoticeBoard() {
    hp::DriverOptions options;
    options.render = false;
    options.onMessageBox = [](const std::string& message, const std::string& title) {
        NoticeDialog::show(title, message);
    };
    return std::make_unique<hp::GameDriver>(options);
}

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        hp::DriverOptions options;
        options.render = false;
        driver = std::make_unique<hp::GameDriver>(options);
    }

    template <class L>
    L* play(int tag) {
        driver->gotoTag(tag);
        driver->takeEvents();
        L* level = dynamic_cast<L*>(driver->content());
        EXPECT_NE(level, nullptr) << "tag " << tag << " runs " << driver->contentClass();
        return level;
    }

    static int dialogs(eng::Node* level, const std::string& className) {
        int n = 0;
        for (auto& c : level->getChildren()) n += c->getClassName() == className;
        return n;
    }
    static int won(eng::Node* level) { return dialogs(level, "ModalLayer4GameWin"); }
    // The outcome as decided, before its dialog shows.
    static bool isWon(const GameScene* level) { return level->getOutcome() == GameScene::Outcome::Won; }
    static bool isLost(const GameScene* level) { return level->getOutcome() == GameScene::Outcome::Lost; }
    static bool isDecided(const GameScene* level) { return !level->isPlaying(); }
    static int lost(eng::Node* level) { return dialogs(level, "ModalLayer4GameOver"); }

    // Effects started since the last call.
    int effects(const std::string& name) {
        int n = 0;
        for (auto& e : driver->takeEvents())
            n += e.json.find("\"type\":\"effect\"") != std::string::npos &&
                 e.json.find("\"name\":\"" + name + "\"") != std::string::npos;
        return n;
    }

    static eng::Sprite* sprite(eng::Node* n) { return dynamic_cast<eng::Sprite*>(n); }

    // The countdown number of a level that runs one, else null.
    static eng::LabelAtlas* countdown(eng::Node* level) {
        for (auto& c : level->getChildren())
            if (auto* label = dynamic_cast<eng::LabelAtlas*>(c.get())) return label;
        return nullptr;
    }
    // Sprites of the level's batch that show the frame.
    static int showing(eng::Node* batch, const std::string& frame) {
        int n = 0;
        for (auto& c : batch->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(c.get())) n += s->isFrameDisplayed(frame);
        return n;
    }

    std::unique_ptr<hp::GameDriver> driver;
};
