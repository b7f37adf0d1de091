// The bilinear span drawer against pixman's general affine path: the same
// pictures, SIMD and scalar, for rotated, scaled, mirrored, faded, tinted and
// additive sprites, clipped at the target's edges.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/BilinearSpans.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/Texture2D.h"
#include "render_test_helpers.h"

namespace {

using eng::raster::BilinearDraw;

constexpr int kW = 173, kH = 141;  // target; odd sizes on purpose

// Premultiplied texels with a transparent margin, a soft rim and hard detail.
std::vector<uint32_t> spritePixels(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A linear congruential step; unsigned overflow wraps by definition, so a seed gives
            // the same picture on every run and a failing pixel can be reproduced.
            seed = seed * 1664525u + 1013904223u;
            const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            // 0 at the centre, 1 at the middle of each side and about 1.4 in the corners. Alpha
            // below is therefore full up to two thirds of the way out, fades to 0 at the sides and
            // leaves the corners transparent.
            const double d = std::sqrt(dx * dx + dy * dy) * 2;
            uint32_t a = static_cast<uint32_t>(std::clamp((1.0 - d) * 3.0, 0.0, 1.0) * 255);
            // Forces blocks to full alpha inside the soft rim, which gives hard steps for the
            // filter to blend. Texels with alpha 0 are left alone so that the margin stays
            // transparent.
            if ((x / 5 + y / 7) % 3 == 0 && a > 0) a = 255;
            // Premultiplied colour may not exceed alpha. The modulo by a + 1 keeps red and green
            // within 0 to a, and also works for a = 0, where it gives 0. Blue is a ramp scaled by
            // alpha: x = 30, w = 61, a = 100 gives 125 * 100 / 255 = 49.
            const uint32_t r = (seed >> 8) % (a + 1), g = (seed >> 16) % (a + 1), b = (x * 255 / w) * a / 255;
            px[static_cast<size_t>(y) * w + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return px;
}

std::vector<uint32_t> background(uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
    for (uint32_t& p : px) {
        seed = seed * 1103515245u + 12345u;
        // Alpha runs from 128 to 255, so the target is partly translucent and the drawers'
        // handling of its alpha is compared as well. The channels are scaled by alpha to stay
        // premultiplied.
        const uint32_t a = 128 + ((seed >> 24) & 127);
        p = (a << 24) | ((((seed >> 4) & 255) * a / 255) << 16) | ((((seed >> 12) & 255) * a / 255) << 8) |
            (((seed >> 20) & 255) * a / 255);
    }
    return px;
}

// The cases below fill this by position, so the order of the fields matters. The name becomes part
// of the GoogleTest name and must be unique and made of letters, digits and underscores.
struct Case {
    const char* name;
    double angle, sx, sy;  // degrees; scale (negative mirrors)
    double cx, cy;         // where the sprite's centre lands
    double opacity;
    int tint[3];  // 255,255,255: none
    bool additive, pad;
};

// Returns an image the caller must unref. The colour is used as given, so callers multiply it by
// alpha themselves.
pixman_image_t* solid(double r, double g, double b, double a) {
    auto to16 = [](double v) {
        return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
    };
    pixman_color_t c{to16(r), to16(g), to16(b), to16(a)};
    return pixman_image_create_solid_fill(&c);
}

class BilinearSpans : public ::testing::TestWithParam<Case> {};

// Builds one fixed-point inverse matrix, composites the sprite with pixman as the reference, then
// draws it along five paths over the same background and allows a difference of 1 per channel.
TEST_P(BilinearSpans, MatchPixmansGeneralPath) {
    const Case& c = GetParam();
    const int sw = 61, sh = 47;
    std::vector<uint32_t> sprite = spritePixels(sw, sh, 7);
    // Texel -> pixel: centre the sprite, scale, rotate, move to (cx, cy).
    const double rad = c.angle * M_PI / 180.0, cs = std::cos(rad), sn = std::sin(rad);
    // The forward mapping is x' = a * x + cc * y + tx and y' = b * x + d * y + ty. The products
    // are doubles, so a * sw / 2 keeps the half: the sprite's centre is (30.5, 23.5), not (30,
    // 23).
    const double a = cs * c.sx, b = sn * c.sx, cc = -sn * c.sy, d = cs * c.sy;
    const double tx = c.cx - (a * sw / 2 + cc * sh / 2), ty = c.cy - (b * sw / 2 + d * sh / 2);
    // Equals sx * sy, so it is negative for a mirrored sprite, and a case with a scale of 0 would
    // divide by zero below.
    const double det = a * d - b * cc;
    const double ia = d / det, ib = -b / det, ic = -cc / det, id = a / det;
    // Pixman asks which texel a target pixel shows, so it needs the mapping backwards: subtract
    // the translation, then apply the inverse 2x2 part. Multiplied out, that gives this offset.
    const double itx = -(ia * tx + ic * ty), ity = -(ib * tx + id * ty);
    pixman_transform_t inverse;
    // Supplies the bottom row 0, 0, 1; the two rows above it are overwritten.
    pixman_transform_init_identity(&inverse);
    inverse.matrix[0][0] = pixman_double_to_fixed(ia);
    inverse.matrix[0][1] = pixman_double_to_fixed(ic);
    inverse.matrix[0][2] = pixman_double_to_fixed(itx);
    inverse.matrix[1][0] = pixman_double_to_fixed(ib);
    inverse.matrix[1][1] = pixman_double_to_fixed(id);
    inverse.matrix[1][2] = pixman_double_to_fixed(ity);

    // Reference: pixman, the way the renderer composited these draws before.
    std::vector<uint32_t> want = background(11);
    // Pixman works on the caller's memory without copying it, so the vectors must outlive the
    // images. Its stride is in bytes, hence the * 4, while the drawer's own strides further down
    // count pixels.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, sprite.data(), sw * 4);
    pixman_image_set_transform(src, &inverse);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, c.pad ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, want.data(), kW * 4);
    const bool tinted = !(c.tint[0] == 255 && c.tint[1] == 255 && c.tint[2] == 255);
    pixman_image_t* alpha = c.opacity < 1 ? solid(0, 0, 0, c.opacity) : nullptr;
    if (!tinted) {
        pixman_image_composite32(c.additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, src, alpha, dst, 0, 0, 0, 0, 0,
                                 0, kW, kH);
    } else {
        // A tint needs two passes. OUT_REVERSE first scales the target by 1 minus the sprite's
        // faded alpha, then ADD brings in the sprite with each channel multiplied by its own
        // factor. Additive draws leave the target's light in place and so skip the first pass.
        pixman_image_t* colour = solid(c.tint[0] / 255.0 * c.opacity, c.tint[1] / 255.0 * c.opacity,
                                       c.tint[2] / 255.0 * c.opacity, c.opacity);
        // Makes each channel of the mask scale the same channel of the sprite, instead of its
        // alpha scaling all four. The opacity is therefore already multiplied into every channel
        // of the colour.
        pixman_image_set_component_alpha(colour, 1);
        if (!c.additive)
            pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, src, alpha, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_composite32(PIXMAN_OP_ADD, src, colour, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_unref(colour);
    }
    if (alpha) pixman_image_unref(alpha);
    pixman_image_unref(dst);
    pixman_image_unref(src);

    BilinearDraw draw;
    // Copies the fixed-point numbers pixman was given, not the doubles, so both sides sample at
    // the same positions and no difference comes from rounding the matrix.
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k) draw.m[r][k] = inverse.matrix[r][k];
    draw.pad = c.pad;
    draw.additive = c.additive;
    // Takes the high byte of the same 16-bit value that solid() makes, so the factors agree with
    // the reference: 0.37 becomes 24248, and 24248 >> 8 is 94.
    auto to8 = [](double v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0) >> 8);
    };
    draw.multiply[3] = to8(c.opacity);
    // The factors are stored blue, green, red, alpha, which is the byte order of an a8r8g8b8 pixel
    // in little-endian memory; 2 - k puts red at index 2 and blue at 0.
    for (int k = 0; k < 3; ++k) draw.multiply[2 - k] = to8(c.tint[k] / 255.0 * c.opacity);

    const eng::raster::SourceBits plain{sprite.data(), sw, sh, sw};
    // The same texels inside a transparent border, read without bounds checks.
    std::vector<uint32_t> framed(static_cast<size_t>(sw + 2) * (sh + 2), 0u);
    // Moves each row one down and one to the right in a buffer 63 wide, which leaves a ring of
    // zero texels around the sprite.
    for (int y = 0; y < sh; ++y)
        std::copy_n(sprite.begin() + y * sw, sw, framed.begin() + (y + 1) * (sw + 2) + 1);
    // Texel (0, 0) sits at index 63 + 1 = 64, which is sw + 3. Reading one texel left of or above
    // the sprite, down to index 0, thus still lands inside the buffer. The stride is that of the
    // frame, not of the sprite.
    const eng::raster::SourceBits bordered{framed.data() + sw + 3, sw, sh, sw + 2, true};
    // The widest vectors the processor has, SSE2 alone, and no SIMD; the
    // widest and no SIMD again from the bordered copy.
    for (const std::string path : {"widest", "sse2", "scalar", "widest, bordered", "scalar, bordered"}) {
        const eng::raster::SourceBits& bits = path.find("bordered") != std::string::npos ? bordered : plain;
        // Blending depends on what is already there, so each path starts from the same seed as the
        // reference.
        std::vector<uint32_t> got = background(11);
        const eng::raster::TargetBits to{got.data(), kW};
        // Returns the former setting, which is put back after the draw so that later paths and
        // tests are not affected. rfind with position 0 tests for a prefix, so the bordered
        // variant of a path matches as well.
        const bool avx2 = eng::raster::allowAvx2(path.rfind("widest", 0) == 0);
        if (path.rfind("scalar", 0) == 0)
            eng::raster::drawBilinearScalar(bits, to, 0, 0, kW, kH, draw);
        else
            eng::raster::drawBilinear(bits, to, 0, 0, kW, kH, draw);
        eng::raster::allowAvx2(avx2);
        int bad = 0;
        // Stops after five bad pixels per path, because a wrong matrix or factor would otherwise
        // report thousands.
        for (int i = 0; i < kW * kH && bad < 5; ++i) {
            auto w = eng::test::channels(want[i]);
            if (!eng::test::near(got[i], w, 1)) {
                ++bad;
                ADD_FAILURE() << path << " pixel " << i % kW << "," << i / kW << ": "
                              << eng::test::near(got[i], w, 1).message();
            }
        }
    }
}

