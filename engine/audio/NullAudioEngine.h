#pragma once
// An audio engine for where nothing plays (no sound device, --mute, a host
// without a mixer yet): it keeps only what the game asks back (whether music
// plays, the volumes, fresh effect ids) and records nothing, so a game that
// runs for days holds no more than at its start. A host that keeps a log of
// its own may be told of each call as it is made.
#include <functional>
#include <string>
#include <utility>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioEvent.h"

namespace eng {

class NullAudioEngine : public AudioEngine {
public:
    void preloadBackgroundMusic(const std::string& file) override { tell({AudioOp::PreloadMusic, file}); }
    void playBackgroundMusic(const std::string& file, bool loop) override {
        music_ = Music::Playing;
        musicFile_ = file;
        tell({AudioOp::PlayMusic, file, loop});
    }
    void stopBackgroundMusic(bool releaseData) override {
        music_ = Music::Stopped;
        tell({AudioOp::StopMusic, musicFile_, releaseData});
    }
    void pauseBackgroundMusic() override {
        if (music_ == Music::Playing) music_ = Music::Paused;
        tell({AudioOp::PauseMusic, musicFile_});
    }
    void resumeBackgroundMusic() override {
        if (music_ == Music::Paused) music_ = Music::Playing;
        tell({AudioOp::ResumeMusic, musicFile_});
    }
    bool isBackgroundMusicPlaying() const override { return music_ == Music::Playing; }
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    float getEffectsVolume() const override { return effectsVolume_; }

    void preloadEffect(const std::string& file) override { tell({AudioOp::PreloadEffect, file}); }
    unsigned playEffect(const std::string& file, bool loop) override {
        if (++lastId_ == 0) lastId_ = 1;  // ids stay above 0 even after wrapping
        tell({AudioOp::PlayEffect, file, loop, lastId_});
        return lastId_;
    }
    void stopEffect(unsigned id) override { tell({AudioOp::StopEffect, {}, false, id}); }
    void pauseEffect(unsigned id) override { tell({AudioOp::PauseEffect, {}, false, id}); }
    void resumeEffect(unsigned id) override { tell({AudioOp::ResumeEffect, {}, false, id}); }
    void pauseAllEffects() override { tell({AudioOp::PauseAllEffects}); }
    void resumeAllEffects() override { tell({AudioOp::ResumeAllEffects}); }
    void stopAllEffects() override { tell({AudioOp::StopAllEffects}); }
    void unloadEffect(const std::string& file) override { tell({AudioOp::UnloadEffect, file}); }

    // Told of every call, nothing kept (music calls name the music last
    // played); null to stop.
    void setListener(std::function<void(const AudioEvent&)> listener) { listener_ = std::move(listener); }

protected:
    void applyBackgroundMusicVolume(float volume) override {
        musicVolume_ = volume;
        tell({AudioOp::SetMusicVolume, {}, false, 0, volume});
    }
    void applyEffectsVolume(float volume) override {
        effectsVolume_ = volume;
        tell({AudioOp::SetEffectsVolume, {}, false, 0, volume});
    }

private:
    void tell(const AudioEvent& event) {
        if (listener_) listener_(event);
    }

    enum class Music { None, Playing, Paused, Stopped };
    Music music_ = Music::None;
    std::string musicFile_;  // the last one played
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned lastId_ = 0;
    std::function<void(const AudioEvent&)> listener_;
};

}  // namespace eng
