#pragma once
// The Java VM as the game library sees it: the VM handle kept at load time,
// an environment for the calling thread (attaching threads the VM did not
// start), host classes resolved through the application's class loader, and
// UTF-8 string conversion.
#include <jni.h>

#include <string>
#include <string_view>

namespace hp::jni {

// JNI_OnLoad hands the VM over; `anyAppClass` (may be null) is one of the
// application's classes, whose loader is kept for later lookups.
void setJavaVm(JavaVM* vm);
JavaVM* javaVm();
void rememberClassLoaderOf(JNIEnv* env, jclass anyAppClass);

// The calling thread's environment; a thread the VM did not start is attached
// (and detached again when the thread ends). Null without a VM.
JNIEnv* currentEnv();

// "a.b.C" or "a/b/C" to the slashed form JNI FindClass takes, and to the
// dotted (binary) form ClassLoader.loadClass takes.
std::string slashedClassName(std::string_view name);
std::string dottedClassName(std::string_view name);

// A global reference to the class, cached; null (with the exception cleared
// and a log line) when it cannot be found. Looks through the application's
// class loader first, since FindClass on a thread attached from native code
// only sees the system classes.
jclass findClass(JNIEnv* env, std::string_view name);

// A new local java.lang.String made from UTF-8 bytes by the Java decoder
// (NewStringUTF expects modified UTF-8 and mangles 4-byte characters). Null on
// failure, with any exception cleared.
jstring newStringFromUtf8(JNIEnv* env, std::string_view utf8);
// The string's UTF-8 bytes via String.getBytes("UTF-8"); "" for null.
std::string utf8FromString(JNIEnv* env, jstring s);

// Clears and logs a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const char* where);

}  // namespace hp::jni
