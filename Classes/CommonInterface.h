#pragma once
// The requests the game sends to the host, each one line of JSON.
#include <string>

class CommonInterface {
public:
    static void checkAdWallScore();
    static void showBannerAD();
    static void hideBannerAD();
    static void adScreenShow();
    static void goMoreGameAddress();
    static void goMoreVresion(int index);
    static void feedback();
    static void statisticalPassLevel();
    static void statisticalTips() {}
    static void statisticalSkip() {}
    static void showLOL() {}
    static void faceBookShare(bool help);
    static void weiboShare(bool help);
    static void qzoneShare(bool help);
    static void tencentweiboShare(bool help);
    static void weixinfriendShare(bool help);

    // {"group":"%s", "func":"%s", "attr":{%s}}
    static std::string buildRequest(const std::string& group, const std::string& func,
                                    const std::string& attr);
    // Text as the inside of a JSON string (quotes, backslashes, controls escaped).
    static std::string escapeJsonString(const std::string& text);

private:
    static void androidShare(const std::string& func, bool help);
};
