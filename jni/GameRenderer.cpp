// The native side of the host's renderer class com.tandrel.heartpuzzle.GameRenderer
// (docs/jni.md), and the library load entry.
//
// The renderer's thread is the engine thread: surface and frame calls run on
// it. Input may come from any thread: it is held, bounded, until the next
// frame. Pause and resume take effect in the call, from any thread: every
// native that runs the engine holds the engine lock, so one arriving from the
// UI thread while a frame is drawn waits for that frame to end, never for the
// next.
//
// Frames are drawn with OpenGL ES into the context that is current when the
// surface is created (the host's GL view swaps its buffers); without one, or
// when GL cannot draw there, on the CPU, and nativeCopyFrame hands them over.
#include <jni.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GameApplication.h"
#include "HostCallbacks.h"
#include "JniUtil.h"
#include "Language.h"
#include "engine/Engine.h"
#include "engine/render/PixmanRenderer.h"
#include "jni/InputQueue.h"
#include "jni/JavaVm.h"
#include "jni/JniHostBridge.h"
#if HP_WITH_GL
#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include "engine/render/GlImageBlit.h"
#include "engine/render/GlRenderer.h"
#endif

namespace {

constexpr const char* kRendererClass = "com/tandrel/heartpuzzle/GameRenderer";
// Android's key codes, which hosts pass through unchanged.
constexpr jint kKeyBack = 4;
constexpr jint kKeyMenu = 82;

std::recursive_mutex g_engineMutex;
using EngineLock = std::lock_guard<std::recursive_mutex>;

bool g_launched = false;
hp::jni::InputQueue g_input;
// Never destroyed: the director may still point at them while the library unloads.
eng::PixmanRenderer* g_cpu = nullptr;
#if HP_WITH_GL
eng::GlRenderer* g_gl = nullptr;
// Shows CPU frames in a GL context that the GL renderer could not draw in.
eng::GlImageBlit* g_blit = nullptr;
unsigned g_blitTarget = 0;
#endif

eng::Director* director() {
    return eng::Director::getInstance();
}

// The box of the frame that changed since the host last copied it.
class ChangedBox {
public:
    void all() { whole_ = true; }
    void add(const eng::PixmanRenderer::PixelRect& r) {
        if (r.empty()) return;
        if (box_.empty())
            box_ = r;
        else
            box_ = {std::min(box_.x0, r.x0), std::min(box_.y0, r.y0), std::max(box_.x1, r.x1),
                    std::max(box_.y1, r.y1)};
    }
    // The box clipped to a w x h frame, and forgotten.
    eng::PixmanRenderer::PixelRect take(int w, int h) {
        eng::PixmanRenderer::PixelRect r = whole_ ? eng::PixmanRenderer::PixelRect{0, 0, w, h} : box_;
        r = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, w), std::min(r.y1, h)};
        whole_ = false;
        box_ = {};
        return r;
    }

private:
    bool whole_ = true;
    eng::PixmanRenderer::PixelRect box_;
};
ChangedBox g_changed;

void noteFrameDrawn() {
    if (director()->getRenderer() != g_cpu || !(g_cpu->lastShift() == eng::PixmanRenderer::Shift{})) {
        g_changed.all();
        return;
    }
    for (const auto& r : g_cpu->lastRedrawn()) g_changed.add(r);
}

eng::PixmanRenderer* cpuRenderer() {
    if (!g_cpu) g_cpu = new eng::PixmanRenderer();
    return g_cpu;
}

#if HP_WITH_GL
// The GL renderer for the context current on this thread, made for it (the
// first time) or with its objects made again (a new context after a lost
// surface). Null, with the reason, when GL cannot draw there.
eng::GlRenderer* glRendererForCurrentContext(std::string* why) {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
        *why = "no GL context is current on the thread that created the surface";
        return nullptr;
    }
    if (g_gl) {
        // The renderer made for the first context checked it; this one may lack what clips need.
        GLint stencilBits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        if (stencilBits <= 0) {
            *why = "the new surface has no stencil bits (clipping needs them)";
            return nullptr;
        }
        if (!g_gl->recreateGlObjects(why)) return nullptr;
    } else {
        g_gl = eng::GlRenderer::create(why).release();
        if (!g_gl) return nullptr;
    }
    // Draw into whatever the host has bound: its view's own framebuffer, as a rule.
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    g_gl->setTargetFramebuffer(static_cast<unsigned>(target));
    return g_gl;
}
#endif

// One log line names the renderer, and the reason when it is not GL.
eng::Renderer* rendererForNewSurface() {
#if HP_WITH_GL
    std::string why;
    if (eng::GlRenderer* gl = glRendererForCurrentContext(&why)) {
        ENG_LOGI("jni: drawing with OpenGL (%s)", gl->glVersion().c_str());
        return gl;
    }
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        // A GL view the GL renderer cannot draw in still shows the frames.
        std::string blitError;
        if (!g_blit)
            g_blit = eng::GlImageBlit::create(&blitError).release();
        else if (!g_blit->recreate(&blitError))
            g_blit = nullptr;  // the old one's objects died with their context
        GLint target = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        g_blitTarget = static_cast<unsigned>(target);
        ENG_LOGW("jni: drawing on the CPU: %s%s%s", why.c_str(),
                 blitError.empty() ? "" : "; and cannot show its frames: ", blitError.c_str());
    } else {
        ENG_LOGI("jni: drawing on the CPU (%s); nativeCopyFrame hands the frames over", why.c_str());
    }
