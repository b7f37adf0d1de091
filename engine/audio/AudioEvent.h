#pragma once
// One call made on an audio engine, as engines that report or record their
// calls hand it on.
#include <string>

namespace eng {

enum class AudioOp {
    PreloadMusic,
    PlayMusic,
    StopMusic,
    PauseMusic,
    ResumeMusic,
    SetMusicVolume,
    PreloadEffect,
    PlayEffect,
    StopEffect,
    PauseEffect,
    ResumeEffect,
    PauseAllEffects,
    ResumeAllEffects,
    StopAllEffects,
    UnloadEffect,
    SetEffectsVolume,
};
const char* audioOpName(AudioOp op);

struct AudioEvent {
    AudioOp op;
    std::string name{};   // the file, where the call has one (music calls: the music last played)
    bool loop = false;    // play calls; for StopMusic, whether the data was released
    unsigned id = 0;      // the effect id, where the call has one
    float volume = 0.0f;  // volume calls, after clamping
    bool operator==(const AudioEvent&) const = default;
};

}  // namespace eng
