// The lost dialog's ad rule and the walkthrough dialog's purchases.
#include <filesystem>

#include "ModalLayer4GameOver.h"
#include "PanelLayer.h"
#include "RaidersLayer.h"
#include "play_fixture.h"

using namespace play;

// The frequency is left at its default, under which the fifth and tenth losses ask. The dialog
// count is static, so it carries on from one fresh level to the next.
TEST_F(PlayTest, EveryFifthLostDialogAsksForAnAdWhenTheHostAllowsAds) {
    config()->setIsHiddenAD(false);
    std::vector<int> adAfter;
    for (int n = 1; n <= 10; ++n) {
        // A level is lost once: each loss is a fresh play.
        auto* level = run(TestLevel::create(2));
        // Recorded requests pile up over the loop, so each loss is judged by the increase, not the
        // total.
        int before = requestsWith("openAdFullScreen");
        level->gameOver(nullptr, "lost");
        if (requestsWith("openAdFullScreen") > before) adAfter.push_back(n);
    }
    EXPECT_EQ(adAfter, (std::vector<int>{5, 10}));
    EXPECT_EQ(ModalLayer4GameOver::lostDialogCount(), 10);
}

// Each case has a single reason for silence: ads hidden, ads closed, or a frequency of zero or
// below. Ten dialogs are enough to reach the fifth and tenth, where a frequency of 5 would
// otherwise ask.
TEST_F(PlayTest, NoAdsWhileHiddenClosedOrWithoutAFrequency) {
    struct Case {
        bool hidden, closed;
        int frequency;
    } cases[] = {{true, false, 5}, {false, true, 5}, {false, false, 0}, {false, false, -3}};
    for (const auto& c : cases) {
        ModalLayer4GameOver::resetLostDialogCount();
        config()->setIsHiddenAD(c.hidden);
        config()->setIsClosedAD(c.closed);
        config()->setADFrequency(c.frequency);
        // The dialogs are only created, with no level around them; each RefPtr lets its dialog go
        // before the next is made.
        for (int n = 0; n < 10; ++n) eng::RefPtr<ModalLayer4GameOver> d = ModalLayer4GameOver::create();
        EXPECT_EQ(requestsWith("openAdFullScreen"), 0) << c.hidden << c.closed << c.frequency;
    }
}

class WalkthroughTest : public PlayTest {
protected:
    // Keeps the level in the member so a test can reopen the dialog on it. The result may be null
    // if no dialog opened, so check it before use.
    RaidersLayer* open(int tag) {
        level = run(TestLevel::create(tag));
        tap(at::kWalkthrough);
        return level->getPanelLayer()->getRaidersLayer();
    }
    // The fallback of -1 tells a record never written from one with bits set.
    int stored() { return eng::UserDefault::shared().getIntegerForKey(RaidersLayer::kLookedKey, -1); }
    TestLevel* level = nullptr;
};

TEST_F(WalkthroughTest, UsingOneOnANewLevelSpendsItAndRemembersTheLevel) {
    config()->setStrategyLeft(3);
    RaidersLayer* dialog = open(5);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isShowingText());
    EXPECT_EQ(dialog->getShow_strategy_left()->getString(), "3");
    // The text is already filled in while the offer view hides it.
    EXPECT_EQ(dialog->getShow_Strategy_Text()->getString(), Utils::getString("Level_Test", "strategy_1"));

    tap(at::kUse);
    EXPECT_TRUE(dialog->isShowingText());
    EXPECT_FALSE(dialog->getShow_strategy_left()->isVisible());
    EXPECT_EQ(config()->getStrategyLeft(), 2);
    EXPECT_EQ(stored(), 33);  // bit 0 of the default and bit 5
    EXPECT_TRUE(RaidersLayer::isLookStrategy(5));

    tap(at::kRaiderBack);  // the close button, in the back button's place
    EXPECT_FALSE(dialog->isShowingText());
    EXPECT_TRUE(dialog->getShow_strategy_left()->isVisible());
    EXPECT_EQ(dialog->getShow_strategy_left()->getString(), "2");

    // Leave, open again: the offer view, and the text costs nothing now.
    tap(at::kRaiderBack);
    EXPECT_EQ(level->getPanelLayer()->getRaidersLayer(), nullptr);
    tap(at::kWalkthrough);
    dialog = level->getPanelLayer()->getRaidersLayer();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isShowingText());
    // Level 5 has its bit set by now, so the same button shows the text and the count stays at 2.
    tap(at::kUse);
    EXPECT_TRUE(dialog->isShowingText());
    EXPECT_EQ(config()->getStrategyLeft(), 2);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(WalkthroughTest, WithoutWalkthroughsOnlyLookedLevelsOpen) {
    config()->setStrategyLeft(0);
    RaidersLayer* dialog = open(7);
    eng::FileUtils::shared().setSearchPaths({HP_ASSET_DIR});  // the message is in the text table
    tap(at::kUse);
    eng::FileUtils::shared().setSearchPaths({});
    EXPECT_FALSE(dialog->isShowingText());
    EXPECT_EQ(config()->getStrategyLeft(), 0);
    EXPECT_EQ(stored(), -1);  // nothing recorded
    EXPECT_EQ(host.messages(),
              (std::vector<eng::RecordingHost::MessageBox>{{"你的攻略数不够!", "请购买攻略吧!"}}));

    // Ends the first level before another one runs; the stored settings stay, so the count is
    // still 0.
    eng::Director::getInstance()->reset();
    // Marks level 8 directly, without spending a walkthrough.
    RaidersLayer::lookStrategy(8);
    dialog = open(8);
    tap(at::kUse);
    EXPECT_TRUE(dialog->isShowingText());
    EXPECT_EQ(config()->getStrategyLeft(), 0);
}

// Runs without the fixture and therefore sets its own settings file, named by process id so that
// parallel runs don't share it.
TEST(WalkthroughBits, TagsOutsideTheRecordAreNeverLooked) {
    eng::UserDefault::shared().setFilePath(
        (std::filesystem::temp_directory_path() / ("hp_bits_" + std::to_string(::getpid()))).string());
    eng::UserDefault::shared().setIntegerForKey(RaidersLayer::kLookedKey, 1);
    // Bit 0 is set beforehand on purpose: if a shift wrapped at 32, tags 32 and 64 would land on
    // it and look as if they had been looked at. The record must also come out unchanged.
    for (int tag : {32, 33, 40, 64, -1}) {
        RaidersLayer::lookStrategy(tag);
        EXPECT_FALSE(RaidersLayer::isLookStrategy(tag)) << tag;
    }
    EXPECT_EQ(eng::UserDefault::shared().getIntegerForKey(RaidersLayer::kLookedKey, 0), 1);
    // Tag 31 is the last that fits, the top bit of a 32-bit value, and must still read back as
    // looked.
    RaidersLayer::lookStrategy(31);
    EXPECT_TRUE(RaidersLayer::isLookStrategy(31));
    std::filesystem::remove(eng::UserDefault::shared().getFilePath());
}
