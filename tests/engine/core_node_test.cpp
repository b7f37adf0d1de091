// Node geometry, child order, lifecycle, reference counting and scene changes.
#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/render/RecordingRenderer.h"

using namespace eng;

namespace {

// Builds small node trees on the fixture's scene, steps frames and compares positions, child
// order, reference counts and logged call-backs with values worked out by hand. Geometry is
// compared through this helper within 1e-3, since rotation leaves rounding errors. For the
// lifecycle, Probe nodes write each stage they pass through to a shared log, which the fixture
// clears before each test. The transition tests put probes and touch-counting layers into scenes
// and follow a half-second slide frame by frame, including slides that are interrupted. Raw node
// pointers stay valid only while the autorelease pool, a parent or a RefPtr holds the node, and
// the pool lets go when a frame is stepped.
void expectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

using NodeTest = EngineTest;

// Each case is checked in both directions, so the inverse is tested with the same numbers. The y
// axis points up, so a clockwise quarter turn sends local +x downwards: (10, 0) lands 10 below the
// position, at (100, 90). In "anchored corner" the anchor is local (20, 10), so (40, 10) lies 20
// to its right and ends 20 below it, at (100, 80).
TEST_F(NodeTest, SpaceConversionUnderScaleAndClockwiseRotation) {
    struct Case {
        const char* name;
        Vec2 position, anchor;
        float scale, rotation;
        Vec2 local, world;
    };
    const Case cases[] = {
        {"plain", {100, 100}, {0, 0}, 1, 0, {10, 5}, {110, 105}},
        {"scaled", {100, 100}, {0, 0}, 2, 0, {10, 5}, {120, 110}},
        {"quarter turn clockwise", {100, 100}, {0, 0}, 1, 90, {10, 0}, {100, 90}},
        {"half turn", {100, 100}, {0, 0}, 1, 180, {10, 5}, {90, 95}},
        // Anchor at the centre of a 40 x 20 node: local (20, 10) is the position.
        {"anchored", {100, 100}, {0.5f, 0.5f}, 3, 90, {20, 10}, {100, 100}},
        {"anchored corner", {100, 100}, {0.5f, 0.5f}, 1, 90, {40, 10}, {100, 80}},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(Size(40, 20));
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScale(c.scale);
        n->setRotation(c.rotation);
        scene->addChild(n);
        expectNear(n->convertToWorldSpace(c.local), c.world, c.name);
        expectNear(n->convertToNodeSpace(c.world), c.local, c.name);
    }
}

// The layer's position and its scaling use different reference points, and the child's conversion
// has to go through both.
TEST_F(NodeTest, ConversionComposesThroughParentsAndLayers) {
    Layer* layer = Layer::create();
    layer->setPosition(Vec2(50, 0));  // a layer's position is its lower-left corner
    layer->setScale(2);               // ... but it scales about its centre
    scene->addChild(layer);
    Node* child = Node::create();
    child->setPosition(Vec2(10, 10));
    layer->addChild(child);
    Size win = director->getWinSize();
    Vec2 centre(50 + win.width / 2, win.height / 2);
    expectNear(layer->convertToWorldSpace(Vec2(win.width / 2, win.height / 2)), centre, "layer centre");
    // The offset from the layer's centre is doubled, which gives x = 70 - width / 2 and y = 20 -
    // height / 2. Scaling about the lower-left corner would have given (70, 20) instead.
    Vec2 expected = centre + (Vec2(10, 10) - Vec2(win.width / 2, win.height / 2)) * 2;
    expectNear(child->convertToWorldSpace(Vec2()), expected, "child origin");
    expectNear(child->convertToNodeSpace(expected), Vec2(), "back");
}

// The box is the upright rectangle around the transformed content. A 40 x 20 node centred on (100,
// 100) starts at (80, 90); a quarter turn swaps its sides, so the box becomes 20 x 40 and starts
// at (90, 80).
TEST_F(NodeTest, BoundingBoxIsTheTransformedContentInTheParent) {
    Node* n = Node::create();
    n->setContentSize(Size(40, 20));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(Vec2(100, 100));
    EXPECT_EQ(n->boundingBox(), Rect(80, 90, 40, 20));
    n->setRotation(90);
    Rect r = n->boundingBox();
    EXPECT_NEAR(r.origin.x, 90, 1e-3);
    EXPECT_NEAR(r.origin.y, 80, 1e-3);
    EXPECT_NEAR(r.size.width, 20, 1e-3);
    EXPECT_NEAR(r.size.height, 40, 1e-3);
    n->setRotation(0);
    // The two axes scale separately: 40 x 20 becomes 80 x 10, still centred on (100, 100), so the
    // origin moves to (60, 95).
    n->setScale(2, 0.5f);
    EXPECT_EQ(n->boundingBox(), Rect(60, 95, 80, 10));
}

TEST_F(NodeTest, ChildrenOrderByZThenByArrival) {
    // The parent has no owner but the pool. It lives through the test because no frame is stepped.
    Node* parent = Node::create();
    auto add = [&](int z, int tag) {
        Node* c = Node::create();
        parent->addChild(c, z, tag);
        return c;
    };
    add(1, 1);
    add(-1, 2);
    Node* three = add(1, 3);
    add(0, 4);
    add(-1, 5);
    auto tags = [&] {
        std::vector<int> out;
        for (auto& c : parent->getChildren()) out.push_back(c->getTag());
        return out;
    };
    // Tags 2 and 5 share z = -1, 4 has z = 0, and 1 and 3 share z = 1; within one z the child
    // added earlier comes first.
    EXPECT_EQ(tags(), (std::vector<int>{2, 5, 4, 1, 3}));
    // Reordering puts a child last among its new z.
    parent->reorderChild(parent->getChildByTag(2), 1);
    EXPECT_EQ(tags(), (std::vector<int>{5, 4, 1, 3, 2}));
    // Changing z on the child itself must re-sort the parent's list too, just as reorderChild
    // does.
    three->setZOrder(-5);
    EXPECT_EQ(tags(), (std::vector<int>{3, 5, 4, 1, 2}));
}

// ---- lifecycle -------------------------------------------------------------------

std::vector<std::string> gLog;

// Logs each lifecycle call. Whether the entry is written before or after the base call matters,
// because the base call passes the event on to the children, so it decides if a parent appears
// before or after them in the log.
class Probe : public Node {
public:
    static Probe* make(std::string name) {
        Probe* p = makeAutoreleased<Probe>();
        p->name = std::move(name);
        return p;
    }
    void onEnter() override {
        gLog.push_back("enter " + name);
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        // The base call comes first here, unlike in the other overrides, so children report
        // "ready" before their parent.
        Node::onEnterTransitionDidFinish();
        gLog.push_back("ready " + name);
    }
    void onExitTransitionDidStart() override {
        gLog.push_back("leaving " + name);
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        gLog.push_back("exit " + name);
        Node::onExit();
    }
    void cleanup() override {
        gLog.push_back("cleanup " + name);
        Node::cleanup();
    }
    // Shows the moment of destruction, so a test can see when the last reference went.
    ~Probe() override { gLog.push_back("gone " + name); }
    std::string name;
};

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gLog.clear();
    }
};

