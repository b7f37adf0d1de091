/*
 * Moves a container node under a fixed view by finger, by glide and by animation. A touch runs
 * through onTouchBegan, onTouchMoved and onTouchEnded, which share touch_, touchMoved_ and
 * scrollDistance_; the last step of a drag becomes the starting speed of decelerate(). When the
 * glide ends, relocateContainer() animates the content back if it lies outside its edges. That
 * animation is an action tagged kOffsetActionTag; dragging and setContentOffset() stop it first,
 * as it would otherwise overwrite the position they set.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"

namespace eng {

namespace {
// Inertia loses this share of its speed per 1/60 s and stops below 1 point a frame.
constexpr float kDecelerationPerFrame = 0.95f;
constexpr float kStopDistance = 1.0f;
}  // namespace

ScrollView* ScrollView::create() {
    return makeAutoreleased<ScrollView>();
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

// Goes through the virtual initWithViewSize(), so a subclass that overrides that one is set up on
// this path too.
bool ScrollView::init() {
    return initWithViewSize(Director::getInstance()->getWinSize(), nullptr);
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    setViewSize(viewSize);
    setContainer(container ? container : Layer::create());
    setTouchEnabled(true);
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    // Names the Layer version on purpose: this class's own setContentSize() calls back here, so an
    // unqualified call would recurse without end.
    Layer::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
    setViewSize(size);
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_.get()) return;
    if (container_) {
        container_->stopActionByTag(kOffsetActionTag);
        removeChild(container_, true);
    }
    container_ = container;
    // The offset names the container's lower-left corner; zoom pivots there too.
    container_->setIgnoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2());
    container_->setPosition(Vec2());
    addChild(container_);
}

// The lower bound never exceeds the upper one, which std::clamp in clampOffset() requires. In a
// 100 x 100 view, content of 300 x 40 at scale 1 gives x from min(0, 100 - 300) = -200 to 0, while
// y is 60 at both ends, so the short side stays pinned to the top.
Vec2 ScrollView::minContainerOffset() const {
    Vec2 max = maxContainerOffset();
    if (!container_) return max;
    const Size& c = container_->getContentSize();
    float w = c.width * container_->getScaleX(), h = c.height * container_->getScaleY();
    return {std::min(max.x, viewSize_.width - w), std::min(max.y, viewSize_.height - h)};
}

Vec2 ScrollView::maxContainerOffset() const {
    if (!container_) return {};
    // Content lower than the view hangs from the view's top edge.
    float h = container_->getContentSize().height * container_->getScaleY();
    return {0.0f, std::max(0.0f, viewSize_.height - h)};
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

Vec2 ScrollView::alongDirection(const Vec2& v) const {
    switch (direction_) {
        case Direction::Horizontal:
            return {v.x, 0.0f};
        case Direction::Vertical:
            return {0.0f, v.y};
        case Direction::Both:
            break;
    }
    return v;
}

Vec2 ScrollView::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!container_) return;
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedScrollDuration);
        return;
    }
    container_->stopActionByTag(kOffsetActionTag);
    container_->setPosition(bounceable_ ? offset : clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    if (!container_) return;
    container_->stopActionByTag(kOffsetActionTag);
    Vec2 target = bounceable_ ? offset : clampOffset(offset);
    if (seconds <= 0) {
        container_->setPosition(target);
        return;
    }
    Action* move = MoveTo::create(seconds, target);
    move->setTag(kOffsetActionTag);
    container_->runAction(move);
}

bool ScrollView::isAnimatingOffset() const {
    return container_ && container_->getActionByTag(kOffsetActionTag) != nullptr;
}

bool ScrollView::isDecelerating() const {
    return isScheduled(kDecelerateKey);
}

// A bounceable view takes offsets unclamped in setContentOffset(), so the target is clamped here
// beforehand.
void ScrollView::relocateContainer(bool animated) {
    Vec2 now = getContentOffset();
    Vec2 inside = clampOffset(now);
    if (inside != now) setContentOffset(inside, animated);
}

void ScrollView::registerWithTouchDispatcher() {
    addTargetedTouchHandler(touchPriority_, false);
}

bool ScrollView::onTouchBegan(Touch* touch) {
    if (touch_ || !running_ || !container_) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    Vec2 local = convertTouchToNodeSpace(touch);
    if (!Rect(Vec2(), viewSize_).containsPoint(local)) return false;
    // A new touch catches gliding content; a running offset animation goes on
    // until the finger actually drags.
    unschedule(kDecelerateKey);
    touch_ = touch->identity();
    touchMoved_ = false;
    scrollDistance_ = Vec2();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!touch->is(touch_) || !container_) return;
    Vec2 step;
    if (!touchMoved_) {
        // Only travel along the allowed direction counts: in a vertical view, a finger that went
        // (20, 6) has covered 6 of the 7 points needed, and the content stays put.
        Vec2 travel = alongDirection(touch->getLocation() - touch->getStartLocation());
        if (travel.length() < kDragThreshold) return;
        touchMoved_ = true;
        // The whole travel so far applies at once, so the content stays under the finger.
        step = travel;
    } else {
        step = alongDirection(touch->getDelta());
    }
    // The finger moves in window space; the container moves in the view's.
    Vec2 a = convertToNodeSpace(Vec2()), b = convertToNodeSpace(step);
    // Subtracting two converted points drops the view's position and keeps its scale and rotation:
    // in a view drawn at twice its size, a 10 point step of the finger moves the content by 5.
    Vec2 local = alongDirection(b - a);
    container_->stopActionByTag(kOffsetActionTag);
    Vec2 next = getContentOffset() + local;
    container_->setPosition(bounceable_ ? next : clampOffset(next));
    scrollDistance_ = local;
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!touch->is(touch_)) return;
    touch_ = {};
    // A tap starts no glide and leaves a running offset animation alone.
    if (touchMoved_) schedule(kDecelerateKey, [this](float dt) { decelerate(dt); });
}

void ScrollView::onTouchCancelled(Touch* touch) {
    if (!touch->is(touch_)) return;
    touch_ = {};
    if (touchMoved_) relocateContainer(true);
}

void ScrollView::onExit() {
    touch_ = {};
    unschedule(kDecelerateKey);
    Layer::onExit();
}

void ScrollView::decelerate(float dt) {
    if (!container_ || touch_) {
        unschedule(kDecelerateKey);
        return;
    }
    // Counting in 1/60 s frames keeps the slowdown in step with time: at 10 points a frame, a dt
    // of 1/30 s makes 2 frames, so the content moves 20 points and the speed falls to 10 * 0.95^2
    // = 9.025.
    float frames = dt * 60.0f;
    Vec2 next = getContentOffset() + scrollDistance_ * frames;
    // Tested on the unclamped offset, so that a view that isn't bounceable also ends its glide at
    // the edge instead of pushing against it until the speed runs out.
    bool outside = clampOffset(next) != next;
    container_->setPosition(bounceable_ ? next : clampOffset(next));
    scrollDistance_ = scrollDistance_ * std::pow(kDecelerationPerFrame, frames);
    if (outside || scrollDistance_.length() <= kStopDistance) {
        unschedule(kDecelerateKey);
        relocateContainer(true);
    }
}

}  // namespace eng
