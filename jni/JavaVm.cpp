/*
 * Gives the calling thread a JNIEnv, resolves host classes and converts strings. setJavaVm() has
 * to come first, since currentEnv() returns null until then. rememberClassLoaderOf() stores a
 * loader that findClass() tries before FindClass, and both string converters get java/lang/String
 * through findClass() and its cache. Failed Java calls end in clearException(), so callers see
 * null or an empty result instead of a pending exception.
 */
#include "jni/JavaVm.h"

#include <map>
#include <mutex>

#include "engine/base/Log.h"

namespace hp::jni {
namespace {

JavaVM* g_vm = nullptr;
// Guards the loader, its method id and the class map.
std::recursive_mutex g_mutex;  // loadClass may run static initialisers that come back here
jobject g_loader = nullptr;    // global ref
jmethodID g_loadClass = nullptr;
std::map<std::string, jclass> g_classes;  // slashed name -> global ref

// Detaches threads that we attached, when they end.
struct AttachedThread {
    bool attached = false;
    // Runs at thread exit. The flag is set only where currentEnv() did the attaching, so threads
    // that were already attached are left as they are.
    ~AttachedThread() {
        if (attached && g_vm) g_vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

}  // namespace

void setJavaVm(JavaVM* vm) {
    g_vm = vm;
}
JavaVM* javaVm() {
    return g_vm;
}

JNIEnv* currentEnv() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (rc == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; other codes, such as an unsupported
    // version, give null.
    if (rc != JNI_EDETACHED) return nullptr;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        ENG_LOGE("jni: could not attach the thread to the VM");
        return nullptr;
    }
    t_attached.attached = true;
    return env;
}

bool clearException(JNIEnv* env, const char* where) {
    // JNI allows few calls while an exception is pending, so this has to run before the next
    // lookup or method call.
    if (!env->ExceptionCheck()) return false;
    ENG_LOGW("jni: Java exception in %s (cleared)", where);
    env->ExceptionDescribe();  // prints and clears
    env->ExceptionClear();
    return true;
}

void rememberClassLoaderOf(JNIEnv* env, jclass cls) {
    if (!env || !cls) return;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // The first loader stored wins; a failed attempt leaves g_loader null, so a later call can try
    // again.
    if (g_loader) return;
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getLoader =
        classClass ? env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    jobject loader = getLoader ? env->CallObjectMethod(cls, getLoader) : nullptr;
    clearException(env, "Class.getClassLoader");
    if (loader) {
        jclass loaderClass = env->FindClass("java/lang/ClassLoader");
        g_loadClass =
            loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;")
                        : nullptr;
        clearException(env, "ClassLoader.loadClass lookup");
        // Set only once the method id is known, so findClass() can test g_loader alone before
        // using both.
        if (g_loadClass) g_loader = env->NewGlobalRef(loader);
        if (loaderClass) env->DeleteLocalRef(loaderClass);
        env->DeleteLocalRef(loader);
    }
    if (classClass) env->DeleteLocalRef(classClass);
}

std::string slashedClassName(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c == '.') c = '/';
    return s;
}

std::string dottedClassName(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c == '/') c = '.';
    return s;
}

jclass findClass(JNIEnv* env, std::string_view name) {
    if (!env) return nullptr;
    const std::string slashed = slashedClassName(name);
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Keyed by the slashed form, so "a.b.C" and "a/b/C" share one entry. Misses are not stored and
    // get looked up again next time. The cache owns the reference, so callers must not delete it.
    if (auto it = g_classes.find(slashed); it != g_classes.end()) return it->second;

    jclass local = nullptr;
    if (g_loader) {
        jstring dotted = env->NewStringUTF(dottedClassName(name).c_str());  // class names are ASCII here
        if (dotted) {
            local = static_cast<jclass>(env->CallObjectMethod(g_loader, g_loadClass, dotted));
            env->DeleteLocalRef(dotted);
        }
        // After an exception the returned reference means nothing; nulling it leads on to
        // FindClass below.
        if (clearException(env, "ClassLoader.loadClass")) local = nullptr;
    }
    if (!local) {
        local = env->FindClass(slashed.c_str());
        if (clearException(env, "FindClass")) local = nullptr;
    }
    if (!local) {
        ENG_LOGW("jni: host class %s not found", slashed.c_str());
        return nullptr;
    }
    // A local reference is valid only in this thread and native call, while the cache serves later
    // calls on other threads.
    jclass global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    g_classes[slashed] = global;
    return global;
}

jstring newStringFromUtf8(JNIEnv* env, std::string_view utf8) {
    jclass stringClass = findClass(env, "java/lang/String");
    if (!stringClass) return nullptr;
    jmethodID ctor = env->GetMethodID(stringClass, "<init>", "([BLjava/lang/String;)V");
    if (clearException(env, "String(byte[], String)") || !ctor) return nullptr;
    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(utf8.size()));
    if (!bytes) {
        clearException(env, "NewByteArray");
        return nullptr;
    }
    env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(utf8.size()),
                            reinterpret_cast<const jbyte*>(utf8.data()));
    // Plain ASCII, so modified UTF-8 makes no difference here.
    jstring charset = env->NewStringUTF("UTF-8");
    jstring result =
        charset ? static_cast<jstring>(env->NewObject(stringClass, ctor, bytes, charset)) : nullptr;
    // Also clears what a failed NewStringUTF leaves behind.
    if (clearException(env, "new String(byte[], \"UTF-8\")")) result = nullptr;
    if (charset) env->DeleteLocalRef(charset);
    env->DeleteLocalRef(bytes);
    return result;
}

std::string utf8FromString(JNIEnv* env, jstring s) {
    if (!env || !s) return {};
    jclass stringClass = findClass(env, "java/lang/String");
    if (!stringClass) return {};
    jmethodID getBytes = env->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B");
    if (clearException(env, "String.getBytes lookup") || !getBytes) return {};
    jstring charset = env->NewStringUTF("UTF-8");
    auto bytes = charset ? static_cast<jbyteArray>(env->CallObjectMethod(s, getBytes, charset)) : nullptr;
    if (clearException(env, "String.getBytes")) bytes = nullptr;
    std::string out;
    if (bytes) {
        jsize n = env->GetArrayLength(bytes);
        // The length comes from the array, so zero bytes inside the text survive; "é" gives 2.
        out.resize(static_cast<size_t>(n));
        if (n > 0) env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(out.data()));
        env->DeleteLocalRef(bytes);
    }
    if (charset) env->DeleteLocalRef(charset);
    return out;
}

}  // namespace hp::jni
