#pragma once
// An OpenGL ES 2 context with no window: Mesa's surfaceless EGL platform, and
// a framebuffer object with 8 stencil bits to draw into. The headless driver
// and the tests draw GL frames with it on machines without a display or GPU.
#include <memory>
#include <string>

namespace eng {

class HeadlessGlContext {
public:
    // Makes the context current on the calling thread. Null, with the reason
    // in `error`, when EGL, the surfaceless platform or ES 2 is missing.
    static std::unique_ptr<HeadlessGlContext> create(int width, int height, std::string* error);
    // Whether EGL has the surfaceless platform at all (tests skip without it).
    static bool platformAvailable(std::string* why);
    ~HeadlessGlContext();
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;

    bool makeCurrent();
    // The framebuffer object frames go to (colour RGBA8, depth 24 and stencil 8).
    unsigned framebufferObject() const { return fbo_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Throws the GL objects and the context away and makes a new context, as
    // a phone does when an app comes back without its surface. The new
    // context is current; every object made in the old one is gone.
    bool loseAndRecreate(std::string* error);

private:
    HeadlessGlContext() = default;
    bool makeContext(std::string* error);
    bool makeFramebuffer(std::string* error);
    void destroyContext();

    void* display_ = nullptr;  // EGLDisplay
    void* config_ = nullptr;   // EGLConfig
    void* context_ = nullptr;  // EGLContext
    unsigned fbo_ = 0, color_ = 0, depthStencil_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace eng
