/*
 * Keeps a texture of rendered text in step with the label's text, font, size, box and alignment.
 * Each setter stores its value and calls rebuild, which checks the inputs, has the shared
 * TextRasterizer draw the text and shows the outcome through the sprite's frame. When nothing can
 * be drawn, the frame is dropped and the node takes the size of its box.
 */
#include "engine/render/LabelTTF.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextHAlign::Center, TextVAlign::Top);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& box, TextHAlign hAlign, TextVAlign vAlign) {
    auto* label = new LabelTTF();
    label->initWithText(text, fontName, fontSize, box, hAlign, vAlign);
    label->autorelease();
    return label;
}

bool LabelTTF::initWithText(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& box, TextHAlign hAlign, TextVAlign vAlign) {
    Sprite::init();
    // The fields are stored directly and not through the setters, so the text is rendered once and
    // not after each field.
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    box_ = box;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    rebuild();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rebuild();
}

void LabelTTF::setFontName(const std::string& fontName) {
    if (fontName == fontName_) return;
    fontName_ = fontName;
    rebuild();
}

void LabelTTF::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    rebuild();
}

void LabelTTF::setDimensions(const Size& box) {
    if (box == box_) return;
    box_ = box;
    rebuild();
}

void LabelTTF::setHorizontalAlignment(TextHAlign a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    rebuild();
}

void LabelTTF::setVerticalAlignment(TextVAlign a) {
    if (a == vAlign_) return;
    vAlign_ = a;
    rebuild();
}

void LabelTTF::rebuild() {
    // Boxes are whole texels; a negative or absurd box counts as none.
    auto side = [](float v) {
        // The range test keeps lround away from values it cannot convert. 99.6 becomes 100, while
        // 0.4 rounds to 0 and so also means no box on that side.
        return std::isfinite(v) && v > 0 && v <= 16384 ? static_cast<int>(std::lround(v)) : 0;
    };
    const int boxW = side(box_.width), boxH = side(box_.height);
    const Size box(static_cast<float>(boxW), static_cast<float>(boxH));
    // Cleared before any early return, so a label that draws nothing reports no lines.
    lineCount_ = 0;

    RenderedText rendered;
    const std::string path = FileUtils::shared().fullPathForFilename(fontName_);
    if (path.empty()) {
        ENG_LOGE("label: font \"%s\" not found; the label \"%s\" draws nothing", fontName_.c_str(),
                 text_.c_str());
    } else if (!(std::isfinite(fontSize_) && fontSize_ > 0)) {
        ENG_LOGE("label: font size %g is not usable; the label \"%s\" draws nothing", fontSize_,
                 text_.c_str());
    } else {
        TextStyle style;
        style.fontPath = path;
        // One texel per design point, like every other texture.
        style.pixelSize = fontSize_;
        style.boxWidth = boxW;
        style.boxHeight = boxH;
        style.hAlign = hAlign_;
        style.vAlign = vAlign_;
        rendered = TextRasterizer::shared().render(text_, style);
    }

    // Covers a missing font, an unusable size and a render that produced no pixels.
    if (rendered.image.empty()) {
        frame_ = nullptr;
        setContentSize(box);
        return;
    }
    lineCount_ = rendered.lineCount;
    // Read now, because the image is moved away just below.
    const Size imageSize(static_cast<float>(rendered.image.width), static_cast<float>(rendered.image.height));
    if (texture_) {
        // Later renders refill the texture this label already owns. The frame is still made anew
        // below, since the image size may differ.
        texture_->setImage(std::move(rendered.image));
    } else {
        texture_ = Texture2D::createWithImage(std::move(rendered.image));
    }
    if (!texture_) {
        frame_ = nullptr;
        setContentSize(box);
        return;
    }
    setDisplayFrame(SpriteFrame::create(texture_, Rect(Vec2(), imageSize)));
    // The box decides the node size only when both sides are given; a box of 200 by 0 is passed to
    // the rasterizer but leaves the size that setDisplayFrame gave.
    if (boxW > 0 && boxH > 0) setContentSize(box);
}

}  // namespace eng
