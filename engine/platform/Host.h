#pragma once
// What the engine asks of the application that hosts it. The game's own
// request channel to the host is the game's business and is not here.
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class Host {
public:
    virtual ~Host();
    virtual void messageBox(const std::string& message, const std::string& title) = 0;

    // The current engine's (Engine::setHost); never null: a LoggingHost
    // until a host installs itself. Not owned; setShared(nullptr) returns to
    // the default.
    static Host* shared();
    static void setShared(Host* host);
};

// Where nothing shows message boxes: each is logged, none is kept.
class LoggingHost : public Host {
public:
    void messageBox(const std::string& message, const std::string& title) override;
};

// For tests and headless runs: logs each message box and keeps it.
class RecordingHost : public LoggingHost {
public:
    struct MessageBox {
        std::string message;
        std::string title;
        bool operator==(const MessageBox&) const = default;
    };

    void messageBox(const std::string& message, const std::string& title) override;
    std::vector<MessageBox> messages() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<MessageBox> messages_;
};

}  // namespace eng
