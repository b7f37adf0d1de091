// The native side of the host's renderer class com.tandrel.heartpuzzle.GameRenderer
// (docs/jni.md), and the library load entry.
//
// The renderer's thread is the engine thread: surface and frame calls run on
// it. Input may come from any thread: it is held, bounded, until the next
// frame. Pause and resume take effect in the call, from any thread: every
// native that runs the engine enters through an EngineCall, so one arriving
// from the UI thread while a frame is drawn waits for that frame to end, never
// for the next; one made from inside another on the same thread (a host
// handler calling back in) is refused or deferred until the outer one returns.
// Sound is mixed here and pulled by the host with nativeRenderAudio.
//
// Frames are drawn with OpenGL ES into the context that is current when the
// surface is created (the host's GL view swaps its buffers); without one, or
// when GL cannot draw there, on the CPU, and nativeCopyFrame hands them over.
#include <jni.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Game.h"
#include "GameApplication.h"
#include "HostCallbacks.h"
#include "Inspection.h"
#include "JniUtil.h"
#include "Language.h"
#include "LevelControler.h"
#include "engine/Engine.h"
#include "engine/audio/MixingAudioEngine.h"
#include "engine/render/PixmanRenderer.h"
#include "jni/EngineCall.h"
#include "jni/InputQueue.h"
#include "jni/JavaVm.h"
#include "jni/JniHostBridge.h"
#include "jni/JniMessageHost.h"
#include "jni/Launch.h"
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

using hp::jni::EngineCall;

// The game, from nativeInit (or else the first surface) on; launched on the
// first surface. It lives as long as the process (endGame aside).
hp::Game* g_game = nullptr;
bool g_launched = false;
eng::AudioEngine* g_audio = nullptr;    // instead of the mixer (setAudioEngine)
std::atomic<bool> g_mixerPlays{false};  // the game plays through g_mixer
std::shared_ptr<HostBridge> g_bridge;   // the host's, once the library is loaded
hp::jni::InputQueue g_input;
// Never destroyed: the director may still point at them while the library unloads.
eng::PixmanRenderer* g_cpu = nullptr;
eng::MixingAudioEngine* g_mixer = nullptr;

// What the game did, for nativeInspect("events"), timed by the frames' dt.
hp::inspect::Journal g_journal;
double g_time = 0;
std::string g_contentClass;
// nativeUseFixedClock: replays that come out the same on every run.
std::optional<double> g_fixedClock;

void noteContentClass() {
    std::string cls = hp::inspect::contentClass();
    if (cls == g_contentClass) return;
    g_contentClass = cls;
    g_journal.record(g_time, hp::inspect::sceneJson(cls));
}

// The host's classes, with each request and exit question kept in the journal.
class JournalingBridge : public hp::jni::JniHostBridge {
public:
    void callJni(const std::string& text) override {
        g_journal.record(g_time, hp::inspect::hostRequestJson(text));
        JniHostBridge::callJni(text);
    }
    void showTipDialog(const std::string& title, const std::string& message, bool flag) override {
        g_journal.record(g_time, hp::inspect::exitDialogJson(title, message, flag));
        JniHostBridge::showTipDialog(title, message, flag);
    }
};

class JournalingMessageHost : public hp::jni::JniMessageHost {
public:
    void messageBox(const std::string& message, const std::string& title) override {
        g_journal.record(g_time, hp::inspect::messageBoxJson(title, message));
        JniMessageHost::messageBox(message, title);
    }
};
hp::jni::JniMessageHost* g_messages = nullptr;
#if HP_WITH_GL
eng::GlRenderer* g_gl = nullptr;
// Shows CPU frames in a GL context that the GL renderer could not draw in.
eng::GlImageBlit* g_blit = nullptr;
unsigned g_blitTarget = 0;
#endif

