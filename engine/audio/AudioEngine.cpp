#include "engine/audio/AudioEngine.h"

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/core/Engine.h"

namespace eng {
namespace {
RecordingAudioEngine& defaultEngine() {
    static RecordingAudioEngine engine;
    return engine;
}
}  // namespace

AudioEngine::~AudioEngine() {
    // An audio engine going away must not stay installed.
    if (Engine* engine = Engine::current(); engine && engine->audio() == this) engine->setAudio(nullptr);
}

AudioEngine* AudioEngine::shared() {
    AudioEngine* audio = Engine::get(true).audio();
    return audio ? audio : &defaultEngine();
}

void AudioEngine::setShared(AudioEngine* audio) {
    Engine::get(true).setAudio(audio);
}

}  // namespace eng