// b is added after a but has the lower z, so it comes first in every phase. On removal each phase
// covers the whole subtree before the next starts: leaving, exit, then cleanup.
TEST_F(LifecycleTest, EnterAndExitReachChildrenInOrder) {
    Probe* parent = Probe::make("p");
    parent->addChild(Probe::make("a"), 1);
    parent->addChild(Probe::make("b"), -1);
    EXPECT_TRUE(gLog.empty());  // nothing happens off the stage
    scene->addChild(parent);
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"enter p", "enter b", "enter a", "ready b", "ready a", "ready p"}));
    // Neither child was given a tag, so looking up the invalid tag finds one of them.
    EXPECT_TRUE(parent->getChildByTag(Node::kInvalidTag)->isRunning());
    gLog.clear();
    // The probes are still readable afterwards, and no "gone" entry appears, because the pool
    // holds them until a frame is stepped.
    parent->removeFromParent();
    EXPECT_EQ(gLog, (std::vector<std::string>{"leaving p", "leaving b", "leaving a", "exit p", "exit b",
                                              "exit a", "cleanup p", "cleanup b", "cleanup a"}));
    EXPECT_FALSE(parent->isRunning());
}

// Passing false to removeFromParent only takes the node off the stage: its action and timer are
// paused and go on where they stopped once it is added again. Passing true discards them for good.
TEST_F(LifecycleTest, CleanupStopsActionsAndTimersButDetachingKeepsThem) {
    Node* kept = Node::create();
    Node* dropped = Node::create();
    int ticks = 0;
    for (Node* n : {kept, dropped}) {
        scene->addChild(n);
        n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
        n->schedule("tick", [&](float) { ++ticks; });
    }
    // The ten frames below drain the pool, and removal then drops the scene's reference. Without
    // these handles both nodes would be destroyed before they are inspected.
    RefPtr<Node> holdKept(kept), holdDropped(dropped);
    frames(10);
    kept->removeFromParent(false);
    dropped->removeFromParent(true);
    EXPECT_EQ(dropped->numberOfRunningActions(), 0u);
    EXPECT_FALSE(dropped->isScheduled("tick"));
    EXPECT_EQ(kept->numberOfRunningActions(), 1u);
    int before = ticks;
    frames(10);
    EXPECT_EQ(ticks, before);  // off the stage: paused
    EXPECT_NEAR(kept->getPositionX(), 10.0f, 1e-3);
    scene->addChild(kept);
    frames(10);
    EXPECT_NEAR(kept->getPositionX(), 20.0f, 1e-3);
    // Only kept ticks again. If the timer of dropped had survived its clean-up, more than 10 ticks
    // could be added here.
    EXPECT_EQ(ticks, before + 10);
}

