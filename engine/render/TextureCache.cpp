/*
 * Keeps textures in a map under the name they were asked for, filled by two routes: a direct read
 * on the calling thread, or a decode submitted to the loader ahead of use. Decoded images enter
 * the map only through settle, which runs when finished decodes are collected or waited for.
 * Failures are remembered in two sets, one to log a name once and one to mark prefetches that came
 * to nothing.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ImageIO.h"

namespace eng {

TextureCache& TextureCache::shared() {
    return Engine::get().textures();
}

TextureCache::TextureCache() : loader_(std::make_unique<ImageLoader>()) {}
TextureCache::~TextureCache() = default;

Texture2D* TextureCache::addImage(const std::string& name) {
    // Settling first lets the lookup below find the decoded texture. If that decode failed, the
    // lookup misses and the file is read directly.
    if (loader_->isPending(name)) settle(loader_->waitFor(name));
    if (auto* t = textureForKey(name)) {
        if (listener_) listener_(name, true);
        return t;
    }
    unreadable_.erase(name);
    std::string path = FileUtils::shared().fullPathForFilename(name);
    if (path.empty()) {
        std::string searched;
        for (auto& p : FileUtils::shared().getSearchPaths()) searched += (searched.empty() ? "" : ", ") + p;
        // insert reports true only for a new name, so an image requested every frame logs one
        // line, while the listener hears of each request.
        if (reported_.insert(name).second)
            ENG_LOGE("image \"%s\" not found (searched: %s)", name.c_str(), searched.c_str());
        if (listener_) listener_(name, false);
        return nullptr;
    }
    ImageResult result = loader_->readNow(path);
    if (!result.ok()) {
        if (reported_.insert(name).second)
            ENG_LOGE("image \"%s\" unreadable: %s", name.c_str(), result.error.c_str());
        if (listener_) listener_(name, false);
        return nullptr;
    }
    adopt(name, path, std::move(result.image));
    if (listener_) listener_(name, true);
    return textureForKey(name);
}

void TextureCache::adopt(const std::string& name, const std::string& path, Image image) {
    // The resolved path is stored, not the name, because reloadAllTextures reads from it without
    // searching again.
    textures_[name] = RefPtr<Texture2D>(Texture2D::createWithImage(std::move(image), path));
}

void TextureCache::prefetch(const std::string& name) {
    if (textureForKey(name) || loader_->isPending(name)) return;
    std::string path = FileUtils::shared().fullPathForFilename(name);
    if (path.empty()) {
        // Whoever uses it reads it and says that it is missing.
        unreadable_.insert(name);
        return;
    }
    unreadable_.erase(name);
    loader_->submit(name, path);
    // On a virtual clock the cache's content must not depend on when the
    // decode ends: it joins at once.
    if (waitsForDecodes_) waitFor({name});
}

bool TextureCache::isSettled(const std::string& name) const {
    // A name that was never requested counts as settled too, since no decode is pending for it.
    return textureForKey(name) || unreadable_.count(name) || !loader_->isPending(name);
}

bool TextureCache::isDecoding(const std::string& name) const {
    return loader_->isPending(name);
}

void TextureCache::collectDecoded() {
    settle(loader_->takeFinished());
}

void TextureCache::waitFor(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (loader_->isPending(name)) settle(loader_->waitFor(name));
    // Also takes in other images whose decodes have finished by now.
    collectDecoded();
}

void TextureCache::settle(std::vector<ImageLoader::Decoded> decoded) {
    for (ImageLoader::Decoded& d : decoded) {
        // A texture made meanwhile by a direct load wins; the copy is dropped.
        if (textureForKey(d.name)) continue;
        if (d.result.ok())
            adopt(d.name, d.path, std::move(d.result.image));
        else
            unreadable_.insert(d.name);
    }
}
Texture2D* TextureCache::textureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(textures_, [](auto& entry) { return entry.second->getReferenceCount() == 1; });
}

void TextureCache::removeAllTextures() {
    loader_->discardAll();
    unreadable_.clear();
    // Forgetting the logged names lets a failure be reported again after a full reset.
    reported_.clear();
    textures_.clear();
}

void TextureCache::reloadAllTextures() {
    for (auto& [name, texture] : textures_) {
        if (texture->getSourcePath().empty()) continue;
        ImageResult result = loader_->readNow(texture->getSourcePath());
        // The pixels are replaced inside the existing object, so pointers to the texture stay
        // valid; after a failed read it keeps its old pixels.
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
