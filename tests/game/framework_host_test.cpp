/*
 * Checks both directions between the game and its host. Outgoing calls become JSON texts, compared
 * here character for character because the host reads them as they are. Incoming callbacks change
 * the config within the call, from any thread and without a frame, and stored settings are checked
 * against the file or after a restart. Callbacks may also be held back and applied together on
 * release, in which case nothing may touch the settings file before that.
 */
#include <filesystem>
#include <functional>
#include <thread>

#include "CommonInterface.h"
#include "GameApplication.h"
#include "HostCallbacks.h"
#include "MainScene.h"
#include "ShareLayer.h"
#include "framework_support.h"

namespace {

// An empty text stands for no request at all, so a comparison fails plainly instead of reading
// past the end.
std::string lastRequest(hp::GameDriver& d) {
    auto r = d.hostRequests();
    return r.empty() ? std::string() : r.back();
}

}  // namespace

TEST_F(FrameworkTest, EveryRequestText) {
    auto* entry = eng::Dictionary::create();
    entry->setObject(eng::String::create("http://example.org/v2?a=1&b=2"), "url");
    config()->getMoreVersion()->addObject(entry);
    // The tag set here must appear in the text of the passed-level request below.
    LevelControler::shareControler()->setCurrentLevelTag(7);

    struct Case {
        std::function<void()> send;
        const char* text;
    } cases[] = {
        {CommonInterface::checkAdWallScore, R"({"group":"ad", "func":"checkAdWallScore", "attr":{}})"},
        {CommonInterface::showBannerAD, R"({"group":"ad", "func":"closeAdBanner", "attr":{}})"},
        {CommonInterface::hideBannerAD, R"({"group":"ad", "func":"closeAdBanner", "attr":{}})"},
        {CommonInterface::adScreenShow, R"({"group":"ad", "func":"openAdFullScreen", "attr":{}})"},
        {CommonInterface::goMoreGameAddress,
         R"({"group":"about", "func":"otherMoreGameAddress", "attr":{}})"},
        {[] { CommonInterface::goMoreVresion(0); },
         R"({"group":"about", "func":"forward", "attr":{"url":"http://example.org/v2?a=1&b=2"}})"},
        {CommonInterface::feedback, R"({"group":"inside", "func":"feedback", "attr":{}})"},
        {CommonInterface::statisticalPassLevel, R"({"group":"umeng", "func":"pass", "attr":{"tag":7}})"},
        {[] { CommonInterface::faceBookShare(false); },
         R"({"group":"share", "func":"facebook", "attr":{"isHelp":false}})"},
        {[] { CommonInterface::weiboShare(false); },
         R"({"group":"share", "func":"sina_weibo", "attr":{"isHelp":false}})"},
        {[] { CommonInterface::qzoneShare(false); },
         R"({"group":"share", "func":"qzone", "attr":{"isHelp":false}})"},
        {[] { CommonInterface::tencentweiboShare(false); },
         R"({"group":"share", "func":"tencent_weibo", "attr":{"isHelp":false}})"},
        {[] { CommonInterface::weixinfriendShare(false); },
         R"({"group":"share", "func":"weixin_circle", "attr":{"isHelp":false}})"},
    };
    for (const auto& c : cases) {
        // Counting before and after proves that each call sends exactly one request; comparing the
        // last text alone could match an older one.
        size_t before = driver->hostRequests().size();
        c.send();
        ASSERT_EQ(driver->hostRequests().size(), before + 1) << c.text;
        EXPECT_EQ(lastRequest(*driver), c.text);
    }

    size_t before = driver->hostRequests().size();
    // These three calls send nothing to the host.
    CommonInterface::statisticalTips();
    CommonInterface::statisticalSkip();
    CommonInterface::showLOL();
    EXPECT_EQ(driver->hostRequests().size(), before);
}

// A request for help carries the tag of the level on screen. Without a level there is nothing to
// name, so no request is sent.
TEST_F(FrameworkTest, HelpSharesNameTheRunningLevelAndNeedOne) {
    CommonInterface::weixinfriendShare(true);  // nothing running
    driver->gotoTag(1);
    // A scene whose content is a plain layer: something is running, but it is not a level.
    auto* notALevel = eng::Scene::create();
    notALevel->addChild(eng::Layer::create());
    eng::Director::getInstance()->replaceScene(notALevel);
    // The replacement takes effect with the next frame, so one has to pass before asking.
    driver->step();
    size_t before = driver->hostRequests().size();
    CommonInterface::qzoneShare(true);
    EXPECT_EQ(driver->hostRequests().size(), before);

    driver->gotoTag(12);
    CommonInterface::weixinfriendShare(true);
    EXPECT_EQ(lastRequest(*driver),
              R"({"group":"share", "func":"weixin_circle", "attr":{"isHelp":true, "levelTag":12}})");
    // The flag adds isPassAll between isHelp and levelTag; without it the field is left out
    // entirely.
    config()->setIsPassAllLevelShareHelp(true);
    CommonInterface::faceBookShare(true);
    EXPECT_EQ(
        lastRequest(*driver),
        R"({"group":"share", "func":"facebook", "attr":{"isHelp":true, "isPassAll":true, "levelTag":12}})");
}

TEST_F(FrameworkTest, MoreVersionUrlCannotBreakOutOfItsString) {
    auto* entry = eng::Dictionary::create();
    // The quote, backslash and line break in the address must arrive escaped, so the host still
    // finds one url field and the original func.
    entry->setObject(eng::String::create("x\", \"func\":\"evil\\\n"), "url");
    config()->getMoreVersion()->addObject(entry);
    CommonInterface::goMoreVresion(0);
    EXPECT_EQ(lastRequest(*driver),
              R"({"group":"about", "func":"forward", "attr":{"url":"x\", \"func\":\"evil\\\n"}})");

    size_t before = driver->hostRequests().size();
    // The list has one entry, so 1 is just past its end and -1 just before its start; both are
    // ignored.
    CommonInterface::goMoreVresion(1);
    CommonInterface::goMoreVresion(-1);
    EXPECT_EQ(driver->hostRequests().size(), before);
}

