/*
 * Drives a share layer with simulated taps and checks what it shows, which requests reach the host
 * and when the screenshot file is written. Most tests start with openLevel, which runs a bare
 * level holding the layer and then empties the recorded effects and requests, so later checks see
 * just what the test's own taps caused. Time moves through seconds and frames, and a tapped fan is
 * given 0.8 s to settle before one of its targets is tapped. The main menu test runs the real
 * MainScene instead.
 */
#include <filesystem>

#include "GameScene.h"
#include "MainScene.h"
#include "ShareLayer.h"
#include "engine/render/ImageIO.h"
#include "engine/render/RenderTexture.h"
#include "menus_fixture.h"

using namespace eng;

namespace {
// Where taps go; closed targets rest two points lower, at kHome, which is compared exactly, so the
// two are not interchangeable.
const Vec2 kButton(1340 - 70, 52);
const Vec2 kHome(1340 - 70, 50);

// A bare level (no panel of its own) holding the share layer under test.
class BareLevel : public GameScene {
public:
    // Calls Layer::init directly and so bypasses GameScene's own set-up; the empty message array
    // is supplied here instead.
    bool init() override {
        if (!Layer::init()) return false;
        setMessages(Array::create());
        return true;
    }
    void initScene() override {}
};

Scene* levelWithShareLayer(int levelTag, int mode) {
    Scene* scene = Scene::create();
    auto* level = makeAutoreleased<BareLevel>();
    level->setLevelTag(levelTag);
    scene->addChild(level);
    Sprite* backdrop = Sprite::createWithSpriteFrameName("start_bg.png");
    backdrop->setPosition(670, 320);
    level->addChild(backdrop);
    ShareLayer* share = ShareLayer::create();
    share->setMode(mode);
    // openLevel finds the layer as the level's last child, so another child drawn above it would
    // break that lookup.
    level->addChild(share, 100);
    return scene;
}
}  // namespace

class ShareTest : public MenusTest {
protected:
    // In these tests mode 1 leads to requests with isHelp false, mode 2 to requests with isHelp
    // true and the level's tag. The returned layer belongs to the running scene.
    ShareLayer* openLevel(int levelTag = 12, int mode = 2) {
        run(levelWithShareLayer(levelTag, mode));
        auto* share = dynamic_cast<ShareLayer*>(content()->getChildren().back().get());
        takeEffects();
        takeRequests();
        return share;
    }
    // Targets are children of the target menu, not of the layer, hence two lookups; fan index j
    // has the tag kTagFacebook + j.
    Node* target(ShareLayer* s, int tag) {
        return s->getChildByTag(ShareLayer::kTagTargetMenu)->getChildByTag(tag);
    }
    std::string shot() const { return (writable / ShareLayer::kScreenshotFile).string(); }
    // Takes the recorded effects, so each call counts from the previous one and drops the other
    // sounds too.
    int clicks() {
        auto e = takeEffects();
        return static_cast<int>(std::count(e.begin(), e.end(), "common_click3.mp3"));
    }
};

TEST_F(ShareTest, FanOpensOnceForTwoQuickTapsAndFliesToItsArc) {
    ShareLayer* s = openLevel(12, 1);
    seconds(5.0);  // the early shake is over
    tap(kButton);
    EXPECT_TRUE(s->isOpen());
    seconds(0.3);
    tap(kButton);  // targets still flying: ignored, silent
    EXPECT_TRUE(s->isOpen());
    // Covers both taps: the first clicked, the second added nothing.
    EXPECT_EQ(clicks(), 1);
    seconds(0.5);
    // Measured from home (1270, 50), the first target rests 165 above it and the last 165 to its
    // left.
    const Vec2 fan[] = {{1270, 215}, {1193.5f, 185.5f}, {1145, 195}, {1132.5f, 128.5f}, {1105, 50}};
    for (int j = 0; j < ShareLayer::kTargetCount; ++j) {
        SCOPED_TRACE(j);
        Node* t = target(s, ShareLayer::kTagFacebook + j);
        // The computed place must match exactly; the node gets there by animation and is allowed
        // 0.01.
        EXPECT_EQ(s->getFanPosition(j), fan[j]);
        EXPECT_NEAR(t->getPositionX(), fan[j].x, 0.01);
        EXPECT_NEAR(t->getPositionY(), fan[j].y, 0.01);
        EXPECT_EQ(t->isVisible(), j != 2);  // Tencent Weibo never shows
        EXPECT_EQ(t->numberOfRunningActions(), 0u);
    }
    tap(kButton);
    EXPECT_FALSE(s->isOpen());
    seconds(0.8);
    for (int j = 0; j < ShareLayer::kTargetCount; ++j)
        EXPECT_EQ(target(s, ShareLayer::kTagFacebook + j)->getPosition(), kHome) << j;
}

