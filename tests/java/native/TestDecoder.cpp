// Test only, never part of the game library: the game's MP3 files decoded the
// way the library's mixer decodes them, so the Java host test can compare what
// it pulled with the files themselves.
#include <jni.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/Mp3Decoder.h"

extern "C" JNIEXPORT jshortArray JNICALL Java_com_tandrel_hosttest_TestDecoder_decode(JNIEnv* env, jclass,
                                                                                      jstring path) {
    const char* chars = env->GetStringUTFChars(path, nullptr);
    std::ifstream in(chars, std::ios::binary);
    env->ReleaseStringUTFChars(path, chars);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    std::shared_ptr<const eng::Pcm> pcm = eng::decodeMp3(bytes, &error);
    if (!pcm) return nullptr;
    jshortArray out = env->NewShortArray(static_cast<jsize>(pcm->samples.size()));
    if (out)
        env->SetShortArrayRegion(out, 0, static_cast<jsize>(pcm->samples.size()),
                                 reinterpret_cast<const jshort*>(pcm->samples.data()));
    return out;
}
