#pragma once
// MP3 files decoded with libmpg123 into the mixer's one format: 44.1 kHz,
// interleaved stereo, signed 16 bit. Mono is doubled, other rates are
// resampled linearly (the game's effects are 22.05 kHz mono).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct Pcm {
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    std::vector<int16_t> samples;  // left, right, left, right...
    std::size_t frames() const { return samples.size() / kChannels; }
};

// Null, with the reason in *error, when the bytes are no MP3 stream the
// decoder can read.
std::shared_ptr<const Pcm> decodeMp3(const std::vector<uint8_t>& bytes, std::string* error);

// Samples of `channels` interleaved channels at `rate` into the mixer's format.
std::vector<int16_t> toMixerFormat(const std::vector<int16_t>& samples, int rate, int channels);

}  // namespace eng
