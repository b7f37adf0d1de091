// The clip stack: stencils held back, kept as alpha, and content masked by them.
#include "engine/base/Log.h"
#include "engine/render/pixman/PixmanDetail.h"

namespace eng {

using namespace pixman_detail;

void PixmanRenderer::beginStencilNow() {
    if (!frame_) {
        ++depth_;  // keep begin/end pairs balanced even without a framebuffer
        return;
    }
    // A clip inside a stencil that is still held back: that stencil now needs
    // its buffers, and without knowing its later draws they span the parent.
    if (recording()) materialize(*layers_[depth_ - 1], showable(depth_ - 1));
    ClipLayer& layer = layerAt(depth_);
    layer.recording = true;
    layer.recorded.clear();
    layer.inContent = false;
    layer.stencilDirty = {};
    layer.contentDirty = {};
    layer.stencilBounds = {};
    layer.contentBounds = {};
    layer.threshold = 1.0f;
    layer.inverted = false;
    layer.mask.reset();
    ++depth_;
}

// The pixels of the surface at `depth` that can still change this frame: on
// the frame itself, only the scissor's (the box being redrawn). A clip's
// stencil and content need no more, however far their draws reach.
PixmanRenderer::PixelRect PixmanRenderer::showable(size_t depth) const {
    const PixelRect bounds = target(depth).bounds;
    return depth == 0 ? intersect(bounds, scissorHere()) : bounds;
}

PixmanRenderer::Surface PixmanRenderer::target(size_t depth) const {
    if (depth == 0) return {frame_, frameHere()};
    const ClipLayer& l = *layers_[depth - 1];
    if (l.inContent) return {l.content, l.contentBounds};
    return {l.stencil, l.stencilBounds};
}

void PixmanRenderer::materialize(ClipLayer& layer, const PixelRect& bounds) {
    layer.recording = false;
    layer.stencilBounds = bounds;
    layer.stencil = viewOver(layer.stencilBits, bounds);
    if (bounds.empty()) return;  // nothing drawn in the stencil reaches the frame
    for (const ClipLayer::Held& h : layer.recorded) {
        if (h.isQuad)
            drawQuadNow(h.quad);
        else
            fillRectNow(h.fill);
    }
    layer.recorded.clear();
}

std::shared_ptr<const PixmanRenderer::StencilMask> PixmanRenderer::keptStencil(const ClipLayer& layer,
                                                                               const PixelRect& bounds) {
    const std::vector<ClipLayer::Held>& draws = layer.recorded;
    for (const std::shared_ptr<StencilMask>& kept : stencils_) {
        if (kept->draws.size() != draws.size() || !(kept->bounds == bounds)) continue;
        bool same = true;
        for (size_t i = 0; i < draws.size() && same; ++i)
            same = sameDraw(draws[i].command(), draws[i].contentId(), kept->draws[i], kept->contentIds[i]);
        if (!same) continue;
        kept->lastUse = ++stencilUses_;
        return kept;
    }
    return nullptr;
}

// Keeps the alpha the layer's stencil now holds, in place of the least
// recently used of a few.
void PixmanRenderer::keepStencil(std::shared_ptr<StencilMask> made, ClipLayer& layer) {
    constexpr size_t kMostKept = 4;
    const PixelRect& b = layer.stencilBounds;
    made->bounds = b;
    made->dirty = layer.stencilDirty;
    if (!layer.stencil || b.empty()) return;
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    made->alpha.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const uint32_t* from = pixman_image_get_data(layer.stencil);
    for (size_t i = 0; i < made->alpha.size(); ++i) made->alpha[i] = static_cast<uint8_t>(from[i] >> 24);
    made->lastUse = ++stencilUses_;
    if (stencils_.size() == kMostKept)
        stencils_.erase(
            std::min_element(stencils_.begin(), stencils_.end(),
                             [](const auto& x, const auto& y) { return x->lastUse < y->lastUse; }));
    stencils_.push_back(made);
    layer.mask = std::move(made);
}

void PixmanRenderer::beginClippedContentNow(float alphaThreshold, bool inverted) {
    if (depth_ == 0) {
        ENG_LOGE("renderer: clipped content begun without a stencil");
        return;
    }
    if (!frame_) return;
    ClipLayer& layer = *layers_[depth_ - 1];
    if (layer.inContent) {
        ENG_LOGE("renderer: clipped content begun twice for one stencil");
        return;
    }
    // Nothing outside the surface below can show, whatever the stencil says.
    const PixelRect below = showable(depth_ - 1);
    if (layer.recording) {
        PixelRect reach;
        for (const ClipLayer::Held& h : layer.recorded) {
            if (h.isQuad) {
                QuadPlan plan;
                if (planQuad(h.quad, frameHere(), height_, scale_, plan)) reach = unite(reach, plan.region);
            } else {
                Mat m;
                Corners k;
                bool axisAligned = false;
                reach = unite(reach, fillRegion(h.fill, frameHere(), height_, scale_, m, k, axisAligned));
            }
        }
        // The whole stencil, whatever box is being redrawn: kept, it serves
        // every box and the frames after.
        const PixelRect whole = intersect(reach, target(depth_ - 1).bounds);
        if ((layer.mask = keptStencil(layer, whole))) {
            layer.recording = false;
            layer.recorded.clear();
            layer.stencilBounds = whole;
            layer.stencilDirty = layer.mask->dirty;
        } else {
            auto made = std::make_shared<StencilMask>();
            for (const ClipLayer::Held& h : layer.recorded) {
                made->draws.push_back(h.command());
                made->contentIds.push_back(h.contentId());
            }
            materialize(layer, whole);
            keepStencil(std::move(made), layer);
        }
    }
    layer.inContent = true;
    layer.threshold = std::isnan(alphaThreshold) ? 1.0f : alphaThreshold;
    layer.inverted = inverted;
    // Plain clipping shows content only where the stencil drew; inverted
    // clipping may show it anywhere below.
    layer.contentBounds = inverted ? below : intersect(layer.stencilBounds, below);
    if (layer.contentBounds.empty()) layer.contentBounds = {};
    layer.content = viewOver(layer.contentBits, layer.contentBounds);
}

namespace {
void clearRect(pixman_image_t* img, const PixelRect& r, const PixelRect& bounds) {
    if (!img || r.empty()) return;
    auto* data = reinterpret_cast<uint8_t*>(pixman_image_get_data(img));
    const int stride = pixman_image_get_stride(img);
    for (int y = r.y0; y < r.y1; ++y)
        std::memset(
            data + static_cast<size_t>(y - bounds.y0) * stride + static_cast<size_t>(r.x0 - bounds.x0) * 4, 0,
            static_cast<size_t>(r.x1 - r.x0) * 4);
}
}  // namespace

void PixmanRenderer::endClipNow() {
    if (depth_ == 0) {
        ENG_LOGE("renderer: endClip without a clip");
        return;
    }
    if (!frame_) {
        --depth_;
        return;
    }
    ClipLayer& layer = *layers_[depth_ - 1];
    if (!layer.inContent) {
        ENG_LOGW("renderer: clip ended before its content began; nothing drawn");
        if (layer.recording) materialize(layer, {});
    }
    --depth_;  // from here on target() is the level below
    const Surface below = target();

    // Outside the stencil's dirty box the stencil is empty, so plain clipping
    // can only show content inside it; inverted clipping shows it elsewhere.
    PixelRect region = layer.inContent ? layer.contentDirty : PixelRect{};
    if (!layer.inverted) region = intersect(region, layer.stencilDirty);
    region = intersect(region, depth_ == 0 ? scissorHere() : below.bounds);
    if (!region.empty()) {
        if (depth_ == 0) flushClear();
        const int rw = region.x1 - region.x0, rh = region.y1 - region.y0;
        // A hard mask: the threshold cuts soft stencil edges cleanly. Outside
        // the stencil's buffer its alpha is 0.
        const PixelRect& sb = layer.stencilBounds;
        const double limit = layer.threshold >= 1.0f ? 0.0 : layer.threshold * 255.0;
        uint8_t pass[256];
        for (int a = 0; a < 256; ++a) pass[a] = ((a > limit) != layer.inverted) ? 255 : 0;
        const PixelRect inside = (layer.stencil || layer.mask) ? intersect(region, sb) : PixelRect{};
        pixman_image_t* maskImage = nullptr;
        int maskX = 0, maskY = 0;
        if (layer.mask && inside == region) {
            // A kept stencil inside which all is drawn: its hard mask serves as it is.
            int stride = 0;
            const uint8_t* plane = layer.mask->passed(pass, stride);
            maskImage =
                pixman_image_create_bits(PIXMAN_a8, sb.x1 - sb.x0, sb.y1 - sb.y0,
                                         reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(plane)), stride);
            maskX = region.x0 - sb.x0;
            maskY = region.y0 - sb.y0;
        } else {
            maskImage = hardMask(layer, region, inside, pass);
        }
        const PixelRect& cb = layer.contentBounds;
        if (maskImage)
            pixman_image_composite32(PIXMAN_OP_OVER, layer.content, maskImage, below.image, region.x0 - cb.x0,
                                     region.y0 - cb.y0, maskX, maskY, region.x0 - below.bounds.x0,
                                     region.y0 - below.bounds.y0, rw, rh);
        if (maskImage) pixman_image_unref(maskImage);
        markDirty(region);
    }
    clearRect(layer.stencil, layer.stencilDirty, layer.stencilBounds);
    clearRect(layer.content, layer.contentDirty, layer.contentBounds);
    layer.dropViews();
    layer.mask.reset();
    layer.stencilDirty = {};
    layer.contentDirty = {};
    layer.inContent = false;
}

