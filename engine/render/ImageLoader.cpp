#include "engine/render/ImageLoader.h"

#include <algorithm>
#include <utility>

namespace eng {

ImageLoader::ImageLoader() : decoder_(decodePngFile) {}

ImageLoader::~ImageLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void ImageLoader::submit(std::string name, std::string path) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No threads in this build: decode at once; the result is handed over the same way.
    ImageResult result = decoder_(path);
    std::lock_guard<std::mutex> lock(mutex_);
    done_.push_back({std::move(name), std::move(path), std::move(result)});
#else
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Started on first use, so a process that never prefetches has no extra thread.
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        queue_.push_back({std::move(name), std::move(path), {}});
    }
    wake_.notify_one();
#endif
}

std::vector<ImageLoader::Decoded> ImageLoader::takeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(done_, {});
}

std::vector<ImageLoader::Decoded> ImageLoader::waitFor(const std::string& name) {
    std::unique_lock<std::mutex> lock(mutex_);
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
    finished_.wait(lock, [&] { return !busy_; });
    done_.clear();
}

void ImageLoader::setDecoder(Decoder decoder) {
    std::lock_guard<std::mutex> lock(mutex_);
    decoder_ = decoder ? std::move(decoder) : Decoder(decodePngFile);
}

bool ImageLoader::inFlight(const std::string& name) const {
    return (busy_ && current_ == name) ||
           std::any_of(queue_.begin(), queue_.end(), [&](const Decoded& d) { return d.name == name; });
}

void ImageLoader::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Decoded job = std::move(queue_.front());
        queue_.pop_front();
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
