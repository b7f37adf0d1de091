// A dialog opened over another takes the touches, whichever registered first:
// the "no walkthroughs" notice over the walkthrough dialog closes with a tap
// on its OK, and the walkthrough dialog beneath answers again after it.
#include <gtest/gtest.h>

#include "GameConfig.h"
#include "GameScene.h"
#include "NoticeDialog.h"
#include "PanelLayer.h"
#include "RaidersLayer.h"
#include "engine/Engine.h"
#include "hosts/driver/GameDriver.h"
#include "levels/level_fixture.h"

namespace {

const eng::Vec2 kWalkthrough{450, 590}, kUse{544, 198}, kRaiderBack{885, 475}, kNowhere{670, 420};

eng::Vec2 worldCentre(eng::Node* node) {
    const eng::Size s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

class DialogStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver = driverWithNoticeBoard();
        GameConfig::shareConfig()->setStrategyLeft(0);
        driver->gotoTag(2);
        driver->wait(0.5);
        level = dynamic_cast<GameScene*>(driver->content());
        ASSERT_NE(level, nullptr);
        driver->tap(kWalkthrough);
        raiders = level->getPanelLayer()->getRaidersLayer();
        ASSERT_NE(raiders, nullptr);
        keep = raiders;  // looked at after it may have closed
    }
    NoticeDialog* notice() const {
        for (const auto& c : driver->runningScene()->getChildren())
            if (auto* n = dynamic_cast<NoticeDialog*>(c.get())) return n;
        return nullptr;
    }
    std::unique_ptr<hp::GameDriver> driver;
    GameScene* level = nullptr;
    RaidersLayer* raiders = nullptr;
    eng::RefPtr<RaidersLayer> keep;
};

TEST_F(DialogStackTest, TheNoticeOverTheWalkthroughDialogClosesWithItsOk) {
    driver->tap(kUse);
    NoticeDialog* shown = notice();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isCovered());
    EXPECT_TRUE(raiders->isCovered());

    // Off its button, the notice stays and the dialog beneath does nothing.
    driver->tap(kNowhere);
    driver->tap(kRaiderBack);
    EXPECT_EQ(notice(), shown);
    EXPECT_EQ(level->getPanelLayer()->getRaidersLayer(), raiders);

    driver->tap(worldCentre(shown->getOkItem()));
    EXPECT_EQ(notice(), nullptr);
    EXPECT_FALSE(raiders->isCovered());
    EXPECT_FALSE(raiders->isShowingText());
    EXPECT_EQ(GameConfig::shareConfig()->getStrategyLeft(), 0);

    // The walkthrough dialog answers again: another notice, then its back button.
    driver->tap(kUse);
    ASSERT_NE(notice(), nullptr);
    driver->tap(worldCentre(notice()->getOkItem()));
    driver->tap(kRaiderBack);
    EXPECT_EQ(level->getPanelLayer()->getRaidersLayer(), nullptr);
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
}

TEST_F(DialogStackTest, TheBackKeyAnswersTheNoticeAndOpensNoPauseDialogUnderIt) {
    driver->tap(kUse);
    ASSERT_NE(notice(), nullptr);
    driver->keyBack();
    EXPECT_EQ(notice(), nullptr);
    EXPECT_EQ(level->getMenuLayer(), nullptr);
    EXPECT_EQ(level->getPanelLayer()->getRaidersLayer(), raiders);
}

TEST_F(DialogStackTest, ThePauseDialogOverTheWalkthroughDialogTakesTheTouches) {
    // The back key opens the pause dialog, drawn above the panel's dialog;
    // its close button lies over the walkthrough dialog's back button.
    driver->keyBack();
    ASSERT_NE(level->getMenuLayer(), nullptr);
    EXPECT_TRUE(raiders->isCovered());
    driver->tap({865, 465});
    EXPECT_EQ(level->getMenuLayer(), nullptr);
    EXPECT_EQ(level->getPanelLayer()->getRaidersLayer(), raiders);
    driver->tap(kRaiderBack);
    EXPECT_EQ(level->getPanelLayer()->getRaidersLayer(), nullptr);
}

}  // namespace
