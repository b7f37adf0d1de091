/*
 * Builds the dialog in onCreateMenu: board picture and atlas batch at depth 1, title and message
 * at depth 2, then addAnswers for the buttons. The labels are made once from title_ and message_,
 * so setTexts has to run before onCreateMenu; called later, it changes what the getters return but
 * not the words on screen. showOverRunningScene puts a finished dialog on the running scene, and
 * close takes it off.
 */
#include "BoardDialog.h"

#include "Utils.h"
#include "engine/Engine.h"

namespace {
constexpr const char* kFont = "fzktjt.ttf";
const eng::Color3B kTitleColour(255, 246, 176);  // pale yellow, as the board's other texts
const eng::Color3B kTextColour(255, 255, 255);
const eng::Color3B kAnswerColour(65, 44, 82);
constexpr float kBoardTextWidth = 440;
// The title's line runs between the two small hearts in the board's top corners.
constexpr float kTitleWidth = 380;
}  // namespace

void BoardDialog::setTexts(const std::string& title, const std::string& message) {
    title_ = title;
    message_ = message;
}

void BoardDialog::onCreateMenu() {
    addPicture("winloss_bg.png", {0, 0}, 1);
    // Over the darkening the base adds at depth 0, under the words.
    if (getEveryactors()) reorderChild(getEveryactors(), 1);

    eng::LabelTTF* title = eng::LabelTTF::create(title_, kFont, 44);
    title->setColor(kTitleColour);
    title->setPosition(center() + eng::Vec2(0, 130));
    Utils::fitWidth(title, kTitleWidth);
    addChild(title, 2);

    eng::LabelTTF* message =
        eng::LabelTTF::create(message_, kFont, 34, eng::Size(kBoardTextWidth, 0), eng::TextHAlign::Center);
    message->setColor(kTextColour);
    message->setPosition(center() + eng::Vec2(0, 25));
    addChild(message, 2);

    addAnswers();
}

eng::MenuItemImage* BoardDialog::addAnswer(const char* normal, const char* pressed, const char* textKey,
                                           const eng::Vec2& offset, eng::MenuCallback callback) {
    eng::MenuItemImage* item = addButton(normal, pressed, offset, std::move(callback));
    eng::LabelTTF* label = eng::LabelTTF::create(Utils::getString("Common", textKey), kFont, 32);
    label->setColor(kAnswerColour);
    const eng::Size size = item->getContentSize();
    // Counted from the button's lower left corner, since the label is its child: a button of 200
    // by 80 gets its words at (100, 43).
    label->setPosition(size.width / 2, size.height / 2 + 3);
    item->addChild(label);
    return item;
}

void BoardDialog::close() {
    // A second close finds no parent and does nothing.
    if (getParent()) removeFromParent(true);
}

void BoardDialog::showOverRunningScene(BoardDialog* dialog) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (scene && dialog) scene->addChild(dialog, kDepth);
}
