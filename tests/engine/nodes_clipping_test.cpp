// Content shown through a stencil with soft edges.
#include "EngineFixture.h"
#include "nodes_test_support.h"

using namespace eng;

namespace {

constexpr int kW = 21, kH = 6;

// A white stencil whose alpha rises from 0 at column 0 to 1 at column 20.
Sprite* rampStencil() {
    Sprite* s = Sprite::createWithTexture(nodetest::makeTexture(
        kW, kH, [](int x, int) { return Color4B(255, 255, 255, static_cast<uint8_t>(x * 255 / (kW - 1))); }));
    s->setAnchorPoint(Vec2());
    return s;
}

ClippingNode* clippedRed(float threshold, bool inverted) {
    ClippingNode* clip = ClippingNode::create(rampStencil());
    if (threshold >= 0) clip->setAlphaThreshold(threshold);
    clip->setInverted(inverted);
    clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), kW, kH));
    return clip;
}

}  // namespace

TEST_F(EngineTest, ClippingShowsContentWhereStencilAlphaExceedsThreshold) {
    struct Case {
        float threshold;  // < 0: the default
        bool inverted;
        int firstShown, lastShown;    // columns that must show the content
        int firstHidden, lastHidden;  // columns that must stay empty
    };
    const Case cases[] = {
        // Alpha of column x is x / 20; 0.4 sits at column 8.
        {0.4f, false, 10, 20, 0, 7},
        {0.4f, true, 0, 7, 10, 20},
        // The default lets every touched pixel through.
        {-1, false, 1, 20, 0, 0},
        {-1, true, 0, 0, 1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << (c.inverted ? " inverted" : ""));
        nodetest::Frame f = nodetest::render(clippedRed(c.threshold, c.inverted), kW, kH);
        for (int row = 0; row < kH; ++row) {
            for (int x = c.firstShown; x <= c.lastShown; ++x)
                EXPECT_TRUE(nodetest::near(f.at(x, row), nodetest::Px{255, 255, 0, 0}, 1)) << "column " << x;
            for (int x = c.firstHidden; x <= c.lastHidden; ++x)
                EXPECT_EQ(f.at(x, row).a, 0) << "column " << x;
        }
    }
}

TEST_F(EngineTest, ClippingStencilEntersWithTheNodeAndItsActionsRun) {
    ClippingNode* clip = ClippingNode::create(Node::create());
    clip->setAlphaThreshold(0.4f);
    RefPtr<Node> stencil = clip->getStencil();  // kept alive past its replacement below
    scene->addChild(clip);
    EXPECT_TRUE(stencil->isRunning());
    stencil->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
    frames(40);
    EXPECT_NEAR(stencil->getPositionX(), 10, 1e-3);

    // An empty stencil hides the content.
    clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 4, 4));
    nodetest::Frame f = nodetest::render(clip, 4, 4);
    for (uint32_t p : f.pixels) EXPECT_EQ(p, 0u);

    Node* other = Node::create();
    clip->setStencil(other);
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_TRUE(other->isRunning());
    clip->removeFromParent();
    EXPECT_FALSE(other->isRunning());
}
