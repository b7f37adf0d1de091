/*
 * Builds reference-counted frames over a texture; the short create treats the rectangle as
 * untrimmed, with zero offset and its own size as the original size, and frames start unnamed
 * until setName is called.
 */
#include "engine/render/SpriteFrame.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, const Vec2& offset,
                                 const Size& originalSize) {
    return makeAutoreleased<SpriteFrame>(texture, rect, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, const Vec2& offset, const Size& originalSize) {
    texture_ = texture;
    rect_ = rect;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

}  // namespace eng