TEST_F(ShareTest, WeChatLeavesTheFanOpenOtherTargetsCloseIt) {
    ShareLayer* s = openLevel(12, 1);
    seconds(5.0);
    tap(kButton);
    seconds(0.8);
    // Drops the opening click, so that clicks() below counts the target's tap alone.
    takeEffects();
    tap(s->getFanPosition(1));  // WeChat
    EXPECT_EQ(takeRequests(), std::vector<std::string>{
                                  R"({"group":"share", "func":"weixin_circle", "attr":{"isHelp":false}})"});
    EXPECT_EQ(clicks(), 0);
    EXPECT_TRUE(s->isOpen());
    EXPECT_TRUE(target(s, ShareLayer::kTagWeixin)->isVisible());

    // WeChat left the fan open; it must be closed and settled because each case below begins by
    // opening it.
    tap(kButton);
    EXPECT_FALSE(s->isOpen());
    seconds(0.8);

    struct Case {
        int index;
        const char* func;
    } cases[] = {{0, "facebook"}, {3, "qzone"}, {4, "sina_weibo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.func);
        tap(kButton);
        seconds(0.8);
        takeEffects();
        tap(s->getFanPosition(c.index));
        EXPECT_EQ(takeRequests(), std::vector<std::string>{std::string(R"({"group":"share", "func":")") +
                                                           c.func + R"(", "attr":{"isHelp":false}})"});
        EXPECT_EQ(clicks(), 2);  // the target's own and the closing one
        EXPECT_FALSE(s->isOpen());
        // Checked before the wait: these targets vanish with the tap instead of flying home first.
        for (int j = 0; j < ShareLayer::kTargetCount; ++j)
            EXPECT_FALSE(target(s, ShareLayer::kTagFacebook + j)->isVisible());
        seconds(0.8);
    }
}

TEST_F(ShareTest, InALevelSharesAskForHelpWithTheLevelTag) {
    // Building the fan in a level clears the pass-all flag, so no "isPassAll".
    GameConfig::shareConfig()->setIsPassAllLevelShareHelp(true);
    ShareLayer* s = openLevel(12, 2);
    seconds(5.0);
    tap(kButton);
    seconds(0.8);
    tap(s->getFanPosition(1));
    EXPECT_EQ(takeRequests(),
              std::vector<std::string>{
                  R"({"group":"share", "func":"weixin_circle", "attr":{"isHelp":true, "levelTag":12}})"});
    // No reopening is needed, since the WeChat tap before it leaves the fan open.
    tap(s->getFanPosition(4));
    EXPECT_EQ(takeRequests(),
              std::vector<std::string>{
                  R"({"group":"share", "func":"sina_weibo", "attr":{"isHelp":true, "levelTag":12}})"});
}

TEST_F(ShareTest, EachOpeningInALevelRewritesTheScreenshotWithThePublicityPicture) {
    ShareLayer* s = openLevel(12, 2);
    seconds(5.0);
    // Shows that building the layer writes nothing, so the file found after the tap comes from the
    // opening.
    ASSERT_FALSE(std::filesystem::exists(shot()));
    tap(kButton);
    ASSERT_TRUE(std::filesystem::exists(shot()));
    EXPECT_EQ(s->getChildByTag(ShareLayer::kTagPublicity), nullptr);  // never on screen
    ImageResult saved = decodePngFile(shot());
    ASSERT_TRUE(saved.ok()) << saved.error;
    EXPECT_EQ(saved.image.width, 1340);
    EXPECT_EQ(saved.image.height, 640);

    // The same scene drawn now, without the picture, differs just where it lay.
    RenderTexture* now = RenderTexture::create(1340, 640);
    ASSERT_NE(now, nullptr);
    now->renderScene(director->getRunningScene());
    const Image& screen = now->getImage();
    // Rows are stored from the top while yUp counts from the bottom: in 640 rows, yUp 180 is row
    // 459.
    auto pixel = [](const Image& im, int x, int yUp) {
        return im.pixels[(im.height - 1 - yUp) * im.width + x];
    };
    const int px = static_cast<int>(1340 * 0.85f), py = 180;
    EXPECT_NE(pixel(saved.image, px, py), pixel(screen, px, py));
    // A point far from the picture must be equal, or the difference above could come from two
    // unlike renderings.
    EXPECT_EQ(pixel(saved.image, 100, 600), pixel(screen, 100, 600));

    // Closing takes none; the next opening writes the file again.
    seconds(0.8);
    // Without removing the old file, its existence could not prove that a later opening wrote it
    // again.
    std::filesystem::remove(shot());
    tap(kButton);
    EXPECT_FALSE(s->isOpen());
    EXPECT_FALSE(std::filesystem::exists(shot()));
    seconds(0.8);
    tap(kButton);
    EXPECT_TRUE(s->isOpen());
    EXPECT_TRUE(std::filesystem::exists(shot()));
}

TEST_F(ShareTest, TheMainMenuTakesNoScreenshot) {
    run(MainScene::scene());
    seconds(5.0);
    ShareLayer* s = contentAs<MainScene>()->getShareLayer();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getMode(), 1);
    EXPECT_EQ(s->getZOrder(), 100);
    tap(kButton);
    EXPECT_TRUE(s->isOpen());
    EXPECT_FALSE(std::filesystem::exists(shot()));
}

