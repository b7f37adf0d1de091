// Reusing the previous frame: held draws compared with the last frame's, boxes redrawn, pixels moved.
#include "engine/base/Log.h"
#include "engine/render/pixman/PixmanDetail.h"

namespace eng {

using namespace pixman_detail;

// ---- reusing the previous frame ------------------------------------------------

bool pixman_detail::sameDraw(const DrawCommand& a, uint64_t idA, const DrawCommand& b, uint64_t idB) {
    using K = DrawCommand::Kind;
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case K::Quad: {
            const QuadDraw &p = a.quad, &q = b.quad;
            return p.texture == q.texture && idA == idB && p.source == q.source && p.dest == q.dest &&
                   p.transform == q.transform && p.opacity == q.opacity && p.tint == q.tint &&
                   p.flipX == q.flipX && p.flipY == q.flipY && p.additive == q.additive &&
                   p.radialPercent == q.radialPercent && p.radialBounds == q.radialBounds;
        }
        case K::Fill:
            return a.fill.dest == b.fill.dest && a.fill.transform == b.fill.transform &&
                   a.fill.color == b.fill.color;
        case K::Content:
            return a.threshold == b.threshold && a.inverted == b.inverted;
        default:
            return true;
    }
}

namespace {

// Whether the rectangles together cover all of `box`: bands between their
// top and bottom edges, each checked for gaps from left to right.
bool rectsCover(std::vector<PixelRect> rects, const PixelRect& box) {
    std::vector<int> ys{box.y0, box.y1};
    for (const PixelRect& r : rects) {
        if (r.y0 > box.y0 && r.y0 < box.y1) ys.push_back(r.y0);
        if (r.y1 > box.y0 && r.y1 < box.y1) ys.push_back(r.y1);
    }
    std::sort(ys.begin(), ys.end());
    std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) { return a.x0 < b.x0; });
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        if (ys[i] == ys[i + 1]) continue;
        int x = box.x0;
        for (const PixelRect& r : rects)
            if (r.y0 <= ys[i] && r.y1 >= ys[i + 1] && r.x0 <= x) x = std::max(x, r.x1);
        if (x < box.x1) return false;
    }
    return true;
}

}  // namespace

// Whether the draw replaces every pixel of its region with opaque texels,
// whatever was below (an opaque picture, unfaded, untinted, edges padded).
bool PixmanRenderer::replacesItsRegion(const HeldDraw& h, PixelRect& region) const {
    const QuadDraw& q = h.command.quad;
    QuadPlan plan;
    const PixelRect frame = moved({0, 0, width_, height_}, -h.offset.dx, -h.offset.dy);
    if (!planQuad(q, frame, height_, scale_, plan)) return false;
    if (plan.radial || !plan.axisAligned || !plan.sourceInside || q.additive || plan.opacity < 1 ||
        !(q.tint == Color3B::white()))
        return false;
    TextureState* state = textureState(*q.texture);
    if (!state || !rectOpaque(*state, *q.texture, plan.sx0, plan.sy0, plan.sx1, plan.sy1)) return false;
    region = moved(plan.region, h.offset.dx, h.offset.dy);
    return true;
}

// Whether no pixel of `box` can show the clear: opaque pictures drawn on the
// frame itself cover the box between them (a background; the two scenes of
// a slide, each with its own). The last such picture over a pixel replaces
// whatever came before it, so the clear never shows. Small draws are not
// worth the look: a cover needs large pictures.
bool PixmanRenderer::clearIsHidden(const PixelRect& box) const {
    const int64_t large = int64_t(box.x1 - box.x0) * (box.y1 - box.y0) / 16;
    std::vector<PixelRect> opaque;
    int clipDepth = 0;
    for (const HeldDraw& h : held_) {
        const DrawCommand::Kind k = h.command.kind;
        if (k == DrawCommand::Kind::Stencil) ++clipDepth;
        if (k == DrawCommand::Kind::EndClip && clipDepth > 0) --clipDepth;
        if (k != DrawCommand::Kind::Quad || clipDepth > 0) continue;
        const PixelRect reach = intersect(h.reach, box);
        PixelRect region;
        if (int64_t(reach.x1 - reach.x0) * (reach.y1 - reach.y0) < large || reach.empty() ||
            !replacesItsRegion(h, region))
            continue;
        opaque.push_back(region);
        if (opaque.size() == 8) break;
    }
    return !opaque.empty() && rectsCover(std::move(opaque), box);
}

