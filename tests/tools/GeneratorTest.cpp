// The generator's parsers and packing, on small inputs made here.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Atlas.h"
#include "Raster.h"
#include "Sound.h"
#include "Text.h"
#include "Words.h"

using namespace assetgen;

TEST(TextSection, ParsesKeysEscapesAndComments) {
    TextSection s = parseTextSection("Level_14",
                                     "\xEF\xBB\xBF# comment\n"
                                     "prompt_1 = 第一行\\n第二行\n"
                                     "\n"
                                     "  strategy_1=  a \\\\ b\\s\r\n"
                                     "empty =\n");
    // ASSERT ends the test here, because the lines below index the entries and would read past a
    // shorter vector.
    ASSERT_EQ(s.entries.size(), 3u);
    EXPECT_EQ(s.entries[0].first, "prompt_1");
    EXPECT_EQ(s.entries[0].second, "第一行\n第二行");
    EXPECT_EQ(s.entries[1].second, "a \\ b ");
    EXPECT_EQ(s.entries[2].second, "");
}

// Each case must throw with a message that holds the given fragment, so an error raised for some
// other reason does not pass. ADD_FAILURE does not throw; it runs when the parser returns
// normally.
TEST(TextSection, RejectsMalformedInput) {
    struct Case {
        const char* section;
        const char* text;
        const char* expect;
    };
    // The ":1:" fragment is the line number in the message. The bytes ff and fe cannot occur in
    // UTF-8 at all, while e4 b8 starts a three-byte character and lacks its last byte. "Level 1"
    // fails on its space, where "Level_14" above is accepted.
    const Case cases[] = {
        {"Common", "no equals sign\n", ":1:"},     {"Common", "a = 1\na = 2\n", "twice"},
        {"Common", "bad key = x\n", "bad key"},    {"Common", "k = ends with \\\n", "backslash"},
        {"Common", "k = \\t\n", "unknown escape"}, {"Common", "k = \xff\xfe\n", "UTF-8"},
        {"Common", "k = \xe4\xb8\n", "UTF-8"},  // cut-off sequence
        {"Level 1", "k = v\n", "section name"},
    };
    for (const Case& c : cases) {
        try {
            parseTextSection(c.section, c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
}

// Markup characters are escaped in keys and values alike, but the line break is written as a real
// one, so a plist reader gets back the same text.
TEST(TextTable, EscapesMarkupAndKeepsLineBreaks) {
    std::string p = textTablePlist({{"Common", {{"a<b", "x & \"y\"\nz"}}}});
    EXPECT_NE(p.find("<key>a&lt;b</key>"), std::string::npos);
    EXPECT_NE(p.find("<string>x &amp; &quot;y&quot;\nz</string>"), std::string::npos);
}

TEST(Sound, NoteFrequencies) {
    struct Case {
        const char* note;
        double hz;
    };
    // These follow equal temperament from A4 = 440 Hz. C#5 is four semitones up, 440 * 2^(4/12) =
    // 554.365; Bb3 is eleven down, 440 * 2^(-11/12) = 233.082; A0 is four octaves down, 440 / 16 =
    // 27.5.
    const Case cases[] = {{"A4", 440.0}, {"C4", 261.626}, {"C#5", 554.365}, {"Bb3", 233.082}, {"A0", 27.5}};
    for (const Case& c : cases) EXPECT_NEAR(noteFrequency(c.note), c.hz, 0.01) << c.note;
    // In turn: a letter outside A to G, a missing octave, an accidental without octave, an unknown
    // accidental, a lower-case letter and a trailing character.
    for (const char* bad : {"H4", "C", "C#", "Cx4", "c4", "A4x"})
        EXPECT_THROW(noteFrequency(bad), std::runtime_error) << bad;
}

// A '#' starts a comment outside quotes, as after freq=440, but inside them it is part of the
// value, as in C#5. The set line goes into the settings, so the first sound has two events, not
// three.
TEST(Sound, ParsesGroupsIncludingSpacesInNames) {
    auto sounds =
        parseSoundGroup("g.sounds",
                        "# header\n[a b.mp3]\ntone at=0 dur=0.1 freq=440 # trailing\n"
                        "melody notes=\"C#5 D5/2\" bpm=120\nset length=0.5\n[c.mp3]\nnoise dur=0.2\n");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].name, "a b.mp3");
    ASSERT_EQ(sounds[0].events.size(), 2u);
    EXPECT_EQ(sounds[0].events[1].params.at("notes"), "C#5 D5/2");
    EXPECT_EQ(sounds[0].settings.at("length"), "0.5");
    auto samples = synthesise(sounds[0]);
    // The length setting fixes the sample count: half a second is half of kSampleRate.
    EXPECT_EQ(samples.size(), static_cast<size_t>(kSampleRate / 2));
}

// Errors surface at two stages. Structure (headers, kinds, keys, quotes) is checked while parsing;
// the values of known keys are kept as text and checked when the sound is synthesised.
TEST(Sound, RejectsMalformedInput) {
    const char* cases[] = {
        "tone dur=1\n",                  // no header yet
        "[x.wav]\n",                     // not an mp3 name
        "[x.mp3]\n[x.mp3]\n",            // duplicate
        "[x.mp3]\nbeep at=0\n",          // unknown kind
        "[x.mp3]\ntone pitch=3\n",       // unknown key
        "[x.mp3]\nmelody notes=\"C5\n",  // unclosed quote
    };
    for (const char* c : cases) EXPECT_THROW(parseSoundGroup("g", c), std::runtime_error) << c;
    // This call stands outside EXPECT_THROW, so parsing has to accept all three sounds. Their
    // faults, a duration that is no number, a negative one and an unknown wave, must then throw
    // one sound at a time.
    auto bad =
        parseSoundGroup("g", "[x.mp3]\ntone dur=abc\n[y.mp3]\ntone dur=-1\n[z.mp3]\ntone wave=organ\n");
    for (const SoundSource& s : bad) EXPECT_THROW(synthesise(s), std::runtime_error) << s.name;
}

// Both tones ask for a volume of 3, far over full scale, so the result must be brought down to a
// peak of about 0.95. The lower bound of 0.5 catches a limiter that leaves the sound too quiet or
// silent.
TEST(Sound, SynthesisStaysInRangeAndEncodes) {
    auto s = parseSoundGroup("g", "[x.mp3]\ntone dur=0.3 freq=440 vol=3\ntone dur=0.3 freq=660 vol=3\n")[0];
    auto samples = synthesise(s);
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 0.951f);
    EXPECT_GT(peak, 0.5f);
    auto mp3 = encodeMp3(samples, 32);
    ASSERT_GT(mp3.size(), 100u);
    // An MPEG audio frame starts with eleven set bits: a full ff byte and the top three bits of
    // the next, hence the e0 mask.
    EXPECT_EQ(mp3[0], 0xff);
    EXPECT_EQ(mp3[1] & 0xe0, 0xe0);
}

