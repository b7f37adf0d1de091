/*
 * Builds the scrolling level selector and turns taps into a level, an extra version or another
 * screen. init makes the scroll view with this layer as its delegate; page contents, taps and the
 * end of a scroll then arrive through the scrollView methods. Page 0 holds the level covers, and
 * later pages show the entries of the configuration's list. The tag of a page's child says what a
 * tap on it means: 1 to 24 is a level, 10000 and up an entry of the list, and 0 or less is
 * ignored.
 */
#include "LevelSelectorScene.h"

#include "CommonInterface.h"
#include "GameConfig.h"
#include "LevelControler.h"
#include "LevelItemNode.h"
#include "MainScene.h"
#include "VoiceUtil.h"
#include "engine/Engine.h"

using namespace eng;

namespace {
constexpr const char* kClick = "common_click3.mp3";
constexpr float kDotSpacing = 70.0f;
constexpr float kPrefetchDelay = 0.5f;  // seconds after the page settles
const Vec2 kMarkerNudge(1.1f, 0.3f);

// Offsets from the page centre, with level tag t at index t - 1. Tags 1 to 9 form the inner heart
// and 10 to 24 the outer one, so changing the order here moves levels about.
const Vec2 kCoverPositions[LevelSelectorScene::kLevelsPerPage] = {
    {0, -20},  {-78, 82},   {-211, 131}, {-176, 7},   {-72, -117}, {72, -117}, {176, 7},     {211, 131},
    {78, 82},  {-64, 202},  {-186, 248}, {-322, 234}, {-355, 113}, {-308, -5}, {-219, -123}, {-127, -218},
    {0, -268}, {127, -218}, {219, -123}, {308, -5},   {355, 113},  {322, 234}, {186, 248},   {64, 202},
};

int moreVersionCount() {
    Array* list = GameConfig::shareConfig()->getMoreVersion();
    return list ? static_cast<int>(list->count()) : 0;
}
}  // namespace

Vec2 LevelSelectorScene::coverPosition(int levelTag) {
    if (levelTag < 1 || levelTag > kLevelsPerPage) return Vec2();
    return kCoverPositions[levelTag - 1];
}

Scene* LevelSelectorScene::scene() {
    Scene* s = Scene::create();
    if (auto* layer = create()) s->addChild(layer);
    return s;
}

LevelSelectorScene* LevelSelectorScene::create() {
    return makeAutoreleased<LevelSelectorScene>();
}

