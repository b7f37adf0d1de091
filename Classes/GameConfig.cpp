#include "GameConfig.h"

#include <atomic>
#include <climits>
#include <mutex>
#include <utility>

#include "engine/platform/UserDefault.h"

namespace {

std::atomic<GameConfig*> g_config{nullptr};

// The host's callbacks write from a thread of their own while the engine
// thread reads, so every property is read and written under this lock.
// Recursive: addScore sets the score through its setter.
std::recursive_mutex& configMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}
using ConfigLock = std::lock_guard<std::recursive_mutex>;

constexpr int kMissing = -999;

constexpr const char* kKeyEffect = "key_b_effect";
constexpr const char* kKeyMusic = "key_b_background_music";
constexpr const char* kKeyScore = "key_score";
constexpr const char* kKeyClosedAD = "key_isClosedAD";
constexpr const char* kKeyDownloadFinish = "key_DownloadFinishNewGame";
constexpr const char* kKeyShareAddCoinPic = "key_share_add_coin_pic";
constexpr const char* kKeyStrategyLeft = "key_strategy_left";
constexpr const char* kKeyHidden = "key_is_hidder";

// Adding without bounds, but a sum past the int range saturates instead of
// wrapping (a huge host reward must not turn the coins negative).
int saturatingAdd(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

// The value is set under the config lock, so the stored settings take the
// values in the order the fields did; the flush (a synced write) runs after
// the lock is let go, and writes whatever is newest by then.
void storeBool(const char* key, bool value) {
    eng::UserDefault::shared().setBoolForKey(key, value);
}
void storeInt(const char* key, int value) {
    eng::UserDefault::shared().setIntegerForKey(key, value);
}
void flushStored() {
    eng::UserDefault::shared().flush();
}

// One step for a count and its pending gain: a reward from the host thread and
// a purchase on the engine thread never lose each other. Returns the new count.
int addCounted(int& count, int& pendingChange, const char* key, int n) {
    int now;
    {
        ConfigLock lock(configMutex());
        now = count = saturatingAdd(count, n);
        storeInt(key, now);
        pendingChange = saturatingAdd(pendingChange, n);
    }
    flushStored();
    return now;
}

}  // namespace

GameConfig* GameConfig::shareConfig() {
    if (GameConfig* config = g_config.load()) return config;
    ConfigLock lock(configMutex());
    if (!g_config.load()) {
        auto* config = new GameConfig();
        if (!config->init()) {
            config->release();
            return nullptr;
        }
        g_config = config;
    }
    return g_config.load();
}

void GameConfig::purgeForRestart() {
    if (GameConfig* config = exchangeShared(nullptr)) config->release();
}

GameConfig* GameConfig::exchangeShared(GameConfig* config) {
    ConfigLock lock(configMutex());
    return g_config.exchange(config);
}

bool GameConfig::init() {
    auto& ud = eng::UserDefault::shared();
    IsPause_ = false;
    IsMute4Effect_ = ud.getBoolForKey(kKeyEffect, false);
    IsMute4BackgroundMusic_ = ud.getBoolForKey(kKeyMusic, false);
    Score_ = ud.getIntegerForKey(kKeyScore, kMissing);
    ADFrequency_ = 5;
    GameLevelTime_ = 30;
    RecordGameLevelTime_ = 0;
    moreVersion_ = eng::Array::create();
    IsClosedAD_ = ud.getBoolForKey(kKeyClosedAD, false);
    IsDownloadFinishNewGame_ = ud.getBoolForKey(kKeyDownloadFinish, false);
    IsCoinPacks_ = false;
    ShareAddCoinPic_ = ud.getIntegerForKey(kKeyShareAddCoinPic, 0);
    StrategyLeft_ = ud.getIntegerForKey(kKeyStrategyLeft, kMissing);
    StrategyLeftChange_ = 0;
    IsOtherMoreGame_ = false;
    IsPass_ = false;
    IsPassAllLevelShareHelp_ = false;
    IsHidden_ = ud.getBoolForKey(kKeyHidden, false);
    IsHiddenAD_ = true;
    ScoreChange_ = 0;

    if (Score_ == kMissing) setScore(250);
    if (StrategyLeft_ == kMissing) setStrategyLeft(1);
    return true;
}

