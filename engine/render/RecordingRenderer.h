/*
 * Turns renderer calls into plain values that can be stored and issued again. Each drawing call is
 * appended to the list first and then forwarded, so the list and the next renderer see the same
 * order. The list holds one frame: beginFrame empties it, and it stays readable after endFrame
 * until the next beginFrame. Size changes are forwarded but not recorded.
 */
#pragma once
// A renderer that keeps every call of a frame as a list, and passes each on to
// another renderer when given one. Benchmarks replay such lists to time the
// drawing alone; tests use them to see what a scene asked for.
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

// One flat struct serves every kind of call; kind says which fields carry meaning, and the rest
// keep their defaults. The quad's texture is a plain pointer, so a stored command doesn't keep its
// texture alive: the texture must outlast any replay.
struct DrawCommand {
    enum class Kind { Begin, Quad, Fan, Fill, Stencil, Content, EndClip, Offset, End };
    Kind kind = Kind::Quad;
    QuadDraw quad;          // a quad, or a fan's picture
    std::vector<Vec2> fan;  // a fan's points
    RectFill fill;
    Color4B clear;
    float threshold = 1.0f;
    bool inverted = false;
    int dx = 0, dy = 0;  // a pixel offset, in whole pixels right and down

    static DrawCommand of(Kind kind) {
        DrawCommand c;
        c.kind = kind;
        return c;
    }
    static DrawCommand begin(Color4B clearColor) {
        DrawCommand c = of(Kind::Begin);
        c.clear = clearColor;
        return c;
    }
    static DrawCommand quadOf(const QuadDraw& quad) {
        DrawCommand c = of(Kind::Quad);
        c.quad = quad;
        return c;
    }
    // Splits the fan into picture and points, which replay joins again. The points are copied, so
    // the caller's vector may go afterwards.
    static DrawCommand fanOf(const FanDraw& fan) {
        DrawCommand c = of(Kind::Fan);
        c.quad = fan.quad;
        c.fan = fan.points;
        return c;
    }
    static DrawCommand fillOf(const RectFill& fill) {
        DrawCommand c = of(Kind::Fill);
        c.fill = fill;
        return c;
    }
    static DrawCommand offset(int dx, int dy) {
        DrawCommand c = of(Kind::Offset);
        c.dx = dx;
        c.dy = dy;
        return c;
    }
    static DrawCommand content(float alphaThreshold, bool inverted) {
        DrawCommand c = of(Kind::Content);
        c.threshold = alphaThreshold;
        c.inverted = inverted;
        return c;
    }
};

class RecordingRenderer final : public Renderer {
public:
    explicit RecordingRenderer(Renderer* next = nullptr) : next_(next) {}

    // A reference to the live list, which the next recorded call changes. Copy it to keep a frame
    // beyond the following beginFrame, or to replay it into this same recorder, whose beginFrame
    // would empty it in mid-loop.
    const std::vector<DrawCommand>& commands() const { return commands_; }
    void clear() { commands_.clear(); }

    // Plays a list into any renderer.
    static void replay(const std::vector<DrawCommand>& list, Renderer& to) {
        // Begin and End are in a recorded frame's list, so the caller adds neither. The target
        // must already have its size, since no command carries one.
        for (const DrawCommand& c : list) {
            switch (c.kind) {
                case DrawCommand::Kind::Begin:
                    to.beginFrame(c.clear);
                    break;
                case DrawCommand::Kind::Quad:
                    to.drawQuad(c.quad);
                    break;
                case DrawCommand::Kind::Fan:
                    to.drawFan({c.quad, c.fan});
                    break;
                case DrawCommand::Kind::Fill:
                    to.fillRect(c.fill);
                    break;
                case DrawCommand::Kind::Stencil:
                    to.beginStencil();
                    break;
                case DrawCommand::Kind::Content:
                    to.beginClippedContent(c.threshold, c.inverted);
                    break;
                case DrawCommand::Kind::EndClip:
                    to.endClip();
                    break;
                case DrawCommand::Kind::Offset:
                    to.setPixelOffset(c.dx, c.dy);
                    break;
                case DrawCommand::Kind::End:
                    to.endFrame();
                    break;
            }
        }
    }

    void resize(int w, int h, float pointsToPixels) override {
        width_ = w;
        height_ = h;
        if (next_) next_->resize(w, h, pointsToPixels);
    }
    // The next renderer may refuse a size, so its own answer counts; the stored numbers serve only
    // a recorder that stands alone.
    int pixelWidth() const override { return next_ ? next_->pixelWidth() : width_; }
    int pixelHeight() const override { return next_ ? next_->pixelHeight() : height_; }

    void beginFrame(Color4B clearColor) override {
        // Emptied before the push, so Begin is the first entry. Anything recorded between frames,
        // such as a pixel offset, is dropped here from the list, though the next renderer has
        // already received it.
        commands_.clear();
        commands_.push_back(DrawCommand::begin(clearColor));
        if (next_) next_->beginFrame(clearColor);
    }
    void drawQuad(const QuadDraw& quad) override {
        commands_.push_back(DrawCommand::quadOf(quad));
        if (next_) next_->drawQuad(quad);
    }
    void drawFan(const FanDraw& fan) override {
        commands_.push_back(DrawCommand::fanOf(fan));
        if (next_) next_->drawFan(fan);
    }
    void fillRect(const RectFill& fill) override {
        commands_.push_back(DrawCommand::fillOf(fill));
        if (next_) next_->fillRect(fill);
    }
    void beginStencil() override {
        commands_.push_back(DrawCommand::of(DrawCommand::Kind::Stencil));
        if (next_) next_->beginStencil();
    }
    void beginClippedContent(float alphaThreshold, bool inverted) override {
        commands_.push_back(DrawCommand::content(alphaThreshold, inverted));
        if (next_) next_->beginClippedContent(alphaThreshold, inverted);
    }
    void endClip() override {
        commands_.push_back(DrawCommand::of(DrawCommand::Kind::EndClip));
        if (next_) next_->endClip();
    }
    void setPixelOffset(int dx, int dy) override {
        commands_.push_back(DrawCommand::offset(dx, dy));
        if (next_) next_->setPixelOffset(dx, dy);
    }
    void endFrame() override {
        commands_.push_back(DrawCommand::of(DrawCommand::Kind::End));
        if (next_) next_->endFrame();
    }
    // A recorder without a next renderer has no pixels: callers get null here and an empty image
    // from snapshot.
    const uint32_t* framebuffer() const override { return next_ ? next_->framebuffer() : nullptr; }
    Image snapshot() const override { return next_ ? next_->snapshot() : Image{}; }
    // The offscreen renderer belongs to the next one's kind, so what is drawn into it does not
    // enter this list.
    std::unique_ptr<Renderer> createOffscreen() override {
        return next_ ? next_->createOffscreen() : nullptr;
    }

private:
    Renderer* next_ = nullptr;
    std::vector<DrawCommand> commands_;
    int width_ = 0, height_ = 0;
};

}  // namespace eng
