#include "ExitDialog.h"

#include "Utils.h"
#include "VoiceUtil.h"
#include "engine/Engine.h"

namespace {
constexpr const char* kFont = "fzktjt.ttf";
constexpr const char* kClick = "common_click3.mp3";
const eng::Color3B kTitleColour(255, 246, 176);  // pale yellow, as the board's other texts
const eng::Color3B kTextColour(255, 255, 255);
const eng::Color3B kAnswerColour(65, 44, 82);
constexpr float kBoardTextWidth = 440;
}  // namespace

ExitDialog* ExitDialog::create(const std::string& title, const std::string& message,
                               std::function<void()> onLeave) {
    ExitDialog* dialog = eng::makeAutoreleased<ExitDialog>();
    if (!dialog) return nullptr;
    dialog->title_ = title;
    dialog->message_ = message;
    dialog->onLeave_ = std::move(onLeave);
    return dialog;
}

ExitDialog* ExitDialog::showing() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (auto& child : scene->getChildren())
        if (auto* dialog = dynamic_cast<ExitDialog*>(child.get())) return dialog;
    return nullptr;
}

void ExitDialog::ask(const std::string& title, const std::string& message, std::function<void()> onLeave) {
    if (ExitDialog* open = showing()) {
        open->close();
        return;
    }
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (ExitDialog* dialog = create(title, message, std::move(onLeave))) scene->addChild(dialog, kDepth);
}

void ExitDialog::onCreateMenu() {
    addPicture("winloss_bg.png", {0, 0}, 1);
    // Over the darkening the base adds at depth 0, under the words.
    if (getEveryactors()) reorderChild(getEveryactors(), 1);

    eng::LabelTTF* title = eng::LabelTTF::create(title_, kFont, 44);
    title->setColor(kTitleColour);
    title->setPosition(center() + eng::Vec2(0, 130));
    addChild(title, 2);

    eng::LabelTTF* message =
        eng::LabelTTF::create(message_, kFont, 34, eng::Size(kBoardTextWidth, 0), eng::TextHAlign::Center);
    message->setColor(kTextColour);
    message->setPosition(center() + eng::Vec2(0, 25));
    addChild(message, 2);

    leave_ = addButton("dialog_yes-1.png", "dialog_yes-2.png", {-120, -115},
                       [this](eng::Ref* s) { leaveCallback(s); });
    addAnswer(leave_, "exit_yes");
    stay_ = addButton("dialog_no-1.png", "dialog_no-2.png", {120, -115},
                      [this](eng::Ref* s) { stayCallback(s); });
    addAnswer(stay_, "exit_no");
}

void ExitDialog::addAnswer(eng::MenuItemImage* item, const char* textKey) {
    eng::LabelTTF* label = eng::LabelTTF::create(Utils::getString("Common", textKey), kFont, 32);
    label->setColor(kAnswerColour);
    const eng::Size size = item->getContentSize();
    label->setPosition(size.width / 2, size.height / 2 + 3);
    item->addChild(label);
}

void ExitDialog::leaveCallback(eng::Ref*) {
    VoiceUtil::playEffect(kClick);
    // The host may tear everything down; the dialog stays alive until it returns.
    eng::RefPtr<ExitDialog> keep(this);
    std::function<void()> leave = onLeave_;
    close();
    if (leave) leave();
}

void ExitDialog::stayCallback(eng::Ref*) {
    VoiceUtil::playEffect(kClick);
    close();
}

void ExitDialog::close() {
    if (getParent()) removeFromParent(true);
}
