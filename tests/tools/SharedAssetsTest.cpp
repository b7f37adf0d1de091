// The generated shared assets: everything the shared screens ask for exists,
// fits where the screens put it, and is readable by the libraries the game uses.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#ifdef HP_HAVE_SDL_MIXER
#include <SDL.h>
#include <SDL_mixer.h>
#endif

#include "Atlas.h"
#include "Raster.h"
#include "Text.h"

using namespace assetgen;
namespace fs = std::filesystem;

namespace {

// The directory is fixed at build time by a macro, so the tests read the assets generated for that
// build whatever the working directory is.
const fs::path kDir = HP_ASSET_DIR;

// The map holds copies of the index's frames under their names. Tests that compare frames with
// each other walk the index, which also keeps a repeated name that the map would merge.
struct LoadedAtlas {
    AtlasIndex index;
    Rgba image;
    std::map<std::string, PackedFrame> byName;
};

// Each atlas is read and decoded once and then served from the cache. The returned reference stays
// valid while other atlases are loaded, because a std::map does not move its elements on
// insertion.
const LoadedAtlas& atlas(const std::string& name) {
    static std::map<std::string, LoadedAtlas> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    LoadedAtlas a;
    a.index = readAtlasPlist((kDir / (name + ".plist")).string());
    // The image name comes from the index rather than from the argument, so the pair is loaded as
    // the index describes it.
    a.image = readPng((kDir / a.index.image).string());
    for (auto& f : a.index.frames) a.byName[f.name] = f;
    return cache[name] = std::move(a);
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which the size check in the sound test then reports.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

}  // namespace

TEST(SharedAssets, EveryAtlasIndexMatchesItsImage) {
    for (const char* name : {"UIResoure", "level_image", "shutdown"}) {
        const LoadedAtlas& a = atlas(name);
        EXPECT_EQ(a.index.image, std::string(name) + ".png");
        EXPECT_EQ(a.index.width, a.image.width);
        EXPECT_EQ(a.index.height, a.image.height);
        EXPECT_LE(a.image.width, 2048);
        EXPECT_LE(a.image.height, 2048);
        for (const PackedFrame& f : a.index.frames) {
            const Rect& p = f.packed;
            // This has to be an ASSERT: the edge scan below reads pixels at these coordinates and
            // needs them inside the image.
            ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= a.image.width && p.y + p.h <= a.image.height)
                << f.name;
            // Putting the trimmed picture back at its offset must not push it past the size it had
            // before trimming.
            EXPECT_LE(f.trimmed.x + p.w, f.sourceWidth) << f.name;
            EXPECT_LE(f.trimmed.y + p.h, f.sourceHeight) << f.name;
            // Trimming is tight: each edge of the packed rectangle has a visible pixel.
            auto visible = [&](int x0, int y0, int dx, int dy, int n) {
                // Walks n pixels from a starting point in steps of (dx, dy), so one helper serves
                // rows (1, 0) and columns (0, 1). It stops at the first pixel with alpha other
                // than 0.
                for (int i = 0; i < n; ++i)
                    if (a.image.at(x0 + dx * i, y0 + dy * i)[3] != 0) return true;
                return false;
            };
            // The four scans are the top row, bottom row, left column and right column. A wholly
            // transparent frame fails here too, since none of its edges has anything to see.
            EXPECT_TRUE(visible(p.x, p.y, 1, 0, p.w) && visible(p.x, p.y + p.h - 1, 1, 0, p.w) &&
                        visible(p.x, p.y, 0, 1, p.h) && visible(p.x + p.w - 1, p.y, 0, 1, p.h))
                << name << "/" << f.name << " is not trimmed to its picture";
        }
        for (size_t i = 0; i < a.index.frames.size(); ++i)
            for (size_t j = i + 1; j < a.index.frames.size(); ++j) {
                // Here pictures may touch but not overlap; the gap between them is the packer's
                // rule and is tested with the packer.
                const Rect &r = a.index.frames[i].packed, &s = a.index.frames[j].packed;
                EXPECT_TRUE(r.x + r.w <= s.x || s.x + s.w <= r.x || r.y + r.h <= s.y || s.y + s.h <= r.y)
                    << a.index.frames[i].name << " overlaps " << a.index.frames[j].name;
            }
    }
}

