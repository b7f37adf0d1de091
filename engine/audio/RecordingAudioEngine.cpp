#include "engine/audio/RecordingAudioEngine.h"

#include <algorithm>

namespace eng {

const char* audioOpName(AudioOp op) {
    switch (op) {
        case AudioOp::PreloadMusic:
            return "preloadBackgroundMusic";
        case AudioOp::PlayMusic:
            return "playBackgroundMusic";
        case AudioOp::StopMusic:
            return "stopBackgroundMusic";
        case AudioOp::PauseMusic:
            return "pauseBackgroundMusic";
        case AudioOp::ResumeMusic:
            return "resumeBackgroundMusic";
        case AudioOp::SetMusicVolume:
            return "setBackgroundMusicVolume";
        case AudioOp::PreloadEffect:
            return "preloadEffect";
        case AudioOp::PlayEffect:
            return "playEffect";
        case AudioOp::StopEffect:
            return "stopEffect";
        case AudioOp::PauseEffect:
            return "pauseEffect";
        case AudioOp::ResumeEffect:
            return "resumeEffect";
        case AudioOp::PauseAllEffects:
            return "pauseAllEffects";
        case AudioOp::ResumeAllEffects:
            return "resumeAllEffects";
        case AudioOp::StopAllEffects:
            return "stopAllEffects";
        case AudioOp::UnloadEffect:
            return "unloadEffect";
        case AudioOp::SetEffectsVolume:
            return "setEffectsVolume";
    }
    return "?";
}

void RecordingAudioEngine::record(AudioEvent event) {
    if (listener_) listener_(event);
    if (eventLimit_ == 0) return;
    if (events.size() >= eventLimit_)
        events.erase(events.begin(),
                     events.begin() + static_cast<std::ptrdiff_t>(events.size() - eventLimit_ + 1));
    events.push_back(std::move(event));
}

void RecordingAudioEngine::preloadBackgroundMusic(const std::string& file) {
    record({AudioOp::PreloadMusic, file});
    if (forward_) forward_->preloadBackgroundMusic(file);
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    musicState_ = MusicState::Playing;
    musicFile_ = file;
    musicLoop_ = loop;
    record({AudioOp::PlayMusic, file, loop});
    if (forward_) forward_->playBackgroundMusic(file, loop);
}

void RecordingAudioEngine::stopBackgroundMusic(bool releaseData) {
    if (musicState_ != MusicState::None) musicState_ = MusicState::Stopped;
    record({AudioOp::StopMusic, musicFile_, releaseData});
    if (forward_) forward_->stopBackgroundMusic(releaseData);
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    if (musicState_ == MusicState::Playing) musicState_ = MusicState::Paused;
    record({AudioOp::PauseMusic, musicFile_});
    if (forward_) forward_->pauseBackgroundMusic();
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    if (musicState_ == MusicState::Paused) musicState_ = MusicState::Playing;
    record({AudioOp::ResumeMusic, musicFile_});
    if (forward_) forward_->resumeBackgroundMusic();
}

void RecordingAudioEngine::applyBackgroundMusicVolume(float volume) {
    musicVolume_ = volume;
    record({AudioOp::SetMusicVolume, {}, false, 0, volume});
    if (forward_) forward_->setBackgroundMusicVolume(volume);
}

void RecordingAudioEngine::applyEffectsVolume(float volume) {
    effectsVolume_ = volume;
    record({AudioOp::SetEffectsVolume, {}, false, 0, volume});
    if (forward_) forward_->setEffectsVolume(volume);
}

void RecordingAudioEngine::preloadEffect(const std::string& file) {
    record({AudioOp::PreloadEffect, file});
    if (forward_) forward_->preloadEffect(file);
}

unsigned RecordingAudioEngine::playEffect(const std::string& file, bool loop) {
    if (++lastId_ == 0) ++lastId_;  // 0 means "no effect" to callers
    effects_[lastId_] = {file, loop, false};
    record({AudioOp::PlayEffect, file, loop, lastId_});
    if (forward_) forwardIds_[lastId_] = forward_->playEffect(file, loop);
    return lastId_;
}

void RecordingAudioEngine::stopEffect(unsigned id) {
    auto it = effects_.find(id);
    std::string file = it != effects_.end() ? it->second.file : std::string();
    if (it != effects_.end()) effects_.erase(it);
    record({AudioOp::StopEffect, file, false, id});
    if (auto f = forwardIds_.find(id); forward_ && f != forwardIds_.end()) {
        forward_->stopEffect(f->second);
        forwardIds_.erase(f);
    }
}

void RecordingAudioEngine::pauseEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = true;
    record({AudioOp::PauseEffect, it != effects_.end() ? it->second.file : std::string(), false, id});
    if (auto f = forwardIds_.find(id); forward_ && f != forwardIds_.end()) forward_->pauseEffect(f->second);
}

void RecordingAudioEngine::resumeEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = false;
    record({AudioOp::ResumeEffect, it != effects_.end() ? it->second.file : std::string(), false, id});
    if (auto f = forwardIds_.find(id); forward_ && f != forwardIds_.end()) forward_->resumeEffect(f->second);
}

void RecordingAudioEngine::pauseAllEffects() {
    for (auto& [id, e] : effects_) e.paused = true;
    record({AudioOp::PauseAllEffects});
    if (forward_) forward_->pauseAllEffects();
}

void RecordingAudioEngine::resumeAllEffects() {
    for (auto& [id, e] : effects_) e.paused = false;
    record({AudioOp::ResumeAllEffects});
    if (forward_) forward_->resumeAllEffects();
}

void RecordingAudioEngine::stopAllEffects() {
    effects_.clear();
    forwardIds_.clear();
    record({AudioOp::StopAllEffects});
    if (forward_) forward_->stopAllEffects();
}

void RecordingAudioEngine::unloadEffect(const std::string& file) {
    std::erase_if(effects_, [&](const auto& entry) { return entry.second.file == file; });
    dropStaleForwards();
    record({AudioOp::UnloadEffect, file});
    if (forward_) forward_->unloadEffect(file);
}

RecordingAudioEngine::EffectState RecordingAudioEngine::effectState(unsigned id) const {
    auto it = effects_.find(id);
    if (it != effects_.end()) return it->second.paused ? EffectState::Paused : EffectState::Playing;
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
    std::erase_if(effects_, [](const auto& entry) { return !entry.second.loop && !entry.second.paused; });
    dropStaleForwards();
}

void RecordingAudioEngine::dropStaleForwards() {
    std::erase_if(forwardIds_, [this](const auto& entry) { return !effects_.count(entry.first); });
}

}  // namespace eng
