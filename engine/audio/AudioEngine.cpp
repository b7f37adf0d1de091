/*
 * Gives callers one shared audio engine, kept by the Engine, and maps each AudioOp to a name. When
 * none is installed, shared falls back to a silent engine, so its callers never get null.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioEvent.h"
#include "engine/audio/NullAudioEngine.h"
#include "engine/core/Engine.h"

namespace eng {
namespace {
// Where no engine is installed nothing plays.
NullAudioEngine& defaultEngine() {
    // Built on first use and destroyed at program exit, when the AudioEngine destructor runs for
    // it too.
    static NullAudioEngine engine;
    return engine;
}
}  // namespace

const char* audioOpName(AudioOp op) {
    switch (op) {
        case AudioOp::PreloadMusic:
            return "preloadBackgroundMusic";
        case AudioOp::PlayMusic:
            return "playBackgroundMusic";
        case AudioOp::StopMusic:
            return "stopBackgroundMusic";
        case AudioOp::PauseMusic:
            return "pauseBackgroundMusic";
        case AudioOp::ResumeMusic:
            return "resumeBackgroundMusic";
        case AudioOp::SetMusicVolume:
            return "setBackgroundMusicVolume";
        case AudioOp::PreloadEffect:
            return "preloadEffect";
        case AudioOp::PlayEffect:
            return "playEffect";
        case AudioOp::StopEffect:
            return "stopEffect";
        case AudioOp::PauseEffect:
            return "pauseEffect";
        case AudioOp::ResumeEffect:
            return "resumeEffect";
        case AudioOp::PauseAllEffects:
            return "pauseAllEffects";
        case AudioOp::ResumeAllEffects:
            return "resumeAllEffects";
        case AudioOp::StopAllEffects:
            return "stopAllEffects";
        case AudioOp::UnloadEffect:
            return "unloadEffect";
        case AudioOp::SetEffectsVolume:
            return "setEffectsVolume";
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new AudioOp is not handled.
    return "?";
}

// The comparison with this leaves a successor installed when an already replaced engine is
// destroyed.
AudioEngine::~AudioEngine() {
    // An audio engine going away must not stay installed.
    if (Engine* engine = Engine::current(); engine && engine->audio() == this) engine->setAudio(nullptr);
}

AudioEngine* AudioEngine::shared() {
    AudioEngine* audio = Engine::get(true).audio();
    return audio ? audio : &defaultEngine();
}

// Passing null uninstalls the current engine, after which shared returns the silent one.
void AudioEngine::setShared(AudioEngine* audio) {
    Engine::get(true).setAudio(audio);
}

}  // namespace eng
