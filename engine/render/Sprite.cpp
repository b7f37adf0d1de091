/*
 * Each create function ends in a sprite holding either one SpriteFrame or nothing; a bare texture
 * is first wrapped in a new frame, so drawing deals only with frames. setDisplayFrame stores the
 * frame and takes the content size from it. At draw time describe turns frame, flips, colour and
 * opacity into a QuadDraw, and draw passes that to the renderer if anything would show.
 */
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {

Sprite* Sprite::createEmpty() {
    return makeAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::shared().findFrame(name)) return createWithSpriteFrame(frame);
    if (Texture2D* texture = TextureCache::shared().addImage(name)) {
        Sprite* s = createWithTexture(texture);
        // A frame made from a bare texture has no name, so getDisplayFrameName falls back to this
        // one.
        s->imageName_ = name;
        return s;
    }
    // The texture cache has named the image (once); the sprite draws nothing.
    return createEmpty();
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::shared().spriteFrameByName(frameName);
    Sprite* s = createWithSpriteFrame(frame);
    // Keeps the name that was asked for, so getDisplayFrameName still reports it although no frame
    // is shown.
    if (!frame) s->imageName_ = frameName;
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    s->initWithSpriteFrame(frame);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return createEmpty();
    return createWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return createEmpty();
    return createWithSpriteFrame(SpriteFrame::create(texture, rect));
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    init();
    setDisplayFrame(frame);
    return true;
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    frame_ = frame;
    // A null frame leaves the previous content size in place.
    if (frame) setContentSize(frame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(const std::string& frameName) const {
    if (!frame_) return false;
    // While the cache holds this name, only the identical frame object counts; names are compared
    // only once the cache no longer has it.
    if (SpriteFrame* cached = SpriteFrameCache::shared().findFrame(frameName)) return cached == frame_.get();
    return frame_->getName() == frameName;
}

std::string Sprite::getDisplayFrameName() const {
    if (frame_ && !frame_->getName().empty()) return frame_->getName();
    return imageName_;
}

bool Sprite::describe(QuadDraw& q, const AffineTransform& world, float opacity) const {
    if (!frame_ || !frame_->getTexture()) return false;
    const Rect& r = frame_->getRect();
    const Size& full = frame_->getOriginalSize();
    const Vec2& off = frame_->getOffset();
    // The trimmed texels sit at `off` from the top left of the full frame.
    float x = off.x, y = full.height - off.y - r.size.height;
    // Flipping mirrors the trimmed rectangle inside the full frame, not just its texels: with full
    // width 100, offset 10 and trimmed width 60, x goes from 10 to 100 - 10 - 60 = 30.
    if (flipX_) x = full.width - x - r.size.width;
    if (flipY_) y = full.height - y - r.size.height;
    q.texture = frame_->getTexture();
    q.source = r;
    q.dest = Rect(x, y, r.size.width, r.size.height);
    q.transform = world;
    // The node's own opacity runs to 255 and scales the inherited one: 51 under an inherited 0.5
    // gives 0.1.
    q.opacity = opacity * (opacity_ / 255.0f);
    q.tint = color_;
    q.flipX = flipX_;
    q.flipY = flipY_;
    q.additive = additive_;
    return true;
}

void Sprite::draw(RenderContext& ctx, const AffineTransform& world, float opacity) {
    if (!ctx.renderer) return;
    QuadDraw q;
    if (describe(q, world, opacity) && q.opacity > 0) ctx.renderer->drawQuad(q);
}

}  // namespace eng
