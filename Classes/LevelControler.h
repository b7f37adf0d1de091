#pragma once
// Which level is played and how far the player has come; the scene and the
// selector cover of each level tag.
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {
class Scene;
class UserDefault;
}  // namespace eng

class LevelControler : public eng::Ref {
public:
    static LevelControler* shareControler();
    bool init();

    virtual int getCurrentLevelTag() const;
    virtual void setCurrentLevelTag(int tag);
    virtual int getLastLevelTag() const;
    virtual void setLastLevelTag(int tag);

    // A fresh scene for the tag: levels 1 to 24, the ending scene for 25, the
    // fallback level for anything else.
    eng::Scene* getSceneByTag(int tag);
    // Runs the scene of a tag once its pictures are decoded, off the engine
    // thread; the running scene goes on meanwhile (a tap on a cover, next,
    // restart, skip).
    void runSceneByTag(int tag);
    // The pictures the scene of a tag reads as it enters (its atlas).
    std::vector<std::string> getPicturesByTag(int tag) const;
    // Starts decoding them ahead, off the engine thread; they stay decoded
    // (getPicturesDecodedAhead) until another tag is decoded ahead.
    void prefetchSceneByTag(int tag);
    std::vector<std::string> getPicturesDecodedAhead() const;
    std::string getSceneCoverByTag(int tag) const;

    static void purgeForRestart();
    // As GameConfig::exchangeShared.
    static LevelControler* exchangeShared(LevelControler* controler);

private:
    static int storedTag(eng::UserDefault& ud, const char* key);

    int currentLevelTag_ = 2;
    int lastLevelTag_ = 2;
    int aheadTag_ = 0;  // none
};
