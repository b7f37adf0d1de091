/*
 * Keeps settings in a map guarded by one mutex and moves them to and from a checksummed text file.
 * The getters and setters load the file on first use and then work on memory; changes reach the
 * disk when flush() runs. Loading tries the main file, then the ".prev" copy, then leaves the map
 * empty, and records in savingRefused_ and mainIsGood_ what a later flush may do. Methods ending
 * in Locked expect the caller to hold mutex_, which is not recursive.
 */
#include "engine/platform/UserDefault.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileUtils.h"

namespace eng {
namespace {

constexpr std::string_view kHeader = "HeartPuzzle settings 1\n";
// The header without its version number, so that deserialize() can tell a foreign file from one of
// another version.
constexpr std::string_view kHeaderPrefix = "HeartPuzzle settings ";

// The common reflected CRC-32, one table lookup per byte; the text "123456789" gives cbf43926.
uint32_t crc32(std::string_view data) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Each table entry is its index put through eight single-bit steps, which is what one
            // lookup later replaces.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    // Reading the bytes as unsigned keeps values from 0x80 up from being sign-extended into the
    // upper bits of c.
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Keys are written as one space-free token: anything outside printable ASCII,
// and '%' itself, becomes %XX.
std::string escapeKey(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned for the same reason: c >> 4 must stay within 0 to 15 to index hex. The key "a b%"
    // becomes "a%20b%25".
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

// Reverses escapeKey() and refuses what it would not produce: a cut-off escape, lower-case hex
// digits, or an empty key, which the setters do not accept either.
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
        // Both digits must exist: "%4" has size 2, so 0 + 2 >= 2 fails, while "%41" passes and
        // gives 4 * 16 + 1 = 65, 'A'.
        if (i + 2 >= token.size()) return false;
        int hi = digit(token[i + 1]), lo = digit(token[i + 2]);
        if (hi < 0 || lo < 0) return false;
        key += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return !key.empty();
}

// Accepts a number only within [lo, hi] and leaves out untouched on failure. The check of the
// first character keeps out the leading blanks and '+' that strtoll would take; 20 characters are
// enough for the longest 64-bit value with its sign.
bool parseInt(std::string_view token, long long lo, long long hi, long long& out) {
    // Only what serialize() writes: an optional '-' and decimal digits.
    if (token.empty() || token.size() > 20 || !(token[0] == '-' || (token[0] >= '0' && token[0] <= '9')))
        return false;
    std::string s(token);
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // A lone "-" fails here too: strtoll converts nothing and leaves end on the '-'.
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Empty pieces are kept, so a doubled or trailing space changes the number of parts or leaves an
// empty one and the line is refused. The views point into the caller's text and must not outlive
// it.
std::vector<std::string_view> splitSpaces(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t sp = line.find(' ', start);
        parts.push_back(
            line.substr(start, sp == std::string_view::npos ? std::string_view::npos : sp - start));
        if (sp == std::string_view::npos) break;
        start = sp + 1;
    }
    return parts;
}

}  // namespace

UserDefault& UserDefault::shared() {
    return Engine::get(true).settings();
}

// The map is sorted by key, so equal values give identical text; flush() relies on this when it
// compares with savedText_. A single true value under "a" gives the line "b a 1" and a trailer
// starting "end 1 ".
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

// Checks run from the outside in: header, trailer, checksum, then the entries. On failure values
// is left empty, never partly filled.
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

    // Starts before the final newline, to find the one that ends the line above the trailer. The
    // header check has already ensured that size() - 2 cannot wrap. A file of the header alone
    // finds no such newline and counts as truncated.
    std::size_t lastStart = all.rfind('\n', all.size() - 2);
    if (lastStart == std::string_view::npos || lastStart + 1 < kHeader.size())
        return fail("truncated (no end line)");
    ++lastStart;
    std::string_view body = all.substr(0, lastStart);
    std::vector<std::string_view> trailer = splitSpaces(all.substr(lastStart, all.size() - lastStart - 1));
    long long count = 0;
    if (trailer.size() != 3 || trailer[0] != "end" || !parseInt(trailer[1], 0, LLONG_MAX, count) ||
        trailer[2].size() != 8)
        return fail("truncated (no end line)");
    char crcText[16];
    std::snprintf(crcText, sizeof crcText, "%08x", crc32(body));
    // Compared as text, so only eight lower-case digits match, as serialize() writes them.
    if (trailer[2] != crcText) return fail("checksum mismatch");

