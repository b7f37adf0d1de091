#include "jni/EngineCall.h"

#include <utility>
#include <vector>

namespace hp::jni {
namespace {

std::mutex g_engine;
thread_local bool t_inside = false;
// Touched only by the thread that holds g_engine.
std::vector<std::function<void()>> g_deferred;

}  // namespace

EngineCall::EngineCall() : nested_(t_inside) {
    if (nested_) return;
    lock_ = std::unique_lock<std::mutex>(g_engine);
    t_inside = true;
}

EngineCall::~EngineCall() {
    if (nested_) return;
    // What was deferred may defer more (its own handlers calling back in).
    while (!g_deferred.empty()) {
        std::vector<std::function<void()>> now = std::exchange(g_deferred, {});
        for (auto& fn : now) fn();
    }
    t_inside = false;
}

void EngineCall::runOrDefer(std::function<void()> fn) {
    if (nested_)
        g_deferred.push_back(std::move(fn));
    else
        fn();
}

bool EngineCall::insideOnThisThread() {
    return t_inside;
}

}  // namespace hp::jni
