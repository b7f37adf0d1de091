#include "engine/scene/Scene.h"

#include <cmath>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

Scene* Scene::create() {
    return makeAutoreleased<Scene>();
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

TransitionScene* TransitionScene::createSlideIn(float duration, Scene* in, From from) {
    return makeAutoreleased<TransitionScene>(duration, in, from);
}

bool TransitionScene::init(float duration, Scene* in, From from) {
    if (!Scene::init() || !in) return false;
    duration_ = duration;
    in_ = in;
    from_ = from;
    out_ = Director::getInstance()->getRunningScene();
    if (!out_) out_ = Scene::create();
    return in_ != out_;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    auto* director = Director::getInstance();
    director->getTouchDispatcher()->setDispatchEvents(false);
    out_->onExitTransitionDidStart();
    in_->onEnter();

    float h = director->getWinSize().height;
    Vec2 startOffset = from_ == From::Top ? Vec2(0, h) : Vec2(0, -h);
    in_->setPosition(startOffset);
    // Both scenes move: the new one pushes the old one out of the window.
    in_->runAction(MoveBy::create(duration_, -startOffset));
    out_->runAction(MoveBy::create(duration_, -startOffset));
    runAction(Sequence::create(DelayTime::create(duration_), CallFunc::create([this] { finish(); })));
}

void TransitionScene::finish() {
    finished_ = true;
    in_->setPosition(Vec2());
    out_->setVisible(false);
    out_->setPosition(Vec2());
    Director::getInstance()->replaceScene(in_);
}

void TransitionScene::onExit() {
    Scene::onExit();
    out_->onExit();
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
    if (finished_) {
        in_->onEnterTransitionDidFinish();
    } else if (in_->isRunning()) {
        // Replaced before the slide ended: the scene it brought in leaves
        // with it, or its handlers would outlive it.
        in_->onExitTransitionDidStart();
        in_->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    out_->cleanup();
    if (!finished_) in_->cleanup();
}

// The scenes slide by whole pixels, each drawn as it stands at rest and moved
// by the renderer: between pixels every picture of both would be filtered,
// blurred for half a second and drawn at twice the cost, and drawn at rest
// their draws repeat from frame to frame, so the renderer can move the last
// frame's pixels instead of drawing them again.
void TransitionScene::visit(RenderContext& ctx, const AffineTransform& parent, float opacity) {
    const float pointsToPixels = Director::getInstance()->getPointsToPixels();
    auto pixels = [&](float points) { return static_cast<int>(std::lround(points * pointsToPixels)); };
    const Vec2 out = out_->getPosition(), in = in_->getPosition();
    const int outX = pixels(out.x), outY = pixels(out.y);
    // The new scene keeps exactly its distance from the old one (a window).
    const int inX = outX + pixels(in.x - out.x), inY = outY + pixels(in.y - out.y);
    visitMovedByPixels(ctx, *out_, parent, opacity, outX, outY);
    visitMovedByPixels(ctx, *in_, parent, opacity, inX, inY);
    ctx.renderer->setPixelOffset(0, 0);
}

// Window pixels count downwards, points upwards.
void TransitionScene::visitMovedByPixels(RenderContext& ctx, Scene& scene, const AffineTransform& parent,
                                         float opacity, int right, int up) {
    const Vec2 at = scene.getPosition();
    scene.setPosition(Vec2());
    ctx.renderer->setPixelOffset(right, -up);
    scene.visit(ctx, parent, opacity);
    scene.setPosition(at);
}

}  // namespace eng
