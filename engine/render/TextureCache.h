#pragma once
// Textures by file name. Images are looked up through FileUtils' search path.
#include <map>
#include <set>
#include <string>

#include "engine/render/Texture2D.h"

namespace eng {

class TextureCache {
public:
    static TextureCache& shared();
    // The texture of an image file, loaded on first use; null (and a log line
    // naming the file and the folders searched) when it cannot be read.
    Texture2D* addImage(const std::string& name);
    Texture2D* textureForKey(const std::string& name) const;
    // Drops the textures that nothing else holds.
    void removeUnusedTextures();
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
    std::map<std::string, RefPtr<Texture2D>> textures_;
    std::set<std::string> reported_;  // names whose failure was logged: once is enough
    std::function<void(const std::string&, bool)> listener_;
};

}  // namespace eng
