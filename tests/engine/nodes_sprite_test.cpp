// Sprites, colour layers and atlases drawn through the CPU renderer.
#include <filesystem>

#include "EngineFixture.h"
#include "nodes_test_support.h"
#include "platform_test_support.h"

using namespace eng;
using nodetest::Px;

namespace {

// The texture and the expected corners use the same constants, so the two cannot drift apart.
const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

// 4x4 texels: red, green over blue, white (quadrants, top row first).
Texture2D* quadrants() {
    return nodetest::makeTexture(4, 4, [](int x, int y) {
        if (y < 2) return x < 2 ? kRed : kGreen;
        return x < 2 ? kBlue : kWhite;
    });
}

// Px lists alpha first. At full alpha, premultiplied and plain colours are equal, so the channels
// are copied as they are.
Px opaque(Color4B c) {
    return {255, c.r, c.g, c.b};
}

}  // namespace

TEST_F(EngineTest, SpriteTransformsLandTexelsWhereExpected) {
    // The four colours are the corners as seen on the screen after the transform, not as stored in
    // the texture.
    struct Case {
        const char* name;
        float rotation;
        bool flipX, flipY;
        Color4B topLeft, topRight, bottomLeft, bottomRight;  // on screen
    };
    // A clockwise quarter turn moves each corner on by one: blue from the bottom left to the top
    // left, red from there to the top right. The combined case fixes the order: flipping first and
    // then turning gives white, green over blue, red, while turning first would give red, blue
    // over green, white.
    const Case cases[] = {
        {"plain", 0, false, false, kRed, kGreen, kBlue, kWhite},
        {"flipX", 0, true, false, kGreen, kRed, kWhite, kBlue},
        {"flipY", 0, false, true, kBlue, kWhite, kRed, kGreen},
        {"rotated 90 clockwise", 90, false, false, kBlue, kRed, kWhite, kGreen},
        {"flipX then rotated", 90, true, false, kWhite, kGreen, kBlue, kRed},
        {"rotated 180", 180, false, false, kWhite, kBlue, kGreen, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        Sprite* s = Sprite::createWithTexture(quadrants());
        s->setPosition(10, 10);
        s->setScale(2);  // 8x8 pixels over 6..14
        s->setRotation(c.rotation);
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        root->addChild(s);
        nodetest::Frame f = nodetest::render(root, 20, 20);
        // Rows count from the top: row 7 is world y 12.5, row 12 is world y 7.5.
        EXPECT_TRUE(nodetest::near(f.at(7, 7), opaque(c.topLeft), 2));
        // The sampled pixels lie well inside their quadrants, which are 4 pixels wide, so
        // filtering at the seams does not reach them.
        EXPECT_TRUE(nodetest::near(f.at(12, 7), opaque(c.topRight), 2));
        EXPECT_TRUE(nodetest::near(f.at(7, 12), opaque(c.bottomLeft), 2));
        EXPECT_TRUE(nodetest::near(f.at(12, 12), opaque(c.bottomRight), 2));
        // Nothing beyond the scaled box (the pixels right at its edges may
        // carry some filtering when the sprite is rotated).
        EXPECT_EQ(f.at(4, 10).a, 0);
        EXPECT_EQ(f.at(15, 10).a, 0);
        EXPECT_EQ(f.at(10, 4).a, 0);
        EXPECT_EQ(f.at(10, 15).a, 0);
    }
}

TEST_F(EngineTest, SpriteTintAndOpacityMultiplyTheTexels) {
    Node* root = Node::create();
    Sprite* s = Sprite::createWithTexture(quadrants());
    s->setPosition(10, 10);
    // Each quadrant is now 4 wide and 2 high: rows 8 and 9 show red and green, rows 10 and 11 blue
    // and white.
    s->setScale(2, 1);  // 8 wide, 4 high: rows 8..11
    s->setColor(Color3B(255, 128, 0));
    // 128 of 255 is about one half. White's green channel, for example, is 255 x 128/255 = 128
    // after the tint and 64 after the opacity.
    s->setOpacity(128);
    root->addChild(s);
    nodetest::Frame f = nodetest::render(root, 20, 20);
    // Premultiplied: each channel is colour x tint x 0.5.
    EXPECT_TRUE(nodetest::near(f.at(7, 9), Px{128, 128, 0, 0}, 2));     // red
    EXPECT_TRUE(nodetest::near(f.at(12, 9), Px{128, 0, 64, 0}, 2));     // green
    EXPECT_TRUE(nodetest::near(f.at(7, 10), Px{128, 0, 0, 0}, 2));      // blue tinted away
    EXPECT_TRUE(nodetest::near(f.at(12, 10), Px{128, 128, 64, 0}, 2));  // white
    // The sprite is not rotated, so the rows directly above and below it must be fully empty.
    EXPECT_EQ(f.at(10, 7).a, 0);
    EXPECT_EQ(f.at(10, 12).a, 0);
}

TEST_F(EngineTest, ColourLayerUnderASpriteBatch) {
    Node* root = Node::create();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 20, 20);
    root->addChild(layer, 0);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(quadrants());
    // The higher order puts the batch above the layer; the other way round the opaque layer would
    // hide the sprite.
    root->addChild(batch, 1);
    // The sprite takes the batch's own texture. Another call to quadrants() would make a separate
    // one with the same texels.
    Sprite* s = Sprite::createWithTexture(batch->getTexture());
    s->setPosition(4, 4);
    batch->addChild(s);
    nodetest::Frame f = nodetest::render(root, 20, 20);
    // Unscaled and centred on (4, 4), the sprite covers 2 to 6 in world units, which is rows 14 to
    // 17 of the 20-row frame.
    EXPECT_TRUE(nodetest::near(f.at(2, 14), opaque(kRed), 2));    // sprite's top-left texel
    EXPECT_TRUE(nodetest::near(f.at(5, 17), opaque(kWhite), 2));  // its bottom right
    EXPECT_TRUE(nodetest::near(f.at(15, 5), opaque(kBlue), 0));   // the layer elsewhere
}

