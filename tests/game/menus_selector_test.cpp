/*
 * Plays the level selector through taps, drags and counted frames, then checks its pages, covers,
 * dots, sounds and host requests. The fixture's open() stores the level tags, runs the scene,
 * keeps its scroll view in `view` and drops the sounds and requests of the entry, so a test sees
 * what its own input caused. A swipe picks the target page on release, the snap then runs over the
 * following frames, and its arrival plays a sound, moves the marker and, the first time on page 1,
 * makes the heart flash.
 */
#include "GameScrollView.h"
#include "LevelItemNode.h"
#include "LevelSelectorScene.h"
#include "MainScene.h"
#include "menus_fixture.h"

using namespace eng;

namespace {
const Vec2 kCentre(670, 320);
const Vec2 kEmptySpot(120, 470);  // between covers, clear of the buttons

// Entry i is shown on page i + 1, since page 0 holds the covers: three entries make four pages,
// and "Version 1" lands on page 2.
Array* versions(int n) {
    Array* list = Array::create();
    for (int i = 0; i < n; ++i) {
        Dictionary* d = Dictionary::create();
        d->setObject(String::create("Version " + std::to_string(i)), "name");
        d->setObject(String::create("http://example.org/v" + std::to_string(i)), "url");
        list->addObject(d);
    }
    return list;
}
}  // namespace

class SelectorTest : public MenusTest {
protected:
    // The tags go in before the scene is built, because the opening page and the locks depend on
    // them. GameConfig values a test needs have to be set before this call too.
    LevelSelectorScene* open(int currentTag = 2, int lastTag = 2) {
        LevelControler::shareControler()->setCurrentLevelTag(currentTag);
        LevelControler::shareControler()->setLastLevelTag(lastTag);
        run(LevelSelectorScene::scene());
        auto* s = contentAs<LevelSelectorScene>();
        view = s->getScrollView();
        takeEffects();
        takeRequests();
        return s;
    }
    // Empties the whole list of recorded effects, so a second call counts what played since the
    // first, and a check of other sounds has to come before it.
    int touchMoves() {
        auto effects = takeEffects();
        return static_cast<int>(std::count(effects.begin(), effects.end(), "touchmove.mp3"));
    }
    // A marker resting on a dot gives about (1.1, 0.3), not zero. With two pages the order is
    // mirrored: page 0 puts it on dot 1, page 1 on dot 0.
    Vec2 markerOffsetFromDot(LevelSelectorScene* s, int dot) {
        return s->getPageMarker()->getPosition() - s->getDot(dot)->getPosition();
    }
    void swipeBy(float dx) { drag(kEmptySpot, kEmptySpot + Vec2(dx, 0)); }
    LevelItemNode* cover(int tag) {
        return dynamic_cast<LevelItemNode*>(view->getPage(0)->getChildByTag(tag));
    }

    // Borrowed from the running scene; after director->reset() it must not be used until open()
    // has set it again.
    GameScrollView* view = nullptr;
};

TEST_F(SelectorTest, EmptyListGivesTwoPagesTwoDotsAndThePlaceholderPage) {
    LevelSelectorScene* s = open();
    EXPECT_EQ(view->getPageCount(), 2);
    EXPECT_EQ(view->getCurPage(), 0);
    ASSERT_NE(s->getDot(0), nullptr);
    ASSERT_NE(s->getDot(1), nullptr);
    EXPECT_EQ(s->getDot(2), nullptr);
    // Dots stand 70 apart and centred on 670: two at 635 and 705, three at 600, 670 and 740.
    EXPECT_FLOAT_EQ(s->getDot(0)->getPositionX(), 670 - 35);
    EXPECT_FLOAT_EQ(s->getDot(1)->getPositionX(), 670 + 35);
    EXPECT_FLOAT_EQ(s->getDot(0)->getPositionY(), 640 - 50);
    // Page 0 shows: the marker sits on dot 1.
    EXPECT_NEAR(markerOffsetFromDot(s, 1).x, 1.1, 1e-4);
    EXPECT_NEAR(markerOffsetFromDot(s, 1).y, 0.3, 1e-4);
    EXPECT_EQ(s->getPageMarker()->getColor(), Color3B(188, 52, 64));
    Node* page1 = view->getPage(1);
    EXPECT_NE(findFrame(page1, "shop_bg.png"), nullptr);
    EXPECT_NE(findFrame(page1, "word-1.png"), nullptr);
    EXPECT_EQ(view->getPage(0)->getChildrenCount(), 24u);
    EXPECT_EQ(view->getPage(0)->getContentSize(), Size(200, 140));
}

