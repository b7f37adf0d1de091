#include "engine/render/PixmanRenderer.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/BilinearSpans.h"
#include "engine/render/RadialSweep.h"
#include "engine/render/RecordingRenderer.h"

namespace eng {

namespace {

// Affine map in doubles: x' = a*x + c*y + tx, y' = b*x + d*y + ty. Float is
// too coarse once a texel mapping is inverted and turned into 16.16 fixed point.
struct Mat {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Mat from(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
    Mat operator*(const Mat& f) const {
        return {a * f.a + c * f.b,       b * f.a + d * f.b,       a * f.c + c * f.d,
                b * f.c + d * f.d,       a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
    }
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }
    double det() const { return a * d - b * c; }
    bool finite() const {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
               std::isfinite(tx) && std::isfinite(ty);
    }
    Mat inverted() const {
        double inv = 1.0 / det();
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
};

constexpr double kEps = 1e-6;

bool nearInteger(double v) { return std::fabs(v - std::round(v)) < 1e-4; }

pixman_transform_t toPixman(const Mat& m) {
    pixman_transform_t t;
    t.matrix[0][0] = pixman_double_to_fixed(m.a);
    t.matrix[0][1] = pixman_double_to_fixed(m.c);
    t.matrix[0][2] = pixman_double_to_fixed(m.tx);
    t.matrix[1][0] = pixman_double_to_fixed(m.b);
    t.matrix[1][1] = pixman_double_to_fixed(m.d);
    t.matrix[1][2] = pixman_double_to_fixed(m.ty);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    return t;
}

uint16_t to16(double v01) {
    return static_cast<uint16_t>(std::lround(std::clamp(v01, 0.0, 1.0) * 65535.0));
}

pixman_image_t* solid(double r, double g, double b, double a) {
    pixman_color_t color{to16(r), to16(g), to16(b), to16(a)};
    return pixman_image_create_solid_fill(&color);
}

struct Corners {
    double x[4], y[4];
    double minX() const { return std::min({x[0], x[1], x[2], x[3]}); }
    double maxX() const { return std::max({x[0], x[1], x[2], x[3]}); }
    double minY() const { return std::min({y[0], y[1], y[2], y[3]}); }
    double maxY() const { return std::max({y[0], y[1], y[2], y[3]}); }
};

Corners cornersOf(const Mat& m, const Rect& r) {
    Corners k;
    m.apply(r.getMinX(), r.getMinY(), k.x[0], k.y[0]);
    m.apply(r.getMaxX(), r.getMinY(), k.x[1], k.y[1]);
    m.apply(r.getMaxX(), r.getMaxY(), k.x[2], k.y[2]);
    m.apply(r.getMinX(), r.getMaxY(), k.x[3], k.y[3]);
    return k;
}

using PixelRect = PixmanRenderer::PixelRect;

// Whether two draws give the same pixels (defined with the frame comparison).
bool sameDraw(const DrawCommand& a, uint64_t idA, const DrawCommand& b, uint64_t idB);

PixelRect intersect(PixelRect a, const PixelRect& b) {
    a.x0 = std::max(a.x0, b.x0);
    a.y0 = std::max(a.y0, b.y0);
    a.x1 = std::min(a.x1, b.x1);
    a.y1 = std::min(a.y1, b.y1);
    return a;
}

PixelRect moved(const PixelRect& r, int dx, int dy) { return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}; }

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

int clampToInt(double v) { return static_cast<int>(std::clamp(v, -1.0e8, 1.0e8)); }

// Pixels whose centres lie inside the axis-aligned box: hard edges, no seams
// between neighbouring tiles.
PixelRect centresInside(const Corners& k) {
    return {clampToInt(std::floor(k.minX() + 0.5)), clampToInt(std::floor(k.minY() + 0.5)),
            clampToInt(std::floor(k.maxX() + 0.5)), clampToInt(std::floor(k.maxY() + 0.5))};
}

// Everything a transformed shape may touch, with room for filtering fringes.
PixelRect coveringBox(const Corners& k, int margin) {
    return {clampToInt(std::floor(k.minX())) - margin, clampToInt(std::floor(k.minY())) - margin,
            clampToInt(std::ceil(k.maxX())) + margin, clampToInt(std::ceil(k.maxY())) + margin};
}

pixman_point_fixed_t fixedPoint(double x, double y) {
    return {pixman_double_to_fixed(x), pixman_double_to_fixed(y)};
}

// What the renderer keeps on a texture: its pixman image, and which texel
// rectangles (atlas frames) are fully opaque, found once per rectangle.
struct TextureState {
    pixman_image_t* image = nullptr;
    std::unordered_map<uint64_t, bool> opaqueRects;
    std::unordered_map<uint64_t, std::vector<uint32_t>> bordered;  // see borderedBits
    ~TextureState() {
        if (image) pixman_image_unref(image);
    }
};

TextureState* textureState(const Texture2D& texture) {
    if (void* cached = texture.getBackendHandle()) return static_cast<TextureState*>(cached);
    const Image& image = texture.getImage();
    // pixman only reads source pixels; the const_cast never leads to a write.
    pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width, image.height,
                                                   const_cast<uint32_t*>(image.pixels.data()),
                                                   image.width * 4);
    if (!img) return nullptr;
    auto* state = new TextureState;
    state->image = img;
    const_cast<Texture2D&>(texture).setBackendHandle(state,
                                                     [](void* h) { delete static_cast<TextureState*>(h); });
    return state;
}

// A texel rectangle as one key (texture sides are at most 16 bits).
uint64_t rectKey(int x0, int y0, int x1, int y1) {
    return (uint64_t(x0) << 48) | (uint64_t(y0) << 32) | (uint64_t(x1) << 16) | uint64_t(y1);
}

// Whether every texel of [x0, x1) x [y0, y1) has alpha 255. Backgrounds live in
// atlases next to transparent frames, so the whole texture rarely is.
bool rectOpaque(TextureState& state, const Texture2D& texture, int x0, int y0, int x1, int y1) {
    if (texture.isOpaque()) return true;
    const uint64_t key = rectKey(x0, y0, x1, y1);
    auto it = state.opaqueRects.find(key);
    if (it != state.opaqueRects.end()) return it->second;
    const Image& image = texture.getImage();
    bool opaque = true;
    for (int y = y0; y < y1 && opaque; ++y) {
        const uint32_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
        uint32_t all = 0xFF000000u;
        for (int x = x0; x < x1; ++x) all &= row[x];
        opaque = (all >> 24) == 0xFFu;
    }
    state.opaqueRects.emplace(key, opaque);
    return opaque;
}

// A small texel rectangle copied inside a border of transparent texels, kept
// with the texture: a rotated draw of it (a snowflake, a spinning star) then
// reads every tap without bounds checks, which cost more than the blending
// on pictures this small. Larger pictures are read in place.
raster::SourceBits borderedBits(TextureState& state, const Texture2D& texture, int x0, int y0, int x1, int y1) {
    constexpr int kMostTexels = 128 * 128;
    const Image& image = texture.getImage();
    const int w = x1 - x0, h = y1 - y0;
    raster::SourceBits bits{image.pixels.data() + static_cast<size_t>(y0) * image.width + x0, w, h, image.width};
    if (w * h > kMostTexels) return bits;
    std::vector<uint32_t>& copy = state.bordered[rectKey(x0, y0, x1, y1)];
    const int stride = w + 2;
    if (copy.empty()) {
        copy.assign(static_cast<size_t>(stride) * (h + 2), 0u);
        for (int y = 0; y < h; ++y)
            std::copy_n(bits.pixels + static_cast<size_t>(y) * image.width, w,
                        copy.begin() + static_cast<ptrdiff_t>(y + 1) * stride + 1);
    }
    return {copy.data() + stride + 1, w, h, stride, true};
}

}  // namespace

// One draw of a held frame, with what comparing it with the previous frame's
// needs: which pixels its texture had, and which frame pixels it may touch
// (worked out on arrival, while its texture is surely alive).
struct PixmanRenderer::HeldDraw {
    DrawCommand command;
    uint64_t contentId = 0;
    PixelRect reach;
    Shift offset;  // the pixel offset it was drawn with
};

// One level of clipping. The stencil's draws are held back until its content
// begins, so that the level's buffers cover only what the stencil reaches
// (plain clipping shows nothing outside it) instead of the whole window. The
// buffers are kept for the next clip, all zero between uses.
// A clip's stencil as the alpha it leaves, with the draws that made it: kept
// while the same draws come again (a wiped picture's spots, a scroll view's
// window), so each frame and each redrawn box need not draw them again.
struct PixmanRenderer::StencilMask {
    std::vector<DrawCommand> draws;
    std::vector<uint64_t> contentIds;
    PixelRect bounds, dirty;     // pixels covered, and those the draws touched
    std::vector<uint8_t> alpha;  // the bounds' pixels, rows top to bottom
    uint64_t lastUse = 0;

