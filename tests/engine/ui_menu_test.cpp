// Menus: which item a touch presses, what a release fires, toggles, images.
#include <string>
#include <vector>

#include "engine/EngineFixture.h"

using namespace eng;

namespace {

// Two image items, a and b, share one menu, and a second touch delegate counts the touches that
// the menu lets through. Each item's callback adds its name to `fired`, or "?" if the sender is
// not the item itself.
class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& cache = SpriteFrameCache::shared();
        // The frames need no texture, as only their names and their 100 by 50 size matter here.
        // They must be in the cache before the items are created, because the items find them by
        // name.
        for (const char* name : {"a.png", "a-sel.png", "b.png", "b-sel.png", "on.png", "off.png"})
            cache.addSpriteFrame(SpriteFrame::create(nullptr, Rect(0, 0, 100, 50)), name);
        // The lambda reads the member `a` when it fires, not when it is made, so the comparison
        // works although `a` is assigned only after create returns.
        a = MenuItemImage::create("a.png", "a-sel.png", [&](Ref* s) { fired.push_back(s == a ? "a" : "?"); });
        b = MenuItemImage::create("b.png", "b-sel.png", [&](Ref* s) { fired.push_back(s == b ? "b" : "?"); });
        a->setPosition(Vec2(200, 200));  // covers x 150..250, y 175..225
        b->setPosition(Vec2(400, 200));
        menu = Menu::create(a, b);
        scene->addChild(menu);
        director->getTouchDispatcher()->addTargetedDelegate(&below, 0, true);
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The cache is shared by the whole process, so without this the frames would still be
        // there for later tests.
        SpriteFrameCache::shared().removeAll();
    }

    // Accepts every touch that reaches it, so `began` stays 0 when the menu took the touch and
    // becomes 1 when the menu passed it on.
    struct Below : TargetedTouchDelegate {
        bool onTouchBegan(Touch*) override {
            ++began;
            return true;
        }
        int began = 0;
    } below;

    // These pointers own nothing: the scene holds the menu and the menu holds its items. A test
    // that takes the menu out of the scene must retain it if it uses these afterwards.
    MenuItemImage* a = nullptr;
    MenuItemImage* b = nullptr;
    Menu* menu = nullptr;
    std::vector<std::string> fired;
};

TEST_F(MenuTest, ReleaseFiresTheItemUnderTheFinger) {
    struct Step {
        TouchPhase phase;
        Vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> fired;
    };
    // Item b covers x 350 to 450 and y 175 to 225, so the first two points are inside their items
    // and `off` is outside both.
    const Vec2 onA(210, 190), onB(390, 210), off(300, 400);
    // The item under the release point decides what fires, even if no move was reported before it,
    // and it need not be the item first pressed. The edge case presses one corner of a and
    // releases on the opposite one, so the borders count as inside.
    const Case cases[] = {
        {"press and release on a", {{TouchPhase::Began, onA}, {TouchPhase::Ended, onA}}, {"a"}},
        {"slide off and release",
         {{TouchPhase::Began, onA}, {TouchPhase::Moved, off}, {TouchPhase::Ended, off}},
         {}},
        {"release off without a move", {{TouchPhase::Began, onA}, {TouchPhase::Ended, off}}, {}},
        {"slide off and back",
         {{TouchPhase::Began, onA},
          {TouchPhase::Moved, off},
          {TouchPhase::Moved, onA},
          {TouchPhase::Ended, onA}},
         {"a"}},
        {"slide onto b",
         {{TouchPhase::Began, onA}, {TouchPhase::Moved, onB}, {TouchPhase::Ended, onB}},
         {"b"}},
        {"cancelled on a", {{TouchPhase::Began, onA}, {TouchPhase::Cancelled, onA}}, {}},
        {"edge of a", {{TouchPhase::Began, Vec2(150, 175)}, {TouchPhase::Ended, Vec2(250, 225)}}, {"a"}},
    };
    // Every sequence ends in a release or a cancel, so touch id 1 can be used again. Whatever
    // fired, no item may stay selected.
    for (const Case& c : cases) {
        fired.clear();
        for (const Step& s : c.steps) touch(s.phase, 1, s.at.x, s.at.y);
        EXPECT_EQ(fired, c.fired) << c.name;
        EXPECT_FALSE(a->isSelected()) << c.name;
        EXPECT_FALSE(b->isSelected()) << c.name;
        EXPECT_EQ(below.began, 0) << c.name;  // the menu swallowed it
    }
}

