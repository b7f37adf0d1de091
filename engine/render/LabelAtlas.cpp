/*
 * Draws a string as a row of equal cells cut from a grid image. init chooses the texture and the
 * area holding the characters, trying a sprite frame before an image file; setString stores the
 * text and resizes the node; draw maps each byte to a grid cell by its distance from startChar_
 * and issues one quad for it. A new label given bad input keeps a null texture or a zero item
 * size, and draw tests for both.
 */
#include "engine/render/LabelAtlas.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& imageName, int itemWidth,
                               int itemHeight, char startChar) {
    auto* label = new LabelAtlas();
    label->init(text, imageName, itemWidth, itemHeight, startChar);
    label->autorelease();
    return label;
}

bool LabelAtlas::init(const std::string& text, const std::string& imageName, int itemWidth, int itemHeight,
                      char startChar) {
    setAnchorPoint(Vec2());
    startChar_ = startChar;
    if (itemWidth <= 0 || itemHeight <= 0) {
        ENG_LOGE("number label \"%s\": character size %dx%d is not usable; it draws nothing",
                 imageName.c_str(), itemWidth, itemHeight);
    } else {
        itemWidth_ = itemWidth;
        itemHeight_ = itemHeight;
    }
    if (SpriteFrame* frame = SpriteFrameCache::shared().findFrame(imageName)) {
        texture_ = frame->getTexture();
        atlasRect_ = frame->getRect();
    } else if (Texture2D* texture = TextureCache::shared().addImage(imageName)) {
        texture_ = texture;
        atlasRect_ = Rect(Vec2(), texture->getContentSize());
    } else {
        ENG_LOGE("number label: no image or frame \"%s\"; it draws nothing", imageName.c_str());
    }
    text_.clear();
    setString(text);
    // setString skips equal text; the content size must be right even for "".
    setContentSize(Size(static_cast<float>(text_.size()) * itemWidth_, static_cast<float>(itemHeight_)));
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize(Size(static_cast<float>(text_.size()) * itemWidth_, static_cast<float>(itemHeight_)));
}

void LabelAtlas::draw(RenderContext& ctx, const AffineTransform& world, float opacity) {
    if (!ctx.renderer || !texture_ || itemWidth_ <= 0 || itemHeight_ <= 0) return;
    const float alpha = opacity * (opacity_ / 255.0f);
    if (alpha <= 0) return;
    // Only whole cells count: an area 125 wide with cells of 12 holds 10 per row, and the last 5
    // texels are ignored.
    const int perRow = static_cast<int>(atlasRect_.size.width) / itemWidth_;
    const int rows = static_cast<int>(atlasRect_.size.height) / itemHeight_;
    if (perRow <= 0 || rows <= 0) return;
    QuadDraw q;
    q.texture = texture_;
    q.transform = world;
    q.opacity = alpha;
    q.tint = color_;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // Both bytes are read as unsigned, so values above 127 do not turn negative. With
        // startChar_ '0' and 5 cells per row, '7' has index 7 and comes from column 2 of row 1.
        const int index = static_cast<unsigned char>(text_[i]) - static_cast<unsigned char>(startChar_);
        // A skipped character still takes up its width, because the destination below is worked
        // out from i and not from the number of quads drawn.
        if (index < 0 || index >= perRow * rows) continue;
        const int col = index % perRow, row = index / perRow;
        q.source = Rect(atlasRect_.origin.x + static_cast<float>(col * itemWidth_),
                        atlasRect_.origin.y + static_cast<float>(row * itemHeight_),
                        static_cast<float>(itemWidth_), static_cast<float>(itemHeight_));
        q.dest = Rect(static_cast<float>(i) * itemWidth_, 0, static_cast<float>(itemWidth_),
                      static_cast<float>(itemHeight_));
        ctx.renderer->drawQuad(q);
    }
}

}  // namespace eng
