#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ImageIO.h"

namespace eng {

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (auto* t = textureForKey(name)) {
        if (listener_) listener_(name, true);
        return t;
    }
    std::string path = FileUtils::shared().fullPathForFilename(name);
    if (path.empty()) {
        std::string searched;
        for (auto& p : FileUtils::shared().getSearchPaths()) searched += (searched.empty() ? "" : ", ") + p;
        if (reported_.insert(name).second)
            ENG_LOGE("image \"%s\" not found (searched: %s)", name.c_str(), searched.c_str());
        if (listener_) listener_(name, false);
        return nullptr;
    }
    ImageResult result = decodePngFile(path);
    if (!result.ok()) {
        if (reported_.insert(name).second)
            ENG_LOGE("image \"%s\" unreadable: %s", name.c_str(), result.error.c_str());
        if (listener_) listener_(name, false);
        return nullptr;
    }
    RefPtr<Texture2D> texture = Texture2D::createWithImage(std::move(result.image), path);
    textures_[name] = texture;
    if (listener_) listener_(name, true);
    return texture;
}

Texture2D* TextureCache::textureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(textures_, [](auto& entry) { return entry.second->getReferenceCount() == 1; });
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    reported_.clear();
}

void TextureCache::reloadAllTextures() {
    for (auto& [name, texture] : textures_) {
        if (texture->getSourcePath().empty()) continue;
        ImageResult result = decodePngFile(texture->getSourcePath());
        if (result.ok())
            texture->setImage(std::move(result.image));
        else
            ENG_LOGE("image \"%s\" could not be reloaded: %s", name.c_str(), result.error.c_str());
    }
}

std::size_t TextureCache::residentBytes() const {
    std::size_t bytes = 0;
    for (auto& [name, t] : textures_)
        bytes += static_cast<std::size_t>(t->getPixelsWide()) * t->getPixelsHigh() * 4;
    return bytes;
}

}  // namespace eng
