#pragma once
#include "engine/scene/Node.h"

namespace eng {

// The root of what the director runs. Positioned by its lower-left corner and
// as big as the window.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// A scene that slides a new scene in over the running one, then hands over.
class TransitionScene : public Scene {
public:
    using Scene::init;
    enum class From { Top, Bottom };
    static TransitionScene* createSlideIn(float duration, Scene* in, From from);
    bool init(float duration, Scene* in, From from);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(RenderContext& ctx, const AffineTransform& parent, float opacity) override;

    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }

private:
    void finish();
    static void visitMovedByPixels(RenderContext& ctx, Scene& scene, const AffineTransform& parent,
                                   float opacity, int right, int up);

    RefPtr<Scene> in_, out_;
    bool finished_ = false;  // the slide ended and handed the stage to in_
    float duration_ = 0.5f;
    From from_ = From::Top;
};

// Slide-ins named as the game uses them.
inline TransitionScene* TransitionSlideInT(float duration, Scene* s) {
    return TransitionScene::createSlideIn(duration, s, TransitionScene::From::Top);
}
inline TransitionScene* TransitionSlideInB(float duration, Scene* s) {
    return TransitionScene::createSlideIn(duration, s, TransitionScene::From::Bottom);
}

}  // namespace eng
