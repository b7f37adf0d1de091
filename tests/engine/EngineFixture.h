#pragma once
#include <gtest/gtest.h>

#include "engine/Engine.h"

// A clean director with a running scene, stepped on a virtual 60 fps clock.
class EngineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        director = eng::Director::getInstance();
        director->reset();
        // Screen geometry outlives reset(); a test that changed it must not
        // move the next test's touches.
        director->setAspectRange({});
        director->setFrameSize(1340, 640);
        director->setDesignResolutionSize(1340, 640, eng::ResolutionPolicy::FixedHeight);
        scene = eng::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override { director->reset(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director->step(kFrame);
    }
    void touch(eng::TouchPhase phase, int id, float x, float y) {
        director->getTouchDispatcher()->handle(phase, {{id, eng::Vec2(x, y)}});
    }

    eng::Director* director = nullptr;
    eng::Scene* scene = nullptr;
};
