// Every GL test runs with the renderer's per-frame error check on: a GL error
// logged by any of them fails the run.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

class GlErrorWatch : public ::testing::Environment {
public:
    void SetUp() override {
        eng::setLogSink([this](eng::LogLevel level, const std::string& line) {
            if (line.find("GL renderer: GL_") != std::string::npos) {
                std::lock_guard<std::mutex> lock(mutex_);
                errors_.push_back(line);
            }
            if (level >= eng::LogLevel::Warning) std::fprintf(stderr, "%s\n", line.c_str());
        });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        for (const std::string& e : errors_) ADD_FAILURE() << e;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> errors_;
};

const auto* const watch = ::testing::AddGlobalTestEnvironment(new GlErrorWatch);

}  // namespace