// A new object starts with one reference, which belongs to the pool. Adding held to the scene
// makes it 2; the end of the step takes the pool's share away, leaving held at 1 and destroying
// loose.
TEST_F(LifecycleTest, AutoreleasedObjectsDieAtTheEndOfTheStepUnlessHeld) {
    Probe::make("loose");
    Probe* held = Probe::make("held");
    scene->addChild(held);
    EXPECT_EQ(held->getReferenceCount(), 2u);
    EXPECT_TRUE(AutoreleasePool::shared().contains(held));
    frames(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"enter held", "ready held", "gone loose"}));
    EXPECT_EQ(held->getReferenceCount(), 1u);
    EXPECT_EQ(AutoreleasePool::shared().size(), 0u);
    gLog.clear();
    // The scene was the last owner, so held is destroyed inside this call and must not be used
    // after it.
    held->removeFromParent();
    EXPECT_EQ(gLog.back(), "gone held");
}

// The pool's reference keeps each count at 1 or more until the final frame, so a and b can be read
// throughout and every change comes from the handles alone.
TEST_F(LifecycleTest, RefPtrRetainsOneReferenceAndReleasesTheOld) {
    Probe* a = Probe::make("a");
    Probe* b = Probe::make("b");
    {
        RefPtr<Probe> p(a);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        p = p.get();  // self-assignment keeps it alive
        EXPECT_EQ(a->getReferenceCount(), 2u);
        RefPtr<Probe> copy = p;
        EXPECT_EQ(a->getReferenceCount(), 3u);
        // p lets go of a, which stays at 2 through the pool and copy, and takes b, which rises to
        // 2.
        p = b;
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(b->getReferenceCount(), 2u);
        // A move hands the reference over: p ends up empty and the count of b does not change.
        RefPtr<Probe> moved = std::move(p);
        EXPECT_FALSE(p);
        EXPECT_EQ(b->getReferenceCount(), 2u);
        // a loses its last handle and is left with the pool's reference; b is now held by the
        // pool, moved and copy, which makes 3.
        copy = moved;  // copy-assign between handles
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(b->getReferenceCount(), 3u);
        moved = nullptr;
        EXPECT_EQ(b->getReferenceCount(), 2u);
    }
    // The remaining handles went out of scope, which released the reference that copy still had.
    EXPECT_EQ(b->getReferenceCount(), 1u);
    frames(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"gone a", "gone b"}));
}

