// The renderer against bare pixman: every scene's draw list of one frame is
// recorded, then replayed through our renderer and as the pixman composites it
// amounts to (geometry, views and masks prepared beforehand, untimed). Also
// prints the costliest draws of each scene, to show where a frame goes.
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_scenes.h"
#include "engine/Engine.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RecordingRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;
// Size of the frame and of the clip layers alike. kH also turns the engine's upward y into
// pixman's downward rows.
constexpr int kW = 1340, kH = 640;

// Takes a copy, so sorting leaves the caller's samples in order. With an even count this is the
// upper of the two middle values, and with no samples 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Maps 0..1 to pixman's 16-bit channels: values outside the range are clamped first, so the cast
// cannot wrap, and 0.5 becomes 32768.
uint16_t to16(double v) {
    return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
}
// The caller passes premultiplied channels, as pixman expects, and owns the returned reference: it
// goes to RawList::keep or is unreferenced by hand.
pixman_image_t* solid(double r, double g, double b, double a) {
    pixman_color_t c{to16(r), to16(g), to16(b), to16(a)};
    return pixman_image_create_solid_fill(&c);
}
// pixman's 16.16 fixed point: 1.5 becomes 98304.
pixman_fixed_t fx(double v) {
    return pixman_double_to_fixed(v);
}

// One prepared pixman call.
struct RawOp {
    pixman_op_t op = PIXMAN_OP_OVER;
    pixman_image_t* src = nullptr;
    pixman_image_t* mask = nullptr;
    int target = 0;  // 0 the frame, 1 + 2*depth stencil, 2 + 2*depth content
    int x = 0, y = 0, w = 0, h = 0;
    // Added to the target position to find the mask position. Zero suits solid masks and
    // frame-sized layers, while a mask as large as the draw's box needs minus the box's origin.
    int maskX = 0, maskY = 0;
    bool clearLayers = false;  // after folding a clip level: clear its two layers
    int depth = 0;
    uint32_t clear = 0;
    // Tested before the other flags in run(); fills the whole frame with `clear` and ignores
    // target and rectangle.
    bool fillFrame = false;
};

// Holds the prepared calls and the images they use. The ops only borrow their image pointers, so
// they are usable for as long as this list lives.
struct RawList {
    std::vector<RawOp> ops;
    std::vector<pixman_image_t*> owned;
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(kW) * kH);
    // Wraps the memory of `frame`, so that vector has to be declared before it and must not be
    // resized afterwards.
    pixman_image_t* frameImg = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, frame.data(), kW * 4);
    std::vector<pixman_image_t*> layers;  // stencil, content per depth
    ~RawList() {
        for (auto* i : owned) pixman_image_unref(i);
        for (auto* i : layers) pixman_image_unref(i);
        pixman_image_unref(frameImg);
    }
    // Makes the missing layers up to the one asked for: target 4 on an empty list creates 1 to 4.
    // pixman allocates their pixels and clears them, so a new layer starts transparent. Closing a
    // clip in prepare() asks for both of its layers, which keeps their allocation out of the timed
    // run.
    pixman_image_t* image(int target) {
        if (target == 0) return frameImg;
        while (static_cast<int>(layers.size()) < target)
            layers.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, nullptr, 0));
        return layers[target - 1];
    }
    // Takes over the reference and hands the pointer back, so creation and registration fit in one
    // expression; null is passed through unregistered.
    pixman_image_t* keep(pixman_image_t* i) {
        if (i) owned.push_back(i);
        return i;
    }
    // Can be repeated on the same list: Begin repaints the frame, and each folded clip level
    // empties its layers for the next pass.
    void run() {
        for (const RawOp& o : ops) {
            if (o.fillFrame) {
                pixman_fill(frame.data(), kW, 32, 0, 0, kW, kH, o.clear);
            } else if (o.clearLayers) {
                // The stencil and content layers of one level; depth 1 gives targets 3 and 4.
                for (int t : {1 + 2 * o.depth, 2 + 2 * o.depth}) {
                    pixman_image_t* img = image(t);
                    // pixman_fill counts its stride in 32-bit words, while the image reports
                    // bytes, hence the division by 4.
                    pixman_fill(pixman_image_get_data(img), pixman_image_get_stride(img) / 4, 32, o.x, o.y,
                                o.w, o.h, 0);
                }
            } else {
                // Source coordinates equal target coordinates. A quad's transform therefore starts
                // from frame pixels, and a layer, being as large as the frame, lines up without an
                // offset.
                pixman_image_composite32(o.op, o.src, o.mask, image(o.target), o.x, o.y, o.x + o.maskX,
                                         o.y + o.maskY, o.x, o.y, o.w, o.h);
            }
        }
    }
};

