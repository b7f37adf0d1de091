#include "engine/platform/UserDefault.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {
namespace {

constexpr std::string_view kHeader = "HeartPuzzle settings 1\n";
constexpr std::string_view kHeaderPrefix = "HeartPuzzle settings ";

uint32_t crc32(std::string_view data) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Keys are written as one space-free token: anything outside printable ASCII,
// and '%' itself, becomes %XX.
std::string escapeKey(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (c > 0x20 && c < 0x7F && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

bool unescapeKey(std::string_view token, std::string& key) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    key.clear();
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '%') {
            key += token[i];
            continue;
        }
        if (i + 2 >= token.size()) return false;
        int hi = digit(token[i + 1]), lo = digit(token[i + 2]);
        if (hi < 0 || lo < 0) return false;
        key += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return !key.empty();
}

bool parseInt(std::string_view token, long long lo, long long hi, long long& out) {
    // Only what serialize() writes: an optional '-' and decimal digits.
    if (token.empty() || token.size() > 20 || !(token[0] == '-' || (token[0] >= '0' && token[0] <= '9')))
        return false;
    std::string s(token);
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

std::vector<std::string_view> splitSpaces(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t sp = line.find(' ', start);
        parts.push_back(line.substr(start, sp == std::string_view::npos ? std::string_view::npos : sp - start));
        if (sp == std::string_view::npos) break;
        start = sp + 1;
    }
    return parts;
}

}  // namespace

UserDefault& UserDefault::shared() {
    static UserDefault instance;
    return instance;
}

std::string UserDefault::serialize(const Values& values) {
    std::string body(kHeader);
    for (const auto& [key, v] : values) {
        body += v.type == Type::Bool ? "b " : "i ";
        body += escapeKey(key);
        body += ' ';
        body += v.type == Type::Bool ? (v.value ? "1" : "0") : std::to_string(v.value);
        body += '\n';
    }
    char trailer[64];
    std::snprintf(trailer, sizeof trailer, "end %zu %08x\n", values.size(), crc32(body));
    return body + trailer;
}

bool UserDefault::deserialize(const std::string& text, Values& values, std::string* problem) {
    auto fail = [&](std::string why) {
        if (problem) *problem = std::move(why);
        return false;
    };
    values.clear();
    std::string_view all(text);
    if (all.substr(0, kHeaderPrefix.size()) != kHeaderPrefix) return fail("not a settings file");
    if (all.substr(0, kHeader.size()) != kHeader) return fail("unsupported settings version");
    if (all.empty() || all.back() != '\n') return fail("truncated (no end line)");

    std::size_t lastStart = all.rfind('\n', all.size() - 2);
    if (lastStart == std::string_view::npos || lastStart + 1 < kHeader.size()) return fail("truncated (no end line)");
    ++lastStart;
    std::string_view body = all.substr(0, lastStart);
    std::vector<std::string_view> trailer = splitSpaces(all.substr(lastStart, all.size() - lastStart - 1));
    long long count = 0;
    if (trailer.size() != 3 || trailer[0] != "end" || !parseInt(trailer[1], 0, LLONG_MAX, count) ||
        trailer[2].size() != 8)
        return fail("truncated (no end line)");
    char crcText[16];
    std::snprintf(crcText, sizeof crcText, "%08x", crc32(body));
    if (trailer[2] != crcText) return fail("checksum mismatch");

    Values read;
    std::size_t pos = kHeader.size();
    std::size_t lineNo = 1;
    while (pos < body.size()) {
        ++lineNo;
        std::size_t nl = body.find('\n', pos);
        std::string_view line = body.substr(pos, nl - pos);
        pos = nl + 1;
        std::vector<std::string_view> parts = splitSpaces(line);
        std::string key;
        long long v = 0;
        bool ok = parts.size() == 3 && unescapeKey(parts[1], key);
        if (ok && parts[0] == "b") {
            ok = parseInt(parts[2], 0, 1, v);
            if (ok) read[key] = {Type::Bool, static_cast<int>(v)};
        } else if (ok && parts[0] == "i") {
            ok = parseInt(parts[2], INT_MIN, INT_MAX, v);
            if (ok) read[key] = {Type::Integer, static_cast<int>(v)};
        } else {
            ok = false;
        }
        if (!ok) return fail("bad entry on line " + std::to_string(lineNo));
    }
    if (static_cast<long long>(read.size()) != count) return fail("entry count mismatch");
    values = std::move(read);
    return true;
}

void UserDefault::resolvePathLocked() const {
    if (path_.empty()) path_ = FileUtils::shared().getWritablePath() + "UserDefault.xml";
}

void UserDefault::ensureLoadedLocked() const {
    if (loaded_) return;
    resolvePathLocked();
    loadLocked();
    loaded_ = true;
}

void UserDefault::loadLocked() const {
    values_.clear();
    FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) {
        if (errno != ENOENT) ENG_LOGE("settings '%s' unreadable; using defaults", path_.c_str());
        return;  // a first start: no file yet
    }
    std::string text;
    char chunk[8192];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    bool readError = std::ferror(f) != 0;
    std::fclose(f);

    std::string problem = "read error";
    if (readError || !deserialize(text, values_, &problem)) {
        values_.clear();
        // Keep the damaged file aside for diagnosis; the next flush writes a good one.
        std::string aside = path_ + ".corrupt";
        std::rename(path_.c_str(), aside.c_str());
        ENG_LOGE("settings '%s' are damaged (%s); using defaults, the old file is kept as '%s'", path_.c_str(),
                 problem.c_str(), aside.c_str());
    }
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second.value != 0;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    if (key.empty()) {
        ENG_LOGW("settings: empty key ignored");
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    values_[key] = {Type::Bool, value ? 1 : 0};
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second.value;
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    if (key.empty()) {
        ENG_LOGW("settings: empty key ignored");
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    values_[key] = {Type::Integer, value};
}

bool UserDefault::hasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    return values_.count(key) != 0;
}

bool UserDefault::flush() {
    std::function<void()> listener;
    {
        // The lock is held through the write so that flushes land in the order of
        // their snapshots and no change slips between snapshot and file.
        std::lock_guard<std::mutex> lock(mutex_);
        ensureLoadedLocked();
        std::string text = serialize(values_);
        if (!FileUtils::shared().writeFileAtomically(path_, text.data(), text.size())) return false;
        listener = flushListener_;
    }
    if (listener) listener();
    return true;
}

void UserDefault::setFlushListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    flushListener_ = std::move(listener);
}

void UserDefault::setFilePath(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = std::move(path);
    resolvePathLocked();
    loadLocked();
    loaded_ = true;
}

const std::string& UserDefault::getFilePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    resolvePathLocked();
    return path_;
}

void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    resolvePathLocked();
    loadLocked();
    loaded_ = true;
}

void UserDefault::purge() {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
    loaded_ = false;
}

}  // namespace eng