// Tag 25 is one past the last level, the state a win of level 24 leaves behind. Page p rests at x
// = -1340 * p, hence -1340 here.
TEST_F(SelectorTest, EndingTagOpensOnPageOneWithTheMarkerOnDotZero) {
    LevelSelectorScene* s = open(25, 25);
    EXPECT_EQ(view->getCurPage(), 1);
    EXPECT_EQ(view->getContentOffset(), Vec2(-1340, 0));
    EXPECT_NEAR(markerOffsetFromDot(s, 0).x, 1.1, 1e-4);
    frames(60);
    EXPECT_EQ(touchMoves(), 0);  // setCurPage announces nothing
}

// A level is open up to and including the furthest tag: with 5, covers 1 to 5 hold one picture and
// 6 to 24 a second one, the lock. The current tag, 2 here, has no say in the locks or in the sway.
TEST_F(SelectorTest, LocksFollowTheFurthestLevelWhichSways) {
    open(2, 5);
    frames(30);
    for (int tag = 1; tag <= 24; ++tag) {
        SCOPED_TRACE(tag);
        LevelItemNode* item = cover(tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getLevelTag(), tag);
        EXPECT_EQ(item->getIsLock(), tag > 5);
        EXPECT_EQ(LevelSelectorScene::coverPosition(tag), item->getPosition());
        Node* batch = item->getLevelImageactors();
        EXPECT_EQ(batch->getZOrder(), 2);
        const int expectedChildren = tag > 5 ? 2 : 1;
        ASSERT_EQ(batch->getChildrenCount(), static_cast<size_t>(expectedChildren));
        Node* coverSprite = findFrame(batch, LevelControler::shareControler()->getSceneCoverByTag(tag));
        ASSERT_NE(coverSprite, nullptr);
        EXPECT_EQ(coverSprite->numberOfRunningActions() > 0, tag == 5);
        if (tag != 5) {
            EXPECT_FLOAT_EQ(coverSprite->getScale(), 0.92f);
        }
    }
    // The tags sit at the ends of each range: 6 and 9 share one lock picture, 10 and 24 the next,
    // so the change falls between 9 and 10.
    struct LockCase {
        int tag;
        const char* frame;
    } locks[] = {{6, "lock-2.png"}, {9, "lock-2.png"}, {10, "lock-3.png"}, {24, "lock-3.png"}};
    for (const auto& c : locks) EXPECT_NE(findFrame(cover(c.tag), c.frame), nullptr) << c.tag;
    EXPECT_STREQ(LevelItemNode::lockFrameFor(1), "lock-1.png");
}

TEST_F(SelectorTest, FurthestCoverSwaysBetweenTenAndMinusTenDegrees) {
    open(2, 3);
    Node* sprite = findFrame(cover(3), "3.png");
    seconds(1.2);
    EXPECT_NEAR(sprite->getRotation(), 10, 0.5);
    seconds(1.2);
    EXPECT_NEAR(sprite->getRotation(), -10, 0.5);
    seconds(0.3);  // scale reaches 0.96 at 2.7 s
    EXPECT_NEAR(sprite->getScale(), 0.96, 0.01);
}

// The touch area is wider than the picture: half of a 126 x 100 cover at scale 0.92 is about 58 x
// 46, yet a tap 95 right of and 65 above the centre of cover 2 still starts the level.
TEST_F(SelectorTest, TapsStartOpenLevelsClickOnLockedOnesAndIgnoreGaps) {
    open(2, 2);
    // Between covers: nothing at all.
    tap(kEmptySpot);
    frames(1);
    EXPECT_TRUE(takeEffects().empty());
    EXPECT_EQ(contentAs<LevelSelectorScene>()->getTappedNode(), nullptr);
    // A locked cover: the click and nothing else.
    tap(kCentre + LevelSelectorScene::coverPosition(3));
    frames(1);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"common_click3.mp3"});
    ASSERT_NE(contentAs<LevelSelectorScene>(), nullptr);
    EXPECT_EQ(contentAs<LevelSelectorScene>()->getTappedNode()->getTag(), 3);
    // An open cover starts its level at once.
    tap(kCentre + LevelSelectorScene::coverPosition(2) + Vec2(95, 65));  // near the corner of the cover
    frames(1);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"common_click3.mp3"});
    ASSERT_NE(content(), nullptr);
    EXPECT_EQ(dynamic_cast<TransitionScene*>(director->getRunningScene()), nullptr);
    EXPECT_NE(content()->getClassName(), "LevelSelectorScene");
}