// ---- slide-in transitions ------------------------------------------------------------

class Toucher : public Layer {
public:
    static Toucher* make() {
        Toucher* t = makeAutoreleased<Toucher>();
        // Registers at once, before the layer is on any stage. During a slide it is therefore
        // already known to the dispatcher, and a count of 0 means that dispatching was off, not
        // that nobody was registered.
        t->addTargetedTouchHandler(0, true);
        return t;
    }
    bool onTouchBegan(Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class TransitionTest : public LifecycleTest {};

TEST_F(TransitionTest, SlideInFromTheBottomTakesHalfASecondWithTouchesOff) {
    Probe* oldRoot = Probe::make("old");
    // oldRoot is still read after its scene has been replaced, so the test keeps a reference of
    // its own.
    RefPtr<Probe> keepOld(oldRoot);
    scene->addChild(oldRoot);
    Scene* next = Scene::create();
    Probe* newRoot = Probe::make("new");
    next->addChild(newRoot);
    Toucher* toucher = Toucher::make();
    next->addChild(toucher);
    gLog.clear();

    float h = director->getWinSize().height;
    director->replaceScene(TransitionSlideInB(0.5f, next));
    // replaceScene takes effect in the next step. That step only sets up the slide, so the new
    // scene is still a full window height below.
    frames(1);  // the transition takes the stage
    // The new root has entered but is not yet "ready"; that call waits until the slide has ended.
    EXPECT_EQ(gLog, (std::vector<std::string>{"leaving old", "enter new"}));
    EXPECT_NEAR(next->getPositionY(), -h, 1e-3);
    // 15 of the slide's 30 frames: both scenes have covered half the window height.
    frames(15);
    EXPECT_NEAR(next->getPositionY(), -h / 2, 1e-2);  // sliding up from below
    EXPECT_NEAR(scene->getPositionY(), h / 2, 1e-2);
    touch(TouchPhase::Began, 1, 100, 100);
    touch(TouchPhase::Ended, 1, 100, 100);
    EXPECT_EQ(toucher->began, 0);
    EXPECT_FALSE(director->getTouchDispatcher()->isDispatchEvents());

    gLog.clear();
    frames(14);
    EXPECT_TRUE(gLog.empty());
    // During the slide the transition itself is the running scene. 29 frames have passed, one
    // short of the end.
    EXPECT_NE(director->getRunningScene(), next);
    frames(1);  // 0.5 s after the slide began
    EXPECT_EQ(director->getRunningScene(), next);
    // The old scene exits before the new one is told that it is ready, and is cleaned up last.
    EXPECT_EQ(gLog, (std::vector<std::string>{"exit old", "ready new", "cleanup old"}));
    EXPECT_EQ(next->getPosition(), Vec2());
    EXPECT_TRUE(director->getTouchDispatcher()->isDispatchEvents());
    EXPECT_TRUE(newRoot->isRunning());
    EXPECT_FALSE(oldRoot->isRunning());
    // The same layer that got nothing during the slide now receives a touch, since dispatching is
    // on again.
    touch(TouchPhase::Began, 2, 100, 100);
    EXPECT_EQ(toucher->began, 1);
}

TEST_F(TransitionTest, SlideInFromTheTopStartsAboveTheWindow) {
    Scene* next = Scene::create();
    director->replaceScene(TransitionSlideInT(0.5f, next));
    frames(1);
    EXPECT_NEAR(next->getPositionY(), director->getWinSize().height, 1e-3);
    // The first frame only put the transition on stage; these 30 cover the whole 0.5 s.
    frames(30);
    EXPECT_EQ(director->getRunningScene(), next);
    EXPECT_EQ(next->getPosition(), Vec2());
    EXPECT_TRUE(next->isRunning());
}

// While they slide, both scenes are drawn as they stand at rest and moved by
// whole window pixels, a window apart, following where the slide has them.
TEST_F(TransitionTest, SlidingScenesAreDrawnAtRestMovedByWholePixels) {
    RecordingRenderer recorder;
    recorder.resize(1340, 640, 1.0f);
    director->setRenderer(&recorder);
    scene->addChild(LayerColor::create(Color4B(10, 20, 30, 255), 300, 200));
    frames(1);
    // Walks the recorded commands and remembers the latest offset, since an offset applies to the
    // fills after it. A fill with no offset before it is paired with (0, 0).
    auto fills = [&] {
        std::vector<std::pair<DrawCommand, DrawCommand>> drawn;  // each fill with the offset before it
        DrawCommand offset = DrawCommand::offset(0, 0);
        for (const DrawCommand& c : recorder.commands()) {
            if (c.kind == DrawCommand::Kind::Offset) offset = c;
            if (c.kind == DrawCommand::Kind::Fill) drawn.push_back({c, offset});
        }
        return drawn;
    };
    // Taken before any transition, as the transform that both layers must keep while their scenes
    // move.
    const RectFill atRest = fills().at(0).first.fill;

    Scene* next = Scene::create();
    next->addChild(LayerColor::create(Color4B(40, 50, 60, 255), 300, 200));
    director->replaceScene(TransitionSlideInB(0.5f, next));
    // The 25 steps add up to less than 0.3 s, so the slide is still running and both scenes are
    // drawn each time. A step moves them about 15 pixels, rarely a whole number.
    for (int frame = 0; frame < 25; ++frame) {
        director->step(kFrame * 0.7f);  // positions between pixels
        const auto drawn = fills();
        ASSERT_EQ(drawn.size(), 2u);
        const auto& [oldFill, oldOffset] = drawn[0];
        const auto& [newFill, newOffset] = drawn[1];
        EXPECT_EQ(oldFill.fill.transform, atRest.transform);
        EXPECT_EQ(newFill.fill.transform, atRest.transform);
        EXPECT_EQ(oldOffset.dx, 0);
        // The signs are opposite because window pixels count downwards while node positions count
        // upwards. Rounding to a whole pixel may shift the scene by at most half of one.
        EXPECT_NEAR(oldOffset.dy, -scene->getPositionY(), 0.5f) << "frame " << frame;
        // Compared exactly: if each scene were rounded by itself, the two could end up 639 or 641
        // pixels apart and leave a gap or an overlap.
        EXPECT_EQ(newOffset.dy, oldOffset.dy + 640) << "a window below";
        EXPECT_EQ(recorder.commands().at(recorder.commands().size() - 2).kind, DrawCommand::Kind::Offset)
            << "the offset is back to none after the slide's scenes";
    }
    // Drawing leaves the scenes where the slide has them.
    EXPECT_LT(next->getPositionY(), -100);
    EXPECT_NEAR(next->getPositionY(), scene->getPositionY() - 640, 1e-2);
    // The recorder is a local of this test, so the director must not keep pointing to it.
    director->setRenderer(nullptr);
}

// Another scene replacing a transition midway: the scene the transition was
// bringing in leaves (its touch handlers with it) and the new one enters.
// Registers for touches while on stage, as the game's layers do.
class StageToucher : public Layer {
public:
    static StageToucher* make() {
        StageToucher* t = makeAutoreleased<StageToucher>();
        // Only marks the layer as wanting touches. The handler is registered when the layer enters
        // the stage and removed when it exits, which the tests below check with hasDelegate.
        t->setTouchEnabled(true);
        return t;
    }
    void registerWithTouchDispatcher() override { addTargetedTouchHandler(0, true); }
    bool onTouchBegan(Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

TEST_F(TransitionTest, SceneReplacingATransitionMidwayExitsTheSceneItWasBringingIn) {
    // Held by the test so that the scene outlives its transition, and the layers in it can still
    // be asked whether they are running.
    RefPtr<Scene> next = Scene::create();
    Probe* halfway = Probe::make("halfway");
    next->addChild(halfway);
    StageToucher* abandoned = StageToucher::make();
    next->addChild(abandoned);
    director->replaceScene(TransitionSlideInB(0.5f, next));
    // One frame to take the stage and nine of the slide's thirty, so the transition is interrupted
    // well before its end.
    frames(10);
    ASSERT_TRUE(abandoned->isRunning());

    Scene* last = Scene::create();
    Probe* lastRoot = Probe::make("last");
    last->addChild(lastRoot);
    StageToucher* toucher = StageToucher::make();
    last->addChild(toucher);
    gLog.clear();
    // The last scene comes in without a transition of its own, so one frame is enough to make it
    // the running scene.
    director->replaceScene(last);
    frames(1);
    EXPECT_EQ(director->getRunningScene(), last);
    EXPECT_FALSE(halfway->isRunning());
    EXPECT_FALSE(abandoned->isRunning());
    EXPECT_FALSE(director->getTouchDispatcher()->hasDelegate(static_cast<TargetedTouchDelegate*>(abandoned)));
    EXPECT_TRUE(lastRoot->isRunning());
    // Only the presence of these entries is checked; their order relative to each other is left
    // open.
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "exit halfway"), gLog.end());
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "enter last"), gLog.end());