    Values read;
    std::size_t pos = kHeader.size();
    std::size_t lineNo = 1;
    while (pos < body.size()) {
        ++lineNo;
        // Always found: body ends right after a newline, so nl + 1 never wraps.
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
    // A repeated key collapses to one map entry, so two lines for "a" with a count of 2 fail here
    // with 1 != 2.
    if (static_cast<long long>(read.size()) != count) return fail("entry count mismatch");
    values = std::move(read);
    return true;
}

// Settles the path once; either outcome makes later calls do nothing, so the missing folder is
// logged once. The name is appended directly, so the folder must come with its trailing separator.
void UserDefault::resolvePathLocked() const {
    if (path_.empty() && !memoryOnly_) {
        std::string dir = FileUtils::shared().getWritablePath();
        if (dir.empty()) {
            memoryOnly_ = true;
            ENG_LOGE(
                "settings: there is no writable folder; this run keeps its settings in memory and saves "
                "nothing");
        } else {
            path_ = dir + "UserDefault.xml";
        }
    }
}

void UserDefault::ensureLoadedLocked() const {
    if (loaded_) return;
    resolvePathLocked();
    loadLocked();
    // Set even when nothing could be read, so a bad file is not read and logged again at every
    // access.
    loaded_ = true;
}

namespace {

// Missing and Unreadable are kept apart because a missing file may be created by a flush, while an
// unreadable one must not be replaced.
enum class ReadOutcome { Missing, Unreadable, Read };

ReadOutcome readWholeFile(const std::string& path, std::string& text, std::string& why) {
    text.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (errno == ENOENT) return ReadOutcome::Missing;
        why = std::strerror(errno);
        return ReadOutcome::Unreadable;
    }
    char chunk[8192];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    // fread returns 0 both at the end and on an error; ferror tells them apart, and errno is saved
    // before fclose can change it. After an error text may hold part of the file.
    bool readError = std::ferror(f) != 0;
    int err = errno;
    std::fclose(f);
    if (readError) {
        why = std::strerror(err);
        return ReadOutcome::Unreadable;
    }
    return ReadOutcome::Read;
}

}  // namespace

std::string UserDefault::previousPathLocked() const {
    return path_ + ".prev";
}

// Fills values_ from the previous copy, or leaves it empty and returns false. It does not set
// mainIsGood_, so the next flush writes a new main file without replacing this copy.
bool UserDefault::loadPreviousLocked() const {
    const std::string prev = previousPathLocked();
    std::string text, why;
    ReadOutcome outcome = readWholeFile(prev, text, why);
    if (outcome == ReadOutcome::Missing) return false;
    if (outcome == ReadOutcome::Unreadable) {
        ENG_LOGE("settings: the previous copy '%s' cannot be read (%s)", prev.c_str(), why.c_str());
        return false;
    }
    if (!deserialize(text, values_, &why)) {
        values_.clear();
        ENG_LOGE("settings: the previous copy '%s' is damaged too (%s)", prev.c_str(), why.c_str());
        return false;
    }
    return true;
}

// Resets all that is known about the file before reading, so a reload can lift an earlier refusal
// to save.
void UserDefault::loadLocked() const {
    values_.clear();
    savedText_.clear();
    mainIsGood_ = false;
    savingRefused_ = memoryOnly_;
    if (memoryOnly_) return;

    std::string text, why;
    switch (readWholeFile(path_, text, why)) {
        case ReadOutcome::Missing:
            // A first start, or a file lost between two saves: the previous copy, when there is one.
            if (loadPreviousLocked())
                ENG_LOGW("settings '%s' are missing; using the previous copy '%s'", path_.c_str(),
                         previousPathLocked().c_str());
            return;
        case ReadOutcome::Unreadable:
            // The file may well hold the player's progress: never write over it.
            // Playing on defaults beats refusing to start, and the progress is
            // back as soon as the file can be read again.
            savingRefused_ = true;
            ENG_LOGE(
                "settings '%s' exist but cannot be read (%s); playing on defaults without saving, the file "
                "is left "
                "untouched",
                path_.c_str(), why.c_str());
            return;
        case ReadOutcome::Read:
            break;
    }
    if (deserialize(text, values_, &why)) {
        mainIsGood_ = true;
        // The exact bytes are kept: flush() compares against them, and they can stand in for the
        // file when no hard link can be made.
        savedText_ = std::move(text);
        return;
    }
    values_.clear();
    // Comes before the fallback, since only this step decides whether the damaged file's place may
    // be written again.
    setDamagedFileAsideLocked(why, text);
    if (loadPreviousLocked()) {
        ENG_LOGW("settings: using the previous copy '%s'", previousPathLocked().c_str());
    } else {
        ENG_LOGE("settings: no good copy of '%s' is left; using defaults", path_.c_str());
    }
}

