/*
 * Turns a line-based text description into MP3 data in three steps. parseSoundGroup splits the
 * text into named sounds with settings and events, synthesise mixes the events of one sound into a
 * buffer of mono float samples, and encodeMp3 compresses such a buffer. Times are given in seconds
 * and become sample positions through kSampleRate, which the encoder uses as well. The parser
 * checks names and keys but leaves values as text, so a bad number or wave name is only reported
 * during synthesis. Errors are thrown as exceptions.
 */
#include "Sound.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {

// Also strips '\r', so files with Windows line endings parse the same. A blank string gives an
// empty one.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The keys each line kind accepts; the parser rejects others. A new parameter needs an entry here
// as well as code that reads it. Melody lines have no vibrato key, so the vibrato code in addTone
// only acts on tone lines.
const std::map<std::string, std::set<std::string>> kKeys = {
    {"set", {"length", "kbps", "gain"}},
    {"tone", {"at", "dur", "freq", "to", "wave", "vol", "attack", "decay", "release", "vibrato"}},
    {"noise", {"at", "dur", "vol", "attack", "decay", "release", "lowpass", "highpass"}},
    {"melody",
     {"at", "bpm", "notes", "wave", "vol", "attack", "decay", "release", "gate", "repeat", "octave"}},
};

}  // namespace

// Returns the sounds in file order. A header opens a new sound, and the lines after it belong to
// that sound until the next header.
std::vector<SoundSource> parseSoundGroup(const std::string& fileName, const std::string& contents) {
    std::vector<SoundSource> out;
    std::set<std::string> names;
    std::istringstream in(contents);
    std::string line;
    int lineNo = 0;
    // Always throws, so the code after a failed check can rely on the condition, for example when
    // it uses keys after the lookup.
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(fileName + ":" + std::to_string(lineNo) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        size_t hash = line.find('#');
        // A '#' inside quotes would be a note name (C#5), so only strip
        // comments that start a line or follow whitespace outside quotes.
        bool quoted = false;
        // Every character that does not start a comment resets hash, so a position survives only
        // through the break. In notes="C#5" # high, the first # is quoted and the second, after a
        // space, starts the comment.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            if (line[i] == '#' && !quoted && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                hash = i;
                break;
            }
            hash = std::string::npos;
        }
        if (hash != std::string::npos) line.erase(hash);
        std::string t = trim(line);
        if (t.empty()) continue;
        if (t.front() == '[') {
            if (t.back() != ']') fail("expected [name.mp3]");
            std::string name = t.substr(1, t.size() - 2);
            // Five characters is the shortest valid name, one letter plus the extension, as in
            // a.mp3.
            if (name.size() < 5 || name.substr(name.size() - 4) != ".mp3" ||
                name.find('/') != std::string::npos)
                fail("sound name must be a file name ending in .mp3");
            if (!names.insert(name).second) fail(name + " defined twice");
            out.push_back({name, {}, {}});
            continue;
        }
        if (out.empty()) fail("a [name.mp3] header must come first");
        SoundEvent ev;
        ev.line = lineNo;
        size_t i = 0;
        while (i < t.size() && t[i] != ' ' && t[i] != '\t') ++i;
        ev.kind = t.substr(0, i);
        auto keys = kKeys.find(ev.kind);
        if (keys == kKeys.end()) fail("unknown line kind '" + ev.kind + "' (tone, noise, melody, set)");
        // Reads key=value pairs, with i moving past one pair per round. A stray word without its
        // own '=' is joined to the next key, as in "loud vol=1", and then fails the key check.
        while (i < t.size()) {
            while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
            if (i >= t.size()) break;
            size_t eq = t.find('=', i);
            if (eq == std::string::npos) fail("expected key=value");
            std::string key = t.substr(i, eq - i);
            std::string value;
            i = eq + 1;
            // Quotes let a value contain spaces, which a list of notes needs.
            if (i < t.size() && t[i] == '"') {
                size_t close = t.find('"', i + 1);
                if (close == std::string::npos) fail("unclosed quote");
                value = t.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                size_t end = i;
                while (end < t.size() && t[end] != ' ' && t[end] != '\t') ++end;
                value = t.substr(i, end - i);
                i = end;
            }
            if (!keys->second.count(key)) fail("unknown key '" + key + "' for " + ev.kind);
            // When a key is repeated on a line, the last value wins.
            ev.params[key] = value;
        }
        // Settings apply to the whole sound wherever they stand below its header, and a later line
        // overrides an earlier one key by key. They never become events.
        if (ev.kind == "set") {
            for (auto& [k, v] : ev.params) out.back().settings[k] = v;
        } else {
            out.back().events.push_back(std::move(ev));
        }
    }
    return out;
}

