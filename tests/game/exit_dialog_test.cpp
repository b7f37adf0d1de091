// The exit question as a host without a dialog of its own shows it: drawn by
// the game over the main menu, answered only by its two buttons; the back key
// a second time is a no.
#include "ExitDialog.h"
#include "MainScene.h"
#include "NoticeDialog.h"
#include "menus_fixture.h"

namespace {

// A host that answers the game's request to confirm leaving with the game's own question.
class DialogBridge : public RecordingBridge {
public:
    void showTipDialog(const std::string& title, const std::string& message, bool flag) override {
        RecordingBridge::showTipDialog(title, message, flag);
        ExitDialog::ask(title, message, [this] { ++left; });
    }
    int left = 0;
};

class ExitDialogTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        dialogBridge = std::make_shared<DialogBridge>();
        bridge = dialogBridge;
        JniUtil::setBridge(dialogBridge);
        run(MainScene::scene());
        seconds(2.1);
        takeEffects();
    }
    std::string labelTexts(eng::Node* root) const {
        std::string out;
        if (auto* l = dynamic_cast<eng::LabelTTF*>(root)) out += l->getString() + "|";
        for (const auto& c : root->getChildren()) out += labelTexts(c.get());
        return out;
    }
    std::shared_ptr<DialogBridge> dialogBridge;
};

TEST_F(ExitDialogTest, BackShowsTheQuestionInTheGamesWordsAndOnlyItsButtonsAnswer) {
    director->getInputBroadcaster()->backKey();
    ExitDialog* dialog = ExitDialog::showing();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTitle(), "提示");
    EXPECT_EQ(dialog->getMessage(), "你确定要退出游戏？");
    EXPECT_EQ(labelTexts(dialog), "提示|你确定要退出游戏？|退出|取消|");

    // Outside the board, on the board, on the menu's play button beneath.
    for (eng::Vec2 p : {eng::Vec2(60, 600), eng::Vec2(670, 320), eng::Vec2(670, 160)}) tap(p);
    EXPECT_EQ(ExitDialog::showing(), dialog);
    EXPECT_EQ(content()->getClassName(), "MainScene");
    EXPECT_TRUE(takeEffects().empty());

    tapNode(dialog->getStayItem());
    EXPECT_EQ(ExitDialog::showing(), nullptr);
    EXPECT_EQ(dialogBridge->left, 0);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"common_click3.mp3"});
    frames(2);
    EXPECT_EQ(content()->getClassName(), "MainScene");
}

TEST_F(ExitDialogTest, BackAgainIsANoAndLeaveRunsTheHostsAnswerOnce) {
    director->getInputBroadcaster()->backKey();
    ASSERT_NE(ExitDialog::showing(), nullptr);
    director->getInputBroadcaster()->backKey();
    EXPECT_EQ(ExitDialog::showing(), nullptr);
    EXPECT_EQ(dialogBridge->left, 0);

    director->getInputBroadcaster()->backKey();
    ExitDialog* dialog = ExitDialog::showing();
    ASSERT_NE(dialog, nullptr);
    tapNode(dialog->getLeaveItem());
    EXPECT_EQ(dialogBridge->left, 1);
    EXPECT_EQ(ExitDialog::showing(), nullptr);
}

TEST_F(ExitDialogTest, ANoticeShowsItsWordsAndClosesOnlyByItsAnswer) {
    NoticeDialog::show("金币不足", "你的金币不够啦!");
    eng::Scene* scene = director->getRunningScene();
    NoticeDialog* notice = nullptr;
    for (const auto& c : scene->getChildren())
        if (auto* n = dynamic_cast<NoticeDialog*>(c.get())) notice = n;
    ASSERT_NE(notice, nullptr);
    eng::RefPtr<NoticeDialog> keep(notice);  // to look at it once closed
    EXPECT_EQ(labelTexts(notice), "金币不足|你的金币不够啦!|知道了|");
    tap({60, 600});
    EXPECT_EQ(notice->getParent(), scene);
    tapNode(notice->getOkItem());
    EXPECT_EQ(notice->getParent(), nullptr);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"common_click3.mp3"});
}

}  // namespace
