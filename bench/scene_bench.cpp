// Full frames (update and drawing) of every scene at 1340 x 640, start-up and
// level-entry times against the decoding of the pictures they load, and peak
// memory over a play of every level against the decoded textures resident then.
// Figures are medians of many frames in one process, each printed beside its
// reference and its goal, so a figure is a ratio that holds on a noisy machine.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameScene.h"
#include "LevelControler.h"
#include "LevelSelectorScene.h"
#include "bench/bench_scenes.h"
#include "engine/Engine.h"
#include "engine/render/ImageIO.h"
#include "engine/render/PixmanRenderer.h"
#include "hosts/driver/GameDriver.h"
#include "hosts/headless/CommandRunner.h"

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60.0;
// Half a 60 fps frame: still inside the budget on a phone core three times slower.
constexpr double kLateFrameMs = 8.0;

using Clock = std::chrono::steady_clock;
// CPU time of the calling thread alone.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The value `share` of the way up the sorted values (0.5: the median).
double quantile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(share * static_cast<double>(v.size())))];
}
double median(std::vector<double> v) {
    return quantile(std::move(v), 0.5);
}

using bench::SceneSetup;

// The reference timed beside each frame: copying one frame's pixels, which
// moves with the machine's memory speed as much of drawing does.
struct FrameCopy {
    explicit FrameCopy(const hp::DriverOptions& o)
        : from(size_t(o.width) * o.height, 0xFF336699u), to(from.size()) {}
    double timeOne() {
        auto c0 = Clock::now();
        std::copy(from.begin(), from.end(), to.begin());
        benchmark::DoNotOptimize(to.data());
        return msSince(c0);
    }
    std::vector<uint32_t> from, to;
};

void frameBenchmark(benchmark::State& state, const SceneSetup& setup) {
    hp::DriverOptions options;
    options.width = 1340;
    options.height = 640;
    hp::GameDriver driver(options);
    setup.reach(driver);
    // The references, timed beside each frame: the frame before it drawn in
    // full (the renderer told not to reuse the frame before), and a frame
    // copy. The measured frame follows a frame drawn normally.
    auto* renderer = dynamic_cast<eng::PixmanRenderer*>(eng::Director::getInstance()->getRenderer());
    FrameCopy copy(options);
    std::vector<double> frames, full, copies;
    for (auto _ : state) {
        if (setup.beforeFrame) setup.beforeFrame(driver);
        if (renderer) {
            renderer->setReuseUnchangedPixels(false);
            auto f0 = Clock::now();
            driver.step();
            full.push_back(msSince(f0));
            renderer->setReuseUnchangedPixels(true);
            if (setup.beforeFrame) setup.beforeFrame(driver);
            driver.step();
            if (setup.beforeFrame) setup.beforeFrame(driver);
        }
        auto t0 = Clock::now();
        driver.step();
        double ms = msSince(t0);
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        copies.push_back(copy.timeOne());
    }
    state.counters["full_ms"] = median(full);
    state.counters["copy_ms"] = median(copies);
    state.counters["per_copy"] = median(frames) / std::max(1e-9, median(copies));
    double m = median(frames);
    state.counters["median_ms"] = m;
    state.counters["share_of_60fps"] = m / kFrameBudgetMs;
    state.counters["goal"] = 0.10;
    state.counters["max_goal_ms"] = kLateFrameMs;
}

std::vector<hp::headless::Command> winScript(int tag, std::string* error) {
    return hp::headless::readScript(std::string(HP_LEVEL_SCRIPTS_DIR) + "/" + std::to_string(tag) + ".win",
                                    error);
}

// Plays a script in the driver, calling `afterFrame` after each of its frames.
void playScript(hp::GameDriver& driver, const std::vector<hp::headless::Command>& script,
                std::function<void()> afterFrame) {
    driver.setFrameObserver(std::move(afterFrame));
    bool quit = false;
    for (const auto& command : script)
        if (!quit) hp::headless::runCommand(driver, command, quit);
    driver.setFrameObserver(nullptr);
}

