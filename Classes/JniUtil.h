#pragma once
// The transport of requests to the host application. On a device it calls the
// host's static Java methods; the desktop and headless hosts install a bridge
// that records (and shows) every request.
#include <memory>
#include <string>

class HostBridge {
public:
    virtual ~HostBridge() = default;
    // "callJni" of "com/tandrel/utils/JniUtils" with one JSON request.
    virtual void callJni(const std::string& text) = 0;
    // "showTipDialog" of "com.tandrel.utils.JavaExitUtils".
    virtual void showTipDialog(const std::string& title, const std::string& message, bool flag) = 0;
};

class JniUtil {
public:
    static void callJni(const std::string& text);
    static void showTipDialog(const std::string& title, const std::string& message, bool flag);

    // The bridge in use; null drops every request (with a debug line).
    static void setBridge(std::shared_ptr<HostBridge> bridge);
    static HostBridge* getBridge();
};
