/*
 * Runs picture decodes away from the caller and keeps their results until they are collected. A
 * submitted job waits in queue_, is decoded by the worker or answered through deliver(), and moves
 * to done_, which takeFinished() and waitFor() empty. One mutex guards the queues, the flags and
 * the replaceable callbacks; each callback is copied under it and called after it is released.
 * Ticket 0 marks a job for the worker, any other a job handed to the source.
 */
#include "engine/render/ImageLoader.h"

#include <algorithm>
#include <utility>

namespace eng {

ImageLoader::ImageLoader() : decoder_(defaultDecoder()), reader_(decodePngFile) {}

// The flag is set under the mutex so the worker cannot miss it between testing its condition and
// going to sleep. A decode under way finishes before the join returns; jobs still queued are
// dropped.
ImageLoader::~ImageLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

ImageLoader::Decoder ImageLoader::defaultDecoder() {
    // Going through readNow() looks reader_ up at each decode, so a later setReader() takes effect
    // here too.
    return [this](const std::string& path) { return readNow(path); };
}

void ImageLoader::submit(std::string name, std::string path) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (start_) {
        const uint64_t ticket = nextTicket_++;
        // Queued before start runs, so that even an immediate deliver() finds the ticket.
        queue_.push_back({std::move(name), path, {}, ticket});
        Starter start = start_;
        // The source may answer at once, from within start.
        lock.unlock();
        start(ticket, path);
        return;
    }
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No threads in this build: decode at once; the result is handed over the same way.
    Decoder decode = decoder_;
    lock.unlock();
    ImageResult result = decode(path);
    lock.lock();
    done_.push_back({std::move(name), std::move(path), std::move(result)});
#else
    // Started on first use, so a process that never prefetches has no extra thread.
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    queue_.push_back({std::move(name), std::move(path), {}});
    lock.unlock();
    wake_.notify_one();
#endif
}

std::vector<ImageLoader::Decoded> ImageLoader::takeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(done_, {});
}

std::vector<ImageLoader::Decoded> ImageLoader::waitFor(const std::string& name) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto handedOut = std::find_if(queue_.begin(), queue_.end(),
                                  [&](const Decoded& d) { return d.name == name && d.ticket != 0; });
    if (handedOut != queue_.end()) {
        // Nothing here can wait for the source's answer: the picture is read now.
        Decoded job = std::move(*handedOut);
        queue_.erase(handedOut);
        Decoder read = reader_;
        lock.unlock();
        job.result = read(job.path);
        lock.lock();
        done_.push_back(std::move(job));
        return std::exchange(done_, {});
    }
    // Returns at once for a name that was never queued or is already in done_.
    finished_.wait(lock, [&] { return !inFlight(name); });
    return std::exchange(done_, {});
}

bool ImageLoader::isPending(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight(name) ||
           std::any_of(done_.begin(), done_.end(), [&](const Decoded& d) { return d.name == name; });
}

void ImageLoader::discardAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.clear();
    // The worker clears busy_ and files its result under one lock, so that result is in done_ by
    // now and is cleared with the rest.
    finished_.wait(lock, [&] { return !busy_; });
    done_.clear();
}

void ImageLoader::setDecoder(Decoder decoder) {
    std::lock_guard<std::mutex> lock(mutex_);
    decoder_ = decoder ? std::move(decoder) : defaultDecoder();
}

ImageResult ImageLoader::readNow(const std::string& path) const {
    Decoder read;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        read = reader_;
    }
    return read(path);
}

void ImageLoader::setReader(Decoder reader) {
    std::lock_guard<std::mutex> lock(mutex_);
    reader_ = reader ? std::move(reader) : Decoder(decodePngFile);
}

void ImageLoader::setAsyncSource(Starter start) {
    std::lock_guard<std::mutex> lock(mutex_);
    start_ = std::move(start);
}

void ImageLoader::deliver(uint64_t ticket, ImageResult result) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto job =
            std::find_if(queue_.begin(), queue_.end(), [&](const Decoded& d) { return d.ticket == ticket; });
        // Worker jobs all carry ticket 0, so a zero ticket would otherwise match one of them.
        if (ticket == 0 || job == queue_.end()) return;
        job->result = std::move(result);
        done_.push_back(std::move(*job));
        queue_.erase(job);
    }
    finished_.notify_all();
}

bool ImageLoader::inFlight(const std::string& name) const {
    return (busy_ && current_ == name) ||
           std::any_of(queue_.begin(), queue_.end(), [&](const Decoded& d) { return d.name == name; });
}

void ImageLoader::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] {
            return stopping_ ||
                   std::any_of(queue_.begin(), queue_.end(), [](const Decoded& d) { return d.ticket == 0; });
        });
        if (stopping_) return;
        // Skips jobs that belong to the source: with tickets 5, 0, 0 queued, the second entry is
        // taken.
        auto next =
            std::find_if(queue_.begin(), queue_.end(), [](const Decoded& d) { return d.ticket == 0; });
        Decoded job = std::move(*next);
        queue_.erase(next);
        // Set before unlocking, so inFlight() still finds the job after it has left the queue.
        current_ = job.name;
        busy_ = true;
        Decoder decode = decoder_;
        lock.unlock();
        job.result = decode(job.path);
        lock.lock();
        busy_ = false;
        done_.push_back(std::move(job));
        finished_.notify_all();
    }
}

}  // namespace eng