TEST(Sound, LoopsWrapTheirTailIntoTheirStartAndCarryTheirEncoderDelay) {
    // A note held past the loop's end rings on at its start; nothing else sounds there.
    auto s =
        parseSoundGroup("g", "[loop.mp3]\nset length=0.5\ntone at=0.4 dur=0.2 freq=441 release=0.01\n")[0];
    // At 22050 Hz the loop has 11025 samples. The note lasts from 0.4 s to 0.6 s, so about 0.1 s,
    // or 2205 samples, wraps to the start.
    auto samples = synthesise(s);
    ASSERT_EQ(samples.size(), 11025u);
    float start = 0, middle = 0;
    for (size_t i = 0; i < 1000; ++i) start = std::max(start, std::fabs(samples[i]));
    // This window lies past the wrapped tail, which with its 0.01 s release ends near sample 2425,
    // and before the note's own start near 8820. It must therefore be exactly zero.
    for (size_t i = 3000; i < 8000; ++i) middle = std::max(middle, std::fabs(samples[i]));
    EXPECT_GT(start, 0.3f);
    EXPECT_EQ(middle, 0.f);
    EXPECT_LT(std::fabs(samples[0]), 0.05f);                  // begins at a zero crossing
    EXPECT_LT(std::fabs(samples.back() - samples[0]), 0.1f);  // and the end runs into it

    // The first frame is the info frame that tells players to drop the encoder's delay.
    auto mp3 = encodeMp3(samples, 56);
    // The length is capped so that a short output does not move the end iterator past the data.
    // The string is built from a range, so zero bytes in the frame do not cut it off before the
    // search.
    std::string head(mp3.begin(), mp3.begin() + std::min<size_t>(mp3.size(), 200));
    EXPECT_NE(head.find("Info"), std::string::npos);
    EXPECT_NE(head.find("LAME"), std::string::npos);
}

