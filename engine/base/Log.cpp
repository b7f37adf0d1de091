/*
 * Formats a printf-style message and, under one mutex, hands it to the installed sink or writes it
 * to standard error. The same mutex guards changes to the sink and the minimum level.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {
std::mutex gLogMutex;
std::function<void(LogLevel, const std::string&)> gSink;
LogLevel gMinimum = LogLevel::Info;

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

void logMessage(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measuring uses up the argument list, hence the copy; the second call needs the original
    // unread.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);

    std::lock_guard<std::mutex> lock(gLogMutex);
    if (gSink) {
        // A sink gets messages of every level, since the minimum is tested only after it. It runs
        // under the lock, so it must not log.
        gSink(level, text);
        return;
    }
    if (level < gMinimum) return;
    std::fprintf(stderr, "[%s] %s\n", levelName(level), text.c_str());
}

void setLogSink(std::function<void(LogLevel, const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gSink = std::move(sink);
}

void setMinimumLogLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gMinimum = level;
}

}  // namespace eng
