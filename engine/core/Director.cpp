/*
 * Runs the game's frame loop and moves scenes on and off stage. A scene change is first recorded
 * as a pending scene, or as a factory waiting for its pictures, and setNextScene() later performs
 * the exit and enter calls. Each step runs queued work, collects decoded pictures, advances timers
 * and actions, swaps scenes, draws, then drains the autorelease pool. Screen size changes all pass
 * through setDesignResolutionSize(), which derives the view, the scale and the size in points that
 * drawing and input conversion share.
 */
#include "engine/core/Director.h"

#include <cmath>

#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace eng {

Director* Director::getInstance() {
    // Passing true skips the engine-thread assertion, so another thread can reach
    // runOnEngineThread() through here.
    return &Engine::get(true).director();
}

Director::Director() {
    // Actions advance from inside scheduler_.update(), so skipping that one call while paused
    // stops timers and actions together.
    scheduler_.setActionTick([this](float dt) { actionManager_.update(dt); });
}

void Director::setFrameSize(float pixelWidth, float pixelHeight) {
    frameSize_ = Size(pixelWidth, pixelHeight);
    setDesignResolutionSize(designSize_.width, designSize_.height, ResolutionPolicy::FixedHeight);
}

void Director::setAspectRange(AspectRange aspects) {
    aspects_ = aspects;
    setFrameSize(frameSize_.width, frameSize_.height);
}

// The height is fixed and the width follows the view. With a 1340x640 design and the default
// aspect range, a 2400x1080 window gives 1080 / 640 = 1.6875 pixels per point and a width of 2400
// * 640 / 1080, about 1422 points.
void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    designSize_ = Size(width, height);
    view_ = fitView(static_cast<int>(std::lround(frameSize_.width)),
                    static_cast<int>(std::lround(frameSize_.height)), aspects_);
    // A view of no area would make the scale zero and the divisions here and in convertToGL()
    // invalid, so the design size at scale 1 stands in.
    if (view_.width <= 0 || view_.height <= 0) {
        winSize_ = designSize_;
        pointsToPixels_ = 1;
    } else {
        pointsToPixels_ = view_.height / height;
        winSize_ = Size(view_.width * height / view_.height, height);
    }
    if (renderer_) renderer_->resize(view_.width, view_.height, pointsToPixels_);
}

Vec2 Director::convertToGL(const Vec2& pixel) const {
    // Removes the bars' offset, scales, then flips y. At 1.6875 pixels per point with no bars,
    // pixel (540, 270) becomes (320, 640 - 160) = (320, 480).
    return {(pixel.x - view_.x) / pointsToPixels_, winSize_.height - (pixel.y - view_.y) / pointsToPixels_};
}

void Director::setRenderer(Renderer* renderer) {
    renderer_ = renderer;
    if (renderer_) renderer_->resize(view_.width, view_.height, pointsToPixels_);
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    firstSceneWaiting_ = false;
    next_ = scene;
    setNextScene();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    next_ = scene;
    // Dropping the waiting factory is what lets this later request win; otherwise its scene would
    // overwrite next_ once the pictures settled.
    makeWaiting_ = nullptr;
    waitingFor_.clear();
}

void Director::replaceSceneWhenLoaded(std::vector<std::string> pictures, std::function<Scene*()> makeScene) {
    if (!makeScene) return;
    TextureCache& cache = TextureCache::shared();
    for (const std::string& picture : pictures) cache.prefetch(picture);
    makeWaiting_ = std::move(makeScene);
    waitingFor_ = std::move(pictures);
    if (cache.waitsForDecodes()) cache.waitFor(waitingFor_);
    // Pictures that are already settled make the scene now; otherwise step() asks again each time.
    replaceSceneIfLoaded();
}

void Director::runWithSceneWhenLoaded(std::vector<std::string> pictures, std::function<Scene*()> makeScene) {
    if (!makeScene) return;
    TextureCache& cache = TextureCache::shared();
    if (cache.waitsForDecodes()) {
        for (const std::string& picture : pictures) cache.prefetch(picture);
        cache.waitFor(pictures);
        runWithScene(makeScene());
        return;
    }
    firstSceneWaiting_ = true;
    replaceSceneWhenLoaded(std::move(pictures), std::move(makeScene));
}

void Director::replaceSceneIfLoaded() {
    TextureCache& cache = TextureCache::shared();
    // One unsettled picture postpones the whole change. A settled picture without a texture is
    // passed over below, so it does not hold the scene back.
    for (const std::string& picture : waitingFor_)
        if (!cache.isSettled(picture)) return;
    for (const std::string& picture : waitingFor_)
        if (Texture2D* texture = cache.textureForKey(picture)) arriving_.push_back(texture);
    // The waiting state is emptied before the factory runs, so a new wait started inside it is not
    // wiped out afterwards. A null result leaves next_ as it was.
    std::function<Scene*()> make = std::move(makeWaiting_);
    makeWaiting_ = nullptr;
    waitingFor_.clear();
    if (Scene* scene = make()) next_ = scene;
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}

