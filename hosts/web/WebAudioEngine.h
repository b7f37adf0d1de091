#pragma once
// The audio engine on the page's WebAudio context (hosts/web/page.js). It keeps
// the recording engine's state and ids, so the protocol's events and the
// sounds heard are the same calls, and hands every call on to the page, which
// decodes each file once and plays it when decoded.
#include <string>

#include "engine/audio/RecordingAudioEngine.h"

namespace hp::web {

class WebAudioEngine : public eng::RecordingAudioEngine {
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
