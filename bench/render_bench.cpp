// Cost of one typical frame through the CPU renderer (opaque background plus
// 40 alpha sprites, a third of them rotated), compared with one memcpy of the
// framebuffer measured in the same run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/render/BilinearSpans.h"
#include "engine/render/PixmanRenderer.h"

namespace {

constexpr int kWidth = 1340;
constexpr int kHeight = 640;
constexpr int kSprites = 40;

// Builds a colour gradient, either opaque or cut to a soft disc. The caller gets the reference
// made by new and must release it.
eng::Texture2D* makeTexture(int w, int h, bool opaque) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red grows to the right and green downwards: in a texture 96 wide, column 48 has red
            // 127.
            uint32_t r = (x * 255) / w, g = (y * 255) / h, b = 128, a = 255;
            if (!opaque) {
                // A soft disc: transparent corners, partly transparent rim.
                double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
                // Distance from the centre, scaled so that the middle of a side is 1 and the
                // corners lie beyond it.
                double d = std::sqrt(dx * dx + dy * dy) * 2;
                // Solid up to d = 0.75, then falling to nothing at d = 1; halfway, at 0.875, alpha
                // is 127.
                a = static_cast<uint32_t>(std::clamp((1.0 - d) * 4.0, 0.0, 1.0) * 255);
                // Colours are premultiplied by alpha, so transparent texels are zero in every
                // channel.
                r = r * a / 255, g = g * a / 255, b = b * a / 255;
            }
            image.pixels[static_cast<size_t>(y) * w + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    eng::Texture2D* t = new eng::Texture2D();
    t->init(std::move(image), {});
    return t;
}

// Owns one reference to each texture and lists the frame's quads back to front, background first.
// The quads point at these textures, so they are to be drawn while the scene exists.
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
            // Centred on the origin, so the rotation and scaling below act about the sprite's
            // middle and the translation places that middle.
            q.dest = eng::Rect(-48, -48, 96, 96);
            // Ten to a row: sprite 13 is in column 3 of row 1, at (435, 230).
            const float x = 60.0f + (i % 10) * 125.0f, y = 80.0f + (i / 10) * 150.0f;
            q.transform = eng::AffineTransform::translation(x, y);
            // This test and the two below use different divisors so that the cases mix: sprite 9
            // is both turned by 90 degrees and enlarged, sprite 0 is translucent with a turn of
            // zero.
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

// Textures, renderer and quads are set up before the loop, so the timing covers drawing alone.
void BM_Frame(benchmark::State& state) {
    Scene scene;
    // The same frame again and again: drawn in full each time, not reused.
    eng::PixmanRenderer renderer;
    renderer.setReuseUnchangedPixels(false);
    renderer.resize(kWidth, kHeight, 1.0f);
    for (auto _ : state) {
        renderer.beginFrame({0, 0, 0, 255});
        for (const eng::QuadDraw& q : scene.quads) renderer.drawQuad(q);
        renderer.endFrame();
        // Together with the clobber below, keeps the compiler from dropping pixel writes that
        // nothing reads.
        benchmark::DoNotOptimize(renderer.framebuffer());
        benchmark::ClobberMemory();
    }
}

// Both buffers are filled before the loop, so first-touch page faults do not count towards the
// copy.
void BM_FramebufferMemcpy(benchmark::State& state) {
    std::vector<uint32_t> from(static_cast<size_t>(kWidth) * kHeight, 0xFF336699u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// Nine repetitions reported as aggregates; the reporter below picks the median out of them for the
// summary.
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FramebufferMemcpy)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Rotated and scaled sprites, bilinear: pixman's general affine path against
// our spans, same sprites, same target.
struct AffineSet {
    // A premultiplied soft disc, like the sprite of makeTexture but 160 texels wide.
    std::vector<uint32_t> sprite = std::vector<uint32_t>(160 * 160);
    // Not reset between iterations: the sprites keep blending over the earlier result, for pixman
    // and the spans alike.
    std::vector<uint32_t> target = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0xFF204060u);
    // Maps from target pixel to sprite texel in 16.16 fixed point. Both contenders read the same
    // numbers, so neither gains from rounding.
    std::vector<pixman_transform_t> inverses;
    AffineSet() {
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x) {
                double dx = (x + 0.5) / 160 - 0.5, dy = (y + 0.5) / 160 - 0.5;
                uint32_t a = static_cast<uint32_t>(
                    std::clamp((1.0 - std::sqrt(dx * dx + dy * dy) * 2) * 4.0, 0.0, 1.0) * 255);
                sprite[static_cast<size_t>(y) * 160 + x] =
                    (a << 24) | ((x * a / 160) << 16) | ((y * a / 160) << 8) | (a / 2);
            }
        for (int i = 0; i < 24; ++i) {
            // Angles run from 7 to 352 degrees in steps of 15 and so miss every multiple of 90: no
            // sprite can take an axis-aligned shortcut. Scales run from 0.8 to 1.95.
            const double ang = (15.0 * i + 7) * M_PI / 180, sc = 0.8 + 0.05 * i;
            const double cx = 90.0 + (i % 8) * 160, cy = 100.0 + (i / 8) * 200;
            const double a = std::cos(ang) * sc, b = std::sin(ang) * sc, c = -b, d = a;
            // The offset puts the sprite's centre, texel (80, 80), on (cx, cy). The determinant
            // equals the scale squared, so it is not zero.
            const double tx = cx - (a * 80 + c * 80), ty = cy - (b * 80 + d * 80), det = a * d - b * c;
            pixman_transform_t t;
            pixman_transform_init_identity(&t);
            // The inverse of the forward map x = a*u + c*v + tx, y = b*u + d*v + ty, where (u, v)
            // is the texel.
            t.matrix[0][0] = pixman_double_to_fixed(d / det);
            t.matrix[0][1] = pixman_double_to_fixed(-c / det);
            t.matrix[0][2] = pixman_double_to_fixed(-(d * tx - c * ty) / det);
            t.matrix[1][0] = pixman_double_to_fixed(-b / det);
            t.matrix[1][1] = pixman_double_to_fixed(a / det);
            t.matrix[1][2] = pixman_double_to_fixed(-(-b * tx + a * ty) / det);
            inverses.push_back(t);
        }
    }
    // The sprite's bounding box on the target, as the renderer would compute it.
    static void box(int i, int& x0, int& y0, int& x1, int& y1) {
        // Centre and scale repeat the constructor's formulas and must change with them. The radius
        // is the scaled half diagonal, with the square root of 2 rounded up, plus 2 pixels: sprite
        // 4, at scale 1, gets about 115.1, and so spans x from 614 to 846.
        const double cx = 90.0 + (i % 8) * 160, cy = 100.0 + (i / 8) * 200,
                     r = 80 * (0.8 + 0.05 * i) * 1.4143 + 2;
        // Cut to the target; x1 and y1 are exclusive.
        x0 = std::max(0, static_cast<int>(cx - r)), y0 = std::max(0, static_cast<int>(cy - r));
        x1 = std::min(kWidth, static_cast<int>(cx + r) + 1),
        y1 = std::min(kHeight, static_cast<int>(cy + r) + 1);
    }
};

