#pragma once
// A renderer that keeps every call of a frame as a list, and passes each on to
// another renderer when given one. Benchmarks replay such lists to time the
// drawing alone; tests use them to see what a scene asked for.
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

struct DrawCommand {
    enum class Kind { Begin, Quad, Fill, Stencil, Content, EndClip, End };
    Kind kind = Kind::Quad;
    QuadDraw quad;
    RectFill fill;
    Color4B clear;
    float threshold = 1.0f;
    bool inverted = false;
};

class RecordingRenderer final : public Renderer {
public:
    explicit RecordingRenderer(Renderer* next = nullptr) : next_(next) {}

    const std::vector<DrawCommand>& commands() const { return commands_; }
    void clear() { commands_.clear(); }

    // Plays a list into any renderer.
    static void replay(const std::vector<DrawCommand>& list, Renderer& to) {
        for (const DrawCommand& c : list) {
            switch (c.kind) {
                case DrawCommand::Kind::Begin: to.beginFrame(c.clear); break;
                case DrawCommand::Kind::Quad: to.drawQuad(c.quad); break;
                case DrawCommand::Kind::Fill: to.fillRect(c.fill); break;
                case DrawCommand::Kind::Stencil: to.beginStencil(); break;
                case DrawCommand::Kind::Content: to.beginClippedContent(c.threshold, c.inverted); break;
                case DrawCommand::Kind::EndClip: to.endClip(); break;
                case DrawCommand::Kind::End: to.endFrame(); break;
            }
        }
    }

    void resize(int w, int h, float pointsToPixels) override {
        width_ = w;
        height_ = h;
        if (next_) next_->resize(w, h, pointsToPixels);
    }
    int pixelWidth() const override { return next_ ? next_->pixelWidth() : width_; }
    int pixelHeight() const override { return next_ ? next_->pixelHeight() : height_; }

    void beginFrame(Color4B clearColor) override {
        commands_.clear();
        DrawCommand c;
        c.kind = DrawCommand::Kind::Begin;
        c.clear = clearColor;
        commands_.push_back(c);
        if (next_) next_->beginFrame(clearColor);
    }
    void drawQuad(const QuadDraw& quad) override {
        DrawCommand c;
        c.quad = quad;
        commands_.push_back(c);
        if (next_) next_->drawQuad(quad);
    }
    void fillRect(const RectFill& fill) override {
        DrawCommand c;
        c.kind = DrawCommand::Kind::Fill;
        c.fill = fill;
        commands_.push_back(c);
        if (next_) next_->fillRect(fill);
    }
    void beginStencil() override {
        push(DrawCommand::Kind::Stencil);
        if (next_) next_->beginStencil();
    }
    void beginClippedContent(float alphaThreshold, bool inverted) override {
        DrawCommand c;
        c.kind = DrawCommand::Kind::Content;
        c.threshold = alphaThreshold;
        c.inverted = inverted;
        commands_.push_back(c);
        if (next_) next_->beginClippedContent(alphaThreshold, inverted);
    }
    void endClip() override {
        push(DrawCommand::Kind::EndClip);
        if (next_) next_->endClip();
    }
    void endFrame() override {
        push(DrawCommand::Kind::End);
        if (next_) next_->endFrame();
    }
    const uint32_t* framebuffer() const override { return next_ ? next_->framebuffer() : nullptr; }

private:
    void push(DrawCommand::Kind kind) {
        DrawCommand c;
        c.kind = kind;
        commands_.push_back(c);
    }

    Renderer* next_ = nullptr;
    std::vector<DrawCommand> commands_;
    int width_ = 0, height_ = 0;
};

}  // namespace eng
