// Text labels and number labels.
#include <filesystem>

#include "EngineFixture.h"
#include "nodes_test_support.h"
#include "platform_test_support.h"

using namespace eng;

namespace {

// The folder is added to the search paths so that labels can name the font by its bare file name;
// the two together form the path that the tests probe before they run.
const char* kFontDir = "/usr/share/fonts/truetype/droid";
const char* kFont = "DroidSansFallbackFull.ttf";

// FileUtils is shared by the whole process, so the search paths are saved before the font folder
// is added and put back afterwards. Otherwise later tests would look up files in that folder too.
class LabelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        paths_ = FileUtils::shared().getSearchPaths();
        FileUtils::shared().addSearchPath(kFontDir);
    }
    void TearDown() override {
        FileUtils::shared().setSearchPaths(paths_);
        EngineTest::TearDown();
    }
    std::vector<std::string> paths_;
};

// Horizontal extent of the inked columns. The start values are inverted, so the first add() sets
// both ends, and a maxX still below 0 means that no ink was found.
struct Ink {
    int minX = 1 << 30, maxX = -1;
    void add(int x) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    // Column maxX covers the space up to maxX + 1, hence the added 1: ink in columns 10 to 19 has
    // its middle at 15 and a width of 10.
    double mid() const { return (minX + maxX + 1) / 2.0; }
    int width() const { return maxX - minX + 1; }
};

}  // namespace

TEST_F(LabelTest, TwoLinesCentredInABox) {
    if (!std::filesystem::exists(std::string(kFontDir) + "/" + kFont)) GTEST_SKIP() << "font not installed";
    LabelTTF* label =
        LabelTTF::create("Hi\nHello", kFont, 20, Size(120, 80), TextHAlign::Center, TextVAlign::Center);
    label->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(label->getContentSize(), Size(120, 80));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getLineCount(), 2);
    // The anchor is the middle of the label, so this position lays the 120x80 box exactly over the
    // frame, and frame coordinates are box coordinates.
    label->setPosition(60, 40);
    nodetest::Frame f = nodetest::render(label, 120, 80);

    // Rows with ink form two runs, one per line.
    std::vector<Ink> lines;
    int firstRow = -1, lastRow = -1;
    bool inLine = false;
    for (int row = 0; row < 80; ++row) {
        Ink ink;
        for (int x = 0; x < 120; ++x) {
            nodetest::Px p = f.at(x, row);
            // Faint edge pixels are left out. Colours come back premultiplied, so pure red text
            // has red equal to alpha at each counted pixel.
            if (p.a > 64) {
                ink.add(x);
                EXPECT_EQ(p.g, 0);
                EXPECT_EQ(p.b, 0);
                EXPECT_EQ(p.r, p.a);
            }
        }
        if (ink.maxX >= 0) {
            // The first inked row after an empty one opens a new line. The gap under the dot of
            // the "i" does not split "Hi", because the "H" beside it has ink in those rows.
            if (!inLine) lines.emplace_back();
            lines.back().add(ink.minX);
            lines.back().add(ink.maxX);
            if (firstRow < 0) firstRow = row;
            lastRow = row;
        }
        inLine = ink.maxX >= 0;
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].mid(), 60, 2.5);
    EXPECT_NEAR(lines[1].mid(), 60, 2.5);
    // Rows are scanned from the top, so this also shows that "Hi" is drawn above "Hello".
    EXPECT_LT(lines[0].width(), lines[1].width());
    // Vertically centred too (the ink sits a little high of the line boxes).
    EXPECT_NEAR((firstRow + lastRow + 1) / 2.0, 40, 6);

    // New text: rendered again, still the box's size.
    label->setString("Hello");
    EXPECT_EQ(label->getLineCount(), 1);
    EXPECT_EQ(label->getContentSize(), Size(120, 80));
}

