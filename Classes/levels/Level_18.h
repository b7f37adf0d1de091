#pragma once
// Tag 24, the snow, the last level: rub the snowed-over picture to wipe spots
// clear; once eight points of it are uncovered the whole picture shows and a
// heart fills. The countdown loses; the bell above only rings.
#include <array>

#include "GameScene.h"

class Level_18 : public GameScene {
public:
    bool init() override;
    void initScene() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override { onTouchEnded(touch); }
    void movePlacesBy(float dx) override;

    // A move wipes only when it goes at least this far right or up.
    static constexpr float kStroke = 30;
    static constexpr float kSpotScale = 2.0f;
    static constexpr int kSnowZ = 20, kRevealZ = 2;

    // The picture's clipper with the wiped spots as its stencil, the points
    // that must be uncovered, the bell and the falling snow.
    struct Pieces {
        eng::RefPtr<eng::ClippingNode> clipper;
        eng::RefPtr<eng::Node> stencil;
        std::array<eng::Vec2, 8> targets;
        eng::RefPtr<eng::Sprite> bell;
        eng::RefPtr<eng::ParticleSystem> snow;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    void showSnow();
    void placeSnow();
    bool isWiped(const eng::Vec2& p) const;
    void addSpot(const eng::Vec2& p);
    void showHeart();

    Pieces pieces_;
    eng::RefPtr<eng::Touch> tracked_;
    eng::Vec2 wipeStart_;
    eng::RefPtr<eng::Sprite> clearPicture_;
};
