/*
 * Masks the drawing of a node's children with a second node tree held outside the child list. As
 * the base class does not know that tree, each stage callback and cleanup is passed on by hand: it
 * enters after this node and leaves before it. A visit takes the renderer through beginStencil,
 * beginClippedContent and endClip in that order, drawing the mask after the first and the children
 * after the second.
 */
#include "engine/render/ClippingNode.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace eng {

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    node->init();
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    // Keep the stage state of the old and the new stencil in step with ours.
    if (stencil_ && running_) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    stencil_ = stencil;
    if (stencil_ && running_) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::setAlphaThreshold(float threshold) {
    // std::clamp would hand NaN straight back, since comparisons with it are false, so NaN becomes
    // 1 first.
    alphaThreshold_ = std::isnan(threshold) ? 1.0f : std::clamp(threshold, 0.0f, 1.0f);
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(RenderContext& ctx, const AffineTransform& parentTransform, float parentOpacity) {
    if (!visible_) return;
    if (!ctx.renderer || !stencil_) {
        Node::visit(ctx, parentTransform, parentOpacity);
        return;
    }
    const AffineTransform world = parentTransform * nodeToParentTransform();
    ctx.renderer->beginStencil();
    // Opacity restarts at 1 here, so fading a parent fades the children without changing which
    // stencil pixels pass the threshold.
    stencil_->visit(ctx, world, 1.0f);
    ctx.renderer->beginClippedContent(alphaThreshold_, inverted_);
    Node::visit(ctx, parentTransform, parentOpacity);
    ctx.renderer->endClip();
}

}  // namespace eng