TEST_F(LabelTest, WithoutABoxTheLabelTakesTheTextSize) {
    if (!std::filesystem::exists(std::string(kFontDir) + "/" + kFont)) GTEST_SKIP() << "font not installed";
    LabelTTF* label = LabelTTF::create("88", kFont, 30);
    Size one = label->getContentSize();
    EXPECT_GT(one.width, 10);
    EXPECT_GT(one.height, 20);
    label->setString("8888");
    // Twice the digits should be about twice as wide; 1.6 leaves room for padding and rounding.
    // The same slack serves the doubled font size below.
    EXPECT_GT(label->getContentSize().width, one.width * 1.6f);
    label->setFontSize(60);
    EXPECT_GT(label->getContentSize().height, one.height * 1.6f);
}

TEST_F(LabelTest, MissingFontIsLoggedAndDrawsNothing) {
    testsupport::LogCapture log;
    LabelTTF* label = LabelTTF::create("text", "nodes_no_such_font.ttf", 20, Size(50, 20), TextHAlign::Left);
    // A missing font still yields a usable label of the requested box size, so callers get an
    // object and a log entry rather than null.
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(log.hasError("nodes_no_such_font.ttf"));
    EXPECT_EQ(label->getContentSize(), Size(50, 20));
    label->setPosition(25, 10);
    nodetest::Frame f = nodetest::render(label, 50, 20);
    for (uint32_t p : f.pixels) EXPECT_EQ(p, 0u);
}

TEST_F(EngineTest, NumberLabelDrawsOneCellPerCharacter) {
    // Digits 0..9 of 3x5 texels after a 2-texel margin; digit d is grey 20 * (d + 1).
    Texture2D* texture = nodetest::makeTexture(32, 5, [](int x, int) {
        if (x < 2) return Color4B(255, 0, 0, 255);
        auto v = static_cast<uint8_t>(20 * ((x - 2) / 3 + 1));
        return Color4B(v, v, v, 255);
    });
    // The frame starts at x = 2, past the red margin. A label that ignored the frame's origin
    // would show red or shifted greys.
    SpriteFrameCache::shared().addSpriteFrame(SpriteFrame::create(texture, Rect(2, 0, 30, 5)),
                                              "nodes_digits.png");
    // The cell is the character's distance from '0': '9' is cell 9 with grey 20 * 10 = 200, and
    // '7' gives 160. ':' follows '9', so it would be cell 10, which starts at texel 30, just past
    // the 30-wide frame.
    LabelAtlas* label = LabelAtlas::create("90:7", "nodes_digits.png", 3, 5, '0');
    EXPECT_EQ(label->getContentSize(), Size(12, 5));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0));
    nodetest::Frame f = nodetest::render(label, 12, 5);
    const int want[] = {200, 20, -1, 160};  // -1: ':' is not in the atlas
    // All three columns of a cell are compared, so even a shift by one texel shows up.
    for (int cell = 0; cell < 4; ++cell) {
        for (int dx = 0; dx < 3; ++dx) {
            nodetest::Px p = f.at(cell * 3 + dx, 2);
            if (want[cell] < 0) {
                EXPECT_EQ(p.a, 0) << "cell " << cell;
            } else {
                EXPECT_TRUE(nodetest::near(p, nodetest::Px{255, want[cell], want[cell], want[cell]}, 1))
                    << "cell " << cell;
            }
        }
    }
    label->setString("12345");
    EXPECT_EQ(label->getString(), "12345");
    EXPECT_EQ(label->getContentSize(), Size(15, 5));
}

TEST_F(EngineTest, NumberLabelWithoutItsImageDrawsNothing) {
    testsupport::LogCapture log;
    LabelAtlas* label = LabelAtlas::create("12", "nodes_missing_digits.png", 25, 40, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(log.hasError("nodes_missing_digits.png"));
    // The size comes from the text and the cell size, 2 x 25 by 40, and needs no image.
    EXPECT_EQ(label->getContentSize(), Size(50, 40));
    nodetest::Frame f = nodetest::render(label, 50, 40);
    for (uint32_t p : f.pixels) EXPECT_EQ(p, 0u);
}
