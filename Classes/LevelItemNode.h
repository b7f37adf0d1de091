#pragma once
// One level cover of the selector, with its padlock when not yet reached.
#include "engine/render/SpriteBatchNode.h"
#include "engine/scene/Node.h"

class LevelItemNode : public eng::Node {
public:
    static LevelItemNode* create(int levelTag, const eng::Size& size);

    virtual int getLevelTag() const { return levelTag_; }
    virtual void setLevelTag(int tag) { levelTag_ = tag; }
    virtual bool getIsLock() const { return isLock_; }
    virtual void setIsLock(bool lock) { isLock_ = lock; }
    virtual void onCreateMenu();
    virtual bool initWithLevel(int levelTag, const eng::Size& size);

    eng::SpriteBatchNode* getLevelImageactors() const { return levelImageactors_; }
    void setLevelImageactors(eng::SpriteBatchNode* batch) { levelImageactors_ = batch; }

    void onEnter() override;

    // The padlock frame for a level tag.
    static const char* lockFrameFor(int levelTag);

private:
    int levelTag_ = 0;
    bool isLock_ = false;
    eng::RefPtr<eng::SpriteBatchNode> levelImageactors_;
};
