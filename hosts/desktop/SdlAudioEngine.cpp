/*
 * Loads music and effects by file name on first use and plays them through SDL2_mixer, holding one
 * piece of music at a time and caching effect chunks until they are unloaded or the engine goes.
 * Nothing sounds until open() has succeeded. Each effect played on a channel writes its id into
 * that channel's slot, and later calls with the id find the channel through the slot.
 */
#include "hosts/desktop/SdlAudioEngine.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace hp::desktop {

// The error pointer may be null. open_ is set last, so after a failure the destructor leaves the
// mixer alone.
bool SdlAudioEngine::open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error) *error = Mix_GetError();
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    Mix_AllocateChannels(kChannels);
    open_ = true;
    return true;
}

SdlAudioEngine::~SdlAudioEngine() {
    if (!open_) return;
    // Playback stops before its data is freed, and the data goes before the device closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
}

// A new name frees the old music, so a pointer from an earlier call is dead after that. On failure
// both the music and its name are empty, and the next call tries the file again.
Mix_Music* SdlAudioEngine::loadMusic(const std::string& file) {
    if (music_ && musicFile_ == file) return music_;
    if (music_) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    std::string path = eng::FileUtils::shared().fullPathForFilename(file);
    music_ = path.empty() ? nullptr : Mix_LoadMUS(path.c_str());
    if (!music_)
        ENG_LOGW("audio: cannot load music %s: %s", file.c_str(),
                 path.empty() ? "not found" : Mix_GetError());
    musicFile_ = music_ ? file : std::string();
    return music_;
}

// The map owns the chunks. A failed load is not cached, so a later call looks for the file again.
Mix_Chunk* SdlAudioEngine::loadChunk(const std::string& file) {
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
    std::string path = eng::FileUtils::shared().fullPathForFilename(file);
    Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
    if (!chunk) {
        ENG_LOGW("audio: cannot load effect %s: %s", file.c_str(),
                 path.empty() ? "not found" : Mix_GetError());
        return nullptr;
    }
    chunks_[file] = chunk;
    return chunk;
}

void SdlAudioEngine::preloadBackgroundMusic(const std::string& file) {
    // Loading another file would halt and free the current music, so a preload is skipped while
    // music plays or is paused.
    if (open_ && !Mix_PlayingMusic()) loadMusic(file);
}

void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!open_) return;
    Mix_HaltMusic();
    if (Mix_Music* m = loadMusic(file)) Mix_PlayMusic(m, loop ? -1 : 1);
}

void SdlAudioEngine::stopBackgroundMusic(bool releaseData) {
    if (!open_) return;
    Mix_HaltMusic();
    if (releaseData && music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
        musicFile_.clear();
    }
}

void SdlAudioEngine::pauseBackgroundMusic() {
    if (open_) Mix_PauseMusic();
}
void SdlAudioEngine::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
}
bool SdlAudioEngine::isBackgroundMusicPlaying() const {
    // The mixer counts paused music as playing, hence the second test.
    return open_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudioEngine::applyBackgroundMusicVolume(float volume) {
    musicVolume_ = volume;
    // Rounds to the mixer's scale of 0 to 128: 0.7 gives 89.6 + 0.5, cut to 90.
    if (open_) Mix_VolumeMusic(static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
}

void SdlAudioEngine::applyEffectsVolume(float volume) {
    effectsVolume_ = volume;
    if (open_) Mix_Volume(-1, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
}

void SdlAudioEngine::preloadEffect(const std::string& file) {
    if (open_) loadChunk(file);
}

unsigned SdlAudioEngine::playEffect(const std::string& file, bool loop) {
    unsigned id = ++lastId_;
    if (lastId_ == 0) id = ++lastId_;  // ids stay above 0 even after wrapping
    if (!open_) return id;
    Mix_Chunk* chunk = loadChunk(file);
    if (!chunk) return id;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    // Overwriting the slot is what makes the channel's previous id stale.
    if (channel >= 0 && channel < kChannels) channelIds_[static_cast<size_t>(channel)] = id;
    return id;
}

int SdlAudioEngine::channelOf(unsigned id) const {
    if (id == 0) return -1;
    // A slot keeps its id after the sound has ended, so the channel must also be playing. A paused
    // channel still counts, which lets resumeEffect() find it.
    for (int c = 0; c < kChannels; ++c)
        if (channelIds_[static_cast<size_t>(c)] == id && Mix_Playing(c)) return c;
    return -1;
}

void SdlAudioEngine::stopEffect(unsigned id) {
    int c = channelOf(id);
    if (c >= 0) Mix_HaltChannel(c);
}
void SdlAudioEngine::pauseEffect(unsigned id) {
    int c = channelOf(id);
    if (c >= 0) Mix_Pause(c);
}
void SdlAudioEngine::resumeEffect(unsigned id) {
    int c = channelOf(id);
    if (c >= 0) Mix_Resume(c);
}
void SdlAudioEngine::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}
void SdlAudioEngine::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}
void SdlAudioEngine::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlAudioEngine::unloadEffect(const std::string& file) {
    auto it = chunks_.find(file);
    if (it == chunks_.end()) return;
    // The mixer reads the chunk while it plays, so each channel using it is halted before the
    // chunk is freed.
    for (int c = 0; c < kChannels; ++c)
        if (Mix_Playing(c) && Mix_GetChunk(c) == it->second) Mix_HaltChannel(c);
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

}  // namespace hp::desktop
