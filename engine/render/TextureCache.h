#pragma once
// Textures by file name. Images are looked up through FileUtils' search path.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/ImageLoader.h"
#include "engine/render/Texture2D.h"

namespace eng {

class TextureCache {
public:
    static TextureCache& shared();
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of an image file, loaded on first use; null (and a log line
    // naming the file and the folders searched) when it cannot be read. An
    // image still decoding on the loader thread is waited for, not read twice.
    Texture2D* addImage(const std::string& name);

    // ---- decoding ahead, off the engine thread ------------------------------
    // Starts decoding an image on the loader thread unless it is cached or on
    // its way. It joins the cache on the engine thread when collectDecoded runs
    // (the director does at the start of every frame), or at once where
    // decodes are waited for; until something holds it, removeUnusedTextures
    // drops it like any other, unless it is named among those kept.
    void prefetch(const std::string& name);
    // Cached, or known to be unreadable: nothing more will come of waiting.
    bool isSettled(const std::string& name) const;
    bool isDecoding(const std::string& name) const;
    // Moves finished decodes into the cache.
    void collectDecoded();
    // Blocks until these images are settled.
    void waitFor(const std::vector<std::string>& names);
    // On a virtual clock a wait for pictures must end at the same frame
    // however long decoding takes, so every replay gives the same frames:
    // then waitsForDecodes() tells callers to wait at once. Hosts on a real
    // clock turn it off, so the engine thread never waits for a decode.
    void setWaitsForDecodes(bool wait) { waitsForDecodes_ = wait; }
    bool waitsForDecodes() const { return waitsForDecodes_; }
    ImageLoader& loader() { return *loader_; }
    Texture2D* textureForKey(const std::string& name) const;
    // Drops the textures that nothing else holds, but those named in `kept`
    // (decoded ahead for the screen most likely next).
    void removeUnusedTextures(const std::vector<std::string>& kept = {});
    void removeAllTextures();
    // Reads every cached texture's pixels again (after the surface was lost).
    void reloadAllTextures();
    std::size_t count() const { return textures_.size(); }
    // Bytes of decoded pixels currently cached.
    std::size_t residentBytes() const;

    // Every image name asked for (found or not), for asset audits.
    void setRequestListener(std::function<void(const std::string& name, bool found)> fn) {
        listener_ = std::move(fn);
    }

private:
    void adopt(const std::string& name, const std::string& path, Image image);
    void settle(std::vector<ImageLoader::Decoded> decoded);

    std::map<std::string, RefPtr<Texture2D>> textures_;
    std::set<std::string> reported_;  // names whose failure was logged: once is enough
    std::unique_ptr<ImageLoader> loader_;
    std::set<std::string> unreadable_;  // prefetched and failed: addImage reads it again to say why
    bool waitsForDecodes_ = true;
    std::function<void(const std::string&, bool)> listener_;
};

}  // namespace eng
