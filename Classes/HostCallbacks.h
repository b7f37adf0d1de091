#pragma once
// The functions the host calls, exported under its native-method names. The
// environment and class arguments are the platform's opaque handles; no value
// here is a string, so they are never used.
extern "C" {
void Java_com_tandrel_utils_JniUtils_setADFrequency(void* env, void* cls, int value);
void Java_com_tandrel_utils_JniUtils_setIsHidden(void* env, void* cls, int value);
void Java_com_tandrel_utils_JniUtils_setIsHiddenAD(void* env, void* cls, int value);
void Java_com_tandrel_utils_JniUtils_setIsKTPLAY(void* env, void* cls, int value);
void Java_com_tandrel_utils_JniUtils_setShareAddCoinPic(void* env, void* cls, int value);
void Java_com_tandrel_utils_JniUtils_addShareScore(void* env, void* cls, int value);
}

namespace hp {

// A host that loads the library before it names the folder of the stored
// settings holds the callbacks until then: applied at once, they would make
// the configuration from (and store a reward into) the default folder's save.
// Held, each setting keeps its newest value and rewards add up, so holding
// needs no more room however many calls come. Releasing applies what was held
// and ends the holding; every later callback applies in the call.
void holdHostCallbacks();
void releaseHostCallbacks();

}  // namespace hp
