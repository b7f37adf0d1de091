#pragma once
// A sprite revealed clockwise from 12 o'clock up to a percentage (radial), as
// the heart fills of the game show; driven by ProgressTo / ProgressFromTo.
#include "engine/actions/ActionInterval.h"
#include "engine/render/Sprite.h"

namespace eng {

class ProgressTimer : public Node, public PercentageTarget {
public:
    enum class Type { Radial, Bar };
    static ProgressTimer* create(Sprite* sprite);
    bool init(Sprite* sprite);
    std::string getClassName() const override { return "ProgressTimer"; }

    void setPercentage(float percent) override;
    float getPercentage() const override { return percentage_; }
    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    Sprite* getSprite() const { return sprite_; }
    void setReverseDirection(bool r) { reverse_ = r; }

    void draw(RenderContext& ctx, const AffineTransform& world, float opacity) override;

private:
    RefPtr<Sprite> sprite_;
    float percentage_ = 0;
    Type type_ = Type::Radial;
    bool reverse_ = false;
};

}  // namespace eng
