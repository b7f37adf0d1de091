#include "engine/platform/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"

namespace eng {
namespace {

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Splits at both kinds of slash and looks for a part that is exactly two dots: "a/../b" matches,
// "a..b" does not.
bool hasParentComponent(const std::string& name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

std::string withTrailingSlash(std::string dir) {
    // An empty folder stays empty; adding a slash would turn a relative path into one from the
    // root.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Nothing there, or a regular file (a link to one counts as the file it names).
bool isRegularOrAbsent(const std::string& path) {
    struct stat st {};
    // A dangling link fails stat with ENOENT but is found by lstat, so it counts as present and is
    // refused. Other errors, such as a folder that may not be searched, also give false.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT && ::lstat(path.c_str(), &st) != 0;
    return S_ISREG(st.st_mode);
}

// The result is false in every case, so that a caller can fill in the message and return in one
// statement.
bool notRegular(const std::string& path, std::string* error) {
    if (error) *error = "'" + path + "' exists and is not a regular file; it is left as it is";
    return false;
}

// write() may take only part of the data or be interrupted by a signal, so the loop goes on from
// where it stopped. A size of 0 succeeds without a call.
bool writeAll(int fd, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

FileUtils& FileUtils::shared() {
    return Engine::get(true).files();
}

FileUtils::FileUtils() : writablePath_(defaultWritablePath()) {}

// Each game's engine has files of its own: the folder it held is free for the next.
FileUtils::~FileUtils() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::string FileUtils::defaultWritablePath() const {
    // The first variable that is set and not empty wins. This one is used as the folder itself,
    // while the two below get a subfolder added.
    if (const char* dir = std::getenv("HP_WRITABLE_PATH"); dir && *dir) return withTrailingSlash(dir);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return withTrailingSlash(xdg) + "HeartPuzzle/";
    if (const char* home = std::getenv("HOME"); home && *home)
        return withTrailingSlash(home) + ".local/share/HeartPuzzle/";
    return "./";
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = std::move(paths);
}

void FileUtils::addSearchPath(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(std::move(path));
}

const std::vector<std::string>& FileUtils::getSearchPaths() const {
    return searchPaths_;
}

void FileUtils::setVariantFolder(std::string folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    variantFolder_ = std::move(folder);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    // An absolute path is taken as it is: no search folders, no variant folder and no call to the
    // listener.
    if (name.front() == '/') return isRegularFile(name) ? name : "";
    if (hasParentComponent(name)) {
        ENG_LOGW("file name '%s' leaves the resource folders; refused", name.c_str());
        return "";
    }
    std::string found;
    std::function<void(const std::string&, bool)> listener;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Each root is tried with the variant folder first, then plain, before the next root. With
        // roots a and b and variant hd the order is a/hd/x, a/x, b/hd/x, b/x, so a plain file in
        // an early root beats a variant in a later one.
        for (const std::string& root : searchPaths_) {
            std::string base = root.empty() ? std::string() : withTrailingSlash(root);
            if (!variantFolder_.empty()) {
                std::string variant = base + withTrailingSlash(variantFolder_) + name;
                if (isRegularFile(variant)) {
                    found = std::move(variant);
                    break;
                }
            }
            std::string candidate = base + name;
            if (isRegularFile(candidate)) {
                found = std::move(candidate);
                break;
            }
        }
        listener = listener_;
    }
    // Outside the lock: a listener may look files up itself.
    if (listener) listener(name, !found.empty());
    return found;
}

void FileUtils::setRequestListener(std::function<void(const std::string&, bool)> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(fn);
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

// Only nullopt means failure; an empty file gives an empty vector.
std::optional<std::vector<uint8_t>> FileUtils::readFile(const std::string& nameOrPath) const {
    std::string path = fullPathForFilename(nameOrPath);
    if (path.empty()) {
        std::string roots;
        {
            // fullPathForFilename() takes and releases the same mutex, so it has to be locked here
            // separately, after that call.
            std::lock_guard<std::mutex> lock(mutex_);
            for (const std::string& root : searchPaths_)
                roots += (roots.empty() ? "" : ", ") + ("'" + root + "'");
        }
        ENG_LOGE("file '%s' not found (searched: %s)", nameOrPath.c_str(),
                 roots.empty() ? "no folders" : roots.c_str());
        return std::nullopt;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        ENG_LOGE("cannot open '%s': %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 at the end of the file and on an error alike. The stream has to be asked
    // which it was before it is closed.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        ENG_LOGE("cannot read '%s'", path.c_str());
        return std::nullopt;
    }
    return bytes;
}

namespace {

// What a writer killed between creating its temporary and renaming it leaves:
// "<name>.tmp-<suffix>". Only the folder's lock holder may clear them.
bool isLeftoverTemporary(const std::string& name) {
    const std::size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0 || at + 5 == name.size()) return false;
    for (std::size_t i = at + 5; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

void removeLeftoverTemporaries(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!isLeftoverTemporary(name)) continue;
        const std::string path = withTrailingSlash(dir) + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(d);
}

}  // namespace

FileUtils::Claim FileUtils::lockFolderLocked(const std::string& dir) const {
    const std::string lockPath = withTrailingSlash(dir) + kLockFileName;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ENG_LOGE("cannot use the lock file '%s': %s", lockPath.c_str(),
                 fd < 0 ? std::strerror(errno) : "not a regular file");
        if (fd >= 0) ::close(fd);
        return Claim::Unusable;
    }
    struct stat held {};
    if (lockFd_ >= 0 && ::fstat(lockFd_, &held) == 0 && held.st_dev == st.st_dev &&
        held.st_ino == st.st_ino) {
        ::close(fd);  // ours already: a second lock of our own would wait for ourselves
        return Claim::Ready;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK || err == EINTR) {
            ::close(fd);
            return Claim::InUse;
        }
        // Some network and virtual file systems have no locks; refusing to
        // save there would cost more than two programs racing.
        ENG_LOGW("cannot lock the data folder '%s' (%s); using it unlocked", dir.c_str(), std::strerror(err));
    }
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = fd;
    removeLeftoverTemporaries(dir);
    return Claim::Ready;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!writableReady_) {
        // The default folder is made on first use, not at start-up, so that a
        // host that sets its own never leaves an empty one behind.
        std::error_code ec;
        std::filesystem::create_directories(writablePath_, ec);
        if (ec || !std::filesystem::is_directory(writablePath_, ec)) {
            ENG_LOGE("cannot create the writable folder '%s': %s; nothing will be written",
                     writablePath_.c_str(), ec ? ec.message().c_str() : "not a folder");
            writablePath_.clear();
        } else if (Claim claim = lockFolderLocked(writablePath_); claim != Claim::Ready) {
            if (claim == Claim::InUse)
                ENG_LOGE(
                    "the writable folder '%s' is in use by another running game; nothing will be written",
                    writablePath_.c_str());
            writablePath_.clear();
        }
        writableReady_ = true;
    }
    return writablePath_;
}

FileUtils::Claim FileUtils::claimWritablePath(std::string dir) {
    // A folder that cannot be had leaves none: falling back to another one
    // (the user's own) would read and write a save that is not this run's.
    bool usable = !dir.empty();
    std::error_code ec;
    if (usable) {
        std::filesystem::create_directories(dir, ec);
        usable = !ec && std::filesystem::is_directory(dir, ec);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    writableReady_ = true;
    Claim claim = Claim::Unusable;
    if (!usable) {
        ENG_LOGE("cannot create the writable folder '%s': %s; nothing will be written", dir.c_str(),
                 dir.empty() ? "no folder given"
                 : ec        ? ec.message().c_str()
                             : "not a folder");
    } else {
        claim = lockFolderLocked(dir);
    }
    if (claim != Claim::Ready) {
        writablePath_.clear();
        if (lockFd_ >= 0) ::close(lockFd_);
        lockFd_ = -1;
        return claim;
    }
    writablePath_ = withTrailingSlash(std::move(dir));
    return Claim::Ready;
}

bool FileUtils::setWritablePath(std::string dir) {
    return claimWritablePath(std::move(dir)) == Claim::Ready;
}

std::string fileBehindLinks(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string target = real;
    std::free(real);
    return target;
}

bool replaceFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error) {
    auto fail = [&](const std::string& file, const char* what, int err) {
        if (error) *error = "cannot " + std::string(what) + " '" + file + "': " + std::strerror(err);
        return false;
    };
    if (path.empty()) return fail(path, "write", ENOENT);
    // Only regular files are replaced: the rename would turn a device, a folder
    // or a socket at path into a plain file.
    if (!isRegularOrAbsent(path)) return notRegular(path, error);
    // A link (the player keeps the save elsewhere) stays a link: its file is
    // replaced, in its own folder so that the rename stays on one file system.
    const std::string target = fileBehindLinks(path);
    if (target.empty()) return notRegular(path, error);
    // A name of its own per write: two writers never share a temporary, and
    // O_EXCL never opens one that someone planted.
    std::string tmp = target + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return fail(target + ".tmp-*", "create", errno);
    struct stat old {};
    ::fchmod(fd, ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(target, "write", savedErrno);
    }
    // The rename lives in the directory; without this a power loss may bring the old file back.
    int dirFd = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        if (::fsync(dirFd) != 0)
            ENG_LOGW("cannot sync the folder of '%s': %s", target.c_str(), std::strerror(errno));
        ::close(dirFd);
    }
    return true;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
    std::string error;
    if (replaceFileAtomically(path, data, size, &error)) return true;
    ENG_LOGE("%s", error.c_str());
    return false;
}

}  // namespace eng
