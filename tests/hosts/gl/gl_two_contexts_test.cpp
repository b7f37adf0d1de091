// Two GL contexts drawing the same engine textures, turn about: each keeps
// its own names for the pictures, so neither draws black or deletes what the
// other drew with.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "gl/gl_test_support.h"

namespace hp::gltest {
namespace {

struct Context {
    std::unique_ptr<eng::HeadlessGlContext> context;
    std::unique_ptr<eng::GlRenderer> renderer;

    Context() {
        std::string error;
        context = eng::HeadlessGlContext::create(1340, 640, &error);
        EXPECT_NE(context, nullptr) << error;
        if (context) renderer = eng::GlRenderer::create(&error);
        EXPECT_NE(renderer, nullptr) << error;
        if (renderer) {
            renderer->setTargetFramebuffer(context->framebufferObject());
            renderer->setCheckErrors(true);
        }
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    // The running scene drawn in this context.
    eng::Image draw() {
        context->makeCurrent();
        auto* director = eng::Director::getInstance();
        eng::Renderer* previous = director->getRenderer();
        director->setRenderer(renderer.get());
        director->drawScene();
        eng::Image frame = renderer->snapshot();
        director->setRenderer(previous);
        return frame;
    }
    ~Context() {
        if (!context) return;
        context->makeCurrent();  // the renderer's names go in its own context
        renderer.reset();
    }
};

TEST(GlTwoContexts, EachDrawsTheSamePicturesWithItsOwnNames) {
    HP_REQUIRE_GL();
    DriverOptions options;  // drawn on the CPU: the reference
    GameDriver driver(options);
    driver.step(30);
    ASSERT_EQ(driver.contentClass(), "MainScene");
    eng::Director::getInstance()->drawScene();
    const eng::Image expected = driver.renderer()->snapshot();

    Context first, second;
    ASSERT_TRUE(first.renderer && second.renderer);
    for (int round = 0; round < 2; ++round) {
        for (Context* c : {&first, &second}) {
            SCOPED_TRACE("round " + std::to_string(round) + (c == &first ? ", first" : ", second"));
            const Comparison same = compareFrames(c->draw(), expected);
            EXPECT_TRUE(same.matches()) << same.describe();
        }
    }
    // A level's pictures replace the menu's: the menu's textures die while the
    // second context is current, and the first deletes its names in its own.
    driver.gotoTag(2);
    driver.step(30);
    eng::Director::getInstance()->drawScene();
    const eng::Image level = driver.renderer()->snapshot();
    for (Context* c : {&second, &first}) {
        const Comparison same = compareFrames(c->draw(), level);
        EXPECT_TRUE(same.matches()) << same.describe();
    }
}

}  // namespace
}  // namespace hp::gltest