// Converts a note such as C#5 to its equal-tempered frequency, with A4 = 440 Hz. A4 gives (4 + 1)
// * 12 + 9 = 69, exactly 440 Hz; C5 gives 72, about 523.25 Hz.
double noteFrequency(const std::string& note) {
    // Semitones above C, indexed from the letter A. Octave numbers change at C, so A and B sit at
    // the top of their octave.
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G')
        throw std::runtime_error("bad note '" + note + "'");
    int semis = base[note[0] - 'A'];
    size_t i = 1;
    // The accidental may cross the octave: B#4 becomes 72, the same as C5.
    if (note[i] == '#') {
        ++semis;
        ++i;
    } else if (note[i] == 'b') {
        --semis;
        ++i;
    }
    // Only digits may remain, so a missing or negative octave is refused.
    if (i >= note.size() || note.find_first_not_of("0123456789", i) != std::string::npos)
        throw std::runtime_error("bad note '" + note + "'");
    int octave = std::stoi(note.substr(i));
    int midi = (octave + 1) * 12 + semis;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads a numeric parameter, or returns def when the key is absent. The whole text must be one
// finite number, so "0.5s" is refused. The inner throw lands in the catch below, which gives every
// kind of bad value the same message with its line.
double num(const SoundEvent& e, const std::string& key, double def) {
    auto it = e.params.find(key);
    if (it == e.params.end()) return def;
    try {
        size_t used = 0;
        double v = std::stod(it->second, &used);
        if (used != it->second.size() || !std::isfinite(v)) throw std::invalid_argument("x");
        return v;
    } catch (const std::exception&) {
        throw std::runtime_error("line " + std::to_string(e.line) + ": " + key + " must be a number, got '" +
                                 it->second + "'");
    }
}

// Only the fraction of the phase counts, so callers can let it grow. An unknown name is noticed
// here, when the first sample is made.
double wave(const std::string& w, double phase) {  // phase in cycles
    double p = phase - std::floor(phase);
    double s = std::sin(2 * kPi * p);
    if (w == "sine") return s;
    // Dividing by tanh(3) brings the flattened peaks back to exactly 1 and -1.
    if (w == "square") return std::tanh(3.0 * s) / std::tanh(3.0);  // rounded, less harsh
    // Rises from -1 at p = 0 to 1 at p = 0.5 and falls back, so it starts at its lowest point, not
    // at zero like the others.
    if (w == "triangle") return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    // The added harmonics can lift this wave above 1; the peak limit in synthesise takes care of
    // the final level.
    if (w == "saw") return s + 0.5 * std::sin(4 * kPi * p) + 0.33 * std::sin(6 * kPi * p);
    if (w == "bell") return s + 0.35 * std::sin(2 * kPi * p * 2.76) + 0.15 * std::sin(2 * kPi * p * 5.4);
    throw std::runtime_error("unknown wave '" + w + "' (sine, square, triangle, saw, bell)");
}

// Loudness over the life of one event, in seconds. A linear rise, an exponential fall and a linear
// fade to the end are multiplied together, and zero switches any of them off. The fall starts at t
// = 0, during the attack, and reaches about 0.37 after decay seconds.
struct Env {
    double attack, decay, release, dur;
    double at(double t) const {
        if (t < 0 || t >= dur) return 0;
        double a = attack > 0 && t < attack ? t / attack : 1.0;
        if (decay > 0) a *= std::exp(-t / decay);
        double left = dur - t;
        // With dur = 1 and release = 0.2, t = 0.9 leaves 0.1 s and halves the level.
        if (release > 0 && left < release) a *= left / release;
        return a;
    }
};

// The defaults ramp the level over 5 ms at the start and 20 ms at the end, so an event without
// envelope keys does not begin or stop abruptly.
Env envelope(const SoundEvent& e, double dur) {
    Env env{num(e, "attack", 0.005), num(e, "decay", 0), num(e, "release", 0.02), dur};
    if (env.attack < 0 || env.decay < 0 || env.release < 0)
        throw std::runtime_error("line " + std::to_string(e.line) + ": negative envelope time");
    return env;
}

// Mixes one tone into buf, gliding from f0 to f1. Both must be above zero because of the ratio f1
// / f0; synthesise checks this for tone lines, and melodies pass the same frequency twice.
void addTone(std::vector<float>& buf, const SoundEvent& e, double at, double dur, double f0, double f1,
             const std::string& w, double vol) {
    Env env = envelope(e, dur);
    double vibRate = 0, vibDepth = 0;
    // The value 5:0.5 swings the pitch five times a second by half a semitone either way.
    if (auto it = e.params.find("vibrato"); it != e.params.end()) {
        auto colon = it->second.find(':');
        if (colon == std::string::npos)
            throw std::runtime_error("line " + std::to_string(e.line) + ": vibrato=rate:semitones");
        vibRate = std::stod(it->second.substr(0, colon));
        vibDepth = std::stod(it->second.substr(colon + 1));
    }
    size_t start = static_cast<size_t>(std::lround(at * kSampleRate));
    size_t n = static_cast<size_t>(std::lround(dur * kSampleRate));
    // Only ever grows the buffer, and samples are added to it, so events may overlap and come in
    // any order.
    if (buf.size() < start + n) buf.resize(start + n, 0.f);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double k = dur > 0 ? t / dur : 0;
        // The glide covers equal musical intervals in equal times: from 440 to 880 Hz, the halfway
        // point is about 622 Hz, not 660.
        double f = f0 * std::pow(f1 / f0, k);
        if (vibDepth != 0) f *= std::pow(2.0, vibDepth / 12.0 * std::sin(2 * kPi * vibRate * t));
        // The phase is summed step by step instead of computed as f * t, which would make it jump
        // while the frequency changes.
        phase += f / kSampleRate;
        buf[start + i] += static_cast<float>(vol * env.at(t) * wave(w, phase));
    }
}

