// English words that are longer than the Chinese the boards were drawn for
// stay inside them: the notice's title on the dialog board, a host note's
// text on its plate between the heart and the border.
#include <gtest/gtest.h>

#include "HostToast.h"
#include "NoticeDialog.h"
#include "Utils.h"
#include "engine/Engine.h"
#include "game/picture_geometry.h"
#include "hosts/driver/GameDriver.h"

namespace {

using geometry::boxOf;

eng::LabelTTF* labelSaying(eng::Node* root, const std::string& text) {
    if (auto* l = dynamic_cast<eng::LabelTTF*>(root); l && l->getString() == text) return l;
    for (const auto& c : root->getChildren())
        if (eng::LabelTTF* l = labelSaying(c.get(), text)) return l;
    return nullptr;
}

class BoardsFitTest : public ::testing::Test {
protected:
    BoardsFitTest() {
        hp::DriverOptions options;
        options.language = "en";
        driver = std::make_unique<hp::GameDriver>(options);
        driver->wait(1);
    }
    std::unique_ptr<hp::GameDriver> driver;
};

// The board's top corners carry two small hearts, inside 190 of its centre
// line on either side.
TEST_F(BoardsFitTest, TheNoticeTitleStaysOnItsBoardBetweenItsCornerHearts) {
    const std::string title = Utils::getString("Common", "no_strategy_title");
    NoticeDialog::show(title, Utils::getString("Common", "no_strategy_msg"));
    driver->step();
    eng::LabelTTF* label = labelSaying(driver->runningScene(), title);
    ASSERT_NE(label, nullptr);
    const double centre = eng::Director::getInstance()->getVisibleSize().width / 2;
    const auto box = boxOf(label);
    EXPECT_GE(box.x0, centre - 190) << title;
    EXPECT_LE(box.x1, centre + 190) << title;
}

TEST_F(BoardsFitTest, EveryHostNoteStaysBetweenItsPlatesHeartAndBorder) {
    for (const char* key : {"toast_feedback", "toast_more_games", "toast_forward"}) {
        const std::string text = Utils::getString("Common", key);
        HostToast::show(text);
        eng::Node* plate = driver->runningScene()->getChildByTag(HostToast::kTag);
        ASSERT_NE(plate, nullptr);
        eng::LabelTTF* label = labelSaying(plate, text);
        ASSERT_NE(label, nullptr);
        const auto room = geometry::onScreen(plate, 66, 0, 574, plate->getContentSize().height);
        const auto box = boxOf(label);
        EXPECT_GE(box.x0, room.x0) << text;
        EXPECT_LE(box.x1, room.x1) << text;
    }
}

}  // namespace
