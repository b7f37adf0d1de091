/*
 * Decodes a whole MP3 held in memory into 44.1 kHz stereo samples in two stages. decodeNative()
 * runs libmpg123 and collects samples at the stream's own rate and channel count; toMixerFormat()
 * then duplicates or drops channels and resamples by linear interpolation. decodeMp3() joins the
 * two and turns a failure of either into null with a reason.
 */
#include "engine/audio/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace eng {
namespace {

struct Handle {
    mpg123_handle* h = nullptr;
    ~Handle() {
        if (h) mpg123_delete(h);
    }
};

// Interleaved 16-bit samples as the stream gives them, with its rate and channels.
bool decodeNative(const std::vector<uint8_t>& bytes, std::vector<int16_t>& out, long& rate, int& channels,
                  std::string* error) {
    static std::once_flag init;
    std::call_once(init, [] { mpg123_init(); });  // a no-op on new versions, needed on old ones
    int err = MPG123_OK;
    Handle handle{mpg123_new(nullptr, &err)};
    if (!handle.h) {
        *error = mpg123_plain_strerror(err);
        return false;
    }
    mpg123_param(handle.h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Any rate, one or two channels, always 16-bit signed: the rest is ours.
    mpg123_format_none(handle.h);
    // The call above emptied the table of accepted formats, so each rate the library supports is
    // added back here; a stream whose rate is missing could not be decoded.
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle.h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle.h) != MPG123_OK ||
        mpg123_feed(handle.h, bytes.data(), bytes.size()) != MPG123_OK) {
        *error = mpg123_strerror(handle.h);
        return false;
    }
    rate = 0;
    channels = 0;
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        size_t done = 0;
        int r = mpg123_read(handle.h, buffer.data(), buffer.size(), &done);
        if (r == MPG123_NEW_FORMAT) {
            int encoding = 0;
            long newRate = 0;
            int newChannels = 0;
            mpg123_getformat(handle.h, &newRate, &newChannels, &encoding);
            // A change of rate or channels ends the decoding, but what came before it is kept and
            // counts as success.
            if (rate && (newRate != rate || newChannels != channels)) break;  // keep the first format
            rate = newRate;
            channels = newChannels;
        }
        const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
        out.insert(out.end(), samples, samples + done / sizeof(int16_t));
        // The whole file was fed in one go, so a request for more input means the end of the data,
        // not a wait.
        if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            *error = mpg123_strerror(handle.h);
            return false;
        }
    }
    if (!rate || channels < 1 || out.empty()) {
        *error = "no audio frames in the stream";
        return false;
    }
    return true;
}

}  // namespace

std::vector<int16_t> toMixerFormat(const std::vector<int16_t>& samples, int rate, int channels) {
    if (rate <= 0 || channels < 1) return {};
    const std::size_t inFrames = samples.size() / static_cast<std::size_t>(channels);
    // Limiting the channel index gives mono to both sides and ignores channels past the second.
    auto channel = [&](std::size_t frame, int c) {
        return static_cast<float>(samples[frame * static_cast<std::size_t>(channels) +
                                          static_cast<std::size_t>(std::min(c, channels - 1))]);
    };
    std::vector<int16_t> out;
    if (rate == Pcm::kRate) {
        out.resize(inFrames * 2);
        for (std::size_t f = 0; f < inFrames; ++f)
            for (int c = 0; c < 2; ++c)
                out[f * 2 + static_cast<std::size_t>(c)] = static_cast<int16_t>(channel(f, c));
        return out;
    }
    // Input frames per output frame. At 22050 Hz it is 0.5, so 100 frames become 200, and output
    // frame 3 is read at 1.5, halfway between input frames 1 and 2.
    const double step = static_cast<double>(rate) / Pcm::kRate;
    const auto outFrames = static_cast<std::size_t>(std::floor(static_cast<double>(inFrames) / step));
    out.resize(outFrames * 2);
    for (std::size_t f = 0; f < outFrames; ++f) {
        const double at = static_cast<double>(f) * step;
        const auto i = static_cast<std::size_t>(at);
        // The last input frame is its own neighbour: in that example output frame 199 reads at
        // 99.5, and j stays 99. With no input the loop does not run, so inFrames - 1 cannot wrap
        // below zero.
        const std::size_t j = std::min(i + 1, inFrames - 1);
        const auto t = static_cast<float>(at - static_cast<double>(i));
        for (int c = 0; c < 2; ++c) {
            float v = channel(i, c) + (channel(j, c) - channel(i, c)) * t;
            out[f * 2 + static_cast<std::size_t>(c)] = static_cast<int16_t>(std::lrint(v));
        }
    }
    return out;
}

std::shared_ptr<const Pcm> decodeMp3(const std::vector<uint8_t>& bytes, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    std::vector<int16_t> native;
    long rate = 0;
    int channels = 0;
    if (!decodeNative(bytes, native, rate, channels, error)) return nullptr;
    auto pcm = std::make_shared<Pcm>();
    pcm->samples = toMixerFormat(native, static_cast<int>(rate), channels);
    // Resampling can leave nothing of a very short stream: one frame at 48000 Hz gives floor(0.92)
    // = 0 frames.
    if (pcm->samples.empty()) {
        *error = "no audio frames in the stream";
        return nullptr;
    }
    return pcm;
}

}  // namespace eng
