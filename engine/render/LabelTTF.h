#pragma once
// A text label drawn with a TrueType font: optional box with horizontal and
// vertical alignment, line breaks and wrapping. The node's colour tints the
// white glyphs. Anchor at its centre.
#include <string>

#include "engine/render/Sprite.h"
#include "engine/render/TextRasterizer.h"

namespace eng {

class LabelTTF : public Sprite {
public:
    // fontName is a font file among the assets ("fzktjt.ttf"); size in points.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& box, TextHAlign hAlign, TextVAlign vAlign = TextVAlign::Top);
    bool initWithText(const std::string& text, const std::string& fontName, float fontSize, const Size& box,
                      TextHAlign hAlign, TextVAlign vAlign);
    std::string getClassName() const override { return "LabelTTF"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }

private:
    void rebuild();

    std::string text_, fontName_;
    float fontSize_ = 20;
    Size box_;
    TextHAlign hAlign_ = TextHAlign::Center;
    TextVAlign vAlign_ = TextVAlign::Top;
};

// A number (or any text of the atlas' characters) from a digit atlas image:
// characters of itemWidth x itemHeight in a row, starting with startChar.
// Anchor at its lower-left corner.
class LabelAtlas : public Node {
public:
    static LabelAtlas* create(const std::string& text, const std::string& imageName, int itemWidth,
                              int itemHeight, char startChar);
    bool init(const std::string& text, const std::string& imageName, int itemWidth, int itemHeight, char startChar);
    std::string getClassName() const override { return "LabelAtlas"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void draw(RenderContext& ctx, const AffineTransform& world, float opacity) override;

private:
    std::string text_;
    RefPtr<Texture2D> texture_;
    int itemWidth_ = 0, itemHeight_ = 0;
    char startChar_ = '0';
};

}  // namespace eng