    // The hard mask a threshold makes of it, rows of whole words as pixman
    // wants them; made again only for another threshold.
    const uint8_t* passed(const uint8_t (&pass)[256], int& stride) const {
        const int w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
        stride = (w + 3) & ~3;
        if (passedValid && std::equal(pass, pass + 256, passTable)) return passedBits.data();
        passedBits.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                passedBits[static_cast<size_t>(y) * stride + x] = pass[alpha[static_cast<size_t>(y) * w + x]];
        std::copy(pass, pass + 256, passTable);
        passedValid = true;
        return passedBits.data();
    }
    mutable std::vector<uint8_t> passedBits;
    mutable uint8_t passTable[256] = {};
    mutable bool passedValid = false;
};

struct PixmanRenderer::ClipLayer {
    struct Held {
        QuadDraw quad;
        RectFill fill;
        bool isQuad = true;

        DrawCommand command() const { return isQuad ? DrawCommand::quadOf(quad) : DrawCommand::fillOf(fill); }
        uint64_t contentId() const { return isQuad && quad.texture ? quad.texture->getContentId() : 0; }
    };
    std::vector<Held> recorded;
    bool recording = false;
    std::vector<uint32_t> stencilBits, contentBits;
    std::vector<uint8_t> maskBits;
    pixman_image_t* stencil = nullptr;  // views of the bits for this use, or null when empty
    pixman_image_t* content = nullptr;
    PixelRect stencilBounds, contentBounds;  // frame pixels the views cover
    PixelRect stencilDirty, contentDirty;
    bool inContent = false;
    float threshold = 1.0f;
    bool inverted = false;
    std::shared_ptr<const StencilMask> mask;  // the stencil's alpha, when kept