TEST(SharedAssets, FramesTheSharedScreensUse) {
    std::vector<std::string> ui = {"strategy.png",
                                   "strategy_0.png",
                                   "tip_20-money-1.png",
                                   "tip_20-money-2.png",
                                   "pass-100-money-1.png",
                                   "pass-100-money-2.png",
                                   "pause-1.png",
                                   "pause-2.png",
                                   "tip-1.png",
                                   "winloss_bg.png",
                                   "taobaoshop_store_bg1.png",
                                   "taobaoshop_store_bg2.png",
                                   "pause-list-1.png",
                                   "pause-list-2.png",
                                   "back-1.png",
                                   "back-2.png",
                                   "b-music_open.png",
                                   "b-music_close.png",
                                   "b-all-apss-home-1.png",
                                   "b-all-apss-home-2.png",
                                   "font.png",
                                   "font_lose.png",
                                   "win-1.png",
                                   "win-2.png",
                                   "lose-cry-1.png",
                                   "lose-cry-2.png",
                                   "restart-1.png",
                                   "restart-2.png",
                                   "next-1.png",
                                   "next-2.png",
                                   "strategy_use_1.png",
                                   "strategy_use_2.png",
                                   "word_000.png",
                                   "people_1.png",
                                   "people_2.png",
                                   "start_bg.png",
                                   "lightOn.png",
                                   "start_title.png",
                                   "wood-2.png",
                                   "play-1.png",
                                   "play-2.png",
                                   "information-1.png",
                                   "information-2.png",
                                   "feedback-1.png",
                                   "feedback-2.png",
                                   "s-music_open.png",
                                   "s-music_close.png",
                                   "shop_bg.png",
                                   "word-about.png",
                                   "button_bg_2.png",
                                   "button_bg.png",
                                   "s-all-apss-home-1.png",
                                   "s-all-apss-home-2.png",
                                   "recommend-1.png",
                                   "dot_1.png",
                                   "dot_2.png",
                                   "word-1.png",
                                   "more-version.png",
                                   "heardflash.png",
                                   "facebook-1.png",
                                   "facebook-2.png",
                                   "weixin-1.png",
                                   "weixin-2.png",
                                   "tencent-weibo-1.png",
                                   "tencent-weibo-2.png",
                                   "qzone-1.png",
                                   "qzone-2.png",
                                   "weibo-1.png",
                                   "weibo-2.png",
                                   "sharePrompt2.png",
                                   "s-share-1.png",
                                   "s-share-2.png",
                                   "sharePublicity.png"};
    // Names are looked up with count, so a missing frame is reported by name and the loop goes on
    // to list the others as well.
    for (const auto& n : ui) EXPECT_TRUE(atlas("UIResoure").byName.count(n)) << n;
    for (int i = 1; i <= 24; ++i)
        EXPECT_TRUE(atlas("level_image").byName.count(std::to_string(i) + ".png")) << i;
    for (const char* n : {"lock-1.png", "lock-2.png", "lock-3.png"})
        EXPECT_TRUE(atlas("level_image").byName.count(n)) << n;
    EXPECT_TRUE(atlas("shutdown").byName.count("background.png"));
    // Both shared atlases stay loaded together, so no name may be in both.
    for (auto& [n, f] : atlas("level_image").byName) EXPECT_FALSE(atlas("UIResoure").byName.count(n)) << n;
}

