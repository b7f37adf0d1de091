#pragma once
// An audio engine that plays nothing and records everything, for tests and
// headless runs. It tracks the state a real engine would have:
// - music: none (never started) -> playing <-> paused, and stopped; music played
//   once (loop false) counts as playing until stopped, as nothing here keeps time;
// - effects: each id is playing, paused or stopped. Looping effects play until
//   stopped. One-shot effects also play until stopped, or until
//   finishOneShotEffects() declares every playing one-shot finished (a driver
//   may call it once per frame to mimic short sounds).
// Used from the engine thread only.
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioEvent.h"

namespace eng {

class RecordingAudioEngine : public AudioEngine {
public:
    enum class MusicState { None, Playing, Paused, Stopped };
    enum class EffectState { Unknown, Playing, Paused, Stopped };

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicState_ == MusicState::Playing; }
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    float getEffectsVolume() const override { return effectsVolume_; }

    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& file) override;

    MusicState musicState() const { return musicState_; }
    const std::string& musicFile() const { return musicFile_; }  // the last one played
    bool musicLoops() const { return musicLoop_; }
    EffectState effectState(unsigned id) const;
    std::string effectFile(unsigned id) const;  // "" once the effect has stopped
    std::size_t playingEffectCount() const;
    void finishOneShotEffects();

    // Every call in order (the newest eventLimit of them: the oldest go).
    // clear() empties the record, not the state.
    std::vector<AudioEvent> events;
    void setEventLimit(std::size_t limit) { eventLimit_ = limit; }
    void clear() { events.clear(); }
    // Also hands each event to listener as it is recorded; null to stop.
    void setListener(std::function<void(const AudioEvent&)> listener) { listener_ = std::move(listener); }

protected:
    void applyBackgroundMusicVolume(float volume) override;
    void applyEffectsVolume(float volume) override;

private:
    struct Effect {
        std::string file;
        bool loop;
        bool paused;
    };
    void record(AudioEvent event);

    MusicState musicState_ = MusicState::None;
    std::string musicFile_;
    bool musicLoop_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    // Only live effects are kept; an issued id missing here has stopped.
    std::map<unsigned, Effect> effects_;
    unsigned lastId_ = 0;
    std::function<void(const AudioEvent&)> listener_;
    std::size_t eventLimit_ = 1000000;
};

}  // namespace eng