// The callbacks are called directly with null for the JNI environment and class. Values are read
// straight after each call, with no frame between.
TEST_F(FrameworkTest, HostCallbacksApplyInTheCall) {
    Java_com_tandrel_utils_JniUtils_setADFrequency(nullptr, nullptr, 3);
    EXPECT_EQ(config()->getADFrequency(), 3);
    // Zero is stored as given and not replaced by the default of 5; it turns the lost-dialog
    // adverts off.
    Java_com_tandrel_utils_JniUtils_setADFrequency(nullptr, nullptr, 0);
    EXPECT_EQ(config()->getADFrequency(), 0);
    EXPECT_FALSE(config()->shouldShowAdForLostDialog(0));

    Java_com_tandrel_utils_JniUtils_setIsHiddenAD(nullptr, nullptr, 0);
    EXPECT_FALSE(config()->getIsHiddenAD());
    Java_com_tandrel_utils_JniUtils_setShareAddCoinPic(nullptr, nullptr, 20);
    EXPECT_EQ(config()->getShareAddCoinPic(), 20);

    // Any value other than zero counts as true, as 42 does here, and this setting is stored at
    // once.
    Java_com_tandrel_utils_JniUtils_setIsHidden(nullptr, nullptr, 42);
    EXPECT_TRUE(config()->getIsHidden());
    settings().purge();
    EXPECT_TRUE(settings().getBoolForKey("key_is_hidder", false));

    // The state is kept to show that the next callback changes none of it.
    std::string state = driver->stateJson();
    Java_com_tandrel_utils_JniUtils_setIsKTPLAY(nullptr, nullptr, 1);
    driver->step();
    EXPECT_EQ(driver->stateJson(), state);
    EXPECT_EQ(config()->getADFrequency(), 0);
    EXPECT_TRUE(config()->getIsHidden());

    // A negative reward is taken off like any other change: 250 - 300 gives -50, with -300 pending
    // for the overlay.
    Java_com_tandrel_utils_JniUtils_addShareScore(nullptr, nullptr, -300);
    EXPECT_EQ(config()->getScore(), -50);
    EXPECT_EQ(config()->getScoreChange(), -300);
}

