#pragma once
// Stored settings: boolean and integer values by key, kept in one file in the
// writable folder.
//
// The file is a line format (whatever its name says): a version header, one
// "b|i <key> <value>" line per entry, and an "end <entries> <crc32>" trailer over
// everything before it, so a truncated or damaged file is recognised and read
// as empty (the callers' defaults apply) instead of yielding half-right values.
// A flush replaces the file atomically (through a symbolic link, which stays),
// so a crash or power loss during it leaves the previous file in place, and keeps the file it replaces as
// "<file>.prev": a file damaged later falls back to that copy and loses at
// most its last change. A damaged file is renamed to "<file>.corrupt"; one
// that exists but cannot be read, or cannot be set aside, is never written
// over: that run keeps its settings in memory only.
//
// Every method may be called from any thread; the host's callbacks write from
// their own thread while the engine thread reads and flushes.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace eng {

class Engine;

class UserDefault {
public:
    static UserDefault& shared();

    // A key holds one value; reading a boolean as an integer gives 0 or 1, and an
    // integer read as a boolean is true when nonzero.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    void setBoolForKey(const std::string& key, bool value);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setIntegerForKey(const std::string& key, int value);
    bool hasKey(const std::string& key) const;

    // Writes a snapshot of all values; false (and an error line) when the file
    // could not be replaced, in which case the old file is still intact. Also
    // false, quietly, while saving is refused (see above; logged at reading).
    bool flush();
    // Called after every flush that wrote the file, outside the lock (a host
    // whose files live in memory copies them to lasting storage); null for none.
    void setFlushListener(std::function<void()> listener);

    // Switches to another file and reads it. The default is the writable folder
    // + "UserDefault.xml", resolved on first use. "" keeps the settings in
    // memory only (no writable folder): flush() then saves nothing.
    void setFilePath(std::string path);
    // Not to be called while another thread changes the path.
    const std::string& getFilePath() const;
    // Drops the memory state and reads the file again.
    void reload();
    // Forgets the memory state; the next access reads the file, as a fresh
    // start of the app would.
    void purge();

    // The text a flush writes, and the reverse; exposed for tests.
    enum class Type : uint8_t { Bool, Integer };
    struct Value {
        Type type = Type::Integer;
        int value = 0;
        bool operator==(const Value&) const = default;
    };
    using Values = std::map<std::string, Value>;
    static std::string serialize(const Values& values);
    // False with *problem set when the text is not a complete, intact file.
    static bool deserialize(const std::string& text, Values& values, std::string* problem);

private:
    friend class Engine;
    UserDefault() = default;
    void ensureLoadedLocked() const;
    void resolvePathLocked() const;
    void loadLocked() const;
    std::string previousPathLocked() const;
    bool loadPreviousLocked() const;
    void setDamagedFileAsideLocked(const std::string& problem, const std::string& text) const;
    bool keepMainAsPreviousLocked() const;

    mutable std::mutex mutex_;
    mutable std::string path_;
    mutable Values values_;
    mutable bool loaded_ = false;
    mutable bool memoryOnly_ = false;     // no file at all
    mutable bool savingRefused_ = false;  // memory only, or a file that must not be written over
    mutable bool mainIsGood_ = false;     // the file holds savedText_, an intact save
    mutable std::string savedText_;
    std::function<void()> flushListener_;
};

}  // namespace eng