    void dropViews() {
        for (pixman_image_t** img : {&stencil, &content}) {
            if (*img) pixman_image_unref(*img);
            *img = nullptr;
        }
    }
    ~ClipLayer() { dropViews(); }
};

namespace {

// A zeroed view of `bits` covering `bounds`; the bits grow (zeroed) when short.
pixman_image_t* viewOver(std::vector<uint32_t>& bits, const PixelRect& bounds) {
    if (bounds.empty()) return nullptr;
    const int w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
    const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (bits.size() < need) {
        bits.clear();
        bits.shrink_to_fit();
        bits.assign(need, 0u);
    }
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
}

}  // namespace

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

bool PixmanRenderer::recording() const { return depth_ > 0 && frame_ && layers_[depth_ - 1]->recording; }

PixmanRenderer::Surface PixmanRenderer::target() const { return target(depth_); }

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

namespace {

// Everything drawQuad works out before touching pixels. The region is in frame
// pixels, not yet cut to the surface drawn on.
struct QuadPlan {
    double opacity = 1, percent = 100;
    bool radial = false, sourceInside = false, axisAligned = false, integerCopy = false;
    int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    Mat nodeToPixel, texelToPixel;
    PixelRect region;
};

bool planQuad(const QuadDraw& q, const PixelRect& frame, int height, double scale, QuadPlan& p) {
    if (!q.texture) return false;
    const Texture2D& texture = *q.texture;
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    if (tw <= 0 || th <= 0) return false;
    p.opacity = std::isfinite(q.opacity) ? std::clamp<double>(q.opacity, 0.0, 1.0) : 0.0;
    if (p.opacity <= 0) return false;
    p.percent = 100.0;
    if (q.radialPercent >= 0 || std::isnan(q.radialPercent)) {
        p.percent = std::isfinite(q.radialPercent) ? std::min<double>(q.radialPercent, 100.0) : 0.0;
        if (p.percent <= 0) return false;
    }
    p.radial = p.percent < 100.0;

    const Rect& src = q.source;
    const Rect& dst = q.dest;
    if (!(src.size.width > 0) || !(src.size.height > 0) || !(dst.size.width > 0) || !(dst.size.height > 0))
        return false;

    // Only texels inside the source rectangle may be sampled (atlas
    // neighbours must not bleed in): sample from a view of that rectangle.
    p.sx0 = std::clamp(static_cast<int>(std::floor(src.getMinX())), 0, tw);
    p.sy0 = std::clamp(static_cast<int>(std::floor(src.getMinY())), 0, th);
    p.sx1 = std::clamp(static_cast<int>(std::ceil(src.getMaxX())), 0, tw);
    p.sy1 = std::clamp(static_cast<int>(std::ceil(src.getMaxY())), 0, th);
    if (p.sx1 <= p.sx0 || p.sy1 <= p.sy0) return false;
    p.sourceInside = src.getMinX() >= 0 && src.getMinY() >= 0 && src.getMaxX() <= tw && src.getMaxY() <= th;

    // Texel (relative to the view) -> node space -> world -> pixels.
    const double kx = dst.size.width / src.size.width, ky = dst.size.height / src.size.height;
    Mat texelToNode;
    texelToNode.a = q.flipX ? -kx : kx;
    texelToNode.tx = q.flipX ? dst.getMaxX() + src.getMinX() * kx : dst.getMinX() - src.getMinX() * kx;
    texelToNode.d = q.flipY ? ky : -ky;
    texelToNode.ty = q.flipY ? dst.getMinY() - src.getMinY() * ky : dst.getMaxY() + src.getMinY() * ky;
    const Mat viewOffset{1, 0, 0, 1, static_cast<double>(p.sx0), static_cast<double>(p.sy0)};
    const Mat worldToPixel{scale, 0, 0, -scale, 0, static_cast<double>(height)};
    p.nodeToPixel = worldToPixel * Mat::from(q.transform);
    p.texelToPixel = p.nodeToPixel * texelToNode * viewOffset;
    const Mat& t = p.texelToPixel;
    if (!t.finite() || std::fabs(t.det()) < 1e-12) return false;

    const Corners corners = cornersOf(p.nodeToPixel, dst);
    p.axisAligned = std::fabs(t.b) < kEps && std::fabs(t.c) < kEps;
    p.integerCopy = p.axisAligned && std::fabs(std::fabs(t.a) - 1) < kEps && std::fabs(std::fabs(t.d) - 1) < kEps &&
                    nearInteger(t.tx) && nearInteger(t.ty);
    const int margin = p.axisAligned ? 0 : 1 + static_cast<int>(std::ceil(0.5 * std::sqrt(std::fabs(t.det()))));
    p.region = p.axisAligned ? centresInside(corners) : coveringBox(corners, margin);
    p.region = intersect(p.region, frame);
    return !p.region.empty();
}

// The pixels a fill may touch, in frame pixels; empty when it draws nothing.
PixelRect fillRegion(const RectFill& f, const PixelRect& frame, int height, double scale, Mat& m, Corners& k,
                     bool& axisAligned) {
    if (f.color.a == 0 || !(f.dest.size.width > 0) || !(f.dest.size.height > 0)) return {};
    const Mat worldToPixel{scale, 0, 0, -scale, 0, static_cast<double>(height)};
    m = worldToPixel * Mat::from(f.transform);
    if (!m.finite() || std::fabs(m.det()) < 1e-12) return {};
    k = cornersOf(m, f.dest);
    axisAligned = std::fabs(m.b) < kEps && std::fabs(m.c) < kEps;
    PixelRect region = axisAligned ? centresInside(k) : coveringBox(k, 1);
    return intersect(region, frame);
}

}  // namespace

void PixmanRenderer::drawQuadNow(const QuadDraw& q) {
    if (!frame_ || !q.texture) return;
    if (recording()) {
        layers_[depth_ - 1]->recorded.push_back({q, {}, true});
        return;
    }
    QuadPlan plan;
    if (!planQuad(q, frameHere(), height_, scale_, plan)) return;
    const Surface surface = target();
    PixelRect region = intersect(plan.region, depth_ == 0 ? scissorHere() : surface.bounds);
    if (region.empty()) return;
    const Texture2D& texture = *q.texture;
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    const double opacity = plan.opacity, percent = plan.percent;
    const bool radial = plan.radial, sourceInside = plan.sourceInside, axisAligned = plan.axisAligned,
               integerCopy = plan.integerCopy;
    const int sx0 = plan.sx0, sy0 = plan.sy0, sx1 = plan.sx1, sy1 = plan.sy1;
    const Mat& nodeToPixel = plan.nodeToPixel;
    const Mat& texelToPixel = plan.texelToPixel;
    const Rect& dst = q.dest;
    const int rw = region.x1 - region.x0, rh = region.y1 - region.y0;
    // Where the region lands in the surface's own pixels.
    const int outX = region.x0 - surface.bounds.x0, outY = region.y0 - surface.bounds.y0;

    TextureState* state = textureState(texture);
    if (!state) return;
    pixman_image_t* base = state->image;
    const bool tinted = !(q.tint == Color3B::white());

    const pixman_transform_t transform = toPixman(texelToPixel.inverted());
    raster::BilinearDraw draw;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) draw.m[r][c] = transform.matrix[r][c];
    draw.pad = axisAligned && sourceInside;
    draw.additive = q.additive;
    const uint8_t alpha8 = static_cast<uint8_t>(to16(opacity) >> 8);
    if (tinted) {
        draw.multiply[0] = static_cast<uint8_t>(to16(q.tint.b / 255.0 * opacity) >> 8);
        draw.multiply[1] = static_cast<uint8_t>(to16(q.tint.g / 255.0 * opacity) >> 8);
        draw.multiply[2] = static_cast<uint8_t>(to16(q.tint.r / 255.0 * opacity) >> 8);
    } else {
        draw.multiply[0] = draw.multiply[1] = draw.multiply[2] = alpha8;
    }
    draw.multiply[3] = alpha8;
    // A scaled or fractionally placed axis-aligned picture (a cover at 0.92, a
    // background in a sliding world) mixes two texel rows across each row;
    // pixman runs its full bilinear filter for that, our spans a row kernel.
    const bool rowBlend = axisAligned && !integerCopy && raster::drawsRowsAtOnce(draw);

