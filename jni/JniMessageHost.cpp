/*
 * Shows the game's message boxes through a Java object when one is registered, and through
 * NoticeDialog otherwise. setHandler swaps the object and its method ID together under the mutex,
 * so messageBox never pairs one handler with another's method. messageBox copies both out under
 * that mutex and calls Java after releasing it, so a handler that calls back into setHandler does
 * not deadlock.
 */
#include "jni/JniMessageHost.h"

#include "NoticeDialog.h"
#include "engine/base/Log.h"
#include "jni/JavaVm.h"

namespace hp::jni {

bool JniMessageHost::setHandler(JNIEnv* env, jobject handler, std::string* error) {
    jmethodID show = nullptr;
    jobject global = nullptr;
    if (handler) {
        jclass cls = env->GetObjectClass(handler);
        show = env->GetMethodID(cls, "showMessage", "(Ljava/lang/String;Ljava/lang/String;)V");
        env->DeleteLocalRef(cls);
        if (!show) {
            // A failed GetMethodID leaves NoSuchMethodError pending, which must be cleared before
            // further JNI calls. The previous handler stays registered.
            env->ExceptionClear();
            *error = "the message handler has no method void showMessage(String title, String message)";
            return false;
        }
        global = env->NewGlobalRef(handler);
    }
    jobject old = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = handler_;
        handler_ = global;
        show_ = show;
    }
    if (old) env->DeleteGlobalRef(old);
    return true;
}

void JniMessageHost::messageBox(const std::string& message, const std::string& title) {
    JNIEnv* env = currentEnv();
    jobject handler = nullptr;
    jmethodID show = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The local reference keeps the object alive even if setHandler deletes the global one
        // before the call below.
        if (env && handler_) handler = env->NewLocalRef(handler_);
        show = show_;
    }
    if (!handler) {
        NoticeDialog::show(title, message);
        return;
    }
    jstring jTitle = newStringFromUtf8(env, title);
    jstring jMessage = jTitle ? newStringFromUtf8(env, message) : nullptr;
    if (jTitle && jMessage) {
        env->CallVoidMethod(handler, show, jTitle, jMessage);
        clearException(env, "showMessage");
    } else {
        ENG_LOGW("jni: message box '%s' not shown: its text cannot be made a Java string", title.c_str());
    }
    if (jMessage) env->DeleteLocalRef(jMessage);
    if (jTitle) env->DeleteLocalRef(jTitle);
    env->DeleteLocalRef(handler);
}

}  // namespace hp::jni
