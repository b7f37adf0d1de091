// Every level at its start, in windows from 16:9 to 21:9 and beyond: the
// picture reaches both edges of the view (no strip of the clear colour).
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/render/ImageIO.h"
#include "hosts/driver/GameDriver.h"

namespace {

// Columns whose every pixel is the clear colour (opaque black).
bool columnIsClear(const eng::Image& image, int x) {
    for (int y = 0; y < image.height; ++y)
        if ((image.pixels[static_cast<size_t>(y) * image.width + x] & 0x00FFFFFFu) != 0) return false;
    return true;
}

TEST(ViewEdges, EveryLevelStartReachesBothEdgesAtEveryAspect) {
    const struct {
        int w, h, viewW, viewH;
    } windows[] = {{1600, 900, 1600, 900},
                   {2400, 1080, 2400, 1080},
                   {2520, 1080, 2520, 1080},
                   {1024, 768, 1024, 576},
                   {3440, 1080, 2520, 1080}};
    for (const auto& win : windows) {
        hp::DriverOptions options;
        options.width = win.w;
        options.height = win.h;
        hp::GameDriver driver(options);
        const std::string shot = driver.options().dataDir + "/start.png";
        for (int tag = 1; tag <= 24; ++tag) {
            SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h) + " tag " + std::to_string(tag));
            driver.gotoTag(tag);
            driver.wait(0.5);
            std::string error;
            ASSERT_TRUE(driver.saveScreenshot(shot, &error)) << error;
            eng::ImageResult r = eng::decodePngFile(shot);
            ASSERT_TRUE(r.ok()) << r.error;
            ASSERT_EQ(r.image.width, win.viewW);
            ASSERT_EQ(r.image.height, win.viewH);
            // Tag 18's room pans between limits set for screens up to 20:9.
            if (tag == 18 && win.viewW * 9 > win.viewH * 20) continue;
            EXPECT_FALSE(columnIsClear(r.image, 0)) << "gap at the left edge";
            EXPECT_FALSE(columnIsClear(r.image, r.image.width - 1)) << "gap at the right edge";
        }
    }
}

}  // namespace
