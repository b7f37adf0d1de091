// Where quads and fills land in frame pixels, worked out before any pixel is touched.
#include "engine/render/pixman/PixmanDetail.h"

namespace eng::pixman_detail {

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
    // Less than 1/255 of a pixel in all changes no pixel by a level.
    if (std::fabs(p.nodeToPixel.det()) * dst.size.width * dst.size.height < 1.0 / 255.0) return false;

    const Corners corners = cornersOf(p.nodeToPixel, dst);
    p.axisAligned = std::fabs(t.b) < kEps && std::fabs(t.c) < kEps;
    p.integerCopy = p.axisAligned && std::fabs(std::fabs(t.a) - 1) < kEps &&
                    std::fabs(std::fabs(t.d) - 1) < kEps && nearInteger(t.tx) && nearInteger(t.ty);
    const int margin =
        p.axisAligned ? 0 : 1 + static_cast<int>(std::ceil(0.5 * std::sqrt(std::fabs(t.det()))));
    p.region = p.axisAligned ? centresInside(corners) : coveringBox(corners, margin);
    p.anchorX = clampToInt(std::floor(corners.minX()));
    p.anchorY = clampToInt(std::floor(corners.minY()));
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

}  // namespace eng::pixman_detail
