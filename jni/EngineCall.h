#pragma once
// The one way into the engine for the natives that run it. Calls from other
// threads wait for each other (a pause from the UI thread waits for the frame
// being drawn). A native called on a thread that is already inside one (a host
// handler of a request or a message box calling back in) never runs nested:
// the caller refuses it or defers it until the outermost native returns, since
// the engine is half-way through a frame, a touch or a scene change there.
#include <functional>
#include <mutex>

namespace hp::jni {

class EngineCall {
public:
    EngineCall();
    ~EngineCall();
    EngineCall(const EngineCall&) = delete;
    EngineCall& operator=(const EngineCall&) = delete;

    // True when this thread was already inside a native: the engine is busy
    // beneath this call (no lock is taken then; this thread holds it).
    bool nested() const { return nested_; }
    // Runs `fn` now, or, nested, just before the outermost native returns.
    void runOrDefer(std::function<void()> fn);

    // Whether the calling thread is inside a native that runs the engine.
    static bool insideOnThisThread();

private:
    bool nested_;
    std::unique_lock<std::mutex> lock_;
};

}  // namespace hp::jni
