#pragma once
// A game driven on the GL renderer, and its frames set beside the CPU
// renderer's drawing of the very same scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageIO.h"
#include "engine/render/PixmanRenderer.h"
#include "gl/gl_compare.h"
#include "hosts/driver/GameDriver.h"

namespace hp::gltest {

// Skips the test where EGL's surfaceless platform is missing; where it is
// there, a driver that cannot draw with GL fails.
#define HP_REQUIRE_GL()                                                              \
    do {                                                                             \
        std::string why;                                                             \
        if (!::eng::HeadlessGlContext::platformAvailable(&why)) GTEST_SKIP() << why; \
    } while (0)

inline std::unique_ptr<GameDriver> glDriver(DriverOptions options = {}) {
    options.renderer = DriverOptions::Renderer::Gl;
    auto driver = std::make_unique<GameDriver>(options);
    EXPECT_TRUE(driver->drawsWithGl()) << "EGL is there, yet the driver draws with the CPU renderer";
    if (auto* gl = dynamic_cast<eng::GlRenderer*>(driver->renderer())) gl->setCheckErrors(true);
    return driver;
}

// The running scene drawn now by the driver's GL renderer and by `cpu`.
struct FramePair {
    eng::Image gl, cpu;
};

inline FramePair drawBoth(GameDriver& driver, eng::PixmanRenderer& cpu) {
    auto* director = eng::Director::getInstance();
    eng::Renderer* previous = director->getRenderer();
    FramePair pair;
    director->setRenderer(driver.renderer());
    director->drawScene();
    pair.gl = driver.renderer()->snapshot();
    director->setRenderer(&cpu);
    director->drawScene();
    pair.cpu = cpu.snapshot();
    director->setRenderer(previous);
    return pair;
}

// Leaves both frames as PNGs beside each other for a look when they differ.
inline void keepForInspection(const FramePair& pair, const std::string& stem) {
    eng::savePngAtomically(pair.gl, stem + "-gl.png");
    eng::savePngAtomically(pair.cpu, stem + "-cpu.png");
}

}  // namespace hp::gltest