void UserDefault::setDamagedFileAsideLocked(const std::string& problem, const std::string& text) const {
    // Kept for diagnosis; the next flush writes a good file in its place.
    const std::string aside = path_ + ".corrupt";
    if (fileBehindLinks(path_) != path_) {
        // A link stays where the player put it, naming its file: a copy is set aside.
        std::string error;
        if (replaceFileAtomically(aside, text.data(), text.size(), &error)) {
            ENG_LOGE("settings '%s' are damaged (%s); a copy is kept as '%s'", path_.c_str(), problem.c_str(),
                     aside.c_str());
            return;
        }
        savingRefused_ = true;
        ENG_LOGE("settings '%s' are damaged (%s) and cannot be copied aside (%s); this run saves nothing",
                 path_.c_str(), problem.c_str(), error.c_str());
        return;
    }
    // Replaces an older ".corrupt" file, so only the latest damaged one is kept.
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        ENG_LOGE("settings '%s' are damaged (%s); the file is kept as '%s'", path_.c_str(), problem.c_str(),
                 aside.c_str());
        return;
    }
    // A file that could not be set aside is never written over.
    const char* why = std::strerror(errno);
    savingRefused_ = true;
    ENG_LOGE("settings '%s' are damaged (%s) and cannot be set aside as '%s' (%s); this run saves nothing",
             path_.c_str(), problem.c_str(), aside.c_str(), why);
}

bool UserDefault::keepMainAsPreviousLocked() const {
    // A hard link makes the previous copy without rewriting it; where links are
    // not possible the known contents are written instead.
    const std::string prev = previousPathLocked();
    // Built under a name of its own and then renamed, so the old previous copy stays until the new
    // one is complete. A leftover of that name is removed first, because linkat does not
    // overwrite.
    const std::string staged = prev + ".tmp-" + std::to_string(::getpid());
    ::unlink(staged.c_str());
    // Through a link to the file it names: a copy of the link would read as the new save.
    if (::linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, staged.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (std::rename(staged.c_str(), prev.c_str()) == 0) return true;
        ::unlink(staged.c_str());
    }
    std::string error;
    // savedText_ matches the main file only while mainIsGood_ is set, which flush() checks before
    // calling.
    if (replaceFileAtomically(prev, savedText_.data(), savedText_.size(), &error)) return true;
    ENG_LOGW("settings: cannot keep the previous copy: %s", error.c_str());
    return false;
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
    // Replaces the type along with the value, and changes memory only until the next flush.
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

// Saving A, then B, leaves B in the main file and A in ".prev"; flushing B once more keeps A
// there.
bool UserDefault::flush() {
    // Copied under the lock and called after it is released, so the listener can use these
    // settings without deadlocking.
    std::function<void()> listener;
    {
        // The lock is held through the write so that flushes land in the order of
        // their snapshots and no change slips between snapshot and file.
        std::lock_guard<std::mutex> lock(mutex_);
        ensureLoadedLocked();
        if (savingRefused_) return false;  // said once, when the file was read
        // The file is not read again before it is replaced: the data folder's
        // lock (FileUtils::claimWritablePath) keeps every other program from
        // writing it while this one runs, so memory already holds all it says.
        std::string text = serialize(values_);
        // The file being replaced becomes the previous copy, unless it already
        // holds these very values: then the older copy stays the fallback.
        if (mainIsGood_ && text != savedText_) keepMainAsPreviousLocked();
        // On failure mainIsGood_ and savedText_ still describe the old file, so a later flush can
        // simply try again.
        if (!FileUtils::shared().writeFileAtomically(path_, text.data(), text.size())) return false;
        mainIsGood_ = true;
        savedText_ = std::move(text);
        listener = flushListener_;
    }
    if (listener) listener();
    return true;
}

void UserDefault::setFlushListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    flushListener_ = std::move(listener);
}

// Reads the new file at once; changes not yet flushed to the old path are dropped.
void UserDefault::setFilePath(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Must be set before loadLocked(), which takes savingRefused_ from it.
    memoryOnly_ = path.empty();
    path_ = std::move(path);
    if (memoryOnly_)
        ENG_LOGE(
            "settings: no file to keep them in; this run keeps its settings in memory and saves nothing");
    loadLocked();
    loaded_ = true;
}

// Settles the path without reading the file; the result is empty when settings live in memory
// only.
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

// The path and the memory-only state are kept. Without a file the values are gone for good, as the
// next load has nothing to read.
void UserDefault::purge() {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
    loaded_ = false;
}

}  // namespace eng