// A sound with a length is a loop: what rings on past its end is mixed into
// its start, as it is heard when the loop comes round, and the loop is turned
// to begin at a rising zero crossing close to its start, so neither the first
// start nor any repeat clicks and no silence is added at either end.
void loopSeamlessly(std::vector<float>& buf, size_t length) {
    std::vector<float> loop(length, 0.f);
    // The modulo folds the tail back: in a loop of 1000 samples, sample 1030 is added to sample
    // 30. A tail longer than the loop wraps several times, and a buffer that is too short is
    // filled up with silence.
    for (size_t i = 0; i < buf.size(); ++i) loop[i % length] += buf[i];
    const size_t search = std::min(length, static_cast<size_t>(kSampleRate / 100));  // 10 ms
    size_t best = 0;
    // Position 0 is kept unless a rising crossing in the search range is strictly quieter.
    float bestLevel = std::fabs(loop[0]);
    for (size_t i = 1; i < search; ++i)
        if (loop[i - 1] <= 0 && loop[i] >= 0 && std::fabs(loop[i]) < bestLevel)
            best = i, bestLevel = std::fabs(loop[i]);
    // Rotating keeps the length, and the samples before the new start move to the end, where the
    // loop runs on into them.
    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(best), loop.end());
    buf = std::move(loop);
}

}  // namespace

