// Prints the width, height and number of distinct colours of a PNG file, for
// the tests that check a window's screenshot is not blank.
#include <cstdio>
#include <unordered_set>

#include "engine/render/ImageIO.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: png_colours FILE\n");
        return 2;
    }
    eng::ImageResult r = eng::decodePngFile(argv[1]);
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    std::unordered_set<uint32_t> colours(r.image.pixels.begin(), r.image.pixels.end());
    std::printf("%d %d %zu\n", r.image.width, r.image.height, colours.size());
    return 0;
}
