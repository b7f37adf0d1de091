#pragma once
// Pixels of one image in memory: premultiplied 32-bit ARGB (0xAARRGGBB in a
// native-endian uint32_t, the layout pixman calls a8r8g8b8). One texel is one
// design point: assets are made at design resolution.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Image.h"

namespace eng {

class Texture2D : public Ref {
public:
    static Texture2D* createWithImage(Image image, std::string sourcePath = {});
    bool init(Image image, std::string sourcePath);
    ~Texture2D() override;

    int getPixelsWide() const { return image_.width; }
    int getPixelsHigh() const { return image_.height; }
    Size getContentSize() const {
        return Size(static_cast<float>(image_.width), static_cast<float>(image_.height));
    }
    const Image& getImage() const { return image_; }
    const uint32_t* getPixels() const { return image_.pixels.data(); }
    bool isOpaque() const { return opaque_; }
    const std::string& getSourcePath() const { return sourcePath_; }

    // Replaces the pixels (for example after the surface was lost, or a label's
    // text changed); drops any backend cache.
    void setImage(Image image);
    // Names the pixels: it changes whenever they do and is never given to
    // another texture, so a renderer can tell a picture it drew last frame.
    uint64_t getContentId() const { return contentId_; }

    // A renderer may hang its own object (a pixman image, a GPU texture) on the
    // texture, one per kind of renderer, so both can draw the same texture;
    // it is destroyed with the texture or when the pixels change.
    enum class Backend { Cpu, Gpu };
    void* getBackendHandle(Backend which = Backend::Cpu) const { return slots_[slot(which)].handle; }
    void setBackendHandle(void* handle, std::function<void(void*)> destroy, Backend which = Backend::Cpu);

private:
    struct BackendSlot {
        void* handle = nullptr;
        std::function<void(void*)> destroy;
    };
    static int slot(Backend which) { return which == Backend::Cpu ? 0 : 1; }
    void dropBackendHandles();
    void dropBackendHandle(BackendSlot& slot);

    Image image_;
    bool opaque_ = false;
    uint64_t contentId_ = 0;
    std::string sourcePath_;
    BackendSlot slots_[2];
};

}  // namespace eng