// The same geometry as any renderer needs: texel -> pixel, inverted for pixman.
void prepareQuad(RawList& raw, const eng::QuadDraw& q, int target, bool fan = false) {
    if (!q.texture || q.opacity <= 0) return;
    const eng::Image& img = q.texture->getImage();
    const int tw = img.width, th = img.height;
    const eng::Rect& s = q.source;
    const eng::Rect& d = q.dest;
    // The source rectangle grown outwards to whole texels and cut to the texture: 10.5 to 20.2
    // becomes 10 to 21. The fraction is not lost, since the offsets below still use the unrounded
    // source edge.
    const int sx0 = std::clamp(static_cast<int>(std::floor(s.getMinX())), 0, tw),
              sy0 = std::clamp(static_cast<int>(std::floor(s.getMinY())), 0, th),
              sx1 = std::clamp(static_cast<int>(std::ceil(s.getMaxX())), 0, tw),
              sy1 = std::clamp(static_cast<int>(std::ceil(s.getMaxY())), 0, th);
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const double kx = d.size.width / s.size.width, ky = d.size.height / s.size.height;
    // texel (view) -> node
    double a = q.flipX ? -kx : kx, dd = q.flipY ? ky : -ky;
    // Node x of the view's left edge. With the source at 10.5, sx0 = 10, kx = 2 and the
    // destination at 100, it is 100 - 21 + 20 = 99: half a texel, one unit, left of the
    // destination. A flipped quad starts from the right edge and runs backwards.
    double tx = (q.flipX ? d.getMaxX() + s.getMinX() * kx : d.getMinX() - s.getMinX() * kx) + a * sx0;
    // Texel rows run down and node y runs up, so an unflipped quad starts at the top edge and
    // steps by -ky.
    double ty = (q.flipY ? d.getMinY() - s.getMinY() * ky : d.getMaxY() + s.getMinY() * ky) + dd * sy0;
    const eng::AffineTransform& t = q.transform;
    // node -> pixel: (x, y) -> (t.a x + t.c y + t.tx, H - (t.b x + t.d y + t.ty))
    double m00 = t.a * a, m01 = t.c * dd, m02 = t.a * tx + t.c * ty + t.tx;
    // The second minus sign, from turning y over, cancels the one in dd: an upright, unflipped
    // quad has a positive m11.
    double m10 = -t.b * a, m11 = -t.d * dd, m12 = kH - (t.b * tx + t.d * ty + t.ty);
    double det = m00 * m11 - m01 * m10;
    // A quad flattened to a line or a point has no inverse and covers no pixels.
    if (std::fabs(det) < 1e-12) return;
    // pixman wants the map from target pixel to source texel, the reverse of the one built above.
    double i00 = m11 / det, i01 = -m01 / det, i10 = -m10 / det, i11 = m00 / det;
    double i02 = -(i00 * m02 + i01 * m12), i12 = -(i10 * m02 + i11 * m12);
    // Bounding box of the destination corners.
    double xs[4], ys[4];
    // Corners are in view texels, which count from 0 because sx0 and sy0 are already inside tx and
    // ty.
    const double cx[4] = {0, double(sx1 - sx0), double(sx1 - sx0), 0},
                 cy[4] = {0, 0, double(sy1 - sy0), double(sy1 - sy0)};
    for (int i = 0; i < 4; ++i)
        xs[i] = m00 * cx[i] + m01 * cy[i] + m02, ys[i] = m10 * cx[i] + m11 * cy[i] + m12;
    // True for scaling, mirroring and shifting. A quarter turn does not pass, as its m01 and m10
    // are not zero.
    const bool axis = std::fabs(m01) < 1e-6 && std::fabs(m10) < 1e-6;
    // Anything turned or sheared gets two extra pixels on each side, room for the soft edge that
    // bilinear sampling spreads past the corners.
    int x0 = static_cast<int>(std::floor(*std::min_element(xs, xs + 4))) - (axis ? 0 : 2);
    int y0 = static_cast<int>(std::floor(*std::min_element(ys, ys + 4))) - (axis ? 0 : 2);
    int x1 = static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))) + (axis ? 0 : 2);
    int y1 = static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))) + (axis ? 0 : 2);
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, kW), y1 = std::min(y1, kH);
    // Off-screen draws leave here, before any pixman image is made for them.
    if (x1 <= x0 || y1 <= y0) return;

    // No texels are copied: the view points into the texture at its first texel and keeps the full
    // texture's row stride. In a texture 256 wide, sx0 = 10 and sy0 = 2 start at word 522. The
    // texture's pixels must therefore outlive this RawList. The const_cast is for pixman's
    // signature; the view serves as a source and is not drawn into.
    pixman_image_t* view = raw.keep(
        pixman_image_create_bits(PIXMAN_a8r8g8b8, sx1 - sx0, sy1 - sy0,
                                 const_cast<uint32_t*>(img.pixels.data() + size_t(sy0) * tw + sx0), tw * 4));
    pixman_transform_t xf;
    pixman_transform_init_identity(&xf);
    xf.matrix[0][0] = fx(i00), xf.matrix[0][1] = fx(i01), xf.matrix[0][2] = fx(i02);
    xf.matrix[1][0] = fx(i10), xf.matrix[1][1] = fx(i11), xf.matrix[1][2] = fx(i12);
    pixman_image_set_transform(view, &xf);
    // Texels map one to one onto pixels, mirrored or not, so nearest sampling is enough and
    // cheaper than bilinear. The fraction of the offset plays no part in this test.
    const bool integer = axis && std::fabs(std::fabs(m00) - 1) < 1e-6 && std::fabs(std::fabs(m11) - 1) < 1e-6;
    pixman_image_set_filter(view, integer ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Padding repeats the border texels, so an upright quad keeps hard edges and an opaque one
    // stays opaque under bilinear sampling. A turned quad needs the opposite: the corners of its
    // bounding box lie outside the sprite and must read as transparent.
    pixman_image_set_repeat(view, axis ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);

    RawOp op;
    op.src = view;
    op.target = target;
    op.x = x0, op.y = y0, op.w = x1 - x0, op.h = y1 - y0;
    pixman_image_t* mask = nullptr;
    if (fan) {
        // Coverage made beforehand: a half-plane stands in for the sweep.
        mask = raw.keep(pixman_image_create_bits(PIXMAN_a8, op.w, op.h, nullptr, 0));
        // Just the alpha survives in an a8 mask, so the colour is irrelevant and the opacity
        // becomes the coverage.
        pixman_image_t* o = solid(0, 0, 0, q.opacity);
        // Covers the left half, 51 columns of a box 100 wide. The + 1 keeps a box one pixel wide
        // from getting no coverage.
        pixman_image_composite32(PIXMAN_OP_SRC, o, nullptr, mask, 0, 0, 0, 0, 0, 0, op.w / 2 + 1, op.h);
        pixman_image_unref(o);
        // The mask is as large as the box, so its first pixel has to meet (x0, y0).
        op.maskX = -x0, op.maskY = -y0;
    } else if (q.opacity < 1) {
        mask = raw.keep(solid(0, 0, 0, q.opacity));
    }
    op.mask = mask;
    const bool tinted = !(q.tint == eng::Color3B::white());
    if (!tinted) {
        op.op = q.additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
        // Plain replacement, without reading the target, is possible if nothing shows through. An
        // axis-aligned box qualifies because the quad fills it; a turned quad's box has corners
        // that must keep what is beneath.
        if (!q.additive && !mask && q.texture->isOpaque() && axis) op.op = PIXMAN_OP_SRC;
        raw.ops.push_back(op);
        return;
    }
    // A tinted draw is two composites in pixman: attenuate, then add the tinted texels.
    if (!q.additive) {
        // Scales the target by one minus the source's masked alpha and adds no colour: an opaque
        // texel at opacity 0.6 leaves 0.4 of what was there. Additive draws skip this, since they
        // must not darken the target.
        RawOp out = op;
        out.op = PIXMAN_OP_OUT_REVERSE;
        raw.ops.push_back(out);
    }
    // The opacity is multiplied into all four channels because this image takes the mask slot that
    // the plain opacity would use.
    pixman_image_t* cm = raw.keep(solid(q.tint.r / 255.0 * q.opacity, q.tint.g / 255.0 * q.opacity,
                                        q.tint.b / 255.0 * q.opacity, q.opacity));
    // Makes pixman multiply channel by channel; otherwise just the mask's alpha would count and
    // the tint would be lost.
    pixman_image_set_component_alpha(cm, 1);
    op.op = PIXMAN_OP_ADD;
    op.mask = cm;
    op.maskX = op.maskY = 0;
    raw.ops.push_back(op);
}

