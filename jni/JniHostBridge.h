#pragma once
// Requests to the host application through its static Java methods.
#include "JniUtil.h"

namespace hp::jni {

class JniHostBridge : public HostBridge {
public:
    // The host's classes as the game names them (dots or slashes both work).
    static constexpr const char* kRequestClass = "com/tandrel/utils/JniUtils";
    static constexpr const char* kExitClass = "com.tandrel.utils.JavaExitUtils";

    void callJni(const std::string& text) override;
    void showTipDialog(const std::string& title, const std::string& message, bool flag) override;
};

}  // namespace hp::jni