// A level played from its start to its won dialog by its script (the one
// scripts/screens uses): every frame of the play is timed, so the busiest
// moments (a shuffle, particles, the heart filling, the dialog flying in)
// are among them. The goal is on the 95th percentile; the slowest frame is
// shown too, in the engine thread's CPU time (its own goal: half a frame) and
// in wall time. A frame copy after each frame is the reference, as for the
// other frames.
void playedBenchmark(benchmark::State& state, int tag) {
    std::string error;
    const auto script = winScript(tag, &error);
    if (script.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    hp::DriverOptions options;
    FrameCopy copy(options);
    std::vector<double> frames, cpuFrames, copies;
    for (auto _ : state) {
        hp::GameDriver driver(options);
        driver.gotoTag(tag);
        double played = 0;
        auto start = Clock::now();
        double cpuStart = threadCpuMs();
        playScript(driver, script, [&] {
            const double ms = msSince(start);
            frames.push_back(ms);
            cpuFrames.push_back(threadCpuMs() - cpuStart);
            played += ms;
            copies.push_back(copy.timeOne());
            start = Clock::now();
            cpuStart = threadCpuMs();
        });
        state.SetIterationTime(played / 1000.0);
    }
    const double busy = quantile(frames, 0.95);
    state.counters["frames"] = static_cast<double>(frames.size()) / std::max<double>(1, state.iterations());
    state.counters["median_ms"] = median(frames);
    state.counters["p95_ms"] = busy;
    state.counters["max_ms"] = quantile(cpuFrames, 1.0);
    state.counters["max_wall_ms"] = quantile(frames, 1.0);
    state.counters["copy_ms"] = median(copies);
    state.counters["share_of_60fps"] = busy / kFrameBudgetMs;
    state.counters["goal"] = 0.10;
}

// Decoding the given images, which is what loading them must at least cost.
double decodeMs(const std::vector<std::string>& names) {
    auto t0 = Clock::now();
    for (auto& n : names) {
        auto r = eng::decodePngFile(eng::FileUtils::shared().fullPathForFilename(n));
        benchmark::DoNotOptimize(r.image.pixels.data());
    }
    return msSince(t0);
}

// On a real clock the shared atlases decode off the engine thread: the
// loop's first step returns before they are in (it draws nothing: the first
// frame shown is the menu's), and the menu follows when they are. Both are
// timed against decoding the pictures.
void startupBenchmark(benchmark::State& state) {
    std::vector<double> firstStep, menu, decode;
    for (auto _ : state) {
        hp::DriverOptions options;
        options.waitForDecodes = false;
        auto t0 = Clock::now();
        hp::GameDriver driver(options);  // launches
        driver.step();                   // the loop goes on while they decode
        firstStep.push_back(msSince(t0));
        while (driver.contentClass() != "MainScene" && msSince(t0) < 10000) driver.step();
        menu.push_back(msSince(t0));
        decode.push_back(decodeMs({"UIResoure.png", "level_image.png"}));
    }
    state.counters["first_step_ms"] = median(firstStep);
    state.counters["menu_ms"] = median(menu);  // the first frame shown
    state.counters["decode_ms"] = median(decode);
    state.counters["ratio"] = median(firstStep) / std::max(1e-9, median(decode));
    state.counters["goal"] = 0.3;
}

// From the frame that asks for a level (what a tap on its cover does) to the
// level's first frame, on a real clock: the selector goes on while the atlas
// decodes off the engine thread. Every one of those frames is timed in the
// engine thread's own CPU time (the loader's thread and whatever else the
// machine runs preempt it, which its wall time, shown too, includes); the goal
// is on the slowest, whatever the decode takes.
void tapToFirstFrameBenchmark(benchmark::State& state, int tag) {
    hp::DriverOptions options;
    options.waitForDecodes = false;
    std::vector<double> slowest, slowestWall, frames;
    std::string atlasImage;
    for (auto _ : state) {
        hp::GameDriver driver(options);
        while (driver.contentClass() != "MainScene") driver.step();  // the shared atlases are in
        eng::Director::getInstance()->replaceScene(LevelSelectorScene::scene());
        driver.step(2);
        eng::TextureCache::shared().removeUnusedTextures();
        eng::Director::getInstance()->runOnEngineThread(
            [tag] { LevelControler::shareControler()->runSceneByTag(tag); });
        double worst = 0, worstWall = 0, played = 0;
        int count = 0;
        for (bool entered = false; !entered && count < 100000; ++count) {
            auto t0 = Clock::now();
            const double cpu0 = threadCpuMs();
            driver.step();
            const double ms = msSince(t0);
            worst = std::max(worst, threadCpuMs() - cpu0);
            worstWall = std::max(worstWall, ms);
            played += ms;
            entered = driver.contentClass() != "LevelSelectorScene";
        }
        if (auto* level = dynamic_cast<GameScene*>(driver.content()))
            if (eng::SpriteBatchNode* batch = level->getActors()) atlasImage = batch->getImageName();
        slowest.push_back(worst);
        slowestWall.push_back(worstWall);
        frames.push_back(count);
        state.SetIterationTime(played / 1000.0);
    }
    state.counters["frames"] = median(frames);
    state.counters["max_ms"] = median(slowest);
    state.counters["max_wall_ms"] = median(slowestWall);
    state.counters["atlas_decode_ms"] = atlasImage.empty() ? 0 : decodeMs({atlasImage});
    state.counters["goal_ms"] = kLateFrameMs;
}

void levelEntryBenchmark(benchmark::State& state, int tag) {
    hp::GameDriver driver;
    driver.step();
    std::vector<double> entry, decode;
    std::string atlasImage;
    for (auto _ : state) {
        auto t0 = Clock::now();
        driver.gotoTag(tag);  // builds, enters and draws the level's first frame
        entry.push_back(msSince(t0));
        if (auto* level = dynamic_cast<GameScene*>(driver.content()))
            if (eng::SpriteBatchNode* batch = level->getActors()) atlasImage = batch->getImageName();
        state.PauseTiming();
        driver.gotoTag(-1);  // leave: the level's atlas is unloaded again
        state.ResumeTiming();
    }
    double d = atlasImage.empty() ? 0 : decodeMs({atlasImage});
    state.counters["entry_ms"] = median(entry);
    state.counters["atlas_decode_ms"] = d;
    state.counters["ratio"] = d > 0 ? median(entry) / d : 0;
    state.counters["goal"] = 1.5;
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct MemoryPlay {
    long peakKb = 0, growthKb = 0;
    std::size_t textureBytesAtPeak = 0;
};

MemoryPlay playAllLevels() {
    MemoryPlay m;
    hp::DriverOptions options;
    hp::GameDriver driver(options);
    const long before = peakRssKb();
    // Every level played to its win (a level without a script waits 3 s),
    // the textures resident looked at after every frame.
    auto lookAtTextures = [&] {
        m.textureBytesAtPeak = std::max(m.textureBytesAtPeak, eng::TextureCache::shared().residentBytes());
    };
    for (int tag = 1; tag <= 24; ++tag) {
        driver.gotoTag(tag);
        std::vector<hp::headless::Command> script = winScript(tag, nullptr);
        if (script.empty()) {
            hp::headless::Command wait;
            wait.kind = hp::headless::CommandKind::Wait;
            wait.seconds = 3;
            script.push_back(wait);
        }
        playScript(driver, script, lookAtTextures);
    }
    m.peakKb = peakRssKb();
    m.growthKb = m.peakKb - before;
    return m;
}

constexpr const char* kPlayFlag = "--play-all-levels";

// The play runs in a process of its own: the process's peak otherwise is
// whatever an earlier benchmark in it reached, not the play's.
void memoryBenchmark(benchmark::State& state) {
    for (auto _ : state) {
        MemoryPlay m;
        // popen runs a shell, so /proc/self/exe must be resolved here.
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
            state.SkipWithError("cannot find this program");
            return;
        }
        const std::string command = std::string("'") + self + "' " + kPlayFlag;
        if (FILE* child = popen(command.c_str(), "r")) {
            if (std::fscanf(child, "%ld %ld %zu", &m.peakKb, &m.growthKb, &m.textureBytesAtPeak) != 3) m = {};
            pclose(child);
        }
        if (m.peakKb == 0) {
            state.SkipWithError("the play of all levels did not report");
            return;
        }
        state.counters["peak_rss_mb"] = m.peakKb / 1024.0;
        state.counters["rss_growth_mb"] = m.growthKb / 1024.0;
        state.counters["textures_mb"] = m.textureBytesAtPeak / (1024.0 * 1024.0);
        state.counters["ratio"] = m.textureBytesAtPeak ? (m.peakKb * 1024.0) / m.textureBytesAtPeak : 0;
        state.counters["goal"] = 1.5;
    }
}

}  // namespace

