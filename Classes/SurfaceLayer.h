#pragma once
// Flies every pending coin and walkthrough change to the panel's counts.
#include "engine/scene/Layer.h"

class SurfaceLayer : public eng::Layer {
public:
    static SurfaceLayer* create();
    bool init() override;
    void update(float dt) override;
    void addScoreActionEnd(eng::Node* label);
    void addStrategyActionEnd(eng::Ref* label);
};
