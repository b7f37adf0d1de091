#pragma once
// Leveled log to standard error. Tests may install a sink to see the lines.
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

void logMessage(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void setLogSink(std::function<void(LogLevel, const std::string&)> sink);  // null restores stderr
void setMinimumLogLevel(LogLevel level);

#define ENG_LOGD(...) ::eng::logMessage(::eng::LogLevel::Debug, __VA_ARGS__)
#define ENG_LOGI(...) ::eng::logMessage(::eng::LogLevel::Info, __VA_ARGS__)
#define ENG_LOGW(...) ::eng::logMessage(::eng::LogLevel::Warning, __VA_ARGS__)
#define ENG_LOGE(...) ::eng::logMessage(::eng::LogLevel::Error, __VA_ARGS__)

}  // namespace eng
