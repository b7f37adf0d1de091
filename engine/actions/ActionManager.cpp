/*
 * Keeps one element per target, holding its running actions and a paused flag, and steps them in
 * update. Each pass walks a snapshot, because stepping or stopping an action may call back into
 * this class. While updating_ is set, emptied elements stay in the list and are purged at the end
 * of the pass. The remove methods take actions off the list before stopping them, so code run from
 * stop no longer finds them there.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace eng {

ActionManager::Element* ActionManager::find(const Node* target) const {
    for (auto& e : elements_)
        if (e->target == target) return e.get();
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        elements_.push_back(std::make_unique<Element>());
        e = elements_.back().get();
        e->target = target;
        // The paused argument counts only for a new element; a target already listed keeps its
        // present state.
        e->paused = paused;
    }
    // Listed before it starts, so that code run from startWithTarget can already find or remove
    // it.
    e->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // The copy keeps the actions alive through stop, and an action added from within stop goes
    // into the emptied list and survives.
    auto actions = e->actions;
    e->actions.clear();
    for (auto& a : actions)
        if (!a->isStopped()) a->stop();
    purgeEmpty();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& e : elements_) {
        auto it =
            std::find_if(e->actions.begin(), e->actions.end(), [&](auto& a) { return a.get() == action; });
        if (it != e->actions.end()) {
            // The list may hold the last reference, so this one keeps the action alive until stop
            // returns.
            RefPtr<Action> keep = *it;
            e->actions.erase(it);
            if (!keep->isStopped()) keep->stop();
            break;
        }
    }
    purgeEmpty();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    if (Element* e = find(target))
        for (auto& a : e->actions)
            if (a->getTag() == tag) return a.get();
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    return e ? static_cast<unsigned>(e->actions.size()) : 0;
}

void ActionManager::targetMovedBy(Node* target, const Vec2& d) {
    if (Element* e = find(target)) {
        auto actions = e->actions;  // held: a call cannot drop one under us
        for (auto& a : actions) a->targetMovedBy(d);
    }
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::removeAllActions() {
    // Detached first, so an addAction made from stop fills a new list instead of the one being
    // walked.
    auto elements = std::move(elements_);
    elements_.clear();
    for (auto& e : elements)
        for (auto& a : e->actions)
            if (!a->isStopped()) a->stop();
}

void ActionManager::forgetTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (auto& a : e->actions) a->forgetTarget();
    e->actions.clear();
    purgeEmpty();
}

void ActionManager::purgeEmpty() {
    if (updating_) return;
    std::erase_if(elements_, [](auto& e) { return e->actions.empty(); });
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Snapshot: actions may start or stop other actions, or remove targets.
    // The targets are held until the pass ends: a call-back may drop the last
    // owner of its own node.
    std::vector<std::pair<RefPtr<Node>, std::vector<RefPtr<Action>>>> work;
    work.reserve(elements_.size());
    for (auto& e : elements_)
        if (!e->paused) work.emplace_back(e->target, e->actions);

    for (auto& [target, actions] : work) {
        for (auto& action : actions) {
            Element* e = find(target);
            if (!e || e->paused) break;
            // An earlier action in this pass may have removed this one, which the snapshot still
            // holds.
            bool stillListed = std::any_of(e->actions.begin(), e->actions.end(),
                                           [&](auto& a) { return a.get() == action.get(); });
            if (!stillListed || action->isStopped()) continue;
            action->step(dt);
            if (action->isStopped()) continue;
            if (action->isDone()) {
                action->stop();
                // Looked up again because stop may have changed elements_ and left e dangling.
                if ((e = find(target)))
                    std::erase_if(e->actions, [&](auto& a) { return a.get() == action.get(); });
            }
        }
    }
    updating_ = false;
    // Catches actions that stopped themselves during step, which the loop skips without erasing.
    for (auto& e : elements_) std::erase_if(e->actions, [](auto& a) { return a->isStopped(); });
    purgeEmpty();
}

}  // namespace eng
