#pragma once
// The audio engine seen by the game: one background music track and any number
// of sound effects, addressed by the id playEffect returns.
#include <string>

namespace eng {

class AudioEngine {
public:
    virtual ~AudioEngine();

    // The current engine's (Engine::setAudio); never null: a
    // NullAudioEngine until one is installed. Not owned;
    // setShared(nullptr) returns to the default.
    static AudioEngine* shared();
    static void setShared(AudioEngine* engine);

    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    // True only while music plays and is not paused.
    virtual bool isBackgroundMusicPlaying() const = 0;

    // Volumes are clamped to [0, 1] here, once for every implementation (NaN
    // counts as 0); implementations receive only valid values.
    void setBackgroundMusicVolume(float volume) { applyBackgroundMusicVolume(clampVolume(volume)); }
    virtual float getBackgroundMusicVolume() const = 0;
    void setEffectsVolume(float volume) { applyEffectsVolume(clampVolume(volume)); }
    virtual float getEffectsVolume() const = 0;

    virtual void preloadEffect(const std::string& file) = 0;
    // Returns an id > 0 for the playing effect.
    virtual unsigned playEffect(const std::string& file, bool loop) = 0;
    // Unknown or finished ids are ignored.
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    // Stops the effects playing from file and forgets its data.
    virtual void unloadEffect(const std::string& file) = 0;

    static float clampVolume(float volume) {
        if (!(volume > 0.0f)) return 0.0f;  // also NaN
        return volume > 1.0f ? 1.0f : volume;
    }

protected:
    virtual void applyBackgroundMusicVolume(float volume) = 0;
    virtual void applyEffectsVolume(float volume) = 0;
};

}  // namespace eng
