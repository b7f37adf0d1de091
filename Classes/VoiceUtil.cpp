/*
 * Passes sound requests to the audio engine after checking the player's settings. It keeps no
 * state: each call asks GameConfig anew, so a change of the switch affects the next call but does
 * not itself stop what is playing.
 */
#include "VoiceUtil.h"

#include "GameConfig.h"
#include "engine/audio/AudioEngine.h"

namespace {

bool muted() {
    return GameConfig::shareConfig()->getIsMute4Effect();
}
eng::AudioEngine* audio() {
    return eng::AudioEngine::shared();
}

}  // namespace

unsigned VoiceUtil::playEffect(const std::string& name, bool loop) {
    // The 0 stands for no sound started, and stopEffect ignores it, so callers can hand back the
    // result unchecked.
    if (muted() || GameConfig::shareConfig()->getIsPass()) return 0;
    return audio()->playEffect(name, loop);
}

void VoiceUtil::stopEffect(int id) {
    if (id <= 0) return;
    audio()->stopEffect(static_cast<unsigned>(id));
}

void VoiceUtil::stopAllEffect() {
    audio()->stopAllEffects();
}

void VoiceUtil::pauseAllEffect() {
    audio()->pauseAllEffects();
}

void VoiceUtil::resumeAllEffect() {
    // While muted, paused effects stay paused; a later call with sound on can resume them.
    if (muted()) return;
    audio()->resumeAllEffects();
}

void VoiceUtil::playBackgroundMusic(const std::string& name, bool loop) {
    audio()->playBackgroundMusic(name, loop);
    // Started but held, so that switching sound on later resumes it.
    if (muted()) audio()->pauseBackgroundMusic();
}

void VoiceUtil::stopBackgroundMusic(bool release) {
    audio()->stopBackgroundMusic(release);
}

void VoiceUtil::pauseBackgroundMusic() {
    audio()->pauseBackgroundMusic();
}

void VoiceUtil::resumeBackgroundMusic() {
    if (muted()) return;
    audio()->resumeBackgroundMusic();
}

void VoiceUtil::setBackgroundMusicVolume(float volume) {
    audio()->setBackgroundMusicVolume(volume);
}
