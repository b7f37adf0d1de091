// Cost of one typical frame through the CPU renderer (opaque background plus
// 40 alpha sprites, a third of them rotated), compared with one memcpy of the
// framebuffer measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/render/PixmanRenderer.h"

namespace {

constexpr int kWidth = 1340;
constexpr int kHeight = 640;
constexpr int kSprites = 40;

eng::Texture2D* makeTexture(int w, int h, bool opaque) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t r = (x * 255) / w, g = (y * 255) / h, b = 128, a = 255;
            if (!opaque) {
                // A soft disc: transparent corners, partly transparent rim.
                double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
                double d = std::sqrt(dx * dx + dy * dy) * 2;
                a = static_cast<uint32_t>(std::clamp((1.0 - d) * 4.0, 0.0, 1.0) * 255);
                r = r * a / 255, g = g * a / 255, b = b * a / 255;
            }
            image.pixels[static_cast<size_t>(y) * w + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    eng::Texture2D* t = new eng::Texture2D();
    t->init(std::move(image), {});
    return t;
}

struct Scene {
    eng::Texture2D* background = makeTexture(kWidth, kHeight, true);
    eng::Texture2D* sprite = makeTexture(96, 96, false);
    std::vector<eng::QuadDraw> quads;

    Scene() {
        eng::QuadDraw bg;
        bg.texture = background;
        bg.source = eng::Rect(0, 0, kWidth, kHeight);
        bg.dest = bg.source;
        quads.push_back(bg);
        for (int i = 0; i < kSprites; ++i) {
            eng::QuadDraw q;
            q.texture = sprite;
            q.source = eng::Rect(0, 0, 96, 96);
            q.dest = eng::Rect(-48, -48, 96, 96);
            const float x = 60.0f + (i % 10) * 125.0f, y = 80.0f + (i / 10) * 150.0f;
            q.transform = eng::AffineTransform::translation(x, y);
            if (i % 3 == 0) q.transform = q.transform * eng::AffineTransform::rotationClockwise(10.0f * i);
            if (i % 4 == 1) q.transform = q.transform * eng::AffineTransform::scaling(1.3f, 1.3f);
            q.opacity = i % 5 == 0 ? 0.6f : 1.0f;
            quads.push_back(q);
        }
    }
    ~Scene() {
        background->release();
        sprite->release();
    }
};

void BM_Frame(benchmark::State& state) {
    Scene scene;
    eng::PixmanRenderer renderer;
    renderer.resize(kWidth, kHeight, 1.0f);
    for (auto _ : state) {
        renderer.beginFrame({0, 0, 0, 255});
        for (const eng::QuadDraw& q : scene.quads) renderer.drawQuad(q);
        renderer.endFrame();
        benchmark::DoNotOptimize(renderer.framebuffer());
        benchmark::ClobberMemory();
    }
}

void BM_FramebufferMemcpy(benchmark::State& state) {
    std::vector<uint32_t> from(static_cast<size_t>(kWidth) * kHeight, 0xFF336699u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FramebufferMemcpy)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Console output as usual, plus the medians kept for the summary line.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medianNs;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianNs[run.run_name.function_name] = run.GetAdjustedRealTime() *
                                                       (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto frame = reporter.medianNs.find("BM_Frame");
    auto copy = reporter.medianNs.find("BM_FramebufferMemcpy");
    if (frame != reporter.medianNs.end() && copy != reporter.medianNs.end() && copy->second > 0) {
        std::printf("\nmedian frame %.1f us, framebuffer memcpy %.1f us, ratio %.1fx\n", frame->second / 1e3,
                    copy->second / 1e3, frame->second / copy->second);
    }
    benchmark::Shutdown();
    return 0;
}