    // Rotated and tinted draws, which pixman has only its general path for,
    // go through our own bilinear spans; the pictures are the same.
    if (!radial && (!axisAligned || tinted || rowBlend)) {
        const Image& image = texture.getImage();
        raster::SourceBits bits{image.pixels.data() + static_cast<size_t>(sy0) * tw + sx0, sx1 - sx0, sy1 - sy0, tw};
        if (!axisAligned && !draw.pad) bits = borderedBits(*state, texture, sx0, sy0, sx1, sy1);
        // Opaque texels padded over the whole frame leave nothing of the clear.
        if (depth_ == 0) {
            const bool plain = !tinted && alpha8 == 255 && !q.additive;
            if (rowBlend && plain && draw.pad && coversScissor(region) && rectOpaque(*state, texture, sx0, sy0, sx1, sy1))
                clearPending_ = false;
            else
                flushClear();
        }
        raster::TargetBits to{pixman_image_get_data(surface.image), pixman_image_get_stride(surface.image) / 4,
                              surface.bounds.x0, surface.bounds.y0};
        raster::drawBilinear(bits, to, region.x0, region.y0, region.x1, region.y1, draw);
        markDirty(region);
        return;
    }
    pixman_image_t* view = base;
    if (sx0 != 0 || sy0 != 0 || sx1 != tw || sy1 != th) {
        const Image& image = texture.getImage();
        view = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, sx1 - sx0, sy1 - sy0,
            const_cast<uint32_t*>(image.pixels.data() + static_cast<size_t>(sy0) * tw + sx0), tw * 4);
        if (!view) return;
    }
    // An unmirrored copy at whole pixels reads its texels without a transform:
    // pixman then takes its plain copy and blend loops, where any transform,
    // even a shift by whole pixels, sends it through its scaled path.
    const bool straightCopy = integerCopy && texelToPixel.a > 0 && texelToPixel.d > 0;
    int srcX = region.x0, srcY = region.y0;
    if (straightCopy) {
        srcX -= static_cast<int>(std::lround(texelToPixel.tx));
        srcY -= static_cast<int>(std::lround(texelToPixel.ty));
    } else {
        pixman_image_set_transform(view, &transform);
    }
    pixman_image_set_filter(view, integerCopy ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Axis-aligned draws cover whole pixels, so edge texels may be extended
    // (hard edges); rotated ones fade out into transparency at their border.
    pixman_image_set_repeat(view, axisAligned && sourceInside ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);

    // Coverage of the radial reveal over the region.
    pixman_image_t* coverage = nullptr;
    if (radial) {
        coverage = pixman_image_create_bits(PIXMAN_a8, rw, rh, nullptr, 0);
        std::vector<Vec2> fan =
            radialSector(q.radialBounds.size.width > 0 && q.radialBounds.size.height > 0 ? q.radialBounds : dst, percent);
        std::vector<pixman_triangle_t> tris;
        double px[2], py[2], cx, cy;
        nodeToPixel.apply(fan[0].x, fan[0].y, cx, cy);
        for (size_t i = 1; i + 1 < fan.size(); ++i) {
            nodeToPixel.apply(fan[i].x, fan[i].y, px[0], py[0]);
            nodeToPixel.apply(fan[i + 1].x, fan[i + 1].y, px[1], py[1]);
            tris.push_back({fixedPoint(cx - region.x0, cy - region.y0), fixedPoint(px[0] - region.x0, py[0] - region.y0),
                            fixedPoint(px[1] - region.x0, py[1] - region.y0)});
        }
        if (coverage && !tris.empty()) pixman_add_triangles(coverage, 0, 0, static_cast<int>(tris.size()), tris.data());
    }

    // Alpha-only mask: opacity, times the radial coverage.
    pixman_image_t* alphaMask = nullptr;
    int maskX = 0, maskY = 0;
    if (coverage) {
        alphaMask = coverage;
        pixman_image_ref(coverage);
        if (opacity < 1) {
            pixman_image_t* o = solid(0, 0, 0, opacity);
            pixman_image_composite32(PIXMAN_OP_IN, o, nullptr, alphaMask, 0, 0, 0, 0, 0, 0, rw, rh);
            pixman_image_unref(o);
        }
        maskX = -region.x0;
        maskY = -region.y0;
    } else if (opacity < 1) {
        alphaMask = solid(0, 0, 0, opacity);
    }

    pixman_image_t* dest = surface.image;
    if (!tinted) {
        pixman_op_t op = q.additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
        // An opaque picture covering whole pixels replaces what is below: a
        // copy, not a blend.
        if (!q.additive && !alphaMask && axisAligned && sourceInside && rectOpaque(*state, texture, sx0, sy0, sx1, sy1))
            op = PIXMAN_OP_SRC;
        // A copy over the whole frame makes the pending clear pointless.
        if (depth_ == 0) {
            if (op == PIXMAN_OP_SRC && coversScissor(region))
                clearPending_ = false;
            else
                flushClear();
        }
        pixman_image_composite32(op, view, alphaMask, dest, srcX, srcY, region.x0 + maskX, region.y0 + maskY, outX,
                                 outY, rw, rh);
    } else {
        // Tinted OVER in two steps, since a component-alpha mask alone would
        // also tint the destination's attenuation: first dest *= 1 - alpha,
        // then dest += texel * tint * opacity.
        const double tr = q.tint.r / 255.0 * opacity, tg = q.tint.g / 255.0 * opacity,
                     tb = q.tint.b / 255.0 * opacity;
        pixman_image_t* colorMask = nullptr;
        if (coverage) {
            colorMask = pixman_image_create_bits(PIXMAN_a8r8g8b8, rw, rh, nullptr, 0);
            pixman_image_t* fill = solid(tr, tg, tb, opacity);
            pixman_image_composite32(PIXMAN_OP_SRC, fill, nullptr, colorMask, 0, 0, 0, 0, 0, 0, rw, rh);
            pixman_image_unref(fill);
            pixman_image_composite32(PIXMAN_OP_IN, coverage, nullptr, colorMask, 0, 0, 0, 0, 0, 0, rw, rh);
        } else {
            colorMask = solid(tr, tg, tb, opacity);
        }
        pixman_image_set_component_alpha(colorMask, 1);
        if (depth_ == 0) flushClear();
        if (!q.additive)
            pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, view, alphaMask, dest, srcX, srcY, region.x0 + maskX,
                                     region.y0 + maskY, outX, outY, rw, rh);
        pixman_image_composite32(PIXMAN_OP_ADD, view, colorMask, dest, srcX, srcY, region.x0 + maskX,
                                 region.y0 + maskY, outX, outY, rw, rh);
        pixman_image_unref(colorMask);
    }
    markDirty(region);

    if (alphaMask) pixman_image_unref(alphaMask);
    if (coverage) pixman_image_unref(coverage);
    if (view != base) {
        pixman_image_unref(view);
    } else {
        // Leave the cached image neutral for the next user.
        pixman_image_set_transform(base, nullptr);
    }
}

