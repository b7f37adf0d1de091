/*
 * Checks that pictures reach the engine as premultiplied ARGB words whatever they came from: PNG
 * of several colour types, WebP, bands of WebP, or raw RGBA bytes. Most tests build their input in
 * memory with libpng or libwebp, decode it and compare pixels. Bad input must give an empty image
 * or a failed result whose error names the source. The rest covers saving, which must replace a
 * file completely or leave the old one alone, and textures, which must release their backend
 * object when their pixels change.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#ifdef HP_WITH_WEBP
#include <webp/encode.h>
#endif

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/ImageIO.h"
#include "render_test_helpers.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using test::argb;

// Encodes raw pixels of any simplified-API format, for feeding the decoder
// PNGs of other colour types than the encoder writes.
std::vector<uint8_t> writePng(int w, int h, png_uint_32 format, const void* pixels,
                              const void* colormap = nullptr, int colormapEntries = 0) {
    // libpng's simplified API wants the structure zeroed, with only the version and the picture's
    // description filled in.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = w;
    png.height = h;
    png.format = format;
    png.colormap_entries = colormapEntries;
    png_alloc_size_t size = 0;
    // With no buffer, the call only reports the size needed; the second call writes. The 0 after
    // the size keeps 16-bit data at 16 bits, and the 0 after the pixels means rows without
    // padding.
    EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, colormap));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, colormap));
    out.resize(size);
    return out;
}

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the six X in place, so it needs a writable string of its own.
        std::string templ = (fs::temp_directory_path() / "render_png_XXXXXX").string();
        path = mkdtemp(templ.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

Image sampleImage() {
    // Straight colours at several alpha levels, premultiplied as the engine keeps them.
    const uint32_t straight[] = {argb(255, 255, 0, 0),     argb(255, 12, 200, 99), argb(0, 0, 0, 0),
                                 argb(128, 255, 255, 255), argb(1, 255, 0, 0),     argb(200, 10, 20, 30),
                                 argb(77, 0, 255, 128),    argb(254, 1, 2, 3)};
    // Two rows of four: pixel (0, 1) is entry 4, the red one with alpha 1, where premultiplying
    // leaves almost no colour precision.
    return test::makeImage(4, 2, [&](int x, int y) { return premultiplyArgb(straight[y * 4 + x]); });
}

TEST(ImageIO, EncodeThenDecodeGivesTheSamePixels) {
    const Image image = sampleImage();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(encodePng(image, bytes, &error)) << error;
    ImageResult back = decodePngBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image.width, 4);
    EXPECT_EQ(back.image.height, 2);
    // Compared exactly: PNG stores straight colours, so dividing by alpha on saving and
    // multiplying again on loading must give back the same words.
    EXPECT_EQ(back.image.pixels, image.pixels);
}

TEST(ImageIO, DecodesOtherColourTypesToPremultipliedArgb) {
    const uint8_t gray[] = {0, 128, 255};
    // Pairs of gray and alpha. The middle one is white at alpha 128, so its premultiplied channels
    // all become 128.
    const uint8_t grayAlpha[] = {255, 255, 255, 128, 0, 0};
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // One palette index per pixel: the first takes entry 0, the other two the half-transparent
    // entry 1.
    const uint8_t palette[] = {0, 1, 1};
    const uint8_t paletteColours[] = {10, 20, 30, 255, 200, 100, 0, 128};  // RGBA entries
    // Four 16-bit values per pixel, in linear light. Only 0 and 65535 are used, because these ends
    // stay the same when converted to 8-bit sRGB, while a value between them would move.
    const uint16_t linear[] = {65535, 0, 65535, 65535, 0, 0, 0, 0, 0, 65535, 0, 65535};
    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        std::vector<uint32_t> want;
    } cases[] = {
        {"gray",
         writePng(3, 1, PNG_FORMAT_GRAY, gray),
         {argb(255, 0, 0, 0), argb(255, 128, 128, 128), argb(255, 255, 255, 255)}},
        {"gray+alpha",
         writePng(3, 1, PNG_FORMAT_GA, grayAlpha),
         {argb(255, 255, 255, 255), argb(128, 128, 128, 128), 0}},
        {"rgb",
         writePng(3, 1, PNG_FORMAT_RGB, rgb),
         {argb(255, 255, 0, 0), argb(255, 0, 255, 0), argb(255, 0, 0, 255)}},
        {"palette",
         writePng(3, 1, PNG_FORMAT_RGBA_COLORMAP, palette, paletteColours, 2),
         {argb(255, 10, 20, 30), premultiplyArgb(argb(128, 200, 100, 0)),
          premultiplyArgb(argb(128, 200, 100, 0))}},
        {"16-bit",
         writePng(3, 1, PNG_FORMAT_LINEAR_RGB_ALPHA, linear),
         {argb(255, 255, 0, 255), 0, argb(255, 0, 255, 0)}},
    };
    for (const Case& c : cases) {
        ImageResult r = decodePngBytes(c.png.data(), c.png.size(), c.name);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error;
        // Must stop the test on a mismatch, since the loop below indexes both vectors by the
        // wanted size.
        ASSERT_EQ(r.image.pixels.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_TRUE(test::near(r.image.pixels[i], test::channels(c.want[i]), 1))
                << c.name << " pixel " << i;
    }
}

TEST(ImageIO, BrokenInputGivesAnErrorNamingTheFile) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(
        encodePng(test::makeImage(16, 16, [](int x, int y) { return argb(255, x * 16, y * 16, 7); }), good));
    // Signature and header are still intact, so the failure comes only after decoding has started.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() * 2 / 3);
    std::vector<uint8_t> corrupt = good;
    corrupt[corrupt.size() / 2] ^= 0xFF;  // inside the compressed data: its CRC no longer matches
    std::vector<uint8_t> garbage(200);
    // The first byte is 11, while a PNG starts with 137, so this already fails at the signature.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    // Exactly the eight signature bytes, with no chunk after them.
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 8);
    std::vector<uint8_t> wide(20000, 128);
    // A valid PNG of a single row, to be refused for its width alone.
    std::vector<uint8_t> tooWide = writePng(20000, 1, PNG_FORMAT_GRAY, wide.data());

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty.png", {}},        {"garbage.png", garbage},      {"truncated.png", truncated},
                 {"corrupt.png", corrupt}, {"signature.png", headerOnly}, {"too-wide.png", tooWide}};
    for (const Case& c : cases) {
        // For the empty case, data() may be null with a size of 0, which the decoder must accept
        // as input and report as an error.
        ImageResult r = decodePngBytes(c.bytes.data(), c.bytes.size(), c.name);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error.find(c.name), std::string::npos) << r.error;
        EXPECT_TRUE(r.image.empty()) << c.name;
    }

    // The same through files, plus one that does not exist.
    TempDir dir;
    const fs::path truncatedFile = dir.path / "cut.png";
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is decoded.
    std::ofstream(truncatedFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(truncated.data()),
               static_cast<std::streamsize>(truncated.size()));
    // The last path is the folder itself: on Linux it can be opened for reading, and only the read
    // fails.
    for (const fs::path& p : {truncatedFile, dir.path / "missing.png", dir.path}) {
        ImageResult r = decodePngFile(p.string());
        EXPECT_FALSE(r.ok()) << p;
        EXPECT_NE(r.error.find(p.string()), std::string::npos) << r.error;
    }
}

#ifdef HP_WITH_WEBP
// The web page's pictures: WebP under a PNG's name, told apart by the signature.
TEST(ImageIO, DecodesWebpToPremultipliedArgbAndRefusesBrokenOnes) {
    const Image image = sampleImage();
    std::vector<uint32_t> straight(image.pixels.size());
    // WebP stores straight colours as PNG does, so the sample is converted back before encoding.
    for (size_t i = 0; i < straight.size(); ++i) straight[i] = unpremultiplyArgb(image.pixels[i]);
    uint8_t* encoded = nullptr;
    // On a little-endian machine, an ARGB word lies in memory as the bytes B, G, R, A, which is
    // the order this encoder expects.
    const size_t size = WebPEncodeLosslessBGRA(reinterpret_cast<const uint8_t*>(straight.data()), image.width,
                                               image.height, image.width * 4, &encoded);
    ASSERT_GT(size, 0u);
    const std::vector<uint8_t> good(encoded, encoded + size);
    // libwebp allocated the buffer, so it must be released by libwebp too, after the copy has been
    // made.
    WebPFree(encoded);

    ImageResult back = decodePngBytes(good.data(), good.size(), "picture.png");
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image.width, image.width);
    EXPECT_EQ(back.image.height, image.height);
    // The encoder may drop colour under fully transparent pixels. That does no harm here, as
    // premultiplying makes such pixels zero anyway.
    EXPECT_EQ(back.image.pixels, image.pixels);

    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    // Twelve bytes are the RIFF header with its WEBP tag: enough to be recognised as WebP, with no
    // picture behind it.
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 12);
    std::vector<uint8_t> corrupt = good;
    // The first 20 bytes, the RIFF header and the first chunk's tag and size, stay good, so the
    // fault lies in the data itself.
    for (size_t i = 20; i < corrupt.size(); ++i) corrupt[i] = static_cast<uint8_t>(i * 37);
    for (const auto& [name, bytes] :
         {std::pair{"truncated.png", truncated}, std::pair{"header.png", headerOnly},
          std::pair{"corrupt.png", corrupt}}) {
        ImageResult r = decodePngBytes(bytes.data(), bytes.size(), name);
        EXPECT_FALSE(r.ok()) << name;
        EXPECT_NE(r.error.find(name), std::string::npos) << r.error;
        EXPECT_TRUE(r.image.empty()) << name;
    }
}

// Rows [top, top + rows) of the image as a lossless WebP file.
std::vector<uint8_t> webpRows(const Image& image, int top, int rows, int width = -1) {
    // By default a band is as wide as the image. A smaller width keeps the left columns, while
    // rows are still found by the image's full width.
    if (width < 0) width = image.width;
    std::vector<uint32_t> straight;
    for (int y = top; y < top + rows; ++y)
        for (int x = 0; x < width; ++x)
            straight.push_back(unpremultiplyArgb(image.pixels[size_t(y) * image.width + size_t(x)]));
    uint8_t* encoded = nullptr;
    const size_t size = WebPEncodeLosslessBGRA(reinterpret_cast<const uint8_t*>(straight.data()), width, rows,
                                               width * 4, &encoded);
    std::vector<uint8_t> file(encoded, encoded + size);
    WebPFree(encoded);
    return file;
}

// A large picture for the page comes as bands, WebP files one after another:
// they stack into the one picture; bands that cannot make one are refused.
TEST(ImageIO, WebpBandsStackIntoOnePicture) {
    // Alpha is 40 * x + 3 * y, so rows differ and bands stacked in the wrong order would show. No
    // channel wraps: alpha reaches at most 178, and blue falls no lower than 255 - 9 * 24 = 39.
    const Image image = test::makeImage(5, 7, [](int x, int y) {
        return premultiplyArgb(argb(uint8_t(40 * x + 3 * y), uint8_t(30 * y), uint8_t(255 - 9 * x * y), 77));
    });
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Rows 0 to 2, 3 to 5 and 6: the last band is shorter, so equal heights cannot be assumed.
    const auto top = webpRows(image, 0, 3), middle = webpRows(image, 3, 3), bottom = webpRows(image, 6, 1);
    const auto banded = join({top, middle, bottom});
    ImageResult back = decodePngBytes(banded.data(), banded.size(), "bands.png");
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image.width, 5);
    EXPECT_EQ(back.image.height, 7);
    EXPECT_EQ(back.image.pixels, image.pixels);

    // The first two bands are whole, but a picture missing its last row must not be returned as a
    // success. Three bytes go, since a RIFF chunk may end in one byte of padding.
    const auto cutShort = join({top, middle, std::vector<uint8_t>(bottom.begin(), bottom.end() - 3)});
    // The heights still add up to 7; only the width of 4 under a band of 5 is wrong.
    const auto narrower = join({top, webpRows(image, 3, 4, 4)});
    for (const auto& [name, bytes] : {std::pair{"cut.png", cutShort}, std::pair{"narrow.png", narrower}}) {
        ImageResult r = decodePngBytes(bytes.data(), bytes.size(), name);
        EXPECT_FALSE(r.ok()) << name;
        EXPECT_NE(r.error.find(name), std::string::npos) << r.error;
    }
}
#endif

// Pixels the browser decoded (straight RGBA bytes) become the same premultiplied
// words a file decoded here gives; sizes that do not add up are refused.
TEST(ImageIO, StraightRgbaFromElsewhereBecomesPremultipliedArgb) {
    const Image image = sampleImage();
    std::vector<uint8_t> rgba;
    for (uint32_t p : image.pixels) {
        const uint32_t s = unpremultiplyArgb(p);
        // Takes the ARGB word apart into bytes in the order R, G, B, A, as a browser delivers
        // them.
        rgba.insert(rgba.end(), {uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s), uint8_t(s >> 24)});
    }
    ImageResult back = imageFromStraightRgba(rgba.data(), rgba.size(), image.width, image.height, "a.png");
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image.width, image.width);
    EXPECT_EQ(back.image.height, image.height);
    EXPECT_EQ(back.image.pixels, image.pixels);

    // Zero bytes for a 0 by 0 picture do add up, so that case needs a check of its own. 65536 *
    // 65536 * 4 is 2 to the power 34, which becomes 0 in 32 bits.
    struct Case {
        const char* what;
        size_t size;
        int width, height;
    } refused[] = {
        {"too few bytes", rgba.size() - 1, image.width, image.height},
        {"a size of nothing", 0, 0, 0},
        {"wider than allowed", rgba.size(), kMaxImageSide + 1, 1},
        // Whose byte count would wrap around in 32 bits.
        {"far too large", rgba.size(), 65536, 65536},
    };
    for (const Case& c : refused) {
        ImageResult r = imageFromStraightRgba(rgba.data(), c.size, c.width, c.height, "b.png");
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error.find("b.png"), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(ImageIO, AtomicSaveReplacesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = (dir.path / "shot.png").string();
    // The text is no PNG, so decoding the path afterwards proves that the file was replaced.
    std::ofstream(path) << "an older, different file";
    const Image image = sampleImage();
    std::string error;
    ASSERT_TRUE(savePngAtomically(image, path, &error)) << error;
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    ImageResult back = decodePngFile(path);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image.pixels, image.pixels);

    // Saving again replaces it.
    Image second = test::makeImage(2, 2, [](int, int) { return argb(255, 1, 2, 3); });
    ASSERT_TRUE(savePngAtomically(second, path, &error)) << error;
    back = decodePngFile(path);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image.pixels, second.pixels);
    // Counts the folder's entries, which also catches a temporary file left under some other name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(ImageIO, FailedSavesReportAndKeepTheOldFile) {
    TempDir dir;
    const std::string path = (dir.path / "keep.png").string();
    const Image image = sampleImage();
    ASSERT_TRUE(savePngAtomically(image, path));

    std::string error;
    EXPECT_FALSE(savePngAtomically(Image{}, path, &error));
    EXPECT_FALSE(error.empty());
    Image inconsistent = image;
    // Seven pixels for a 4 by 2 image: writing it by its stated size would read past the end of
    // the vector.
    inconsistent.pixels.pop_back();
    EXPECT_FALSE(savePngAtomically(inconsistent, path, &error));
    // Both refused saves aimed at this path, so the first picture must still be there unchanged.
    EXPECT_EQ(decodePngFile(path).image.pixels, image.pixels);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // The parent folder does not exist and is not created, so the save fails and the error must
    // name the path.
    const std::string nowhere = (dir.path / "no-such-dir" / "x.png").string();
    EXPECT_FALSE(savePngAtomically(image, nowhere, &error));
    EXPECT_NE(error.find("no-such-dir"), std::string::npos) << error;
}

TEST(Texture2DTest, ChangingPixelsDropsTheBackendObject) {
    int destroyed = 0;
    {
        RefPtr<Texture2D> tex = test::solidTexture(2, 2, argb(255, 9, 9, 9));
        EXPECT_TRUE(tex->isOpaque());
        // The counter's own address serves as the handle, so each release both counts itself and
        // shows that the right pointer was passed.
        tex->setBackendHandle(&destroyed, [&](void* h) { ++*static_cast<int*>(h); });
        tex->setImage(test::makeImage(3, 1, [](int, int) { return argb(10, 1, 1, 1); }));
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(tex->getBackendHandle(), nullptr);
        EXPECT_FALSE(tex->isOpaque());
        EXPECT_EQ(tex->getContentSize(), Size(3, 1));
        // A second handle, to be released when the last reference goes at the end of this block.
        // The counter is declared outside it, so it outlives the texture.
        tex->setBackendHandle(&destroyed, [&](void* h) { ++*static_cast<int*>(h); });
    }
    EXPECT_EQ(destroyed, 2);  // and once more with the texture
}

TEST(Texture2DTest, RefusesPixelsThatDoNotMatchTheSize) {
    Image bad = test::makeImage(4, 4, [](int, int) { return 0u; });
    // Five pixels where 4 by 4 needs sixteen.
    bad.pixels.resize(5);
    EXPECT_EQ(Texture2D::createWithImage(bad, "bad.png"), nullptr);
    RefPtr<Texture2D> tex = test::solidTexture(1, 1, argb(255, 0, 0, 0));
    tex->setImage(bad);
    // Mismatched pixels do not leave the old 1 by 1 picture in place: the texture becomes empty,
    // with width 0.
    EXPECT_TRUE(tex->getImage().empty());
    EXPECT_EQ(tex->getPixelsWide(), 0);
}

}  // namespace
}  // namespace eng
