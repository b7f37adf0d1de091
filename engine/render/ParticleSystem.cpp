/*
 * Emits, moves and draws short-lived textured quads from base values with random spread. The
 * settings come from setters, the snow preset or a property list. While the node is entered,
 * update spawns particles at the emission rate, steps them and drops the expired ones; draw then
 * places each one, using anchorSpace to make up for movement of the emitter. stopSystem ends only
 * the spawning and lets live particles run out, while resetSystem removes them and starts again.
 * totalParticles_ caps how many are alive at once.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Plist.h"
#include "engine/platform/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace {

// Spread factor for the variances: base + var * result lies within var of the base, so a life of
// 20 with variance 5 gives 15 to 25.
float randomMinus1To1() {
    return static_cast<float>(drand48Next() * 2.0 - 1.0);
}
float clamp01(float v) {
    // std::clamp would pass NaN through, and draw rounds the result to an integer, so NaN becomes
    // 0 first.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

Color4F randomColor(const Color4F& base, const Color4F& var) {
    Color4F c;
    c.r = clamp01(base.r + var.r * randomMinus1To1());
    c.g = clamp01(base.g + var.g * randomMinus1To1());
    c.b = clamp01(base.b + var.b * randomMinus1To1());
    c.a = clamp01(base.a + var.a * randomMinus1To1());
    return c;
}

// The vector v, given in the space M maps to, expressed in M's source space.
Vec2 intoSource(const AffineTransform& m, Vec2 v) {
    // v is an offset and not a point, so the translation is removed and only the rotation, scale
    // and skew are undone.
    AffineTransform inv = m.inverted();
    inv.tx = inv.ty = 0;
    return inv.apply(v);
}

}  // namespace

ParticleSystem* ParticleSystem::create(int totalParticles) {
    auto* p = new ParticleSystem();
    p->initWithTotalParticles(totalParticles);
    p->autorelease();
    return p;
}

bool ParticleSystem::initWithTotalParticles(int totalParticles) {
    setTotalParticles(totalParticles);
    texture_ = defaultTexture();
    textureRect_ = Rect(Vec2(), texture_->getContentSize());
    active_ = true;
    return true;
}

void ParticleSystem::setTotalParticles(int n) {
    if (n < 0 || n > kMaxParticles) {
        ENG_LOGW("particles: %d particles asked for; using %d", n, std::clamp(n, 0, kMaxParticles));
        n = std::clamp(n, 0, kMaxParticles);
    }
    totalParticles_ = n;
    // Particles beyond a lowered cap vanish at once. Reserving the full cap means spawning in
    // update never has to reallocate.
    if (static_cast<int>(particles_.size()) > n) particles_.resize(static_cast<size_t>(n));
    particles_.reserve(static_cast<size_t>(n));
}

ParticleSystem* ParticleSystem::createSnow() {
    ParticleSystem* p = create(300);
    const Size win = Director::getInstance()->getWinSize();
    // Centred on the top edge with half the width as spread, so flakes start along the whole edge.
    // At 10 per second and lives of 15 to 25 seconds, 150 to 250 are alive, which stays under the
    // cap of 300.
    p->setPosition(win.width / 2, win.height);
    p->setPosVar(Vec2(win.width / 2, 0));
    p->setDuration(kDurationInfinity);
    p->setEmissionRate(10);
    p->setLife(20);
    p->setLifeVar(5);
    p->setGravity(Vec2(0, -4));
    p->setAngle(-90);
    p->setAngleVar(5);
    p->setSpeed(30);
    p->setSpeedVar(10);
    p->setRadialAccelVar(1);
    p->setTangentialAccelVar(1);
    p->setStartSize(10);
    p->setStartSizeVar(5);
    // With this marker addParticle works out no size change, and the end size variance is not
    // used.
    p->setEndSize(kSizeEqualToStart);
    p->setStartColor(Color4F{1, 1, 1, 1});
    p->setStartColorVar(Color4F{0, 0, 0, 0.2f});
    p->setEndColor(Color4F{1, 1, 1, 0.6f});
    return p;
}

ParticleSystem* ParticleSystem::createWithFile(const std::string& plistName) {
    ParticleSystem* p = create(0);
    if (!p->loadFile(plistName)) {
        ENG_LOGE("particles \"%s\": not loaded; the system stays empty", plistName.c_str());
        // The caller still gets an object after a failed load; with no capacity and active_ off it
        // emits nothing.
        p->setTotalParticles(0);
        p->active_ = false;
    }
    return p;
}

bool ParticleSystem::loadFile(const std::string& plistName) {
    Dictionary* d = readPlistDictionary(plistName);
    if (!d) return false;
    auto num = [d](const char* key, double fallback) {
        // A value that is present but not finite is replaced by the fallback as well, so NaN or
        // infinity in a list does not reach the settings.
        double v = d->numberForKey(key, fallback);
        return static_cast<float>(std::isfinite(v) ? v : fallback);
    };
    auto color = [&num](const std::string& prefix, float fallback) {
        return Color4F{num((prefix + "Red").c_str(), fallback), num((prefix + "Green").c_str(), fallback),
                       num((prefix + "Blue").c_str(), fallback), num((prefix + "Alpha").c_str(), fallback)};
    };

    const float maxParticles = num("maxParticles", 0);
    // Clamped as a float, because casting an out-of-range float to int is undefined. One step past
    // each limit is let through so that setTotalParticles still notices and logs it: -50 arrives
    // as -1, and a huge count as kMaxParticles + 1.
    setTotalParticles(
        static_cast<int>(std::clamp(maxParticles, -1.0f, static_cast<float>(kMaxParticles) + 1)));
    setDuration(num("duration", kDurationInfinity));
    setLife(std::max(0.0f, num("particleLifespan", 1)));
    setLifeVar(num("particleLifespanVariance", 0));
    // The default rate keeps the system just full: 100 particles that live 4 seconds need 25 per
    // second. It reads life_ and totalParticles_, so both must be set before this line.
    const float defaultRate = life_ > 0 ? totalParticles_ / life_ : 0;
    setEmissionRate(std::max(0.0f, num("emissionRate", defaultRate)));
    setSourcePosition(Vec2(num("sourcePositionx", 0), num("sourcePositiony", 0)));
    setPosVar(Vec2(num("sourcePositionVariancex", 0), num("sourcePositionVariancey", 0)));
    setGravity(Vec2(num("gravityx", 0), num("gravityy", 0)));
    setAngle(num("angle", 0));
    setAngleVar(num("angleVariance", 0));
    setSpeed(num("speed", 0));
    setSpeedVar(num("speedVariance", 0));
    setRadialAccel(num("radialAcceleration", 0));
    setRadialAccelVar(num("radialAccelVariance", 0));
    setTangentialAccel(num("tangentialAcceleration", 0));
    setTangentialAccelVar(num("tangentialAccelVariance", 0));
    setStartSize(num("startParticleSize", 0));
    setStartSizeVar(num("startParticleSizeVariance", 0));
    setEndSize(num("finishParticleSize", kSizeEqualToStart));
    setEndSizeVar(num("finishParticleSizeVariance", 0));
    setStartSpin(num("rotationStart", 0));
    setStartSpinVar(num("rotationStartVariance", 0));
    setEndSpin(num("rotationEnd", 0));
    setEndSpinVar(num("rotationEndVariance", 0));
    setStartColor(color("startColor", 1));
    setStartColorVar(color("startColorVariance", 0));
    setEndColor(color("finishColor", 1));
    setEndColorVar(color("finishColorVariance", 0));
    setBlendAdditive(num("blendAdditive", 0) != 0);

    switch (static_cast<int>(num("positionType", 0))) {
        case 1:
            setPositionType(PositionType::Relative);
            break;
        case 2:
            setPositionType(PositionType::Grouped);
            break;
        default:
            setPositionType(PositionType::Free);
            break;
    }
    if (num("emitterType", 0) != 0)
        ENG_LOGW("particles \"%s\": emitter type %g is not supported; using gravity", plistName.c_str(),
                 num("emitterType", 0));

    if (const String* tex = d->stringForKey("textureFileName"); tex && !tex->getString().empty()) {
        const std::string& name = tex->getString();
        bool found = false;
        // Tested first because setTextureName logs an error on a miss, and the list's own folder
        // is still to be tried.
        if (SpriteFrameCache::shared().findFrame(name) || FileUtils::shared().isFileExist(name)) {
            found = setTextureName(name);
        } else if (name.find("..") == std::string::npos && name.front() != '/') {
            // A texture stored next to the list.
            const std::string listPath = FileUtils::shared().fullPathForFilename(plistName);
            const auto slash = listPath.rfind('/');
            if (slash != std::string::npos) {
                // The slash is kept: a list at fx/rain.plist and the name dot.png give fx/dot.png.
                const std::string beside = listPath.substr(0, slash + 1) + name;
                if (FileUtils::shared().isFileExist(beside)) found = setTextureName(beside);
            }
        }
        if (!found)
            ENG_LOGE("particles \"%s\": texture \"%s\" not found; using the soft dot", plistName.c_str(),
                     name.c_str());
    }
    // Only an unreadable list counts as failure; a missing texture is logged and the current one
    // stays.
    return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (!texture) texture = defaultTexture();
    setTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

void ParticleSystem::setTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        // Hands over to the one-argument form, which picks the default dot with its full area; the
        // given rect does not apply to that texture.
        setTexture(nullptr);
        return;
    }
    texture_ = texture;
    textureRect_ = rect;
}

bool ParticleSystem::setTextureName(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::shared().findFrame(name)) {
        // A frame without a texture falls through to the image lookup under the same name.
        if (frame->getTexture()) {
            setTexture(frame->getTexture(), frame->getRect());
            return true;
        }
    }
    if (Texture2D* texture = TextureCache::shared().addImage(name)) {
        setTexture(texture);
        return true;
    }
    ENG_LOGE("particles: no frame or image \"%s\"; the texture stays as it was", name.c_str());
    return false;
}

Texture2D* ParticleSystem::defaultTexture() {
    // Built on first use and then shared; the static reference keeps the dot alive when no system
    // is using it.
    static RefPtr<Texture2D> dot = [] {
        constexpr int kSide = 32;
        Image img;
        img.width = img.height = kSide;
        img.pixels.resize(kSide * kSide);
        const float c = (kSide - 1) / 2.0f, radius = kSide / 2.0f;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // Distance from the centre as a share of the radius. The centre is at 15.5, so the
                // four middle pixels get about 0.04, and a corner gets about 1.37, which the clamp
                // below turns into zero alpha.
                float d = std::hypot(x - c, y - c) / radius;
                float t = std::clamp(1.0f - d, 0.0f, 1.0f);
                // The curve flattens at both ends, giving a soft rim and a full middle. Half way
                // out, t is 0.5, the curve gives 0.5 and alpha rounds to 128.
                auto a = static_cast<uint32_t>(std::lround(255.0f * t * t * (3 - 2 * t)));
                // Premultiplied white: every channel equals alpha.
                img.pixels[static_cast<size_t>(y * kSide + x)] = (a << 24) | (a << 16) | (a << 8) | a;
            }
        }
        return RefPtr<Texture2D>(Texture2D::createWithImage(std::move(img), "<particle dot>"));
    }();
    return dot;
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    // Leftover time is discarded, so it cannot add to the spawning if the system is started again.
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

AffineTransform ParticleSystem::anchorSpace() const {
    // Free particles are anchored in world space and relative ones in the parent's space. For
    // grouped particles the callers do not use the result.
    return positionType_ == PositionType::Free ? nodeToWorldTransform() : nodeToParentTransform();
}

void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * randomMinus1To1());
    p.pos.x = sourcePosition_.x + posVar_.x * randomMinus1To1();
    p.pos.y = sourcePosition_.y + posVar_.y * randomMinus1To1();

    const Color4F start = randomColor(startColor_, startColorVar_);
    const Color4F end = randomColor(endColor_, endColorVar_);
    p.color = start;
    // A particle with no life divides by 1 and not by 0; update removes it in the same step. The
    // deltas are rates per second: alpha going from 1 to 0.6 over 20 seconds changes by -0.02 each
    // second.
    const float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    p.deltaColor = Color4F{(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life};

    const float startSize = std::max(0.0f, startSize_ + startSizeVar_ * randomMinus1To1());
    p.size = startSize;
    if (endSize_ != kSizeEqualToStart) {
        const float endSize = std::max(0.0f, endSize_ + endSizeVar_ * randomMinus1To1());
        p.deltaSize = (endSize - startSize) / life;
    }

    const float startSpin = startSpin_ + startSpinVar_ * randomMinus1To1();
    const float endSpin = endSpin_ + endSpinVar_ * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;

    if (positionType_ != PositionType::Grouped) {
        const AffineTransform m = anchorSpace();
        // Remembers where the emitter stood at birth. Drawing compares this with its present place
        // to find how far the particle must be shifted back.
        p.startOrigin = Vec2(m.tx, m.ty);
    }

    const float a = degreesToRadians(angle_ + angleVar_ * randomMinus1To1());
    const float speed = speed_ + speedVar_ * randomMinus1To1();
    // The angle runs from the positive x axis towards positive y, so -90 degrees at speed 30 gives
    // a velocity of (0, -30).
    p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
    p.radialAccel = radialAccel_ + radialAccelVar_ * randomMinus1To1();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randomMinus1To1();
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Written as a negation so that a NaN step is rejected too.
    if (!(dt > 0)) return;
    if (active_ && emissionRate_ > 0) {
        const float interval = 1.0f / emissionRate_;
        // The counter stands still while the system is full; otherwise the saved-up time would
        // release a burst as soon as particles expired.
        if (static_cast<int>(particles_.size()) < totalParticles_) emitCounter_ += dt;
        // One long step can spawn several: at 10 per second the interval is 0.1, so a step of 0.35
        // spawns three and carries about 0.05 over.
        while (static_cast<int>(particles_.size()) < totalParticles_ && emitCounter_ > interval) {
            addParticle();
            emitCounter_ -= interval;
        }
        elapsed_ += dt;
        // A negative duration never ends.
        if (duration_ >= 0 && duration_ < elapsed_) stopSystem();
    } else if (active_) {
        // The clock also runs without an emission rate, so a timed system still stops and can be
        // removed.
        elapsed_ += dt;
        if (duration_ >= 0 && duration_ < elapsed_) stopSystem();
    }

    // Particles spawned just above are aged and moved by the full dt as well.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Order does not matter for drawing additively or for snow; keep it O(1).
            p = particles_.back();
            particles_.pop_back();
            // i stays where it is, because the slot now holds the former last particle, which has
            // not been stepped yet.
            continue;
        }
        Vec2 radial;
        const float len = p.pos.length();
        // Points from the node's origin to the particle. Exactly at the origin there is no
        // direction, so radial stays zero and the division is avoided.
        if (len > 0) radial = p.pos * (1.0f / len);
        // The radial direction turned by 90 degrees: (1, 0) becomes (0, 1).
        const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
        const Vec2 accel = radial * p.radialAccel + tangential + gravity_;
        // Velocity changes before position, so the new velocity is used at once: with gravity -4
        // and a step of 0.5, -30 becomes -32 and the particle moves by -16.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
        // The channels are not limited here and may run slightly past their end values; draw
        // clamps them.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    if (autoRemoveOnFinish_ && !active_ && particles_.empty() && parent_) {
        unscheduleUpdate();
        // Last statement: this may be the parent's only reference to us.
        removeFromParent(true);
    }
}

Vec2 ParticleSystem::particlePositionInNode(int index) const {
    if (index < 0 || index >= static_cast<int>(particles_.size())) return {};
    const Particle& p = particles_[static_cast<size_t>(index)];
    if (positionType_ == PositionType::Grouped) return p.pos;
    // The emitter may have moved since the particle left it; the particle keeps
    // its place in world (free) or parent (relative) space.
    const AffineTransform m = anchorSpace();
    // If an unrotated, unscaled emitter has moved 10 to the right since the birth, the difference
    // is -10, and shifting the particle by it inside the node cancels the move.
    return p.pos + intoSource(m, p.startOrigin - Vec2(m.tx, m.ty));
}

void ParticleSystem::draw(RenderContext& ctx, const AffineTransform& world, float opacity) {
    if (!ctx.renderer || particles_.empty() || !texture_) return;
    const float nodeAlpha = opacity * (opacity_ / 255.0f);
    if (nodeAlpha <= 0) return;
    QuadDraw q;
    q.texture = texture_;
    q.source = textureRect_;
    q.additive = additive_;
    // Worked out once per draw, as it is the same for each particle.
    const AffineTransform m = anchorSpace();
    for (const Particle& p : particles_) {
        const float alpha = nodeAlpha * clamp01(p.color.a);
        if (alpha <= 0 || p.size <= 0) continue;
        Vec2 at = p.pos;
        if (positionType_ != PositionType::Grouped) at += intoSource(m, p.startOrigin - Vec2(m.tx, m.ty));
        auto channel = [](float c, uint8_t node) {
            // The particle's colour is scaled by the node's: 0.5 with a node channel of 200 gives
            // 100.
            return static_cast<uint8_t>(std::lround(clamp01(c) * node));
        };
        q.tint =
            Color3B(channel(p.color.r, color_.r), channel(p.color.g, color_.g), channel(p.color.b, color_.b));
        q.opacity = alpha;
        // Centred on zero, so the rotation below turns the quad about its own middle.
        q.dest = Rect(-p.size / 2, -p.size / 2, p.size, p.size);
        q.transform =
            world * AffineTransform::translation(at.x, at.y) * AffineTransform::rotationClockwise(p.rotation);
        ctx.renderer->drawQuad(q);
    }
}

}  // namespace eng