// Limits are checked against the source size, not the packed one, because trimming takes away
// transparent margins that still belong to the frame's size.
TEST(SharedAssets, SizesFitTheLayouts) {
    const auto& ui = atlas("UIResoure").byName;
    auto size = [&](const std::string& n) {
        // The lookup throws on an unknown name, so a frame missing from the atlas fails this test
        // instead of passing as size zero.
        return std::make_pair(ui.at(n).sourceWidth, ui.at(n).sourceHeight);
    };
    // The limits leave room between neighbours: 90 wide at a spacing of 110 leaves 20, and 130 at
    // a spacing of 138 leaves 8.
    struct Max {
        const char* frame;
        int maxW, maxH;
    };
    // Panel buttons sit 110 apart, dialog buttons 138 apart; the lost dialog 166.
    const Max limits[] = {{"tip_20-money-1.png", 90, 90}, {"pass-100-money-1.png", 90, 90},
                          {"strategy.png", 90, 90},       {"pause-list-1.png", 130, 130},
                          {"restart-1.png", 130, 130},    {"next-1.png", 130, 130},
                          {"b-music_open.png", 140, 140}, {"b-all-apss-home-1.png", 140, 140}};
    for (const Max& m : limits) {
        EXPECT_LE(size(m.frame).first, m.maxW) << m.frame;
        EXPECT_LE(size(m.frame).second, m.maxH) << m.frame;
    }
    // The dialog background holds its buttons: (±138, -108) and the close button at (215, 155).
    auto [bw, bh] = size("winloss_bg.png");
    // Positions count from the dialog's centre, so half the background must reach the button's
    // centre plus half the button. A next button 130 wide gives 138 + 65 = 203, which needs a
    // background of at least 406.
    EXPECT_GE(bw / 2, 138 + size("next-1.png").first / 2);
    EXPECT_GE(bh / 2, 108 + size("next-1.png").second / 2);
    // The close button may stick out over the edge by up to 10.
    EXPECT_GE(bw / 2, 215 + size("back-1.png").first / 2 - 10);
    // Screen backgrounds cover the design size and are opaque over all of it.
    for (auto [a, n] : {std::pair{"UIResoure", "start_bg.png"}, std::pair{"shutdown", "background.png"}}) {
        const PackedFrame& f = atlas(a).byName.at(n);
        EXPECT_GE(f.sourceWidth, 1340) << n;
        EXPECT_EQ(f.sourceHeight, 640) << n;
        // Equal packed and source sizes mean that trimming removed nothing, so no edge of the
        // background was fully transparent.
        EXPECT_EQ(f.packed.w, f.sourceWidth) << n;
        EXPECT_EQ(f.packed.h, f.sourceHeight) << n;
        const Rgba& img = atlas(a).image;
        // A coarse grid stands in for the whole picture. At 1340x640 it takes 18 rows of 33
        // samples, enough to find a sizeable hole in the middle, which the size checks above
        // cannot see.
        for (int y = 0; y < f.packed.h; y += 37)
            for (int x = 0; x < f.packed.w; x += 41)
                ASSERT_EQ(img.at(f.packed.x + x, f.packed.y + y)[3], 255) << n;
    }
    // Covers: about 190 x 130, so the heart of 24 covers has no large overlaps.
    for (int i = 1; i <= 24; ++i) {
        const PackedFrame& f = atlas("level_image").byName.at(std::to_string(i) + ".png");
        EXPECT_LE(f.sourceWidth, 200);
        EXPECT_LE(f.sourceHeight, 140);
    }
}

TEST(SharedAssets, StandaloneImages) {
    Rgba num = readPng((kDir / "num.png").string());
    // The digits are cut out by position, ten cells of 25 next to each other, so anything narrower
    // than 250 would lose part of the last one.
    EXPECT_GE(num.width, 250);
    EXPECT_EQ(num.height, 40);
    // Each of the ten 25-point cells holds its digit.
    for (int d = 0; d < 10; ++d) {
        // Each pixel more than half opaque adds one. Of a cell's 25 * 40 = 1000 pixels more than
        // 40 must be inked, so a blank cell or a few stray pixels from a neighbour do not pass.
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = d * 25; x < d * 25 + 25; ++x) ink += num.at(x, y)[3] > 128;
        EXPECT_GT(ink, 40) << "digit " << d;
    }
    Rgba clock = readPng((kDir / "time_font.png").string());
    EXPECT_GT(clock.width, 20);
}

