#pragma once
// A fresh game "process" per test: clean engine, temporary settings, recording
// audio and host bridge, nothing launched unless asked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameConfig.h"
#include "LevelControler.h"
#include "engine/Engine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "hosts/driver/GameDriver.h"

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    void start(hp::DriverOptions options = {}) {
        driver.reset();
        options.render = false;
        options.launch = false;
        driver = std::make_unique<hp::GameDriver>(options);
    }

    GameConfig* config() { return GameConfig::shareConfig(); }
    eng::RecordingAudioEngine* audio() {
        return static_cast<eng::RecordingAudioEngine*>(eng::AudioEngine::shared());
    }
    eng::UserDefault& settings() { return eng::UserDefault::shared(); }

    // A new process over the same stored settings.
    void restart() {
        GameConfig::purgeForRestart();
        LevelControler::purgeForRestart();
        settings().purge();
    }

    // Every node under the running scene whose label text is text.
    std::vector<eng::Node*> nodesWithText(const std::string& text) {
        std::vector<eng::Node*> found;
        collect(driver->runningScene(), text, found);
        return found;
    }

    std::unique_ptr<hp::GameDriver> driver;

private:
    static void collect(eng::Node* n, const std::string& text, std::vector<eng::Node*>& out) {
        if (!n) return;
        if (auto* l = dynamic_cast<eng::LabelTTF*>(n); l && l->getString() == text) out.push_back(n);
        if (auto* l = dynamic_cast<eng::LabelAtlas*>(n); l && l->getString() == text) out.push_back(n);
        for (const auto& c : n->getChildren()) collect(c.get(), text, out);
    }
};