bool PixmanRenderer::coversScissor(const PixelRect& r) const {
    return r == scissorHere();
}

PixelRect PixmanRenderer::frameHere() const {
    return moved({0, 0, width_, height_}, -offset_.dx, -offset_.dy);
}
PixelRect PixmanRenderer::scissorHere() const {
    return moved(scissor_, -offset_.dx, -offset_.dy);
}

void PixmanRenderer::setPixelOffset(int dx, int dy) {
    submit(DrawCommand::offset(dx, dy));
}

void PixmanRenderer::drawHeldInFull() {
    if (!holding()) return;
    // Draws held so far are drawn now, in full, and later ones as they come.
    frameInFull_ = true;
    clearPending_ = true;
    offset_ = {};
    for (const HeldDraw& h : held_) play(h.command);
    held_.clear();
}

void PixmanRenderer::setReuseUnchangedPixels(bool reuse) {
    if (reuse == reuse_) return;
    drawHeldInFull();
    reuse_ = reuse;
    previousValid_ = false;
}

void PixmanRenderer::play(const DrawCommand& c) {
    using K = DrawCommand::Kind;
    switch (c.kind) {
        case K::Quad:
            drawQuadNow(c.quad);
            break;
        case K::Fill:
            fillRectNow(c.fill);
            break;
        case K::Stencil:
            beginStencilNow();
            break;
        case K::Content:
            beginClippedContentNow(c.threshold, c.inverted);
            break;
        case K::EndClip:
            endClipNow();
            break;
        case K::Offset:
            offset_ = {c.dx, c.dy};
            break;
        case K::Begin:
        case K::End:
            break;
    }
}

// The offset in force is tracked as draws are held, for their reach; the
// frame plays its held offsets again when it is drawn.
void PixmanRenderer::hold(HeldDraw h) {
    using K = DrawCommand::Kind;
    if (h.command.kind == K::Offset) offset_ = {h.command.dx, h.command.dy};
    h.offset = offset_;
    if (h.command.kind == K::Quad) {
        QuadPlan plan;
        if (h.command.quad.texture) {
            h.contentId = h.command.quad.texture->getContentId();
            if (planQuad(h.command.quad, frameHere(), height_, scale_, plan)) h.reach = plan.region;
        }
    } else if (h.command.kind == K::Fill) {
        Mat m;
        Corners k;
        bool axisAligned = false;
        h.reach = fillRegion(h.command.fill, frameHere(), height_, scale_, m, k, axisAligned);
    }
    h.reach = moved(h.reach, offset_.dx, offset_.dy);
    held_.push_back(std::move(h));
}

// Every call is held while a frame holds its draws, and drawn at once otherwise.
void PixmanRenderer::submit(const DrawCommand& c) {
    if (!holding()) return play(c);
    HeldDraw h;
    h.command = c;
    hold(std::move(h));
}

void PixmanRenderer::drawQuad(const QuadDraw& q) {
    submit(DrawCommand::quadOf(q));
}
void PixmanRenderer::fillRect(const RectFill& f) {
    submit(DrawCommand::fillOf(f));
}
void PixmanRenderer::beginStencil() {
    submit(DrawCommand::of(DrawCommand::Kind::Stencil));
}
void PixmanRenderer::beginClippedContent(float alphaThreshold, bool inverted) {
    submit(DrawCommand::content(alphaThreshold, inverted));
}
void PixmanRenderer::endClip() {
    submit(DrawCommand::of(DrawCommand::Kind::EndClip));
}

