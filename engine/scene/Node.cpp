/*
 * Keeps a tree of nodes and passes entering, leaving, cleanup and drawing down through it. A
 * parent holds counted references to its children, while a child keeps only a plain pointer back,
 * set and cleared as it joins and leaves. Adding or reordering merely marks the list dirty, and
 * the next read through getChildren sorts it. Actions and timers live in the current engine's
 * managers, keyed by node, and entering or leaving the stage resumes or pauses them.
 */
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/input/Touch.h"

namespace eng {

namespace {
// One counter for all parents: each add or reorder takes the next number, which breaks ties
// between siblings of equal z-order.
unsigned long long gArrival = 0;
// The current engine's, on its own thread.
Scheduler* scheduler() {
    return Engine::get().director().getScheduler();
}
ActionManager* actions() {
    return Engine::get().director().getActionManager();
}
}  // namespace

Node::Node() = default;

Node* Node::create() {
    return makeAutoreleased<Node>();
}

Node::~Node() {
    // A child may outlive this node through another reference, so its back pointer must not be
    // left dangling.
    for (auto& c : children_) c->parent_ = nullptr;
    // Nothing may call a dead node: its timers and actions go with it.
    scheduler()->forgetTarget(this);
    actions()->forgetTarget(this);
}

std::string Node::getClassName() const {
    // The dynamic type without its namespace.
    int status = 0;
    // The returned buffer is malloc'd, hence the free below; on failure it is null, the mangled
    // name is used, and freeing null does nothing.
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*this).name();
    std::free(demangled);
    auto colon = name.rfind("::");
    // "eng::LayerColor" gives "LayerColor"; a name without "::" stays whole.
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// ---- tree --------------------------------------------------------------------

void Node::addChild(Node* child, int zOrder, int tag) {
    // A child that still has a parent is ignored, so moving a node means removing it from the old
    // parent first.
    if (!child || child->parent_) return;
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->arrival_ = ++gArrival;
    child->parent_ = this;
    children_.emplace_back(child);
    childrenDirty_ = true;
    // Under a running parent the child enters at once, with no transition to wait for; otherwise
    // the parent's own onEnter reaches it later.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    // The list may hold the last reference. This one keeps the child alive through its callbacks
    // and until the erase has finished.
    RefPtr<Node> keep(child);
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // Erasing keeps the order of the remaining children, so the list need not be marked dirty.
    std::erase_if(children_, [&](const RefPtr<Node>& c) { return c.get() == child; });
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // The loop walks a list moved out of the node, so callbacks that add children cannot disturb
    // it; what they add goes into the emptied list and stays.
    auto children = std::move(children_);
    children_.clear();
    for (auto& c : children) {
        if (running_) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // With duplicate tags, the match drawn earliest wins.
    for (auto& c : getChildren())
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // Children given as (z 1, arrival 5), (z 0, arrival 7), (z 1, arrival 6) end up with arrivals
    // 7, 5, 6.
    std::stable_sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = zOrder;
    // A fresh arrival number puts the child above siblings of the same z-order, even when its
    // z-order has not changed.
    child->arrival_ = ++gArrival;
    childrenDirty_ = true;
}

void Node::setZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        zOrder_ = z;
    }
}

