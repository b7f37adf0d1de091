#include "engine/scene/Scene.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"

namespace eng {

Scene* Scene::create() { return makeAutoreleased<Scene>(); }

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

void TransitionScene::visit(RenderContext& ctx, const AffineTransform& parent, float opacity) {
    out_->visit(ctx, parent, opacity);
    in_->visit(ctx, parent, opacity);
}

}  // namespace eng
