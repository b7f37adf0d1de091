#pragma once
// A sprite revealed clockwise from 12 o'clock up to a percentage (radial), as
// the heart fills of the game show; driven by ProgressTo / ProgressFromTo. The
// bar type reveals it from the left edge. The sprite is drawn in this node's
// space (same content size, anchor at the centre); this node's opacity and
// colour multiply the sprite's own.
#include "engine/actions/ActionInterval.h"
#include "engine/render/Sprite.h"

namespace eng {

class ProgressTimer : public Node, public PercentageTarget {
public:
    using Node::init;
    enum class Type { Radial, Bar };
    // A null sprite gives a node that draws nothing.
    static ProgressTimer* create(Sprite* sprite);
    bool init(Sprite* sprite);

    // Clamped to 0..100 (NaN counts as 0).
    void setPercentage(float percent) override;
    float getPercentage() const override { return percentage_; }
    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    Sprite* getSprite() const { return sprite_; }
    void setSprite(Sprite* sprite);
    // Radial: counter-clockwise instead; bar: from the right edge.
    void setReverseDirection(bool r) { reverse_ = r; }
    bool isReverseDirection() const { return reverse_; }

    void draw(RenderContext& ctx, const AffineTransform& world, float opacity) override;

private:
    RefPtr<Sprite> sprite_;
    float percentage_ = 0;
    Type type_ = Type::Radial;
    bool reverse_ = false;
};

}  // namespace eng