TEST(Raster, OpaqueBoundsAndCrop) {
    Rgba img(10, 8);
    // An empty picture still gives a 1x1 rectangle, so a crop to it has a pixel and no zero-sized
    // image arises.
    EXPECT_EQ(opaqueBounds(img), (Rect{0, 0, 1, 1}));  // fully transparent
    // Channel 3 is alpha. A value of 1 is enough to count as visible, so faint edges are not
    // trimmed away.
    img.at(3, 2)[3] = 1;
    img.at(7, 5)[3] = 255;
    img.at(7, 5)[0] = 200;
    Rect r = opaqueBounds(img);
    // Both corner pixels are included: the width is 7 - 3 + 1 = 5 and the height 5 - 2 + 1 = 4.
    EXPECT_EQ(r, (Rect{3, 2, 5, 4}));
    Rgba c = crop(img, r);
    // Cropping shifts coordinates by the rectangle's origin, so (7, 5) becomes (7 - 3, 5 - 2) =
    // (4, 3).
    EXPECT_EQ(c.at(4, 3)[0], 200);
    EXPECT_EQ(c.at(0, 0)[3], 1);
}

TEST(Raster, SvgRendersStraightAlpha) {
    Rgba img = renderSvg(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
        "<rect width=\"2\" height=\"4\" fill=\"#ff0000\" fill-opacity=\"0.5\"/></svg>",
        4, 4);
    // Half of 255 is 127.5, so the tolerance allows either rounding.
    EXPECT_NEAR(img.at(0, 0)[3], 128, 1);
    // With premultiplied colour, red would be near 128 here. Straight alpha keeps it at 255.
    EXPECT_EQ(img.at(0, 0)[0], 255);  // not premultiplied
    EXPECT_EQ(img.at(3, 0)[3], 0);
    EXPECT_THROW(renderSvg("<svg", 4, 4), std::runtime_error);
}

