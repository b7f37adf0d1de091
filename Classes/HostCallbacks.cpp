// The functions the host application calls, exported under the names of its
// Java class. Each applies its value in the call, whatever the thread: the
// configuration takes its own lock, so a reward from the host's UI thread is
// stored before the call returns, even while no frame runs (the app in the
// background, or not launched yet).
#include "HostCallbacks.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <optional>
#include <utility>

#include "GameConfig.h"

namespace {

GameConfig* config() {
    return GameConfig::shareConfig();
}

struct Held {
    std::optional<int> adFrequency, isHidden, isHiddenAD, shareAddCoinPic;
    std::optional<long long> reward;
};

// Also orders the callbacks: a held one never lands after a later one.
std::mutex g_mutex;
bool g_holding = false;
Held g_held;

template <class Hold, class Apply>
void callback(Hold hold, Apply apply) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_holding)
        hold(g_held);
    else
        apply();
}

int clampedToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

namespace hp {

void holdHostCallbacks() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_holding = true;
}

void releaseHostCallbacks() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_holding) return;
    g_holding = false;
    Held held = std::exchange(g_held, {});
    if (held.adFrequency) config()->setADFrequency(*held.adFrequency);
    if (held.isHidden) config()->setIsHidden(*held.isHidden != 0);
    if (held.isHiddenAD) config()->setIsHiddenAD(*held.isHiddenAD != 0);
    if (held.shareAddCoinPic) config()->setShareAddCoinPic(*held.shareAddCoinPic);
    if (held.reward) config()->addScore(clampedToInt(*held.reward));
}

}  // namespace hp

extern "C" {

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setADFrequency(void*, void*,
                                                                                           int value) {
    callback([value](Held& h) { h.adFrequency = value; }, [value] { config()->setADFrequency(value); });
}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setIsHidden(void*, void*,
                                                                                        int value) {
    callback([value](Held& h) { h.isHidden = value; }, [value] { config()->setIsHidden(value != 0); });
}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setIsHiddenAD(void*, void*,
                                                                                          int value) {
    callback([value](Held& h) { h.isHiddenAD = value; }, [value] { config()->setIsHiddenAD(value != 0); });
}

// Accepted for the host's sake; the game has nothing to do with it.
__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setIsKTPLAY(void*, void*, int) {}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setShareAddCoinPic(void*, void*,
                                                                                               int value) {
    callback([value](Held& h) { h.shareAddCoinPic = value; },
             [value] { config()->setShareAddCoinPic(value); });
}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_addShareScore(void*, void*,
                                                                                          int value) {
    callback([value](Held& h) { h.reward = h.reward.value_or(0) + value; },
             [value] { config()->addScore(value); });
}

}  // extern "C"
