// A window given a new shape: the menus are built again for it; the level
// being played goes on where it stands, laid out for the new width: its
// countdown keeps counting, a piece moved stays moved, and the hit tests
// find the pieces where they are now drawn.
#include "hosts/desktop/Relayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GameScene.h"
#include "LevelControler.h"
#include "MainScene.h"
#include "PanelLayer.h"
#include "engine/Engine.h"
#include "engine/render/ImageLoader.h"
#include "hosts/driver/GameDriver.h"
#include "levels/Level_18.h"
#include "levels/Level_22.h"
#include "levels/Level_9.h"

namespace {

eng::Director* director() {
    return eng::Director::getInstance();
}

// Makes the window pixelWidth x 900 and lays the running screen out for it.
void resize(hp::GameDriver& driver, float pixelWidth) {
    director()->setFrameSize(pixelWidth, 900);
    ASSERT_TRUE(hp::desktop::relayoutRunningScreen());
    driver.step(2);
}

std::string countdown(eng::Node* level) {
    for (const auto& c : level->getChildren())
        if (auto* label = dynamic_cast<eng::LabelAtlas*>(c.get())) return label->getString();
    return {};
}

class RelayoutTest : public ::testing::Test {
protected:
    RelayoutTest() {
        hp::DriverOptions options;
        options.render = false;
        options.width = 1600;
        options.height = 900;
        driver = std::make_unique<hp::GameDriver>(options);
        driver->wait(1);
    }
    std::unique_ptr<hp::GameDriver> driver;
};

TEST_F(RelayoutTest, TheMenuIsBuiltAgainForTheNewShape) {
    eng::Node* menu = driver->content();
    ASSERT_EQ(driver->contentClass(), "MainScene");
    resize(*driver, 2000);  // 20:9
    EXPECT_EQ(driver->contentClass(), "MainScene");
    EXPECT_NE(driver->content(), menu);
    const auto backgrounds = driver->findNodesShowingFrame("start_bg.png");
    ASSERT_EQ(backgrounds.size(), 1u);
    EXPECT_NEAR(backgrounds[0]->getPositionX(), 2000.0 * 640 / 900 / 2, 0.01);
}

// How far the claw swings either side of the window's centre over 6 s.
std::pair<float, float> clawSwing(hp::GameDriver& driver, const Level_22* level) {
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 360; ++i) {
        driver.step();
        const float x = level->pieces().claw->getPositionX() - director()->getVisibleSize().width / 2;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return {lo, hi};
}

// The running light's places over one lap (32 steps of 0.08 s), across from the window's centre.
std::pair<float, float> lightLap(hp::GameDriver& driver) {
    const auto lights = driver.findNodesShowingFrame("dot22.png");
    EXPECT_EQ(lights.size(), 1u);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 180 && !lights.empty(); ++i) {
        driver.step();
        const float x = lights[0]->getPositionX() - director()->getVisibleSize().width / 2;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return {lo, hi};
}

// The clock and its number stand at 0.15 of the window's width.
void expectCountdownAtItsShare(eng::Node* level) {
    const float width = director()->getVisibleSize().width;
    for (const auto& c : level->getChildren()) {
        if (dynamic_cast<eng::LabelAtlas*>(c.get())) {
            EXPECT_NEAR(c->getPositionX(), 0.15f * width, 0.5f);
        }
        if (const auto* icon = dynamic_cast<eng::Sprite*>(c.get());
            icon && icon->getDisplayFrameName() == "time_font.png") {
            EXPECT_NEAR(icon->getPositionX(), 0.15f * width - 60, 0.5f);
        }
    }
}

TEST_F(RelayoutTest, TheCountdownAndTheClawOfTag14GoOnAndThePanelKeepsItsEdges) {
    driver->gotoTag(14);
    auto* claw = dynamic_cast<Level_22*>(driver->content());
    ASSERT_NE(claw, nullptr);
    const auto swing = clawSwing(*driver, claw);
    const auto light = lightLap(*driver);
    eng::Node* level = driver->content();
    const std::string before = countdown(level);
    ASSERT_FALSE(before.empty());
    const float oldWidth = director()->getVisibleSize().width;
    PanelLayer* panel = dynamic_cast<GameScene*>(level)->getPanelLayer();
    ASSERT_NE(panel, nullptr);

    resize(*driver, 2000);
    const float newWidth = director()->getVisibleSize().width;
    ASSERT_GT(newWidth, oldWidth + 100);
    EXPECT_EQ(driver->content(), level);
    EXPECT_EQ(countdown(level), before);
    driver->wait(2);
    EXPECT_EQ(std::stoi(countdown(level)), std::stoi(before) - 2);
    // The claw swings over the machine, which moved with the centre.
    const auto after = clawSwing(*driver, claw);
    EXPECT_NEAR(after.first, swing.first, 3);  // a frame of its travel
    EXPECT_NEAR(after.second, swing.second, 3);
    // The light runs round the machine's frame, not round where it stood.
    const auto lightAfter = lightLap(*driver);
    EXPECT_NEAR(lightAfter.first, light.first, 0.5);
    EXPECT_NEAR(lightAfter.second, light.second, 0.5);
    expectCountdownAtItsShare(level);
    EXPECT_EQ(LevelControler::shareControler()->getCurrentLevelTag(), 14);

    // The pause button stays 70 from the right edge, the walkthrough button at its place.
    auto centreX = [&](const char* frame) {
        const auto nodes = driver->findNodesShowingFrame(frame);
        return nodes.empty() ? -1.0f : nodes[0]->convertToWorldSpace(nodes[0]->getAnchorPointInPoints()).x;
    };
    EXPECT_NEAR(centreX("pause-1.png"), newWidth - 70, 0.5);
    EXPECT_NEAR(centreX("strategy.png"), 450, 0.5);
}

TEST_F(RelayoutTest, Tag13sMirrorStaysOnTheGlintAndItsHeartStillWins) {
    driver->gotoTag(13);
    driver->wait(0.5);
    auto* level = dynamic_cast<Level_9*>(driver->content());
    ASSERT_NE(level, nullptr);
    const eng::Vec2 home = level->pieces().mirrorHome;
    driver->drag(home, level->getTarget());
    ASSERT_TRUE(level->pieces().heartShown);

    resize(*driver, 2000);
    EXPECT_EQ(driver->content(), level);
    EXPECT_EQ(level->pieces().mirror->getPosition(), level->getTarget());
    EXPECT_NE(level->pieces().mirrorHome, home);

    const int before = static_cast<int>(driver->findNodesShowingFrame("winloss_bg.png").size());
    driver->tap(level->pieces().heart->getPosition());
    driver->wait(4);
    EXPECT_GT(static_cast<int>(driver->findNodesShowingFrame("winloss_bg.png").size()), before);
}

// Where a node shows across, in the window.
float shownAt(hp::GameDriver& driver, const char* frame) {
    const auto nodes = driver.findNodesShowingFrame(frame);
    return nodes.empty() ? -1.0f : nodes[0]->convertToWorldSpace(eng::Vec2(0, 0)).x;
}

// Tag 18's fridge stands in its room at a place from the window's centre, and
// tag 24's snow falls from the whole top edge: after a resize both stand where
// a level built for the new width puts them.
TEST_F(RelayoutTest, Tag18sFridgeAndTag24sSnowStandWhereANewLevelPutsThem) {
    auto played = [&](int tag, bool resized) {
        hp::DriverOptions options;
        options.render = false;
        options.width = resized ? 1600 : 2000;
        options.height = 900;
        driver.reset();
        driver = std::make_unique<hp::GameDriver>(options);
        driver->gotoTag(tag);
        driver->wait(1);
        if (resized)
            resize(*driver, 2000);
        else
            driver->step(2);
    };
    played(18, true);
    const float fridge = shownAt(*driver, "iceBox17_0.png");
    played(18, false);
    EXPECT_NEAR(fridge, shownAt(*driver, "iceBox17_0.png"), 0.5);

    auto snow = [&] {
        auto* level = dynamic_cast<Level_18*>(driver->content());
        EXPECT_NE(level, nullptr);
        return level ? std::pair(level->pieces().snow->getPositionX(), level->pieces().snow->getPosVar().x)
                     : std::pair(0.0f, 0.0f);
    };
    played(24, true);
    const auto resizedSnow = snow();
    played(24, false);
    EXPECT_EQ(resizedSnow, snow());
}

}  // namespace

