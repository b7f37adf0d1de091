#pragma once
// Sound descriptions (tones, noise bursts, melodies) synthesised to MP3.
#include <map>
#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 22050;

struct SoundEvent {
    std::string kind;                           // tone | noise | melody
    std::map<std::string, std::string> params;  // key=value as written
    int line = 0;
};

struct SoundSource {
    std::string name;                             // output file name, e.g. "common_click3.mp3"
    std::map<std::string, std::string> settings;  // from "set" lines: length, kbps, gain
    std::vector<SoundEvent> events;
};

// Parses a group file: "[name.mp3]" headers, then "tone|noise|melody|set
// key=value ..." lines; "#" starts a comment. Throws with the line number on
// bad syntax or unknown keys.
std::vector<SoundSource> parseSoundGroup(const std::string& fileName, const std::string& contents);

// Mono float samples at kSampleRate; throws on bad parameter values.
std::vector<float> synthesise(const SoundSource& s);

// Encodes mono 16-bit PCM as CBR MP3 without tags.
std::vector<unsigned char> encodeMp3(const std::vector<float>& samples, int kbps);

// Frequency in Hz of a note like "A4", "C#5", "Bb3"; throws when malformed.
double noteFrequency(const std::string& note);

}  // namespace assetgen
