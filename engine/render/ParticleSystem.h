#pragma once
// A point emitter of textured particles moving under gravity with radial and
// tangential acceleration, fading between a start and an end colour, size and
// spin. Stepped by the per-frame update (so it stands still while the director
// is paused); randomness comes from the shared 48-bit generator, so a seeded
// run repeats exactly.
//
// createWithFile reads a property list (a dict) with these keys; a missing key
// keeps the default shown (angles in degrees, times in seconds, colours 0..1):
//   maxParticles (0)               duration (-1: for ever)
//   emissionRate (maxParticles / particleLifespan)
//   particleLifespan (1), particleLifespanVariance (0)
//   sourcePositionx, sourcePositiony (0)      emitter offset in the node
//   sourcePositionVariancex, sourcePositionVariancey (0)
//   gravityx, gravityy (0)         angle (0), angleVariance (0)
//   speed (0), speedVariance (0)
//   radialAcceleration (0), radialAccelVariance (0)
//   tangentialAcceleration (0), tangentialAccelVariance (0)
//   startParticleSize (0), startParticleSizeVariance (0)
//   finishParticleSize (-1: same as start), finishParticleSizeVariance (0)
//   rotationStart (0), rotationStartVariance (0), rotationEnd (0), rotationEndVariance (0)
//   startColorRed/Green/Blue/Alpha (1), startColorVarianceRed/Green/Blue/Alpha (0)
//   finishColorRed/Green/Blue/Alpha (1), finishColorVarianceRed/Green/Blue/Alpha (0)
//   positionType (0 free, 1 relative, 2 grouped)
//   emitterType (0 gravity; other modes are not supported and fall back to gravity)
//   textureFileName (""): a sprite frame or image name, else a file next to the
//                         list; the soft dot when missing
//   blendAdditive (false)
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace eng {

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
};

class ParticleSystem : public Node {
public:
    static constexpr float kDurationInfinity = -1.0f;
    static constexpr float kSizeEqualToStart = -1.0f;
    // More particles than this per system are refused (bad files).
    static constexpr int kMaxParticles = 10000;

    enum class PositionType {
        Free,      // particles stay where they were emitted in the world
        Relative,  // they stay put in the emitter's parent; they follow the parent
        Grouped,   // they move with the emitter
    };

    static ParticleSystem* create(int totalParticles);
    // Slow white flakes falling from the top edge across the window's width.
    static ParticleSystem* createSnow();
    // Never null: a file that cannot be read is logged and gives an inactive
    // system without particles.
    static ParticleSystem* createWithFile(const std::string& plistName);
    bool init() override { return initWithTotalParticles(0); }
    bool initWithTotalParticles(int totalParticles);

    // ---- emission -----------------------------------------------------------
    void setTotalParticles(int n);
    int getTotalParticles() const { return totalParticles_; }
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
    float getEmissionRate() const { return emissionRate_; }
    void setLife(float v) { life_ = v; }
    float getLife() const { return life_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float getLifeVar() const { return lifeVar_; }
    void setSourcePosition(const Vec2& p) { sourcePosition_ = p; }
    const Vec2& getSourcePosition() const { return sourcePosition_; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    const Vec2& getPosVar() const { return posVar_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }

    // ---- motion -------------------------------------------------------------
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    // Degrees counter-clockwise from +x.
    void setAngle(float v) { angle_ = v; }
    float getAngle() const { return angle_; }
    void setAngleVar(float v) { angleVar_ = v; }
    float getAngleVar() const { return angleVar_; }
    void setSpeed(float v) { speed_ = v; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    float getSpeedVar() const { return speedVar_; }
    void setRadialAccel(float v) { radialAccel_ = v; }
    float getRadialAccel() const { return radialAccel_; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    float getRadialAccelVar() const { return radialAccelVar_; }
    void setTangentialAccel(float v) { tangentialAccel_ = v; }
    float getTangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    float getTangentialAccelVar() const { return tangentialAccelVar_; }

    // ---- looks --------------------------------------------------------------
    // Spin in degrees, clockwise.
    void setStartSpin(float v) { startSpin_ = v; }
    float getStartSpin() const { return startSpin_; }
    void setStartSpinVar(float v) { startSpinVar_ = v; }
    void setEndSpin(float v) { endSpin_ = v; }
    float getEndSpin() const { return endSpin_; }
    void setEndSpinVar(float v) { endSpinVar_ = v; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    // Points; the end size kSizeEqualToStart keeps each particle's start size.
    void setStartSize(float v) { startSize_ = v; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    void setEndSize(float v) { endSize_ = v; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }

    // The texels of every particle. Null restores the soft dot.
    void setTexture(Texture2D* texture);
    void setTexture(Texture2D* texture, const Rect& rect);
    // A sprite frame or image name; a missing one is logged and keeps the texture.
    bool setTextureName(const std::string& name);
    Texture2D* getTexture() const { return texture_; }
    const Rect& getTextureRect() const { return textureRect_; }
    void setBlendAdditive(bool additive) { additive_ = additive; }
    bool isBlendAdditive() const { return additive_; }

    // ---- life ---------------------------------------------------------------
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Drops every particle and starts emitting again from time zero.
    void resetSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    // Removes the node from its parent once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool v) { autoRemoveOnFinish_ = v; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    // Where a live particle is drawn, in this node's space.
    Vec2 particlePositionInNode(int index) const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(RenderContext& ctx, const AffineTransform& world, float opacity) override;

    // The soft white dot used when no texture is given.
    static Texture2D* defaultTexture();

private:
    struct Particle {
        Vec2 pos;          // relative to the emitter's origin in the space it was emitted in
        Vec2 startOrigin;  // emitter origin at emission (world or parent space, by position type)
        Vec2 dir;          // velocity
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        float radialAccel = 0, tangentialAccel = 0;
    };

    void addParticle();
    // The transform whose origin particles keep (world or parent), by position type.
    AffineTransform anchorSpace() const;
    bool loadFile(const std::string& plistName);

    std::vector<Particle> particles_;
    int totalParticles_ = 0;
    float duration_ = kDurationInfinity;
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    PositionType positionType_ = PositionType::Free;

    float life_ = 1, lifeVar_ = 0;
    Vec2 sourcePosition_, posVar_;
    Vec2 gravity_;
    float angle_ = 0, angleVar_ = 0;
    float speed_ = 0, speedVar_ = 0;
    float radialAccel_ = 0, radialAccelVar_ = 0;
    float tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = kSizeEqualToStart, endSizeVar_ = 0;

    RefPtr<Texture2D> texture_;
    Rect textureRect_;
    bool additive_ = false;
};

}  // namespace eng
