// Off-screen pictures saved as PNG files.
#include "EngineFixture.h"
#include "nodes_test_support.h"
#include "platform_test_support.h"

using namespace eng;

namespace {

// Gives each test a small scene, a renderer of its own and a temporary writable folder, so that
// saved pictures never land in the real one.
class RenderTextureTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Frame, design and renderer sizes agree, so one point is one pixel and the framebuffer
        // can be compared with a 48x32 render texture index by index.
        director->setFrameSize(48, 32);
        director->setDesignResolutionSize(48, 32, ResolutionPolicy::FixedHeight);
        screen.resize(48, 32, 1.0f);
        director->setRenderer(&screen);
        oldWritable_ = FileUtils::shared().getWritablePath();
        ASSERT_TRUE(FileUtils::shared().setWritablePath(dir.path()));

        scene->addChild(LayerColor::create(Color4B(20, 40, 60, 255), 48, 32));
        // Varying colour and alpha under a rotation yield blended and filtered pixels, which a
        // flat picture would not test.
        Sprite* s = Sprite::createWithTexture(nodetest::makeTexture(8, 8, [](int x, int y) {
            return Color4B(uint8_t(x * 30), uint8_t(y * 30), 200, uint8_t(128 + x * 10));
        }));
        s->setPosition(20, 12);
        s->setRotation(30);
        scene->addChild(s);
    }
    void TearDown() override {
        // The renderer is a member of this fixture, so the director has to let go of it before the
        // fixture is destroyed.
        director->setRenderer(nullptr);
        FileUtils::shared().setWritablePath(oldWritable_);
        EngineTest::TearDown();
    }

    testsupport::TempDir dir;
    PixmanRenderer screen;
    std::string oldWritable_;
};

}  // namespace

TEST_F(RenderTextureTest, SavedPictureEqualsTheFramebuffer) {
    // This frame fills the screen's framebuffer, the reference for the off-screen picture.
    frames(1);
    RenderTexture* rt = RenderTexture::create(48, 32);
    ASSERT_NE(rt, nullptr);
    rt->renderScene(scene);
    ASSERT_TRUE(rt->saveToFile("nodes_shot.png"));
    ImageResult back = decodePngFile(dir.file("nodes_shot.png"));
    ASSERT_TRUE(back.ok()) << back.error;
    ASSERT_EQ(back.image.width, 48);
    ASSERT_EQ(back.image.height, 32);
    // This is a bare pointer without a length; the size checks above keep the loop within its
    // 48x32 pixels.
    const uint32_t* fb = screen.framebuffer();
    for (size_t i = 0; i < back.image.pixels.size(); ++i)
        ASSERT_TRUE(nodetest::near(nodetest::unpack(back.image.pixels[i]), nodetest::unpack(fb[i]), 1))
            << "pixel " << i;

    // Another pass that draws nothing keeps the picture as it was.
    const auto before = rt->getImage().pixels;
    rt->begin();
    rt->end();
    EXPECT_EQ(rt->getImage().pixels, before);
    // Saving again replaces the file.
    rt->clear(Color4B(0, 0, 0, 0));
    ASSERT_TRUE(rt->saveToFile("nodes_shot.png"));
    back = decodePngFile(dir.file("nodes_shot.png"));
    ASSERT_TRUE(back.ok());
    // The corner held the opaque background in the first file, so an alpha of 0 proves that the
    // second save took its place.
    EXPECT_EQ(nodetest::unpack(back.image.pixels[0]).a, 0);
}

TEST_F(RenderTextureTest, BadNamesAndSizesAreRefused) {
    testsupport::LogCapture log;
    RenderTexture* rt = RenderTexture::create(8, 8);
    ASSERT_NE(rt, nullptr);
    // Only a plain file name is accepted. Each of the four refusals must also be logged, hence the
    // count below.
    for (const char* name : {"", "../escape.png", "sub/dir.png", ".."}) {
        EXPECT_FALSE(rt->saveToFile(name)) << name;
    }
    EXPECT_GE(log.errorCount(), 4u);
    // A writable directory that went away: reported, not claimed as saved.
    std::filesystem::remove_all(dir.path());
    EXPECT_FALSE(rt->saveToFile("nodes_gone.png"));
    // A zero, negative or oversized side yields null, so callers must check the result of
    // create().
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    EXPECT_EQ(RenderTexture::create(100000, 10), nullptr);
}
