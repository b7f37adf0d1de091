#pragma once
// The page's screen renderer as the director sees it: every call goes on to
// the GL renderer, except the screen's frames while skipping. A scripted
// `step 20000` on the page runs its frames without drawing each on WebGL
// (which would take minutes in a software-rasterised browser) and draws the
// last picture once. Render textures are made and drawn by the GL renderer
// itself, so pictures the game takes of itself are never skipped.
#include "engine/render/Renderer.h"

namespace hp::web {

class SkippingRenderer final : public eng::Renderer {
public:
    explicit SkippingRenderer(eng::Renderer& screen) : screen_(screen) {}

    void setSkipping(bool skipping) { skipping_ = skipping; }
    bool skipping() const { return skipping_; }

    void resize(int pixelWidth, int pixelHeight, float pointsToPixels) override {
        screen_.resize(pixelWidth, pixelHeight, pointsToPixels);
    }
    int pixelWidth() const override { return screen_.pixelWidth(); }
    int pixelHeight() const override { return screen_.pixelHeight(); }

    void beginFrame(eng::Color4B clearColor) override {
        if (!skipping_) screen_.beginFrame(clearColor);
    }
    void drawQuad(const eng::QuadDraw& quad) override {
        if (!skipping_) screen_.drawQuad(quad);
    }
    void drawFan(const eng::FanDraw& fan) override {
        if (!skipping_) screen_.drawFan(fan);
    }
    void fillRect(const eng::RectFill& fill) override {
        if (!skipping_) screen_.fillRect(fill);
    }
    void beginStencil() override {
        if (!skipping_) screen_.beginStencil();
    }
    void beginClippedContent(float alphaThreshold, bool inverted) override {
        if (!skipping_) screen_.beginClippedContent(alphaThreshold, inverted);
    }
    void endClip() override {
        if (!skipping_) screen_.endClip();
    }
    void setPixelOffset(int dx, int dy) override {
        if (!skipping_) screen_.setPixelOffset(dx, dy);
    }
    void endFrame() override {
        if (!skipping_) screen_.endFrame();
    }

    const uint32_t* framebuffer() const override { return screen_.framebuffer(); }
    eng::Image snapshot() const override { return screen_.snapshot(); }
    std::unique_ptr<eng::Renderer> createOffscreen() override { return screen_.createOffscreen(); }

private:
    eng::Renderer& screen_;
    bool skipping_ = false;
};

}  // namespace hp::web