TEST_F(FrameworkTest, ZeroShareRewardStillRewritesTheStoredCoins) {
    config();  // first start writes the file
    // With the file gone, only a new write can bring it back. Had the config not been created
    // first, its own first-start write would hide whether the reward stored anything.
    std::filesystem::remove(settings().getFilePath());
    Java_com_tandrel_utils_JniUtils_addShareScore(nullptr, nullptr, 0);
    driver->step();
    EXPECT_TRUE(std::filesystem::exists(settings().getFilePath()));
    settings().purge();
    EXPECT_EQ(settings().getIntegerForKey("key_score", 0), 250);
    EXPECT_EQ(config()->getScoreChange(), 0);
}

// From the host's own thread, with no frame drawn (the app in the
// background): the values are there, and stored, when the calls return.
TEST_F(FrameworkTest, HostCallbacksFromAnotherThreadApplyWithoutAFrame) {
    config();
    std::thread host([] {
        Java_com_tandrel_utils_JniUtils_addShareScore(nullptr, nullptr, 30);
        Java_com_tandrel_utils_JniUtils_setIsHidden(nullptr, nullptr, 1);
        Java_com_tandrel_utils_JniUtils_setADFrequency(nullptr, nullptr, 9);
    });
    // Joining first means the host thread has finished all its calls before the values are read
    // here.
    host.join();
    EXPECT_EQ(config()->getScore(), 280);
    EXPECT_EQ(config()->getScoreChange(), 30);
    EXPECT_TRUE(config()->getIsHidden());
    EXPECT_EQ(config()->getADFrequency(), 9);
    restart();  // a process killed before its next frame keeps the reward
    EXPECT_EQ(config()->getScore(), 280);
    EXPECT_TRUE(config()->getIsHidden());
}

// A badge count pushed before launch is what the first menu is built with.
TEST_F(FrameworkTest, ShareBadgeCountPushedBeforeLaunchReachesTheFirstMenu) {
    // The call has to come before launch, because no later frame or update is given to the menu
    // before the badge is looked at.
    Java_com_tandrel_utils_JniUtils_setShareAddCoinPic(nullptr, nullptr, 3);
    GameApplication::shared()->applicationDidFinishLaunching();
    auto* menu = dynamic_cast<MainScene*>(driver->runningScene()->getChildren().at(0).get());
    ASSERT_NE(menu, nullptr);
    eng::Node* badge = menu->getShareLayer()->getChildByTag(ShareLayer::kTagRewardBadge);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
}

// A known name returns true and is carried out, even if it has no visible effect; an unknown one
// returns false. Only the reward counts, so 250 becomes 255.
TEST_F(FrameworkTest, DriverKnowsEveryCallbackByName) {
    EXPECT_TRUE(driver->hostCall("addShareScore", 5));
    EXPECT_TRUE(driver->hostCall("setIsKTPLAY", 1));
    EXPECT_FALSE(driver->hostCall("setVolume", 1));
    driver->step();
    EXPECT_EQ(config()->getScore(), 255);
}

// Held until the host names the settings folder: nothing read or stored
// before, then the newest of each setting and the sum of the rewards.
TEST_F(FrameworkTest, HeldCallbacksLandOnRelease) {
    hp::holdHostCallbacks();
    Java_com_tandrel_utils_JniUtils_setADFrequency(nullptr, nullptr, 2);
    Java_com_tandrel_utils_JniUtils_setADFrequency(nullptr, nullptr, 8);
    Java_com_tandrel_utils_JniUtils_setIsHidden(nullptr, nullptr, 1);
    // A great many rewards held at once must all be counted: not one coin of the 100000 may be
    // lost.
    for (int i = 0; i < 100000; ++i) Java_com_tandrel_utils_JniUtils_addShareScore(nullptr, nullptr, 1);
    // No test line before this one asks for the config, since creating it would store the starting
    // values and make the file.
    EXPECT_FALSE(std::filesystem::exists(settings().getFilePath()));
    // Release applies the newest frequency, 8, and adds the rewards as one sum to the starting
    // 250.
    hp::releaseHostCallbacks();
    EXPECT_EQ(config()->getADFrequency(), 8);
    EXPECT_TRUE(config()->getIsHidden());
    EXPECT_EQ(config()->getScore(), 250 + 100000);
    EXPECT_EQ(config()->getScoreChange(), 100000);
    Java_com_tandrel_utils_JniUtils_addShareScore(nullptr, nullptr, 1);  // released: at once
    EXPECT_EQ(config()->getScore(), 250 + 100001);
}