// The clip's hard mask over `region`, from its stencil's alpha where `inside`
// it, in the layer's own mask buffer.
pixman_image_t* PixmanRenderer::hardMask(ClipLayer& layer, const PixelRect& region, const PixelRect& inside,
                                         const uint8_t (&pass)[256]) {
    const int rw = region.x1 - region.x0, rh = region.y1 - region.y0;
    const int maskStride = (rw + 3) & ~3;  // pixman wants whole words per row
    const size_t need = static_cast<size_t>(maskStride) * static_cast<size_t>(rh);
    if (layer.maskBits.size() < need) {
        layer.maskBits.clear();
        layer.maskBits.shrink_to_fit();
        layer.maskBits.resize(need);
    }
    const PixelRect& sb = layer.stencilBounds;
    const uint32_t* stencil = layer.stencil ? pixman_image_get_data(layer.stencil) : nullptr;
    const uint8_t* kept = layer.mask ? layer.mask->alpha.data() : nullptr;
    const int stencilStride = sb.x1 - sb.x0;
    uint8_t* mask = layer.maskBits.data();
    for (int y = region.y0; y < region.y1; ++y) {
        uint8_t* m = mask + static_cast<size_t>(y - region.y0) * maskStride;
        if (inside.empty() || y < inside.y0 || y >= inside.y1) {
            std::memset(m, pass[0], static_cast<size_t>(rw));
            continue;
        }
        std::memset(m, pass[0], static_cast<size_t>(inside.x0 - region.x0));
        std::memset(m + (inside.x1 - region.x0), pass[0], static_cast<size_t>(region.x1 - inside.x1));
        const size_t row = static_cast<size_t>(y - sb.y0) * stencilStride;
        if (kept) {
            const uint8_t* a = kept + row;
            for (int x = inside.x0; x < inside.x1; ++x) m[x - region.x0] = pass[a[x - sb.x0]];
        } else {
            const uint32_t* s = stencil + row;
            for (int x = inside.x0; x < inside.x1; ++x) m[x - region.x0] = pass[s[x - sb.x0] >> 24];
        }
    }
    return pixman_image_create_bits(PIXMAN_a8, rw, rh, reinterpret_cast<uint32_t*>(mask), maskStride);
}

}  // namespace eng
