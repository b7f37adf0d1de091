#pragma once
// Sprite frames by name, from property-list atlases.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/SpriteFrame.h"

namespace eng {

class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();
    // Loads the frames of an atlas index ("UIResoure.plist"); its image is the
    // index's metadata image, else the same name with ".png". Returns false
    // (and logs the file and the problem) when it cannot be read. Frames that
    // lie outside the image are refused with a log line naming them.
    // Atlases may share frame names ("ship_1.png" in two levels): a name is
    // served by the atlas loaded last that provides it, and removing a file's
    // frames takes only what that file provided, so the name goes on being
    // served by another loaded atlas (or by a frame added by hand).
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
    std::size_t count() const { return providers_.size(); }
    // The name under which a frame is cached ("" when it is not).
    std::string nameOfFrame(const SpriteFrame* frame) const;
    // The atlas files loaded, and the frames one of them provides (null when
    // it does not provide that name), for checks of what is served.
    std::vector<std::string> loadedFiles() const;
    std::vector<std::string> frameNamesOfFile(const std::string& plist) const;
    SpriteFrame* findFrameOfFile(const std::string& plist, const std::string& name) const;

    // Every frame name asked for (found or not), for asset audits.
    void setRequestListener(std::function<void(const std::string& name, bool found)> fn) {
        listener_ = std::move(fn);
    }

private:
    // One frame of a name as one file provides it; "" for frames added by hand.
    struct Provided {
        std::string file;
        RefPtr<SpriteFrame> frame;
    };
    void provide(const std::string& name, const std::string& file, SpriteFrame* frame);

    // Per name, its providers in the order they came; the last one is served.
    std::map<std::string, std::vector<Provided>> providers_;
    std::map<std::string, std::vector<std::string>> framesOfFile_;
    std::set<std::string> reportedMissing_;  // logged once each
    std::function<void(const std::string&, bool)> listener_;
};

}  // namespace eng