namespace {

int64_t areaOf(const PixelRect& r) {
    return r.empty() ? 0 : int64_t(r.x1 - r.x0) * (r.y1 - r.y0);
}

// Boxes that overlap become one; more than `most` boxes are joined where that
// adds the fewest pixels. A few boxes around separate changes (a clock in one
// corner, a button in the other) redraw far less than the box around both.
std::vector<PixelRect> mergeBoxes(const std::vector<PixelRect>& rects, size_t most) {
    std::vector<PixelRect> boxes;
    for (const PixelRect& r : rects) {
        if (r.empty()) continue;
        PixelRect box = r;
        for (size_t i = 0; i < boxes.size();) {
            if (!intersect(box, boxes[i]).empty()) {
                box = unite(box, boxes[i]);
                boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(i));
                i = 0;  // the grown box may now meet one already passed
            } else {
                ++i;
            }
        }
        boxes.push_back(box);
    }
    while (boxes.size() > most) {
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const int64_t added = areaOf(unite(boxes[i], boxes[j])) - areaOf(boxes[i]) - areaOf(boxes[j]);
                if (added < best) best = added, bi = i, bj = j;
            }
        boxes[bi] = unite(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(bj));
        // Joining may have made boxes overlap.
        boxes = mergeBoxes(std::vector<PixelRect>(boxes), boxes.size());
    }
    return boxes;
}

}  // namespace

// What a held frame redraws: the previous frame's pixels moved by `shift`
// (usually not at all), then the boxes redrawn.
struct PixmanRenderer::Redraw {
    std::vector<PixelRect> boxes;
    Shift shift;
};

namespace {

bool drawsPixels(DrawCommand::Kind k) {
    return k == DrawCommand::Kind::Quad || k == DrawCommand::Kind::Fill;
}

// The frame pixels that moving the frame by `s` brings in from outside it.
std::vector<PixelRect> broughtIn(const PixelRect& frame, int dx, int dy) {
    std::vector<PixelRect> strips;
    if (dy > 0) strips.push_back({frame.x0, frame.y0, frame.x1, frame.y0 + dy});
    if (dy < 0) strips.push_back({frame.x0, frame.y1 + dy, frame.x1, frame.y1});
    if (dx > 0) strips.push_back({frame.x0, frame.y0, frame.x0 + dx, frame.y1});
    if (dx < 0) strips.push_back({frame.x1 + dx, frame.y0, frame.x1, frame.y1});
    return strips;
}

}  // namespace

// The frame pixels this frame's draws may show differently from the previous
// frame's, as a few boxes (none when nothing changed). With as many draws as
// before, a draw equal to its counterpart (the same texture pixels, place,
// opacity, tint...) gives the same pixels, so only pairs that differ count,
// old and new. When equal draws moved by the same whole pixels (the scenes of
// a slide), the previous frame's pixels move with them, and what counts is
// every other pair, where they were and are, and the pixels moved in from
// outside the frame. Otherwise the draws shared at the start and at the end of
// both lists give the same pixels, and what lies between counts. A clip begun
// or ended among what counts changes what its content covers: all is redrawn.
PixmanRenderer::Redraw PixmanRenderer::changedSinceLastFrame() const {
    const PixelRect full{0, 0, width_, height_};
    const Redraw all{{full}, {}};
    if (!previousValid_ || previousClear_ != clearColor_) return all;
    const size_t n = held_.size(), m = previous_.size(), common = std::min(n, m);
    auto sameAt = [](const HeldDraw& a, const HeldDraw& b) {
        return sameDraw(a.command, a.contentId, b.command, b.contentId);
    };
    auto same = [&](const HeldDraw& a, const HeldDraw& b) { return sameAt(a, b) && a.offset == b.offset; };
    auto movedBy = [](const HeldDraw& now, const HeldDraw& before) {
        return Shift{now.offset.dx - before.offset.dx, now.offset.dy - before.offset.dy};
    };
    // The move of the first equal draw that moved, when equal draws moved so
    // cover more than those that stayed (a slide, not a toast over a still
    // scene).
    auto commonMove = [&] {
        Shift d;
        for (size_t i = 0; i < n && d == Shift{}; ++i)
            if (drawsPixels(held_[i].command.kind) && sameAt(held_[i], previous_[i]))
                d = movedBy(held_[i], previous_[i]);
        int64_t moving = 0, still = 0;
        for (size_t i = 0; i < n && !(d == Shift{}); ++i) {
            if (!drawsPixels(held_[i].command.kind) || !sameAt(held_[i], previous_[i])) continue;
            const Shift by = movedBy(held_[i], previous_[i]);
            if (by == d) moving += areaOf(held_[i].reach);
            if (by == Shift{}) still += areaOf(held_[i].reach);
        }
        return moving > still ? d : Shift{};
    };
    Redraw redraw;
    std::vector<PixelRect> changed;
    if (n == m) {
        redraw.shift = commonMove();
        const Shift d = redraw.shift;
        if (std::abs(d.dx) >= width_ || std::abs(d.dy) >= height_) return all;
        for (size_t i = 0; i < n; ++i) {
            const HeldDraw &now = held_[i], &before = previous_[i];
            if (sameAt(now, before) && movedBy(now, before) == d) continue;
            if (!drawsPixels(now.command.kind) || !drawsPixels(before.command.kind)) {
                if (now.command.kind == before.command.kind && sameAt(now, before)) continue;
                return all;
            }
            changed.push_back(intersect(now.reach, full));
            changed.push_back(intersect(moved(before.reach, d.dx, d.dy), full));
        }
        for (const PixelRect& strip : broughtIn(full, d.dx, d.dy)) changed.push_back(strip);
    } else {
        auto add = [&](const HeldDraw& h) {
            if (!drawsPixels(h.command.kind)) return false;
            changed.push_back(intersect(h.reach, full));
            return true;
        };
        size_t prefix = 0;
        while (prefix < common && same(held_[prefix], previous_[prefix])) ++prefix;
        size_t suffix = 0;
        while (suffix < common - prefix && same(held_[n - 1 - suffix], previous_[m - 1 - suffix])) ++suffix;
        for (size_t i = prefix; i < n - suffix; ++i)
            if (!add(held_[i])) return all;
        for (size_t i = prefix; i < m - suffix; ++i)
            if (!add(previous_[i])) return all;
    }
    redraw.boxes = mergeBoxes(changed, 4);
    int64_t total = 0;
    for (const PixelRect& b : redraw.boxes) total += areaOf(b);
    // Boxes over most of the frame cost as much as the frame, and more passes.
    if (total * 4 > areaOf(full) * 3) return all;
    return redraw;
}