void Director::setNextScene() {
    RefPtr<Scene> incoming = next_;
    // Cleared before any scene callback runs, so a replacement requested from onExit() or
    // onEnter() stays pending instead of being lost. The local references keep both scenes alive
    // through the calls.
    next_ = nullptr;
    RefPtr<Scene> outgoing = running_;
    auto* endingTransition = dynamic_cast<TransitionScene*>(outgoing.get());
    bool incomingIsTransition = dynamic_cast<TransitionScene*>(incoming.get()) != nullptr;
    // The transition's own scene arriving was entered by the transition; any
    // other scene replacing a transition midway was not.
    bool arrivesFromTransition = endingTransition && endingTransition->getInScene() == incoming.get();

    // A transition keeps the outgoing scene on stage until it finishes; the
    // transition itself tells both scenes when they leave and arrive.
    if (outgoing && !incomingIsTransition) {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
        outgoing->cleanup();
        // Another scene replaced it right after it finished: the scene it had
        // brought in leaves as well.
        if (endingTransition && !arrivesFromTransition && endingTransition->getInScene()->isRunning()) {
            RefPtr<Scene> abandoned = endingTransition->getInScene();
            abandoned->onExitTransitionDidStart();
            abandoned->onExit();
            abandoned->cleanup();
        }
    }
    // A transition replacing one midway shows it as its outgoing scene; the
    // old one must not finish into its own scene, and leaves with the new one.
    if (endingTransition && incomingIsTransition) endingTransition->stopAllActions();
    // Set before onEnter(), so getRunningScene() already returns the new scene inside it.
    running_ = incoming;
    if (incoming && !arrivesFromTransition) {
        incoming->onEnter();
        incoming->onEnterTransitionDidFinish();
    }
    if (sceneChangeListener_) sceneChangeListener_(running_);
}

void Director::runOnEngineThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Director::drainEngineThreadQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapping the queue out lets the functions run without the lock: one that queues more
        // work does not deadlock, and that work waits for the next drain.
        work.swap(queue_);
    }
    for (auto& fn : work) fn();
}

void Director::step(float dt) {
    // Runs even while the animation is stopped, so queued work can call startAnimation().
    drainEngineThreadQueue();
    if (!animating_) return;
    TextureCache::shared().collectDecoded();
    if (makeWaiting_) replaceSceneIfLoaded();
    if (firstSceneWaiting_) {
        if (!next_ && makeWaiting_) return;  // nothing to show yet: no frame
        firstSceneWaiting_ = false;
        if (next_) {
            setNextScene();
            arriving_.clear();
            // Replaces the real elapsed time, which may include the loading wait, with one frame
            // interval.
            dt = static_cast<float>(animationInterval_);
        }
    }
    if (!paused_) scheduler_.update(dt);
    totalTime_ += dt;
    // Checked after the timers, so a scene requested by one of them enters before this step draws.
    if (next_) {
        setNextScene();
        arriving_.clear();
    }
    drawScene();
    ++frames_;
    // Comes last so that objects autoreleased during the step survive its drawing.
    AutoreleasePool::shared().drain();
}

void Director::drawScene() {
    if (!renderer_ || firstSceneWaiting_) return;
    renderer_->beginFrame(clearColor_);
    // Without a running scene the frame is still begun with the clear color and ended.
    if (running_) {
        RenderContext ctx{renderer_};
        running_->visit(ctx, AffineTransform::identity(), 1.0f);
    }
    renderer_->endFrame();
}

void Director::shutDown() {
    sceneChangeListener_ = nullptr;
    reset();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Emptied after reset(), so work queued by the leaving scene is dropped too.
        queue_.clear();
    }
    renderer_ = nullptr;
}

void Director::reset() {
    if (running_) {
        RefPtr<Scene> old = running_;
        // Cleared first, so the exit callbacks see no running scene; the local reference keeps the
        // old one alive until they finish.
        running_ = nullptr;
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    // Pending changes are dropped after the exit calls, which discards a replacement requested
    // during them as well.
    next_ = nullptr;
    makeWaiting_ = nullptr;
    waitingFor_.clear();
    arriving_.clear();
    firstSceneWaiting_ = false;
    paused_ = false;
    animating_ = true;
    actionManager_.removeAllActions();
    scheduler_ = Scheduler();
    // The fresh scheduler has no action tick; without this line actions would no longer advance
    // after a reset.
    scheduler_.setActionTick([this](float dt) { actionManager_.update(dt); });
    touchDispatcher_.removeAllDelegates();
    inputBroadcaster_ = InputBroadcaster();
    touchDispatcher_.setDispatchEvents(true);
    frames_ = 0;
    totalTime_ = 0;
    AutoreleasePool::shared().drain();
}

}  // namespace eng
