// Facts about a PNG file for the tests that look at the window's screenshots:
//   png_colours FILE          width, height and number of distinct colours
//   png_colours FILE X Y      the pixel at X, Y (from the top left) as "r g b"
//   png_colours FILE --edges  how many pixels of the top row, bottom row, left
//                             and right column are not black (bars are black)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "engine/render/ImageIO.h"

namespace {

bool black(uint32_t p) {
    return (p & 0x00FFFFFFu) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: png_colours FILE [X Y | --edges]\n");
        return 2;
    }
    eng::ImageResult r = eng::decodePngFile(argv[1]);
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    const eng::Image& img = r.image;
    auto at = [&](int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x]; };
    if (argc == 2) {
        std::unordered_set<uint32_t> colours(img.pixels.begin(), img.pixels.end());
        std::printf("%d %d %zu\n", img.width, img.height, colours.size());
    } else if (argc == 3 && std::string(argv[2]) == "--edges") {
        int top = 0, bottom = 0, left = 0, right = 0;
        for (int x = 0; x < img.width; ++x) {
            top += !black(at(x, 0));
            bottom += !black(at(x, img.height - 1));
        }
        for (int y = 0; y < img.height; ++y) {
            left += !black(at(0, y));
            right += !black(at(img.width - 1, y));
        }
        std::printf("%d %d %d %d\n", top, bottom, left, right);
    } else if (argc == 4) {
        const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
        if (x < 0 || y < 0 || x >= img.width || y >= img.height) {
            std::fprintf(stderr, "%d,%d is outside the %dx%d picture\n", x, y, img.width, img.height);
            return 1;
        }
        const uint32_t p = at(x, y);
        std::printf("%u %u %u\n", (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    } else {
        std::fprintf(stderr, "usage: png_colours FILE [X Y | --edges]\n");
        return 2;
    }
    return 0;
}