eng::Director* director() {
    return &g_game->director();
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

void throwJava(JNIEnv* env, const char* cls, const std::string& message) {
    if (!env) {
        ENG_LOGE("jni: %s", message.c_str());
        return;
    }
    if (jclass c = env->FindClass(cls)) env->ThrowNew(c, message.c_str());
}

void throwIllegalArgument(JNIEnv* env, const std::string& message) {
    throwJava(env, "java/lang/IllegalArgumentException", message);
}

// A native called from inside another on the same thread, refused.
// Leaves the exception pending and gives what the native then returns (nothing,
// or null), so each refusal is one line.
template <class Result = void>
Result refuseNested(JNIEnv* env, const char* native) {
    throwJava(env, "java/lang/IllegalStateException",
              std::string(native) +
                  " was called from inside another native of the game (a host handler of a request or a "
                  "message box, on the engine thread); the engine is busy there: call it after the "
                  "handler returns");
    return Result();
}

// A direct buffer the library may write `bytes` bytes into; null after
// throwing IllegalArgumentException. Read-only views and mappings are refused
// before anything is written.
void* writableDirectBuffer(JNIEnv* env, jobject buffer, jlong bytes, const char* native, const char* what) {
    void* to = buffer ? env->GetDirectBufferAddress(buffer) : nullptr;
    if (!to) {
        throwIllegalArgument(env, std::string(native) + " needs a direct buffer (allocateDirect)");
        return nullptr;
    }
    jclass bufferClass = env->FindClass("java/nio/Buffer");
    jmethodID isReadOnly = bufferClass ? env->GetMethodID(bufferClass, "isReadOnly", "()Z") : nullptr;
    const bool readOnly = isReadOnly && env->CallBooleanMethod(buffer, isReadOnly);
    if (env->ExceptionCheck()) return nullptr;
    if (readOnly) {
        throwIllegalArgument(env, std::string(native) + " needs a writable buffer; this one is read-only");
        return nullptr;
    }
    if (env->GetDirectBufferCapacity(buffer) < bytes) {
        throwIllegalArgument(env, std::string(native) + " needs a buffer of " + std::to_string(bytes) +
                                      " bytes (" + what + ")");
        return nullptr;
    }
    return to;
}

// Touches far outside the surface (a broken sensor, a synthetic event) mean
// nothing more than at its edge plus its size; beyond that the engine's
// integer maths would overflow.
float clampToSurface(float v, float side) {
    if (side <= 0) side = static_cast<float>(eng::PixmanRenderer::kMaxSide);
    return std::clamp(v, -side, 2 * side);
}

// The game in these folders, not launched yet: from here on the host's
// callbacks land in its settings. Inside an EngineCall.
void startGameIn(std::string assetDir, std::optional<std::string> dataDir) {
    if (!g_messages) g_messages = new JournalingMessageHost();
    hp::HostConfig config;
    config.assetDir = std::move(assetDir);
    config.dataDir = std::move(dataDir);
    config.language = Language::current();
    config.audio = g_audio ? g_audio : g_mixer;
    config.messageHost = g_messages;
    config.bridge = g_bridge;
    config.launch = false;  // on the first surface
    if (g_fixedClock) {
        config.clock = hp::HostConfig::Clock::Virtual;
        config.epochSeconds = *g_fixedClock;
    }
    g_game = hp::startGame(std::move(config)).release();
    g_mixerPlays = g_mixer && g_game->engine().audio() == g_mixer;
    hp::releaseHostCallbacks();
}

void surfaceCreated(int width, int height) {
    if (g_launched) {
        g_game->engine().moveToThisThread();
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
        ENG_LOGE("jni: surface %dx%d refused", width, height);
        return;
    }
    if (!g_game)
        startGameIn("", std::nullopt);  // a host that never called nativeInit keeps the default folder
    g_launched = true;
    // This thread draws the frames: the engine's own from now on.
    g_game->engine().moveToThisThread();
    director()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    director()->setRenderer(rendererForNewSurface());
    director()->setSceneChangeListener([](eng::Scene*) { noteContentClass(); });
    g_game->launch();
    noteContentClass();
}

void pauseGame() {
    // Touches are cancelled below; what was held for the next frame would
    // only arrive after the return, out of date.
    g_input.clear();
    if (!g_launched) return;
    g_game->engine().moveToThisThread();  // the engine is this thread's while it holds it
    director()->getTouchDispatcher()->cancelAll();
    g_game->application().applicationDidEnterBackground();
    g_game->engine().settings().flush();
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
    g_bridge = std::make_shared<JournalingBridge>();
    // Never destroyed, like the renderers: the host's audio thread may still pull.
    if (!g_mixer) g_mixer = new eng::MixingAudioEngine();
    g_mixer->setListener(
        [](const eng::AudioEvent& e) { g_journal.record(g_time, hp::inspect::audioEventJson(e)); });
    if (!g_messages) g_messages = new JournalingMessageHost();
    // Until nativeInit starts the game in the folder it names, a callback
    // has no settings of the game's to land in.
    hp::holdHostCallbacks();
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeInit(JNIEnv* env, jclass cls,
                                                                            jstring assetDir,
                                                                            jstring dataDir) {
    EngineCall call;
    if (g_launched) {
        // The running game holds the first folder's settings in memory; a
        // switch now would write them into the second one's save.
        throwJava(env, "java/lang/IllegalStateException",
                  "nativeInit after the game launched: the asset and data folders are chosen once, before "
                  "the first nativeSurfaceCreated");
        return;
    }
    hp::jni::rememberClassLoaderOf(env, cls);
    // No usable data directory (none given, one that cannot be made, or one
    // another running game holds): the game plays and saves nothing, rather
    // than use a folder that is not its own (the game says which in the log).
    hp::jni::startGame(hp::jni::utf8FromString(env, assetDir), hp::jni::utf8FromString(env, dataDir));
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
    EngineCall call;
    hp::jni::rememberClassLoaderOf(env, cls);
    call.runOrDefer([width, height] { surfaceCreated(width, height); });
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeDrawFrame(JNIEnv* env, jclass,
                                                                                 jfloat dt) {
    EngineCall call;
    if (call.nested()) return refuseNested(env, "nativeDrawFrame");
    if (!g_launched) return;
    // Whichever thread draws (the host's renderer thread, or one of its own)
    // is the engine's while it holds the engine.
    g_game->engine().moveToThisThread();
    if (!std::isfinite(dt) || dt <= 0 || dt > 1) dt = static_cast<float>(director()->getAnimationInterval());
    g_input.deliver(director());
    noteContentClass();
    const uint64_t before = director()->getTotalFrames();
    director()->step(dt);
    g_time += dt;
    noteContentClass();
    if (director()->getTotalFrames() == before) return;  // in the background: nothing drawn
    noteFrameDrawn();
    presentCpuFrameInGlView();
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeDrawFramesOnNativeThread(JNIEnv* env,
                                                                                                jclass,
                                                                                                jint frames,
                                                                                                jfloat dt) {
    // The thread below would wait for the engine this thread holds.
    if (EngineCall::insideOnThisThread()) return refuseNested(env, "nativeDrawFramesOnNativeThread");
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
    EngineCall call;
    if (call.nested()) return refuseNested<jintArray>(env, "nativeCopyFrame");
    eng::Renderer* renderer = g_launched ? director()->getRenderer() : nullptr;
    const int w = renderer ? renderer->pixelWidth() : 0, h = renderer ? renderer->pixelHeight() : 0;
    const jlong bytes = static_cast<jlong>(w) * h * 4;
    const std::string size = std::to_string(w) + " x " + std::to_string(h) + " x 4";
    void* to = writableDirectBuffer(env, buffer, bytes, "nativeCopyFrame", size.c_str());
    if (!to || !renderer) return nullptr;
    std::memcpy(to, renderer->framebuffer(), static_cast<size_t>(bytes));
    eng::PixmanRenderer::PixelRect box = g_changed.take(w, h);
    if (box.empty()) return nullptr;
    const jint out[4] = {box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
    jintArray result = env->NewIntArray(4);
    if (result) env->SetIntArrayRegion(result, 0, 4, out);
    return result;
}

JNIEXPORT jstring JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeRenderer(JNIEnv* env, jclass) {
    EngineCall call;  // reads only: fine nested too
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
    const eng::Size surface = director()->getFrameSize();
    for (size_t i = 0; i < id.size(); ++i)
        if (std::isfinite(x[i]) && std::isfinite(y[i]))
            fingers.push_back({static_cast<int>(id[i]), eng::Vec2(clampToSurface(x[i], surface.width),
                                                                  clampToSurface(y[i], surface.height))});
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
    EngineCall call;
    call.runOrDefer(pauseGame);
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeResume(JNIEnv*, jclass) {
    EngineCall call;
    call.runOrDefer([] {
        if (!g_launched) return;
        g_game->engine().moveToThisThread();
        g_game->application().applicationWillEnterForeground();
    });
}

// The next `frames` frames of the game's sound (44.1 kHz, interleaved stereo,
// 16 bit) into `out`, a direct, writable buffer of 2 x frames shorts at least;
// returns frames. From the host's audio thread: it never waits for a frame.
JNIEXPORT jint JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeRenderAudio(JNIEnv* env, jclass,
                                                                                   jobject out, jint frames) {
    if (frames < 0) {
        throwIllegalArgument(env, "nativeRenderAudio: frames must not be negative");
        return 0;
    }
    const jlong shorts = 2 * static_cast<jlong>(frames);
    const std::string what = std::to_string(frames) + " frames x 2 channels";
    // A ShortBuffer's capacity counts shorts.
    auto* to =
        static_cast<int16_t*>(writableDirectBuffer(env, out, shorts, "nativeRenderAudio", what.c_str()));
    if (!to) return 0;
    if (g_mixerPlays)
        g_mixer->render(to, static_cast<std::size_t>(frames));
    else
        std::fill(to, to + shorts, int16_t{0});
    return frames;
}

// The host's object for the game's message boxes: its
// void showMessage(String title, String message) is called on the engine
// thread. Null: the game draws its own notice.
JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeSetMessageHandler(JNIEnv* env, jclass,
                                                                                         jobject handler) {
    if (!g_messages) g_messages = new JournalingMessageHost();
    std::string error;
    if (!g_messages->setHandler(env, handler, &error)) throwIllegalArgument(env, error);
}

// The game seen from outside, as the headless driver's protocol answers it:
// "tree", "find FRAME", "state" or "events" (what the game did since the last
// "events": screens, sounds, requests, dialogs). Reads only; for hosts that
// test or replay the game.
JNIEXPORT jstring JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeInspect(JNIEnv* env, jclass,
                                                                                  jstring command) {
    EngineCall call;
    if (call.nested()) return refuseNested<jstring>(env, "nativeInspect");
    const std::string c = hp::jni::utf8FromString(env, command);
    std::string answer;
    if (c == "tree")
        answer = hp::inspect::treeJson();
    else if (c.rfind("find ", 0) == 0)
        answer = hp::inspect::findJson(c.substr(5));
    else if (c == "state")
        answer = hp::inspect::stateJson();
    else if (c == "events")
        answer = g_journal.takeJson();
    if (answer.empty()) {
        throwIllegalArgument(
            env, "nativeInspect: expected tree, find FRAME, state or events, got '" + c.substr(0, 64) + "'");
        return nullptr;
    }
    return hp::jni::newStringFromUtf8(env, answer);
}

// Opens the screen of a level tag at once (1 to 24 the levels, 25 the ending,
// any other the fallback level), whatever is open: for a host's deep links and
// its tests. It enters with the next frame.
JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeOpenLevel(JNIEnv* env, jclass,
                                                                                 jint tag) {
    EngineCall call;
    if (call.nested()) return refuseNested(env, "nativeOpenLevel");
    if (!g_launched) {
        throwJava(env, "java/lang/IllegalStateException", "nativeOpenLevel before the game launched");
        return;
    }
    director()->replaceScene(LevelControler::shareControler()->getSceneByTag(tag));
}

// For replays that must come out the same on every run (a host's tests):
// the game's wall clock, which seeds its random numbers, fixed at
// `epochSeconds`, and a scene waiting for its pictures enters at the next
// frame as if decoding took no time. Before nativeInit, which starts the game.
JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeUseFixedClock(JNIEnv* env, jclass,
                                                                                     jdouble epochSeconds) {
    EngineCall call;
    if (g_game) {
        throwJava(env, "java/lang/IllegalStateException",
                  "nativeUseFixedClock comes before nativeInit (the game's clock is chosen as it starts)");
        return;
    }
    if (!std::isfinite(epochSeconds)) {
        throwIllegalArgument(env, "nativeUseFixedClock needs a finite time");
        return;
    }
    g_fixedClock = epochSeconds;
}

}  // extern "C"

namespace hp::jni {

void startGame(std::string assetDir, std::string dataDir) {
    EngineCall call;
    if (g_launched) {
        ENG_LOGW("jni: the game has launched already; its folders stay");
        return;
    }
    // Named again before the first surface: the last folders win.
    delete std::exchange(g_game, nullptr);
    startGameIn(std::move(assetDir), std::move(dataDir));
}

void setAudioEngine(eng::AudioEngine* audio) {
    EngineCall call;
    if (g_game) {
        ENG_LOGW("jni: the audio engine is chosen before nativeInit; ignored");
        return;
    }
    g_audio = audio;
}

void endGame() {
    EngineCall call;
    g_input.clear();
    g_mixerPlays = false;
    delete std::exchange(g_game, nullptr);
    g_launched = false;
    g_audio = nullptr;
    g_fixedClock.reset();
    g_journal.clear();
    g_time = 0;
    g_contentClass.clear();
    hp::holdHostCallbacks();
}

}  // namespace hp::jni
