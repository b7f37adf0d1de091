// Any bytes as a PNG: an image of the size it claims, or an error naming the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/render/ImageIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::ImageResult r = eng::decodePngBytes(data, size, "fuzz.png");
    if (!r.ok()) {
        if (r.error.find("fuzz.png") == std::string::npos) std::abort();
        return 0;
    }
    const eng::Image& im = r.image;
    if (im.width <= 0 || im.height <= 0 || im.width > eng::kMaxImageSide || im.height > eng::kMaxImageSide ||
        im.pixels.size() != static_cast<size_t>(im.width) * static_cast<size_t>(im.height))
        std::abort();
    // Premultiplied: no colour channel above alpha.
    for (uint32_t p : im.pixels) {
        uint32_t a = p >> 24;
        if (((p >> 16) & 0xff) > a || ((p >> 8) & 0xff) > a || (p & 0xff) > a) std::abort();
    }
    return 0;
}
