/*
 * Turns PNG bytes, PNG files, raw RGBA bytes and, when built with HP_WITH_WEBP, WebP bytes into
 * premultiplied pixels, and writes such pixels back out as PNG. A file is read whole and handed to
 * decodePngBytes, which picks the decoder by the leading bytes; the size is then checked, the
 * pixels allocated, and the decoded colours premultiplied in place. Encoding runs the other way: a
 * straight-alpha copy, then libpng into memory, then one atomic file replacement. Decoders build
 * the picture in a local Image and move it into the result as their last step, so a failed one
 * returns an error text and no partial picture.
 */
#include "engine/render/ImageIO.h"

#include <png.h>
#include <sys/stat.h>
#ifdef HP_WITH_WEBP
#include <webp/decode.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "engine/platform/FileUtils.h"

namespace eng {

namespace {

// Image pixels are 0xAARRGGBB in a native-endian word.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr png_uint_32 kNativeFormat = PNG_FORMAT_ARGB;
#else
constexpr png_uint_32 kNativeFormat = PNG_FORMAT_BGRA;
#endif

// Files above this are not images we ship; refuse instead of reading them whole.
constexpr long kMaxPngFileBytes = 256L * 1024 * 1024;

std::string failure(const std::string& name, const std::string& what) {
    return name + ": " + what;
}

// Returns false so that a failing caller can report and leave in one statement; a null `error`
// just drops the message.
bool setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::string sizeText(long long width, long long height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// A size beyond the limit is refused before any memory is taken.
bool sizeAllowed(long long width, long long height, const std::string& name, std::string& error) {
    // The comparison is made in long long, before any narrowing to int, so a summed height of many
    // bands is judged at its true value.
    if (width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide) return true;
    error = failure(name, "unsupported dimensions " + sizeText(width, height) + " (limit " +
                              std::to_string(kMaxImageSide) + " per side)");
    return false;
}

// An image of that size with its pixels allocated, or why there is none.
bool allocateImage(long long width, long long height, const std::string& name, Image& image,
                   std::string& error) {
    // Must come before the casts and the multiplication, which count on both sides being positive
    // and within the limit. When the allocation fails, width and height are already set without
    // pixels to match, so callers have to discard `image` on false.
    if (!sizeAllowed(width, height, name, error)) return false;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    try {
        image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        error = failure(name, "out of memory for " + sizeText(width, height) + " pixels");
        return false;
    }
    return true;
}

#ifdef HP_WITH_WEBP
// The web page ships its pictures as WebP under their PNG names
// (hosts/web/convert_pictures.py), so every caller decodes either.
bool isWebp(const uint8_t* data, size_t size) {
    // The length test goes first: the two comparisons read up to byte 12.
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

// The bytes of the whole WebP file at the start of `data`, or 0 when none is
// there complete (the RIFF size is even-padded, counted after its 8 bytes).
size_t webpFileBytes(const uint8_t* data, size_t size) {
    if (!isWebp(data, size)) return 0;
    const size_t riff =
        size_t(data[4]) | size_t(data[5]) << 8 | size_t(data[6]) << 16 | size_t(data[7]) << 24;
    // A RIFF size of 101 gives 8 + 101 + 1 = 110 bytes, a size of 100 gives 108.
    const size_t whole = 8 + riff + (riff & 1);
    return whole <= size ? whole : 0;
}

// The page's large pictures come as bands: whole WebP files of one width, one
// after another, top to bottom (several decoders can work on one picture).
// A single file is the one band.
std::vector<std::pair<const uint8_t*, size_t>> webpBands(const uint8_t* data, size_t size) {
    std::vector<std::pair<const uint8_t*, size_t>> bands;
    size_t first = webpFileBytes(data, size);
    // A first file that claims more bytes than there are (0 here) is passed on whole, leaving the
    // decoder to report it.
    if (first == 0 || first == size) return {{data, size}};
    size_t at = 0;
    // `at` has to advance before the next length is measured from it. Bands of 110 and 60 bytes in
    // 170 bytes start at 0 and 110, and the loop ends at 170. Leftover bytes that do not begin
    // with RIFF are ignored.
    for (size_t n = first; n != 0 && at < size; at += n, n = webpFileBytes(data + at, size - at))
        bands.emplace_back(data + at, n);
    // A band cut short is decoded as it is, so that it fails rather than the
    // picture coming out shorter.
    if (size - at >= 4 && std::memcmp(data + at, "RIFF", 4) == 0) bands.emplace_back(data + at, size - at);
    return bands;
}

ImageResult decodeWebpBytes(const uint8_t* data, size_t size, const std::string& name) {
    ImageResult result;
    const auto bands = webpBands(data, size);
    long long width = 0, height = 0;
    std::vector<int> heights;
    // A first pass over the headers alone: the total height must be known, and within the limit,
    // before the one buffer for all bands is allocated.
    for (const auto& [band, bytes] : bands) {
        int w = 0, h = 0;
        if (!WebPGetInfo(band, bytes, &w, &h)) {
            result.error = failure(name, "malformed WebP header");
            return result;
        }
        // A width of 0 means no band has been seen yet, so the first band sets the width the
        // others must match.
        if (width != 0 && w != width) {
            result.error = failure(name, "WebP bands of different widths (" + std::to_string(width) +
                                             " and " + std::to_string(w) + ")");
            return result;
        }
        width = w;
        height += h;
        heights.push_back(h);
    }
    Image image;
    if (!allocateImage(width, height, name, image, result.error)) return result;
    // Byte order B, G, R, A is 0xAARRGGBB in a little-endian word.
    static_assert(kNativeFormat == PNG_FORMAT_BGRA, "WebP pictures are decoded for little-endian words");
    uint8_t* out = reinterpret_cast<uint8_t*>(image.pixels.data());
    for (size_t i = 0; i < bands.size(); ++i) {
        // Each band decodes straight into its own rows of the final picture. At width 100, bands
        // 40 and 20 rows high take 16000 and 8000 bytes, so the second starts at row 40.
        const size_t bytes = static_cast<size_t>(heights[i]) * static_cast<size_t>(width) * 4;
        if (!WebPDecodeBGRAInto(bands[i].first, bands[i].second, out, bytes, static_cast<int>(width) * 4)) {
            result.error = failure(name, "corrupt or truncated WebP data");
            return result;
        }
        out += bytes;
    }
    // The decoder delivers straight alpha, while Image holds premultiplied colour.
    for (uint32_t& p : image.pixels) p = premultiplyArgb(p);
    result.image = std::move(image);
    return result;
}
#endif

}  // namespace

uint32_t premultiplyArgb(uint32_t s) {
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return 0;
    // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives (25600 + 127) / 255 =
    // 100.
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((s >> 16) & 255) << 16) | (mul((s >> 8) & 255) << 8) | mul(s & 255);
}

// Undoes premultiplyArgb only approximately, since rounding loses detail: the 100 that came from
// 200 at alpha 128 returns as (25500 + 64) / 128 = 199. The lower the alpha, the larger the loss,
// and at alpha 0 the colour is gone.
uint32_t unpremultiplyArgb(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    // The clamp matters for colours greater than their alpha, which are not valid premultiplied
    // values: 200 at alpha 100 would give 510 and spill into the next channel.
    auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (div((p >> 16) & 255) << 16) | (div((p >> 8) & 255) << 8) | div(p & 255);
}

ImageResult decodePngBytes(const uint8_t* data, size_t size, const std::string& name) {
    ImageResult result;
    if (!data || size == 0) {
        result.error = failure(name, "empty file");
        return result;
    }
#ifdef HP_WITH_WEBP
    // Has to precede the signature check below, which would refuse WebP data.
    if (isWebp(data, size)) return decodeWebpBytes(data, size, name);
#endif
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        result.error = failure(name, "not a PNG file (bad signature)");
        return result;
    }

