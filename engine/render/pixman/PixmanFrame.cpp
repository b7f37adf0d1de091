// The CPU renderer's frame: its size, its clear and begin, copies of its pixels.
#include "engine/base/Log.h"
#include "engine/render/pixman/PixmanDetail.h"

namespace eng {

using namespace pixman_detail;

PixmanRenderer::PixmanRenderer() = default;

PixmanRenderer::~PixmanRenderer() {
    releaseLayers();
    if (frame_) pixman_image_unref(frame_);
}

void PixmanRenderer::releaseLayers() {
    layers_.clear();
    depth_ = 0;
}

void PixmanRenderer::resize(int pw, int ph, float pointsToPixels) {
    if (pw < 0 || ph < 0 || pw > kMaxSide || ph > kMaxSide) {
        ENG_LOGE("renderer: refusing framebuffer size %dx%d", pw, ph);
        pw = ph = 0;
    }
    if (!(pointsToPixels > 0) || !std::isfinite(pointsToPixels)) {
        ENG_LOGE("renderer: invalid points-to-pixels factor %f, using 1", pointsToPixels);
        pointsToPixels = 1.0f;
    }
    previousValid_ = false;
    stencils_.clear();  // kept for another size or scale
    scale_ = pointsToPixels;
    if (pw == width_ && ph == height_ && (frame_ || pw == 0 || ph == 0)) return;
    releaseLayers();
    if (frame_) pixman_image_unref(frame_);
    frame_ = nullptr;
    clearPending_ = false;
    width_ = pw;
    height_ = ph;
    pixels_.assign(static_cast<size_t>(pw) * static_cast<size_t>(ph), 0u);
    if (pw > 0 && ph > 0) frame_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, pw, ph, pixels_.data(), pw * 4);
}

PixmanRenderer::ClipLayer& PixmanRenderer::layerAt(size_t depth) {
    while (layers_.size() <= depth) layers_.push_back(std::make_unique<ClipLayer>());
    return *layers_[depth];
}

bool PixmanRenderer::recording() const {
    return depth_ > 0 && frame_ && layers_[depth_ - 1]->recording;
}

PixmanRenderer::Surface PixmanRenderer::target() const {
    return target(depth_);
}

void PixmanRenderer::markDirty(const PixelRect& r) {
    if (depth_ == 0) return;
    ClipLayer& top = *layers_[depth_ - 1];
    PixelRect& dirty = top.inContent ? top.contentDirty : top.stencilDirty;
    dirty = unite(dirty, r);
}

void PixmanRenderer::flushClear() const {
    if (!clearPending_) return;
    clearPending_ = false;
    const PixelRect& r = scissor_;
    if (r.empty()) return;
    // pixman's fill is SIMD; a plain loop here cost several times a memcpy.
    if (!pixman_fill(pixels_.data(), width_, 32, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, clearColor_))
        for (int y = r.y0; y < r.y1; ++y) {
            auto row = pixels_.begin() + static_cast<ptrdiff_t>(y) * width_;
            std::fill(row + r.x0, row + r.x1, clearColor_);
        }
}

void PixmanRenderer::closeOpenClips() {
    while (depth_ > 0) {
        ClipLayer* top = frame_ ? layers_[depth_ - 1].get() : nullptr;
        if (top && !top->inContent) beginClippedContentNow(top->threshold, top->inverted);
        endClipNow();
    }
}

void PixmanRenderer::beginFrame(Color4B clear) {
    if (depth_ != 0) {
        ENG_LOGW("renderer: %zu clip level(s) left open by the previous frame", depth_);
        closeOpenClips();
    }
    const uint32_t a = clear.a;
    auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
    clearColor_ = (a << 24) | (mul(clear.r) << 16) | (mul(clear.g) << 8) | mul(clear.b);
    scissor_ = {0, 0, width_, height_};
    offset_ = {};
    held_.clear();  // a frame begun again starts over
    frameOpen_ = true;
    frameInFull_ = false;
    // Cleared on the first draw that does not itself cover the whole frame
    // with opaque pixels (a full-window background usually does); a held
    // frame clears when it is drawn, at its end.
    clearPending_ = frame_ != nullptr && !holding();
}

std::unique_ptr<Renderer> PixmanRenderer::createOffscreen() {
    auto offscreen = std::make_unique<PixmanRenderer>();
    offscreen->setReuseUnchangedPixels(false);
    return offscreen;
}

Image PixmanRenderer::snapshot() const {
    const_cast<PixmanRenderer*>(this)->drawHeldInFull();
    flushClear();
    Image image;
    image.width = width_;
    image.height = height_;
    image.pixels = pixels_;
    return image;
}

}  // namespace eng