// The order matters: events are mixed first, then the tail is folded if a length is set, then gain
// is applied and the peak limited, so the limit sees the final mix.
std::vector<float> synthesise(const SoundSource& s) {
    std::vector<float> buf;
    // Noise is seeded from the sound's name so every build gives the same bytes.
    uint32_t seed = 2166136261u;
    for (char c : s.name) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    // Uses the upper 24 bits, scaled to the range from -1 up to but not including 1. The state
    // runs on through all noise lines of a sound, so inserting one changes the noise of those
    // after it.
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    };
    for (const SoundEvent& e : s.events) {
        double at = num(e, "at", 0), vol = num(e, "vol", 0.5);
        // Keeps the sample position from going negative and bounds the buffer size.
        if (at < 0 || at > 120)
            throw std::runtime_error(s.name + " line " + std::to_string(e.line) + ": at out of range");
        if (e.kind == "tone") {
            double dur = num(e, "dur", 0.1), f = num(e, "freq", 440);
            // Without a target the tone stays at its own frequency.
            double to = num(e, "to", f);
            if (dur <= 0 || dur > 120 || f <= 0 || to <= 0)
                throw std::runtime_error(s.name + " line " + std::to_string(e.line) +
                                         ": dur and freq must be positive");
            std::string w = e.params.count("wave") ? e.params.at("wave") : "sine";
            addTone(buf, e, at, dur, f, to, w, vol);
        } else if (e.kind == "noise") {
            double dur = num(e, "dur", 0.1);
            if (dur <= 0 || dur > 120)
                throw std::runtime_error(s.name + " line " + std::to_string(e.line) +
                                         ": dur must be positive");
            Env env = envelope(e, dur);
            double lp = num(e, "lowpass", 0), hp = num(e, "highpass", 0);
            // One-pole filter factors. At 1 the low-pass hands its input straight through, which
            // is how a missing lowpass is switched off; a missing highpass is skipped in the loop.
            double aL = lp > 0 ? 1 - std::exp(-2 * kPi * lp / kSampleRate) : 1;
            double aH = hp > 0 ? std::exp(-2 * kPi * hp / kSampleRate) : 0;
            size_t start = static_cast<size_t>(std::lround(at * kSampleRate));
            size_t n = static_cast<size_t>(std::lround(dur * kSampleRate));
            if (buf.size() < start + n) buf.resize(start + n, 0.f);
            double low = 0, prevIn = 0, high = 0;
            for (size_t i = 0; i < n; ++i) {
                double x = rnd();
                low += aL * (x - low);
                double y = low;
                if (hp > 0) {
                    // Needs the previous input, so prevIn is updated only afterwards. A steady
                    // input fades away while quick changes pass.
                    high = aH * (high + y - prevIn);
                    prevIn = y;
                    y = high;
                }
                buf[start + i] += static_cast<float>(vol * env.at(static_cast<double>(i) / kSampleRate) * y);
            }
        } else if (e.kind == "melody") {
            // The gate is the share of a note's slot that sounds; the rest is a gap before the
            // next note.
            double bpm = num(e, "bpm", 120), gate = num(e, "gate", 0.9);
            // Fractions are cut off before the range check, so 2.7 repeats twice and 0.5 is
            // refused.
            int repeat = static_cast<int>(num(e, "repeat", 1));
            int octave = static_cast<int>(num(e, "octave", 0));
            if (bpm <= 0 || gate <= 0 || gate > 1 || repeat < 1 || repeat > 64)
                throw std::runtime_error(s.name + " line " + std::to_string(e.line) +
                                         ": bad bpm, gate or repeat");
            std::string w = e.params.count("wave") ? e.params.at("wave") : "triangle";
            double beat = 60.0 / bpm, t = at;
            std::istringstream notes(e.params.count("notes") ? e.params.at("notes") : "");
            std::vector<std::string> tokens;
            for (std::string tok; notes >> tok;) tokens.push_back(tok);
            for (int r = 0; r < repeat; ++r)
                for (const std::string& tok : tokens) {
                    // NOTE[+NOTE...][*beats|/divisor]; "-" is a rest.
                    double len = 1;
                    std::string body = tok;
                    // At 120 bpm a beat lasts 0.5 s, so C5+E5/2 fills 0.25 s and, with a gate of
                    // 0.9, sounds for 0.225 s. C5*3 fills 1.5 s.
                    size_t op = body.find_first_of("*/");
                    if (op != std::string::npos) {
                        double v = std::stod(body.substr(op + 1));
                        if (v <= 0) throw std::runtime_error(s.name + ": bad length in '" + tok + "'");
                        len = body[op] == '*' ? v : 1 / v;
                        body = body.substr(0, op);
                    }
                    double dur = len * beat;
                    if (body != "-") {
                        // The notes of a chord share the start time and each has the full volume,
                        // so a chord is louder than a single note.
                        std::istringstream chord(body);
                        for (std::string n; std::getline(chord, n, '+');)
                            addTone(buf, e, t, dur * gate, noteFrequency(n) * std::pow(2.0, octave),
                                    noteFrequency(n) * std::pow(2.0, octave), w, vol);
                    }
                    // Advances by the full slot, rests included, and carries on across repeats.
                    t += dur;
                }
            // Extends the buffer to the end of the last slot, so a closing rest or gate gap still
            // counts towards the length.
            size_t end = static_cast<size_t>(std::lround(t * kSampleRate));
            if (buf.size() < end) buf.resize(end, 0.f);
        }
    }
    // Runs after all events because the tails to be folded must already be in the buffer.
    if (auto it = s.settings.find("length"); it != s.settings.end()) {
        double len = std::stod(it->second);
        if (len <= 0 || len > 120) throw std::runtime_error(s.name + ": length out of range");
        loopSeamlessly(buf, static_cast<size_t>(std::lround(len * kSampleRate)));
    }
    // A sound with a length has been given a buffer by now, so it passes even without events and
    // is silent.
    if (buf.empty()) throw std::runtime_error(s.name + ": no sound events");
    double gain = s.settings.count("gain") ? std::stod(s.settings.at("gain")) : 1.0;
    float peak = 0;
    for (float& v : buf) {
        v = static_cast<float>(v * gain);
        peak = std::max(peak, std::fabs(v));
    }
    // Scales the whole sound down evenly, which keeps its shape: a peak of 1.9 halves every
    // sample. Quieter sounds are not raised.
    if (peak > 0.95f)
        for (float& v : buf) v *= 0.95f / peak;
    return buf;
}