// The centre decides which fractions occur. Unscaled, the 61 x 47 sprite starts at (cx - 30.5, cy
// - 23.5): 86.5, 70.5 gives 56, 47, whole in both directions; 80.5, 70 gives 50, 46.5, fractional
// in y only; 80.333, 70.5 is fractional in x only. Changing a centre can therefore move a case to
// another kind of draw.
INSTANTIATE_TEST_SUITE_P(
    Sprites, BilinearSpans,
    ::testing::Values(
        Case{"rotated", 33, 1, 1, 86, 70, 1, {255, 255, 255}, false, false},
        Case{"rotated_scaled_up", -71, 1.7, 1.3, 80, 66, 1, {255, 255, 255}, false, false},
        Case{"rotated_scaled_down", 200, 0.45, 0.6, 90, 75, 1, {255, 255, 255}, false, false},
        Case{"mirrored", 15, -1.2, 1, 86, 70, 1, {255, 255, 255}, false, false},
        Case{"faded", 48, 1.1, 1.1, 86, 70, 0.37, {255, 255, 255}, false, false},
        Case{"tinted", 12, 1.3, 1.3, 86, 70, 1, {251, 247, 191}, false, false},
        Case{"tinted_faded", 95, 0.9, 1.4, 86, 70, 0.6, {40, 200, 90}, false, false},
        Case{"additive", 60, 1.5, 1.5, 86, 70, 0.8, {255, 255, 255}, true, false},
        Case{"additive_tinted", 130, 1, 1, 86, 70, 1, {255, 120, 0}, true, false},
        Case{"cut_by_every_edge", 45, 3.2, 3.2, 86, 70, 1, {255, 255, 255}, false, false},
        Case{"mostly_off_target", 20, 1, 1, -20, 150, 1, {255, 255, 255}, false, false},
        Case{"axis_scaled_padded", 0, 1.3, 1.3, 86.3, 70.6, 1, {251, 247, 191}, false, true},
        Case{"axis_integer_tinted", 0, 1, 1, 86.5, 70.5, 0.9, {200, 100, 50}, false, true},
        Case{"axis_integer_unpadded", 0, 1, 1, 30.5, 20.5, 1, {200, 100, 50}, false, false},
        Case{"quarter_turn", 90, 1, 1, 86, 70, 1, {255, 255, 255}, false, false},
        // Unscaled at a fractional y, whole x: the two-row blend.
        Case{"rows_half_padded", 0, 1, 1, 80.5, 70, 1, {255, 255, 255}, false, true},
        Case{"rows_third_unpadded", 0, 1, 1, 80.5, 70.333, 1, {255, 255, 255}, false, false},
        Case{"rows_off_edges_padded", 0, 1, 1, 10.5, 3.25, 1, {255, 255, 255}, false, true},
        Case{"rows_flipped_padded", 0, 1, -1, 150.5, 130.7, 1, {255, 255, 255}, false, true},
        Case{"rows_faded", 0, 1, 1, 80.5, 70.5, 0.6, {255, 255, 255}, false, true},
        // Unscaled at a fractional x: the four-texel row kernel.
        Case{"columns_third_padded", 0, 1, 1, 80.333, 70.5, 1, {255, 255, 255}, false, true},
        Case{"columns_both_unpadded", 0, 1, 1, 80.8, 70.3, 1, {255, 255, 255}, false, false},
        Case{"columns_whole_y_padded", 0, 1, 1, 80.25, 70.5, 1, {255, 255, 255}, false, true},
        Case{"columns_off_edges_padded", 0, 1, 1, 3.7, 137.4, 1, {255, 255, 255}, false, true},
        Case{"columns_flipped_padded", 0, 1, -1, 150.6, 130.7, 1, {255, 255, 255}, false, true},
        Case{"columns_additive_faded", 0, 1, 1, 80.4, 70.2, 0.7, {255, 255, 255}, true, false},
        // Axis-aligned and scaled: texel rows mixed once per column.
        Case{"axis_cover_scale_padded", 0, 0.92, 0.92, 86.3, 70.6, 1, {255, 255, 255}, false, true},
        Case{"axis_cover_scale_unpadded", 0, 0.92, 0.92, 40.1, 30.9, 1, {255, 255, 255}, false, false},
        Case{"axis_shrunk_faded", 0, 0.55, 0.7, 86, 70, 0.45, {255, 255, 255}, false, true},
        Case{"axis_grown_mirrored", 0, -1.9, 1.4, 86.7, 70.2, 1, {255, 255, 255}, false, true},
        Case{"axis_grown_additive", 0, 2.5, 2.5, 70, 60, 0.8, {255, 255, 255}, true, false},
        Case{"axis_scaled_cut_by_edges", 0, 3.1, 0.8, 20.4, 135.5, 1, {255, 255, 255}, false, true}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

// An opaque frame inside an atlas that also holds transparent frames is
// copied rather than blended; the picture must not change either way.
TEST(OpaqueAtlasFrames, CopyGivesTheSamePictureAsBlending) {
    // The atlas holds two 32 x 32 frames side by side, and both are drawn below to the same place.
    const int aw = 64, ah = 32;
    eng::Image atlas = eng::test::makeImage(aw, ah, [](int x, int y) {
        if (x < 32) return eng::test::argb(255, x * 8, y * 8, 100);  // opaque frame
        return eng::test::argb(128, 60, 30, 10);                     // translucent frame
    });
    auto* texture = new eng::Texture2D();
    ASSERT_TRUE(texture->init(std::move(atlas), {}));
    // The texture as a whole is not opaque because of its right half, so a renderer that copies
    // the left frame has to know about that frame in particular.
    ASSERT_FALSE(texture->isOpaque());
    for (int frameX : {0, 32}) {
        eng::PixmanRenderer renderer;
        renderer.resize(80, 40, 1.0f);
        renderer.beginFrame({20, 40, 60, 255});
        eng::QuadDraw q;
        q.texture = texture;
        q.source = eng::Rect(frameX, 0, 32, 32);
        q.dest = eng::Rect(0, 0, 32, 32);
        // Translation counts y upwards while the framebuffer's rows run down. In a 40 high window
        // the 32 high frame starts at row 40 - (4 + 32) = 4, so the row offset below happens to
        // equal the translation.
        q.transform = eng::AffineTransform::translation(10, 4);
        renderer.drawQuad(q);
        renderer.endFrame();
        const uint32_t* fb = renderer.framebuffer();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t texel = texture->getPixels()[static_cast<size_t>(y) * aw + frameX + x];
                const uint32_t got = fb[static_cast<size_t>(y + 4) * 80 + x + 10];
                eng::test::Rgba want = eng::test::channels(texel);
                if (frameX == 32) {  // translucent: over the clear colour
                    // The texel is premultiplied, so only the clear colour is scaled, rounded by
                    // the added 127. For red: 60 + (20 * 127 + 127) / 255 = 60 + 10 = 70.
                    const int ia = 255 - want.a;
                    want = {want.r + (20 * ia + 127) / 255, want.g + (40 * ia + 127) / 255,
                            want.b + (60 * ia + 127) / 255, 255};
                }
                ASSERT_TRUE(eng::test::near(got, want, 1)) << "frame " << frameX << " at " << x << "," << y;
            }
    }
    texture->release();
}

TEST(RowBlend, OnlyAxisAlignedDrawsUpToTwoTexelsAPixelQualify) {
    BilinearDraw d;
    // The matrix is 16.16 fixed point, so this is an offset of 5 and a third texels. Offsets,
    // whole or not, do not decide whether a draw qualifies.
    d.m[0][2] = 5 * 65536 + 65536 / 3;
    d.m[1][2] = 65536 / 2;
    EXPECT_TRUE(eng::raster::drawsRowsAtOnce(d));
    BilinearDraw mirrored = d;
    // Steps of -1.3 texels per pixel across and -1 down: mirroring qualifies as long as the size
    // of the step stays within 2.
    mirrored.m[0][0] = -65536 * 13 / 10;
    mirrored.m[1][1] = -65536;
    EXPECT_TRUE(eng::raster::drawsRowsAtOnce(mirrored));
    BilinearDraw shrunk = d;
    // 2.1 texels per pixel, just past the limit of two.
    shrunk.m[0][0] = 65536 * 21 / 10;
    EXPECT_FALSE(eng::raster::drawsRowsAtOnce(shrunk));
    BilinearDraw sheared = d;
    // Only 300 / 65536, about 0.005 texel per pixel, yet the texel row now changes along a pixel
    // row, so even this small slant must be refused.
    sheared.m[1][0] = 300;
    EXPECT_FALSE(eng::raster::drawsRowsAtOnce(sheared));
}

// A frame at a fractional position, over the whole window and over part of
// it: the renderer's picture is pixman's bilinear composite of the same frame,
// to the channel (a copy for the opaque frame, a blend for the translucent one).
TEST(RowBlend, FractionalPositionsMatchPixmansBilinearComposite) {
    // The frame is larger than the window, so some positions cover the window completely and
    // others leave part of it to the clear colour.
    const int aw = 96, ah = 48, fw = 40, W = 30, H = 20;
    eng::Image atlas = eng::test::makeImage(aw, ah, [](int x, int y) {
        if (x < 48) return eng::test::argb(255, (x * 37 + y * 11) & 255, (y * 53) & 255, (x * y) & 255);
        const int a = 40 + ((x * 7 + y * 13) % 200);
        // Alpha runs from 40 to 239, so no texel of the right half is opaque; the modulo keeps the
        // colours premultiplied.
        return eng::test::argb(a, (x * 5) % (a + 1), (y * 9) % (a + 1), 3 % (a + 1));
    });
    // Taken before the atlas is moved into the texture, because the reference still needs the
    // texels.
    const eng::Image copy = atlas;
    auto* texture = new eng::Texture2D();
    ASSERT_TRUE(texture->init(std::move(atlas), {}));
    struct Frame {
        int x;
        double tx, ty;  // node translation; one or both fractional
        uint32_t clear;
    };
    // x picks the frame: 0 lies in the opaque half, 48 in the translucent one. The clear values
    // repeat, as packed pixels, the colours passed to beginFrame below.
    for (const Frame& f : {Frame{0, -5, -13.5, 0xFF000000u}, Frame{0, -3, -20.25, 0xFF000000u},
                           Frame{48, 4, -30.5, 0xFF20103Cu}, Frame{48, -6, -10.75, 0xFF20103Cu},
                           // A horizontal slide: fractional x, whole or fractional y.
                           Frame{0, -5.333, -14, 0xFF000000u}, Frame{0, -4.6, -20.25, 0xFF000000u},
                           Frame{48, 3.5, -30, 0xFF20103Cu}, Frame{48, -6.125, -10.75, 0xFF20103Cu}}) {
        eng::PixmanRenderer renderer;
        renderer.resize(W, H, 1.0f);
        renderer.beginFrame({0x20, 0x10, 0x3C, 255});
        // Begins the frame again, so the opaque frame is drawn over black and matches its
        // 0xFF000000 entry.
        if (f.x == 0) renderer.beginFrame({0, 0, 0, 255});
        eng::QuadDraw q;
        q.texture = texture;
        q.source = eng::Rect(f.x, 0, fw, ah);
        q.dest = eng::Rect(0, 0, fw, ah);
        q.transform = eng::AffineTransform::translation(static_cast<float>(f.tx), static_cast<float>(f.ty));
        renderer.drawQuad(q);
        renderer.endFrame();

        // Pixel (px, py) shows texel (px - tx, py + ty + ah - H) of the frame.
        std::vector<uint32_t> want(static_cast<size_t>(W) * H, f.clear);
        // The view begins at the frame's first column but keeps the stride of the whole atlas.
        // Pixman thus knows nothing of the neighbouring texels, and the padding repeats the
        // frame's own edge.
        pixman_image_t* view = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, fw, ah, const_cast<uint32_t*>(copy.pixels.data() + f.x), aw * 4);
        pixman_transform_t t;
        // With ty = -13.5 the offset is -13.5 + 48 - 20 = 14.5. The centre of the top pixel row,
        // 0.5, maps to 15.0, halfway between the centres of texel rows 14 and 15, so the two are
        // mixed evenly.
        pixman_transform_init_translate(&t, pixman_double_to_fixed(-f.tx),
                                        pixman_double_to_fixed(f.ty + ah - H));
        pixman_image_set_transform(view, &t);
        pixman_image_set_filter(view, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(view, PIXMAN_REPEAT_PAD);
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, want.data(), W * 4);
        // The frame's pixel box: centres inside it.
        const int x0 = std::max(0, static_cast<int>(std::floor(f.tx + 0.5)));
        const int x1 = std::min(W, static_cast<int>(std::floor(f.tx + fw + 0.5)));
        // Turns the upward y into rows counted from the top. For ty = -30.5, top is 20 - 17.5 =
        // 2.5 and the first row is 3: row 2, whose centre lies exactly on the edge, stays out.
        const double top = H - (f.ty + ah), bottom = H - f.ty;
        const int y0 = std::max(0, static_cast<int>(std::floor(top + 0.5)));
        const int y1 = std::min(H, static_cast<int>(std::floor(bottom + 0.5)));
        // SRC replaces the target for the opaque frame, OVER blends the other. Source and target
        // origin are both (x0, y0), so the transform receives real window coordinates.
        pixman_image_composite32(f.x == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, view, nullptr, dst, x0, y0, 0, 0,
                                 x0, y0, x1 - x0, y1 - y0);
        pixman_image_unref(dst);
        pixman_image_unref(view);

        const uint32_t* fb = renderer.framebuffer();
        // The tolerance is 0 here, unlike the 1 allowed in the sprite cases above.
        for (int i = 0; i < W * H; ++i)
            ASSERT_TRUE(eng::test::near(fb[i], eng::test::channels(want[i]), 0))
                << "frame " << f.x << " ty " << f.ty << " at " << i % W << "," << i / W;
    }
    texture->release();
}

}  // namespace