// Moves the frame's pixels by whole pixels; what comes in from outside is
// left as it was, for the boxes to redraw.
void PixmanRenderer::shiftPixels(Shift by) {
    const int cols = width_ - std::abs(by.dx);
    if (by == Shift{} || cols <= 0 || std::abs(by.dy) >= height_) return;
    const int from = std::max(0, -by.dx), to = std::max(0, by.dx);
    auto moveRow = [&](int y) {
        uint32_t* row = pixels_.data();
        std::memmove(row + static_cast<size_t>(y + by.dy) * width_ + to,
                     row + static_cast<size_t>(y) * width_ + from, static_cast<size_t>(cols) * 4);
    };
    if (by.dy > 0)
        for (int y = height_ - 1 - by.dy; y >= 0; --y) moveRow(y);
    else
        for (int y = -by.dy; y < height_; ++y) moveRow(y);
}

void PixmanRenderer::endFrame() {
    const bool held = holding();
    frameOpen_ = false;
    shifted_ = {};
    if (held) {
        const Redraw redraw = changedSinceLastFrame();
        redrawn_ = redraw.boxes;
        shifted_ = redraw.shift;
        shiftPixels(redraw.shift);
        for (const PixelRect& box : redrawn_) {
            scissor_ = box;
            offset_ = {};
            clearPending_ = !clearIsHidden(box);
            for (const HeldDraw& h : held_) play(h.command);
            if (depth_ != 0) {
                ENG_LOGW("renderer: frame ended with %zu clip level(s) open", depth_);
                closeOpenClips();
            }
            flushClear();
        }
    }
    if (depth_ != 0) {
        ENG_LOGW("renderer: frame ended with %zu clip level(s) open", depth_);
        closeOpenClips();
    }
    flushClear();
    scissor_ = {0, 0, width_, height_};
    offset_ = {};
    if (held) {
        previous_.swap(held_);
        held_.clear();
        previousValid_ = true;
        previousClear_ = clearColor_;
    } else {
        redrawn_ = {scissor_};
        previousValid_ = false;
    }
}

}  // namespace eng