TEST_F(EngineTest, MissingSpriteFrameIsLoggedAndDrawsNothing) {
    testsupport::LogCapture log;
    Sprite* s = Sprite::createWithSpriteFrameName("nodes_no_such_frame.png");
    // An unknown frame name still gives a sprite, so code that goes on to place and add it keeps
    // working.
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(log.hasError("nodes_no_such_frame.png"));
    s->setPosition(5, 5);
    scene->addChild(s);
    // The empty sprite also has to get through ordinary frames in a running scene, not just a
    // single off-screen draw.
    frames(2);
    nodetest::Frame f = nodetest::render(s, 10, 10);
    for (uint32_t p : f.pixels) EXPECT_EQ(p, 0u);
}

TEST_F(EngineTest, AtlasFramesOutsideTheirImageAreRefused) {
    testsupport::TempDir dir;
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(nodetest::solidTexture(8, 8, kRed)->getImage(), png));
    {
        // The inner scope closes the stream, so the whole picture is on disk before the atlas
        // loader reads it.
        std::ofstream out(dir.file("nodes_tiny.png"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // Builds the plist entry of one frame from its name and its rectangle in texels.
    auto frame = [](const char* name, int x, int y, int w, int h) {
        return std::string("<key>") + name + "</key><dict><key>x</key><integer>" + std::to_string(x) +
               "</integer><key>y</key><integer>" + std::to_string(y) + "</integer><key>width</key><integer>" +
               std::to_string(w) + "</integer><key>height</key><integer>" + std::to_string(h) +
               "</integer></dict>";
    };
    testsupport::writeText(dir.file("nodes_tiny.plist"),
                           "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
                               frame("inside.png", 0, 0, 8, 8) + frame("too_wide.png", 4, 0, 5, 2) +
                               frame("negative.png", -1, 0, 2, 2) + "</dict></dict></plist>");
    // The search paths are shared by all tests, so they are saved here and restored as soon as the
    // atlas is loaded.
    auto paths = FileUtils::shared().getSearchPaths();
    FileUtils::shared().addSearchPath(dir.path());
    testsupport::LogCapture log;
    // Loading succeeds as a whole even though two frames are refused: a bad entry costs only
    // itself.
    EXPECT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("nodes_tiny.plist"));
    FileUtils::shared().setSearchPaths(paths);
    EXPECT_NE(SpriteFrameCache::shared().findFrame("inside.png"), nullptr);
    // The image is 8 wide and this frame would end at 4 + 5 = 9. The first frame ends exactly at 8
    // and is kept, so touching the edge is allowed.
    EXPECT_EQ(SpriteFrameCache::shared().findFrame("too_wide.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::shared().findFrame("negative.png"), nullptr);
    EXPECT_TRUE(log.hasError("too_wide.png"));
    EXPECT_TRUE(log.hasError("negative.png"));
    // The caches outlive the test. The frames go first, so that they no longer refer to the
    // texture when unused ones are cleared.
    SpriteFrameCache::shared().removeSpriteFramesFromFile("nodes_tiny.plist");
    TextureCache::shared().removeUnusedTextures();
}
