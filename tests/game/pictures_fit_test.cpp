// Pictures that share the screen with others leave them room: no cover of the
// level selector hides another's number or a page dot, and none runs off the
// screen, on the narrowest, the design and the widest screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelControler.h"
#include "LevelItemNode.h"
#include "LevelSelectorScene.h"
#include "engine/Engine.h"
#include "hosts/driver/GameDriver.h"
#include "picture_geometry.h"

namespace {

using namespace geometry;

// A cover as drawn at rest (the furthest level's cover sways about that): its
// solid picture and its number's badge (33 x 33 in the outer top corner of its
// 126 x 100: the left one on the heart's left half, the right one on its right).
struct Cover {
    int tag;
    ScreenRect picture, number;
};

Cover coverAtRest(LevelItemNode* item) {
    const std::string frame = LevelControler::shareControler()->getSceneCoverByTag(item->getLevelTag());
    eng::RefPtr<eng::Sprite> still(eng::Sprite::createWithSpriteFrameName(frame));
    still->setScale(0.92f);
    still->setPosition(item->convertToWorldSpace(eng::Vec2()));
    const double left = LevelSelectorScene::coverPosition(item->getLevelTag()).x > 0 ? 93 : 1;
    return {item->getLevelTag(), solidOf(still.get()), onScreen(still.get(), left, 67, left + 32, 99)};
}

class SelectorCovers : public ::testing::TestWithParam<int> {};

TEST_P(SelectorCovers, NeitherHideEachOtherNorThePageDotsNorLeaveTheScreen) {
    hp::DriverOptions options;
    options.width = GetParam();
    options.render = false;
    hp::GameDriver driver(options);
    driver.wait(7.5);
    driver.tap(eng::Vec2(GetParam() / 2.0f, 160));  // play, under the middle of the window
    driver.wait(2.5);
    auto* selector = dynamic_cast<LevelSelectorScene*>(driver.content());
    ASSERT_NE(selector, nullptr);
    eng::Node* page = selector->getScrollView()->getPage(0);
    ASSERT_NE(page, nullptr);

    std::vector<Cover> covers;
    for (int tag = 1; tag <= 24; ++tag) {
        auto* item = dynamic_cast<LevelItemNode*>(page->getChildByTag(tag));
        ASSERT_NE(item, nullptr) << tag;
        covers.push_back(coverAtRest(item));
    }
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const ScreenRect screen{0, 0, win.width, win.height};
    std::vector<ScreenRect> dots;
    for (int i = 0; i < selector->getScrollView()->getPageCount(); ++i)
        if (auto* dot = dynamic_cast<eng::Sprite*>(selector->getChildByTag(i))) dots.push_back(solidOf(dot));
    ASSERT_EQ(dots.size(), 2u);

    for (const Cover& c : covers) {
        const ScreenRect& box = c.picture;
        EXPECT_TRUE(box.inside(screen)) << "cover " << c.tag << " runs off the screen: (" << box.x0 << ","
                                        << box.y0 << ")-(" << box.x1 << "," << box.y1 << ")";
        for (const Cover& other : covers) {
            if (other.tag == c.tag) continue;
            EXPECT_FALSE(other.picture.meets(c.number))
                << "cover " << other.tag << " meets the number of " << c.tag;
        }
        for (const ScreenRect& dot : dots)
            EXPECT_FALSE(box.meets(dot)) << "cover " << c.tag << " hides a page dot";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SelectorCovers, ::testing::Values(1138, 1340, 1493));

}  // namespace