TEST(Pack, RectanglesNeverOverlapAndStayInside) {
    std::vector<std::pair<int, int>> sizes;
    // The remainders give varied sizes that are the same on each run, from 10 to 159 wide and 8 to
    // 127 high. The 1400x640 entry added after them makes the packer fit small pieces around a
    // large one.
    for (int i = 0; i < 60; ++i) sizes.push_back({10 + (i * 37) % 150, 8 + (i * 53) % 120});
    sizes.push_back({1400, 640});
    PackResult r = packRects(sizes, 2, 2048);
    ASSERT_EQ(r.rects.size(), sizes.size());
    for (size_t i = 0; i < r.rects.size(); ++i) {
        // Results come back in input order, whatever order the packer places them in; callers rely
        // on the index to match a rectangle to its picture.
        const Rect& a = r.rects[i];
        EXPECT_EQ(a.w, sizes[i].first);
        EXPECT_EQ(a.h, sizes[i].second);
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(a.x + a.w, r.width);
        EXPECT_LE(a.y + a.h, r.height);
        for (size_t j = i + 1; j < r.rects.size(); ++j) {
            const Rect& b = r.rects[j];
            // Two rectangles are apart when a gap of at least 2 pixels separates them on one axis;
            // the other axis may then overlap freely.
            bool apart =
                a.x + a.w + 2 <= b.x || b.x + b.w + 2 <= a.x || a.y + a.h + 2 <= b.y || b.y + b.h + 2 <= a.y;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
    // One side of 3000 exceeds the 2048 limit on its own. In the next line each piece fits, but
    // two of them need 1500 + 2 + 1500 = 3002 in either direction, so five cannot share a sheet.
    EXPECT_THROW(packRects({{3000, 10}}, 2, 2048), std::runtime_error);
    EXPECT_THROW(packRects(std::vector<std::pair<int, int>>(5, {1500, 1500}), 2, 2048), std::runtime_error);
}

namespace {
// The stream is a temporary, destroyed at the end of its statement, so the text is flushed and the
// file closed before the path is returned. A second call with the same name replaces the file.
std::string writeTemp(const std::string& name, const std::string& text) {
    auto p = std::filesystem::temp_directory_path() / ("assetgen-test-" + name);
    std::ofstream(p) << text;
    return p.string();
}
}  // namespace

TEST(Manifest, DerivedFramesAndErrors) {
    Manifest m = parseManifest(writeTemp(
        "ok.xml",
        "<atlas name=\"T\"><frame name=\"b-2.png\" like=\"b-1.png\" look=\"pressed\"/>"
        "<frame name=\"b-1.png\" size=\"20x10\"><rect width=\"20\" height=\"10\"/></frame></atlas>"));
    // The derived frame comes before the one it names, so "like" must resolve forward references.
    // It takes over both size and drawing, and frames keep their file order.
    ASSERT_EQ(m.frames.size(), 2u);
    EXPECT_EQ(m.frames[0].width, 20);
    EXPECT_EQ(m.frames[0].svg, m.frames[1].svg);
    // The look is applied when the document is built, not stored in the drawing, which is why the
    // two svg strings above are equal.
    EXPECT_NE(frameDocument(m, m.frames[0], "").find("hp-look-pressed"), std::string::npos);

    struct Case {
        const char* xml;
        const char* expect;
    };
    const Case cases[] = {
        {"<atlas><frame name=\"a.png\" size=\"1x1\"/></atlas>", "needs a name"},
        {"<atlas name=\"T\"><frame name=\"a.png\" size=\"0x5\"/></atlas>", "size"},
        {"<atlas name=\"T\"><frame name=\"a.png\" size=\"5\"/></atlas>", "size"},
        {"<atlas name=\"T\"><frame name=\"a.png\" size=\"5x5\"/><frame name=\"a.png\" size=\"5x5\"/></atlas>",
         "twice"},
        {"<atlas name=\"T\"><frame name=\"a.png\" like=\"nope.png\"/></atlas>", "like"},
        {"<atlas name=\"T\"><frame name=\"../a.png\" size=\"5x5\"/></atlas>", "plain file name"},
        {"<atlas name=\"T\"><frame name=\"a.png\" size=\"5x5\" look=\"shiny\"/></atlas>", "look"},
        {"<atlas name=\"T\"><sprite/></atlas>", "unexpected"},
        {"<atlas name=\"T\"></atlas>", "no frames"},
        {"<atlas name=\"T\"><frame name=\"a.png\" size=\"5x5\">",
         "assetgen-test-bad9.xml"},  // names the file
    };
    // The counter names the files bad0.xml onwards. The last case, the unclosed one, is the tenth
    // and expects "bad9" in its message, so adding or removing a case before it means changing
    // that text.
    int n = 0;
    for (const Case& c : cases) {
        try {
            parseManifest(writeTemp("bad" + std::to_string(n++) + ".xml", c.xml));
            ADD_FAILURE() << "accepted: " << c.xml;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
}

// With a bleed of 2, a row of 3 becomes 3 + 2 * 2 = 7 wide. The mirror repeats the edge column
// itself: 10 20 30 gets 20 10 on its left and 30 20 on its right.
TEST(Manifest, BleedMirrorsTheOuterColumnsOutAtBothSides) {
    Manifest m = parseManifest(writeTemp("bleed.xml",
                                         "<atlas name=\"T\"><frame name=\"bg.png\" size=\"3x1\" "
                                         "bleed=\"2\"><rect width=\"3\" height=\"1\"/></frame></atlas>"));
    EXPECT_EQ(m.frames[0].bleed, 2);
    Rgba row(3, 1);
    for (int x = 0; x < 3; ++x) row.at(x, 0)[0] = static_cast<uint8_t>(10 * (x + 1));
    Rgba wide = mirrorSides(row, 2);
    ASSERT_EQ(wide.width, 7);
    const int expected[] = {20, 10, 10, 20, 30, 30, 20};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(wide.at(x, 0)[0], expected[x]) << x;
    // A negative bleed is refused, and so is 4, which is more than the 3 columns there are to
    // mirror.
    for (const char* bad : {"-1", "4"}) {
        EXPECT_THROW(parseManifest(writeTemp(
                         "bleed-bad.xml",
                         std::string("<atlas name=\"T\"><frame name=\"bg.png\" size=\"3x1\" bleed=\"") + bad +
                             "\"/></atlas>")),
                     std::runtime_error)
            << bad;
    }
}

TEST(AtlasIndex, WritesAndReadsBack) {
    // The first rectangle is the place in the sheet, the second the offset of the trimmed picture
    // within its 20x30 source. They differ here so that a mix-up shows, and the name has an
    // ampersand to test XML escaping both ways.
    std::vector<PackedFrame> frames = {{"a&b.png", {2, 4, 10, 12}, {1, 3, 10, 12}, 20, 30}};
    std::string path = writeTemp("index.plist", atlasPlist("T.png", 64, 32, frames));
    AtlasIndex idx = readAtlasPlist(path);
    EXPECT_EQ(idx.image, "T.png");
    EXPECT_EQ(idx.width, 64);
    ASSERT_EQ(idx.frames.size(), 1u);
    EXPECT_EQ(idx.frames[0].name, "a&b.png");
    EXPECT_EQ(idx.frames[0].packed, (Rect{2, 4, 10, 12}));
    EXPECT_EQ(idx.frames[0].trimmed.x, 1);
    EXPECT_EQ(idx.frames[0].sourceHeight, 30);
}

// A size after the bar is optional and reads as 0 when absent. The \s escapes keep blanks that
// trimming would remove, so the last entry is " W ". An empty key or translation, a repeated key
// and a size that is no number are all errors.
TEST(Words, TableParsesSizesAndRejectsMalformedLines) {
    WordTable t = parseWordTable("en.txt",
                                 "# comment\n"
                                 "恭喜过关! = Level clear!\n"
                                 "\n"
                                 "使用攻略 = Unlock | 24\n"
                                 "微 = \\sW\\s\n");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t.at("恭喜过关!").text, "Level clear!");
    EXPECT_EQ(t.at("恭喜过关!").fontSize, 0);
    EXPECT_EQ(t.at("使用攻略").fontSize, 24);
    EXPECT_EQ(t.at("微").text, " W ");
    for (const char* bad : {"no equals\n", "a = b\na = c\n", "a =\n", "a = b | big\n", "= b\n"})
        EXPECT_THROW(parseWordTable("en.txt", bad), std::runtime_error) << bad;
}

TEST(Words, PicturesWithChineseWordsAreTranslatedOthersShared) {
    WordTable t = parseWordTable("en.txt", "爱心 = Love | 20\n还剩 = Left:\n");
    const std::string svg =
        "<g font-size=\"30\"><text x=\"1\">爱心</text><text> 还剩 <tspan>3</tspan></text></g>";
    EXPECT_TRUE(hasWords(svg));
    EXPECT_FALSE(hasWords("<text>HEART 520</text><rect width=\"2\"/>"));
    std::string out = translateWords(svg, t, "frame a.png");
    // The table's size goes on the text element itself, where it overrides the 30 inherited from
    // the group.
    EXPECT_NE(out.find("<text x=\"1\" font-size=\"20\">Love</text>"), std::string::npos) << out;
    // The word is matched without its surrounding blanks, which are put back, and the nested tspan
    // stays as it was.
    EXPECT_NE(out.find("<text> Left: <tspan>3</tspan></text>"), std::string::npos) << out;
    try {
        // Both unknown words must appear in a single message, so one run lists what the table
        // lacks instead of stopping at the first.
        translateWords("<text>你好</text><text>再见</text>", t, "UIResoure.xml: frame b.png");
        ADD_FAILURE() << "accepted words the table lacks";
    } catch (const std::exception& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("frame b.png"), std::string::npos) << what;
        EXPECT_NE(what.find("\"你好\" \"再见\""), std::string::npos) << what;
    }

    Manifest m =
        parseManifest(writeTemp("words.xml",
                                "<images><image name=\"a.png\" size=\"4x4\"><text>爱心</text></image>"
                                "<image name=\"b.png\" size=\"4x4\"><text>42</text></image></images>"));
    Manifest translated;
    ASSERT_TRUE(translateManifest(m, t, translated));
    ASSERT_EQ(translated.frames.size(), 1u);  // the image without words stays shared
    EXPECT_EQ(translated.frames[0].name, "a.png");
    // With a.png gone, no frame left has words, and the result is false: there is nothing to write
    // for this language.
    m.frames.erase(m.frames.begin());
    EXPECT_FALSE(translateManifest(m, t, translated));
}

TEST(Words, TranslatedWordsMustStayInsideThePicture) {
    Manifest m = parseManifest(writeTemp(
        "fit.xml",
        "<atlas name=\"T\"><frame name=\"w.png\" size=\"200x40\">"
        "<text x=\"100\" y=\"30\" font-size=\"24\" text-anchor=\"middle\">爱心</text></frame></atlas>"));
    // The text is centred at x = 100 in a picture 200 wide. "Love" fits easily, but the long
    // translation has 30 characters at size 24 and would need them under 7 pixels each.
    Manifest fits, spills;
    ASSERT_TRUE(translateManifest(m, parseWordTable("en.txt", "爱心 = Love\n"), fits));
    EXPECT_NO_THROW(checkWordsInside(m, fits, ""));
    ASSERT_TRUE(
        translateManifest(m, parseWordTable("en.txt", "爱心 = Love, love, love and more love\n"), spills));
    try {
        checkWordsInside(m, spills, "");
        ADD_FAILURE() << "words past the edges accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("frame w.png"), std::string::npos) << e.what();
    }
}
