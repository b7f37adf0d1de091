#pragma once
// CPU renderer: composites quads and fills into a premultiplied ARGB32
// framebuffer with pixman.
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

typedef union pixman_image pixman_image_t;

namespace eng {

struct DrawCommand;

class PixmanRenderer final : public Renderer {
public:
    PixmanRenderer();
    ~PixmanRenderer() override;
    PixmanRenderer(const PixmanRenderer&) = delete;
    PixmanRenderer& operator=(const PixmanRenderer&) = delete;

    void resize(int pixelWidth, int pixelHeight, float pointsToPixels) override;
    int pixelWidth() const override { return width_; }
    int pixelHeight() const override { return height_; }
    float pointsToPixels() const { return scale_; }

    void beginFrame(Color4B clearColor) override;
    void drawQuad(const QuadDraw& quad) override;
    void drawFan(const FanDraw& fan) override;
    void fillRect(const RectFill& fill) override;

    // An alpha threshold of 1 or more is taken as "no alpha test": every pixel
    // the stencil touched (alpha > 0) lets content through.
    void beginStencil() override;
    void beginClippedContent(float alphaThreshold, bool inverted) override;
    void endClip() override;

    void setPixelOffset(int dx, int dy) override;

    void endFrame() override;

    // A frame that repeats most of the previous frame's draws redraws only the
    // boxes around what changed (a swaying cover, a blinking star); the rest
    // keeps the previous frame's pixels, which the same draws would give
    // again. The draws of a frame are therefore held until endFrame. On by
    // default; off, every frame is drawn in full as its draws arrive.
    void setReuseUnchangedPixels(bool reuse);

    // Reading the frame completes what is pending: the clear, and the draws
    // held so far (which this frame then draws as they come, in full).
    const uint32_t* framebuffer() const override {
        const_cast<PixmanRenderer*>(this)->drawHeldInFull();
        flushClear();
        return pixels_.data();
    }
    Image snapshot() const override;
    // Another pixman renderer, drawing every frame in full.
    std::unique_ptr<Renderer> createOffscreen() override;

    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        bool operator==(const PixelRect&) const = default;
    };
    // The pixels the last frame redrew: the whole frame, a few boxes around
    // what changed, or nothing. When lastShift() is not zero, every other
    // pixel moved by it first: a copy of the window must move too.
    const std::vector<PixelRect>& lastRedrawn() const { return redrawn_; }
    // How far the last frame moved the previous frame's pixels before redrawing
    // its boxes: draws that moved by the same whole pixels (the scenes of a
    // slide) are not drawn again.
    struct Shift {
        int dx = 0, dy = 0;
        bool operator==(const Shift&) const = default;
    };
    Shift lastShift() const { return shifted_; }

private:
    struct ClipLayer;
    struct HeldDraw;
    struct StencilMask;

    // What the public calls do when the frame's draws are not held.
    // With a fan, only inside it.
    void drawQuadNow(const QuadDraw& quad, const std::vector<Vec2>* fan = nullptr);
    void fillRectNow(const RectFill& fill);
    void beginStencilNow();
    void beginClippedContentNow(float alphaThreshold, bool inverted);
    void endClipNow();
    void closeOpenClips();
    bool holding() const { return reuse_ && frameOpen_ && !frameInFull_ && frame_; }
    void drawHeldInFull();
    void hold(HeldDraw draw);
    void play(const DrawCommand& command);
    void submit(const DrawCommand& command);
    bool coversScissor(const PixelRect& r) const;
    // The frame and the scissor in the pixels draws are planned in: frame
    // pixels less the pixel offset.
    PixelRect frameHere() const;
    PixelRect scissorHere() const;
    struct Redraw;
    Redraw changedSinceLastFrame() const;
    void shiftPixels(Shift by);
    bool replacesItsRegion(const HeldDraw& draw, PixelRect& region) const;
    bool clearIsHidden(const PixelRect& box) const;

    // An image to draw into and the frame pixels it covers; its pixel (0, 0)
    // is frame pixel (bounds.x0, bounds.y0).
    struct Surface {
        pixman_image_t* image = nullptr;
        PixelRect bounds;
    };

    Surface target() const;              // what draws go to now
    Surface target(size_t depth) const;  // what they go to with `depth` clip levels open
    PixelRect showable(size_t depth) const;
    bool recording() const;  // the top clip's stencil draws are being held back
    void materialize(ClipLayer& layer, const PixelRect& bounds);
    std::shared_ptr<const StencilMask> keptStencil(const ClipLayer& layer, const PixelRect& bounds);
    void keepStencil(std::shared_ptr<StencilMask> made, ClipLayer& layer);
    pixman_image_t* hardMask(ClipLayer& layer, const PixelRect& region, const PixelRect& inside,
                             const uint8_t (&pass)[256]);
    void markDirty(const PixelRect& r);
    void flushClear() const;
    ClipLayer& layerAt(size_t depth);
    void releaseLayers();

    int width_ = 0;
    int height_ = 0;
    float scale_ = 1.0f;
    mutable PixelVector<uint32_t> pixels_;  // mutable only for the deferred clear
    pixman_image_t* frame_ = nullptr;
    std::vector<std::unique_ptr<ClipLayer>> layers_;      // pooled; the first depth_ are in use
    std::vector<std::shared_ptr<StencilMask>> stencils_;  // recent clips' stencils, kept as alpha
    uint64_t stencilUses_ = 0;
    size_t depth_ = 0;
    uint32_t clearColor_ = 0;
    mutable bool clearPending_ = false;  // beginFrame's clear, not yet done
    // Frame pixels outside it are left alone (the clear too): the box a
    // frame redraws when it reuses the previous one.
    PixelRect scissor_;
    Shift offset_;  // the pixel offset draws are placed with now

    bool reuse_ = true;
    bool frameOpen_ = false;
    bool frameInFull_ = false;               // this frame no longer holds its draws
    std::vector<HeldDraw> held_, previous_;  // this frame's draws and the last drawn frame's
    bool previousValid_ = false;             // the framebuffer holds exactly `previous_`
    uint32_t previousClear_ = 0;
    std::vector<PixelRect> redrawn_;
    Shift shifted_;
};

}  // namespace eng
