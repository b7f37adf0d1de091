#pragma once
// A textured rectangle: a whole image or an atlas frame. Anchor at its centre.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite : public Node {
public:
    // An atlas frame by name if one is loaded, else an image file of that name.
    // A missing name logs and gives a sprite that draws nothing (never null).
    static Sprite* create(const std::string& name);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createEmpty();
    bool init() override;
    bool initWithSpriteFrame(SpriteFrame* frame);

    void setDisplayFrame(SpriteFrame* frame);
    SpriteFrame* getDisplayFrame() const { return frame_; }
    // True when the sprite shows the cached frame of that name.
    bool isFrameDisplayed(const std::string& frameName) const;
    // The cached name of the frame shown, or the image name ("" when none).
    std::string getDisplayFrameName() const;
    Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setAdditive(bool a) { additive_ = a; }

    void draw(RenderContext& ctx, const AffineTransform& world, float opacity) override;
    // Fills a draw description of this sprite (for nodes that draw sprites in
    // their own way, such as the radial progress node).
    bool describe(QuadDraw& out, const AffineTransform& world, float opacity) const;

protected:
    RefPtr<SpriteFrame> frame_;
    std::string imageName_;
    bool flipX_ = false, flipY_ = false, additive_ = false;
};

}  // namespace eng