// Memory-only properties.
#define HP_MEMORY_PROPERTY(type, name)       \
    type GameConfig::get##name() const {     \
        ConfigLock lock(configMutex());      \
        return name##_;                      \
    }                                        \
    void GameConfig::set##name(type value) { \
        ConfigLock lock(configMutex());      \
        name##_ = value;                     \
    }

// Properties written to the stored settings (and flushed) by their setter.
#define HP_STORED_PROPERTY(type, name, store, key) \
    type GameConfig::get##name() const {           \
        ConfigLock lock(configMutex());            \
        return name##_;                            \
    }                                              \
    void GameConfig::set##name(type value) {       \
        {                                          \
            ConfigLock lock(configMutex());        \
            name##_ = value;                       \
            store(key, value);                     \
        }                                          \
        flushStored();                             \
    }

HP_MEMORY_PROPERTY(bool, IsPause)
HP_STORED_PROPERTY(bool, IsMute4Effect, storeBool, kKeyEffect)
HP_STORED_PROPERTY(bool, IsMute4BackgroundMusic, storeBool, kKeyMusic)
HP_STORED_PROPERTY(int, Score, storeInt, kKeyScore)
HP_MEMORY_PROPERTY(int, ADFrequency)
HP_MEMORY_PROPERTY(int, GameLevelTime)
HP_MEMORY_PROPERTY(int, RecordGameLevelTime)
HP_STORED_PROPERTY(bool, IsClosedAD, storeBool, kKeyClosedAD)
HP_STORED_PROPERTY(bool, IsDownloadFinishNewGame, storeBool, kKeyDownloadFinish)
HP_MEMORY_PROPERTY(bool, IsCoinPacks)
HP_MEMORY_PROPERTY(int, ShareAddCoinPic)
HP_STORED_PROPERTY(int, StrategyLeft, storeInt, kKeyStrategyLeft)
HP_MEMORY_PROPERTY(int, StrategyLeftChange)
HP_MEMORY_PROPERTY(bool, IsOtherMoreGame)
HP_MEMORY_PROPERTY(bool, IsPass)
HP_MEMORY_PROPERTY(bool, IsPassAllLevelShareHelp)
HP_STORED_PROPERTY(bool, IsHidden, storeBool, kKeyHidden)
HP_MEMORY_PROPERTY(bool, IsHiddenAD)
HP_MEMORY_PROPERTY(int, ScoreChange)

#undef HP_MEMORY_PROPERTY
#undef HP_STORED_PROPERTY

eng::Array* GameConfig::getMoreVersion() const {
    return moreVersion_;
}
void GameConfig::setMoreVersion(eng::Array* list) {
    moreVersion_ = list;
}

int GameConfig::addScore(int n) {
    return addCounted(Score_, ScoreChange_, kKeyScore, n);
}

int GameConfig::addStrategy(int n) {
    return addCounted(StrategyLeft_, StrategyLeftChange_, kKeyStrategyLeft, n);
}

int GameConfig::takeScoreChange() {
    ConfigLock lock(configMutex());
    return std::exchange(ScoreChange_, 0);
}

int GameConfig::takeStrategyLeftChange() {
    ConfigLock lock(configMutex());
    return std::exchange(StrategyLeftChange_, 0);
}

bool GameConfig::shouldShowAdForLostDialog(int lostCount) const {
    ConfigLock lock(configMutex());
    if (ADFrequency_ <= 0) return false;
    if (IsClosedAD_ || IsHiddenAD_) return false;
    return lostCount % ADFrequency_ == 0;
}