// The source and target images wrap the set's vectors without copying, and are released before the
// set is destroyed.
void BM_AffinePixman(benchmark::State& state) {
    AffineSet set;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 160, 160, set.sprite.data(), 160 * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, set.target.data(), kWidth * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        for (size_t i = 0; i < set.inverses.size(); ++i) {
            int x0, y0, x1, y1;
            AffineSet::box(static_cast<int>(i), x0, y0, x1, y1);
            // One source image serves all the sprites, with its transform changed before each
            // draw.
            pixman_image_set_transform(src, &set.inverses[i]);
            // The source position is the box's corner on the target, because the transform expects
            // target pixels.
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, x0, y0, 0, 0, x0, y0, x1 - x0,
                                     y1 - y0);
        }
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// One body for both versions of our spans, so the timed loops differ just in the function called.
template <bool Simd>
void BM_AffineSpans(benchmark::State& state) {
    AffineSet set;
    const eng::raster::SourceBits bits{set.sprite.data(), 160, 160, 160};
    const eng::raster::TargetBits to{set.target.data(), kWidth};
    for (auto _ : state) {
        for (size_t i = 0; i < set.inverses.size(); ++i) {
            int x0, y0, x1, y1;
            AffineSet::box(static_cast<int>(i), x0, y0, x1, y1);
            eng::raster::BilinearDraw draw;
            // Two rows are enough: the last row of an affine matrix stays 0, 0, 1.
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) draw.m[r][c] = set.inverses[i].matrix[r][c];
            if (Simd)
                eng::raster::drawBilinear(bits, to, x0, y0, x1, y1, draw);
            else
                eng::raster::drawBilinearScalar(bits, to, x0, y0, x1, y1, draw);
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_AffinePixman)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
// The explicit names are the keys under which main looks up the medians, so the two places must
// agree.
BENCHMARK_TEMPLATE(BM_AffineSpans, true)
    ->Name("BM_AffineSpans")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_AffineSpans, false)
    ->Name("BM_AffineSpansScalar")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Console output as usual, plus the medians kept for the summary line.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medianNs;
    // Picks the median aggregate of each benchmark and stores it in nanoseconds: 850 us is kept as
    // 850000. The runs then go on to the base class, which prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianNs[run.run_name.function_name] =
                    run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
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
    // A benchmark filter on the command line can leave either one out; the summary is then
    // skipped.
    if (frame != reporter.medianNs.end() && copy != reporter.medianNs.end() && copy->second > 0) {
        std::printf("\nmedian frame %.1f us, framebuffer memcpy %.1f us, ratio %.1fx\n", frame->second / 1e3,
                    copy->second / 1e3, frame->second / copy->second);
    }
    auto px = reporter.medianNs.find("BM_AffinePixman");
    auto ours = reporter.medianNs.find("BM_AffineSpans");
    auto scalar = reporter.medianNs.find("BM_AffineSpansScalar");
    // Handled apart from the frame summary, so one pair can be reported without the other.
    if (px != reporter.medianNs.end() && ours != reporter.medianNs.end() && px->second > 0) {
        std::printf(
            "rotated+scaled bilinear sprites: pixman general path %.1f us, our spans %.1f us, ratio %.2fx "
            "(goal at most 0.5x)\n",
            px->second / 1e3, ours->second / 1e3, ours->second / px->second);
        // The scalar version is optional: without its median the main comparison still prints.
        if (scalar != reporter.medianNs.end())
            std::printf("  scalar fallback %.1f us, ratio %.2fx\n", scalar->second / 1e3,
                        scalar->second / px->second);
    }
    benchmark::Shutdown();
    return 0;
}
