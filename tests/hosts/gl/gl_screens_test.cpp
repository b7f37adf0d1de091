// Every screen scripts/screens shows, drawn by the GL renderer and by the CPU
// renderer, must look the same within the tolerance of gl_compare.h.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Director.h"
#include "gl/gl_test_support.h"
#include "hosts/headless/CommandRunner.h"

namespace hp::gltest {
namespace {

TEST(GlScreens, EveryScreenMatchesTheCpuRenderer) {
    HP_REQUIRE_GL();
    const std::filesystem::path work = std::filesystem::path(HP_BINARY_DIR) / "gl-screens";
    std::filesystem::remove_all(work);
    const std::string make =
        std::string("bash ") + HP_SOURCE_DIR + "/scripts/screens --commands-only --out " + work.string();
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    std::string error;
    const std::vector<headless::Command> commands =
        headless::readScript((work / "commands.txt").string(), &error);
    ASSERT_FALSE(commands.empty()) << error;

    auto driver = glDriver();
    eng::PixmanRenderer cpu;
    cpu.setReuseUnchangedPixels(false);
    // Only the pictures are drawn: the frames between them change nothing
    // either renderer shows, and GL in software is slow.
    auto* director = eng::Director::getInstance();
    director->setRenderer(nullptr);
    int shots = 0;
    bool quit = false;
    for (const headless::Command& command : commands) {
        if (command.kind != headless::CommandKind::Shot) {
            headless::runCommand(*driver, command, quit);
            if (quit) break;
            continue;
        }
        ++shots;
        const std::string name = std::filesystem::path(command.name).stem().string();
        const FramePair pair = drawBoth(*driver, cpu);
        const Comparison c = compareFrames(pair.gl, pair.cpu);
        EXPECT_TRUE(c.matches()) << name << ": " << c.describe();
        if (!c.matches()) keepForInspection(pair, (work / name).string());
    }
    director->setRenderer(driver->renderer());
    EXPECT_GE(shots, 40);
}

}  // namespace
}  // namespace hp::gltest
