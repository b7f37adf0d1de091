#pragma once
// GPU renderer: draws the same commands as the CPU renderer with OpenGL ES 2.0
// (GLSL ES 1.00, nothing WebGL 1 lacks). Consecutive quads that share texture,
// blend mode and clip state go out in one draw call; textures are uploaded
// once per content into a table of this renderer's own (content id to GL
// name), and their names deleted in this renderer's context once the
// engine's texture lets go of those pixels, so renderers in two contexts
// never delete each other's names; clips use the stencil buffer, one bit per
// nesting level.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

class GlRenderer final : public Renderer {
public:
    // Needs a current OpenGL ES 2 (or WebGL 1, or ES2-compatible desktop GL)
    // context with a stencil buffer on the calling thread, and must be used on
    // that thread only. Null, with the reason in `error`, when it cannot draw
    // there (no stencil bits, a shader that does not compile or link): the host
    // then falls back to the CPU renderer.
    static std::unique_ptr<GlRenderer> create(std::string* error);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // After the context was lost and a new one is current (a new surface):
    // every GL object is made again; textures upload again from the engine's
    // images as they are drawn. The old objects are not deleted, being gone.
    // False, with the reason in *error when given, when the new context cannot
    // build them (a shader that does not compile there): a host then draws on
    // the CPU rather than show nothing.
    bool recreateGlObjects(std::string* error = nullptr);
    // The framebuffer frames go to; 0 (the default) is the context's own.
    void setTargetFramebuffer(unsigned fbo);
    // Where the frame lies in a target larger than it (a window with bars at
    // the sides or above and below): its top left corner in target pixels,
    // and the target's height, as GL counts rows from the bottom. Draws,
    // clips and read-backs stay inside the frame; each frame clears the bars
    // black. By default the frame is the whole target.
    void setViewOrigin(int left, int top, int targetWidth, int targetHeight);
    // Checks glGetError after every frame and logs each error by name. On in
    // debug builds.
    void setCheckErrors(bool check) { checkErrors_ = check; }

    int drawCallsLastFrame() const { return drawCallsLastFrame_; }
    // How often the last frame changed texture, blend mode or clip state
    // between two draws: batching needs at most this many draw calls plus one.
    int stateChangesLastFrame() const { return stateChangesLastFrame_; }
    std::string glVersion() const;

    void resize(int pixelWidth, int pixelHeight, float pointsToPixels) override;
    int pixelWidth() const override { return width_; }
    int pixelHeight() const override { return height_; }

    void beginFrame(Color4B clearColor) override;
    void drawQuad(const QuadDraw& quad) override;
    void drawFan(const FanDraw& fan) override;
    void fillRect(const RectFill& fill) override;
    void beginStencil() override;
    void beginClippedContent(float alphaThreshold, bool inverted) override;
    void endClip() override;
    void setPixelOffset(int dx, int dy) override;
    void endFrame() override;

    // Reads the frame back from GL: for screenshots and saved pictures, never
    // in the frame loop.
    const uint32_t* framebuffer() const override;
    Image snapshot() const override;

    // A renderer drawing into a framebuffer object of its own (a render
    // texture), sharing this one's textures and programs.
    std::unique_ptr<Renderer> createOffscreen() override;

    struct Shared;  // GL objects every renderer of one context shares

private:
    explicit GlRenderer(std::shared_ptr<Shared> shared, bool offscreen);

    struct Vertex {
        float x, y;                // pixels, origin top left
        float u, v;                // texels
        float r, g, b, a;          // premultiplied colour the texel is multiplied by
        float rx0, ry0, rx1, ry1;  // the texel rectangle sampling stays in
        float fade;                // 1: fade out beyond the rectangle; 0: pad
    };
    // What a run of vertices must share to go out in one draw call.
    struct BatchState {
        unsigned texture = 0;
        int textureWidth = 1, textureHeight = 1;
        bool additive = false;
        bool stencilPass = false;
        float threshold = 0.0f;
        bool operator==(const BatchState&) const = default;
    };

    void activate();          // binds this renderer's target, flushing another's batch
    void viewportToFrame();   // the GL viewport on the frame's place in the target
    int frameBottom() const;  // the frame's lowest row in GL's rows of the target
    bool hasBars() const;
    void applyClipState();  // stencil test for the open clips
    struct ClipLevel;
    ClipLevel* stencilPassLevel();  // the clip whose stencil draws now mark, if any
    size_t activeLevels() const;
    void emitQuad(const QuadDraw& quad);
    void emitFan(const QuadDraw& quad, const std::vector<Vec2>& fan);
    void submit(ClipLevel* marking, const BatchState& state, const Vertex* v, size_t count);
    void addVertices(const BatchState& state, const Vertex* v, size_t count);
    bool ensureOffscreenTarget();
    bool ensureMask();
    void markStencil(ClipLevel& level);
    void readPixels(PixelVector<uint32_t>& out) const;

    std::shared_ptr<Shared> shared_;
    bool offscreen_ = false;
    unsigned targetFbo_ = 0;
    unsigned ownFbo_ = 0, ownColor_ = 0, ownStencil_ = 0;  // offscreen only
    uint64_t ownGeneration_ = 0;
    int ownWidth_ = 0, ownHeight_ = 0;
    // Where a clip's stencil draws add up their alpha before the threshold
    // cuts it into the stencil buffer: a texture the size of the frame.
    unsigned maskFbo_ = 0, maskTexture_ = 0;
    uint64_t maskGeneration_ = 0;
    int maskWidth_ = 0, maskHeight_ = 0;

    int width_ = 0, height_ = 0;
    float scale_ = 1.0f;
    int offsetX_ = 0, offsetY_ = 0;
    int viewLeft_ = 0, viewTop_ = 0;
    int targetWidth_ = -1, targetHeight_ = -1;  // -1: the frame's own

    // Clip levels: bit i of the stencil belongs to level i + 1.
    struct ClipLevel {
        bool inContent = false;
        bool inverted = false;
        bool active = true;  // false beyond the stencil's bits: drawn unclipped
        float threshold = 1.0f;
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;  // pixels the stencil draws reach
        // The stencil's draws until its content begins: runs of one state.
        std::vector<BatchState> heldStates;
        std::vector<size_t> heldEnds;
        std::vector<Vertex> heldVertices;
    };
    std::vector<ClipLevel> clips_;
    unsigned clipRef_ = 0;  // the stencil value inside every open clip, over clipMask_
    unsigned clipMask_ = 0;

    int drawCalls_ = 0, drawCallsLastFrame_ = 0;
    int stateChanges_ = 0, stateChangesLastFrame_ = 0;
    bool checkErrors_ = false;
    mutable PixelVector<uint32_t> readBack_;
};

}  // namespace eng
