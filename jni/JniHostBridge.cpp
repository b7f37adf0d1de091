/*
 * Turns two game requests into static Java calls on the host. Both take the same path:
 * environment, cached class, method id, Java strings, call, then clearing any exception. A failure
 * at a step drops the request without telling the caller.
 */
#include "jni/JniHostBridge.h"

#include "engine/base/Log.h"
#include "jni/JavaVm.h"

namespace hp::jni {
namespace {

// The static method, or null (request dropped, with a log line).
jmethodID staticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature,
                       const char* className) {
    if (!cls) {
        ENG_LOGW("jni: dropped %s: class %s missing", name, className);
        return nullptr;
    }
    jmethodID m = env->GetStaticMethodID(cls, name, signature);
    // clearException() is tested first so that the NoSuchMethodError of a failed lookup is cleared
    // even though m is null.
    if (clearException(env, name) || !m) {
        ENG_LOGW("jni: dropped %s: no static %s%s on %s", name, name, signature, className);
        return nullptr;
    }
    return m;
}

}  // namespace

void JniHostBridge::callJni(const std::string& text) {
    JNIEnv* env = currentEnv();
    if (!env) {
        ENG_LOGW("jni: dropped callJni: no VM");
        return;
    }
    jclass cls = findClass(env, kRequestClass);
    jmethodID m = staticMethod(env, cls, "callJni", "(Ljava/lang/String;)V", kRequestClass);
    if (!m) return;
    jstring arg = newStringFromUtf8(env, text);
    if (!arg) return;
    env->CallStaticVoidMethod(cls, m, arg);
    clearException(env, "callJni");
    // Freed by hand: on a natively attached thread no return to Java would free it. cls belongs to
    // the cache and stays.
    env->DeleteLocalRef(arg);
}

void JniHostBridge::showTipDialog(const std::string& title, const std::string& message, bool flag) {
    JNIEnv* env = currentEnv();
    if (!env) {
        ENG_LOGW("jni: dropped showTipDialog: no VM");
        return;
    }
    jclass cls = findClass(env, kExitClass);
    jmethodID m =
        staticMethod(env, cls, "showTipDialog", "(Ljava/lang/String;Ljava/lang/String;Z)V", kExitClass);
    if (!m) return;
    jstring jTitle = newStringFromUtf8(env, title);
    // The message is built only when the title worked, and the call needs both, so Java gets no
    // null strings.
    jstring jMessage = jTitle ? newStringFromUtf8(env, message) : nullptr;
    if (jTitle && jMessage) {
        env->CallStaticVoidMethod(cls, m, jTitle, jMessage, flag ? JNI_TRUE : JNI_FALSE);
        clearException(env, "showTipDialog");
    }
    if (jMessage) env->DeleteLocalRef(jMessage);
    if (jTitle) env->DeleteLocalRef(jTitle);
}

}  // namespace hp::jni
