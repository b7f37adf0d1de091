#pragma once
// Text to pixels with FreeType: white glyphs whose alpha is the coverage, so a
// label's colour is applied as a tint when the image is drawn.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture2D.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace eng {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

struct TextStyle {
    std::string fontPath;  // a TrueType/OpenType file
    float pixelSize = 20;  // em size in pixels
    int boxWidth = 0;      // 0: as wide as the longest line; otherwise lines wrap within it
    int boxHeight = 0;     // 0: as tall as the lines
    TextHAlign hAlign = TextHAlign::Left;
    TextVAlign vAlign = TextVAlign::Top;
};

struct RenderedText {
    Image image;  // empty on failure or for empty text without a box
    int lineCount = 0;
    int lineHeight = 0;  // pixels from one baseline to the next
};

class TextRasterizer {
public:
    static TextRasterizer& shared();
    TextRasterizer() = default;
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // Lays out UTF-8 text: "\n" breaks lines; with a box width, Latin text
    // wraps between words and CJK text between any two characters. A missing
    // or unreadable font is logged and gives an empty result.
    RenderedText render(const std::string& utf8, const TextStyle& style);

    // True when the font maps every code point of the text (line breaks
    // aside) to a real glyph. Missing code points are appended to *missing.
    bool hasGlyphs(const std::string& fontPath, const std::string& utf8,
                   std::vector<char32_t>* missing = nullptr);

    // Closes every cached font face.
    void clearCache();

private:
    FT_Face face(const std::string& path);

    FT_Library library_ = nullptr;
    std::unordered_map<std::string, FT_Face> faces_;
};

// Code points of UTF-8 text; invalid sequences become U+FFFD.
std::u32string decodeUtf8(const std::string& utf8);

}  // namespace eng
