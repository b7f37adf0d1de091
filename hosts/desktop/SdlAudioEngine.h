#pragma once
// The audio engine on SDL2_mixer: the music through Mix_Music, effects as
// Mix_Chunk data played on mixer channels. An effect id names one play of one
// chunk on one channel; once the channel is reused, the old id is stale and
// calls with it are ignored.
#include <SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace hp::desktop {

class SdlAudioEngine : public eng::AudioEngine {
public:
    // Opens the audio device; false (with a message in *error) when there is
    // none, and the caller keeps the recording engine.
    bool open(std::string* error);
    ~SdlAudioEngine() override;

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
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

protected:
    void applyBackgroundMusicVolume(float volume) override;
    void applyEffectsVolume(float volume) override;

private:
    static constexpr int kChannels = 32;
    Mix_Music* loadMusic(const std::string& file);
    Mix_Chunk* loadChunk(const std::string& file);
    int channelOf(unsigned id) const;  // -1 when the id no longer plays

    bool open_ = false;
    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<unsigned> channelIds_ = std::vector<unsigned>(kChannels, 0);
    unsigned lastId_ = 0;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace hp::desktop
