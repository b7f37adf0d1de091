// The main of every test program: each test suite, and each test inside it,
// runs on an engine of its own, as in a fresh process, so no cache, setting
// or handler of one test reaches the next. A driver a test makes runs on an
// engine of its own above these.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"

namespace {

class EnginePerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const ::testing::TestSuite&) override { suite_ = std::make_unique<eng::Engine>(); }
    void OnTestStart(const ::testing::TestInfo&) override { test_ = std::make_unique<eng::Engine>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { test_.reset(); }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { suite_.reset(); }

private:
    std::unique_ptr<eng::Engine> suite_, test_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EnginePerTest);
    return RUN_ALL_TESTS();
}
