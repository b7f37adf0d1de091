/*
 * Keeps the state a playing engine would have and logs the calls made on it, without producing
 * sound. A call that changes state does so first and then passes an AudioEvent to record(), which
 * tells the listener and appends to events, so a listener that queries the engine sees the new
 * state. Ids come from lastId_, and an effect is live just as long as it has an entry in effects_.
 */
#include "engine/audio/RecordingAudioEngine.h"

#include <algorithm>

namespace eng {

void RecordingAudioEngine::record(AudioEvent event) {
    if (listener_) listener_(event);
    // The listener has been told already, so a limit of 0 turns off the log but not the reports.
    if (eventLimit_ == 0) return;
    // Leaves room for one more. With 5 events and a limit since lowered to 3, 5 - 3 + 1 = 3 go,
    // and the push brings the log back to 3.
    if (events.size() >= eventLimit_)
        events.erase(events.begin(),
                     events.begin() + static_cast<std::ptrdiff_t>(events.size() - eventLimit_ + 1));
    events.push_back(std::move(event));
}

void RecordingAudioEngine::preloadBackgroundMusic(const std::string& file) {
    record({AudioOp::PreloadMusic, file});
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    musicState_ = MusicState::Playing;
    musicFile_ = file;
    musicLoop_ = loop;
    record({AudioOp::PlayMusic, file, loop});
}

void RecordingAudioEngine::stopBackgroundMusic(bool releaseData) {
    // A stop before any music was played leaves None, so never started stays distinct from
    // stopped. musicFile_ is kept for the event and for musicFile().
    if (musicState_ != MusicState::None) musicState_ = MusicState::Stopped;
    record({AudioOp::StopMusic, musicFile_, releaseData});
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    // Only playing music can be paused; after a stop the state stays Stopped, so a later resume
    // does not start it again. The event is recorded either way.
    if (musicState_ == MusicState::Playing) musicState_ = MusicState::Paused;
    record({AudioOp::PauseMusic, musicFile_});
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    if (musicState_ == MusicState::Paused) musicState_ = MusicState::Playing;
    record({AudioOp::ResumeMusic, musicFile_});
}

void RecordingAudioEngine::applyBackgroundMusicVolume(float volume) {
    musicVolume_ = volume;
    record({AudioOp::SetMusicVolume, {}, false, 0, volume});
}

void RecordingAudioEngine::applyEffectsVolume(float volume) {
    effectsVolume_ = volume;
    record({AudioOp::SetEffectsVolume, {}, false, 0, volume});
}

void RecordingAudioEngine::preloadEffect(const std::string& file) {
    record({AudioOp::PreloadEffect, file});
}

unsigned RecordingAudioEngine::playEffect(const std::string& file, bool loop) {
    if (++lastId_ == 0) ++lastId_;  // 0 means "no effect" to callers
    effects_[lastId_] = {file, loop, false};
    record({AudioOp::PlayEffect, file, loop, lastId_});
    return lastId_;
}

void RecordingAudioEngine::stopEffect(unsigned id) {
    auto it = effects_.find(id);
    // Copied before the entry is erased. An unknown id is still recorded, with an empty name.
    std::string file = it != effects_.end() ? it->second.file : std::string();
    if (it != effects_.end()) effects_.erase(it);
    record({AudioOp::StopEffect, file, false, id});
}

void RecordingAudioEngine::pauseEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = true;
    record({AudioOp::PauseEffect, it != effects_.end() ? it->second.file : std::string(), false, id});
}

void RecordingAudioEngine::resumeEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = false;
    record({AudioOp::ResumeEffect, it != effects_.end() ? it->second.file : std::string(), false, id});
}

void RecordingAudioEngine::pauseAllEffects() {
    for (auto& [id, e] : effects_) e.paused = true;
    record({AudioOp::PauseAllEffects});
}

void RecordingAudioEngine::resumeAllEffects() {
    for (auto& [id, e] : effects_) e.paused = false;
    record({AudioOp::ResumeAllEffects});
}

void RecordingAudioEngine::stopAllEffects() {
    effects_.clear();
    record({AudioOp::StopAllEffects});
}

void RecordingAudioEngine::unloadEffect(const std::string& file) {
    std::erase_if(effects_, [&](const auto& entry) { return entry.second.file == file; });
    record({AudioOp::UnloadEffect, file});
}

RecordingAudioEngine::EffectState RecordingAudioEngine::effectState(unsigned id) const {
    auto it = effects_.find(id);
    if (it != effects_.end()) return it->second.paused ? EffectState::Paused : EffectState::Playing;
    // With lastId_ at 5 and entries for 3 and 5, id 4 is Stopped while 0 and 6 are Unknown.
    return id > 0 && id <= lastId_ ? EffectState::Stopped : EffectState::Unknown;
}

std::string RecordingAudioEngine::effectFile(unsigned id) const {
    auto it = effects_.find(id);
    return it == effects_.end() ? std::string() : it->second.file;
}

std::size_t RecordingAudioEngine::playingEffectCount() const {
    return static_cast<std::size_t>(std::count_if(effects_.begin(), effects_.end(),
                                                  [](const auto& entry) { return !entry.second.paused; }));
}

void RecordingAudioEngine::finishOneShotEffects() {
    // Removes them without recording an event. Paused one-shots stay, and go only at a call made
    // after they are resumed.
    std::erase_if(effects_, [](const auto& entry) { return !entry.second.loop && !entry.second.paused; });
}

}  // namespace eng
