#include "LevelControler.h"

#include "GameScene.h"
#include "GameSceneFinal.h"
#include "GameSceneTemplate.h"
#include "engine/core/Director.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"
#include "levels/Level_1.h"
#include "levels/Level_2.h"
#include "levels/Level_3.h"
#include "levels/Level_4.h"
#include "levels/Level_5.h"
#include "levels/Level_6.h"
#include "levels/Level_7.h"
#include "levels/Level_8.h"
#include "levels/Level_9.h"
#include "levels/Level_10.h"
#include "levels/Level_11.h"
#include "levels/Level_12.h"
#include "levels/Level_13.h"
#include "levels/Level_14.h"
#include "levels/Level_15.h"
#include "levels/Level_16.h"
#include "levels/Level_17.h"
#include "levels/Level_18.h"
#include "levels/Level_19.h"
#include "levels/Level_20.h"
#include "levels/Level_21.h"
#include "levels/Level_22.h"
#include "levels/Level_23.h"
#include "levels/Level_24.h"

namespace {

LevelControler* g_controler = nullptr;

constexpr const char* kKeyCurrent = "key_current_level";
constexpr const char* kKeyLast = "key_last_level";

// The level class of each tag (tags are play order, class numbers are not:
// tag 1 is Level_14, tag 2 Level_1, ...). A tag whose level is not built yet
// plays the fallback level.
eng::Node* createLevelForTag(int tag) {
    switch (tag) {
        case 1: return Level_14::create();
        case 2: return Level_1::create();
        case 3: return Level_7::create();
        case 4: return Level_15::create();
        case 5: return Level_4::create();
        case 6: return Level_6::create();
        case 7: return Level_3::create();
        case 8: return Level_11::create();
        case 9: return Level_16::create();
        case 10: return Level_10::create();
        case 11: return Level_19::create();
        case 12: return Level_21::create();
        case 13: return Level_9::create();
        case 14: return Level_22::create();
        case 15: return Level_20::create();
        case 16: return Level_23::create();
        case 17: return Level_13::create();
        case 18: return Level_17::create();
        case 19: return Level_2::create();
        case 20: return Level_8::create();
        case 21: return Level_12::create();
        case 22: return Level_24::create();
        case 23: return Level_5::create();
        case 24: return Level_18::create();
        case 25: return GameSceneFinal::create();
        default: return nullptr;
    }
}

}  // namespace

LevelControler* LevelControler::shareControler() {
    if (!g_controler) {
        auto* controler = new LevelControler();
        if (!controler->init()) {
            controler->release();
            return nullptr;
        }
        g_controler = controler;
    }
    return g_controler;
}

void LevelControler::purgeForRestart() {
    if (g_controler) {
        g_controler->release();
        g_controler = nullptr;
    }
}

bool LevelControler::init() {
    auto& ud = eng::UserDefault::shared();
    currentLevelTag_ = ud.getIntegerForKey(kKeyCurrent, 2);
    lastLevelTag_ = ud.getIntegerForKey(kKeyLast, 2);
    return true;
}

int LevelControler::getCurrentLevelTag() const { return currentLevelTag_; }

void LevelControler::setCurrentLevelTag(int tag) {
    currentLevelTag_ = tag;
    auto& ud = eng::UserDefault::shared();
    ud.setIntegerForKey(kKeyCurrent, tag);
    ud.flush();
}

int LevelControler::getLastLevelTag() const { return lastLevelTag_; }

void LevelControler::setLastLevelTag(int tag) {
    lastLevelTag_ = tag;
    auto& ud = eng::UserDefault::shared();
    ud.setIntegerForKey(kKeyLast, tag);
    ud.flush();
}

eng::Scene* LevelControler::getSceneByTag(int tag) {
    eng::Node* level = tag >= 1 && tag <= 25 ? createLevelForTag(tag) : nullptr;
    if (!level) return GameSceneTemplate::scene();
    auto* scene = eng::Scene::create();
    scene->addChild(level);
    return scene;
}

namespace {
// What a scene reads as it enters: its level's atlas picture.
std::vector<std::string> picturesEnteringWith(eng::Scene* scene) {
    std::vector<std::string> pictures;
    for (const auto& child : scene->getChildren())
        if (auto* level = dynamic_cast<GameScene*>(child.get()); level && level->getTexturePngName())
            pictures.push_back(level->getTexturePngName()->getString());
    return pictures;
}
}  // namespace

void LevelControler::runSceneByTag(int tag) {
    eng::Scene* scene = getSceneByTag(tag);
    eng::Director::getInstance()->replaceSceneWhenLoaded(scene, picturesEnteringWith(scene));
}

std::string LevelControler::getSceneCoverByTag(int tag) const {
    if (tag >= 2 && tag <= 24) return std::to_string(tag) + ".png";
    if (tag == 25) return "10.png";
    return "1.png";
}
