#pragma once
// Decodes PNG files on a thread of its own, so that a scene's pictures can be
// read while the engine thread goes on drawing. The worker sees nothing of the
// engine but a file path; it hands back the finished image.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/ImageIO.h"

namespace eng {

class ImageLoader {
public:
    struct Decoded {
        std::string name;
        std::string path;
        ImageResult result;
    };
    using Decoder = std::function<ImageResult(const std::string& path)>;

    ImageLoader();
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Queues a decode; `name` only identifies it again.
    void submit(std::string name, std::string path);
    // Every decode finished so far, in the order they finished.
    std::vector<Decoded> takeFinished();
    // Blocks until the named decode is finished (or was never queued) and
    // returns everything finished by then.
    std::vector<Decoded> waitFor(const std::string& name);
    // Queued, decoding, or finished and not yet taken.
    bool isPending(const std::string& name) const;

    // Forgets every decode, waiting for the one under way.
    void discardAll();
    // Tests replace the decoder to hold a decode back.
    void setDecoder(Decoder decoder);

private:
    void run();
    bool inFlight(const std::string& name) const;  // mutex held

    mutable std::mutex mutex_;
    std::condition_variable wake_;      // work for the worker, or stop
    std::condition_variable finished_;  // a decode finished
    std::deque<Decoded> queue_;
    std::string current_;  // the decode under way, while busy_
    bool busy_ = false;
    std::vector<Decoded> done_;
    Decoder decoder_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace eng
