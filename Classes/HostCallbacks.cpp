// The functions the host application calls, exported under the names of its
// Java class. Each applies its value in the call, whatever the thread: the
// configuration takes its own lock, so a reward from the host's UI thread is
// stored before the call returns, even while no frame runs (the app in the
// background, or not launched yet).
#include "HostCallbacks.h"

#include "GameConfig.h"

namespace {
GameConfig* config() {
    return GameConfig::shareConfig();
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setADFrequency(void*, void*,
                                                                                           int value) {
    config()->setADFrequency(value);
}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setIsHidden(void*, void*,
                                                                                        int value) {
    config()->setIsHidden(value != 0);
}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setIsHiddenAD(void*, void*,
                                                                                          int value) {
    config()->setIsHiddenAD(value != 0);
}

// Accepted for the host's sake; the game has nothing to do with it.
__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setIsKTPLAY(void*, void*, int) {}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_setShareAddCoinPic(void*, void*,
                                                                                               int value) {
    config()->setShareAddCoinPic(value);
}

__attribute__((visibility("default"))) void Java_com_tandrel_utils_JniUtils_addShareScore(void*, void*,
                                                                                          int value) {
    config()->addScore(value);
}

}  // extern "C"
