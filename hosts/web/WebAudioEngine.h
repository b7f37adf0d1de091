#pragma once
// The audio engine on the page's WebAudio context (hosts/web/page.js): it keeps
// what the game asks back (the null engine's state and ids) and hands every
// call on to the page, which decodes each file once and plays it when
// decoded. It records nothing: a page that keeps an event log hears of each
// call through the null engine's listener.
#include <string>

#include "engine/audio/NullAudioEngine.h"

namespace hp::web {

class WebAudioEngine : public eng::NullAudioEngine {
public:
    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;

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
};

}  // namespace hp::web