TEST(SharedAssets, TextTableHasTheCommonTexts) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kDir / "zh_Language.plist").c_str()));
    // The outer key is the section and the inner one the text's name, so "skip" in one section
    // stays apart from "skip" in another.
    std::map<std::string, std::map<std::string, std::string>> table;
    pugi::xml_node top = doc.child("plist").child("dict");
    // In a plist a key and its value are siblings, so each section's dict is found as the next
    // dict after its key, and each text as the next string. Missing nodes in pugixml act as empty
    // ones, so a gap ends up as an empty text and not a crash.
    for (pugi::xml_node k = top.child("key"); k; k = k.next_sibling("key"))
        for (pugi::xml_node e = k.next_sibling("dict").child("key"); e; e = e.next_sibling("key"))
            table[k.text().as_string()][e.text().as_string()] = e.next_sibling("string").text().as_string();
    for (const char* key : {"skip_coin_msg", "skip_coin_title", "no_msg", "skip"})
        EXPECT_FALSE(table["Common"][key].empty()) << key;
    // The message must hold a real line break and no backslash followed by n: escapes are resolved
    // when the table is generated, and a leftover one would be shown to the player as typed.
    EXPECT_NE(table["Common"]["skip_coin_msg"].find('\n'), std::string::npos);
    EXPECT_EQ(table["Common"]["skip_coin_msg"].find("\\n"), std::string::npos);
}

TEST(SharedAssets, FontHasAGlyphForEveryText) {
    std::string chars;
    // Printable ASCII is always included, from the space up to 7e, so digits and Latin letters put
    // together at run time have glyphs even if no text in the table uses them.
    for (char c = 0x20; c < 0x7f; ++c) chars += c;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kDir / "zh_Language.plist").c_str()));
    // The query takes string elements at any depth, so texts in newly added sections are covered
    // without a change here.
    for (pugi::xpath_node s : doc.select_nodes("//string")) chars += s.node().text().as_string();
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, (kDir / "fzktjt.ttf").c_str(), 0, &face), 0);
    // A width of 0 means the same as the height, so glyphs are rendered at 30 by 30 pixels.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 30), 0);
    for (char32_t c : codePoints(chars)) {
        // Texts contain line breaks, which are control characters and need no glyph.
        if (c < 0x20) continue;
        // Index 0 is the font's "missing glyph" entry, the box drawn for unknown characters.
        FT_UInt g = FT_Get_Char_Index(face, c);
        EXPECT_NE(g, 0u) << "no glyph for U+" << std::hex << static_cast<unsigned>(c);
        // A font can map a character to an outline with nothing in it, so the glyph is rendered
        // and must have some width. The plain space and the ideographic space U+3000 are blank by
        // nature and are exempt.
        if (g && c != 0x20 && c != 0x3000) {
            ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_RENDER), 0);
            EXPECT_GT(face->glyph->bitmap.width, 0u)
                << "empty glyph for U+" << std::hex << static_cast<unsigned>(c);
        }
    }
    // The face goes first: closing the library also frees the faces it owns, and the face pointer
    // would then be stale.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

namespace {
// Names must match the files byte for byte, including the space in "common_ failure.mp3". Both
// sound tests walk this list, so a sound added here gets the header, length and loudness checks.
const char* kSounds[] = {"common_click3.mp3", "common_click1.mp3",      "common_click5.mp3",
                         "touchmove.mp3",     "common_win.mp3",         "common_ failure.mp3",
                         "common_cheer.mp3",  "merrywing3_bg_music.mp3"};
}

