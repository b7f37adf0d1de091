#pragma once
// A message with one answer (too few coins, no walkthroughs left), drawn by
// the game for hosts whose own message boxes cannot show its language.
#include <string>

#include "BoardDialog.h"

class NoticeDialog : public BoardDialog {
public:
    // Shows the message over the running scene.
    static void show(const std::string& title, const std::string& message);
    static NoticeDialog* create(const std::string& title, const std::string& message);

    void okCallback(eng::Ref* sender);
    // The back key is its one answer too.
    bool answerBackKey() override;
    // And Enter presses its OK.
    eng::MenuItem* confirmButton() const override { return ok_; }
    eng::MenuItemImage* getOkItem() const { return ok_; }

protected:
    void addAnswers() override;

private:
    eng::MenuItemImage* ok_ = nullptr;
};
