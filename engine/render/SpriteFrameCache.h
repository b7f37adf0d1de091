#pragma once
// Sprite frames by name, from property-list atlases.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/render/SpriteFrame.h"

namespace eng {

class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();
    // Loads the frames of an atlas index ("UIResoure.plist"); its image is the
    // index's metadata image, else the same name with ".png". Returns false
    // (and logs the file and the problem) when it cannot be read. Frames that
    // lie outside the image are refused with a log line naming them.
    bool addSpriteFramesWithFile(const std::string& plist);
    void removeSpriteFramesFromFile(const std::string& plist);
    // The picture an atlas index names, without loading it, so that it can be
    // decoded ahead (TextureCache::prefetch).
    std::string imageOfAtlas(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame of that name, or null with a log line naming the frame and the
    // atlases loaded.
    SpriteFrame* spriteFrameByName(const std::string& name);
    // Like spriteFrameByName but silent when missing.
    SpriteFrame* findFrame(const std::string& name) const;
    void removeAll();
    std::size_t count() const { return frames_.size(); }
    // The name under which a frame is cached ("" when it is not).
    std::string nameOfFrame(const SpriteFrame* frame) const;

    // Every frame name asked for (found or not), for asset audits.
    void setRequestListener(std::function<void(const std::string& name, bool found)> fn) {
        listener_ = std::move(fn);
    }

private:
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, std::vector<std::string>> framesOfFile_;
    std::set<std::string> reportedMissing_;  // logged once each
    std::function<void(const std::string&, bool)> listener_;
};

}  // namespace eng
