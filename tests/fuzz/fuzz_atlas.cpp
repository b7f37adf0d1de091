// An atlas from bytes: the index (a property list) and, after a line
// "--image--", the picture. Whatever loads must only hold frames that lie in
// their texture, and reading every frame's pixels must stay in bounds.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/Objects.h"
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Plist.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace {

// A private folder for the two files, removed when the run ends.
struct WorkDir {
    std::string path;
    WorkDir() {
        // mkdtemp replaces the six X characters in place, so the string must be writable and holds
        // the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "hp-fuzz-atlas-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        // The trailing slash lets callers append a bare file name.
        path = pattern + "/";
        eng::setMinimumLogLevel(eng::LogLevel::Error);
        eng::setLogSink([](eng::LogLevel, const std::string&) {});
    }
    ~WorkDir() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::string& workDir() {
    // Built on the first call and kept for the whole process, so all inputs share one folder and
    // the log is silenced once.
    static const WorkDir dir;
    return dir.path;
}

void writeFile(const std::string& path, std::string_view bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    // Empty input still leaves an empty file behind, because opening with "wb" has already created
    // or truncated it.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = workDir();
    std::string_view all(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kSplit = "\n--image--\n";
    size_t cut = all.find(kSplit);
    std::string_view index = all.substr(0, cut);
    std::error_code ec;
    std::filesystem::remove(dir + "a.png", ec);
    if (cut != std::string_view::npos) writeFile(dir + "a.png", all.substr(cut + kSplit.size()));
    writeFile(dir + "a.plist", index);

    eng::Engine engine;  // nothing of the previous input stays
    eng::FileUtils::shared().setSearchPaths({dir});
    auto& cache = eng::SpriteFrameCache::shared();
    if (cache.addSpriteFramesWithFile("a.plist")) {
        // The names the index gives; each accepted frame must lie in its texture.
        std::string error;
        auto* root = dynamic_cast<eng::Dictionary*>(eng::parsePlist(index.data(), index.size(), &error));
        eng::Dictionary* frames = root ? root->dictionaryForKey("frames") : nullptr;
        uint64_t sum = 0;
        if (frames) {
            for (auto& [name, value] : *frames) {
                eng::SpriteFrame* f = cache.findFrame(name);
                if (!f) continue;
                const eng::Texture2D* t = f->getTexture();
                const eng::Rect& r = f->getRect();
                int w = t->getPixelsWide(), h = t->getPixelsHigh();
                if (!(r.origin.x >= 0 && r.origin.y >= 0 && r.size.width >= 0 && r.size.height >= 0 &&
                      r.origin.x + r.size.width <= w + 0.5f && r.origin.y + r.size.height <= h + 0.5f))
                    std::abort();
                int x0 = static_cast<int>(r.origin.x), y0 = static_cast<int>(r.origin.y);
                int x1 = std::min(w, static_cast<int>(r.origin.x + r.size.width));
                int y1 = std::min(h, static_cast<int>(r.origin.y + r.size.height));
                const uint32_t* px = t->getPixels();
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) sum += px[static_cast<size_t>(y) * w + x];
            }
        }
        if (sum == 1) std::fputc(0, stderr);  // keeps the reads
    }
    return 0;
}