// Loops follow different rules in both sound tests: they need the info frame and an exact length,
// while other sounds must lack the frame and stay short.
bool isLoop(const std::string& name) {
    return name == "merrywing3_bg_music.mp3";
}

// No ID3 tags; only a loop starts with the info frame that carries the encoder's delay and padding.
TEST(SharedAssets, SoundsAreTaglessMonoMp3) {
    size_t total = 0;
    for (const char* name : kSounds) {
        std::string b = readAll(kDir / name);
        ASSERT_GT(b.size(), 200u) << name;
        total += b.size();
        // The bytes are read as unsigned because plain char may be signed, and ff would then
        // compare as -1.
        auto h = reinterpret_cast<const unsigned char*>(b.data());
        // MPEG-2 layer III frame header: sync, version 2, layer 3; 22050 Hz; mono.
        EXPECT_EQ(h[0], 0xff) << name;
        // The mask drops the lowest bit, which tells whether a checksum follows, so frames with
        // and without one pass. The rest, f2, is the end of the sync bits, version 2 and layer
        // III.
        EXPECT_EQ(h[1] & 0xfe, 0xf2) << name;
        // For MPEG-2 a sample rate index of 0 means 22050 Hz, and in the next line channel mode 3
        // means mono.
        EXPECT_EQ((h[2] >> 2) & 3, 0) << name;
        EXPECT_EQ(h[3] >> 6, 3) << name;
        EXPECT_EQ(b.find("Xing"), std::string::npos) << name;
        // When "Info" is absent, find gives npos, which is not below 64, so this one comparison
        // demands the tag near the start of a loop and refuses it there for other sounds.
        EXPECT_EQ(b.find("Info") < 64, isLoop(name)) << name;
        EXPECT_NE(b.substr(0, 3), "ID3") << name;
        // An older ID3 tag takes up the last 128 bytes and begins with "TAG". The size check above
        // keeps this offset from going below zero.
        EXPECT_NE(b.substr(b.size() - 128, 3), "TAG") << name;
    }
    // The limit applies to all sounds together, so a longer loop or a higher bit rate uses up room
    // that the others share.
    EXPECT_LT(total, 500u * 1024);
}

#ifdef HP_HAVE_SDL_MIXER
TEST(SharedAssets, SoundsDecodeWithTheGamesMixer) {
    // The dummy driver lets the test run on machines without sound hardware. It has to be chosen
    // before SDL_Init, which picks the driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The device's actual format is asked for, because the duration below is worked out from the
    // decoded bytes and must use the rate and channel count that the mixer converts to.
    Mix_QuerySpec(&freq, &format, &channels);
    for (const char* name : kSounds) {
        Mix_Chunk* chunk = Mix_LoadWAV((kDir / name).c_str());
        ASSERT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
        // The length is in bytes, two per 16-bit sample. In mono at 22050 Hz, 661500 bytes are
        // 661500 / 44100 = 15 seconds.
        double seconds = static_cast<double>(chunk->alen) / (freq * channels * 2);
        EXPECT_GT(seconds, 0.03) << name;
        if (isLoop(name)) {
            // Exactly its length: no encoder delay ahead of it, no padding after it.
            EXPECT_NEAR(seconds, 15.0, 0.002) << name;
        } else {
            EXPECT_LT(seconds, 4.0) << name;
        }
        // Not silence.
        int loud = 0;
        auto* pcm = reinterpret_cast<const Sint16*>(chunk->abuf);
        // Counts samples above about 6% of full scale, in either direction. Needing more than 50
        // of them means that a lone click or faint noise does not pass as sound.
        for (Uint32 i = 0; i < chunk->alen / 2; ++i) loud += std::abs(pcm[i]) > 2000;
        EXPECT_GT(loud, 50) << name;
        Mix_FreeChunk(chunk);
    }
    // Shut down in the reverse order of the set-up: the device first, then the decoders, then SDL
    // itself.
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}
#endif