    next = nullptr;  // the abandoned scene goes; a touch must not reach it
    frames(1);
    touch(TouchPhase::Began, 3, 100, 100);
    touch(TouchPhase::Ended, 3, 100, 100);
    // Also shows that dispatching works again, although the interrupted slide had turned it off
    // and never reached its end.
    EXPECT_EQ(toucher->began, 1);
}

TEST_F(TransitionTest, TransitionReplacingATransitionMidwayEndsWithOnlyTheLastSceneOnStage) {
    RefPtr<Scene> first = Scene::create();
    StageToucher* abandoned = StageToucher::make();
    first->addChild(abandoned);
    director->replaceScene(TransitionSlideInB(0.5f, first));
    frames(10);
    ASSERT_TRUE(abandoned->isRunning());

    Scene* second = Scene::create();
    StageToucher* toucher = StageToucher::make();
    second->addChild(toucher);
    director->replaceScene(TransitionSlideInT(0.5f, second));
    // One frame for the second transition to take the stage, 30 for its slide and a few to spare.
    frames(40);
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_TRUE(toucher->isRunning());
    EXPECT_FALSE(abandoned->isRunning());
    EXPECT_FALSE(director->getTouchDispatcher()->hasDelegate(static_cast<TargetedTouchDelegate*>(abandoned)));
    // Two transitions in a row have turned dispatching off, and the first was cut short; the end
    // of the second must still leave it on.
    EXPECT_TRUE(director->getTouchDispatcher()->isDispatchEvents());

    // Destroys the first scene and its layer, so abandoned may not be used from here on. The touch
    // that follows must find only toucher.
    first = nullptr;
    frames(1);
    touch(TouchPhase::Began, 4, 100, 100);
    touch(TouchPhase::Ended, 4, 100, 100);
    EXPECT_EQ(toucher->began, 1);
}

}  // namespace
