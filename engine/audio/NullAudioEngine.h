#pragma once
// An audio engine for where nothing plays (no sound device, --mute, a host
// without a mixer yet): it keeps only what the game asks back (whether music
// plays, the volumes, fresh effect ids) and records nothing, so a game that
// runs for days holds no more than at its start.
#include <string>

#include "engine/audio/AudioEngine.h"

namespace eng {

class NullAudioEngine : public AudioEngine {
public:
    void preloadBackgroundMusic(const std::string&) override {}
    void playBackgroundMusic(const std::string&, bool) override { music_ = Music::Playing; }
    void stopBackgroundMusic(bool) override { music_ = Music::Stopped; }
    void pauseBackgroundMusic() override {
        if (music_ == Music::Playing) music_ = Music::Paused;
    }
    void resumeBackgroundMusic() override {
        if (music_ == Music::Paused) music_ = Music::Playing;
    }
    bool isBackgroundMusicPlaying() const override { return music_ == Music::Playing; }
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    float getEffectsVolume() const override { return effectsVolume_; }

    void preloadEffect(const std::string&) override {}
    unsigned playEffect(const std::string&, bool) override {
        if (++lastId_ == 0) lastId_ = 1;  // ids stay above 0 even after wrapping
        return lastId_;
    }
    void stopEffect(unsigned) override {}
    void pauseEffect(unsigned) override {}
    void resumeEffect(unsigned) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    void unloadEffect(const std::string&) override {}

protected:
    void applyBackgroundMusicVolume(float volume) override { musicVolume_ = volume; }
    void applyEffectsVolume(float volume) override { effectsVolume_ = volume; }

private:
    enum class Music { None, Playing, Paused, Stopped };
    Music music_ = Music::None;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned lastId_ = 0;
};

}  // namespace eng
