/*
 * Turns the game's audio calls into voices, each a read position over shared decoded samples, and
 * sums them whenever the host asks for output. A play call gets its Pcm from load(), which answers
 * from cache_ or reads and decodes the file, and then puts a Voice in music_ or effects_ under
 * mutex_. render() advances the voices under the same mutex and drops the effects that have
 * finished. mutex_ is not recursive, so a method holding it must not call load().
 */
#include "engine/audio/MixingAudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {

MixingAudioEngine::MixingAudioEngine(Decoder decoder) : decoder_(std::move(decoder)) {}

// Takes the lock twice, around the lookup and around the insert. A failed read or decode is not
// cached, so the next call for that file tries again.
std::shared_ptr<const Pcm> MixingAudioEngine::load(const std::string& file) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = cache_.find(file); it != cache_.end()) {
            it->second.lastUse = ++useCounter_;
            return it->second.pcm;
        }
    }
    // Read and decoded without the lock, so the audio thread never waits for it.
    std::optional<std::vector<uint8_t>> bytes = FileUtils::shared().readFile(file);
    if (!bytes) return nullptr;  // FileUtils named the file
    std::string error;
    std::shared_ptr<const Pcm> pcm = decoder_ ? decoder_(*bytes, &error) : nullptr;
    if (!pcm) {
        ENG_LOGE("audio: cannot decode %s: %s", file.c_str(), error.empty() ? "no decoder" : error.c_str());
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The local pcm is a second reference to the new entry, so the trim that follows cannot evict
    // it, even when this file alone exceeds kCacheBytes.
    cache_[file] = {pcm, ++useCounter_};
    trimCacheLocked();
    return pcm;
}

// Needs mutex_ held by the caller. One second of stereo 16-bit sound takes 44100 x 4 = 176400
// bytes, so the 48 MiB limit holds about 285 seconds.
void MixingAudioEngine::trimCacheLocked() {
    auto bytes = [this] {
        std::size_t total = 0;
        for (const auto& [name, c] : cache_) total += c.pcm->samples.size() * sizeof(int16_t);
        return total;
    };
    while (bytes() > kCacheBytes) {
        // The least recently used entry that no voice holds (the cache's own
        // reference is then the only one).
        auto victim = cache_.end();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->second.pcm.use_count() == 1 &&
                (victim == cache_.end() || it->second.lastUse < victim->second.lastUse))
                victim = it;
        if (victim == cache_.end()) return;
        cache_.erase(victim);
    }
}

// Must be called without mutex_: a listener that queries the engine, say with
// isBackgroundMusicPlaying(), would otherwise block on a lock its own thread holds.
void MixingAudioEngine::notify(AudioEvent event) {
    if (listener_) listener_(event);
}

void MixingAudioEngine::setListener(std::function<void(const AudioEvent&)> listener) {
    listener_ = std::move(listener);
}

// ---- music ------------------------------------------------------------------------

void MixingAudioEngine::preloadBackgroundMusic(const std::string& file) {
    load(file);
}

void MixingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    // Loaded before locking, as load() takes mutex_ itself. A file that fails to load still
    // replaces the current music: its null pcm makes the voice count as finished, so it is silent
    // and isBackgroundMusicPlaying() returns false.
    std::shared_ptr<const Pcm> pcm = load(file);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hasMusic_ = true;
        music_ = Voice{pcm, file, 0, loop, false};
    }
    notify({AudioOp::PlayMusic, file, loop});
}

void MixingAudioEngine::stopBackgroundMusic(bool releaseData) {
    std::string file;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied before the reset below clears it, since the cache erase and the event both need
        // the name.
        file = music_.file;
        hasMusic_ = false;
        music_ = Voice{};
        if (releaseData) cache_.erase(file);
    }
    notify({AudioOp::StopMusic, file, releaseData});
}

void MixingAudioEngine::pauseBackgroundMusic() {
    std::string file;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        music_.paused = true;
        file = music_.file;
    }
    notify({AudioOp::PauseMusic, file});
}

void MixingAudioEngine::resumeBackgroundMusic() {
    std::string file;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        music_.paused = false;
        file = music_.file;
    }
    notify({AudioOp::ResumeMusic, file});
}

bool MixingAudioEngine::isBackgroundMusicPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hasMusic_ && !music_.paused && !music_.finished();
}

