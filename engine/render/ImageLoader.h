#pragma once
// Decodes PNG files on a thread of its own, so that a scene's pictures can be
// read while the engine thread goes on drawing. The worker sees nothing of the
// engine but a file path; it hands back the finished image.
//
// A host whose pictures are not files to read here (a web page, which has the
// browser fetch and decode them) gives an asynchronous source instead: each
// decode is handed to it, and its answer comes back later through deliver().
#include <condition_variable>
#include <cstdint>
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
        uint64_t ticket = 0;  // names a decode handed to an asynchronous source
    };
    using Decoder = std::function<ImageResult(const std::string& path)>;
    // Begins one decode; its answer is deliver(ticket, result), later.
    using Starter = std::function<void(uint64_t ticket, const std::string& path)>;

    ImageLoader();
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Queues a decode; `name` only identifies it again.
    void submit(std::string name, std::string path);
    // Every decode finished so far, in the order they finished.
    std::vector<Decoded> takeFinished();
    // Blocks until the named decode is finished (or was never queued) and
    // returns everything finished by then. One handed to an asynchronous
    // source is read at once instead, and its late answer dropped.
    std::vector<Decoded> waitFor(const std::string& name);
    // Queued, decoding, or finished and not yet taken.
    bool isPending(const std::string& name) const;

    // Forgets every decode, waiting for the one under way.
    void discardAll();
    // Tests replace the decoder to hold a decode back.
    void setDecoder(Decoder decoder);

    // Reads a picture at once on the calling thread: decodePngFile, unless a
    // host whose files are elsewhere replaced it. The decoder uses it too
    // unless a test replaced that.
    ImageResult readNow(const std::string& path) const;
    void setReader(Decoder reader);
    // From now on decodes go to `start` (null: back to the thread).
    void setAsyncSource(Starter start);
    // The answer to a decode handed out; one no longer waited for is dropped.
    void deliver(uint64_t ticket, ImageResult result);

private:
    void run();
    bool inFlight(const std::string& name) const;  // mutex held
    Decoder defaultDecoder();

    mutable std::mutex mutex_;
    std::condition_variable wake_;      // work for the worker, or stop
    std::condition_variable finished_;  // a decode finished
    std::deque<Decoded> queue_;         // waiting for the worker, or handed to the source
    std::string current_;               // the decode under way, while busy_
    bool busy_ = false;
    std::vector<Decoded> done_;
    Decoder decoder_;
    Decoder reader_;
    Starter start_;
    uint64_t nextTicket_ = 1;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace eng
