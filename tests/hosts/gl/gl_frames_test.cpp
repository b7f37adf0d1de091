// The GL renderer over runs of frames: a slide between scenes (pixel
// offsets), a clip wiped open, snow particles, a render texture saved as a
// picture, and a context lost in the middle of a level.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Director.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "gl/gl_test_support.h"

namespace hp::gltest {
namespace {

// Every frame goes to GL through a recorder; every few frames the recorded
// list is drawn by the CPU renderer too and the two compared.
class GlFrames : public ::testing::Test {
protected:
    void SetUp() override {
        HP_REQUIRE_GL();
        driver_ = glDriver();
        tee_ = std::make_unique<eng::RecordingRenderer>(driver_->renderer());
        eng::Director::getInstance()->setRenderer(tee_.get());
        cpu_.resize(driver_->options().width, driver_->options().height,
                    eng::Director::getInstance()->getPointsToPixels());
    }
    void TearDown() override {
        if (driver_) eng::Director::getInstance()->setRenderer(driver_->renderer());
    }

    // Steps `frames` frames, comparing every `every`-th with the CPU path.
    void run(int frames, const char* what, int every = 6) {
        for (int i = 1; i <= frames; ++i) {
            driver_->step();
            if (i % every != 0 && i != frames) continue;
            eng::RecordingRenderer::replay(tee_->commands(), cpu_);
            const Comparison c = compareFrames(driver_->renderer()->snapshot(), cpu_.snapshot());
            ++compared_;
            if (!c.matches()) {
                ADD_FAILURE() << what << ", frame " << i << ": " << c.describe();
                return;
            }
        }
    }

    std::unique_ptr<GameDriver> driver_;
    std::unique_ptr<eng::RecordingRenderer> tee_;
    eng::PixmanRenderer cpu_;
    int compared_ = 0;
};

TEST_F(GlFrames, SlideClipParticlesAndContextLossMatchTheCpuRenderer) {
    run(60, "main menu");
    driver_->tap({670, 160});  // play: the selector slides in
    run(50, "slide to the selector", 3);
    driver_->gotoTag(24);
    run(30, "level 24 at its start");
    // Wiping the snow opens a clip of soft spots; snow keeps falling.
    driver_->drag({460, 454}, {820, 454}, 11);
    driver_->drag({460, 390}, {820, 390}, 11);
    run(30, "level 24 wiped");

    // The surface goes away mid-level: the next frame, drawn in a new
    // context, is the one before to the pixel.
    const eng::Image before = driver_->renderer()->snapshot();
    ASSERT_TRUE(driver_->loseGlContext());
    eng::Director::getInstance()->drawScene();
    const eng::Image after = driver_->renderer()->snapshot();
    EXPECT_TRUE(after.pixels == before.pixels)
        << "the frame after the context loss differs: " << compareFrames(after, before).describe();
    run(30, "level 24 after the context loss");
    EXPECT_GE(compared_, 30);
}

TEST_F(GlFrames, RenderTextureSavesThePictureTheCpuPathSaves) {
    driver_->gotoTag(24);
    driver_->drag({460, 454}, {820, 454}, 11);
    auto* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    auto capture = [&](eng::Renderer* with, const std::string& name) {
        director->setRenderer(with);
        eng::RenderTexture* rt = eng::RenderTexture::create(1340, 640);
        EXPECT_NE(rt, nullptr);
        if (!rt) return eng::Image{};
        rt->renderScene(scene);
        EXPECT_TRUE(rt->saveToFile(name));
        eng::ImageResult saved =
            eng::decodePngFile((std::filesystem::path(driver_->options().dataDir) / name).string());
        EXPECT_TRUE(saved.ok()) << saved.error;
        return saved.image;
    };
    const eng::Image gl = capture(driver_->renderer(), "gl.png");
    const eng::Image cpu = capture(&cpu_, "cpu.png");
    const Comparison c = compareFrames(gl, cpu);
    EXPECT_TRUE(c.matches()) << c.describe();
    EXPECT_EQ(gl.width, 1340);
    EXPECT_EQ(gl.height, 640);
}

}  // namespace
}  // namespace hp::gltest
