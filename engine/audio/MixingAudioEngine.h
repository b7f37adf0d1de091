#pragma once
// An audio engine that mixes the music and the effects itself into 44.1 kHz
// interleaved stereo 16-bit PCM, which the host pulls with render() and plays
// (a phone's audio track, a desktop JVM's line). Nothing plays unless pulled:
// a one-shot effect or music played once ends when its last sample has been
// rendered.
//
// The game calls it on the engine thread; render() comes from the host's audio
// thread. One lock guards the voices and is held only while mixing a block or
// changing them; files are read and decoded outside it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioEvent.h"
#include "engine/audio/Mp3Decoder.h"

namespace eng {

class MixingAudioEngine : public AudioEngine {
public:
    // A file's bytes into PCM; null (reason in *error) when they are not sound.
    using Decoder = std::function<std::shared_ptr<const Pcm>(const std::vector<uint8_t>&, std::string*)>;
    // Effects that play at once; past it the oldest one-shot (else the oldest) stops.
    static constexpr std::size_t kMaxEffects = 32;
    // Decoded files kept for reuse, in bytes; past it the least recently used
    // that nothing plays are forgotten.
    static constexpr std::size_t kCacheBytes = 48u << 20;

    explicit MixingAudioEngine(Decoder decoder = decodeMp3);

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    float getBackgroundMusicVolume() const override;
    float getEffectsVolume() const override;

    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& file) override;

    // The next `frames` frames (2 x frames samples) of the mix into `out`.
    void render(int16_t* out, std::size_t frames);

    // Effects not yet finished (playing or paused).
    std::size_t liveEffectCount() const;
    // Hands each play, pause, resume and stop of the game to `listener`, on the
    // engine thread (the Java host's inspection reports them); null to stop.
    void setListener(std::function<void(const AudioEvent&)> listener);

protected:
    void applyBackgroundMusicVolume(float volume) override;
    void applyEffectsVolume(float volume) override;

private:
    struct Voice {
        std::shared_ptr<const Pcm> pcm;  // null: a file that did not decode, silent
        std::string file;
        std::size_t position = 0;  // in frames
        bool loop = false;
        bool paused = false;
        bool finished() const { return !pcm || (!loop && position >= pcm->frames()); }
    };
    struct Cached {
        std::shared_ptr<const Pcm> pcm;
        uint64_t lastUse = 0;
    };

    // The decoded file, from the cache or read now; null when it cannot be had.
    std::shared_ptr<const Pcm> load(const std::string& file);
    void trimCacheLocked();
    // Adds the voice's next `frames` frames times `gain` into acc.
    static void mixInto(Voice& voice, float gain, float* acc, std::size_t frames);
    void notify(AudioEvent event);

    Decoder decoder_;
    mutable std::mutex mutex_;
    std::map<std::string, Cached> cache_;
    uint64_t useCounter_ = 0;
    bool hasMusic_ = false;
    Voice music_;
    std::map<unsigned, Voice> effects_;  // by id, so the first is the oldest
    unsigned lastId_ = 0;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::function<void(const AudioEvent&)> listener_;  // engine thread only
};

}  // namespace eng
