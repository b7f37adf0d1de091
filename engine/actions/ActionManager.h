#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/actions/Action.h"

namespace eng {

class Node;

// Runs the actions of every target. It does not own the targets: a node that
// dies forgets its actions (forgetTarget), and each target is kept alive
// while its actions are stepped.
class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    unsigned numberOfRunningActionsInTarget(const Node* target) const;
    // Tells the target's actions it was moved by d from outside (Action::targetMovedBy).
    void targetMovedBy(Node* target, const Vec2& d);
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAllActions();
    // For a target being destroyed: its actions are dropped without being
    // stopped, since stopping may touch the target.
    void forgetTarget(Node* target);

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
    };
    Element* find(const Node* target) const;
    void purgeEmpty();

    std::vector<std::unique_ptr<Element>> elements_;
    bool updating_ = false;
};

}  // namespace eng
