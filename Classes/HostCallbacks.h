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