void PixmanRenderer::fillRectNow(const RectFill& f) {
    if (!frame_ || f.color.a == 0) return;
    if (recording()) {
        layers_[depth_ - 1]->recorded.push_back({{}, f, false});
        return;
    }
    Mat m;
    Corners k;
    bool axisAligned = false;
    const Surface surface = target();
    const PixelRect region = intersect(fillRegion(f, frameHere(), height_, scale_, m, k, axisAligned),
                                       depth_ == 0 ? scissorHere() : surface.bounds);
    if (region.empty()) return;

    const double a = f.color.a / 255.0;
    const pixman_op_t op = f.color.a == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    if (depth_ == 0) {
        if (axisAligned && op == PIXMAN_OP_SRC && coversScissor(region))
            clearPending_ = false;
        else
            flushClear();
    }
    pixman_image_t* color = solid(f.color.r / 255.0 * a, f.color.g / 255.0 * a, f.color.b / 255.0 * a, a);
    const int bx = surface.bounds.x0, by = surface.bounds.y0;
    if (axisAligned) {
        pixman_image_composite32(op, color, nullptr, surface.image, 0, 0, 0, 0, region.x0 - bx, region.y0 - by,
                                 region.x1 - region.x0, region.y1 - region.y0);
    } else {
        // Triangles would be drawn over the whole surface; a view of the
        // region keeps them inside it (inside a redrawn box, too).
        const int stride = pixman_image_get_stride(surface.image) / 4;
        uint32_t* origin = pixman_image_get_data(surface.image) + static_cast<size_t>(region.y0 - by) * stride +
                           (region.x0 - bx);
        pixman_image_t* view = pixman_image_create_bits(PIXMAN_a8r8g8b8, region.x1 - region.x0,
                                                        region.y1 - region.y0, origin, stride * 4);
        pixman_triangle_t tris[2] = {
            {fixedPoint(k.x[0], k.y[0]), fixedPoint(k.x[1], k.y[1]), fixedPoint(k.x[2], k.y[2])},
            {fixedPoint(k.x[0], k.y[0]), fixedPoint(k.x[2], k.y[2]), fixedPoint(k.x[3], k.y[3])}};
        if (view) {
            pixman_composite_triangles(PIXMAN_OP_OVER, color, view, PIXMAN_a8, 0, 0, -region.x0, -region.y0, 2, tris);
            pixman_image_unref(view);
        }
    }
    pixman_image_unref(color);
    markDirty(region);
}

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
        stencils_.erase(std::min_element(stencils_.begin(), stencils_.end(),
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
        std::memset(data + static_cast<size_t>(y - bounds.y0) * stride + static_cast<size_t>(r.x0 - bounds.x0) * 4, 0,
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
            maskImage = pixman_image_create_bits(PIXMAN_a8, sb.x1 - sb.x0, sb.y1 - sb.y0,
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

// ---- reusing the previous frame ------------------------------------------------

namespace {

bool sameDraw(const DrawCommand& a, uint64_t idA, const DrawCommand& b, uint64_t idB) {
    using K = DrawCommand::Kind;
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case K::Quad: {
            const QuadDraw &p = a.quad, &q = b.quad;
            return p.texture == q.texture && idA == idB && p.source == q.source && p.dest == q.dest &&
                   p.transform == q.transform && p.opacity == q.opacity && p.tint == q.tint && p.flipX == q.flipX &&
                   p.flipY == q.flipY && p.additive == q.additive && p.radialPercent == q.radialPercent &&
                   p.radialBounds == q.radialBounds;
        }
        case K::Fill:
            return a.fill.dest == b.fill.dest && a.fill.transform == b.fill.transform && a.fill.color == b.fill.color;
        case K::Content: return a.threshold == b.threshold && a.inverted == b.inverted;
        default: return true;
    }
}

// Whether the rectangles together cover all of `box`: bands between their
// top and bottom edges, each checked for gaps from left to right.
bool rectsCover(std::vector<PixelRect> rects, const PixelRect& box) {
    std::vector<int> ys{box.y0, box.y1};
    for (const PixelRect& r : rects) {
        if (r.y0 > box.y0 && r.y0 < box.y1) ys.push_back(r.y0);
        if (r.y1 > box.y0 && r.y1 < box.y1) ys.push_back(r.y1);
    }
    std::sort(ys.begin(), ys.end());
    std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) { return a.x0 < b.x0; });
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        if (ys[i] == ys[i + 1]) continue;
        int x = box.x0;
        for (const PixelRect& r : rects)
            if (r.y0 <= ys[i] && r.y1 >= ys[i + 1] && r.x0 <= x) x = std::max(x, r.x1);
        if (x < box.x1) return false;
    }
    return true;
}

}  // namespace