void prepareFill(RawList& raw, const eng::RectFill& f, int target) {
    if (f.color.a == 0) return;
    const eng::AffineTransform& t = f.transform;
    const eng::Rect& r = f.dest;
    double xs[4], ys[4];
    const double cx[4] = {r.getMinX(), r.getMaxX(), r.getMaxX(), r.getMinX()},
                 cy[4] = {r.getMinY(), r.getMinY(), r.getMaxY(), r.getMaxY()};
    for (int i = 0; i < 4; ++i)
        xs[i] = t.a * cx[i] + t.c * cy[i] + t.tx, ys[i] = kH - (t.b * cx[i] + t.d * cy[i] + t.ty);
    // Edges are rounded to the nearest pixel instead of outwards, so two fills sharing an edge
    // neither overlap nor leave a gap: 10.4 to 20.6 covers pixels 10 up to, but not including, 21.
    int x0 = std::max(0, int(std::lround(*std::min_element(xs, xs + 4)))),
        x1 = std::min(kW, int(std::lround(*std::max_element(xs, xs + 4))));
    int y0 = std::max(0, int(std::lround(*std::min_element(ys, ys + 4)))),
        y1 = std::min(kH, int(std::lround(*std::max_element(ys, ys + 4))));
    if (x1 <= x0 || y1 <= y0) return;
    // Premultiplies the colour: red 200 at alpha 128 becomes about 0.39.
    const double a = f.color.a / 255.0;
    RawOp op;
    op.src = raw.keep(solid(f.color.r / 255.0 * a, f.color.g / 255.0 * a, f.color.b / 255.0 * a, a));
    op.op = f.color.a == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    op.target = target;
    op.x = x0, op.y = y0, op.w = x1 - x0, op.h = y1 - y0;
    raw.ops.push_back(op);
}