bool LevelSelectorScene::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);

    GameConfig* config = GameConfig::shareConfig();
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;
    const Vec2 centre(W / 2, H / 2);

    // There is at least one extra page even when the list is missing or empty: no entries give 1 +
    // 1 = 2 pages, three entries give 4.
    const int pageCount = std::max(moreVersionCount(), 1) + 1;
    scrollView_ = GameScrollView::create();
    scrollView_->setDirection(ScrollView::Direction::Horizontal);
    scrollView_->createContainer(this, pageCount, win);
    scrollView_->setPosition(0, 0);
    scrollView_->setViewSize(win);
    addChild(scrollView_, 1);

    // Tags 1 to 24 give page 0, as (24 - 1) / 24 is 0, and the ending tag 25 gives page 1. A
    // stored 0 also gives page 0, because -1 / 24 is cut towards zero.
    const int page = (LevelControler::shareControler()->getCurrentLevelTag() - 1) / kLevelsPerPage;
    scrollView_->setCurPage(page);

    Sprite* bg = Sprite::createWithSpriteFrameName("start_bg.png");
    // The background is added after the scroll view but at the default depth, so the scroll view
    // at depth 1 stays in front of it.
    bg->setPosition(centre);
    addChild(bg);

    Sprite* light = Sprite::createWithSpriteFrameName("lightOn.png");
    light->setPosition(centre + Vec2(0, 242));
    light->setOpacity(0);
    addChild(light, 0);
    light->runAction(Sequence::create(DelayTime::create(2.0f), FadeIn::create(0.1f), Blink::create(0.3f, 2)));

    Sprite* leftPlate = Sprite::createWithSpriteFrameName("button_bg_2.png");
    // The plates and buttons start below the bottom edge; slideIn brings them up further down.
    leftPlate->setPosition(W / 2 - 347, -leftPlate->getContentSize().height / 2);
    addChild(leftPlate, 0);

    auto* home = MenuItemImage::create("s-all-apss-home-1.png", "s-all-apss-home-2.png",
                                       [this](Ref* s) { backItemCall(s); });
    home->setPosition(W / 2 - 347, -home->getContentSize().height / 2 - 20);

    // Hidden recommend parts are still made and moved, only not shown, so the code below needs no
    // null checks. The plate and its button share this one flag and cannot disagree.
    const bool hideRecommend = config->getIsHidden() || !config->getIsOtherMoreGame();
    Sprite* rightPlate = Sprite::createWithSpriteFrameName("button_bg.png");
    rightPlate->setPosition(W / 2 + 347, -rightPlate->getContentSize().height / 2);
    rightPlate->setVisible(!hideRecommend);
    addChild(rightPlate, 0);

    auto* recommend =
        MenuItemImage::create("recommend-1.png", "recommend-1.png", [this](Ref* s) { recommendedCall(s); });
    recommend->setPosition(W / 2 + 347, -recommend->getContentSize().height / 2);
    recommend->setVisible(!hideRecommend);

    Menu* menu = Menu::create(home, recommend);
    menu->setPosition(0, 0);
    addChild(menu, 0);

    // The target is an offset from the screen centre. Capturing by reference is fine because the
    // lambda is only called inside init.
    auto slideIn = [&](Node* n, Vec2 rel) {
        n->runAction(EaseElasticOut::create(MoveTo::create(2.0f, centre + rel), 0.3f));
    };
    slideIn(leftPlate, Vec2(-347, -205));
    slideIn(home, Vec2(-347, -269));
    slideIn(rightPlate, Vec2(347, -250));
    slideIn(recommend, Vec2(347, -267));

    for (int i = 0; i < pageCount; ++i) {
        Sprite* dot = Sprite::createWithSpriteFrameName("dot_2.png");
        // Centres the row whatever the page count: two pages give dots at W/2 - 35 and W/2 + 35,
        // three give W/2 - 70, W/2 and W/2 + 70. The loop index is also the tag by which getDot
        // finds a dot.
        dot->setPosition(W / 2 - (pageCount / 2.0f - 0.5f) * kDotSpacing + i * kDotSpacing, H - 50);
        addChild(dot, 0, i);
    }

    pageMarker_ = Sprite::createWithSpriteFrameName("dot_1.png");
    pageMarker_->setColor(Color3B(188, 52, 64));
    addChild(pageMarker_, 0);
    placeMarkerOnDot(page == 0 ? 1 : 0);
    return true;
}

// Without a dot of that tag, the marker stays where it is.
void LevelSelectorScene::placeMarkerOnDot(int dotTag) {
    Node* dot = getDot(dotTag);
    if (dot && pageMarker_) pageMarker_->setPosition(dot->getPosition() + kMarkerNudge);
}

void LevelSelectorScene::onEnter() {
    Layer::onEnter();
    CommonInterface::showBannerAD();
}

void LevelSelectorScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // The banner asked for in onEnter is meant for the transition only. onExit hides it again,
    // which covers leaving before the transition has finished.
    CommonInterface::hideBannerAD();
    if (!AudioEngine::shared()->isBackgroundMusicPlaying())
        VoiceUtil::playBackgroundMusic("merrywing3_bg_music.mp3", true);
    // Once the page has settled, the level most likely tapped next decodes
    // ahead, so that its cover opens it without a wait.
    scheduleOnce(
        "prefetch_furthest",
        [](float) {
            // Read when the timer fires, not when it is set, so the newest last level is the one
            // prefetched.
            LevelControler* levels = LevelControler::shareControler();
            levels->prefetchSceneByTag(levels->getLastLevelTag());
        },
        kPrefetchDelay);
}

void LevelSelectorScene::onExit() {
    CommonInterface::hideBannerAD();
    Layer::onExit();
}

