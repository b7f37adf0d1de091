// The native side of the host's renderer class com.tandrel.heartpuzzle.GameRenderer
// (docs/jni.md), and the library load entry.
//
// The renderer's thread is the engine thread: surface and frame calls run on
// it directly. Input and lifecycle calls may come from the host's UI thread,
// so they are queued and run at the start of the next frame.
#include <jni.h>

#include <cmath>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "GameApplication.h"
#include "JniUtil.h"
#include "Language.h"
#include "engine/Engine.h"
#include "engine/render/PixmanRenderer.h"
#include "jni/JavaVm.h"
#include "jni/JniHostBridge.h"

namespace {

constexpr const char* kRendererClass = "com/tandrel/heartpuzzle/GameRenderer";
// Android's key codes, which hosts pass through unchanged.
constexpr jint kKeyBack = 4;
constexpr jint kKeyMenu = 82;

bool g_launched = false;
// Never destroyed: the director may still point at it while the library unloads.
eng::PixmanRenderer* g_renderer = nullptr;

eng::Director* director() { return eng::Director::getInstance(); }

void post(std::function<void()> fn) { director()->runOnEngineThread(std::move(fn)); }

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
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeInit(JNIEnv* env, jclass cls, jstring assetDir,
                                                                           jstring dataDir) {
    hp::jni::rememberClassLoaderOf(env, cls);
    std::string assets = hp::jni::utf8FromString(env, assetDir);
    std::string data = hp::jni::utf8FromString(env, dataDir);
    if (!assets.empty()) eng::FileUtils::shared().setSearchPaths({assets});
    // No usable data directory (none given, or one that cannot be made): the
    // game plays and saves nothing, rather than use a folder that is not its own.
    if (!data.empty() && eng::FileUtils::shared().setWritablePath(data)) {
        eng::UserDefault::shared().setFilePath(eng::FileUtils::shared().getWritablePath() + "UserDefault.xml");
    } else {
        if (data.empty()) eng::FileUtils::shared().setWritablePath("");
        ENG_LOGE("jni: no usable data directory ('%s'); this run saves nothing", data.c_str());
        eng::UserDefault::shared().setFilePath("");
    }
}

// A BCP 47 tag ("en-US", "zh-Hans-CN"): Chinese for zh, English otherwise.
// Before the first surface; later calls are ignored (the screens are built).
JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeSetLanguage(JNIEnv* env, jclass, jstring bcp47) {
    if (g_launched) {
        ENG_LOGW("jni: the language is chosen before the surface; ignored");
        return;
    }
    Language::set(Language::ofTag(hp::jni::utf8FromString(env, bcp47)));
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeSurfaceCreated(JNIEnv* env, jclass cls, jint width,
                                                                                     jint height) {
    hp::jni::rememberClassLoaderOf(env, cls);
    if (g_launched) {
        // The surface was lost and made again: only the graphics come back.
        eng::TextureCache::shared().reloadAllTextures();
        eng::NotificationCenter::shared().postNotification("event_come_to_foreground");
        return;
    }
    if (width <= 0 || height <= 0 || width > eng::PixmanRenderer::kMaxSide || height > eng::PixmanRenderer::kMaxSide) {
        ENG_LOGE("jni: surface %dx%d refused", static_cast<int>(width), static_cast<int>(height));
        return;
    }
    g_launched = true;
    if (!g_renderer) g_renderer = new eng::PixmanRenderer();
    director()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    director()->setRenderer(g_renderer);
    // A real clock: scenes enter when their pictures are decoded, never waiting for them.
    eng::TextureCache::shared().setWaitsForDecodes(false);
    GameApplication::shared()->applicationDidFinishLaunching();
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeDrawFrame(JNIEnv*, jclass, jfloat dt) {
    if (!g_launched) return;
    if (!std::isfinite(dt) || dt <= 0 || dt > 1) dt = static_cast<float>(director()->getAnimationInterval());
    director()->step(dt);
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeDrawFramesOnNativeThread(JNIEnv*, jclass,
                                                                                              jint frames, jfloat dt) {
    if (!g_launched || frames <= 0) return;
    // A thread the VM did not start: host requests made from it attach it and
    // must still find the host's classes.
    std::thread loop([frames, dt] {
        for (jint i = 0; i < frames; ++i) Java_com_tandrel_heartpuzzle_GameRenderer_nativeDrawFrame(nullptr, nullptr, dt);
    });
    loop.join();
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeTouches(JNIEnv* env, jclass, jint phase,
                                                                              jintArray ids, jfloatArray xs,
                                                                              jfloatArray ys) {
    if (!ids || !xs || !ys || phase < 0 || phase > 3) return;
    jsize n = env->GetArrayLength(ids);
    if (env->GetArrayLength(xs) < n || env->GetArrayLength(ys) < n || n == 0) return;
    std::vector<jint> id(static_cast<size_t>(n));
    std::vector<jfloat> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    post([phase, id = std::move(id), x = std::move(x), y = std::move(y)] {
        std::vector<std::pair<int, eng::Vec2>> fingers;
        for (size_t i = 0; i < id.size(); ++i) {
            if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
            fingers.push_back({static_cast<int>(id[i]), director()->convertToGL(eng::Vec2(x[i], y[i]))});
        }
        if (!fingers.empty()) director()->getTouchDispatcher()->handle(static_cast<eng::TouchPhase>(phase), fingers);
    });
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeKey(JNIEnv*, jclass, jint keyCode) {
    if (keyCode == kKeyBack) post([] { director()->getInputBroadcaster()->backKey(); });
    else if (keyCode == kKeyMenu) post([] { director()->getInputBroadcaster()->menuKey(); });
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeAccelerometer(JNIEnv*, jclass, jfloat x, jfloat y,
                                                                                    jfloat z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    post([x, y, z] {
        eng::Acceleration a{x, y, z, director()->getTotalTime()};
        director()->getInputBroadcaster()->accelerate(a);
    });
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativePause(JNIEnv*, jclass) {
    post([] {
        if (!g_launched) return;
        director()->getTouchDispatcher()->cancelAll();
        GameApplication::shared()->applicationDidEnterBackground();
    });
}

JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeResume(JNIEnv*, jclass) {
    post([] {
        if (g_launched) GameApplication::shared()->applicationWillEnterForeground();
    });
}

}  // extern "C"
