/*
 * Gives the engine somewhere to show messages: shared() returns the host installed in the engine
 * or, when none is set, one logging default, and the recording variant also keeps each message in
 * a mutex-guarded list.
 */
#include "engine/platform/Host.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"

namespace eng {
namespace {
LoggingHost& defaultHost() {
    static LoggingHost host;
    return host;
}
}  // namespace

Host::~Host() {
    // A host going away must not stay installed.
    if (Engine* engine = Engine::current(); engine && engine->host() == this) engine->setHost(nullptr);
}

Host* Host::shared() {
    Host* host = Engine::get(true).host();
    return host ? host : &defaultHost();
}

void Host::setShared(Host* host) {
    Engine::get(true).setHost(host);
}

void LoggingHost::messageBox(const std::string& message, const std::string& title) {
    ENG_LOGI("message box [%s]: %s", title.c_str(), message.c_str());
}

void RecordingHost::messageBox(const std::string& message, const std::string& title) {
    // Logged before the lock is taken, so the mutex covers only the list.
    LoggingHost::messageBox(message, title);
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back({message, title});
}

std::vector<RecordingHost::MessageBox> RecordingHost::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returned as a copy, so the caller can read it while other threads add or clear messages.
    return messages_;
}

void RecordingHost::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

}  // namespace eng
