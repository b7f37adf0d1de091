#pragma once
// The game's message boxes ("too few coins", "no walkthroughs left") for the
// Java host: handed to the object the host registered, whose
// showMessage(String title, String message) is called on the engine thread;
// without one, the game's own drawn notice shows them.
#include <jni.h>

#include <mutex>
#include <string>

#include "engine/platform/Host.h"

namespace hp::jni {

class JniMessageHost : public eng::Host {
public:
    // Keeps a global reference to `handler` (null: back to the drawn notice).
    // False, with the reason in *error, when it has no showMessage(String, String).
    bool setHandler(JNIEnv* env, jobject handler, std::string* error);
    void messageBox(const std::string& message, const std::string& title) override;

private:
    std::mutex mutex_;
    jobject handler_ = nullptr;  // global reference
    jmethodID show_ = nullptr;
};

}  // namespace hp::jni
