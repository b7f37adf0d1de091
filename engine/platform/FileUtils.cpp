#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT && ::lstat(path.c_str(), &st) != 0;
    return S_ISREG(st.st_mode);
}

bool notRegular(const std::string& path, std::string* error) {
    if (error) *error = "'" + path + "' exists and is not a regular file; it is left as it is";
    return false;
}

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

std::string FileUtils::defaultWritablePath() const {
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
    if (name.front() == '/') return isRegularFile(name) ? name : "";
    if (hasParentComponent(name)) {
        ENG_LOGW("file name '%s' leaves the resource folders; refused", name.c_str());
        return "";
    }
    std::string found;
    std::function<void(const std::string&, bool)> listener;
    {
        std::lock_guard<std::mutex> lock(mutex_);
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

std::optional<std::vector<uint8_t>> FileUtils::readFile(const std::string& nameOrPath) const {
    std::string path = fullPathForFilename(nameOrPath);
    if (path.empty()) {
        std::string roots;
        {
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
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        ENG_LOGE("cannot read '%s'", path.c_str());
        return std::nullopt;
    }
    return bytes;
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
        }
        writableReady_ = true;
    }
    return writablePath_;
}

bool FileUtils::setWritablePath(std::string dir) {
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
    if (!usable) {
        ENG_LOGE("cannot create the writable folder '%s': %s; nothing will be written", dir.c_str(),
                 dir.empty() ? "no folder given"
                 : ec        ? ec.message().c_str()
                             : "not a folder");
        writablePath_.clear();
        return false;
    }
    writablePath_ = withTrailingSlash(std::move(dir));
    return true;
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
    const std::string tmp = path + ".tmp";
    if (!isRegularOrAbsent(tmp)) return notRegular(tmp, error);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return fail(tmp, "create", errno);
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(path, "write", savedErrno);
    }
    // The rename lives in the directory; without this a power loss may bring the old file back.
    int dirFd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        if (::fsync(dirFd) != 0)
            ENG_LOGW("cannot sync the folder of '%s': %s", path.c_str(), std::strerror(errno));
        ::close(dirFd);
    }
    return true;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    std::string error;
    if (replaceFileAtomically(path, data, size, &error)) return true;
    ENG_LOGE("%s", error.c_str());
    return false;
}

}  // namespace eng
