// The comparison's tolerance lets filtering differences through and nothing
// else: a frame's draw list broken in one way at a time (a sprite left out,
// moved, tinted; a clip inverted; a sweep turned further) and drawn by GL must
// fail against the CPU renderer's drawing of the list as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Director.h"
#include "engine/render/RadialSweep.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/Texture2D.h"
#include "gl/gl_test_support.h"

namespace hp::gltest {
namespace {

using eng::DrawCommand;
using List = std::vector<DrawCommand>;

// How far a radial fan sweeps, in percent of a turn clockwise from 12 o'clock.
float sweepOf(const DrawCommand& c) {
    if (c.kind != DrawCommand::Kind::Fan || c.fan.size() < 3) return -1;
    const eng::Vec2 centre = c.fan.front(), last = c.fan.back();
    double a = std::atan2(last.x - centre.x, last.y - centre.y);
    if (a < 0) a += 2 * M_PI;
    return static_cast<float>(a / (2 * M_PI) * 100);
}

// The fan swept `percent` about the same centre within the same rectangle
// (the farthest corners it reaches).
std::vector<eng::Vec2> sweptTo(const std::vector<eng::Vec2>& fan, float percent) {
    float hw = 0, hh = 0;
    for (const eng::Vec2& p : fan) {
        hw = std::max(hw, std::fabs(p.x - fan[0].x));
        hh = std::max(hh, std::fabs(p.y - fan[0].y));
    }
    return eng::radialSector(eng::Rect(fan[0].x - hw, fan[0].y - hh, 2 * hw, 2 * hh), percent);
}

bool hasSweep(const List& list, float from, float to) {
    for (const DrawCommand& c : list)
        if (sweepOf(c) >= from && sweepOf(c) <= to) return true;
    return false;
}

// The frame drawn once `ready` says so, stepping a frame at a time (at most
// ten seconds), as the director's draw list; its textures are kept alive in
// `keep`, as the scene they belong to goes away.
List recordWhen(GameDriver& driver, const std::function<bool(const List&)>& ready,
                std::vector<eng::RefPtr<eng::Texture2D>>& keep) {
    auto* director = eng::Director::getInstance();
    eng::Renderer* previous = director->getRenderer();
    eng::RecordingRenderer recorder;
    director->setRenderer(&recorder);
    for (int i = 0; i < 600 && !ready(recorder.commands()); ++i) driver.step();
    director->setRenderer(previous);
    for (const DrawCommand& c : recorder.commands())
        if (c.kind == DrawCommand::Kind::Quad) keep.emplace_back(const_cast<eng::Texture2D*>(c.quad.texture));
    return recorder.commands();
}

// The first draw outside clips of a sprite about 40 to 120 points wide.
size_t midSizedSprite(const List& list) {
    int depth = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const DrawCommand& c = list[i];
        if (c.kind == DrawCommand::Kind::Stencil) ++depth;
        if (c.kind == DrawCommand::Kind::EndClip) --depth;
        if (c.kind != DrawCommand::Kind::Quad || depth != 0) continue;
        const float w = c.quad.dest.size.width, h = c.quad.dest.size.height;
        if (w >= 40 && w <= 120 && h >= 40 && h <= 120 && c.quad.opacity >= 1) return i;
    }
    return list.size();
}

TEST(GlComparison, CatchesEveryKindOfBrokenDraw) {
    HP_REQUIRE_GL();
    auto driver = glDriver();
    // Sprites, snow and a clip of soft spots: level 24 wiped; a heart half
    // filled by its sweep: level 1 won.
    std::vector<eng::RefPtr<eng::Texture2D>> keep;
    driver->gotoTag(24);
    driver->drag({460, 454}, {820, 454}, 11);
    const List wiped = recordWhen(
        *driver, [](const List& l) { return !l.empty(); }, keep);
    driver->gotoTag(1);
    driver->accel(0, 1, 0);
    const List won = recordWhen(
        *driver, [](const List& l) { return hasSweep(l, 30, 70); }, keep);

    eng::Renderer& gl = *driver->renderer();
    eng::PixmanRenderer cpu;
    cpu.setReuseUnchangedPixels(false);
    cpu.resize(gl.pixelWidth(), gl.pixelHeight(), eng::Director::getInstance()->getPointsToPixels());
    auto compare = [&](const List& drawnByGl, const List& drawnByCpu) {
        eng::RecordingRenderer::replay(drawnByCpu, cpu);
        eng::RecordingRenderer::replay(drawnByGl, gl);
        return compareFrames(gl.snapshot(), cpu.snapshot());
    };
    for (const List* l : {&wiped, &won}) {
        const Comparison intact = compare(*l, *l);
        EXPECT_TRUE(intact.matches()) << "a list as it was: " << intact.describe();
    }

    auto first = [](const List& l, const std::function<bool(const DrawCommand&)>& is) {
        for (size_t i = 0; i < l.size(); ++i)
            if (is(l[i])) return i;
        return l.size();
    };
    const size_t sprite = midSizedSprite(wiped);
    const size_t content =
        first(wiped, [](const DrawCommand& c) { return c.kind == DrawCommand::Kind::Content; });
    const size_t sweep =
        first(won, [](const DrawCommand& c) { return sweepOf(c) >= 30 && sweepOf(c) <= 70; });
    ASSERT_LT(sprite, wiped.size()) << "no mid-sized sprite in the frame";
    ASSERT_LT(content, wiped.size()) << "no clip in the frame";
    ASSERT_LT(sweep, won.size()) << "no radial sweep in the frame";

    const struct {
        const char* what;
        const List& list;
        std::function<void(List&)> breakIt;
    } cases[] = {
        {"a sprite left out", wiped, [&](List& l) { l.erase(l.begin() + static_cast<ptrdiff_t>(sprite)); }},
        {"a sprite 3 points off", wiped, [&](List& l) { l[sprite].quad.transform.tx += 3; }},
        {"a sprite tinted red", wiped, [&](List& l) { l[sprite].quad.tint = eng::Color3B(255, 90, 90); }},
        {"a clip inverted", wiped, [&](List& l) { l[content].inverted = !l[content].inverted; }},
        {"a sweep 10% further", won,
         [&](List& l) { l[sweep].fan = sweptTo(l[sweep].fan, sweepOf(l[sweep]) + 10); }},
    };
    for (const auto& c : cases) {
        List broken = c.list;
        c.breakIt(broken);
        EXPECT_FALSE(compare(broken, c.list).matches()) << c.what << " went unnoticed";
    }
}

}  // namespace
}  // namespace hp::gltest