    // The simplified API keeps libpng's longjmp inside libpng: errors come back
    // as a return value and png_image_free releases everything.
    png_image png;
    // libpng requires the struct zeroed and its version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        result.error = failure(name, std::string("malformed PNG header: ") + png.message);
        png_image_free(&png);
        return result;
    }
    // Set after the header is read and before the stride is computed from it; libpng then converts
    // whatever the file stores to four 8-bit channels.
    png.format = kNativeFormat;
    Image image;
    if (!allocateImage(png.width, png.height, name, image, result.error)) {
        png_image_free(&png);
        return result;
    }
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(),
                               static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png)), nullptr)) {
        result.error = failure(name, std::string("corrupt or truncated PNG data: ") + png.message);
        png_image_free(&png);
        return result;
    }
    png_image_free(&png);

    for (uint32_t& p : image.pixels) p = premultiplyArgb(p);
    result.image = std::move(image);
    return result;
}

// Applies the same size limit and error texts as the decoders; the picture content is left to the
// caller.
ImageResult imageToFill(int width, int height, const std::string& name) {
    ImageResult result;
    Image image;
    if (allocateImage(width, height, name, image, result.error)) result.image = std::move(image);
    return result;
}

ImageResult imageFromStraightRgba(const uint8_t* rgba, size_t size, int width, int height,
                                  const std::string& name) {
    ImageResult result;
    if (!sizeAllowed(width, height, name, result.error)) return result;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The length must match exactly, so a longer buffer is refused too: a 10x10 picture needs 400
    // bytes.
    if (!rgba || size != count * 4) {
        result.error = failure(
            name, std::to_string(size) + " bytes of pixels for a " + sizeText(width, height) + " picture");
        return result;
    }
    Image image;
    if (!allocateImage(width, height, name, image, result.error)) return result;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = rgba + i * 4;
        image.pixels[i] =
            premultiplyArgb(static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                            static_cast<uint32_t>(p[1]) << 8 | p[2]);
    }
    result.image = std::move(image);
    return result;
}

