#pragma once
// A number (or any text of the atlas' characters) from a digit atlas image:
// characters of itemWidth x itemHeight side by side, starting with startChar
// (an image wider than one row's worth continues on the next row). Anchor at
// its lower-left corner.
#include <string>

#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace eng {

class LabelAtlas : public Node {
public:
    using Node::init;
    // imageName is an image file or a sprite frame. A missing image or a
    // non-positive item size is logged and gives a label that draws nothing.
    static LabelAtlas* create(const std::string& text, const std::string& imageName, int itemWidth,
                              int itemHeight, char startChar);
    bool init(const std::string& text, const std::string& imageName, int itemWidth, int itemHeight,
              char startChar);

    // Content size becomes length x itemWidth by itemHeight; characters the
    // atlas does not hold leave their cell empty.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void draw(RenderContext& ctx, const AffineTransform& world, float opacity) override;

private:
    std::string text_;
    RefPtr<Texture2D> texture_;
    Rect atlasRect_;  // the part of the texture that holds the characters
    int itemWidth_ = 0, itemHeight_ = 0;
    char startChar_ = '0';
};

}  // namespace eng