int main(int argc, char** argv) {
    eng::setMinimumLogLevel(eng::LogLevel::Error);
    eng::setLogSink([](eng::LogLevel, const std::string&) {});
    if (argc == 2 && std::string(argv[1]) == kPlayFlag) {
        const MemoryPlay m = playAllLevels();
        std::printf("%ld %ld %zu\n", m.peakKb, m.growthKb, m.textureBytesAtPeak);
        return 0;
    }
    for (const auto& s : bench::scenes())
        benchmark::RegisterBenchmark(("frame/" + s.name).c_str(), frameBenchmark, s)
            ->UseManualTime()
            ->Iterations(120)
            ->Unit(benchmark::kMillisecond);
    for (int tag = 1; tag <= 24; ++tag)
        benchmark::RegisterBenchmark(("played/level " + std::to_string(tag) + " to its win").c_str(),
                                     playedBenchmark, tag)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("startup/main menu", startupBenchmark)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    for (int tag = 1; tag <= 24; ++tag)
        benchmark::RegisterBenchmark(("tap to first frame/level " + std::to_string(tag)).c_str(),
                                     tapToFirstFrameBenchmark, tag)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    for (int tag = 1; tag <= 24; ++tag)
        benchmark::RegisterBenchmark(("entry/level " + std::to_string(tag)).c_str(), levelEntryBenchmark, tag)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memory/all 24 levels", memoryBenchmark)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
