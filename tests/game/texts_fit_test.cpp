// Texts shown in fixed boxes must fit them. The walkthrough dialog lays a
// level's walkthrough out at size 32 in a 320 x 220 box. A tip is laid out at
// size 28 in a box 215 wide beside its bubble, so every tip of every level is
// bought in the running game and its text box must lie on the bubble's paper
// (the light inside of the picture, not its outline or the transparent margin)
// and the bubble must keep clear of the level's countdown, on the narrowest,
// the design and the widest screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "GameScene.h"
#include "engine/Engine.h"
#include "engine/render/TextRasterizer.h"
#include "hosts/driver/GameDriver.h"
#include "picture_geometry.h"

namespace {

using namespace geometry;

TEST(TextsFit, EveryWalkthroughFitsItsBox) {
    const std::string assets = HP_ASSET_DIR;
    eng::FileUtils::shared().setSearchPaths({assets});
    for (const char* tableFile : {"zh_Language.plist", "en_Language.plist"}) {
        eng::Dictionary* table = eng::readPlistDictionary(assets + "/" + tableFile);
        ASSERT_NE(table, nullptr) << tableFile;
        eng::TextStyle style;
        style.fontPath = assets + "/fzktjt.ttf";
        style.hAlign = eng::TextHAlign::Center;
        style.pixelSize = 32;
        style.boxWidth = 320;
        int checked = 0;
        for (auto& [section, value] : *table) {
            auto* texts = dynamic_cast<eng::Dictionary*>(value.get());
            if (!texts || section == "Common") continue;
            const eng::String* text = texts->stringForKey("strategy_1");
            if (!text) continue;
            eng::RenderedText r = eng::TextRasterizer::shared().render(text->getString(), style);
            EXPECT_LE(r.lineCount * r.lineHeight, 220)
                << tableFile << " " << section << ",strategy_1 needs " << r.lineCount << " lines of "
                << r.lineHeight << " points: \"" << text->getString() << "\"";
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
    eng::AutoreleasePool::shared().drain();
}

const eng::Vec2 kTipButton{230, 590};

// Paper: opaque and light, so dark text reads on it.
bool onPaper(uint32_t argb) {
    const int a = argb >> 24, r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    return a >= 250 && std::min({r, g, b}) >= 200;
}

std::string describe(const eng::Node* label, const ScreenRect& r) {
    auto* text = dynamic_cast<const eng::LabelTTF*>(label);
    char buf[160];
    std::snprintf(buf, sizeof buf, "text box (%.0f,%.0f)-(%.0f,%.0f): \"", r.x0, r.y0, r.x1, r.y1);
    return buf + (text ? text->getString() : std::string()) + "\"";
}

void collectCountdown(eng::Node* node, std::vector<eng::Node*>& out) {
    for (auto& c : node->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(c.get());
        if (dynamic_cast<eng::LabelAtlas*>(c.get()) || (sprite && sprite->isFrameDisplayed("time_font.png")))
            out.push_back(c.get());
    }
}

// A window width and a language.
class TipsFit : public ::testing::TestWithParam<std::tuple<int, std::string>> {};

TEST_P(TipsFit, EveryTipLiesOnItsBubbleAndClearOfTheCountdown) {
    hp::DriverOptions options;
    options.width = std::get<0>(GetParam());
    options.language = std::get<1>(GetParam());
    options.render = false;
    hp::GameDriver driver(options);
    driver.hostCall("addShareScore", 100000);
    int checked = 0;
    for (int tag = 1; tag <= 24; ++tag) {
        SCOPED_TRACE("tag " + std::to_string(tag) + ", window width " + std::to_string(options.width) + ", " +
                     options.language);
        driver.gotoTag(tag);
        driver.wait(0.2);
        auto* level = dynamic_cast<GameScene*>(driver.content());
        ASSERT_NE(level, nullptr);
        // Every tip the level sells, then the free one.
        const int tips = static_cast<int>(level->getMessages()->count()) + 1;
        for (int i = 0; i < tips; ++i) {
            driver.tap(kTipButton);
            driver.wait(1.0);
            auto bubbles = driver.findNodesShowingFrame("tip-1.png");
            ASSERT_EQ(bubbles.size(), 1u) << "tip " << i + 1 << " not shown";
            auto* bubble = static_cast<eng::Sprite*>(bubbles[0]);
            const eng::Node* label = nullptr;
            for (auto& c : bubble->getParent()->getChildren())
                if (dynamic_cast<eng::LabelTTF*>(c.get())) label = c.get();
            ASSERT_NE(label, nullptr);
            const ScreenRect text = boxOf(label);
            int off = 0;
            for (double y = text.y0 + 0.5; y < text.y1; y += 1)
                for (double x = text.x0 + 0.5; x < text.x1; x += 1)
                    off +=
                        !onPaper(texelUnder(bubble, eng::Vec2(static_cast<float>(x), static_cast<float>(y))));
            EXPECT_EQ(off, 0) << "points of the " << describe(label, text) << " off the bubble's paper";

            std::vector<eng::Node*> countdown;
            collectCountdown(level, countdown);
            const ScreenRect solid = solidOf(bubble);
            for (eng::Node* part : countdown) {
                auto* picture = dynamic_cast<eng::Sprite*>(part);
                const ScreenRect r =
                    dynamic_cast<eng::LabelAtlas*>(part) || !picture ? boxOf(part) : solidOf(picture);
                EXPECT_FALSE(solid.meets(r)) << "the bubble (" << solid.y0 << " to " << solid.y1
                                             << ") covers the countdown (" << r.y0 << " to " << r.y1 << ")";
            }
            ++checked;
            driver.wait(4.1);  // the tip is gone after 5 s
        }
    }
    EXPECT_GE(checked, 24 * 3);
}

// 16:9, the design screen, 21:9 at the fixed height of 640 points; both languages.
INSTANTIATE_TEST_SUITE_P(Screens, TipsFit,
                         ::testing::Combine(::testing::Values(1138, 1340, 1493),
                                            ::testing::Values(std::string("zh"), std::string("en"))));

}  // namespace
