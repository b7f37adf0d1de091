#pragma once
// Finding and reading the app's resource files, and writing into the one
// directory the app may write to (stored settings, the shared screenshot).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Engine;

class FileUtils {
public:
    static FileUtils& shared();
    ~FileUtils();  // lets go of the folder it holds

    // Resource roots, searched in order. Configure them at start-up, before
    // other threads read files: getSearchPaths() hands out a reference.
    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(std::string path);
    const std::vector<std::string>& getSearchPaths() const;
    // A folder looked in first inside every root ("en": root/en/name, then
    // root/name), for files that come in variants; "" for none.
    void setVariantFolder(std::string folder);

    // The first searchPath/name that is an existing regular file; an absolute
    // name is taken as it is when it exists. "" when nothing matches, and for
    // relative names with a ".." component, which could climb out of a root.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The whole file; nullopt (and an error line naming the file and the
    // searched roots) when it cannot be found or read.
    std::optional<std::vector<uint8_t>> readFile(const std::string& nameOrPath) const;

    // Ends with '/'. Defaults to $HP_WRITABLE_PATH, else the user's data
    // directory (XDG), else the current directory. "" (and an error line)
    // when there is no usable folder: nothing may be written then.
    std::string getWritablePath() const;

    // One program writes a data folder at a time: the one that claims it holds
    // an advisory lock on kLockFileName inside it until it claims another
    // folder or ends (the system drops the lock of a killed process). A second
    // program claiming the same folder gets InUse, and like Unusable that
    // leaves no writable folder at all (not the old one). Claiming the folder
    // this process already holds keeps it. On a file system without locks the
    // folder is used unlocked, with a warning.
    enum class Claim { Ready, Unusable, InUse };
    static constexpr const char* kLockFileName = "heartpuzzle.lock";
    // Creates the directory (and its parents) if needed, then locks it.
    Claim claimWritablePath(std::string dir);
    // claimWritablePath() == Ready; "" is Unusable.
    bool setWritablePath(std::string dir);

    // Replaces the file at path so that readers (and the next start after a
    // crash or power loss) see either the old or the new contents, never a mix:
    // write a temporary of a unique name beside it, fsync it, rename over path,
    // fsync the directory. A symbolic link is written through: the file it
    // names is replaced in its own folder and the link stays. Refuses a path
    // that exists and is not a regular file or a link to one.
    // Failures are logged.
    bool writeFileAtomically(const std::string& path, const void* data, std::size_t size);

    // Every resource name looked up (relative names only; found or not), for
    // asset audits. Null to stop.
    void setRequestListener(std::function<void(const std::string& name, bool found)> fn);

private:
    friend class Engine;
    FileUtils();
    std::string defaultWritablePath() const;
    // Locks dir for this process (mutex_ held); Unusable logs why.
    Claim lockFolderLocked(const std::string& dir) const;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string variantFolder_;
    mutable std::string writablePath_;  // "" when there is no usable folder
    std::function<void(const std::string&, bool)> listener_;
    mutable bool writableReady_ = false;
    mutable int lockFd_ = -1;  // the open lock file of writablePath_, or -1
};

// The atomic replacement itself (a unique temporary, fsync, rename, fsync of
// the directory), for callers that report failures their own way: false with
// a message naming the file in *error.
bool replaceFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error);
// The file a path stands for: a symbolic link's final target (absolute), the
// path itself otherwise; "" for a link that leads nowhere.
std::string fileBehindLinks(const std::string& path);

}  // namespace eng
