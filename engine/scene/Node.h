#pragma once
// The scene graph node: transform, tree, lifecycle, actions and timers.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Scheduler.h"

namespace eng {

class Action;
class Renderer;
class Touch;

// What a node draws with during one render pass.
struct RenderContext {
    Renderer* renderer = nullptr;
};

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    Node();
    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // The class name as the game knows it (for debugging tools and the driver).
    virtual std::string getClassName() const;

    // ---- transform ----------------------------------------------------------
    virtual void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    virtual void setAnchorPoint(const Vec2& a) { anchorPoint_ = a; }
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    // When set, position names the node's lower-left corner while scale and
    // rotation still pivot about the anchor (layers and scenes work this way).
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchorForPosition_ = v; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }

    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    // ---- tree ---------------------------------------------------------------
    virtual void addChild(Node* child, int zOrder, int tag);
    void addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kInvalidTag); }
    void addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0); }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    // Children in drawing order: by z-order, then by the order they were added.
    const std::vector<RefPtr<Node>>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    virtual void reorderChild(Node* child, int zOrder);

    void setZOrder(int z);
    int getZOrder() const { return zOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    // A word of the owner's state (levels keep small marks here).
    void setUserData(intptr_t v) { userData_ = v; }
    intptr_t getUserData() const { return userData_; }

    // ---- appearance ---------------------------------------------------------
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    // When set, the node's opacity multiplies into its children's drawing.
    void setCascadeOpacityEnabled(bool v) { cascadeOpacity_ = v; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    // ---- space conversion ---------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }
    // Relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const {
        return convertToNodeSpace(world) - getAnchorPointInPoints();
    }
    Vec2 convertToWorldSpaceAR(const Vec2& local) const {
        return convertToWorldSpace(local + getAnchorPointInPoints());
    }
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle in the parent's space.
    Rect boundingBox() const;

    // ---- lifecycle ----------------------------------------------------------
    // Subclasses call the base first.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its children (on removal).
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // ---- actions ------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // ---- timers -------------------------------------------------------------
    // The per-frame update calls update(dt).
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    void schedule(const std::string& key, SchedulerFunc fn, float interval = 0.0f,
                  unsigned repeat = Scheduler::kRepeatForever, float delay = 0.0f);
    void scheduleOnce(const std::string& key, SchedulerFunc fn, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Every timer and the per-frame update.
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // ---- drawing ------------------------------------------------------------
    // Visits the subtree: children below z 0, this node, then the rest.
    virtual void visit(RenderContext& ctx, const AffineTransform& parentTransform, float parentOpacity);
    virtual void draw(RenderContext& /*ctx*/, const AffineTransform& /*world*/, float /*opacity*/) {}

protected:
    void sortChildrenIfNeeded() const;
    // The opacity this node passes to its children.
    float childOpacity(float parentOpacity) const;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchorForPosition_ = false;

    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenDirty_ = false;
    Node* parent_ = nullptr;
    int zOrder_ = 0;
    int tag_ = kInvalidTag;
    unsigned long long arrival_ = 0;
    intptr_t userData_ = 0;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool running_ = false;
};

// The node's place in drawing order: its index among its siblings at each
// level from the root down. Of two nodes in one tree, the one with the
// greater path is drawn later, on top.
std::vector<std::size_t> drawOrderPath(const Node* node);

// The top of the node's tree (the node itself when it has no parent).
const Node* rootOf(const Node* node);

}  // namespace eng
