/*
 * Turns game events into one-line JSON requests and passes them to the host through
 * JniUtil::callJni(). The public calls pick a group, a function name and, where needed,
 * attributes; send() joins them with buildRequest(). The share calls differ only in the function
 * name they give androidShare(), which adds the level's details when the player asks for help.
 */
#include "CommonInterface.h"

#include <cstdio>

#include "GameConfig.h"
#include "GameScene.h"
#include "JniUtil.h"
#include "LevelControler.h"
#include "engine/Engine.h"
#include "engine/base/JsonText.h"

namespace {
void send(const std::string& group, const std::string& func, const std::string& attr = {}) {
    JniUtil::callJni(CommonInterface::buildRequest(group, func, attr));
}
}  // namespace

std::string CommonInterface::buildRequest(const std::string& group, const std::string& func,
                                          const std::string& attr) {
    // attr goes in as it stands, so the caller supplies finished JSON members and escapes any text
    // in them. Group "ad" with func "openAdFullScreen" and no attr gives {"group":"ad",
    // "func":"openAdFullScreen", "attr":{}}.
    return "{\"group\":\"" + group + "\", \"func\":\"" + func + "\", \"attr\":{" + attr + "}}";
}

std::string CommonInterface::escapeJsonString(const std::string& text) {
    return eng::jsonEscaped(text);
}

void CommonInterface::checkAdWallScore() {
    send("ad", "checkAdWallScore");
}
// Both banner calls send the same request: the host never opens a banner.
void CommonInterface::showBannerAD() {
    send("ad", "closeAdBanner");
}
void CommonInterface::hideBannerAD() {
    send("ad", "closeAdBanner");
}
void CommonInterface::adScreenShow() {
    send("ad", "openAdFullScreen");
}
void CommonInterface::goMoreGameAddress() {
    send("about", "otherMoreGameAddress");
}

void CommonInterface::goMoreVresion(int index) {
    eng::Array* list = GameConfig::shareConfig()->getMoreVersion();
    // A missing list, a negative index and an entry that is not a dictionary all end as null here
    // and are handled together below.
    auto* entry = list && index >= 0 ? dynamic_cast<eng::Dictionary*>(list->objectAtIndex(index)) : nullptr;
    if (!entry) {
        ENG_LOGW("more-versions entry %d does not exist; no request sent", index);
        return;
    }
    const eng::String* url = entry->stringForKey("url");
    // The url comes from outside the game; escaped, it cannot break the request.
    send("about", "forward", "\"url\":\"" + escapeJsonString(url ? url->getString() : "") + "\"");
}

void CommonInterface::feedback() {
    send("inside", "feedback");
}

void CommonInterface::statisticalPassLevel() {
    // The tag is the one GameScene::onEnter() stored for the level on stage, sent as a bare
    // number.
    send("umeng", "pass",
         "\"tag\":" + std::to_string(LevelControler::shareControler()->getCurrentLevelTag()));
}

void CommonInterface::faceBookShare(bool help) {
    androidShare("facebook", help);
}
void CommonInterface::weiboShare(bool help) {
    androidShare("sina_weibo", help);
}
void CommonInterface::qzoneShare(bool help) {
    androidShare("qzone", help);
}
void CommonInterface::tencentweiboShare(bool help) {
    androidShare("tencent_weibo", help);
}
void CommonInterface::weixinfriendShare(bool help) {
    androidShare("weixin_circle", help);
}

void CommonInterface::androidShare(const std::string& func, bool help) {
    // A plain share needs no level, so it works from any screen.
    if (!help) {
        send("share", func, "\"isHelp\":false");
        return;
    }
    // Only the first child of the running scene is tested, so a level is found only while it
    // stands at the front of the children.
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    GameScene* level = nullptr;
    if (scene && !scene->getChildren().empty())
        level = dynamic_cast<GameScene*>(scene->getChildren().front().get());
    if (!level) return;  // a request for help makes sense only inside a level
    std::string tag = std::to_string(level->getLevelTag());
    if (GameConfig::shareConfig()->getIsPassAllLevelShareHelp())
        send("share", func, "\"isHelp\":true, \"isPassAll\":true, \"levelTag\":" + tag);
    else
        send("share", func, "\"isHelp\":true, \"levelTag\":" + tag);
}
