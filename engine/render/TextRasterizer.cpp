/*
 * Text becomes a picture in three stages: UTF-8 is decoded to code points, each paragraph is
 * measured and wrapped into lines, and the glyphs are drawn into one coverage plane that ends up
 * as premultiplied white. FreeType faces are opened on first use and cached by path. Measuring and
 * drawing work on the same cached face, so its pixel size has to be set before either, and each
 * glyph load overwrites the one before. Horizontal positions are in 26.6 fixed point, 64 units to
 * a pixel, until a glyph is placed.
 */
#include "engine/render/TextRasterizer.h"

#include <ft2build.h>

#include "engine/core/Engine.h"
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace eng {

namespace {

constexpr int kMaxTextSide = 16384;
constexpr float kMaxPixelSize = 1024;

// Scripts written without spaces: a line may break before or after any of these.
bool breaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, kana, ideographs, CJK punctuation
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // CJK compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

bool isSpace(char32_t c) {
    // 0x3000 is the full-width ideographic space.
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Closing punctuation never starts a line: it hangs at the end of the line
// before instead (the usual rule for Chinese text).
bool noBreakBefore(char32_t c) {
    static const std::u32string kClosing = U"，。、；：！？）」』】》〉…,.;:!?)]}%";
    return kClosing.find(c) != std::u32string::npos;
}

struct Line {
    std::u32string text;
    long width = 0;  // 26.6
};

// Uses the face's current size and applies no kerning. A glyph that fails to load counts as 0
// wide, matching render, which skips it without moving the pen.
long advanceOf(FT_Face face, char32_t c) {
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) return 0;
    return face->glyph->advance.x;
}

long widthOf(FT_Face face, const std::u32string& s) {
    long w = 0;
    for (char32_t c : s) w += advanceOf(face, c);
    return w;
}

std::u32string trimTrailingSpaces(std::u32string s) {
    while (!s.empty() && isSpace(s.back())) s.pop_back();
    return s;
}

// Greedy wrapping within `limit` (26.6); a word wider than the line is cut
// between characters.
void wrapParagraph(FT_Face face, const std::u32string& para, long limit, std::vector<Line>& out) {
    // No limit means no wrapping, and trailing spaces are kept here, unlike in wrapped lines.
    if (limit <= 0) {
        out.push_back({para, widthOf(face, para)});
        return;
    }
    // With 3 px characters and a 13 px limit (832), "ab cd" reaches 768 at "c" with breakAt 3. "d"
    // would make 960, so "ab" is emitted, "c" is carried over and the next line becomes "cd".
    std::u32string line;
    long width = 0;
    size_t breakAt = std::u32string::npos;  // line[0, breakAt) may end the line
    bool wrapped = false;
    for (size_t i = 0; i < para.size(); ++i) {
        const char32_t c = para[i];
        const long adv = advanceOf(face, c);
        // Spaces and closing punctuation never trigger a break, so they may run past the limit.
        // The line must be non-empty, so a character wider than the limit still gets a line of its
        // own instead of emitting blank ones.
        if (!line.empty() && !isSpace(c) && !noBreakBefore(c) && width + adv > limit) {
            std::u32string rest;
            // With no break point, rest stays empty and the word is cut just before c.
            if (breakAt != std::u32string::npos && breakAt > 0) {
                rest = line.substr(breakAt);
                line.resize(breakAt);
            }
            line = trimTrailingSpaces(line);
            // Measured again because alignment needs the width without the trimmed spaces.
            out.push_back({line, widthOf(face, line)});
            // Spaces at the start of the next line are dropped.
            size_t lead = 0;
            while (lead < rest.size() && isSpace(rest[lead])) ++lead;
            line = rest.substr(lead);
            width = widthOf(face, line);
            // breakAt was the latest chance to break, so the carried text holds none.
            breakAt = std::u32string::npos;
            wrapped = true;
        }
        // Only after a wrap: spaces that open the paragraph stay as its indent.
        if (line.empty() && isSpace(c) && wrapped) continue;
        // A break before c is recorded here, before c is appended; a break after it is recorded
        // below, once it is part of the line.
        if (breaksAnywhere(c) && !noBreakBefore(c) && !line.empty()) breakAt = line.size();
        line.push_back(c);
        width += adv;
        if (isSpace(c) || breaksAnywhere(c) || noBreakBefore(c)) breakAt = line.size();
    }
    line = trimTrailingSpaces(line);
    // Runs even for an empty paragraph, so blank lines keep their height.
    out.push_back({line, widthOf(face, line)});
}

}  // namespace

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length; 0 marks a stray continuation byte or an
        // impossible lead.
        int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            // Only one byte is skipped after an error, so decoding picks up again at the next
            // valid lead byte.
            ++i;
            continue;
        }
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool valid = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cont = static_cast<unsigned char>(s[i + k]);
            if ((cont & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: E4 B8 AD gives 0x4, then 0x138, then 0x4E2D.
            c = (c << 6) | (cont & 0x3F);
        }
        // Overlong forms, surrogates and out-of-range values are not text.
        static constexpr char32_t kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80, for example, decodes to 0, below the two-byte minimum of 0x80, and is refused.
        if (!valid || c < kMinForLength[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += len;
    }
    return out;
}

TextRasterizer& TextRasterizer::shared() {
    return Engine::get().text();
}

TextRasterizer::~TextRasterizer() {
    // Faces belong to the library, so they must be released before it is shut down.
    clearCache();
    if (library_) FT_Done_FreeType(library_);
}

void TextRasterizer::clearCache() {
    // Any FT_Face obtained earlier from face() is invalid after this.
    for (auto& [path, f] : faces_) FT_Done_Face(f);
    faces_.clear();
}

FT_Face TextRasterizer::face(const std::string& path) {
    // Only successes are cached; a font that fails is tried, and logged, again at each call.
    if (auto it = faces_.find(path); it != faces_.end()) return it->second;
    if (!library_ && FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        ENG_LOGE("text: FreeType failed to start");
        return nullptr;
    }
    FT_Face f = nullptr;
    FT_Error err = FT_New_Face(library_, path.c_str(), 0, &f);
    if (err != 0 || !f) {
        ENG_LOGE("text: cannot load font %s (FreeType error %d)", path.c_str(), err);
        return nullptr;
    }
    if (!FT_IS_SCALABLE(f)) {
        ENG_LOGE("text: font %s is not scalable", path.c_str());
        // Not in the cache yet, so nothing else would release it.
        FT_Done_Face(f);
        return nullptr;
    }
    faces_.emplace(path, f);
    return f;
}

RenderedText TextRasterizer::render(const std::string& utf8, const TextStyle& style) {
    RenderedText result;
    // Written as a negation so that NaN is refused too.
    if (!(style.pixelSize > 0) || style.pixelSize > kMaxPixelSize) {
        ENG_LOGE("text: unusable pixel size %f for font %s", style.pixelSize, style.fontPath.c_str());
        return result;
    }
    if (style.boxWidth < 0 || style.boxHeight < 0 || style.boxWidth > kMaxTextSide ||
        style.boxHeight > kMaxTextSide) {
        ENG_LOGE("text: unusable box %dx%d", style.boxWidth, style.boxHeight);
        return result;
    }
    FT_Face f = face(style.fontPath);
    if (!f) return result;
    const FT_UInt px = static_cast<FT_UInt>(std::lround(style.pixelSize));
    // The cached face may still have the size of an earlier call, so it is set every time, before
    // any measuring. A size that rounds to 0 is raised to 1.
    if (FT_Set_Pixel_Sizes(f, 0, std::max<FT_UInt>(px, 1)) != 0) {
        ENG_LOGE("text: font %s cannot be set to %u px", style.fontPath.c_str(), px);
        return result;
    }
    // The ascender rounds up and the line height to the nearest pixel: 1000 gives 16, 1180 gives
    // 18.
    const int ascender = static_cast<int>((f->size->metrics.ascender + 63) >> 6);
    const int lineHeight = std::max(1, static_cast<int>((f->size->metrics.height + 32) >> 6));
    result.lineHeight = lineHeight;

    // Lines: explicit breaks first, then wrapping inside each paragraph.
    const std::u32string text = decodeUtf8(utf8);
    std::vector<Line> lines;
    // Empty text has no lines at all, whereas "a\n" has two, the second one blank.
    if (!text.empty()) {
        size_t start = 0;
        while (true) {
            size_t nl = text.find(U'\n', start);
            std::u32string para =
                text.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
            if (!para.empty() && para.back() == U'\r') para.pop_back();
            wrapParagraph(f, para, static_cast<long>(style.boxWidth) * 64, lines);
            if (nl == std::u32string::npos) break;
            start = nl + 1;
        }
    }
    result.lineCount = static_cast<int>(lines.size());

    long widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    // A box side of 0 follows the text, rounded up so the last column is not cut: 650 units give
    // 11 px.
    const int width = style.boxWidth > 0 ? style.boxWidth : static_cast<int>((widest + 63) >> 6);
    const long textHeight = static_cast<long>(lines.size()) * lineHeight;
    const int height = style.boxHeight > 0 ? style.boxHeight : static_cast<int>(textHeight);
    if (width <= 0 || height <= 0) return result;
    if (width > kMaxTextSide || height > kMaxTextSide) {
        ENG_LOGE("text: %dx%d image for font %s is too large", width, height, style.fontPath.c_str());
        result.lineCount = 0;
        return result;
    }

    std::vector<uint8_t> alpha(static_cast<size_t>(width) * height, 0);
    long top = 0;
    // Negative when the text is taller than the box: 60 px of text in 40 px starts at -10 and
    // loses both ends to the row check below.
    if (style.vAlign == TextVAlign::Center) top = (height - textHeight) / 2;
    if (style.vAlign == TextVAlign::Bottom) top = height - textHeight;

    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        long pen = 0;  // 26.6
        const long room = static_cast<long>(width) * 64 - line.width;
        if (style.hAlign == TextHAlign::Center) pen = room / 2;
        if (style.hAlign == TextHAlign::Right) pen = room;
        // A line wider than the image starts at the left edge and is cut on the right, whatever
        // its alignment.
        pen = std::max(pen, 0L);
        const long baseline = top + static_cast<long>(li) * lineHeight + ascender;
        for (char32_t c : line.text) {
            if (FT_Load_Char(f, c, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = f->glyph;
            const FT_Bitmap& bm = g->bitmap;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.buffer) {
                const long gx = ((pen + 32) >> 6) + g->bitmap_left;
                const long gy = baseline - g->bitmap_top;
                for (unsigned row = 0; row < bm.rows; ++row) {
                    const long y = gy + row;
                    if (y < 0 || y >= height) continue;
                    // The pitch is signed; widening row to long first keeps the product from being
                    // computed as unsigned.
                    const uint8_t* srcRow = bm.buffer + static_cast<long>(row) * bm.pitch;
                    for (unsigned col = 0; col < bm.width; ++col) {
                        const long x = gx + col;
                        if (x < 0 || x >= width) continue;
                        uint8_t& d = alpha[static_cast<size_t>(y) * width + x];
                        // Neighbouring glyph boxes can overlap, and taking the maximum keeps one
                        // from erasing the other.
                        d = std::max(d, srcRow[col]);
                    }
                }
            }
            pen += g->advance.x;
        }
    }

    result.image.width = width;
    result.image.height = height;
    result.image.pixels.resize(alpha.size());
    for (size_t i = 0; i < alpha.size(); ++i) {
        const uint32_t a = alpha[i];
        // Coverage goes into all four channels, so 128 gives 0x80808080, half-transparent white.
        result.image.pixels[i] = (a << 24) | (a << 16) | (a << 8) | a;  // premultiplied white
    }
    return result;
}

bool TextRasterizer::hasGlyphs(const std::string& fontPath, const std::string& utf8,
                               std::vector<char32_t>* missing) {
    FT_Face f = face(fontPath);
    if (!f) return false;
    bool all = true;
    for (char32_t c : decodeUtf8(utf8)) {
        if (c == U'\n' || c == U'\r') continue;
        // Glyph index 0 is the font's missing glyph. U+FFFD counts as missing even if the font has
        // it, because decodeUtf8 puts it in place of broken bytes. A character is listed once per
        // occurrence.
        if (c == 0xFFFD || FT_Get_Char_Index(f, c) == 0) {
            all = false;
            if (missing) missing->push_back(c);
        }
    }
    return all;
}

}  // namespace eng
