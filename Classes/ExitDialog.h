#pragma once
// The question before leaving the game, drawn by the game itself: a title, a
// message and two answers in its own font and language, on the dialog board.
// Hosts without a dialog of their own (the desktop window, the web page) show
// it when the game asks them to confirm leaving. Only the answers act; a touch
// anywhere else does nothing.
#include <functional>
#include <string>

#include "ModalLayer.h"

class ExitDialog : public ModalLayer {
public:
    // Above every layer of any screen, the coin counter included.
    static constexpr int kDepth = 5000;

    // Shows the question over the running scene; onLeave runs when the player
    // confirms. Asked again while it shows (the back key a second time), it
    // closes as a no.
    static void ask(const std::string& title, const std::string& message, std::function<void()> onLeave);
    // The question over the running scene, or null.
    static ExitDialog* showing();

    static ExitDialog* create(const std::string& title, const std::string& message,
                              std::function<void()> onLeave);
    void onCreateMenu() override;

    void leaveCallback(eng::Ref* sender);
    void stayCallback(eng::Ref* sender);

    const std::string& getTitle() const { return title_; }
    const std::string& getMessage() const { return message_; }
    eng::MenuItemImage* getLeaveItem() const { return leave_; }
    eng::MenuItemImage* getStayItem() const { return stay_; }

private:
    void close();
    void addAnswer(eng::MenuItemImage* item, const char* textKey);

    std::string title_, message_;
    std::function<void()> onLeave_;
    eng::MenuItemImage* leave_ = nullptr;
    eng::MenuItemImage* stay_ = nullptr;
};
