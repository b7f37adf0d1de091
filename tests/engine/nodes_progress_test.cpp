// The radial and bar reveal of a progress node.
#include <cmath>

#include "EngineFixture.h"
#include "nodes_test_support.h"

using namespace eng;

namespace {

constexpr int kSide = 40;

// A white 40x40 sprite in a progress node filling a 40x40 frame.
ProgressTimer* whiteProgress() {
    Sprite* s = Sprite::createWithTexture(nodetest::solidTexture(kSide, kSide, Color4B(255, 255, 255, 255)));
    ProgressTimer* p = ProgressTimer::create(s);
    p->setPosition(kSide / 2.0f, kSide / 2.0f);
    return p;
}

// Degrees clockwise from 12 o'clock of a pixel centre around the frame centre.
double clockAngle(int x, int row) {
    double dx = x + 0.5 - kSide / 2.0, dy = kSide / 2.0 - (row + 0.5);
    double a = std::atan2(dx, dy) * 180.0 / M_PI;
    return a < 0 ? a + 360 : a;
}

}  // namespace

TEST_F(EngineTest, RadialProgressRevealsClockwiseFromTwelve) {
    struct Case {
        float percent;
        bool reverse;
    };
    for (Case c : {Case{0, false}, Case{37, false}, Case{100, false}, Case{37, true}}) {
        SCOPED_TRACE(testing::Message() << c.percent << "%" << (c.reverse ? " reversed" : ""));
        ProgressTimer* p = whiteProgress();
        p->setReverseDirection(c.reverse);
        p->setPercentage(c.percent);
        nodetest::Frame f = nodetest::render(p, kSide, kSide);
        const double sweep = 3.6 * c.percent;
        double covered = 0;
        int wrong = 0;
        for (int row = 0; row < kSide; ++row) {
            for (int x = 0; x < kSide; ++x) {
                double a = clockAngle(x, row);
                if (c.reverse) a = a == 0 ? 0 : 360 - a;
                const int alpha = f.at(x, row).a;
                covered += alpha / 255.0;
                // Pixels well inside or well outside the sector; the edges may blend.
                const double r = std::hypot(x + 0.5 - kSide / 2.0, row + 0.5 - kSide / 2.0);
                const double margin = r < 2 ? 360 : 4 * 180 / (M_PI * r) + 1;
                if (a < sweep - margin && alpha != 255) ++wrong;
                if (a > sweep + margin && a < 360 - margin && alpha != 0) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_NEAR(covered / (kSide * kSide), c.percent / 100.0, 0.02);
    }
}

TEST_F(EngineTest, ProgressAppliesItsOwnOpacityAndColourAndClampsPercent) {
    ProgressTimer* p = whiteProgress();
    p->setOpacity(128);
    p->setColor(Color3B(0, 255, 0));
    p->setPercentage(250);
    EXPECT_EQ(p->getPercentage(), 100);
    EXPECT_EQ(p->getContentSize(), Size(kSide, kSide));
    EXPECT_EQ(p->getAnchorPoint(), Vec2(0.5f, 0.5f));
    nodetest::Frame f = nodetest::render(p, kSide, kSide);
    EXPECT_TRUE(nodetest::near(f.at(5, 30), nodetest::Px{128, 0, 128, 0}, 2));
    p->setPercentage(-5);
    EXPECT_EQ(p->getPercentage(), 0);
    p->setPercentage(NAN);
    EXPECT_EQ(p->getPercentage(), 0);
}

TEST_F(EngineTest, BarProgressRevealsFromTheLeft) {
    ProgressTimer* p = whiteProgress();
    p->setType(ProgressTimer::Type::Bar);
    p->setPercentage(25);
    nodetest::Frame f = nodetest::render(p, kSide, kSide);
    EXPECT_EQ(f.at(5, 20).a, 255);
    EXPECT_EQ(f.at(12, 20).a, 0);
    p->setReverseDirection(true);
    f = nodetest::render(p, kSide, kSide);
    EXPECT_EQ(f.at(5, 20).a, 0);
    EXPECT_EQ(f.at(35, 20).a, 255);
}

TEST_F(EngineTest, ProgressActionFillsTheHeart) {
    ProgressTimer* p = whiteProgress();
    scene->addChild(p);
    p->runAction(ProgressFromTo::create(1.0f, 0, 100));
    frames(30);
    EXPECT_NEAR(p->getPercentage(), 50, 3);
    frames(40);
    EXPECT_EQ(p->getPercentage(), 100);
}

// A trimmed frame (its texels fill only the lower-left quarter of the picture)
// still sweeps about the centre of the whole picture: at 75 % the upper-left
// quarter stays hidden and the drawn lower-left quarter shows in full.
TEST_F(EngineTest, RadialProgressOfATrimmedFrameTurnsAboutThePictureCentre) {
    Texture2D* texels = nodetest::solidTexture(kSide / 2, kSide / 2, Color4B(255, 255, 255, 255));
    // Untrimmed 40x40, texels placed at the bottom left (offset from the top left).
    SpriteFrame* frame =
        SpriteFrame::create(texels, Rect(0, 0, kSide / 2, kSide / 2), Vec2(0, kSide / 2), Size(kSide, kSide));
    ProgressTimer* p = ProgressTimer::create(Sprite::createWithSpriteFrame(frame));
    p->setPosition(kSide / 2.0f, kSide / 2.0f);
    p->setPercentage(75);
    nodetest::Frame f = nodetest::render(p, kSide, kSide);
    int shown = 0;
    for (int row = kSide / 2; row < kSide; ++row)
        for (int x = 0; x < kSide / 2; ++x) shown += f.at(x, row).a == 255;
    EXPECT_EQ(shown, (kSide / 2) * (kSide / 2));
    p->setPercentage(50);
    f = nodetest::render(p, kSide, kSide);
    int hidden = 0;
    for (int row = kSide / 2; row < kSide; ++row)
        for (int x = 0; x < kSide / 2 - 1; ++x) hidden += f.at(x, row).a == 0;
    EXPECT_EQ(hidden, (kSide / 2 - 1) * (kSide / 2));
}