#else
    ENG_LOGI("jni: drawing on the CPU (built without GL); nativeCopyFrame hands the frames over");
#endif
    return cpuRenderer();
}

void presentCpuFrameInGlView() {
#if HP_WITH_GL
    if (!g_blit || director()->getRenderer() != g_cpu || eglGetCurrentContext() == EGL_NO_CONTEXT) return;
    const int w = g_cpu->pixelWidth(), h = g_cpu->pixelHeight();
    glBindFramebuffer(GL_FRAMEBUFFER, g_blitTarget);
    g_blit->drawImage(g_cpu->framebuffer(), w, h, {0, 0, w, h}, h, false);
#endif
}

void throwIllegalArgument(JNIEnv* env, const char* message) {
    if (jclass c = env->FindClass("java/lang/IllegalArgumentException")) env->ThrowNew(c, message);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    hp::jni::setJavaVm(vm);
    // Here, and only here and in our own natives, FindClass sees the
    // application's classes; keep their loader for threads started elsewhere.
    if (JNIEnv* env = hp::jni::currentEnv()) {
        jclass renderer = env->FindClass(kRendererClass);
        if (!hp::jni::clearException(env, "JNI_OnLoad FindClass") && renderer) {
            hp::jni::rememberClassLoaderOf(env, renderer);
            env->DeleteLocalRef(renderer);
        }
    }
    JniUtil::setBridge(std::make_shared<hp::jni::JniHostBridge>());
    // Until nativeInit names the data folder, a callback would read and write
    // the default folder's settings.
    hp::holdHostCallbacks();
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeInit(JNIEnv* env, jclass cls,
                                                                            jstring assetDir,
                                                                            jstring dataDir) {
    hp::jni::rememberClassLoaderOf(env, cls);
    std::string assets = hp::jni::utf8FromString(env, assetDir);
    std::string data = hp::jni::utf8FromString(env, dataDir);
    if (!assets.empty()) eng::FileUtils::shared().setSearchPaths({assets});
    // No usable data directory (none given, one that cannot be made, or one
    // another running game holds): the game plays and saves nothing, rather
    // than use a folder that is not its own.
    const eng::FileUtils::Claim claim = eng::FileUtils::shared().claimWritablePath(data);
    if (claim == eng::FileUtils::Claim::Ready) {
        eng::UserDefault::shared().setFilePath(eng::FileUtils::shared().getWritablePath() +
                                               "UserDefault.xml");
    } else {
        ENG_LOGE("jni: %s data directory ('%s'); this run saves nothing",
                 claim == eng::FileUtils::Claim::InUse ? "another running game holds the" : "no usable",
                 data.c_str());
        eng::UserDefault::shared().setFilePath("");
    }
    hp::releaseHostCallbacks();
}

// A BCP 47 tag ("en-US", "zh-Hans-CN"): Chinese for zh, English otherwise.
// Before the first surface; later calls are ignored (the screens are built).
JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeSetLanguage(JNIEnv* env, jclass,
                                                                                   jstring bcp47) {
    if (g_launched) {
        ENG_LOGW("jni: the language is chosen before the surface; ignored");
        return;
    }
    Language::set(Language::ofTag(hp::jni::utf8FromString(env, bcp47)));
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeSurfaceCreated(JNIEnv* env, jclass cls,
                                                                                      jint width,
                                                                                      jint height) {
    EngineLock lock(g_engineMutex);
    hp::jni::rememberClassLoaderOf(env, cls);
    hp::releaseHostCallbacks();  // a host that never called nativeInit keeps the default folder
    if (g_launched) {
        // The surface was lost and made again: only the graphics come back,
        // in whatever context is current now.
        eng::Renderer* renderer = rendererForNewSurface();
        if (renderer != director()->getRenderer()) director()->setRenderer(renderer);
        eng::TextureCache::shared().reloadAllTextures();
        eng::NotificationCenter::shared().postNotification("event_come_to_foreground");
        g_changed.all();
        return;
    }
    if (width <= 0 || height <= 0 || width > eng::PixmanRenderer::kMaxSide ||
        height > eng::PixmanRenderer::kMaxSide) {
        ENG_LOGE("jni: surface %dx%d refused", static_cast<int>(width), static_cast<int>(height));
        return;
    }
    g_launched = true;
    director()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    director()->setRenderer(rendererForNewSurface());
    // A real clock: scenes enter when their pictures are decoded, never waiting for them.
    eng::TextureCache::shared().setWaitsForDecodes(false);
    GameApplication::shared()->applicationDidFinishLaunching();
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeDrawFrame(JNIEnv*, jclass, jfloat dt) {
    EngineLock lock(g_engineMutex);
    if (!g_launched) return;
    if (!std::isfinite(dt) || dt <= 0 || dt > 1) dt = static_cast<float>(director()->getAnimationInterval());
    g_input.deliver(director());
    const uint64_t before = director()->getTotalFrames();
    director()->step(dt);
    if (director()->getTotalFrames() == before) return;  // in the background: nothing drawn
    noteFrameDrawn();
    presentCpuFrameInGlView();
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeDrawFramesOnNativeThread(JNIEnv*,
                                                                                                jclass,
                                                                                                jint frames,
                                                                                                jfloat dt) {
    if (frames <= 0) return;
    // A thread the VM did not start: host requests made from it attach it and
    // must still find the host's classes.
    std::thread loop([frames, dt] {
        for (jint i = 0; i < frames; ++i)
            Java_com_tandrel_heartpuzzle_GameRenderer_nativeDrawFrame(nullptr, nullptr, dt);
    });
    loop.join();
}

// The whole frame into `buffer` (a direct buffer of width x height x 4 bytes
// at least: one native-order int 0xAARRGGBB per pixel, rows top to bottom),
// and the box {x, y, width, height} that changed since the previous copy, or
// null when nothing did.
JNIEXPORT jintArray JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeCopyFrame(JNIEnv* env, jclass,
                                                                                      jobject buffer) {
    EngineLock lock(g_engineMutex);
    void* to = buffer ? env->GetDirectBufferAddress(buffer) : nullptr;
    if (!to) {
        throwIllegalArgument(env, "nativeCopyFrame needs a direct ByteBuffer (ByteBuffer.allocateDirect)");
        return nullptr;
    }
    eng::Renderer* renderer = g_launched ? director()->getRenderer() : nullptr;
    if (!renderer) return nullptr;
    const int w = renderer->pixelWidth(), h = renderer->pixelHeight();
    const jlong bytes = static_cast<jlong>(w) * h * 4;
    if (env->GetDirectBufferCapacity(buffer) < bytes) {
        std::string message = "nativeCopyFrame needs a buffer of " + std::to_string(bytes) + " bytes (" +
                              std::to_string(w) + " x " + std::to_string(h) + " x 4)";
        throwIllegalArgument(env, message.c_str());
        return nullptr;
    }
    std::memcpy(to, renderer->framebuffer(), static_cast<size_t>(bytes));
    eng::PixmanRenderer::PixelRect box = g_changed.take(w, h);
    if (box.empty()) return nullptr;
    const jint out[4] = {box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
    jintArray result = env->NewIntArray(4);
    if (result) env->SetIntArrayRegion(result, 0, 4, out);
    return result;
}

JNIEXPORT jstring JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeRenderer(JNIEnv* env, jclass) {
    EngineLock lock(g_engineMutex);
    std::string name = "cpu";
#if HP_WITH_GL
    if (g_gl && director()->getRenderer() == g_gl) name = "gl " + g_gl->glVersion();
#endif
    return hp::jni::newStringFromUtf8(env, name);
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeTouches(JNIEnv* env, jclass,
                                                                               jint phase, jintArray ids,
                                                                               jfloatArray xs,
                                                                               jfloatArray ys) {
    if (!ids || !xs || !ys || phase < 0 || phase > 3) return;
    jsize n = env->GetArrayLength(ids);
    if (env->GetArrayLength(xs) < n || env->GetArrayLength(ys) < n || n == 0) return;
    std::vector<jint> id(static_cast<size_t>(n));
    std::vector<jfloat> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    hp::jni::InputQueue::Fingers fingers;
    for (size_t i = 0; i < id.size(); ++i)
        if (std::isfinite(x[i]) && std::isfinite(y[i]))
            fingers.push_back({static_cast<int>(id[i]), eng::Vec2(x[i], y[i])});
    if (!fingers.empty()) g_input.pushTouches(static_cast<eng::TouchPhase>(phase), std::move(fingers));
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeKey(JNIEnv*, jclass, jint keyCode) {
    if (keyCode == kKeyBack)
        g_input.pushKey(hp::jni::InputQueue::Key::Back);
    else if (keyCode == kKeyMenu)
        g_input.pushKey(hp::jni::InputQueue::Key::Menu);
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeAccelerometer(JNIEnv*, jclass,
                                                                                     jfloat x, jfloat y,
                                                                                     jfloat z) {
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) g_input.pushAcceleration(x, y, z);
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativePause(JNIEnv*, jclass) {
    EngineLock lock(g_engineMutex);
    // Touches are cancelled below; what was held for the next frame would
    // only arrive after the return, out of date.
    g_input.clear();
    if (!g_launched) return;
    director()->getTouchDispatcher()->cancelAll();
    GameApplication::shared()->applicationDidEnterBackground();
    eng::UserDefault::shared().flush();
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeResume(JNIEnv*, jclass) {
    EngineLock lock(g_engineMutex);
    if (g_launched) GameApplication::shared()->applicationWillEnterForeground();
}

}  // extern "C"
