#pragma once
#include "ElseScene.h"
#include "engine/base/Types.h"

namespace eng {
class Ref;
}

// The share button and its fan of share targets; mode 1 on the main menu, 2 in
// a level (where opening the fan also takes the screenshot the host attaches).
class ShareLayer : public ElseScene {
public:
    enum Tag {
        kTagButtonMenu = 1,
        kTagFacebook = 10,
        kTagWeixin = 11,
        kTagTencentWeibo = 12,
        kTagQzone = 13,
        kTagWeibo = 14,
        kTagTargetMenu = 20,
        kTagPublicity = 50,
        kTagRewardBadge = 60,
    };
    static constexpr int kTargetCount = 5;
    static constexpr const char* kScreenshotFile = "sharePublicity.png";

    static ShareLayer* create();
    bool init() override;
    void setMode(int mode) { mode_ = mode; }
    int getMode() const { return mode_; }
    bool isOpen() const { return open_; }
    const eng::Vec2& getFanPosition(int index) const { return fan_[index]; }
    // The window's right edge moved by dx points: the fan opens from there.
    void moveFan(float dx) {
        for (eng::Vec2& p : fan_) p.x += dx;
    }

    void onEnter() override;
    void onCreateMenu();

    // Opens or closes the fan; a null sender means "after a share" (hide all).
    void menuOpenShareItem(eng::Ref* sender);
    void shareText();
    void screenShots();
    void remvoeSharePromptAdd2();

    void menuFaceBookShareCall(eng::Ref* sender);
    void menuWeixinfriendShareCall(eng::Ref* sender);
    void menuTencentweiboShareCall(eng::Ref* sender);
    void menuQzoneShareCall(eng::Ref* sender);
    void menuWeiboShareCall(eng::Ref* sender);

private:
    // Draws the running scene off screen and writes it to the writable
    // directory under that name; false when it could not be written.
    static bool captureRunningScene(const std::string& fileName);
    eng::Node* target(int tag) const;
    bool help() const { return mode_ == 2; }

    int mode_ = 1;
    bool open_ = false;
    eng::Vec2 fan_[kTargetCount];
};
