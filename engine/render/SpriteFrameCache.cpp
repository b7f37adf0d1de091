/*
 * Sprite frames are kept by name, each name with a list of the files that provide it, and the last
 * entry in the list is the one served. Loading an atlas index reads its dictionary, loads the
 * picture, checks each frame against the picture's size and registers it under its name, while a
 * second map remembers which names the file gave. Removal walks that second map to take back just
 * those entries, so the two maps have to change together. Lookups read the end of a name's list
 * and therefore rely on no list being left empty.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/base/Objects.h"
#include "engine/core/Engine.h"
#include "engine/platform/Plist.h"
#include "engine/render/TextureCache.h"

namespace eng {

SpriteFrameCache& SpriteFrameCache::shared() {
    return Engine::get().spriteFrames();
}

namespace {
// Swaps what follows the last dot, so "ui.plist" gives "ui.png"; a name without a dot just gains
// ".png".
std::string withPngExtension(const std::string& plist) {
    auto dot = plist.rfind('.');
    return (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
}
// The atlas's picture: named in its metadata, else the plist's name as .png.
std::string imageNamed(const std::string& plist, Dictionary* root) {
    // A null root is allowed and falls through to the name rule, which is how imageOfAtlas still
    // answers for an index that cannot be read.
    if (Dictionary* meta = root ? root->dictionaryForKey("metadata") : nullptr)
        if (const String* image = meta->stringForKey("image"); image && !image->getString().empty())
            return image->getString();
    return withPngExtension(plist);
}
}  // namespace

std::string SpriteFrameCache::imageOfAtlas(const std::string& plist) const {
    std::string error;
    return imageNamed(plist, readPlistDictionary(plist, &error));
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // A file already loaded is not read again, so its frames keep their place in the provider
    // lists. The entry is written only at the end of a successful load, so a failed one can be
    // tried again.
    if (framesOfFile_.count(plist)) return true;
    std::string error;
    Dictionary* root = readPlistDictionary(plist, &error);
    if (!root) {
        ENG_LOGE("atlas \"%s\" not loaded: %s", plist.c_str(), error.c_str());
        return false;
    }
    Dictionary* frames = root->dictionaryForKey("frames");
    if (!frames) {
        ENG_LOGE("atlas \"%s\" has no frames dictionary", plist.c_str());
        return false;
    }
    std::string imageName = imageNamed(plist, root);
    Texture2D* texture = TextureCache::shared().addImage(imageName);
    if (!texture) {
        ENG_LOGE("atlas \"%s\": its image \"%s\" could not be loaded", plist.c_str(), imageName.c_str());
        return false;
    }

    std::vector<std::string> names;
    for (auto& [name, value] : *frames) {
        auto* f = dynamic_cast<Dictionary*>(value.get());
        if (!f) {
            ENG_LOGE("atlas \"%s\": frame \"%s\" is not a dictionary", plist.c_str(), name.c_str());
            continue;
        }
        // A missing key becomes -1 and so fails the bounds test below. The source size defaults to
        // the packed size and the offset to 0, which describes an untrimmed frame.
        double x = f->numberForKey("x", -1), y = f->numberForKey("y", -1);
        double w = f->numberForKey("width", -1), h = f->numberForKey("height", -1);
        double sw = f->numberForKey("sourceWidth", w), sh = f->numberForKey("sourceHeight", h);
        double ox = f->numberForKey("offsetX", 0), oy = f->numberForKey("offsetY", 0);
        // Touching the edge is allowed: in a picture 128 wide, x 98 with width 30 passes (128), x
        // 100 with width 30 does not (130).
        bool inside = x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= texture->getPixelsWide() &&
                      y + h <= texture->getPixelsHigh() && sw >= 0 && sh >= 0;
        if (!inside) {
            ENG_LOGE("atlas \"%s\": frame \"%s\" lies outside its image \"%s\"", plist.c_str(), name.c_str(),
                     imageName.c_str());
            continue;
        }
        auto* frame = SpriteFrame::create(texture, Rect(float(x), float(y), float(w), float(h)),
                                          Vec2(float(ox), float(oy)), Size(float(sw), float(sh)));
        frame->setName(name);
        provide(name, plist, frame);
        names.push_back(name);
    }
    // Holds only the accepted names; refused frames were skipped, and the load still counts as a
    // success.
    framesOfFile_[plist] = std::move(names);
    return true;
}

void SpriteFrameCache::provide(const std::string& name, const std::string& file, SpriteFrame* frame) {
    std::vector<Provided>& list = providers_[name];
    // Dropping this file's older entry first keeps one entry per file and moves the file to the
    // end, where it is served. If A and then B provide a name, B's frame is served, and A's again
    // once B is removed.
    std::erase_if(list, [&](const Provided& p) { return p.file == file; });
    list.push_back({file, RefPtr<SpriteFrame>(frame)});
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = framesOfFile_.find(plist);
    if (it == framesOfFile_.end()) return;
    for (auto& name : it->second) {
        auto entry = providers_.find(name);
        if (entry == providers_.end()) continue;
        std::erase_if(entry->second, [&](const Provided& p) { return p.file == plist; });
        // An empty list must not stay behind: findFrame and nameOfFrame call back() on it without
        // checking.
        if (entry->second.empty()) providers_.erase(entry);
    }
    framesOfFile_.erase(it);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->setName(name);
    // Frames added by hand share the file name "", so a second one under the same name replaces
    // the first.
    provide(name, "", frame);
}

SpriteFrame* SpriteFrameCache::findFrame(const std::string& name) const {
    auto it = providers_.find(name);
    return it == providers_.end() ? nullptr : it->second.back().frame.get();
}

std::vector<std::string> SpriteFrameCache::loadedFiles() const {
    std::vector<std::string> files;
    for (auto& [file, names] : framesOfFile_) files.push_back(file);
    return files;
}

std::vector<std::string> SpriteFrameCache::frameNamesOfFile(const std::string& plist) const {
    auto it = framesOfFile_.find(plist);
    return it == framesOfFile_.end() ? std::vector<std::string>() : it->second;
}

SpriteFrame* SpriteFrameCache::findFrameOfFile(const std::string& plist, const std::string& name) const {
    auto it = providers_.find(name);
    if (it == providers_.end()) return nullptr;
    for (const Provided& p : it->second)
        if (p.file == plist) return p.frame.get();
    return nullptr;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) {
    SpriteFrame* frame = findFrame(name);
    if (listener_) listener_(name, frame != nullptr);
    // insert() reports true only the first time, so a name is logged once until removeAll clears
    // the set. The listener above hears of every request regardless.
    if (!frame && reportedMissing_.insert(name).second) {
        std::string atlases;
        for (auto& [file, names] : framesOfFile_) atlases += (atlases.empty() ? "" : ", ") + file;
        ENG_LOGE("sprite frame \"%s\" not found (atlases loaded: %s)", name.c_str(),
                 atlases.empty() ? "none" : atlases.c_str());
    }
    return frame;
}

void SpriteFrameCache::removeAll() {
    providers_.clear();
    framesOfFile_.clear();
    reportedMissing_.clear();
}

std::string SpriteFrameCache::nameOfFrame(const SpriteFrame* frame) const {
    if (!frame) return {};
    // The frame's own name is tried first to avoid the scan. Both ways compare with the served
    // frame only, so one hidden behind a later provider of its name gives "".
    if (findFrame(frame->getName()) == frame) return frame->getName();
    for (auto& [name, list] : providers_)
        if (list.back().frame.get() == frame) return name;
    return {};
}

}  // namespace eng