// Whether the draw replaces every pixel of its region with opaque texels,
// whatever was below (an opaque picture, unfaded, untinted, edges padded).
bool PixmanRenderer::replacesItsRegion(const HeldDraw& h, PixelRect& region) const {
    const QuadDraw& q = h.command.quad;
    QuadPlan plan;
    const PixelRect frame = moved({0, 0, width_, height_}, -h.offset.dx, -h.offset.dy);
    if (!planQuad(q, frame, height_, scale_, plan)) return false;
    if (plan.radial || !plan.axisAligned || !plan.sourceInside || q.additive || plan.opacity < 1 ||
        !(q.tint == Color3B::white()))
        return false;
    TextureState* state = textureState(*q.texture);
    if (!state || !rectOpaque(*state, *q.texture, plan.sx0, plan.sy0, plan.sx1, plan.sy1)) return false;
    region = moved(plan.region, h.offset.dx, h.offset.dy);
    return true;
}

// Whether no pixel of `box` can show the clear: opaque pictures drawn on the
// frame itself cover the box between them (a background; the two scenes of
// a slide, each with its own). The last such picture over a pixel replaces
// whatever came before it, so the clear never shows. Small draws are not
// worth the look: a cover needs large pictures.
bool PixmanRenderer::clearIsHidden(const PixelRect& box) const {
    const int64_t large = int64_t(box.x1 - box.x0) * (box.y1 - box.y0) / 16;
    std::vector<PixelRect> opaque;
    int clipDepth = 0;
    for (const HeldDraw& h : held_) {
        const DrawCommand::Kind k = h.command.kind;
        if (k == DrawCommand::Kind::Stencil) ++clipDepth;
        if (k == DrawCommand::Kind::EndClip && clipDepth > 0) --clipDepth;
        if (k != DrawCommand::Kind::Quad || clipDepth > 0) continue;
        const PixelRect reach = intersect(h.reach, box);
        PixelRect region;
        if (int64_t(reach.x1 - reach.x0) * (reach.y1 - reach.y0) < large || reach.empty() ||
            !replacesItsRegion(h, region))
            continue;
        opaque.push_back(region);
        if (opaque.size() == 8) break;
    }
    return !opaque.empty() && rectsCover(std::move(opaque), box);
}

bool PixmanRenderer::coversScissor(const PixelRect& r) const { return r == scissorHere(); }

PixelRect PixmanRenderer::frameHere() const { return moved({0, 0, width_, height_}, -offset_.dx, -offset_.dy); }
PixelRect PixmanRenderer::scissorHere() const { return moved(scissor_, -offset_.dx, -offset_.dy); }

void PixmanRenderer::setPixelOffset(int dx, int dy) { submit(DrawCommand::offset(dx, dy)); }

void PixmanRenderer::drawHeldInFull() {
    if (!holding()) return;
    // Draws held so far are drawn now, in full, and later ones as they come.
    frameInFull_ = true;
    clearPending_ = true;
    offset_ = {};
    for (const HeldDraw& h : held_) play(h.command);
    held_.clear();
}

