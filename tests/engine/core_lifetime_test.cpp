// Dead nodes are never called, and a node that drops its last owner from its
// own call-back (a button closing its dialog) finishes that call alive.
#include <functional>

#include "EngineFixture.h"

namespace {

// Counts its deaths, so a test can tell whether it outlived a call.
class MortalLayer : public eng::Layer {
public:
    static MortalLayer* create() { return eng::makeAutoreleased<MortalLayer>(); }
    ~MortalLayer() override { ++deaths; }
    bool onTouchBegan(eng::Touch* touch) override { return began ? began(touch) : false; }
    void keyBackClicked() override {
        if (back) back();
    }

    std::function<bool(eng::Touch*)> began;
    std::function<void()> back;
    static inline int deaths = 0;
};

class LifetimeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MortalLayer::deaths = 0;
    }
    // A layer on the stage whose only owner is the scene.
    MortalLayer* layerOnStage() {
        MortalLayer* layer = MortalLayer::create();
        scene->addChild(layer);
        frames(1);  // the pool lets go of it
        EXPECT_EQ(layer->getReferenceCount(), 1u);
        return layer;
    }
};

TEST_F(LifetimeTest, ALayerThatDiesWhileRegisteredForInputIsNeverCalled) {
    MortalLayer* layer = MortalLayer::create();
    // Registered off the stage, where no exit will ever unregister it.
    layer->addTargetedTouchHandler(-10, true);
    layer->setKeypadEnabled(true);
    director->getInputBroadcaster()->addKeypadDelegate(layer);
    bool called = false;
    layer->began = [&](eng::Touch*) { return called = true; };
    frames(1);  // the pool drains: nothing owns the layer any more
    ASSERT_EQ(MortalLayer::deaths, 1);

    EXPECT_FALSE(
        director->getTouchDispatcher()->hasDelegate(static_cast<eng::TargetedTouchDelegate*>(layer)));
    touch(eng::TouchPhase::Began, 0, 10, 10);
    touch(eng::TouchPhase::Ended, 0, 10, 10);
    director->getInputBroadcaster()->backKey();
    EXPECT_FALSE(called);
}

TEST_F(LifetimeTest, AHandlerThatRemovesItsOwnLayerFinishesOnALiveOne) {
    MortalLayer* layer = layerOnStage();
    layer->addTargetedTouchHandler(0, true);
    int deathsDuringCall = -1;
    layer->began = [&](eng::Touch*) {
        layer->removeFromParent();
        deathsDuringCall = MortalLayer::deaths;
        return true;
    };
    touch(eng::TouchPhase::Began, 0, 10, 10);
    EXPECT_EQ(deathsDuringCall, 0);
    EXPECT_EQ(MortalLayer::deaths, 1);
    touch(eng::TouchPhase::Ended, 0, 10, 10);

    MortalLayer* keyed = layerOnStage();
    keyed->setKeypadEnabled(true);
    keyed->back = [&] {
        keyed->removeFromParent();
        deathsDuringCall = MortalLayer::deaths;
    };
    director->getInputBroadcaster()->backKey();
    EXPECT_EQ(deathsDuringCall, 1);
    EXPECT_EQ(MortalLayer::deaths, 2);
}

TEST_F(LifetimeTest, ATimerThatRemovesItsOwnNodeFinishesOnALiveOne) {
    MortalLayer* layer = layerOnStage();
    int deathsDuringCall = -1, calls = 0;
    layer->schedule("close", [&](float) {
        ++calls;
        layer->removeFromParent();
        deathsDuringCall = MortalLayer::deaths;
    });
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(deathsDuringCall, 0);
    EXPECT_EQ(MortalLayer::deaths, 1);

    // One scheduled off the stage dies with the pool and is never called.
    MortalLayer* idle = MortalLayer::create();
    idle->scheduleOnce(
        "never", [&](float) { ++calls; }, 0);
    frames(1);
    EXPECT_EQ(MortalLayer::deaths, 2);
    idle = nullptr;
    frames(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(LifetimeTest, ActionsNeitherKeepADroppedNodeNorOutliveIt) {
    // Taken off the stage without clean-up while an action runs for ever:
    // the node goes when its last owner lets go, and its action with it.
    MortalLayer* spinning = layerOnStage();
    spinning->runAction(eng::RepeatForever::create(eng::RotateBy::create(1, 360)));
    frames(2);
    spinning->removeFromParent(false);
    frames(1);
    EXPECT_EQ(MortalLayer::deaths, 1);

    MortalLayer* layer = layerOnStage();
    int deathsDuringCall = -1;
    layer->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.05f), eng::CallFuncN::create([&](eng::Node* n) {
                                  n->removeFromParent();
                                  deathsDuringCall = MortalLayer::deaths;
                              })));
    frames(10);
    EXPECT_EQ(deathsDuringCall, 1);
    EXPECT_EQ(MortalLayer::deaths, 2);
}

}  // namespace
