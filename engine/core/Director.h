#pragma once
// The main loop and the screen: design resolution, the running scene and its
// replacement, pause, and one step of the loop that a host drives on a real
// or a virtual clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Scheduler.h"
#include "engine/core/ViewFit.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Texture2D.h"

namespace eng {

class Engine;
class Scene;
class Renderer;

enum class ResolutionPolicy {
    // The design height always fills the screen height; the width in points
    // follows the screen's aspect ratio.
    FixedHeight,
};

class Director {
public:
    static Director* getInstance();

    // ---- screen -------------------------------------------------------------
    // The window in pixels. The view is the part of it the game draws into
    // (all of it unless its aspect lies outside the aspect range).
    void setFrameSize(float pixelWidth, float pixelHeight);
    Size getFrameSize() const { return frameSize_; }
    void setAspectRange(AspectRange aspects);
    ViewRect getViewRect() const { return view_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    Size getWinSize() const { return winSize_; }
    Size getVisibleSize() const { return winSize_; }
    Vec2 getVisibleOrigin() const { return {}; }
    float getPointsToPixels() const { return pointsToPixels_; }
    // A point of the window in pixels (origin top left) to design points.
    Vec2 convertToGL(const Vec2& pixel) const;

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // ---- scenes -------------------------------------------------------------
    // The first scene enters at once.
    void runWithScene(Scene* scene);
    // Takes effect at the start of the next step.
    void replaceScene(Scene* scene);
    // Replaces the running scene, once these pictures are decoded off the
    // engine thread (TextureCache::prefetch), by the scene then made; the
    // running scene goes on meanwhile. The pictures are held until the new
    // scene has entered, so that the old scene's leaving cannot drop them. A
    // later change of scene wins.
    void replaceSceneWhenLoaded(std::vector<std::string> pictures, std::function<Scene*()> makeScene);
    // The first scene, made once its pictures are decoded. Where decodes are
    // waited for, it enters at once. Otherwise no frame is drawn (nor counted)
    // until it has entered, so the first frame a host presents is that scene's;
    // that frame moves it one frame interval on, as the first step after an
    // entry at once does, however long its pictures took.
    void runWithSceneWhenLoaded(std::vector<std::string> pictures, std::function<Scene*()> makeScene);
    bool isWaitingForPictures() const { return makeWaiting_ != nullptr; }
    Scene* getRunningScene() const { return running_; }
    Scene* getNextScene() const { return next_; }

    // ---- loop ---------------------------------------------------------------
    // Timers and actions stop while paused; input still arrives.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // The frame loop itself (stopped while the app is in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // One iteration: timers and actions, a pending scene change, drawing, and
    // the end-of-frame release of autoreleased objects. getTotalFrames() moves
    // only when a frame was drawn.
    void step(float dt);
    void drawScene();
    uint64_t getTotalFrames() const { return frames_; }
    double getTotalTime() const { return totalTime_; }

    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actionManager_; }
    TouchDispatcher* getTouchDispatcher() { return &touchDispatcher_; }
    InputBroadcaster* getInputBroadcaster() { return &inputBroadcaster_; }

    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer_; }
    void setClearColor(Color4B c) { clearColor_ = c; }

    // Called at the end of every scene change (for tools that watch the game).
    void setSceneChangeListener(std::function<void(Scene*)> fn) { sceneChangeListener_ = std::move(fn); }

    // Queues fn to run on the engine's thread at the start of the next step.
    // Safe to call from any thread (host callbacks arrive on the host's own).
    void runOnEngineThread(std::function<void()> fn);
    // Runs what was queued (step does this first).
    void drainEngineThreadQueue();

    // Leaves the running scene and clears every timer, action and handler, so
    // that a test can start over on the same engine.
    void reset();

private:
    friend class Engine;
    Director();
    // The engine's teardown: reset(), and nothing queued, watched or drawn.
    void shutDown();
    void setNextScene();
    void replaceSceneIfLoaded();

    Size frameSize_{1340, 640};
    Size designSize_{1340, 640};
    Size winSize_{1340, 640};
    AspectRange aspects_;
    ViewRect view_{0, 0, 1340, 640};
    float pointsToPixels_ = 1.0f;
    double animationInterval_ = 1.0 / 60;
    bool displayStats_ = false;

    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    std::function<Scene*()>
        makeWaiting_;  // makes the scene that replaces the running one when its pictures are in
    std::vector<std::string> waitingFor_;
    std::vector<RefPtr<Texture2D>> arriving_;  // the next scene's pictures, until it has entered
    bool firstSceneWaiting_ = false;           // nothing runs yet: its pictures are on their way
    bool paused_ = false;
    bool animating_ = true;
    uint64_t frames_ = 0;
    double totalTime_ = 0;

    Scheduler scheduler_;
    ActionManager actionManager_;
    TouchDispatcher touchDispatcher_;
    InputBroadcaster inputBroadcaster_;
    Renderer* renderer_ = nullptr;
    Color4B clearColor_{0, 0, 0, 255};
    std::function<void(Scene*)> sceneChangeListener_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace eng
