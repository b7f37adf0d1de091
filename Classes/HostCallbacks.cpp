// The functions the host application calls, exported under the names of its
// Java class. They arrive on the host's own thread, so each hands its value to
// the engine thread; the configuration is only ever touched there.
#include "HostCallbacks.h"

#include "GameConfig.h"
#include "engine/core/Director.h"

namespace {
void onEngineThread(std::function<void()> fn) { eng::Director::getInstance()->runOnEngineThread(std::move(fn)); }
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setADFrequency(void*, void*, int value) {
    onEngineThread([value] { GameConfig::shareConfig()->setADFrequency(value); });
}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setIsHidden(void*, void*, int value) {
    onEngineThread([value] { GameConfig::shareConfig()->setIsHidden(value != 0); });
}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setIsHiddenAD(void*, void*, int value) {
    onEngineThread([value] { GameConfig::shareConfig()->setIsHiddenAD(value != 0); });
}

// Accepted for the host's sake; the game has nothing to do with it.
__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setIsKTPLAY(void*, void*, int) {}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setShareAddCoinPic(void*, void*, int value) {
    onEngineThread([value] { GameConfig::shareConfig()->setShareAddCoinPic(value); });
}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_addShareScore(void*, void*, int value) {
    onEngineThread([value] { GameConfig::shareConfig()->addScore(value); });
}

}  // extern "C"
