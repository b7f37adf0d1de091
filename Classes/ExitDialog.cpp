/*
 * Asks the player to confirm leaving. ask() works as a switch: if the running scene already has
 * the question, it is closed and the new callback is dropped; otherwise create() fills a dialog
 * and the base shows it. Both answers close the dialog, but only the yes runs the stored callback.
 */
#include "ExitDialog.h"

#include "VoiceUtil.h"
#include "engine/Engine.h"

namespace {
constexpr const char* kClick = "common_click3.mp3";
}

ExitDialog* ExitDialog::create(const std::string& title, const std::string& message,
                               std::function<void()> onLeave) {
    ExitDialog* dialog = eng::makeAutoreleased<ExitDialog>();
    if (!dialog) return nullptr;
    dialog->setTexts(title, message);
    dialog->onLeave_ = std::move(onLeave);
    return dialog;
}

ExitDialog* ExitDialog::showing() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    // Only direct children are searched, which is enough because showOverRunningScene() adds the
    // dialog straight to the scene.
    for (auto& child : scene->getChildren())
        if (auto* dialog = dynamic_cast<ExitDialog*>(child.get())) return dialog;
    return nullptr;
}

void ExitDialog::ask(const std::string& title, const std::string& message, std::function<void()> onLeave) {
    if (ExitDialog* open = showing()) {
        open->close();
        return;
    }
    showOverRunningScene(create(title, message, std::move(onLeave)));
}

void ExitDialog::addAnswers() {
    leave_ = addAnswer("dialog_yes-1.png", "dialog_yes-2.png", "exit_yes", {-120, -115},
                       [this](eng::Ref* s) { leaveCallback(s); });
    stay_ = addAnswer("dialog_no-1.png", "dialog_no-2.png", "exit_no", {120, -115},
                      [this](eng::Ref* s) { stayCallback(s); });
}

void ExitDialog::leaveCallback(eng::Ref*) {
    VoiceUtil::playEffect(kClick);
    // The host may tear everything down; the dialog stays alive until it returns.
    eng::RefPtr<ExitDialog> keep(this);
    // The callback is copied and the dialog closed first, so the callback runs with the question
    // already off the scene. An empty std::function would throw when called, hence the test.
    std::function<void()> leave = onLeave_;
    close();
    if (leave) leave();
}

void ExitDialog::stayCallback(eng::Ref*) {
    VoiceUtil::playEffect(kClick);
    close();
}