float MixingAudioEngine::getBackgroundMusicVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicVolume_;
}

float MixingAudioEngine::getEffectsVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return effectsVolume_;
}

void MixingAudioEngine::applyBackgroundMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    musicVolume_ = volume;
}

void MixingAudioEngine::applyEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    effectsVolume_ = volume;
}

// ---- effects ----------------------------------------------------------------------

void MixingAudioEngine::preloadEffect(const std::string& file) {
    load(file);
}

unsigned MixingAudioEngine::playEffect(const std::string& file, bool loop) {
    std::shared_ptr<const Pcm> pcm = load(file);
    unsigned id = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = ++lastId_;
        if (id == 0) id = ++lastId_;  // ids stay above 0 even after wrapping
        // Room is made before the insert, so the map never holds more than kMaxEffects voices.
        // With 32 loops playing there is no one-shot to give up, and the lowest id goes instead.
        if (effects_.size() >= kMaxEffects) {
            auto oldest =
                std::find_if(effects_.begin(), effects_.end(), [](const auto& e) { return !e.second.loop; });
            effects_.erase(oldest != effects_.end() ? oldest : effects_.begin());
        }
        effects_[id] = Voice{pcm, file, 0, loop, false};
    }
    AudioEvent event{AudioOp::PlayEffect, file, loop};
    event.id = id;
    notify(event);
    return id;
}

void MixingAudioEngine::stopEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    effects_.erase(id);
}

void MixingAudioEngine::pauseEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = effects_.find(id); it != effects_.end()) it->second.paused = true;
}

void MixingAudioEngine::resumeEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = effects_.find(id); it != effects_.end()) it->second.paused = false;
}

void MixingAudioEngine::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, voice] : effects_) voice.paused = true;
}

void MixingAudioEngine::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, voice] : effects_) voice.paused = false;
}

void MixingAudioEngine::stopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    effects_.clear();
}

void MixingAudioEngine::unloadEffect(const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(effects_, [&](const auto& e) { return e.second.file == file; });
    cache_.erase(file);
}

std::size_t MixingAudioEngine::liveEffectCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tests finished() instead of taking the map's size, as an effect that failed to load stays in
    // the map until the next render().
    return static_cast<std::size_t>(
        std::count_if(effects_.begin(), effects_.end(), [](const auto& e) { return !e.second.finished(); }));
}

// ---- mixing -----------------------------------------------------------------------

void MixingAudioEngine::mixInto(Voice& voice, float gain, float* acc, std::size_t frames) {
    if (voice.paused || voice.finished()) return;
    const std::size_t length = voice.pcm->frames();
    const int16_t* samples = voice.pcm->samples.data();
    for (std::size_t f = 0; f < frames; ++f) {
        // Tested before reading, so a loop rewinds in mid-block without a gap: with 100 source
        // frames, output frame 100 takes source frame 0 again. A one-shot stops there with
        // position equal to length, which is what finished() looks for.
        if (voice.position >= length) {
            if (!voice.loop) return;
            voice.position = 0;
        }
        acc[2 * f] += samples[2 * voice.position] * gain;
        acc[2 * f + 1] += samples[2 * voice.position + 1] * gain;
        ++voice.position;
    }
}

void MixingAudioEngine::render(int16_t* out, std::size_t frames) {
    constexpr std::size_t kBlock = 512;
    float acc[2 * kBlock];
    // Held for the whole request, not per block, so a larger frames value makes calls from the
    // game wait longer.
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(kBlock, frames - done);
        std::fill(acc, acc + 2 * n, 0.0f);
        if (hasMusic_) mixInto(music_, musicVolume_, acc, n);
        for (auto& [id, voice] : effects_) mixInto(voice, effectsVolume_, acc, n);
        // Clamped only after the voices are summed: two samples of 30000 make 60000 in float and
        // come out as 32767, a value that 16 bits can hold.
        for (std::size_t i = 0; i < 2 * n; ++i)
            out[2 * done + i] = static_cast<int16_t>(std::lrint(std::clamp(acc[i], -32768.0f, 32767.0f)));
        done += n;
    }
    // Finished one-shots give their ids up; finished music stays stopped.
    std::erase_if(effects_, [](const auto& e) { return e.second.finished(); });
}

}  // namespace eng
