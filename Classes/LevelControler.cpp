/*
 * Keeps the player's current and last level tags, in memory and in the stored settings, and turns
 * a tag into a scene, its list of pictures or its cover. One shared controller is made on first
 * use and reads the stored tags then; the setters write through at once. Scenes and picture lists
 * both come from the level table, so a level's pictures can be loaded before the level is built.
 * Tags without a table row still work: they fall through to the ending or the fallback level.
 */
#include "LevelControler.h"

#include <utility>

#include "GameSceneFinal.h"
#include "GameSceneTemplate.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "levels/LevelTable.h"

namespace {

LevelControler* g_controler = nullptr;

constexpr const char* kKeyCurrent = "key_current_level";
constexpr const char* kKeyLast = "key_last_level";

constexpr int kEndingTag = 25;

// Levels come from the level table; the ending scene follows the last level.
eng::Node* createLevelForTag(int tag) {
    // Each table row carries its own create function and is handed to it, so a new level needs a
    // row and no change here.
    if (const LevelDescription* row = findLevel(tag)) return row->create(*row);
    if (tag == kEndingTag) return GameSceneFinal::create();
    return nullptr;
}

}  // namespace

LevelControler* LevelControler::shareControler() {
    if (!g_controler) {
        auto* controler = new LevelControler();
        if (!controler->init()) {
            controler->release();
            return nullptr;
        }
        // Stored only after init succeeds, so a failure leaves the pointer null and the next call
        // tries again.
        g_controler = controler;
    }
    return g_controler;
}

void LevelControler::purgeForRestart() {
    // The shared pointer is cleared before the release, so the next shareControler makes a new
    // controller that reads the stored tags again.
    if (LevelControler* controler = exchangeShared(nullptr)) controler->release();
}

// Touches no reference counts: the reference held by the shared pointer passes to the caller, who
// must release it or put it back, and the controller given must bring one of its own.
LevelControler* LevelControler::exchangeShared(LevelControler* controler) {
    return std::exchange(g_controler, controler);
}

bool LevelControler::init() {
    auto& ud = eng::UserDefault::shared();
    currentLevelTag_ = storedTag(ud, kKeyCurrent);
    lastLevelTag_ = storedTag(ud, kKeyLast);
    return true;
}

int LevelControler::storedTag(eng::UserDefault& ud, const char* key) {
    // Tags the game writes lie in 0..25; anything else (an edited or foreign
    // file) would send the selector off its pages, so it counts as missing.
    constexpr int kFirstStartTag = 2, kLowestTag = 0, kHighestTag = 25;
    // A missing key gives 2 without a warning. A stored 7 is returned as it is, while 26 or -1 is
    // logged and read as 2; the stored value itself is not rewritten.
    int tag = ud.getIntegerForKey(key, kFirstStartTag);
    if (tag >= kLowestTag && tag <= kHighestTag) return tag;
    ENG_LOGW("stored %s %d is not a level tag (0 to 25); using %d", key, tag, kFirstStartTag);
    return kFirstStartTag;
}

int LevelControler::getCurrentLevelTag() const {
    return currentLevelTag_;
}

// Keeps any tag it is given; the range is checked only when the tags are read back at init. The
// flush is part of each change, so no separate save is needed.
void LevelControler::setCurrentLevelTag(int tag) {
    currentLevelTag_ = tag;
    auto& ud = eng::UserDefault::shared();
    ud.setIntegerForKey(kKeyCurrent, tag);
    ud.flush();
}

int LevelControler::getLastLevelTag() const {
    return lastLevelTag_;
}

void LevelControler::setLastLevelTag(int tag) {
    lastLevelTag_ = tag;
    auto& ud = eng::UserDefault::shared();
    ud.setIntegerForKey(kKeyLast, tag);
    ud.flush();
}

eng::Scene* LevelControler::getSceneByTag(int tag) {
    eng::Node* level = createLevelForTag(tag);
    // The fallback is already a whole scene, so it is returned without the wrapping done below.
    if (!level) return GameSceneTemplate::scene();
    auto* scene = eng::Scene::create();
    scene->addChild(level);
    return scene;
}

std::vector<std::string> LevelControler::getPicturesByTag(int tag) const {
    std::vector<std::string> pictures;
    // The table names the atlas without its extension, and unused slots for further pictures are
    // null. A tag with no row gives an empty list.
    if (const LevelDescription* level = findLevel(tag)) {
        pictures.push_back(std::string(level->atlas) + ".png");
        for (const char* more : level->morePictures)
            if (more) pictures.push_back(more);
    }
    return pictures;
}

// The callback holds a plain pointer to this controller, so the controller must live until the
// pictures are in.
void LevelControler::runSceneByTag(int tag) {
    // The level is made once its pictures are in: a level that reads a
    // picture while it is made would otherwise decode it on this thread.
    eng::Director::getInstance()->replaceSceneWhenLoaded(getPicturesByTag(tag),
                                                         [this, tag] { return getSceneByTag(tag); });
}

void LevelControler::prefetchSceneByTag(int tag) {
    // Only the tag is remembered; getPicturesDecodedAhead works the list out again from it, so a
    // new tag replaces the whole earlier list.
    aheadTag_ = tag;
    for (const std::string& picture : getPicturesByTag(tag)) eng::TextureCache::shared().prefetch(picture);
}

std::vector<std::string> LevelControler::getPicturesDecodedAhead() const {
    return getPicturesByTag(aheadTag_);
}

std::string LevelControler::getSceneCoverByTag(int tag) const {
    // Covers 2 to 24 are named after their tag, the ending borrows the cover of level 10, and
    // everything else, level 1 included, gets the first.
    if (tag >= 2 && tag <= 24) return std::to_string(tag) + ".png";
    if (tag == 25) return "10.png";
    return "1.png";
}