TEST_F(ShareTest, RewardBadgeOnlyWhenTheHostAnnouncedOne) {
    struct Case {
        int reward;
        bool shown;
    } cases[] = {{0, false}, {20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reward);
        director->reset();
        // Set before the layer is built, so the value is in place whenever the layer reads it.
        GameConfig::shareConfig()->setShareAddCoinPic(c.reward);
        ShareLayer* s = openLevel(12, 2);
        Node* badge = s->getChildByTag(ShareLayer::kTagRewardBadge);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->getPosition(), Vec2(1340 - 70, 128));  // early: coin packs are off
        bool everVisible = false;
        // Steps 360 single frames, about 6 s, so that a brief showing is not missed. The badge is
        // looked up afresh each time because it may have been removed meanwhile.
        for (int i = 0; i < 6 * 60; ++i) {
            frames(1);
            if (Node* b = s->getChildByTag(ShareLayer::kTagRewardBadge)) everVisible |= b->isVisible();
        }
        EXPECT_EQ(everVisible, c.shown);
        seconds(0.6);
        // Works both ways: an announced reward's badge must be gone by 6.6 s, while the badge that
        // never showed must still exist.
        EXPECT_EQ(s->getChildByTag(ShareLayer::kTagRewardBadge) == nullptr, c.shown);  // gone after 6.5 s
    }
}

TEST_F(ShareTest, LateInTheGameTheLevelBadgeMovesLeftAndTheButtonStaysStill) {
    // Both settings precede openLevel because the badge's place is checked without letting more
    // time pass.
    GameConfig::shareConfig()->setIsCoinPacks(true);
    LevelControler::shareControler()->setLastLevelTag(4);
    ShareLayer* s = openLevel(12, 2);
    EXPECT_EQ(s->getChildByTag(ShareLayer::kTagRewardBadge)->getPosition(), Vec2(1340 - 175, 128));
    Node* button = s->getChildByTag(ShareLayer::kTagButtonMenu)->getChildren()[0];
    EXPECT_EQ(button->numberOfRunningActions(), 0u);
    EXPECT_FALSE(GameConfig::shareConfig()->getIsPassAllLevelShareHelp());
}
