#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/actions/Action.h"

namespace eng {

class Node;

class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    unsigned numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAllActions();

    void update(float dt);

private:
    struct Element {
        RefPtr<Node> target;  // kept alive while it has actions
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
    };
    Element* find(const Node* target) const;
    void purgeEmpty();

    std::vector<std::unique_ptr<Element>> elements_;
    bool updating_ = false;
};

}  // namespace eng
