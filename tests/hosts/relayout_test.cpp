// A window given a new shape: the screen it shows is built again for it, a
// level from its start, the stored progress as it was.
#include "hosts/desktop/Relayout.h"

#include <gtest/gtest.h>

#include "LevelControler.h"
#include "MainScene.h"
#include "engine/Engine.h"
#include "hosts/driver/GameDriver.h"

namespace {

TEST(Relayout, TheRunningScreenIsBuiltAgainForTheNewShape) {
    hp::DriverOptions options;
    options.render = false;
    hp::GameDriver driver(options);
    eng::Director* director = eng::Director::getInstance();
    driver.wait(1);
    // Kept only to compare addresses after the rebuild; it is not dereferenced, since the old
    // scene may be gone by then.
    eng::Node* menu = driver.content();
    ASSERT_EQ(driver.contentClass(), "MainScene");

    director->setFrameSize(2400, 1080);
    ASSERT_TRUE(hp::desktop::rebuildRunningScreen());
    driver.step(2);
    EXPECT_EQ(driver.contentClass(), "MainScene");
    EXPECT_NE(driver.content(), menu);
    const auto backgrounds = driver.findNodesShowingFrame("start_bg.png");
    // Stops the test before the index below if nothing was found, and a second match would mean
    // two backgrounds at once.
    ASSERT_EQ(backgrounds.size(), 1u);
    // Half the view's width when its height is 640 points: 2400 * 640 / 1080 is about 1422.22, so
    // 711.11. The 2400.0 keeps the division from truncating to 711, which would miss the 0.01
    // tolerance.
    EXPECT_NEAR(backgrounds[0]->getPositionX(), 2400.0 * 640 / 1080 / 2, 0.01);

    driver.gotoTag(5);
    driver.wait(0.5);
    const std::string level = driver.contentClass();
    // Read after the jump to tag 5, so whatever the jump itself stored is in the baseline and only
    // a change made by the rebuild fails the last check.
    const int furthest = LevelControler::shareControler()->getLastLevelTag();
    director->setFrameSize(1600, 900);
    ASSERT_TRUE(hp::desktop::rebuildRunningScreen());
    driver.step(2);
    EXPECT_EQ(driver.contentClass(), level);
    EXPECT_EQ(LevelControler::shareControler()->getCurrentLevelTag(), 5);
    EXPECT_EQ(LevelControler::shareControler()->getLastLevelTag(), furthest);
}

}  // namespace
