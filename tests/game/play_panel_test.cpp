// The in-level panel and the dialogs over it, pressed as a player would.
#include "PanelLayer.h"
#include "RaidersLayer.h"
#include "Utils.h"
#include "play_fixture.h"

using namespace play;

namespace {
// The expected refusal, built from the string table rather than typed in, so the comparison holds
// in whichever language is current.
eng::RecordingHost::MessageBox tooFewCoins() {
    return {Utils::getString("Common", "skip_coin_msg"), Utils::getString("Common", "skip_coin_title")};
}
}  // namespace

// A tip is sold when the balance is at least its price. With 50 coins the tap leaves 0 and takes
// one of the level's two tips off the list; with 49 neither the coins nor the list change and the
// host gets a message box.
TEST_F(PlayTest, TipsCostFiftyCoinsAtTheEdge) {
    struct Case {
        int coins;
        bool sold;
    } cases[] = {{50, true}, {49, false}};
    for (const auto& c : cases) {
        // The recorded boxes outlive a round, so they are cleared before each case counts its own.
        host.clear();
        config()->setScore(c.coins);
        auto* level = run(TestLevel::create(2));
        tap(at::kTip);
        eng::Node* holder = level->getPanelLayer()->getMessageNode();
        if (c.sold) {
            EXPECT_EQ(config()->getScore(), 0);
            EXPECT_EQ(level->getMessages()->count(), 1u);
            EXPECT_NE(holder->getChildByTag(PanelLayer::kTipFrameTag), nullptr);
            EXPECT_TRUE(host.messages().empty());
        } else {
            EXPECT_EQ(config()->getScore(), 49);
            EXPECT_EQ(level->getMessages()->count(), 2u);
            EXPECT_EQ(holder->getChildrenCount(), 0u);
            EXPECT_EQ(host.messages(), std::vector{tooFewCoins()});
        }
        // Each case runs its own level, so the director is reset before the next run().
        eng::Director::getInstance()->reset();
    }
}

// The two tips cost 50 each, so 250 goes to 200 and then 150, and stays there once the list is
// empty.
TEST_F(PlayTest, TipsAreSoldInOrderOnceEachThenTheFreeTextShows) {
    config()->setScore(250);
    auto* level = run(TestLevel::create(2));
    eng::Node* holder = level->getPanelLayer()->getMessageNode();
    // The message node holds the tip's frame as well as its label, so the children are searched
    // for the first label. An empty string means that no text shows.
    auto shownText = [&] {
        for (auto& c : holder->getChildren())
            if (auto* l = dynamic_cast<eng::LabelTTF*>(c.get())) return l->getString();
        return std::string();
    };

    tap(at::kTip);
    EXPECT_EQ(shownText(), Utils::getString("Level_Test", "prompt_1"));
    EXPECT_EQ(config()->getScore(), 200);
    tap(at::kTip);  // while a tip shows: only the click
    EXPECT_EQ(config()->getScore(), 200);
    EXPECT_EQ(level->getMessages()->count(), 1u);

    // A tip stays for 5 seconds; waiting just past that frees the panel to sell the next one.
    wait(5.1);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    tap(at::kTip);
    EXPECT_EQ(shownText(), Utils::getString("Level_Test", "prompt_2"));
    EXPECT_EQ(config()->getScore(), 150);
    // Two rounds, to show that the free text can be asked for again and still costs nothing.
    for (int i = 0; i < 2; ++i) {
        wait(5.1);
        tap(at::kTip);
        EXPECT_EQ(shownText(), Utils::getString("Common", "no_msg"));
        EXPECT_EQ(config()->getScore(), 150);
    }
    EXPECT_TRUE(host.messages().empty());
}

