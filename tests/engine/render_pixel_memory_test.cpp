// A level's pictures are dropped when the next level loads. Their memory must
// go back to the system: left as holes in the malloc heap, pinned there by the
// small allocations made between them, the process keeps the peak of every
// level played so far.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"

#ifdef __linux__
namespace {

long residentAnonKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = -1;
    while (status >> key) {
        if (key == "RssAnon:") {
            status >> kb;
            break;
        }
        status.ignore(1 << 12, '\n');
    }
    return kb;
}

eng::Image pictureOf(int width, int height) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0xff336699u);
    return image;
}

}  // namespace

TEST(PixelMemory, DroppedPicturesGiveTheirMemoryBack) {
    // A first large picture dropped, as when the menu's background goes: with
    // plain heap memory this teaches the allocator to keep later ones in the heap.
    pictureOf(1400, 800);
    const long before = residentAnonKb();
    ASSERT_GT(before, 0);

    std::vector<eng::Image> level;
    std::vector<std::unique_ptr<std::string>> keptBetween;
    for (int i = 0; i < 8; ++i) {
        level.push_back(pictureOf(512 + 64 * i, 512));
        keptBetween.push_back(std::make_unique<std::string>(200, 'x'));
    }
    const long loaded = residentAnonKb();
    ASSERT_GT(loaded - before, 8 * 1024) << "the pictures take their memory while loaded";

    level.clear();
    EXPECT_LT(residentAnonKb() - before, 1024) << "dropped, the pictures' memory is the system's again";
}
#endif
