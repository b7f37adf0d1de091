#pragma once
// A named rectangle of a texture. Frames of an atlas may be trimmed: `rect` is
// the packed texels, `offset` where they sit inside the untrimmed frame (from
// its top left), `originalSize` the untrimmed size, which is the sprite's size.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Texture2D.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, const Vec2& offset,
                               const Size& originalSize);
    bool init(Texture2D* texture, const Rect& rect, const Vec2& offset, const Size& originalSize);

    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    const std::string& getName() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

}  // namespace eng