// A skip is a win that costs 100, so on the furthest level the win's reward of 10 comes back: 100
// - 100 + 10 = 10. On an earlier level nothing is paid and 0 is left. With 99 no win happens and
// the balance stays.
TEST_F(PlayTest, SkipCostsAHundredCoinsAtTheEdge) {
    struct Case {
        int coins;
        bool furthest;
        int after;
    } cases[] = {{100, false, 0}, {100, true, 10}, {99, true, 99}};
    for (const auto& c : cases) {
        host.clear();
        config()->setScore(c.coins);
        // A last tag of 2 makes level 2 the furthest, so its win opens 3. A last tag of 9 makes it
        // a replay, which leaves 9 in place.
        levels()->setLastLevelTag(c.furthest ? 2 : 9);
        auto* level = run(TestLevel::create(2));
        tap(at::kSkip);
        EXPECT_EQ(config()->getScore(), c.after) << c.coins << c.furthest;
        if (c.coins >= 100) {
            EXPECT_NE(level->getPGameWin(), nullptr);
            EXPECT_TRUE(config()->getIsPass());
            EXPECT_TRUE(host.messages().empty());
            EXPECT_EQ(levels()->getLastLevelTag(), c.furthest ? 3 : 9);
        } else {
            EXPECT_EQ(level->getPGameWin(), nullptr);
            EXPECT_EQ(host.messages(), std::vector{tooFewCoins()});
        }
        // A skip leaves the pass flag on. Left set, it would make the next case's check of the
        // flag pass without a skip.
        config()->setIsPass(false);
        eng::Director::getInstance()->reset();
    }
}

TEST_F(PlayTest, SkippingAWonLevelTakesNoCoins) {
    config()->setScore(300);
    levels()->setLastLevelTag(9);
    auto* level = run(TestLevel::create(2));
    level->gameWin(nullptr, "won");
    // Called directly, because the won dialog lies over the panel and would swallow a tap on the
    // button.
    level->getPanelLayer()->skipCallback(nullptr);
    EXPECT_EQ(config()->getScore(), 300);
    EXPECT_FALSE(config()->getIsPass());
}

// Opening the dialog pauses both the config flag and the director, and closing it must lift both
// and clear the panel's pointer to the layer.
TEST_F(PlayTest, TheWalkthroughButtonOpensOneDialog) {
    auto* level = run(TestLevel::create(2));
    PanelLayer* panel = level->getPanelLayer();
    tap(at::kWalkthrough);
    ASSERT_NE(panel->getRaidersLayer(), nullptr);
    EXPECT_TRUE(config()->getIsPause());
    EXPECT_TRUE(eng::Director::getInstance()->isPaused());
    tap(at::kWalkthrough);           // swallowed by the dialog
    panel->raiderCallbakc(nullptr);  // and even when called directly
    EXPECT_EQ(countChildren(panel, "RaidersLayer"), 1);

    tap(at::kRaiderBack);
    EXPECT_EQ(panel->getRaidersLayer(), nullptr);
    EXPECT_EQ(countChildren(panel, "RaidersLayer"), 0);
    EXPECT_FALSE(config()->getIsPause());
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
}

TEST_F(PlayTest, DialogsSwallowEveryTouch) {
    // Enough for a tip or a skip, so an unchanged balance shows that the taps never reached those
    // buttons, not that they were refused for lack of coins.
    config()->setScore(250);
    auto* level = run(TestLevel::create(2));
    tap(TestLevel::kLoseSpot);  // the lost dialog
    ASSERT_EQ(countChildren(level, "ModalLayer4GameOver"), 1);
    // Read after the losing tap, which may itself have been claimed by the level.
    int claimed = level->claimed;
    for (eng::Vec2 p : {at::kTip, at::kSkip, at::kWalkthrough, at::kPause, TestLevel::kWinSpot, at::kNowhere})
        tap(p);
    EXPECT_EQ(level->claimed, claimed);
    EXPECT_EQ(config()->getScore(), 250);
    EXPECT_EQ(level->getPGameWin(), nullptr);
    EXPECT_EQ(level->getPanelLayer()->getRaidersLayer(), nullptr);
    EXPECT_FALSE(level->getMenuIsShow());
    EXPECT_EQ(level->getPanelLayer()->getMessageNode()->getChildrenCount(), 0u);
}

// A cancelled touch counts as a release for the button it began on, so the dialog closes just as
// it does after a normal tap.
TEST_F(PlayTest, ACancelledPressOnADialogButtonFiresIt) {
    auto* level = run(TestLevel::create(2));
    tap(at::kPause);
    ASSERT_TRUE(level->getMenuIsShow());
    touch(eng::TouchPhase::Began, at::kPauseClose);
    step();
    touch(eng::TouchPhase::Cancelled, at::kPauseClose);
    step();
    EXPECT_FALSE(level->getMenuIsShow());
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());

    // A press that began off the buttons fires nothing, wherever it ends.
    tap(at::kPause);
    touch(eng::TouchPhase::Began, at::kNowhere);
    step();
    touch(eng::TouchPhase::Moved, at::kPauseClose);
    touch(eng::TouchPhase::Ended, at::kPauseClose);
    step();
    EXPECT_TRUE(level->getMenuIsShow());
}
