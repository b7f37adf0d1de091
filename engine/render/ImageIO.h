#pragma once
// PNG decoding and encoding for Image (premultiplied ARGB32, see Texture2D.h).
// Failures come back as a message naming the file and the problem; nothing here
// throws or aborts on bad input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"

namespace eng {

// Larger images are refused before any pixel memory is allocated.
constexpr int kMaxImageSide = 16384;

struct ImageResult {
    Image image;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Any PNG colour type and bit depth; the result is premultiplied ARGB32. Where
// the engine has libwebp, a WebP too, and bands (WebP files of one width one
// after another) stacked top to bottom into one picture.
ImageResult decodePngFile(const std::string& path);
// `name` only labels error messages.
ImageResult decodePngBytes(const uint8_t* data, size_t size, const std::string& name = "<memory>");

// Pixels decoded elsewhere (a browser's image decoder): `size` bytes of
// straight-alpha 8-bit RGBA rows, top to bottom, made premultiplied ARGB32.
ImageResult imageFromStraightRgba(const uint8_t* rgba, size_t size, int width, int height,
                                  const std::string& name);

// An image of that size (pixels zero) for the caller to fill with premultiplied ARGB32,
// refused as a decoder refuses a size.
ImageResult imageToFill(int width, int height, const std::string& name);

// Straight-alpha 8-bit RGBA PNG of the image. Returns false and sets *error
// (when given) on failure.
bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string* error = nullptr);

// Writes `<path>.tmp`, syncs it and renames it over `path`, so a reader sees
// either the old file or the complete new one.
bool savePngAtomically(const Image& image, const std::string& path, std::string* error = nullptr);

// Pixel conversions shared with the text and render code.
uint32_t premultiplyArgb(uint32_t straight);
uint32_t unpremultiplyArgb(uint32_t premultiplied);

}  // namespace eng
