#pragma once
// The base of the dialogs: darkens the screen and takes every touch first
// (priority -129, swallowing), handing to its own menu only what begins there.
// A dialog opened over another (a notice over the walkthrough dialog) takes
// the touches from the one it covers, whatever order they registered in.
#include "ElseScene.h"
#include "engine/ui/Menu.h"

class GameScene;

class ModalLayer : public ElseScene {
public:
    static constexpr int kTouchPriority = -129;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    // A press the system cancels still fires the button under the finger.
    void onTouchCancelled(eng::Touch* touch) override;

    virtual eng::Menu* getMenu() const { return menu_; }
    virtual void setMenu(eng::Menu* menu) { menu_ = menu; }
    virtual bool getTouchMenu() const { return touchMenu_; }
    virtual void setTouchMenu(bool v) { touchMenu_ = v; }
    virtual void onCreateMenu() = 0;

    void createBackground();

    // The open dialog drawn above every other open dialog of the scene, or null.
    static ModalLayer* topmostIn(const eng::Node* scene);
    // True when another open dialog of the same scene is drawn above this one.
    bool isCovered() const;
    // The back key, offered to the dialog on top of the scene before the
    // screen acts on it: true when that dialog took it.
    static bool offerBackKey(const eng::Node* scene);
    // What this dialog does with the back key when it is on top; nothing by default.
    virtual bool answerBackKey() { return false; }
    // The confirm key (Enter on a keyboard), offered to the dialog on top of the
    // scene: it presses that dialog's confirm button, if it has one.
    static bool offerConfirmKey(const eng::Node* scene);
    // The button the confirm key presses when this dialog is on top; none by
    // default, since a yes on a question (quit, spend coins) should be a choice.
    virtual eng::MenuItem* confirmButton() const { return nullptr; }

protected:
    // The level scene the dialog covers (its parent), or null.
    GameScene* levelScene() const;
    eng::Vec2 center() const;
    // An image item of two frames at centre + offset in the dialog's menu.
    eng::MenuItemImage* addButton(const char* normal, const char* pressed, const eng::Vec2& offset,
                                  eng::MenuCallback callback);
    // A sprite of the shared atlas at centre + offset, into the batch.
    eng::Sprite* addPicture(const char* frame, const eng::Vec2& offset, int z);

private:
    eng::RefPtr<eng::Menu> menu_;
    bool touchMenu_ = false;
};
