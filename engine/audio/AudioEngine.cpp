/*
 * Holds the installed engine in an atomic pointer and falls back to a recording engine, built on
 * first use, when there is none.
 */
#include "engine/audio/AudioEngine.h"

#include <atomic>

#include "engine/audio/RecordingAudioEngine.h"

namespace eng {
namespace {
std::atomic<AudioEngine*> gEngine{nullptr};

RecordingAudioEngine& defaultEngine() {
    static RecordingAudioEngine engine;
    return engine;
}
}  // namespace

AudioEngine::~AudioEngine() {
    AudioEngine* self = this;
    // Clears the pointer only if it still names this engine.
    gEngine.compare_exchange_strong(self, nullptr);
}

AudioEngine* AudioEngine::shared() {
    AudioEngine* engine = gEngine.load();
    return engine ? engine : &defaultEngine();
}

void AudioEngine::setShared(AudioEngine* engine) {
    gEngine.store(engine);
}

}  // namespace eng