// ---- transform ---------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    // The product applies right to left: anchor to origin, scale, rotate, then move. For a 100 by
    // 50 node with anchor (0.5, 0.5) at (200, 100), unscaled and unrotated, the local origin lands
    // on (150, 75); with ignoreAnchorForPosition_ the anchor is added back and it lands on (200,
    // 100).
    Vec2 anchor = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    if (ignoreAnchorForPosition_) {
        x += anchor.x;
        y += anchor.y;
    }
    return AffineTransform::translation(x, y) * AffineTransform::rotationClockwise(rotation_) *
           AffineTransform::scaling(scaleX_, scaleY_) * AffineTransform::translation(-anchor.x, -anchor.y);
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor multiplies on the left, so its transform applies after those nearer the node.
    for (Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---- lifecycle ---------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk, so that a child added by an entering sibling is entered by addChild; it
    // is not in the copy.
    running_ = true;
    // Children entering may add or remove siblings; walk a copy.
    auto children = getChildren();
    for (auto& c : children)
        if (c->parent_ == this) c->onEnter();
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
    auto children = getChildren();
    for (auto& c : children)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    auto children = getChildren();
    for (auto& c : children)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the walk, so a child added while the others leave is not entered.
    running_ = false;
    auto children = getChildren();
    for (auto& c : children)
        if (c->parent_ == this) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    auto children = getChildren();
    for (auto& c : children) c->cleanup();
}

// ---- actions -----------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The last argument asks for a paused start while the node is off the stage; onEnter resumes
    // it. The timers below do the same.
    actions()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actions()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    actions()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    actions()->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return actions()->getActionByTag(tag, const_cast<Node*>(this));
}
unsigned Node::numberOfRunningActions() const {
    return actions()->numberOfRunningActionsInTarget(this);
}

// ---- timers ------------------------------------------------------------------

void Node::scheduleUpdate(int priority) {
    // The callback holds a bare pointer to this node, which is why the destructor must make the
    // scheduler forget it.
    scheduler()->scheduleUpdate(
        this, [this](float dt) { update(dt); }, priority, !running_);
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}

void Node::schedule(const std::string& key, SchedulerFunc fn, float interval, unsigned repeat, float delay) {
    scheduler()->schedule(this, key, std::move(fn), interval, repeat, delay, !running_);
}

void Node::scheduleOnce(const std::string& key, SchedulerFunc fn, float delay) {
    scheduler()->scheduleOnce(this, key, std::move(fn), delay, !running_);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(this, key);
}
bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(const_cast<Node*>(this), key);
}
void Node::unscheduleAllSelectors() {
    scheduler()->unscheduleAllForTarget(this);
}

void Node::pauseSchedulerAndActions() {
    scheduler()->pauseTarget(this);
    actions()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    scheduler()->resumeTarget(this);
    actions()->resumeTarget(this);
}

// ---- drawing -----------------------------------------------------------------

float Node::childOpacity(float parentOpacity) const {
    // With a parent opacity of 0.5 and opacity_ 128, cascading passes on about 0.25; without it,
    // 0.5.
    return cascadeOpacity_ ? parentOpacity * (opacity_ / 255.0f) : parentOpacity;
}

void Node::visit(RenderContext& ctx, const AffineTransform& parentTransform, float parentOpacity) {
    if (!visible_) return;
    AffineTransform world = parentTransform * nodeToParentTransform();
    float passed = childOpacity(parentOpacity);
    // This is the live list, not a copy, so drawing code must not add, remove or reorder children
    // of a node being visited.
    const auto& children = getChildren();
    std::size_t i = 0;
    // Sorting puts negative z-orders first; the second loop continues from the same index after
    // the node itself is drawn.
    for (; i < children.size() && children[i]->zOrder_ < 0; ++i) children[i]->visit(ctx, world, passed);
    // The node receives its parent's opacity, with its own opacity_ not yet multiplied in.
    draw(ctx, world, parentOpacity);
    for (; i < children.size(); ++i) children[i]->visit(ctx, world, passed);
}

// The first child of the root's second child gives {1, 0}, and a root gives an empty path. Indices
// are gathered from the node upwards, then reversed; the node must not be null.
std::vector<std::size_t> drawOrderPath(const Node* node) {
    std::vector<std::size_t> path;
    for (; node->getParent(); node = node->getParent()) {
        const auto& siblings = node->getParent()->getChildren();
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == node; });
        path.push_back(static_cast<std::size_t>(it - siblings.begin()));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

const Node* rootOf(const Node* node) {
    while (node->getParent()) node = node->getParent();
    return node;
}

}  // namespace eng
