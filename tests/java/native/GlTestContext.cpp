// Test only, never part of the game library: plays the app's GL view for the
// Java host test. It makes an OpenGL ES 2 context current on the calling Java
// thread, drawing into a window-sized pbuffer (framebuffer 0, 8 stencil bits,
// as a phone's surface), throws it away for a new one as a lost surface does,
// and reads back what was drawn. Mesa's surfaceless platform needs no display.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

EGLDisplay g_display = EGL_NO_DISPLAY;
EGLConfig g_config = nullptr;
EGLSurface g_surface = EGL_NO_SURFACE;
EGLContext g_context = EGL_NO_CONTEXT;

std::string eglProblem(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", eglGetError());
    return std::string(what) + " failed (EGL error " + code + ")";
}

std::string openDisplay(int stencilBits) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return "EGL has no eglGetPlatformDisplayEXT";
    EGLDisplay display = g_display;
    if (display == EGL_NO_DISPLAY) {
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) return eglProblem("the surfaceless EGL display");
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) return eglProblem("eglInitialize");
    }
    // clang-format off
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                 EGL_STENCIL_SIZE, stencilBits, EGL_NONE};
    // clang-format on
    // At least the stencil bits asked for: take a config with exactly that many.
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, configs, 64, &count) || count < 1)
        return "no EGL config with RGBA8, ES 2 and " + std::to_string(stencilBits) + " stencil bits";
    g_config = configs[0];
    for (EGLint i = 0; i < count; ++i) {
        EGLint bits = -1;
        eglGetConfigAttrib(display, configs[i], EGL_STENCIL_SIZE, &bits);
        if (bits == stencilBits) {
            g_config = configs[i];
            break;
        }
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return eglProblem("eglBindAPI");
    g_display = display;
    return {};
}

void destroyContext() {
    if (g_display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (g_context != EGL_NO_CONTEXT) eglDestroyContext(g_display, g_context);
    if (g_surface != EGL_NO_SURFACE) eglDestroySurface(g_display, g_surface);
    g_context = EGL_NO_CONTEXT;
    g_surface = EGL_NO_SURFACE;
}

std::string makeContext(int width, int height, int stencilBits) {
    destroyContext();
    if (std::string problem = openDisplay(stencilBits); !problem.empty()) return problem;
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    g_surface = eglCreatePbufferSurface(g_display, g_config, size);
    if (g_surface == EGL_NO_SURFACE) return eglProblem("eglCreatePbufferSurface");
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    g_context = eglCreateContext(g_display, g_config, EGL_NO_CONTEXT, version);
    if (g_context == EGL_NO_CONTEXT) return eglProblem("eglCreateContext");
    if (!eglMakeCurrent(g_display, g_surface, g_surface, g_context)) return eglProblem("eglMakeCurrent");
    glViewport(0, 0, width, height);
    return {};
}

jstring javaString(JNIEnv* env, const std::string& s) {
    return s.empty() ? nullptr : env->NewStringUTF(s.c_str());
}

}  // namespace

extern "C" {

// A new context current on this thread (any earlier one destroyed), its
// surface with the given stencil bits: null, or what went wrong.
JNIEXPORT jstring JNICALL Java_com_tandrel_hosttest_GlTestContext_makeCurrent(JNIEnv* env, jclass, jint width,
                                                                              jint height, jint stencilBits) {
    return javaString(env, makeContext(width, height, stencilBits));
}

// No context current any more, and the old one gone.
JNIEXPORT void JNICALL Java_com_tandrel_hosttest_GlTestContext_destroy(JNIEnv*, jclass) {
    destroyContext();
}

JNIEXPORT jstring JNICALL Java_com_tandrel_hosttest_GlTestContext_version(JNIEnv* env, jclass) {
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return javaString(env, v ? v : "");
}

// Framebuffer 0 as ARGB ints (0xAARRGGBB), rows top to bottom.
JNIEXPORT jintArray JNICALL Java_com_tandrel_hosttest_GlTestContext_readPixels(JNIEnv* env, jclass,
                                                                               jint width, jint height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<jint> argb(rgba.size() / 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            argb[static_cast<size_t>(y) * width + x] =
                static_cast<jint>((static_cast<unsigned>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2]);
        }
    jintArray out = env->NewIntArray(static_cast<jsize>(argb.size()));
    if (out) env->SetIntArrayRegion(out, 0, static_cast<jsize>(argb.size()), argb.data());
    return out;
}

}  // extern "C"
