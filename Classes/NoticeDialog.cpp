/*
 * Shows one message with a single button: show() builds the dialog through create() and hands it
 * to the base class to put over the running scene. The button and the back key both end in
 * okCallback, which clicks and closes.
 */
#include "NoticeDialog.h"

#include "VoiceUtil.h"
#include "engine/Engine.h"

NoticeDialog* NoticeDialog::create(const std::string& title, const std::string& message) {
    NoticeDialog* dialog = eng::makeAutoreleased<NoticeDialog>();
    if (dialog) dialog->setTexts(title, message);
    return dialog;
}

void NoticeDialog::show(const std::string& title, const std::string& message) {
    showOverRunningScene(create(title, message));
}

void NoticeDialog::addAnswers() {
    ok_ = addAnswer("dialog_yes-1.png", "dialog_yes-2.png", "notice_ok", {0, -115},
                    [this](eng::Ref* s) { okCallback(s); });
}

bool NoticeDialog::answerBackKey() {
    okCallback(nullptr);
    return true;
}

void NoticeDialog::okCallback(eng::Ref*) {
    VoiceUtil::playEffect("common_click3.mp3");
    close();
}
