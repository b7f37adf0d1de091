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
    void onTouchEnded(eng::Touch* touch) override { touchEnd(touch); }
    void onTouchCancelled(eng::Touch* touch) override { touchEnd(touch); }
    void touchEnd(eng::Touch* touch);

    void showSnow();
    void showHeart();

    eng::ClippingNode* getClipper() const { return clipper_; }
    eng::Node* getStencil() const { return stencil_; }
    eng::Sprite* getBell() const { return bell_; }
    eng::ParticleSystem* getSnow() const { return snow_; }
    const std::array<eng::Vec2, 8>& getTargets() const { return targets_; }

    // A move wipes only when it goes at least this far right or up.
    static constexpr float kStroke = 30;
    static constexpr float kSpotScale = 2.0f;
    static constexpr int kSnowZ = 20, kRevealZ = 2;

private:
    bool isWiped(const eng::Vec2& p) const;
    void addSpot(const eng::Vec2& p);

    eng::RefPtr<eng::Touch> tracked_;
    eng::Vec2 wipeStart_;
    eng::RefPtr<eng::Sprite> clearPicture_;
    eng::RefPtr<eng::ClippingNode> clipper_;
    eng::RefPtr<eng::Node> stencil_;
    eng::RefPtr<eng::Sprite> bell_;
    eng::RefPtr<eng::ParticleSystem> snow_;
    std::array<eng::Vec2, 8> targets_;
};
