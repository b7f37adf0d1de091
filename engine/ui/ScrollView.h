#pragma once
// A window onto a larger container node that the finger drags. The content
// offset is the container's position in the view. After a drag the content
// glides on and slows down (a scheduled selector of the view, so
// unscheduleAllSelectors() on the view stops it), then settles back inside the
// content edges. Nothing is clipped: content outside the view still draws.
#include "engine/scene/Layer.h"

namespace eng {

class ScrollView : public Layer {
public:
    enum class Direction { Horizontal, Vertical, Both };

    // Tag of the action that animates the content offset (on the container).
    static constexpr int kOffsetActionTag = 0x5C011;
    // Duration of setContentOffset(offset, true) and of settling back in bounds.
    static constexpr float kAnimatedScrollDuration = 0.15f;
    // The finger must travel this far (points) before the content follows, so
    // that a shaky tap stays a tap.
    static constexpr float kDragThreshold = 7.0f;

    // A view as big as the window, on an empty container.
    static ScrollView* create();
    // container may be null (an empty layer is made).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // ---- geometry -----------------------------------------------------------
    // The view's own content size is its view size.
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    void setContentSize(const Size& size) override;

    // Replaces the container (the old one is removed and cleaned up).
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }

    // When off, drags and offsets are held inside the content edges.
    void setBounceable(bool b) { bounceable_ = b; }
    bool isBounceable() const { return bounceable_; }

    // The range the offset settles into: content edges against the view edges
    // (content smaller than the view rests at the left and top).
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    // ---- offset -------------------------------------------------------------
    // Moves the content at once (stopping an offset animation), or over
    // kAnimatedScrollDuration when animated.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Moves the content over `seconds` with an action on the container.
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    bool isAnimatingOffset() const;
    bool isDecelerating() const;

    // ---- touches ------------------------------------------------------------
    void setTouchPriority(int priority) { touchPriority_ = priority; }
    int getTouchPriority() const { return touchPriority_; }
    void registerWithTouchDispatcher() override;

    // Subclasses override these and call through.
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

    bool isDragging() const { return static_cast<bool>(touch_); }
    // True once the current (or last) touch has moved the content.
    bool isTouchMoved() const { return touchMoved_; }

protected:
    // Brings the offset back inside the content edges.
    void relocateContainer(bool animated);
    void decelerate(float dt);
    Vec2 clampOffset(const Vec2& offset) const;
    Vec2 alongDirection(const Vec2& v) const;

    static constexpr const char* kDecelerateKey = "ScrollView.decelerate";

    RefPtr<Node> container_;
    Size viewSize_;
    Direction direction_ = Direction::Both;
    bool bounceable_ = true;
    int touchPriority_ = 0;

    TouchIdentity touch_;  // the touch that scrolls
    bool touchMoved_ = false;
    // Content travel of the last move, in points per 1/60 s frame.
    Vec2 scrollDistance_;
};

}  // namespace eng