TEST_F(SelectorTest, SwipeThresholdIsOneFifthOfTheViewAndNeverMovesTwoPages) {
    // A fifth of 1340 is 268, and the drag has to exceed it: -268 falls back, -269 turns the page.
    // Drags to the right from page 0 have no page to go to, so they snap back without a sound
    // whatever their length.
    struct Case {
        float dx;
        int page;
        int touchMoves;
    } cases[] = {{-268, 0, 0},
                 {-269, 1, 1},
                 {-1300, 1, 1},
                 {268, 0, 0},
                 {400, 0, 0},
                 // Far off the screen (a host's synthetic touch): still one page, the way it points.
                 {3e9f, 0, 0},
                 {-3e9f, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        director->reset();
        GameConfig::shareConfig()->setMoreVersion(versions(3));  // four pages
        open();
        swipeBy(c.dx);
        EXPECT_EQ(view->getCurPage(), c.page);
        seconds(2.5);  // the longest snap goes across the four pages: 4 x 1340 / 2500 s
        EXPECT_NEAR(view->getContentOffset().x, -1340.0f * c.page, 0.01);
        EXPECT_EQ(view->getContentOffset().y, 0);
        EXPECT_EQ(touchMoves(), c.touchMoves);
    }
}

// A drag of 400 passes the threshold of 268, but two pages leave nothing after page 1, so the view
// returns there. The scene opened on page 1 rather than arriving by a snap, so neither the sound
// nor the heart flash has been triggered.
TEST_F(SelectorTest, SnapBackOnTheLastPageSendsNoScrollEnd) {
    LevelSelectorScene* s = open(25, 25);
    swipeBy(-400);
    seconds(1.0);
    EXPECT_EQ(view->getCurPage(), 1);
    EXPECT_EQ(view->getContentOffset(), Vec2(-1340, 0));
    EXPECT_EQ(touchMoves(), 0);
    EXPECT_EQ(s->getHeartFlash(), nullptr);
}

TEST_F(SelectorTest, SnapTakesDistanceOverSpeedThenAnnouncesTheNewPage) {
    LevelSelectorScene* s = open();
    view->scrollToPage(1);  // a full page: 1340 / 2500 = 0.536 s
    frames(32);             // 0.533 s
    EXPECT_EQ(touchMoves(), 0);
    EXPECT_GT(view->getContentOffset().x, -1340);
    // The arrival shows on the first frame past the duration: 32 / 60 = 0.533 s is short of 0.536
    // s, 33 / 60 = 0.55 s is beyond it.
    frames(1);
    EXPECT_EQ(touchMoves(), 1);
    EXPECT_NEAR(view->getContentOffset().x, -1340, 0.01);
    EXPECT_NEAR(markerOffsetFromDot(s, 0).x, 1.1, 1e-4);

    // From a drag of 400 the rest is 940 points: 0.376 s.
    view->scrollToPage(0);
    seconds(1.0);
    takeEffects();
    drag(kEmptySpot, kEmptySpot + Vec2(-400, 0));
    frames(22);  // 0.367 s
    EXPECT_EQ(touchMoves(), 0);
    frames(1);
    EXPECT_EQ(touchMoves(), 1);
}

TEST_F(SelectorTest, HeartFlashIsMadeOnceOnTheFirstArrivalAtPageOne) {
    open();
    swipeBy(-400);
    // The arrival comes 23 frames after the release (940 / 2500 = 0.376 s), which leaves about
    // 0.617 s of this second, just under the flash's 0.625 s delay. A longer wait here would break
    // the check for 0 percent below.
    seconds(1.0);
    auto* s = contentAs<LevelSelectorScene>();
    ProgressTimer* flash = s->getHeartFlash();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->getParent(), view->getPage(1));
    EXPECT_EQ(flash->getZOrder(), 2);
    EXPECT_EQ(flash->getPosition(), Vec2(-1, 0));
    EXPECT_TRUE(flash->getSprite()->isFrameDisplayed("heardflash.png"));
    EXPECT_EQ(flash->getPercentage(), 0);  // still in its 0.625 s delay
    seconds(5.1);
    EXPECT_NEAR(flash->getPercentage(), 100, 0.01);

    swipeBy(400);
    seconds(1.0);
    EXPECT_EQ(view->getCurPage(), 0);
    EXPECT_NEAR(markerOffsetFromDot(s, 1).x, 1.1, 1e-4);
    swipeBy(-400);
    seconds(1.0);
    EXPECT_EQ(s->getHeartFlash(), flash);
    int flashes = 0;
    for (const auto& c : view->getPage(1)->getChildren())
        flashes += dynamic_cast<ProgressTimer*>(c.get()) != nullptr;
    EXPECT_EQ(flashes, 1);
}

