/*
 * Keeps one process-wide host pointer for the engine and falls back to a recording host while none
 * is installed. The pointer is atomic, so shared() takes no lock; the recorder guards its list
 * with a mutex of its own.
 */
#include "engine/platform/Host.h"

#include <atomic>

#include "engine/base/Log.h"

namespace eng {
namespace {
std::atomic<Host*> gHost{nullptr};

RecordingHost& defaultHost() {
    static RecordingHost host;
    return host;
}
}  // namespace

Host::~Host() {
    // A host going away must not stay installed.
    Host* self = this;
    // Clears the pointer only while it still names this host, so destroying an old host leaves a
    // newer one installed.
    gHost.compare_exchange_strong(self, nullptr);
}

Host* Host::shared() {
    Host* host = gHost.load();
    return host ? host : &defaultHost();
}

void Host::setShared(Host* host) {
    gHost.store(host);
}

void RecordingHost::messageBox(const std::string& message, const std::string& title) {
    ENG_LOGI("message box [%s]: %s", title.c_str(), message.c_str());
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back({message, title});
}

std::vector<RecordingHost::MessageBox> RecordingHost::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void RecordingHost::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

}  // namespace eng