// Turns the command list into ops in the same order, carrying two pieces of state from command to
// command: the open clip levels and the current offset.
void prepare(RawList& raw, const std::vector<eng::DrawCommand>& list) {
    using K = eng::DrawCommand::Kind;
    // False while a level's stencil is being drawn, true once its content has begun.
    std::vector<bool> inContent;  // per open level
    // Where a draw goes at this moment: the frame without an open clip, otherwise the innermost
    // level's current layer. Two open levels with the inner one in its content give target 4.
    auto target = [&] {
        if (inContent.empty()) return 0;
        int depth = static_cast<int>(inContent.size()) - 1;
        return inContent.back() ? 2 + 2 * depth : 1 + 2 * depth;
    };
    eng::AffineTransform moved = eng::AffineTransform::identity();
    for (const eng::DrawCommand& c : list) {
        switch (c.kind) {
            case K::Begin: {
                RawOp op;
                op.fillFrame = true;
                op.clear = 0xFF000000u | (uint32_t(c.clear.r) << 16) | (uint32_t(c.clear.g) << 8) | c.clear.b;
                raw.ops.push_back(op);
                break;
            }
            case K::Quad:
            case K::Fan: {
                eng::QuadDraw q = c.quad;
                q.transform = moved * q.transform;
                prepareQuad(raw, q, target(), c.kind == K::Fan);
                break;
            }
            case K::Fill: {
                eng::RectFill f = c.fill;
                f.transform = moved * f.transform;
                prepareFill(raw, f, target());
                break;
            }
            // A frame is one point a pixel here; pixels count downwards.
            case K::Offset:
                // Replaces the previous offset instead of adding to it.
                moved = eng::AffineTransform::translation(float(c.dx), float(-c.dy));
                break;
            case K::Stencil:
                inContent.push_back(false);
                break;
            case K::Content:
                if (!inContent.empty()) inContent.back() = true;
                break;
            case K::EndClip: {
                if (inContent.empty()) break;
                // The depth is read before the pop and the target after it, so the level folds
                // into whatever encloses it. An inner level at depth 1 inside an outer one's
                // content draws layer 4 through layer 3 onto layer 2.
                int depth = static_cast<int>(inContent.size()) - 1;
                inContent.pop_back();
                // Content through the stencil's alpha, then both layers cleared.
                RawOp op;
                op.op = PIXMAN_OP_OVER;
                op.src = raw.image(2 + 2 * depth);
                op.mask = raw.image(1 + 2 * depth);
                op.target = target();
                op.x = 0, op.y = 0, op.w = kW, op.h = kH;
                raw.ops.push_back(op);
                // Without this, the next clip at the same depth, or the next run of the list,
                // would start on old pixels.
                RawOp clear;
                clear.clearLayers = true;
                clear.depth = depth;
                clear.x = 0, clear.y = 0, clear.w = kW, clear.h = kH;
                raw.ops.push_back(clear);
                break;
            }
            case K::End:
                break;
        }
    }
}

