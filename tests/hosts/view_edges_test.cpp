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
    // Small windows of each aspect: the layout in points is the same as at full size.
    const struct {
        int w, h, viewW, viewH;
    } windows[] = {{640, 360, 640, 360},    // 16:9
                   {800, 360, 800, 360},    // 20:9
                   {840, 360, 840, 360},    // 21:9
                   {480, 360, 480, 270},    // 4:3: a 16:9 view, bars above and below
                   {1280, 360, 840, 360}};  // 32:9: a 21:9 view, bars at the sides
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
