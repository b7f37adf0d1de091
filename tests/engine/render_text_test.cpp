/*
 * Checks rendered text by where its ink lies, how many lines it takes and how large its image is,
 * so no stored picture is needed. The fixture's tests depend on one installed font and are skipped
 * without it. The tests for failing fonts and for UTF-8 decoding run on any machine.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/TextRasterizer.h"

namespace eng {
namespace {

const char* kFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "test font not installed: " << kFont;
    }
    // A box side of 0 sets no limit: the line-break test measures the natural width of a word this
    // way.
    TextStyle style(int boxW = 0, int boxH = 0) {
        TextStyle s;
        s.fontPath = kFont;
        s.pixelSize = 20;
        s.boxWidth = boxW;
        s.boxHeight = boxH;
        return s;
    }
    TextRasterizer text;
};

// Has no bounds check, so x and y must lie inside the image.
int alphaAt(const Image& img, int x, int y) {
    return static_cast<int>(img.pixels[y * img.width + x] >> 24);
}

// Rows [y0, y1) and columns holding ink.
struct Ink {
    // The limits start reversed, so the first ink pixel sets both ends. A maxX still at -1 means
    // that no ink was found.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool any() const { return maxX >= 0; }
};
// Alpha of 64 or less does not count, which keeps faint smoothed edges out of the measurements.
// Rows are clamped to the image, so a band may reach past it.
Ink inkIn(const Image& img, int y0, int y1) {
    Ink ink;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = 0; x < img.width; ++x)
            if (alphaAt(img, x, y) > 64) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

TEST_F(TextTest, TwoCentredLinesLandInTheirBands) {
    TextStyle s = style(160, 100);
    s.pixelSize = 24;
    s.hAlign = TextHAlign::Center;
    s.vAlign = TextVAlign::Center;
    RenderedText r = text.render("心心心心心\n心", s);
    ASSERT_EQ(r.image.width, 160);
    ASSERT_EQ(r.image.height, 100);
    ASSERT_EQ(r.lineCount, 2);
    const int lh = r.lineHeight;
    ASSERT_GT(lh, 20);
    ASSERT_LT(lh, 50);
    // The two-line block is centred as a whole. With a line height of 28, top is (100 - 56) / 2 =
    // 22 and the bands are rows 22 to 49 and 50 to 77.
    const int top = (100 - 2 * lh) / 2;

    EXPECT_FALSE(inkIn(r.image, 0, top).any()) << "ink above the text block";
    EXPECT_FALSE(inkIn(r.image, top + 2 * lh, 100).any()) << "ink below the text block";
    const Ink first = inkIn(r.image, top, top + lh);
    const Ink second = inkIn(r.image, top + lh, top + 2 * lh);
    ASSERT_TRUE(first.any());
    ASSERT_TRUE(second.any());
    // The same glyph sits the same distance into each band.
    EXPECT_NEAR(second.minY - first.minY, lh, 1);
    EXPECT_NEAR(second.maxY - first.maxY, lh, 1);
    EXPECT_GT(first.maxY - first.minY, 12);
    // Each line centred on its own.
    EXPECT_NEAR(first.minX, 159 - first.maxX, 3);
    // The last column is 159, so 159 - maxX is the empty space on the right, which must match minX
    // within 3 pixels.
    EXPECT_NEAR(second.minX, 159 - second.maxX, 3);
    // Five glyphs against one: a factor of three leaves room for the blank margins around each
    // glyph.
    EXPECT_GT(first.maxX - first.minX, 3 * (second.maxX - second.minX));

    // White glyphs: premultiplied, so every channel equals alpha.
    for (uint32_t p : r.image.pixels) {
        const uint32_t a = p >> 24;
        ASSERT_EQ(p, (a << 24) | (a << 16) | (a << 8) | a);
    }
}

TEST_F(TextTest, AlignmentMovesInkToTheEdges) {
    struct Case {
        TextHAlign h;
        TextVAlign v;
        bool left, top;
    } cases[] = {{TextHAlign::Left, TextVAlign::Top, true, true},
                 {TextHAlign::Right, TextVAlign::Bottom, false, false}};
    for (const Case& c : cases) {
        TextStyle s = style(200, 80);
        s.hAlign = c.h;
        s.vAlign = c.v;
        RenderedText r = text.render("心", s);
        const Ink ink = inkIn(r.image, 0, 80);
        ASSERT_TRUE(ink.any());
        if (c.left) {
            EXPECT_LT(ink.minX, 8);
        } else {
            // The last column is 199, so this allows fewer than 8 empty columns on the right, as
            // the left-aligned case does on the left.
            EXPECT_GT(ink.maxX, 191);
        }
        if (c.top) {
            EXPECT_LT(ink.maxY, r.lineHeight);
        } else {
            EXPECT_GT(ink.minY, 80 - r.lineHeight);
        }
    }
}

TEST_F(TextTest, LinesBreakAtNewlinesWordsAndCjkCharacters) {
    // The test font has no Latin letters; they come out as its fallback
    // glyph, whose fixed advance is all that line breaking looks at.
    const int helloWidth = text.render("hello", style()).image.width;
    // The box widths below derive from this word, so a fallback glyph with next to no advance
    // would make those cases meaningless.
    ASSERT_GT(helloWidth, 20);
    // A 62 px box holds three 20 px ideographs, so six take two lines. A full-width comma after
    // the third stays on the first line and leaves three characters for the second; without
    // hanging, the text would need three lines. The 15 letters without a space are cut into three
    // runs of five.
    struct Case {
        const char* text;
        int boxWidth;
        int lines;
    } cases[] = {
        {"hello world", 0, 1},
        {"hello world", helloWidth + 2, 2},  // between the words
        {"hello hello hello", 2 * helloWidth + 12, 2},
        {"a\nb\n\nc", 0, 4},      // an empty line counts
        {"你好世界你好", 62, 2},  // three 20 px ideographs per line
        {"你好世界你好", 0, 1},
        {"你好世，界你好", 62, 2},  // the comma hangs: it never starts a line
        {"你好世,界你好", 62, 2},
        {"helloworldhello", helloWidth + 2, 3},  // no space: cut between characters
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        RenderedText r = text.render(c.text, style(c.boxWidth));
        EXPECT_EQ(r.lineCount, c.lines) << '"' << c.text << "\" in " << c.boxWidth;
        // A given box width fixes the image width even when the text is narrower, while with no
        // box height the height follows the line count.
        if (c.boxWidth > 0) {
            EXPECT_EQ(r.image.width, c.boxWidth);
        }
        if (c.lines > 0) {
            EXPECT_EQ(r.image.height, c.lines * r.lineHeight) << c.text;
        }
    }
    // Empty text has no size of its own, so only a box gives it an image.
    EXPECT_TRUE(text.render("", style()).image.empty());
    RenderedText boxed = text.render("", style(30, 20));
    EXPECT_EQ(boxed.image.width, 30);
    EXPECT_EQ(boxed.image.height, 20);
}

TEST(TextFailures, MissingOrBadFontLogsItsNameAndGivesNothing) {
    std::vector<std::string> errors;
    setLogSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) errors.push_back(line);
    });
    const std::string bad = (std::filesystem::temp_directory_path() / "render_text_bad_font.ttf").string();
    // The temporary stream closes at the end of this statement, so the contents are on disk before
    // the rasterizer opens the file.
    std::ofstream(bad) << "this is not a font";
    TextRasterizer text;
    for (const std::string& path : {std::string("/nonexistent/font.ttf"), bad}) {
        // Cleared for each path, so the first error found below belongs to this font.
        errors.clear();
        TextStyle s;
        s.fontPath = path;
        RenderedText r = text.render("hello", s);
        EXPECT_TRUE(r.image.empty());
        EXPECT_EQ(r.lineCount, 0);
        ASSERT_FALSE(errors.empty()) << path;
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        EXPECT_FALSE(text.hasGlyphs(path, "a"));
    }
    setLogSink(nullptr);
    std::filesystem::remove(bad);
}

TEST_F(TextTest, ReportsCodePointsTheFontLacks) {
    // The newline must not be reported as a missing glyph.
    EXPECT_TRUE(text.hasGlyphs(kFont, "你好，世界！\n坑爹啊这是"));
    std::vector<char32_t> missing;
    EXPECT_FALSE(text.hasGlyphs(kFont, "你 \xEE\x80\x80 好", &missing));  // a private-use code point
    EXPECT_EQ(missing, std::vector<char32_t>{0xE000});
    missing.clear();
    // E4 announces three bytes but only two are there. Each leftover byte becomes its own U+FFFD,
    // which is then reported as missing.
    EXPECT_FALSE(text.hasGlyphs(kFont, "好\xE4\xBD", &missing));  // cut-off UTF-8
    EXPECT_EQ(missing, (std::vector<char32_t>{0xFFFD, 0xFFFD}));
}

// An invalid sequence gives one U+FFFD for each of its bytes, not one for the whole sequence.
TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
    EXPECT_EQ(decodeUtf8("a\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80"),
              (std::u32string{U'a', 0xE9, 0x4F60, 0x1F600}));
    // Decoded without the overlong check, these two bytes would give 0x2F, a plain slash.
    EXPECT_EQ(decodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));              // overlong
    // The bytes would decode to 0xD800, which UTF-8 does not allow.
    EXPECT_EQ(decodeUtf8("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));  // surrogate
    EXPECT_EQ(decodeUtf8("x\xE4\xBD"), (std::u32string{U'x', 0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace eng
