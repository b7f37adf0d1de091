/*
 * Gives the platform tests a scratch folder that is deleted with its object, whole-file text
 * helpers, and a catcher for log lines. Both classes work by scope: what the constructor sets up,
 * the destructor takes down, even when a failed assertion leaves the test early.
 */
#pragma once
// Small fixtures shared by the platform tests: a scratch folder and a log catcher.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace testsupport {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hp_platform_XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // then holds the real name. If it fails, the path is left empty.
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code does not throw on file system errors, which matters in a
        // destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void writeText(const std::string& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next line of a test can read the file.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Collects the log lines of its lifetime.
class LogCapture {
public:
    LogCapture() {
        // The sink keeps a pointer to this object, so the destructor has to remove it. It clears
        // the sink instead of restoring an earlier one, so captures should not be nested.
        eng::setLogSink([this](eng::LogLevel level, const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({level, line});
        });
    }
    ~LogCapture() { eng::setLogSink(nullptr); }

    bool hasError(const std::string& fragment) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [level, line] : lines_)
            if (level == eng::LogLevel::Error && line.find(fragment) != std::string::npos) return true;
        return false;
    }
    std::size_t errorCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t n = 0;
        for (auto& entry : lines_) n += entry.first == eng::LogLevel::Error;
        return n;
    }

private:
    // Mutable so that the const queries can lock it too, in case another thread logs meanwhile.
    mutable std::mutex mutex_;
    std::vector<std::pair<eng::LogLevel, std::string>> lines_;
};

}  // namespace testsupport