TEST_F(MenuTest, PressedItemShowsItsSelectedImageWhileTheFingerStaysOnIt) {
    touch(TouchPhase::Began, 1, 200, 200);
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(a->currentFrameName(), "a-sel.png");
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    EXPECT_FALSE(a->getNormalImage()->isVisible());
    // x 400 is on b, so one move both releases a and presses b.
    touch(TouchPhase::Moved, 1, 400, 200);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(a->currentFrameName(), "a.png");
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), b);
    touch(TouchPhase::Moved, 1, 300, 400);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    touch(TouchPhase::Ended, 1, 300, 400);
}

// The menu must refuse a touch at its start if no usable item is under it, or the delegate below
// would never see it.
TEST_F(MenuTest, TouchesThatPressNothingPassThrough) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        Vec2 at;
    };
    // x 300 lies in the gap between a, which ends at 250, and b, which starts at 350. In the
    // hidden parent case the menu's own flag is still set, so the menu has to look at its
    // ancestors as well.
    const Case cases[] = {
        {"between items", [] {}, {300, 200}},
        {"disabled item", [this] { a->setEnabled(false); }, {200, 200}},
        {"hidden item", [this] { a->setVisible(false); }, {200, 200}},
        {"disabled menu", [this] { menu->setEnabled(false); }, {200, 200}},
        {"hidden menu", [this] { menu->setVisible(false); }, {200, 200}},
        {"hidden parent", [this] { scene->setVisible(false); }, {200, 200}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fully enabled and visible tree. Otherwise the item disabled by
        // one case would make the following ones pass for the wrong reason.
        for (MenuItem* i : {static_cast<MenuItem*>(a), static_cast<MenuItem*>(b)}) {
            i->setEnabled(true);
            i->setVisible(true);
        }
        menu->setEnabled(true);
        menu->setVisible(true);
        scene->setVisible(true);
        below.began = 0;
        fired.clear();
        c.setup();
        touch(TouchPhase::Began, 1, c.at.x, c.at.y);
        touch(TouchPhase::Ended, 1, c.at.x, c.at.y);
        EXPECT_EQ(below.began, 1) << c.name;
        EXPECT_TRUE(fired.empty()) << c.name;
    }
}

TEST_F(MenuTest, ItemsAreHitInTheMenusSpace) {
    Layer* holder = Layer::create();
    holder->setPosition(Vec2(1000, 0));
    // Removing the menu may drop its last reference, so it is retained until the new parent holds
    // it.
    menu->retain();
    menu->removeFromParent();
    holder->addChild(menu);
    menu->release();
    scene->addChild(holder);
    // With the holder at x 1000, this touch is at x -800 in the menu's space and misses. The touch
    // at 1200 becomes 200 there, the centre of a.
    touch(TouchPhase::Began, 1, 200, 200);
    touch(TouchPhase::Ended, 1, 200, 200);
    EXPECT_TRUE(fired.empty());
    touch(TouchPhase::Began, 2, 1200, 200);
    touch(TouchPhase::Ended, 2, 1200, 200);
    EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
}

TEST_F(MenuTest, AHandlerMayRemoveTheMenuItFiresFrom) {
    // The handler goes on using its captures after removing the menu, so the item and its callback
    // have to stay alive until it returns.
    a->setCallback([&](Ref*) {
        menu->removeFromParent();
        fired.push_back("removed");
    });
    frames(1);  // only the scene holds the menu now
    touch(TouchPhase::Began, 1, 200, 200);
    touch(TouchPhase::Ended, 1, 200, 200);
    EXPECT_EQ(fired, (std::vector<std::string>{"removed"}));
    frames(1);
    // The removed menu must no longer receive touches, so this one reaches the delegate below.
    // `menu` and `a` may be gone by now and are not used again.
    touch(TouchPhase::Began, 2, 200, 200);
    EXPECT_EQ(below.began, 1);
}

TEST_F(MenuTest, AnOwnerCanHandTouchesToTheMenuDirectly) {
    // Dialogs take touches first and pass them on themselves.
    Touch* t = Touch::create(9, Vec2(200, 200));
    EXPECT_TRUE(menu->onTouchBegan(t));
    // No move is passed on, so the release has to find the item from the touch's new position,
    // which is still inside a.
    t->moveTo(Vec2(205, 205));
    menu->onTouchEnded(t);
    EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
    Touch* miss = Touch::create(10, Vec2(10, 10));
    // The false result tells the owner that the menu did not take the touch.
    EXPECT_FALSE(menu->onTouchBegan(miss));
}

