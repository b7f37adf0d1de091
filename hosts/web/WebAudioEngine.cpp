/*
 * Passes the game's music and effect calls to the page's audio object through small JavaScript
 * bridges. An override runs the null engine's version first, then the matching bridge, so the
 * state kept on the C++ side is updated before the page acts. Calls that name a file first go
 * through a lookup that gives a full path, or an empty string when the file is missing. Effects
 * are tied together by the number the null engine hands out: the page gets it on play and again on
 * stop, pause or resume.
 */
#include "hosts/web/WebAudioEngine.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

// Each forwards to the page's audio object (page.js).
EM_JS(void, hp_audio_preload, (const char* path), { HP.audio.preload(UTF8ToString(path)); });
// The flag crosses as an int and !! makes it a real boolean; UTF8ToString copies the text, so the
// pointer need only last for the call.
EM_JS(void, hp_audio_play_music, (const char* path, int loop),
      { HP.audio.playMusic(UTF8ToString(path), !!loop); });
EM_JS(void, hp_audio_stop_music, (), { HP.audio.stopMusic(); });
EM_JS(void, hp_audio_pause_music, (), { HP.audio.pauseMusic(); });
EM_JS(void, hp_audio_resume_music, (), { HP.audio.resumeMusic(); });
EM_JS(void, hp_audio_play_effect, (unsigned id, const char* path, int loop),
      { HP.audio.playEffect(id, UTF8ToString(path), !!loop); });
EM_JS(void, hp_audio_stop_effect, (unsigned id), { HP.audio.stopEffect(id); });
EM_JS(void, hp_audio_pause_effect, (unsigned id), { HP.audio.pauseEffect(id); });
EM_JS(void, hp_audio_resume_effect, (unsigned id), { HP.audio.resumeEffect(id); });
EM_JS(void, hp_audio_pause_all, (), { HP.audio.pauseAllEffects(); });
EM_JS(void, hp_audio_resume_all, (), { HP.audio.resumeAllEffects(); });
EM_JS(void, hp_audio_stop_all, (), { HP.audio.stopAllEffects(); });
EM_JS(void, hp_audio_unload, (const char* path), { HP.audio.unload(UTF8ToString(path)); });
EM_JS(void, hp_audio_music_volume, (float v), { HP.audio.setMusicVolume(v); });
EM_JS(void, hp_audio_effects_volume, (float v), { HP.audio.setEffectsVolume(v); });

namespace hp::web {
namespace {

// The file in the page's file system; empty, with a log line, when there is none.
std::string pathOf(const std::string& file) {
    std::string path = eng::FileUtils::shared().fullPathForFilename(file);
    // An empty path is caught first, and a path that was resolved must still name an existing
    // file.
    if (path.empty() || !eng::FileUtils::shared().isFileExist(path)) {
        ENG_LOGE("audio: no sound file %s", file.c_str());
        return {};
    }
    return path;
}

}  // namespace

void WebAudioEngine::preloadBackgroundMusic(const std::string& file) {
    NullAudioEngine::preloadBackgroundMusic(file);
    if (std::string path = pathOf(file); !path.empty()) hp_audio_preload(path.c_str());
}

void WebAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    NullAudioEngine::playBackgroundMusic(file, loop);
    std::string path = pathOf(file);
    // A missing file stops the page's music; otherwise the previous track would play on after a
    // new one was asked for.
    if (path.empty())
        hp_audio_stop_music();
    else
        hp_audio_play_music(path.c_str(), loop);
}

void WebAudioEngine::stopBackgroundMusic(bool releaseData) {
    // releaseData goes to the null engine only; the page gets a plain stop either way.
    NullAudioEngine::stopBackgroundMusic(releaseData);
    hp_audio_stop_music();
}

void WebAudioEngine::pauseBackgroundMusic() {
    NullAudioEngine::pauseBackgroundMusic();
    hp_audio_pause_music();
}

void WebAudioEngine::resumeBackgroundMusic() {
    NullAudioEngine::resumeBackgroundMusic();
    hp_audio_resume_music();
}

void WebAudioEngine::preloadEffect(const std::string& file) {
    NullAudioEngine::preloadEffect(file);
    if (std::string path = pathOf(file); !path.empty()) hp_audio_preload(path.c_str());
}

unsigned WebAudioEngine::playEffect(const std::string& file, bool loop) {
    // The id is taken before the file is looked up, so the caller gets one even when the file is
    // missing and the page plays nothing.
    unsigned id = NullAudioEngine::playEffect(file, loop);
    if (std::string path = pathOf(file); !path.empty()) hp_audio_play_effect(id, path.c_str(), loop);
    return id;
}

void WebAudioEngine::stopEffect(unsigned id) {
    NullAudioEngine::stopEffect(id);
    hp_audio_stop_effect(id);
}

void WebAudioEngine::pauseEffect(unsigned id) {
    NullAudioEngine::pauseEffect(id);
    hp_audio_pause_effect(id);
}

void WebAudioEngine::resumeEffect(unsigned id) {
    NullAudioEngine::resumeEffect(id);
    hp_audio_resume_effect(id);
}

void WebAudioEngine::pauseAllEffects() {
    NullAudioEngine::pauseAllEffects();
    hp_audio_pause_all();
}

void WebAudioEngine::resumeAllEffects() {
    NullAudioEngine::resumeAllEffects();
    hp_audio_resume_all();
}

void WebAudioEngine::stopAllEffects() {
    NullAudioEngine::stopAllEffects();
    hp_audio_stop_all();
}

void WebAudioEngine::unloadEffect(const std::string& file) {
    NullAudioEngine::unloadEffect(file);
    // The path comes from the same lookup as in preloadEffect and playEffect, so the page is given
    // the sound under the same kind of name; a missing file is logged and the page is not called.
    if (std::string path = pathOf(file); !path.empty()) hp_audio_unload(path.c_str());
}

void WebAudioEngine::applyBackgroundMusicVolume(float volume) {
    NullAudioEngine::applyBackgroundMusicVolume(volume);
    hp_audio_music_volume(volume);
}

void WebAudioEngine::applyEffectsVolume(float volume) {
    // The volume goes to both sides as given, with no clamping here.
    NullAudioEngine::applyEffectsVolume(volume);
    hp_audio_effects_volume(volume);
}

}  // namespace hp::web