void PixmanRenderer::setReuseUnchangedPixels(bool reuse) {
    if (reuse == reuse_) return;
    drawHeldInFull();
    reuse_ = reuse;
    previousValid_ = false;
}

void PixmanRenderer::play(const DrawCommand& c) {
    using K = DrawCommand::Kind;
    switch (c.kind) {
        case K::Quad: drawQuadNow(c.quad); break;
        case K::Fill: fillRectNow(c.fill); break;
        case K::Stencil: beginStencilNow(); break;
        case K::Content: beginClippedContentNow(c.threshold, c.inverted); break;
        case K::EndClip: endClipNow(); break;
        case K::Offset: offset_ = {c.dx, c.dy}; break;
        case K::Begin:
        case K::End: break;
    }
}

// The offset in force is tracked as draws are held, for their reach; the
// frame plays its held offsets again when it is drawn.
void PixmanRenderer::hold(HeldDraw h) {
    using K = DrawCommand::Kind;
    if (h.command.kind == K::Offset) offset_ = {h.command.dx, h.command.dy};
    h.offset = offset_;
    if (h.command.kind == K::Quad) {
        QuadPlan plan;
        if (h.command.quad.texture) {
            h.contentId = h.command.quad.texture->getContentId();
            if (planQuad(h.command.quad, frameHere(), height_, scale_, plan)) h.reach = plan.region;
        }
    } else if (h.command.kind == K::Fill) {
        Mat m;
        Corners k;
        bool axisAligned = false;
        h.reach = fillRegion(h.command.fill, frameHere(), height_, scale_, m, k, axisAligned);
    }
    h.reach = moved(h.reach, offset_.dx, offset_.dy);
    held_.push_back(std::move(h));
}

// Every call is held while a frame holds its draws, and drawn at once otherwise.
void PixmanRenderer::submit(const DrawCommand& c) {
    if (!holding()) return play(c);
    HeldDraw h;
    h.command = c;
    hold(std::move(h));
}

void PixmanRenderer::drawQuad(const QuadDraw& q) { submit(DrawCommand::quadOf(q)); }
void PixmanRenderer::fillRect(const RectFill& f) { submit(DrawCommand::fillOf(f)); }
void PixmanRenderer::beginStencil() { submit(DrawCommand::of(DrawCommand::Kind::Stencil)); }
void PixmanRenderer::beginClippedContent(float alphaThreshold, bool inverted) {
    submit(DrawCommand::content(alphaThreshold, inverted));
}
void PixmanRenderer::endClip() { submit(DrawCommand::of(DrawCommand::Kind::EndClip)); }

namespace {

int64_t areaOf(const PixelRect& r) { return r.empty() ? 0 : int64_t(r.x1 - r.x0) * (r.y1 - r.y0); }

// Boxes that overlap become one; more than `most` boxes are joined where that
// adds the fewest pixels. A few boxes around separate changes (a clock in one
// corner, a button in the other) redraw far less than the box around both.
std::vector<PixelRect> mergeBoxes(const std::vector<PixelRect>& rects, size_t most) {
    std::vector<PixelRect> boxes;
    for (const PixelRect& r : rects) {
        if (r.empty()) continue;
        PixelRect box = r;
        for (size_t i = 0; i < boxes.size();) {
            if (!intersect(box, boxes[i]).empty()) {
                box = unite(box, boxes[i]);
                boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(i));
                i = 0;  // the grown box may now meet one already passed
            } else {
                ++i;
            }
        }
        boxes.push_back(box);
    }
    while (boxes.size() > most) {
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const int64_t added = areaOf(unite(boxes[i], boxes[j])) - areaOf(boxes[i]) - areaOf(boxes[j]);
                if (added < best) best = added, bi = i, bj = j;
            }
        boxes[bi] = unite(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(bj));
        // Joining may have made boxes overlap.
        boxes = mergeBoxes(std::vector<PixelRect>(boxes), boxes.size());
    }
    return boxes;
}

}  // namespace

// What a held frame redraws: the previous frame's pixels moved by `shift`
// (usually not at all), then the boxes redrawn.
struct PixmanRenderer::Redraw {
    std::vector<PixelRect> boxes;
    Shift shift;
};

namespace {

bool drawsPixels(DrawCommand::Kind k) { return k == DrawCommand::Kind::Quad || k == DrawCommand::Kind::Fill; }

// The frame pixels that moving the frame by `s` brings in from outside it.
std::vector<PixelRect> broughtIn(const PixelRect& frame, int dx, int dy) {
    std::vector<PixelRect> strips;
    if (dy > 0) strips.push_back({frame.x0, frame.y0, frame.x1, frame.y0 + dy});
    if (dy < 0) strips.push_back({frame.x0, frame.y1 + dy, frame.x1, frame.y1});
    if (dx > 0) strips.push_back({frame.x0, frame.y0, frame.x0 + dx, frame.y1});
    if (dx < 0) strips.push_back({frame.x1 + dx, frame.y0, frame.x1, frame.y1});
    return strips;
}

}  // namespace

