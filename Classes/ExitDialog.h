#pragma once
// The question before leaving the game, drawn by the game itself, for hosts
// without a dialog of their own (the desktop window, the web page) when the
// game asks them to confirm leaving.
#include <functional>
#include <string>

#include "BoardDialog.h"

class ExitDialog : public BoardDialog {
public:
    // Shows the question over the running scene; onLeave runs when the player
    // confirms. Asked again while it shows (the back key a second time), it
    // closes as a no.
    static void ask(const std::string& title, const std::string& message, std::function<void()> onLeave);
    // The question over the running scene, or null.
    static ExitDialog* showing();

    static ExitDialog* create(const std::string& title, const std::string& message,
                              std::function<void()> onLeave);

    void leaveCallback(eng::Ref* sender);
    void stayCallback(eng::Ref* sender);

    eng::MenuItemImage* getLeaveItem() const { return leave_; }
    eng::MenuItemImage* getStayItem() const { return stay_; }

protected:
    void addAnswers() override;

private:
    std::function<void()> onLeave_;
    eng::MenuItemImage* leave_ = nullptr;
    eng::MenuItemImage* stay_ = nullptr;
};
