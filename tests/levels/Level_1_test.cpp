// Tag 2, the spinning dial: a tap stops it; inside the band the arrow hits,
// outside it misses, and the third miss loses.
#include "levels/Level_1.h"

#include <cmath>
#include <string>
#include <vector>

#include "level_fixture.h"

namespace {

const eng::Vec2 kCentre{670, 320};
const eng::Vec2 kAnywhere{670, 200};
// Where the girl of the background stands, seen from the dial's centre:
// degrees clockwise from twelve.
constexpr float kGirlBearing = 143.6f;

class DialTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    void start() {
        level = play<Level_1>(2);
        ASSERT_NE(level, nullptr);
        dial = level->pieces().dial;
    }
    // Lets the dial turn (3 degrees a frame) until its rotation truncates to
    // degrees; false when that angle is skipped.
    bool turnTo(int degrees) {
        for (int n = 0; n < 400; ++n) {
            int now = static_cast<int>(dial->getRotation());
            if (now == degrees) return true;
            if (now > degrees) return false;
            driver->step();
        }
        return false;
    }
    eng::Vec2 arrowTip() const { return dial->convertToWorldSpace(level->pieces().pointer->getPosition()); }
    void miss() {
        driver->tap(kAnywhere);  // just after a (re)start the dial is far from the band
        ASSERT_FALSE(Level_1::isHitAngle(dial->getRotation()));
    }

    Level_1* level = nullptr;
    eng::Sprite* dial = nullptr;
};

TEST_F(DialTest, StoppingTheArrowOnTheGirlWinsAsTheWalkthroughSays) {
    // The dial turns once every 2 s.
    float before = dial->getRotation();
    driver->wait(0.5);
    EXPECT_NEAR(dial->getRotation() - before, 90.0f, 0.01f);

    ASSERT_TRUE(turnTo(360 + 132));
    eng::Vec2 d = arrowTip() - kCentre;
    float bearing = std::atan2(d.x, d.y) * 180.0f / static_cast<float>(M_PI);
    EXPECT_NEAR(bearing, kGirlBearing, 10.0f) << "the arrow points at the girl";

    driver->tap(kAnywhere);
    EXPECT_EQ(effects("zhuan_click.mp3"), 1);
    EXPECT_EQ(level->pieces().misses, 0);
    EXPECT_EQ(level->getChildByTag(Level_1::kHeartTag)->getPosition(), arrowTip());
    float stopped = dial->getRotation();
    driver->wait(0.5);
    EXPECT_FLOAT_EQ(dial->getRotation(), stopped);
    EXPECT_TRUE(level->pieces().pointer->isFrameDisplayed("up_3.png"));
    EXPECT_EQ(effects("common_cheer.mp3"), 1);

    driver->tap(kAnywhere);  // the level is decided: touches are refused
    EXPECT_EQ(effects("zhuan_click.mp3"), 0);
    // 0.48 s of arrow, 0.8333334 + 1.5 + 0.5 + 0.5 + 0.6 s of shine, then 0.4 s.
    driver->wait(4.2);
    EXPECT_EQ(won(level), 0);
    driver->wait(0.15);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
    EXPECT_EQ(level->pieces().chancesLabel->getString(), "3");
}

TEST_F(DialTest, TheBandIs124To142InclusiveAfterTruncationAndReduction) {
    // Reached by letting the dial turn: rotations run in steps of 3 degrees.
    struct Turned {
        int degrees;
        bool hit;
    } turned[] = {{123, false}, {126, true}, {141, true}, {144, false}, {483, false}, {486, true}};
    for (const auto& c : turned) {
        start();
        ASSERT_TRUE(turnTo(c.degrees)) << c.degrees;
        driver->tap(kAnywhere);
        EXPECT_EQ(level->pieces().misses, c.hit ? 0 : 1) << c.degrees;
    }
    // The exact edges fall between frames; the dial is set just before the tap.
    struct Set {
        float rotation;
        bool hit;
    } set[] = {{124.0f, true},  {142.0f, true},   {142.99f, true},
               {143.0f, false}, {123.99f, false}, {484.9f, true}};
    for (const auto& c : set) {
        start();
        dial->setRotation(c.rotation);
        driver->tap(kAnywhere);
        EXPECT_EQ(level->pieces().misses, c.hit ? 0 : 1) << c.rotation;
    }
}