std::string describe(const eng::DrawCommand& c) {
    char buf[256];
    using K = eng::DrawCommand::Kind;
    if (c.kind == K::Fill) {
        std::snprintf(buf, sizeof buf, "fill %.0fx%.0f alpha %d", c.fill.dest.size.width * c.fill.transform.a,
                      c.fill.dest.size.height * c.fill.transform.d, c.fill.color.a);
    } else if (c.kind == K::Quad || c.kind == K::Fan) {
        const eng::QuadDraw& q = c.quad;
        const eng::AffineTransform& t = q.transform;
        const bool rotated = std::fabs(t.b) > 1e-6 || std::fabs(t.c) > 1e-6;
        // The square root of the determinant's size gives one scale figure that rotation and
        // mirroring do not change: a = d = 2 prints 2.00.
        std::snprintf(buf, sizeof buf, "quad %.0fx%.0f of %dx%d%s scale %.2f op %.2f%s%s%s%s",
                      q.source.size.width, q.source.size.height, q.texture ? q.texture->getPixelsWide() : 0,
                      q.texture ? q.texture->getPixelsHigh() : 0, rotated ? " rotated" : "",
                      std::sqrt(std::fabs(t.a * t.d - t.b * t.c)), q.opacity,
                      q.tint == eng::Color3B::white() ? "" : " tinted", q.additive ? " additive" : "",
                      c.kind == K::Fan ? " radial" : "", q.texture && q.texture->isOpaque() ? " opaque" : "");
    } else {
        std::snprintf(buf, sizeof buf, "clip command %d", static_cast<int>(c.kind));
    }
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    eng::setMinimumLogLevel(eng::LogLevel::Error);
    eng::setLogSink([](eng::LogLevel, const std::string&) {});
    const bool top = argc > 1 && std::strcmp(argv[1], "--top") == 0;
    // Odd, so the median is a true middle sample, the 21st of the sorted 41.
    constexpr int kReps = 41;
    std::printf("%-36s %6s %10s %10s %7s %5s\n", "scene", "draws", "ours_ms", "pixman_ms", "ratio", "goal");
    double worst = 0;
    for (const bench::SceneSetup& setup : bench::scenes()) {
        std::vector<eng::DrawCommand> list;
        {
            hp::GameDriver driver;
            setup.reach(driver);
            if (setup.beforeFrame) setup.beforeFrame(driver);
            eng::Director* director = eng::Director::getInstance();
            eng::Renderer* real = director->getRenderer();
            // Stands in as the director's renderer for a single step to collect the commands; the
            // real one is put back before the recorder goes out of scope.
            eng::RecordingRenderer recorder(real);
            director->setRenderer(&recorder);
            driver.step();
            director->setRenderer(real);
            list = recorder.commands();

            // Every replay draws the whole list, as a frame that changed everywhere.
            eng::PixmanRenderer ours;
            ours.setReuseUnchangedPixels(false);
            ours.resize(kW, kH, 1.0f);
            // Declared after the driver and so destroyed before it, which matters because its
            // views borrow texture pixels.
            RawList raw;
            prepare(raw, list);
            std::vector<double> a, b;
            // The two sides alternate within each repetition, so a slow spell of the machine tends
            // to touch both. t1 ends one measurement and starts the other.
            for (int i = 0; i < kReps; ++i) {
                auto t0 = Clock::now();
                eng::RecordingRenderer::replay(list, ours);
                auto t1 = Clock::now();
                raw.run();
                auto t2 = Clock::now();
                a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
            }
            // Above 1 our renderer is the slower one; the lower bound avoids dividing by zero.
            const double ratio = median(a) / std::max(1e-9, median(b));
            worst = std::max(worst, ratio);
            std::printf("%-36s %6zu %10.3f %10.3f %7.2f %5.1f\n", setup.name.c_str(), list.size(), median(a),
                        median(b), ratio, 1.2);
            if (top) {
                // Each command timed on its own within the replay.
                std::vector<std::vector<double>> per(list.size());
                // The whole list is walked once per repetition, not one command 15 times in a row,
                // so clip and offset commands still come before the draws they govern.
                for (int r = 0; r < 15; ++r)
                    for (size_t i = 0; i < list.size(); ++i) {
                        auto t0 = Clock::now();
                        eng::RecordingRenderer::replay({list[i]}, ours);
                        per[i].push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    }
                std::vector<std::pair<double, size_t>> cost;
                // Time first, so the pairs sort by cost, with the index leading back to the
                // command. The reverse iterators below put the dearest first.
                for (size_t i = 0; i < list.size(); ++i) cost.emplace_back(median(per[i]), i);
                std::sort(cost.rbegin(), cost.rend());
                for (size_t k = 0; k < std::min<size_t>(5, cost.size()); ++k)
                    std::printf("    %8.3f ms  %s\n", cost[k].first, describe(list[cost[k].second]).c_str());
            }
        }
    }
    std::printf("\nworst renderer/pixman ratio %.2f (goal at most 1.2)\n", worst);
    // The goal is printed for comparison and does not affect the exit code.
    return 0;
}