// Encodes mono samples at the given bit rate. The encoder handle is closed by hand before each
// throw that follows a successful init, and a new error path has to do the same.
std::vector<unsigned char> encodeMp3(const std::vector<float>& samples, int kbps) {
    lame_global_flags* gf = lame_init();
    if (!gf) throw std::runtime_error("LAME: init failed");
    lame_set_num_channels(gf, 1);
    lame_set_in_samplerate(gf, kSampleRate);
    // Set explicitly because LAME may otherwise pick a lower output rate at low bit rates.
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 5);
    // No ID3 tags, so the bytes depend on the samples only. From 56 kbps on the
    // first frame is the info frame with the encoder's delay and padding:
    // players that read it (mpg123, the phone's decoder) drop both, so loops
    // repeat without a gap.
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    // Applies the settings above, so it must follow them and come before any encoding.
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        throw std::runtime_error("LAME: bad parameters (bitrate " + std::to_string(kbps) + ")");
    }
    std::vector<short> pcm(samples.size());
    // Clamping first keeps the scaled value within a short, from -32767 to 32767.
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
    // LAME's worst case is 1.25 bytes per sample plus 7200; the second 7200 leaves room for the
    // flush. For 1000 samples this makes 15650 bytes.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 + 7200);
    int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(),
                               static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(gf);
        throw std::runtime_error("LAME: encoding failed (" + std::to_string(n) + ")");
    }
    // Writes the frames LAME still holds back right after the n bytes already there.
    int m = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
    if (m < 0) {
        lame_close(gf);
        throw std::runtime_error("LAME: flush failed");
    }
    out.resize(static_cast<size_t>(n + m));
    // The stream begins with a placeholder of the info frame; fill it in. At low
    // bit rates the frame is too small for it and LAME leaves it out.
    unsigned char tag[2880];
    // The frame is complete only after the flush and is gone once the encoder is closed. A result
    // larger than the buffer is the size needed, with nothing copied, hence the check below; zero
    // means there is no frame and leaves the stream as it is.
    size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    lame_close(gf);
    if (tagSize > sizeof tag || tagSize > out.size()) throw std::runtime_error("LAME: info frame too large");
    std::copy(tag, tag + tagSize, out.begin());
    return out;
}

}  // namespace assetgen
