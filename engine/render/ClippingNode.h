#pragma once
// Shows its children only where its stencil (any node tree) has drawn: where
// the stencil's alpha exceeds the alpha threshold, or, inverted, everywhere
// else. A threshold of 1 (the default) means any stencil pixel counts. The
// stencil lives in this node's space, is not a child, and enters and leaves
// the stage with this node, so actions on it run.
#include "engine/scene/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    // Without a stencil the children draw unclipped.
    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    // Clamped to 0..1.
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void visit(RenderContext& ctx, const AffineTransform& parentTransform, float parentOpacity) override;

private:
    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
};

}  // namespace eng