TEST_F(DialTest, TapsDuringThePauseAfterAMissAreRefused) {
    miss();
    float stopped = dial->getRotation();
    for (double t : {0.2, 0.4}) {
        driver->wait(t);
        driver->tap(kAnywhere);
        EXPECT_EQ(level->pieces().misses, 1);
        EXPECT_FLOAT_EQ(dial->getRotation(), stopped);
    }
    driver->wait(0.3);  // 0.8 s after the miss the dial turns again
    EXPECT_GT(dial->getRotation(), stopped);
    miss();
    EXPECT_EQ(level->pieces().misses, 2);
}

TEST_F(DialTest, TheThirdMissLosesAndTheLabelCountsDown) {
    eng::LabelTTF* chances = level->pieces().chancesLabel;
    EXPECT_EQ(chances->getString(), "3");
    miss();
    EXPECT_EQ(chances->getString(), "2");
    EXPECT_EQ(chances->numberOfRunningActions(), 0u);
    driver->wait(0.9);
    miss();
    EXPECT_EQ(chances->getString(), "1");
    EXPECT_EQ(chances->numberOfRunningActions(), 1u);  // the last chance pulses
    driver->wait(0.9);
    miss();
    EXPECT_EQ(chances->getString(), "0");
    EXPECT_EQ(chances->numberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(chances->getScale(), 1.0f);
    EXPECT_FALSE(level->getIsTouchAvailable());

    driver->wait(1.3);
    EXPECT_EQ(lost(level), 0);
    driver->wait(0.2);  // 1.2 s, then 0.2 s more
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(won(level), 0);
    driver->tap(kAnywhere);
    EXPECT_EQ(level->pieces().misses, 3);
}

// Deciding with one chance left re-starts the pulse of the label; started on
// top of the running one, the two would compound and the label grow.
TEST_F(DialTest, AHitOnTheLastChanceKeepsTheLabelPulsingWithinItsSize) {
    miss();
    driver->wait(0.9);
    miss();
    driver->wait(1.1);  // half-way through a pulse
    dial->setRotation(130);
    driver->tap(kAnywhere);
    ASSERT_EQ(level->pieces().misses, 2);
    eng::LabelTTF* chances = level->pieces().chancesLabel;
    EXPECT_EQ(chances->getString(), "1");
    EXPECT_EQ(chances->numberOfRunningActions(), 1u);
    float biggest = 0;
    for (int i = 0; i < 180; ++i) {
        driver->step();
        biggest = std::max(biggest, chances->getScale());
    }
    EXPECT_LE(biggest, 1.7f + 1e-3f);
    EXPECT_GE(biggest, 1.6f);
    driver->wait(2.0);
    EXPECT_EQ(won(level), 1);
}

// The count is a label of its own drawn in the gap its caption leaves; in a
// language whose words are wider on one side the gap moves, and a count left
// at the Chinese place sat on the English "Only".
class ChancesCaptionTest : public ::testing::TestWithParam<const char*> {};

// The middle of the widest run of empty pixel columns inside the label's text.
float gapCentreOnScreen(eng::LabelTTF* label) {
    const eng::Image& image = label->getTexture()->getImage();
    std::vector<bool> inked(static_cast<std::size_t>(image.width), false);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if ((image.pixels[static_cast<std::size_t>(y) * image.width + x] >> 24) > 0) inked[x] = true;
    int bestFrom = 0, bestLength = 0;
    for (int x = 0; x < image.width;) {
        if (inked[x]) {
            ++x;
            continue;
        }
        int end = x;
        while (end < image.width && !inked[end]) ++end;
        if (x > 0 && end < image.width && end - x > bestLength) bestFrom = x, bestLength = end - x;
        x = end;
    }
    const float left = label->getPositionX() - image.width / 2.0f;
    return left + bestFrom + bestLength / 2.0f;
}

TEST_P(ChancesCaptionTest, TheCountStandsInTheMiddleOfItsGap) {
    hp::DriverOptions options;
    options.render = false;
    options.language = GetParam();
    hp::GameDriver driver(options);
    driver.gotoTag(2);
    auto* level = dynamic_cast<Level_1*>(driver.content());
    ASSERT_NE(level, nullptr);
    eng::LabelTTF* count = level->pieces().chancesLabel;
    eng::LabelTTF* caption = nullptr;
    for (auto& child : level->getChildren()) {
        auto* label = dynamic_cast<eng::LabelTTF*>(child.get());
        if (label && label != count && label->getString().find("  ") != std::string::npos) caption = label;
    }
    ASSERT_NE(caption, nullptr);
    EXPECT_NEAR(count->getPositionX(), gapCentreOnScreen(caption), 3.0f) << caption->getString();
    if (std::string(GetParam()) == "zh") {
        EXPECT_EQ(count->getPosition(), kCentre + eng::Vec2(-340, 200));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ChancesCaptionTest, ::testing::Values("zh", "en"));

}  // namespace
