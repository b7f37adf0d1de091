// Compositing quads and fills into the surface draws go to.
#include "engine/render/RadialSweep.h"
#include "engine/render/pixman/PixmanDetail.h"

namespace eng {

using namespace pixman_detail;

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

    // Pixels count from the picture's own corner: in frame pixels, the
    // texel a picture shrunk far (a cover at scale 0.02) starts from lies
    // beyond what 16.16 fixed point holds. The corner moves with the picture
    // by whole pixels and does not depend on the box being drawn, so a
    // picture redrawn in part or moved gives the same pixels.
    const int ax = plan.anchorX, ay = plan.anchorY;
    const Mat fromCorner =
        texelToPixel.inverted() * Mat{1, 0, 0, 1, static_cast<double>(ax), static_cast<double>(ay)};
    const pixman_transform_t transform = toPixman(fromCorner);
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
        raster::SourceBits bits{image.pixels.data() + static_cast<size_t>(sy0) * tw + sx0, sx1 - sx0,
                                sy1 - sy0, tw};
        if (!axisAligned && !draw.pad) bits = borderedBits(*state, texture, sx0, sy0, sx1, sy1);
        // Opaque texels padded over the whole frame leave nothing of the clear.
        if (depth_ == 0) {
            const bool plain = !tinted && alpha8 == 255 && !q.additive;
            if (rowBlend && plain && draw.pad && coversScissor(region) &&
                rectOpaque(*state, texture, sx0, sy0, sx1, sy1))
                clearPending_ = false;
            else
                flushClear();
        }
        raster::TargetBits to{pixman_image_get_data(surface.image),
                              pixman_image_get_stride(surface.image) / 4, surface.bounds.x0 - ax,
                              surface.bounds.y0 - ay};
        raster::drawBilinear(bits, to, region.x0 - ax, region.y0 - ay, region.x1 - ax, region.y1 - ay, draw);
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
    int srcX = region.x0 - ax, srcY = region.y0 - ay;
    if (straightCopy) {
        srcX = region.x0 - static_cast<int>(std::lround(texelToPixel.tx));
        srcY = region.y0 - static_cast<int>(std::lround(texelToPixel.ty));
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
        std::vector<Vec2> fan = radialSector(
            q.radialBounds.size.width > 0 && q.radialBounds.size.height > 0 ? q.radialBounds : dst, percent);
        std::vector<pixman_triangle_t> tris;
        double px[2], py[2], cx, cy;
        nodeToPixel.apply(fan[0].x, fan[0].y, cx, cy);
        for (size_t i = 1; i + 1 < fan.size(); ++i) {
            nodeToPixel.apply(fan[i].x, fan[i].y, px[0], py[0]);
            nodeToPixel.apply(fan[i + 1].x, fan[i + 1].y, px[1], py[1]);
            tris.push_back({fixedPoint(cx - region.x0, cy - region.y0),
                            fixedPoint(px[0] - region.x0, py[0] - region.y0),
                            fixedPoint(px[1] - region.x0, py[1] - region.y0)});
        }
        if (coverage && !tris.empty())
            pixman_add_triangles(coverage, 0, 0, static_cast<int>(tris.size()), tris.data());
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
        if (!q.additive && !alphaMask && axisAligned && sourceInside &&
            rectOpaque(*state, texture, sx0, sy0, sx1, sy1))
            op = PIXMAN_OP_SRC;
        // A copy over the whole frame makes the pending clear pointless.
        if (depth_ == 0) {
            if (op == PIXMAN_OP_SRC && coversScissor(region))
                clearPending_ = false;
            else
                flushClear();
        }
        pixman_image_composite32(op, view, alphaMask, dest, srcX, srcY, region.x0 + maskX, region.y0 + maskY,
                                 outX, outY, rw, rh);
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
            pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, view, alphaMask, dest, srcX, srcY,
                                     region.x0 + maskX, region.y0 + maskY, outX, outY, rw, rh);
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
        pixman_image_composite32(op, color, nullptr, surface.image, 0, 0, 0, 0, region.x0 - bx,
                                 region.y0 - by, region.x1 - region.x0, region.y1 - region.y0);
    } else {
        // Triangles would be drawn over the whole surface; a view of the
        // region keeps them inside it (inside a redrawn box, too).
        const int stride = pixman_image_get_stride(surface.image) / 4;
        uint32_t* origin = pixman_image_get_data(surface.image) +
                           static_cast<size_t>(region.y0 - by) * stride + (region.x0 - bx);
        pixman_image_t* view = pixman_image_create_bits(PIXMAN_a8r8g8b8, region.x1 - region.x0,
                                                        region.y1 - region.y0, origin, stride * 4);
        pixman_triangle_t tris[2] = {
            {fixedPoint(k.x[0], k.y[0]), fixedPoint(k.x[1], k.y[1]), fixedPoint(k.x[2], k.y[2])},
            {fixedPoint(k.x[0], k.y[0]), fixedPoint(k.x[2], k.y[2]), fixedPoint(k.x[3], k.y[3])}};
        if (view) {
            pixman_composite_triangles(PIXMAN_OP_OVER, color, view, PIXMAN_a8, 0, 0, -region.x0, -region.y0,
                                       2, tris);
            pixman_image_unref(view);
        }
    }
    pixman_image_unref(color);
    markDirty(region);
}

}  // namespace eng