// A tap while a snap still runs counts as a swipe; when the new snap heads for
// the page that is already current, the interrupted snap's arrival must still
// be announced, or the marker stays on the page that was left.
TEST_F(SelectorTest, TapDuringASnapStillAnnouncesTheArrival) {
    LevelSelectorScene* s = open(25, 25);
    // 300 passes the threshold, leaving 1040 points or 0.416 s to go. Six frames cover 250 of
    // them, so the tap lands with about 790 still ahead.
    swipeBy(300);  // back towards page 0
    EXPECT_EQ(view->getCurPage(), 0);
    frames(6);
    tap(kEmptySpot);
    seconds(1.0);
    EXPECT_EQ(view->getCurPage(), 0);
    EXPECT_NEAR(view->getContentOffset().x, 0, 0.01);
    EXPECT_EQ(touchMoves(), 1);
    EXPECT_NEAR(markerOffsetFromDot(s, 1).x, 1.1, 1e-4);
    EXPECT_NE(contentAs<LevelSelectorScene>(), nullptr);  // the tap started nothing
}

// Listed versions take the pages from 1 on in place of the placeholder. The hidden flag keeps the
// page count, 3 for two entries, but page 1 shows the placeholder word again and no version
// picture.
TEST_F(SelectorTest, MoreVersionPagesAndTheHiddenFlag) {
    GameConfig::shareConfig()->setMoreVersion(versions(2));
    LevelSelectorScene* s = open();
    EXPECT_EQ(view->getPageCount(), 3);
    EXPECT_FLOAT_EQ(s->getDot(0)->getPositionX(), 670 - 70);
    EXPECT_FLOAT_EQ(s->getDot(2)->getPositionX(), 670 + 70);
    Node* page2 = view->getPage(2);
    Node* picture = page2->getChildByTag(10001);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(dynamic_cast<Sprite*>(picture)->isFrameDisplayed("more-version.png"));
    bool labelled = false;
    for (const auto& c : page2->getChildren())
        if (auto* l = dynamic_cast<LabelTTF*>(c.get()))
            labelled = l->getString() == "Version 1" && l->getFontName() == "fzktjt.ttf";
    EXPECT_TRUE(labelled);

    view->setCurPage(2);
    frames(1);
    tap(kCentre + Vec2(-5, 0));
    EXPECT_EQ(takeRequests(),
              std::vector<std::string>{
                  R"({"group":"about", "func":"forward", "attr":{"url":"http://example.org/v1"}})"});
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"common_click3.mp3"});

    director->reset();
    GameConfig::shareConfig()->setMoreVersion(versions(2));
    GameConfig::shareConfig()->setIsHidden(true);
    open();
    EXPECT_EQ(view->getPageCount(), 3);
    EXPECT_NE(findFrame(view->getPage(1), "word-1.png"), nullptr);
    EXPECT_EQ(findFrame(view->getPage(1), "more-version.png"), nullptr);
}

// The button shows when other games are allowed and the hidden flag is off; hidden wins over
// allowed, as the second case has both set and expects nothing.
TEST_F(SelectorTest, RecommendButtonHiddenUnlessAllowedAndTheBannerRequests) {
    struct Case {
        bool hidden, otherMoreGame, shown;
    } cases[] = {{false, false, false}, {true, true, false}, {false, true, true}};
    for (const auto& c : cases) {
        director->reset();
        GameConfig::shareConfig()->setIsHidden(c.hidden);
        GameConfig::shareConfig()->setIsOtherMoreGame(c.otherMoreGame);
        open();
        Node* plate = findFrame(content(), "button_bg.png");
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->isVisible(), c.shown);
        EXPECT_EQ(findFrame(content(), "recommend-1.png")->getParent()->isVisible(), c.shown);
    }
    // Back key: home through a slide from the top; leaving hides the banner.
    director->getInputBroadcaster()->backKey();
    frames(1);
    ASSERT_NE(dynamic_cast<TransitionScene*>(director->getRunningScene()), nullptr);
    seconds(0.6);
    EXPECT_NE(contentAs<MainScene>(), nullptr);
    auto requests = takeRequests();
    EXPECT_FALSE(requests.empty());
    for (const auto& r : requests)
        if (r.find("Banner") != std::string::npos) {
            EXPECT_EQ(r, R"({"group":"ad", "func":"closeAdBanner", "attr":{}})");
        }
}
