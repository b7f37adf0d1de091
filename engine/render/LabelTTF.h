#pragma once
// A text label drawn with a TrueType font: optional box with horizontal and
// vertical alignment, line breaks and wrapping. The node's colour tints the
// white glyphs. Anchor at its centre.
#include <string>

#include "engine/render/LabelAtlas.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextRasterizer.h"

namespace eng {

class LabelTTF : public Sprite {
public:
    // fontName is a font file among the assets ("fzktjt.ttf") or an absolute
    // path; size in points. A font that cannot be found is logged and gives a
    // label that draws nothing.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& box, TextHAlign hAlign, TextVAlign vAlign = TextVAlign::Top);
    bool initWithText(const std::string& text, const std::string& fontName, float fontSize, const Size& box,
                      TextHAlign hAlign, TextVAlign vAlign);

    // Each setter renders the text again when the value changes.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    // A zero size lets the label take the size of its text.
    void setDimensions(const Size& box);
    const Size& getDimensions() const { return box_; }
    void setHorizontalAlignment(TextHAlign a);
    TextHAlign getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlign a);
    TextVAlign getVerticalAlignment() const { return vAlign_; }
    // Lines laid out at the last render (0 when nothing was drawn).
    int getLineCount() const { return lineCount_; }

private:
    void rebuild();

    std::string text_, fontName_;
    float fontSize_ = 20;
    Size box_;
    TextHAlign hAlign_ = TextHAlign::Center;
    TextVAlign vAlign_ = TextVAlign::Top;
    RefPtr<Texture2D> texture_;  // our own: never shared through the texture cache
    int lineCount_ = 0;
};

}  // namespace eng
