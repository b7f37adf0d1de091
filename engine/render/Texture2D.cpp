/*
 * Holds a texture's pixels on the CPU side along with one opaque handle per rendering backend.
 * Creation passes through init to setImage, which drops the old handles, stores a checked image
 * and gives the content a new id. A backend attaches its own object with setBackendHandle, and the
 * destroy function given with it runs when the handle is replaced, the image changes or the
 * texture dies.
 */
#include "engine/render/Texture2D.h"

#include <atomic>
#include <utility>

#include "engine/base/Log.h"

namespace eng {

namespace {
// A pixel vector that does not match the stated size would let every reader
// run past the end; such an image is replaced by an empty one.
Image sanitized(Image image, const std::string& what) {
    if (image.width <= 0 || image.height <= 0) {
        if (!image.pixels.empty() || image.width != 0 || image.height != 0)
            ENG_LOGW("texture %s: image of size %dx%d treated as empty", what.c_str(), image.width,
                     image.height);
        return Image{};
    }
    // Widened before multiplying, because 65536 x 65536 would overflow a 32-bit int.
    const size_t expected = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (image.pixels.size() != expected) {
        ENG_LOGE("texture %s: %dx%d image carries %zu pixels instead of %zu", what.c_str(), image.width,
                 image.height, image.pixels.size(), expected);
        return Image{};
    }
    return image;
}
}  // namespace

bool Image::isOpaque() const {
    if (empty()) return false;
    for (uint32_t p : pixels)
        if ((p >> 24) != 0xFFu) return false;
    return true;
}

Texture2D* Texture2D::createWithImage(Image image, std::string sourcePath) {
    return makeAutoreleased<Texture2D>(std::move(image), std::move(sourcePath));
}

bool Texture2D::init(Image image, std::string sourcePath) {
    const size_t expected = image.width > 0 && image.height > 0
                                ? static_cast<size_t>(image.width) * static_cast<size_t>(image.height)
                                : 0;
    // A mismatch fails creation here, whereas setImage on a living texture falls back to an empty
    // image.
    if (image.pixels.size() != expected) {
        ENG_LOGE("texture %s: %dx%d image carries %zu pixels", sourcePath.c_str(), image.width, image.height,
                 image.pixels.size());
        return false;
    }
    // Set before setImage, which uses the path in its log messages.
    sourcePath_ = std::move(sourcePath);
    setImage(std::move(image));
    return true;
}

Texture2D::~Texture2D() {
    dropBackendHandles();
}

void Texture2D::setImage(Image image) {
    static std::atomic<uint64_t> nextContentId{1};
    dropBackendHandles();
    image_ = sanitized(std::move(image), sourcePath_);
    opaque_ = image_.isOpaque();
    // The counter is shared by all textures and moves on at each call, so even identical pixels
    // get a new id.
    contentId_ = nextContentId.fetch_add(1, std::memory_order_relaxed);
}

void Texture2D::setBackendHandle(void* handle, std::function<void(void*)> destroy, Backend which) {
    BackendSlot& s = slots_[slot(which)];
    dropBackendHandle(s);
    s.handle = handle;
    s.destroy = std::move(destroy);
}

void Texture2D::dropBackendHandles() {
    for (BackendSlot& s : slots_) dropBackendHandle(s);
}

void Texture2D::dropBackendHandle(BackendSlot& s) {
    // The slot is emptied before destroy runs, so a callback that comes back to this texture finds
    // nothing to destroy twice.
    void* handle = std::exchange(s.handle, nullptr);
    auto destroy = std::move(s.destroy);
    s.destroy = nullptr;
    if (handle && destroy) destroy(handle);
}

}  // namespace eng
