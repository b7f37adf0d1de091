#pragma once
// The seam between the scene graph and whatever draws pixels. Nodes describe
// what to draw in design points with a node-to-world transform; a renderer turns
// that into pixels. The CPU renderer composites with pixman; a GPU backend can
// implement the same interface without touching the nodes.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/Image.h"

namespace eng {

class Texture2D;

struct QuadDraw {
    const Texture2D* texture = nullptr;
    Rect source;                      // texel rectangle in the texture, origin top left
    Rect dest;                        // where those texels land, in node space (points, y up)
    AffineTransform transform;        // node space to world design points
    float opacity = 1.0f;             // 0..1, already multiplied down the tree where it cascades
    Color3B tint = Color3B::white();  // multiplies the texels' colour
    bool flipX = false;               // mirror the texels within dest
    bool flipY = false;
    bool additive = false;  // additive blending (particles)
};

// A picture shown only inside a fan: the triangles (points[0], points[i],
// points[i + 1]) in node space, and only where they lie within the quad's
// dest (the radial reveal, built by the progress node).
struct FanDraw {
    QuadDraw quad;
    std::vector<Vec2> points;
};

struct RectFill {
    Rect dest;                  // node space
    AffineTransform transform;  // node space to world design points
    Color4B color;              // straight (not premultiplied) colour; alpha includes opacity
};

class Renderer {
public:
    // Frames larger than this per side are refused.
    static constexpr int kMaxSide = 16384;

    virtual ~Renderer() = default;

    // Framebuffer size in pixels and the mapping from world design points
    // (origin bottom left) to pixels (origin top left).
    virtual void resize(int pixelWidth, int pixelHeight, float pointsToPixels) = 0;
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;

    virtual void beginFrame(Color4B clearColor) = 0;
    virtual void drawQuad(const QuadDraw& quad) = 0;
    virtual void drawFan(const FanDraw& fan) = 0;
    virtual void fillRect(const RectFill& fill) = 0;

    // Clipping: draws between beginStencil and beginClippedContent form the
    // stencil; draws between beginClippedContent and endClip appear only where
    // the stencil's alpha exceeds the threshold (or, inverted, where it does not).
    // Clips nest.
    virtual void beginStencil() = 0;
    virtual void beginClippedContent(float alphaThreshold, bool inverted) = 0;
    virtual void endClip() = 0;

    // Until changed, or the frame ends, draws land `dx` whole pixels right and
    // `dy` down of where their transforms put them, in the same pixels they
    // give in place. A scene moved this way draws the same from frame to
    // frame, so a renderer may move the pixels instead of drawing them again.
    // Not to be changed while a clip is open.
    virtual void setPixelOffset(int dx, int dy) = 0;

    virtual void endFrame() = 0;

    // The finished frame: premultiplied ARGB32, rows top to bottom.
    virtual const uint32_t* framebuffer() const = 0;
    // A copy of it, e.g. for saving a screenshot.
    virtual Image snapshot() const = 0;

    // A renderer of the same kind drawing into a picture of its own (a render
    // texture), with what it can share with this one; null where there is none.
    virtual std::unique_ptr<Renderer> createOffscreen() { return nullptr; }
};

}  // namespace eng
