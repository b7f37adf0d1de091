#include "engine/render/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RadialSweep.h"
#include "engine/render/Renderer.h"

namespace eng {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    p->init(sprite);
    p->autorelease();
    return p;
}

bool ProgressTimer::init(Sprite* sprite) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percent) {
    percentage_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

void ProgressTimer::draw(RenderContext& ctx, const AffineTransform& world, float opacity) {
    if (!ctx.renderer || !sprite_) return;
    QuadDraw q;
    if (!sprite_->describe(q, world, opacity * (opacity_ / 255.0f))) return;
    if (q.opacity <= 0 || percentage_ <= 0) return;
    const Color3B& own = sprite_->getColor();
    auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    q.tint = Color3B(mul(own.r, color_.r), mul(own.g, color_.g), mul(own.b, color_.b));
    const float width = sprite_->getContentSize().width;

    if (type_ == Type::Radial) {
        if (reverse_) {
            // Counter-clockwise is the clockwise sweep seen in a mirror: mirror
            // the space about the vertical centre line and the texels back, so
            // the picture stays the same while the sweep turns the other way.
            q.transform = world * AffineTransform{-1, 0, 0, 1, width, 0};
            q.dest.origin.x = width - q.dest.origin.x - q.dest.size.width;
            q.flipX = !q.flipX;
        }
        if (percentage_ >= 100.0f) {
            ctx.renderer->drawQuad(q);
            return;
        }
        // The sweep turns about the untrimmed picture's centre and runs along
        // its edges, whatever part of it the trimmed texels cover.
        ctx.renderer->drawFan({q, radialSector(Rect(Vec2(), sprite_->getContentSize()), percentage_)});
        return;
    }

    // Bar: keep the part of the sprite's box left of p * width (right of it
    // when reversed), intersected with the drawn (possibly trimmed) texels.
    const float edge = width * percentage_ / 100.0f;
    float lo = q.dest.getMinX(), hi = q.dest.getMaxX();
    float keepLo = reverse_ ? width - edge : 0.0f, keepHi = reverse_ ? width : edge;
    float x0 = std::max(lo, keepLo), x1 = std::min(hi, keepHi);
    if (x1 <= x0 || q.dest.size.width <= 0) return;
    const float texelsPerPoint = q.source.size.width / q.dest.size.width;
    // With flipX the leftmost point of dest shows the rightmost texel.
    float s0 = q.flipX ? hi - x1 : x0 - lo;
    q.source.origin.x += s0 * texelsPerPoint;
    q.source.size.width = (x1 - x0) * texelsPerPoint;
    q.dest.origin.x = x0;
    q.dest.size.width = x1 - x0;
    ctx.renderer->drawQuad(q);
}

}  // namespace eng
