#pragma once
#include "engine/scene/Layer.h"

namespace eng {
class Scene;
}

// The level selector.
class LevelSelectorScene : public eng::Layer {
public:
    static eng::Scene* scene();
    static LevelSelectorScene* create();
    bool init() override;
    std::string getClassName() const override { return "LevelSelectorScene"; }
};