// The frame pixels this frame's draws may show differently from the previous
// frame's, as a few boxes (none when nothing changed). With as many draws as
// before, a draw equal to its counterpart (the same texture pixels, place,
// opacity, tint...) gives the same pixels, so only pairs that differ count,
// old and new. When equal draws moved by the same whole pixels (the scenes of
// a slide), the previous frame's pixels move with them, and what counts is
// every other pair, where they were and are, and the pixels moved in from
// outside the frame. Otherwise the draws shared at the start and at the end of
// both lists give the same pixels, and what lies between counts. A clip begun
// or ended among what counts changes what its content covers: all is redrawn.
PixmanRenderer::Redraw PixmanRenderer::changedSinceLastFrame() const {
    const PixelRect full{0, 0, width_, height_};
    const Redraw all{{full}, {}};
    if (!previousValid_ || previousClear_ != clearColor_) return all;
    const size_t n = held_.size(), m = previous_.size(), common = std::min(n, m);
    auto sameAt = [](const HeldDraw& a, const HeldDraw& b) {
        return sameDraw(a.command, a.contentId, b.command, b.contentId);
    };
    auto same = [&](const HeldDraw& a, const HeldDraw& b) { return sameAt(a, b) && a.offset == b.offset; };
    auto movedBy = [](const HeldDraw& now, const HeldDraw& before) {
        return Shift{now.offset.dx - before.offset.dx, now.offset.dy - before.offset.dy};
    };
    // The move of the first equal draw that moved, when equal draws moved so
    // cover more than those that stayed (a slide, not a toast over a still
    // scene).
    auto commonMove = [&] {
        Shift d;
        for (size_t i = 0; i < n && d == Shift{}; ++i)
            if (drawsPixels(held_[i].command.kind) && sameAt(held_[i], previous_[i]))
                d = movedBy(held_[i], previous_[i]);
        int64_t moving = 0, still = 0;
        for (size_t i = 0; i < n && !(d == Shift{}); ++i) {
            if (!drawsPixels(held_[i].command.kind) || !sameAt(held_[i], previous_[i])) continue;
            const Shift by = movedBy(held_[i], previous_[i]);
            if (by == d) moving += areaOf(held_[i].reach);
            if (by == Shift{}) still += areaOf(held_[i].reach);
        }
        return moving > still ? d : Shift{};
    };
    Redraw redraw;
    std::vector<PixelRect> changed;
    if (n == m) {
        redraw.shift = commonMove();
        const Shift d = redraw.shift;
        if (std::abs(d.dx) >= width_ || std::abs(d.dy) >= height_) return all;
        for (size_t i = 0; i < n; ++i) {
            const HeldDraw &now = held_[i], &before = previous_[i];
            if (sameAt(now, before) && movedBy(now, before) == d) continue;
            if (!drawsPixels(now.command.kind) || !drawsPixels(before.command.kind)) {
                if (now.command.kind == before.command.kind && sameAt(now, before)) continue;
                return all;
            }
            changed.push_back(intersect(now.reach, full));
            changed.push_back(intersect(moved(before.reach, d.dx, d.dy), full));
        }
        for (const PixelRect& strip : broughtIn(full, d.dx, d.dy)) changed.push_back(strip);
    } else {
        auto add = [&](const HeldDraw& h) {
            if (!drawsPixels(h.command.kind)) return false;
            changed.push_back(intersect(h.reach, full));
            return true;
        };
        size_t prefix = 0;
        while (prefix < common && same(held_[prefix], previous_[prefix])) ++prefix;
        size_t suffix = 0;
        while (suffix < common - prefix && same(held_[n - 1 - suffix], previous_[m - 1 - suffix])) ++suffix;
        for (size_t i = prefix; i < n - suffix; ++i)
            if (!add(held_[i])) return all;
        for (size_t i = prefix; i < m - suffix; ++i)
            if (!add(previous_[i])) return all;
    }
    redraw.boxes = mergeBoxes(changed, 4);
    int64_t total = 0;
    for (const PixelRect& b : redraw.boxes) total += areaOf(b);
    // Boxes over most of the frame cost as much as the frame, and more passes.
    if (total * 4 > areaOf(full) * 3) return all;
    return redraw;
}

// Moves the frame's pixels by whole pixels; what comes in from outside is
// left as it was, for the boxes to redraw.
void PixmanRenderer::shiftPixels(Shift by) {
    const int cols = width_ - std::abs(by.dx);
    if (by == Shift{} || cols <= 0 || std::abs(by.dy) >= height_) return;
    const int from = std::max(0, -by.dx), to = std::max(0, by.dx);
    auto moveRow = [&](int y) {
        uint32_t* row = pixels_.data();
        std::memmove(row + static_cast<size_t>(y + by.dy) * width_ + to, row + static_cast<size_t>(y) * width_ + from,
                     static_cast<size_t>(cols) * 4);
    };
    if (by.dy > 0)
        for (int y = height_ - 1 - by.dy; y >= 0; --y) moveRow(y);
    else
        for (int y = -by.dy; y < height_; ++y) moveRow(y);
}

void PixmanRenderer::endFrame() {
    const bool held = holding();
    frameOpen_ = false;
    shifted_ = {};
    if (held) {
        const Redraw redraw = changedSinceLastFrame();
        redrawn_ = redraw.boxes;
        shifted_ = redraw.shift;
        shiftPixels(redraw.shift);
        for (const PixelRect& box : redrawn_) {
            scissor_ = box;
            offset_ = {};
            clearPending_ = !clearIsHidden(box);
            for (const HeldDraw& h : held_) play(h.command);
            if (depth_ != 0) {
                ENG_LOGW("renderer: frame ended with %zu clip level(s) open", depth_);
                closeOpenClips();
            }
            flushClear();
        }
    }
    if (depth_ != 0) {
        ENG_LOGW("renderer: frame ended with %zu clip level(s) open", depth_);
        closeOpenClips();
    }
    flushClear();
    scissor_ = {0, 0, width_, height_};
    offset_ = {};
    if (held) {
        previous_.swap(held_);
        held_.clear();
        previousValid_ = true;
        previousClear_ = clearColor_;
    } else {
        redrawn_ = {scissor_};
        previousValid_ = false;
    }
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
