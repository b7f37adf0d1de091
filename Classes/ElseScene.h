#pragma once
// Base layer of the menus, the panel and the dialogs: on entering the stage it
// adds a sprite batch of the shared atlas picture "UIResoure.png".
#include "engine/render/SpriteBatchNode.h"
#include "engine/scene/Layer.h"

class ElseScene : public eng::Layer {
public:
    bool init() override;
    void onEnter() override;

    virtual eng::SpriteBatchNode* getEveryactors() const { return everyactors_; }
    virtual void setEveryactors(eng::SpriteBatchNode* batch) { everyactors_ = batch; }

private:
    eng::RefPtr<eng::SpriteBatchNode> everyactors_;
};
