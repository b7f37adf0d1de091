#include "GameScrollView.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "engine/Engine.h"

using namespace eng;

namespace {
constexpr const char* kScrollEndKey = "GameScrollView.scrollEnd";

bool sameOffset(const Vec2& a, const Vec2& b) {
    const float eps = std::numeric_limits<float>::epsilon();
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
}

// A drag far off the screen (a host's synthetic touch at 3e9) gives offsets
// no int holds; the conversion would be undefined. No page is that far.
int toInt(float v) {
    constexpr float kLimit = 1e9f;
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}
}  // namespace

GameScrollView* GameScrollView::create() {
    return makeAutoreleased<GameScrollView>();
}

bool GameScrollView::init() {
    if (!ScrollView::init()) return false;
    scrollSpeed_ = kScrollSpeed;
    curPage_ = 0;
    return true;
}

void GameScrollView::setDirection(Direction direction) {
    assert(direction != Direction::Both && "a paged view scrolls one way");
    ScrollView::setDirection(direction);
    directionSet_ = true;
}

// The delegate is kept as a plain pointer and not owned, so it must outlive its use here. The
// layout is fixed in this call; a later change of direction would not move the pages.
bool GameScrollView::createContainer(GameScrollViewDelegate* delegate, int pageCount, const Size& pageSize) {
    assert(directionSet_ && "setDirection before createContainer");
    pageDelegate_ = delegate;
    pageCount_ = pageCount;
    pageSize_ = pageSize;

    Layer* container = Layer::create();
    const Size win = Director::getInstance()->getVisibleSize();
    for (int i = 0; i < pageCount; ++i) {
        Node* page = Node::create();
        if (delegate) delegate->scrollViewInitPage(this, page, i);
        if (horizontal())
            page->setPosition(win.width / 2 + i * pageSize.width, win.height / 2);
        else
            page->setPosition(win.width / 2, win.height / 2 - i * pageSize.height);
        // Width and height are maximised separately, so children of 100x40 and 60x80 give 100x80.
        // This has to follow the delegate's filling of the page.
        Size largest;
        for (const auto& child : page->getChildren()) {
            largest.width = std::max(largest.width, child->getContentSize().width);
            largest.height = std::max(largest.height, child->getContentSize().height);
        }
        page->setContentSize(largest);
        page->setTag(i);
        container->addChild(page);
    }
    // The engine's edge logic needs to know how far the pages reach.
    container->setContentSize(horizontal() ? Size(pageCount * pageSize.width, pageSize.height)
                                           : Size(pageSize.width, pageCount * pageSize.height));
    setContainer(container);
    return true;
}

// Pages run right or down, so page 2 at width 480 has offset x -960, while page 2 at height 320
// has offset y 640.
Vec2 GameScrollView::offsetOfPage(int page) const {
    return horizontal() ? Vec2(-page * pageSize_.width, 0) : Vec2(0, page * pageSize_.height);
}

int GameScrollView::pageOfOffset(const Vec2& offset) const {
    if (horizontal()) {
        const int stride = static_cast<int>(pageSize_.width);
        return stride == 0 ? 0 : std::abs(toInt(offset.x / static_cast<float>(stride)));
    }
    const int stride = static_cast<int>(pageSize_.height);
    return stride == 0 ? 0 : std::abs(toInt(offset.y / static_cast<float>(stride)));
}

void GameScrollView::setCurPage(int page) {
    setContentOffset(offsetOfPage(page), false);
    curPage_ = page;
}

void GameScrollView::scrollToPage(int page) {
    // Stops the inertial scrolling and any scroll-end still on its way.
    unscheduleAllSelectors();
    const bool hadPendingEnd = scrollEndPending_;
    scrollEndPending_ = false;
    if (getContainer()) getContainer()->stopActionByTag(kOffsetActionTag);

    const Vec2 current = getContentOffset();
    const Vec2 target = offsetOfPage(page);
    const Vec2 d = target - current;
    // Constant speed: 480 points at 2500 per second take 0.192 s, and the notification below waits
    // equally long.
    const float duration = std::sqrt(d.x * d.x + d.y * d.y) / scrollSpeed_;
    setContentOffsetInDuration(target, duration);

    // A snap interrupted on its way to the page that is already current would
    // otherwise never announce its arrival, leaving the page marker behind.
    if (page != curPage_ || hadPendingEnd) {
        curPage_ = page;
        scrollEndPending_ = true;
        scheduleOnce(
            kScrollEndKey,
            [this](float) {
                scrollEndPending_ = false;
                if (pageDelegate_) pageDelegate_->scrollViewScrollEnd(getPage(curPage_), curPage_);
            },
            duration);
    }
}

void GameScrollView::scrollToPrePage() {
    if (curPage_ > 0) scrollToPage(curPage_ - 1);
}

void GameScrollView::scrollToNextPage() {
    if (curPage_ < pageCount_ - 1) scrollToPage(curPage_ + 1);
}

Node* GameScrollView::getPage(int index) const {
    return getContainer() ? getContainer()->getChildByTag(index) : nullptr;
}

bool GameScrollView::onTouchBegan(Touch* touch) {
    // Taken before the base class sees the touch, as the reference for both the tap test and the
    // swipe distance.
    touchBeginOffset_ = getContentOffset();
    return ScrollView::onTouchBegan(touch);
}

void GameScrollView::onTouchEnded(Touch* touch) {
    // Touch locations are already in scene points (origin bottom left).
    const Vec2 point = touch->getLocation();
    ScrollView::onTouchEnded(touch);

    const Vec2 offset = getContentOffset();
    if (!sameOffset(offset, touchBeginOffset_)) {
        adjustScrollView(touchBeginOffset_, offset);
        return;
    }
    const int index = pageOfOffset(offset);
    if (pageDelegate_) pageDelegate_->scrollViewClick(offset, point, getPage(index), index);
}

void GameScrollView::onTouchCancelled(Touch* touch) {
    ScrollView::onTouchCancelled(touch);
    adjustScrollView(touchBeginOffset_, getContentOffset());
}

void GameScrollView::bringBackFarOffset() {
    // A drag far off the screen (a host's synthetic touch at 3e9) leaves the
    // pages that far away: the way back would take days at the scroll speed,
    // and a float that large cannot land on a page exactly. They come back
    // from a view beyond either end at most.
    if (!getContainer()) return;
    const Size content = getContainer()->getContentSize(), view = getViewSize();
    Vec2 o = getContentOffset();
    if (horizontal())
        o.x = std::clamp(o.x, -content.width, view.width);
    else
        o.y = std::clamp(o.y, -view.height, content.height);
    if (!sameOffset(o, getContentOffset())) setContentOffset(o, false);
}

void GameScrollView::adjustScrollView(const Vec2& begin, const Vec2& end) {
    bringBackFarOffset();
    const int beginPage = pageOfOffset(begin);
    int target = beginPage;
    if (horizontal()) {
        const int delta = toInt(end.x - begin.x);
        const float threshold = getViewSize().width / 5;
        if (delta < -threshold)
            target = beginPage + 1;
        else if (delta > threshold)
            target = beginPage - 1;
    } else {
        const int delta = toInt(end.y - begin.y);
        const float threshold = getViewSize().height / 5;
        if (delta < -threshold)
            target = beginPage - 1;
        else if (delta > threshold)
            target = beginPage + 1;
    }
    if (target >= pageCount_) target = pageCount_ - 1;
    if (target < 0) target = 0;
    scrollToPage(target);
}
