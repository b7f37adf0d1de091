// The GL renderer on every scene the frame benchmark measures: draw calls per
// frame against the changes of texture, blend and clip state in it, and the
// engine thread's CPU time to draw the frame with GL (thread CPU time, so the
// software rasterizer's own threads do not count) against the CPU renderer
// drawing the same frame in full (reuse off). Both replay the frame's
// recorded draw list; GL is finished before its clock stops.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_scenes.h"
#include "engine/Engine.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RecordingRenderer.h"
#include "hosts/driver/GameDriver.h"

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void glFrameBenchmark(benchmark::State& state, const bench::SceneSetup& setup) {
    hp::DriverOptions options;
    options.renderer = hp::DriverOptions::Renderer::Gl;
    hp::GameDriver driver(options);
    auto* gl = dynamic_cast<eng::GlRenderer*>(driver.renderer());
    if (!gl) {
        state.SkipWithError("no GL (EGL's surfaceless platform is missing)");
        return;
    }
    setup.reach(driver);
    auto* director = eng::Director::getInstance();
    eng::RecordingRenderer recorder(gl);
    director->setRenderer(&recorder);
    eng::PixmanRenderer cpu;
    cpu.setReuseUnchangedPixels(false);
    cpu.resize(gl->pixelWidth(), gl->pixelHeight(), director->getPointsToPixels());
    std::vector<double> glMs, cpuMs, calls, changes;
    for (auto _ : state) {
        if (setup.beforeFrame) setup.beforeFrame(driver);
        driver.step();
        const std::vector<eng::DrawCommand> list = recorder.commands();
        glFinish();
        double t0 = threadCpuMs();
        eng::RecordingRenderer::replay(list, *gl);
        glFinish();
        const double glTime = threadCpuMs() - t0;
        t0 = threadCpuMs();
        eng::RecordingRenderer::replay(list, cpu);
        const double cpuTime = threadCpuMs() - t0;
        glMs.push_back(glTime);
        cpuMs.push_back(cpuTime);
        calls.push_back(gl->drawCallsLastFrame());
        changes.push_back(gl->stateChangesLastFrame());
        state.SetIterationTime(glTime / 1000.0);
    }
    director->setRenderer(gl);
    const double g = median(glMs), c = median(cpuMs);
    state.counters["gl_cpu_ms"] = g;
    state.counters["cpu_full_ms"] = c;
    state.counters["gl_per_cpu"] = g / std::max(1e-9, c);
    state.counters["goal"] = 0.2;
    state.counters["draw_calls"] = *std::max_element(calls.begin(), calls.end());
    state.counters["state_changes"] = *std::max_element(changes.begin(), changes.end());
    // Every frame: at most one draw call more than its changes of state.
    double worst = 0;
    for (size_t i = 0; i < calls.size(); ++i) worst = std::max(worst, calls[i] - changes[i] - 1);
    state.counters["calls_over_goal"] = worst;
}

}  // namespace

int main(int argc, char** argv) {
    eng::setMinimumLogLevel(eng::LogLevel::Error);
    eng::setLogSink([](eng::LogLevel, const std::string&) {});
    for (const auto& s : bench::scenes())
        benchmark::RegisterBenchmark(("gl/" + s.name).c_str(), glFrameBenchmark, s)
            ->UseManualTime()
            ->Iterations(60)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