ImageResult decodePngFile(const std::string& path) {
    ImageResult result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        result.error = failure(path, std::string("cannot open: ") + std::strerror(errno));
        return result;
    }
    std::vector<uint8_t> bytes;
    // The length comes from seeking to the end, so a stream that cannot seek, such as a pipe, is
    // refused here.
    bool readOk = std::fseek(file, 0, SEEK_END) == 0;
    long length = readOk ? std::ftell(file) : -1;
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        result.error = failure(path, "cannot read (not a regular file?)");
        return result;
    }
    if (length > kMaxPngFileBytes) {
        std::fclose(file);
        result.error = failure(path, "file too large (" + std::to_string(length) + " bytes)");
        return result;
    }
    bytes.resize(static_cast<size_t>(length));
    // An empty file skips the read, passes the length check as 0 == 0, and is reported by
    // decodePngBytes as empty.
    size_t got = length > 0 ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
    std::fclose(file);
    if (got != bytes.size()) {
        result.error = failure(path, "read error");
        return result;
    }
    return decodePngBytes(bytes.data(), bytes.size(), path);
}

bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string* error) {
    // Cleared first, so `out` is empty whenever this returns false.
    out.clear();
    if (image.empty()) return setError(error, "cannot encode an empty image");
    if (image.width > kMaxImageSide || image.height > kMaxImageSide)
        return setError(error, "image too large to encode");
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // The pixel vector can be resized independently of width and height; this keeps the loop and
    // libpng within it.
    if (image.pixels.size() != count) return setError(error, "image pixel count does not match its size");

    // PNG stores straight alpha, and the caller's image is const, so the conversion needs a copy.
    std::vector<uint32_t> straight(count);
    for (size_t i = 0; i < count; ++i) straight[i] = unpremultiplyArgb(image.pixels[i]);

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = kNativeFormat;

    png_alloc_size_t size = 0;
    const png_int_32 stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png));
    // With a null buffer libpng only works out the encoded size; the second call writes the bytes.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, straight.data(), stride, nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        return setError(error, "PNG encoding failed: " + message);
    }
    out.resize(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, straight.data(), stride, nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        out.clear();
        return setError(error, "PNG encoding failed: " + message);
    }
    // The second call sets `size` to the bytes really written, so the vector is cut to that.
    out.resize(size);
    png_image_free(&png);
    return true;
}

bool savePngAtomically(const Image& image, const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string why;
    // Encoding finishes in memory before the path is touched, so an image that cannot be encoded
    // leaves an existing file as it was.
    if (!encodePng(image, bytes, &why)) return setError(error, failure(path, why));

    return replaceFileAtomically(path, bytes.data(), bytes.size(), error);
}

}  // namespace eng