// A level tapped before the window changed shape, but made only once its
// pictures were in, is built for the new width: laying the screen out then
// moves none of it (its pause button stays 70 from the right edge, its
// background in the middle).
TEST(RelayoutOfALevelOnItsWay, MovesNothingOfALevelBuiltForTheNewShape) {
    hp::DriverOptions options;
    options.render = false;
    options.width = 1600;
    options.height = 900;
    options.waitForDecodes = false;  // the pictures come when they come, as on a page
    hp::GameDriver driver(options);
    for (int i = 0; i < 600 && driver.contentClass() != "MainScene"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the launch's decodes
        driver.step();
    }
    ASSERT_EQ(driver.contentClass(), "MainScene");
    eng::ImageLoader& loader = eng::TextureCache::shared().loader();
    std::vector<std::pair<uint64_t, std::string>> fetches;
    loader.setAsyncSource([&](uint64_t ticket, const std::string& path) {
        fetches.push_back({ticket, path});
    });
    LevelControler::shareControler()->runSceneByTag(2);  // as its cover's tap does
    driver.step();
    director()->setFrameSize(2000, 900);
    EXPECT_FALSE(hp::desktop::relayoutRunningScreen()) << "the menu is laid out under a level on its way";
    ASSERT_FALSE(fetches.empty());
    for (auto& [ticket, path] : fetches) loader.deliver(ticket, eng::decodePngFile(path));
    for (int i = 0; i < 60 && driver.contentClass() != "Level_1"; ++i) driver.step();
    loader.setAsyncSource(nullptr);
    ASSERT_EQ(driver.contentClass(), "Level_1");

    ASSERT_TRUE(hp::desktop::relayoutRunningScreen());
    driver.step();
    const float width = director()->getVisibleSize().width;
    const auto pause = driver.findNodesShowingFrame("pause-1.png");
    ASSERT_FALSE(pause.empty());
    EXPECT_NEAR(pause[0]->convertToWorldSpace(pause[0]->getAnchorPointInPoints()).x, width - 70, 0.5);
    // Laid out again for the shape it has, it stays.
    ASSERT_TRUE(hp::desktop::relayoutRunningScreen());
    EXPECT_NEAR(pause[0]->convertToWorldSpace(pause[0]->getAnchorPointInPoints()).x, width - 70, 0.5);
}
