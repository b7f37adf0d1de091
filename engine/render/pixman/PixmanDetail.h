#pragma once
// What the CPU renderer's parts share: affine maps in doubles, pixel boxes,
// quad planning, the state kept on textures, and the structures of held
// draws and clip levels. Internal to PixmanRenderer.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/BilinearSpans.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RecordingRenderer.h"

namespace eng {
namespace pixman_detail {

// Affine map in doubles: x' = a*x + c*y + tx, y' = b*x + d*y + ty. Float is
// too coarse once a texel mapping is inverted and turned into 16.16 fixed point.
struct Mat {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Mat from(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
    Mat operator*(const Mat& f) const {
        return {a * f.a + c * f.b, b * f.a + d * f.b,        a * f.c + c * f.d,
                b * f.c + d * f.d, a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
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

inline constexpr double kEps = 1e-6;

inline bool nearInteger(double v) {
    return std::fabs(v - std::round(v)) < 1e-4;
}

// 16.16 fixed point holds +-32768; a conversion beyond that is undefined, so
// values are held inside it (draws are planned so that visible ones never
// need more).
inline pixman_fixed_t toFixed(double v) {
    constexpr double kMost = 32767.0;
    return pixman_double_to_fixed(std::isnan(v) ? 0.0 : std::clamp(v, -kMost, kMost));
}

inline pixman_transform_t toPixman(const Mat& m) {
    pixman_transform_t t;
    t.matrix[0][0] = toFixed(m.a);
    t.matrix[0][1] = toFixed(m.c);
    t.matrix[0][2] = toFixed(m.tx);
    t.matrix[1][0] = toFixed(m.b);
    t.matrix[1][1] = toFixed(m.d);
    t.matrix[1][2] = toFixed(m.ty);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    return t;
}

inline uint16_t to16(double v01) {
    return static_cast<uint16_t>(std::lround(std::clamp(v01, 0.0, 1.0) * 65535.0));
}

inline pixman_image_t* solid(double r, double g, double b, double a) {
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

inline Corners cornersOf(const Mat& m, const Rect& r) {
    Corners k;
    m.apply(r.getMinX(), r.getMinY(), k.x[0], k.y[0]);
    m.apply(r.getMaxX(), r.getMinY(), k.x[1], k.y[1]);
    m.apply(r.getMaxX(), r.getMaxY(), k.x[2], k.y[2]);
    m.apply(r.getMinX(), r.getMaxY(), k.x[3], k.y[3]);
    return k;
}

using PixelRect = PixmanRenderer::PixelRect;

inline PixelRect intersect(PixelRect a, const PixelRect& b) {
    a.x0 = std::max(a.x0, b.x0);
    a.y0 = std::max(a.y0, b.y0);
    a.x1 = std::min(a.x1, b.x1);
    a.y1 = std::min(a.y1, b.y1);
    return a;
}

inline PixelRect moved(const PixelRect& r, int dx, int dy) {
    return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

inline PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

inline int clampToInt(double v) {
    return static_cast<int>(std::clamp(v, -1.0e8, 1.0e8));
}

// Pixels whose centres lie inside the axis-aligned box: hard edges, no seams
// between neighbouring tiles.
inline PixelRect centresInside(const Corners& k) {
    return {clampToInt(std::floor(k.minX() + 0.5)), clampToInt(std::floor(k.minY() + 0.5)),
            clampToInt(std::floor(k.maxX() + 0.5)), clampToInt(std::floor(k.maxY() + 0.5))};
}

// Everything a transformed shape may touch, with room for filtering fringes.
inline PixelRect coveringBox(const Corners& k, int margin) {
    return {clampToInt(std::floor(k.minX())) - margin, clampToInt(std::floor(k.minY())) - margin,
            clampToInt(std::ceil(k.maxX())) + margin, clampToInt(std::ceil(k.maxY())) + margin};
}

inline pixman_point_fixed_t fixedPoint(double x, double y) {
    return {toFixed(x), toFixed(y)};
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

TextureState* textureState(const Texture2D& texture);

// A texel rectangle as one key (texture sides are at most 16 bits).
inline uint64_t rectKey(int x0, int y0, int x1, int y1) {
    return (uint64_t(x0) << 48) | (uint64_t(y0) << 32) | (uint64_t(x1) << 16) | uint64_t(y1);
}

// Whether every texel of [x0, x1) x [y0, y1) has alpha 255. Backgrounds live in
// atlases next to transparent frames, so the whole texture rarely is.
bool rectOpaque(TextureState& state, const Texture2D& texture, int x0, int y0, int x1, int y1);

// A small texel rectangle copied inside a border of transparent texels, kept
// with the texture: a rotated draw of it (a snowflake, a spinning star) then
// reads every tap without bounds checks, which cost more than the blending
// on pictures this small. Larger pictures are read in place.
raster::SourceBits borderedBits(TextureState& state, const Texture2D& texture, int x0, int y0, int x1,
                                int y1);

// A zeroed view of `bits` covering `bounds`; the bits grow (zeroed) when short.
inline pixman_image_t* viewOver(std::vector<uint32_t>& bits, const PixelRect& bounds) {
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

// Everything drawQuad works out before touching pixels. The region is in frame
// pixels, not yet cut to the surface drawn on.
struct QuadPlan {
    double opacity = 1, percent = 100;
    bool radial = false, sourceInside = false, axisAligned = false, integerCopy = false;
    int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    Mat nodeToPixel, texelToPixel;
    PixelRect region;
    int anchorX = 0, anchorY = 0;  // the pixel the picture's transform counts from
};

bool planQuad(const QuadDraw& q, const PixelRect& frame, int height, double scale, QuadPlan& p);

// The pixels a fill may touch, in frame pixels; empty when it draws nothing.
PixelRect fillRegion(const RectFill& f, const PixelRect& frame, int height, double scale, Mat& m, Corners& k,
                     bool& axisAligned);

// Whether two draws give the same pixels (defined with the frame comparison).
bool sameDraw(const DrawCommand& a, uint64_t idA, const DrawCommand& b, uint64_t idB);

}  // namespace pixman_detail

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

}  // namespace eng
