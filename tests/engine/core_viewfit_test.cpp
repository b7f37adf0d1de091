// The view a window shows: 640 points high, as wide as the window's aspect
// allows, with bars only outside 16:9 to 21:9.
#include "EngineFixture.h"
#include "engine/core/ViewFit.h"

using namespace eng;

namespace {

struct FitCase {
    int w, h;
    ViewRect view;
};

TEST(ViewFit, FillsTheWindowBetweenTheAspectsAndBarsOutside) {
    const FitCase cases[] = {
        {1340, 640, {0, 0, 1340, 640}},     // the design size, 2.09
        {1600, 900, {0, 0, 1600, 900}},     // 16:9 exactly
        {2400, 1080, {0, 0, 2400, 1080}},   // 20:9
        {2520, 1080, {0, 0, 2520, 1080}},   // 21:9 exactly
        {1280, 1024, {0, 152, 1280, 720}},  // 5:4: 16:9 as wide as the window, bars above and below
        {800, 800, {0, 175, 800, 450}},
        {3440, 1080, {460, 0, 2520, 1080}},  // 32:9: 21:9 as high as the window, bars at the sides
        {0, 640, {}},
        {1340, 0, {}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(fitView(c.w, c.h, kPhoneAspects), c.view);
    }
    EXPECT_EQ(fitView(800, 800), (ViewRect{0, 0, 800, 800})) << "no limits: the whole window";
}

class DirectorViewTest : public EngineTest {
protected:
    void TearDown() override {
        director->setAspectRange({});
        EngineTest::TearDown();
    }
};

TEST_F(DirectorViewTest, PointsFollowTheViewAndWindowPixelsMapIntoIt) {
    director->setAspectRange(kPhoneAspects);
    const struct {
        int w, h;
        float pointsWide;
    } sizes[] = {
        {1600, 900, 1137.78f}, {2400, 1080, 1422.22f}, {1280, 1024, 1137.78f}, {3440, 1080, 1493.33f}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        director->setFrameSize(float(s.w), float(s.h));
        EXPECT_NEAR(director->getVisibleSize().width, s.pointsWide, 0.01);
        EXPECT_FLOAT_EQ(director->getVisibleSize().height, 640);
        const ViewRect v = director->getViewRect();
        // The view's corners are the visible area's corners; the bars lie outside it.
        const Vec2 topLeft = director->convertToGL(Vec2(float(v.x), float(v.y)));
        const Vec2 bottomRight = director->convertToGL(Vec2(float(v.x + v.width), float(v.y + v.height)));
        EXPECT_NEAR(topLeft.x, 0, 0.01);
        EXPECT_NEAR(topLeft.y, 640, 0.01);
        EXPECT_NEAR(bottomRight.x, s.pointsWide, 0.01);
        EXPECT_NEAR(bottomRight.y, 0, 0.01);
    }
}

}  // namespace
