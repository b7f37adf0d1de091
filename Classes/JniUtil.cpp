/*
 * Passes requests to the one installed bridge and drops them when there is none. The mutex guards
 * only the pointer: a call copies it under the lock and runs the bridge after the lock is
 * released, so a bridge may call back into JniUtil without a deadlock.
 */
#include "JniUtil.h"

#include <mutex>

#include "engine/base/Log.h"

namespace {

std::mutex g_bridgeMutex;
std::shared_ptr<HostBridge> g_bridge;

std::shared_ptr<HostBridge> currentBridge() {
    std::lock_guard<std::mutex> lock(g_bridgeMutex);
    return g_bridge;
}

}  // namespace

void JniUtil::setBridge(std::shared_ptr<HostBridge> bridge) {
    std::lock_guard<std::mutex> lock(g_bridgeMutex);
    g_bridge = std::move(bridge);
}

// The raw pointer does not keep the bridge alive: use it only while the bridge stays installed or
// is owned elsewhere.
HostBridge* JniUtil::getBridge() {
    std::lock_guard<std::mutex> lock(g_bridgeMutex);
    return g_bridge.get();
}

void JniUtil::callJni(const std::string& text) {
    // Held for the call, so a bridge swapped meanwhile stays alive until it returns.
    auto bridge = currentBridge();
    if (!bridge) {
        ENG_LOGD("no host for callJni, dropped: %s", text.c_str());
        return;
    }
    bridge->callJni(text);
}

void JniUtil::showTipDialog(const std::string& title, const std::string& message, bool flag) {
    auto bridge = currentBridge();
    if (!bridge) {
        ENG_LOGD("no host for showTipDialog, dropped: %s", title.c_str());
        return;
    }
    bridge->showTipDialog(title, message, flag);
}
