#pragma once
// Draws a picture into a rectangle of the bound framebuffer with OpenGL ES 2
// (or desktop GL 2.1): a CPU frame shown in a GL view, a frame drawn off
// screen shown in a window, a caption over it. Leaves the framebuffer
// binding, viewport, blending, stencil and scissor tests as it found them, so
// a renderer drawing in the same context carries on unaffected.
#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class GlImageBlit {
public:
    // A rectangle of the target in pixels, origin at its top left.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Needs a current context. Null, with the reason, when the shader does
    // not build.
    static std::unique_ptr<GlImageBlit> create(std::string* error);
    ~GlImageBlit();
    GlImageBlit(const GlImageBlit&) = delete;
    GlImageBlit& operator=(const GlImageBlit&) = delete;

    // After the context was lost and a new one is current: the GL objects
    // are made again (the old ones are gone with their context).
    bool recreate(std::string* error);

    // `pixels`: premultiplied ARGB32, rows top to bottom, w x h. Scaled into
    // `to` of a target targetHeight pixels high; blended over what is there
    // (premultiplied), or replacing it.
    void drawImage(const uint32_t* pixels, int w, int h, const Box& to, int targetHeight, bool blend);
    // A texture in GL's own orientation (bottom row first: a framebuffer
    // object's colour), drawn likewise.
    void drawTexture(unsigned texture, const Box& to, int targetHeight, bool blend);

private:
    GlImageBlit() = default;
    bool build(std::string* error);
    void draw(unsigned texture, bool swizzle, bool flipY, const Box& to, int targetHeight, bool blend);

    unsigned program_ = 0, buffer_ = 0, texture_ = 0;
    int swizzleLocation_ = -1, flipLocation_ = -1, samplerLocation_ = -1;
    int textureWidth_ = 0, textureHeight_ = 0;
};

}  // namespace eng