void LevelSelectorScene::scrollViewInitPage(ScrollView*, Node* page, int n) {
    if (n == 0) {
        for (int tag = 1; tag <= kLevelsPerPage; ++tag) {
            LevelItemNode* item = LevelItemNode::create(tag, Size(200, 140));
            // The node tag is what scrollViewClick tests for a hit; the level tag handed to create
            // is what selectedLevel opens. Both hold the same number.
            item->setTag(tag);
            item->setPosition(coverPosition(tag));
            page->addChild(item);
        }
        return;
    }
    GameConfig* config = GameConfig::shareConfig();
    Array* list = config->getMoreVersion();
    // Page 0 is the level page, so page 1 shows entry 0. A missing list, or an entry that is not a
    // dictionary, leaves entry null and leads to the board below.
    auto* entry = list ? dynamic_cast<Dictionary*>(list->objectAtIndex(n - 1)) : nullptr;
    if (config->getIsHidden() || !entry) {
        Sprite* board = Sprite::createWithSpriteFrameName("shop_bg.png");
        board->setPosition(-3.5f, 30);
        page->addChild(board);
        Sprite* words = Sprite::createWithSpriteFrameName("word-1.png");
        words->setPosition(-3.5f, 0);
        page->addChild(words);
        return;
    }
    Sprite* picture = Sprite::createWithSpriteFrameName("more-version.png");
    picture->setPosition(-5, 0);
    // Page 1 gets tag 10000 and page 2 gets 10001; scrollViewClick subtracts the base to get the
    // list index back.
    page->addChild(picture, 0, n + kMoreVersionTagBase - 1);
    const String* name = entry->stringForKey("name");
    // An entry without a name gets an empty label instead of failing.
    LabelTTF* label = LabelTTF::create(name ? name->getString() : std::string(), "fzktjt.ttf", 34);
    label->setPosition(-5, -40);
    label->setScale(0.8f);
    page->addChild(label);
}

void LevelSelectorScene::scrollViewClick(const Vec2&, const Vec2& point, Node* page, int) {
    // Cleared first, so a tap that hits nothing does not leave the node of an earlier tap behind.
    tappedNode_ = nullptr;
    if (!page) return;
    const Size win = Director::getInstance()->getWinSize();
    for (const auto& child : page->getChildren()) {
        if (child->getTag() <= 0) continue;
        const Vec2 p = child->getPosition();
        const Size s = child->getContentSize();
        // Children are placed from the page centre while the tap counts from the corner, hence the
        // half window added. Level 1 at (0, -20), sized 200 by 140, covers W/2 - 100 to W/2 + 100
        // across and H/2 - 90 to H/2 + 50 up.
        const Rect r(p.x - s.width / 2 + win.width / 2, p.y - s.height / 2 + win.height / 2, s.width,
                     s.height);
        if (r.containsPoint(point)) {
            tappedNode_ = child.get();
            // The frames of neighbouring covers overlap, so the first hit in child order wins.
            break;
        }
    }
    if (!tappedNode_) return;

    VoiceUtil::playEffect(kClick);
    const int tag = tappedNode_->getTag();
    if (tag >= kMoreVersionTagBase) {
        const int index = tag - kMoreVersionTagBase;
        // The list is counted again at the tap, in case it has become shorter since the page was
        // built.
        if (index < moreVersionCount()) CommonInterface::goMoreVresion(index);
        return;
    }
    selectedLevel(tappedNode_);
}

void LevelSelectorScene::selectedLevel(Node* node) {
    auto* item = dynamic_cast<LevelItemNode*>(node);
    // A locked cover stops here, after the click has already sounded.
    if (!item || item->getIsLock()) return;
    LevelControler::shareControler()->runSceneByTag(item->getLevelTag());
}

void LevelSelectorScene::scrollViewScrollEnd(Node* page, int index) {
    VoiceUtil::playEffect("touchmove.mp3");
    // The flash is made once, when page 1 is first reached; the kept pointer stops later visits
    // from adding another.
    if (index == 1 && !heartFlash_ && page) {
        heartFlash_ = ProgressTimer::create(Sprite::createWithSpriteFrameName("heardflash.png"));
        heartFlash_->setType(ProgressTimer::Type::Radial);
        heartFlash_->setPosition(-1, 0);
        page->addChild(heartFlash_, 2);
        heartFlash_->runAction(
            Sequence::create(DelayTime::create(0.625f), ProgressFromTo::create(5.0f, 0, 100)));
    }
    placeMarkerOnDot(index == 1 ? 0 : 1);
}

void LevelSelectorScene::backItemCall(Ref*) {
    VoiceUtil::playEffect(kClick);
    Director::getInstance()->replaceScene(TransitionSlideInT(0.5f, MainScene::scene()));
}

void LevelSelectorScene::recommendedCall(Ref*) {
    VoiceUtil::playEffect(kClick);
    CommonInterface::goMoreGameAddress();
}