TEST_F(MenuTest, ToggleFlipsBeforeItsCallBackAndShowsItsCurrentItem) {
    std::vector<unsigned> seen;
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::create(
        [&](Ref* s) { seen.push_back(static_cast<MenuItemToggle*>(s)->getSelectedIndex()); },
        {MenuItemImage::create("on.png", "on.png", nullptr),
         MenuItemImage::create("off.png", "off.png", nullptr)});
    // Setting the index directly does not run the callback: `seen` ends up with entries for the
    // two taps only.
    toggle->setSelectedIndex(1);
    toggle->setPosition(Vec2(600, 300));
    menu->addChild(toggle);
    EXPECT_EQ(toggle->currentFrameName(), "off.png");
    EXPECT_EQ(toggle->getContentSize(), Size(100, 50));
    touch(TouchPhase::Began, 1, 600, 300);
    touch(TouchPhase::Ended, 1, 600, 300);
    touch(TouchPhase::Began, 2, 620, 310);
    touch(TouchPhase::Ended, 2, 620, 310);
    // Starting from index 1, the first tap wraps round to 0 and the second goes to 1. The callback
    // reads the index after the flip; before it, the values would be 1 and 0.
    EXPECT_EQ(seen, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(toggle->currentFrameName(), "off.png");
    EXPECT_EQ(toggle->getChildrenCount(), 1u);  // only the current item is shown
    toggle->setSelectedIndex(7);                // out of range: ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
}

TEST_F(MenuTest, OpacityAndColourReachTheImages) {
    a->setOpacity(0);
    // Both images must change, not just the one showing, or the item would jump in opacity when
    // pressed.
    EXPECT_EQ(a->getNormalImage()->getOpacity(), 0);
    EXPECT_EQ(a->getSelectedImage()->getOpacity(), 0);
    a->runAction(FadeIn::create(0.5f));
    // The 30 frames have to cover the whole half-second fade, so that the opacity ends at exactly
    // 255.
    frames(30);
    EXPECT_EQ(a->getNormalImage()->getOpacity(), 255);
    EXPECT_EQ(a->getSelectedImage()->getOpacity(), 255);
    a->setColor(Color3B(1, 2, 3));
    EXPECT_EQ(a->getSelectedImage()->getColor(), Color3B(1, 2, 3));
    auto* toggle = MenuItemToggle::create(nullptr, {MenuItemImage::create("on.png", "", nullptr),
                                                    MenuItemImage::create("off.png", "", nullptr)});
    toggle->setOpacity(40);
    // A toggle has only its current item as a child, so passing opacity to children alone would
    // miss the others. It has to go through the list of sub items.
    auto* second = static_cast<MenuItemSprite*>(toggle->getSubItems()[1].get());
    EXPECT_EQ(second->getNormalImage()->getOpacity(), 40);
}

TEST_F(MenuTest, AnItemWithAMissingFrameExistsButIsNeverHit) {
    std::vector<std::string> lines;
    // The sink is in place only while the item is created, so the lines collected are those that
    // creation logs.
    setLogSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
    bool activated = false;
    auto* ghost = MenuItemImage::create("nowhere.png", "", [&](Ref*) { activated = true; });
    setLogSink(nullptr);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getContentSize(), Size());
    EXPECT_EQ(ghost->currentFrameName(), "nowhere.png");
    bool named = false;
    for (auto& l : lines) named = named || l.find("nowhere.png") != std::string::npos;
    EXPECT_TRUE(named);
    ghost->setPosition(Vec2(700, 500));
    menu->addChild(ghost);
    // The touch is exactly at the item's position. As borders count as inside, a box of zero size
    // could still contain this point, so an empty item has to be ruled out separately.
    touch(TouchPhase::Began, 1, 700, 500);
    touch(TouchPhase::Ended, 1, 700, 500);
    EXPECT_FALSE(activated);
    EXPECT_EQ(below.began, 1);
    // Only touches are kept from the item; activating it directly still runs its callback.
    ghost->activate();
    EXPECT_TRUE(activated);
}

TEST_F(MenuTest, LeavingTheStageDropsAPress) {
    touch(TouchPhase::Began, 1, 200, 200);
    // Keeps the menu and its items alive after the removal, so that a can still be checked.
    menu->retain();
    menu->removeFromParent();
    EXPECT_FALSE(a->isSelected());
    // The release belongs to the press that began before the removal, and must fire nothing.
    touch(TouchPhase::Ended, 1, 200, 200);
    EXPECT_TRUE(fired.empty());
    menu->release();
}

}  // namespace
