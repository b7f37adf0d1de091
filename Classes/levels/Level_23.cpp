/*
 * Turns multi-touch input into one of two results: a touch on a photo loses at once, while two
 * fingers drawn apart advance the rope stage by stage to the win. onTouchesBegan fills two finger
 * slots and notes which finger is on the left, pull compares both with their stored points, and
 * onTouchesEnded empties the slots. Both endings switch touch off.
 */
#include "Level_23.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr int kRopeZ = 2, kDeskZ = 3, kHeartZ = 2;

struct Photo {
    eng::Vec2 offset;
    // The point the photo turns about, and the one that offset places: {1, 1} is its top right
    // corner, {0.5, 1} its top middle.
    eng::Vec2 anchor;
    float swing[4];
};
const Photo kPhotos[] = {
    {{-224, 214}, {1, 1}, {-5, 0, 4, 0}},     {{-167, 69}, {0.5f, 0.5f}, {5, 0, -4, 0}},
    {{30, 109}, {0.5f, 0.5f}, {1, 0, -1, 0}}, {{168, 214}, {0.5f, 0.5f}, {-4, 0, -3, 0}},
    {{310, 191}, {0.5f, 1}, {2, 0, -4, 0}},
};
}  // namespace

bool Level_23::init() {
    if (!GameScene::init()) return false;
    pieces_.photos = eng::Array::create();
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_23::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_23.png", c);
    addActor("desk23.png", c + eng::Vec2(0, -202), kDeskZ);
    pieces_.rope = addActor("rope23_1.png", c + eng::Vec2(0, -124), kRopeZ);

    for (int i = 0; i < 5; ++i) {
        const Photo& p = kPhotos[i];
        eng::Sprite* photo = addActor(Utils::frameName("photo23_%d.png", i + 1), c + p.offset);
        photo->setAnchorPoint(p.anchor);
        photo->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::RotateTo::create(0.5f, p.swing[0]), eng::RotateTo::create(0.4f, p.swing[1]),
            eng::RotateTo::create(0.5f, p.swing[2]), eng::RotateTo::create(0.5f, p.swing[3]))));
        pieces_.photos->addObject(photo);
    }

    eng::ParticleSystem* petals = eng::ParticleSystem::createWithFile("pd_23.plist");
    petals->setPositionType(eng::ParticleSystem::PositionType::Free);
    petals->setPosition(c);
    addChild(petals);
}

// ---- touches --------------------------------------------------------------------

eng::Sprite* Level_23::photoAt(const eng::Vec2& p) const {
    for (std::size_t i = 0; i < pieces_.photos->count(); ++i) {
        auto* photo = static_cast<eng::Sprite*>(pieces_.photos->objectAtIndex(i));
        // The box is the upright one around the tilted photo, so it changes with the swing. Where
        // two boxes overlap, the earlier photo is taken.
        if (photo->boundingBox().containsPoint(p)) return photo;
    }
    return nullptr;
}

void Level_23::onTouchesBegan(const eng::TouchSet& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 at = convertTouchToNodeSpace(touch);
        if (eng::Sprite* photo = photoAt(at)) {
            dropPhoto(photo);
            return;
        }
        if (!firstTouch_) {
            firstTouch_ = touch;
            firstPoint_ = at;
        } else if (!secondTouch_) {
            secondTouch_ = touch;
            secondPoint_ = at;
        }
        if (firstTouch_ && secondTouch_ && !pieces_.stretching) {
            // Settled once as the stretch starts, so pull need not compare the fingers again; at
            // equal x the first counts as the left one.
            firstIsLeft_ = firstPoint_.x <= secondPoint_.x;
            pieces_.stretching = true;
        }
    }
}

void Level_23::onTouchesMoved(const eng::TouchSet& touches) {
    for (eng::Touch* touch : touches) {
        if (!pieces_.stretching || !firstTouch_ || !secondTouch_) return;
        pull(touch);
    }
}

void Level_23::pull(eng::Touch* touch) {
    const float moved1 = convertTouchToNodeSpace(firstTouch_).x - firstPoint_.x;
    const float moved2 = convertTouchToNodeSpace(secondTouch_).x - secondPoint_.x;
    // The right-hand finger has to travel: -10 on the left with 50 on the right counts, but the
    // left finger moving 200 to the left alone does not.
    const bool counts =
        firstIsLeft_ ? (moved1 <= kPull && moved2 >= kPull) : (moved1 >= kPull && moved2 <= kPull);
    if (!counts) return;

    // When the right-hand finger reported the move, its distance restarts here, so the next stage
    // needs another 50 points. Without this each further move event would count as a pull.
    if (touch == firstTouch_) firstPoint_ = convertTouchToNodeSpace(touch);
    if (touch == secondTouch_) secondPoint_ = convertTouchToNodeSpace(touch);
    if (pieces_.ropeStage <= 4) {
        if (pieces_.ropeStage == 4) VoiceUtil::playEffect("rope_move.mp3");
        // ropeStage is the frame the next pull shows. It starts at 1, so four pulls show rope23_1
        // to rope23_4, and the last leaves 5, which is kStretched.
        showFrame(pieces_.rope, Utils::frameName("rope23_%d.png", pieces_.ropeStage));
        ++pieces_.ropeStage;
    }
    if (pieces_.ropeStage == kStretched && win()) {
        setTouchEnabled(false);
        closeLimitTime();
        showHeart();
    }
}

void Level_23::onTouchesEnded(const eng::TouchSet& touches) {
    for (eng::Touch* touch : touches) {
        if (touch == firstTouch_) firstTouch_ = nullptr;
        if (touch == secondTouch_) secondTouch_ = nullptr;
        // The finger still down keeps its slot and stored point, so a new finger in the empty slot
        // resumes the stretch.
        pieces_.stretching = false;
    }
}

// ---- endings ----------------------------------------------------------------------

void Level_23::dropPhoto(eng::Sprite* photo) {
    lose();
    closeLimitTime();
    VoiceUtil::playEffect("waw_click.mp3");
    const bool fourth = photo == pieces_.photos->objectAtIndex(3);  // it hangs highest and falls further
    // The remainder runs from 0 to 19, so the drift runs from -10 to 9 points.
    const float drift = static_cast<float>(eng::lrand48Next() % 20 - 10);
    // The swing is not stopped, so the photo keeps rocking while it falls.
    photo->runAction(eng::Sequence::create(eng::MoveBy::create(1.2f, eng::Vec2(drift, fourth ? -600 : -500)),
                                           eng::CallFunc::create([this] { gameOverAnimation(); })));
    setTouchEnabled(false);

    // The line stays clear of the rope, whose height follows its stage.
    const float y = pieces_.ropeStage == 3 ? -150 : pieces_.ropeStage == 4 ? -240 : -200;
    eng::LabelTTF* warning = eng::LabelTTF::create(levelText("warning"), "fzktjt.ttf", 36);
    warning->setColor(eng::Color3B(65, 44, 82));
    warning->setPosition(center() + eng::Vec2(0, y));
    addChild(warning, 0, kWarningTag);
}

void Level_23::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    GameScene::showHeart({.frame = "heart23.png",
                          .position = center() + eng::Vec2(0, -157),
                          .z = kHeartZ,
                          .thenSteps = shrinkAndGrow(0.5f, 1.0f, 0.6f),
                          .done = [this] { gameWinAnimation(); }});
}
