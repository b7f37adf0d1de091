/*
 * Builds an OpenGL ES 2 context on EGL's surfaceless platform, plus a framebuffer object that
 * takes the place of the window surface it lacks. create() checks the size, initializes the
 * display and picks a config, then runs makeContext() before makeFramebuffer(), since GL calls
 * need a current context. Display, config and size stay in the object, so loseAndRecreate() can
 * tear down through destroyContext() and repeat those two steps. Failures come back as false or
 * null, with the reason written through the optional error pointer.
 */
#include "engine/render/HeadlessGlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

// eglGetError() reports the latest EGL call on this thread and then resets, so this has to run
// straight after the failing call, before any other EGL call.
std::string eglErrorText(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what,
                  static_cast<unsigned>(eglGetError()));
    return buf;
}

// The result is false in every case, so a bool method can report and leave in one statement;
// create() returns a pointer and ignores it.
bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

bool HeadlessGlContext::platformAvailable(std::string* why) {
    // Without a display, the query returns the client extensions, which exist before any display
    // does. An EGL that cannot answer it returns null, counted here as no support.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || std::string(extensions).find("EGL_MESA_platform_surfaceless") == std::string::npos)
        return fail(why, "headless GL: EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    return true;
}

std::unique_ptr<HeadlessGlContext> HeadlessGlContext::create(int width, int height, std::string* error) {
    // Tested before the environment or EGL is touched. A side of 16384 passes, 16385 does not.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        fail(error, "headless GL: unusable size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    // Mesa gives ES 3.2 for a request of 2.0 unless told; what phones promise
    // is ES 2.0, so that is what frames are drawn with (a caller may say otherwise).
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    // From here on an early return destroys the half-built object, which works because
    // destroyContext() does nothing until both display_ and context_ are set.
    std::unique_ptr<HeadlessGlContext> ctx(new HeadlessGlContext());
    ctx->width_ = width;
    ctx->height_ = height;
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions ||
        !(std::string(extensions).find("EGL_MESA_platform_surfaceless") != std::string::npos)) {
        fail(error, "headless GL: EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        fail(error, "headless GL: eglGetPlatformDisplayEXT is missing");
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        fail(error, "headless GL: " + eglErrorText("eglGetPlatformDisplayEXT"));
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        fail(error, "headless GL: " + eglErrorText("eglInitialize"));
        return nullptr;
    }
    ctx->display_ = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        fail(error, "headless GL: " + eglErrorText("eglBindAPI(ES)"));
        return nullptr;
    }
    // The surface type is named because EGL's default asks for window support, which a platform
    // without windows need not offer.
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count == 0) {
        // Surfaceless contexts need no config at all where the driver allows it.
        config = nullptr;
    }
    ctx->config_ = config;
    if (!ctx->makeContext(error) || !ctx->makeFramebuffer(error)) return nullptr;
    return ctx;
}

bool HeadlessGlContext::makeContext(std::string* error) {
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context =
        eglCreateContext(display_, config_ ? config_ : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return fail(error, "headless GL: " + eglErrorText("eglCreateContext(ES 2)"));
    // Stored before it is made current, so that destroyContext() still finds and destroys it if
    // the next call fails.
    context_ = context;
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return fail(error, "headless GL: " + eglErrorText("eglMakeCurrent without a surface"));
    return true;
}

bool HeadlessGlContext::makeFramebuffer(std::string* error) {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool packed = ext && (std::string(ext).find("GL_OES_packed_depth_stencil") != std::string::npos);
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depthStencil_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    // The second glRenderbufferStorage call replaces this storage, so RGBA4 remains only where the
    // RGBA8 extension is absent.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, width_, height_);
    // RGBA8 where the driver has it (Mesa does); RGBA4 is all ES 2 promises.
    if (ext && (std::string(ext).find("GL_OES_rgb8_rgba8") != std::string::npos))
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    // With the packed format one renderbuffer serves both depth and stencil and is attached twice.
    // Without it the framebuffer gets 8 stencil bits and no depth.
    if (packed) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width_, height_);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "headless GL: framebuffer incomplete (0x%04x)", status);
        return fail(error, buf);
    }
    glViewport(0, 0, width_, height_);
    return true;
}

bool HeadlessGlContext::makeCurrent() {
    if (!display_ || !context_) return false;
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return false;
    // The binding belongs to the context and may have been changed since, so frames are pointed
    // back at this framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

void HeadlessGlContext::destroyContext() {
    if (!display_ || !context_) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    GLuint buffers[2] = {color_, depthStencil_};
    glDeleteRenderbuffers(2, buffers);
    // Cleared so that no name from the dead context is deleted in a later one, where the same
    // number could belong to another object.
    fbo_ = color_ = depthStencil_ = 0;
    // EGL puts off destroying a context that is still current, so it is released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    context_ = nullptr;
}

bool HeadlessGlContext::loseAndRecreate(std::string* error) {
    // If either step after this fails, the old context is already gone and the object cannot draw.
    destroyContext();
    return makeContext(error) && makeFramebuffer(error);
}

HeadlessGlContext::~HeadlessGlContext() {
    destroyContext();
    // The display is shared by every context of the process; terminating it
    // would pull the others' away.
}

}  // namespace eng
