// Texts shown in fixed boxes must fit them: the walkthrough dialog lays a
// level's walkthrough out at size 32 in a 320 x 220 box, and the tip holder a
// tip at size 28 in a box 215 wide beside a 1.3-times-wide tip frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/render/TextRasterizer.h"

namespace {

struct Box {
    const char* key;
    float fontSize;
    int width;
    int height;
};

TEST(TextsFit, EveryWalkthroughAndTipFitsItsBox) {
    const std::string assets = HP_ASSET_DIR;
    eng::FileUtils::shared().setSearchPaths({assets});
    for (const char* tableFile : {"zh_Language.plist", "en_Language.plist"}) {
        eng::Dictionary* table = eng::readPlistDictionary(assets + "/" + tableFile);
        ASSERT_NE(table, nullptr) << tableFile;
        const Box boxes[] = {
            {"strategy_1", 32, 320, 220}, {"prompt_1", 28, 215, 150}, {"prompt_2", 28, 215, 150}};
        eng::TextStyle style;
        style.fontPath = assets + "/fzktjt.ttf";
        style.hAlign = eng::TextHAlign::Center;
        int checked = 0;
        for (auto& [section, value] : *table) {
            auto* texts = dynamic_cast<eng::Dictionary*>(value.get());
            if (!texts || section == "Common") continue;
            for (const Box& box : boxes) {
                const eng::String* text = texts->stringForKey(box.key);
                if (!text) continue;
                style.pixelSize = box.fontSize;
                style.boxWidth = box.width;
                eng::RenderedText r = eng::TextRasterizer::shared().render(text->getString(), style);
                EXPECT_LE(r.lineCount * r.lineHeight, box.height)
                    << tableFile << " " << section << "," << box.key << " needs " << r.lineCount
                    << " lines of " << r.lineHeight << " points in a box " << box.height << " high: \""
                    << text->getString() << "\"";
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);
    }
    eng::AutoreleasePool::shared().drain();
}

}  // namespace
