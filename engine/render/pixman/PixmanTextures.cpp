// What the CPU renderer keeps on textures: pixman images, opaque rectangles, bordered copies.
#include "engine/render/pixman/PixmanDetail.h"

namespace eng::pixman_detail {

TextureState* textureState(const Texture2D& texture) {
    if (void* cached = texture.getBackendHandle()) return static_cast<TextureState*>(cached);
    const Image& image = texture.getImage();
    // pixman only reads source pixels; the const_cast never leads to a write.
    pixman_image_t* img =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width, image.height,
                                 const_cast<uint32_t*>(image.pixels.data()), image.width * 4);
    if (!img) return nullptr;
    auto* state = new TextureState;
    state->image = img;
    const_cast<Texture2D&>(texture).setBackendHandle(state,
                                                     [](void* h) { delete static_cast<TextureState*>(h); });
    return state;
}

// Whether every texel of [x0, x1) x [y0, y1) has alpha 255. Backgrounds live in
// atlases next to transparent frames, so the whole texture rarely is.
bool rectOpaque(TextureState& state, const Texture2D& texture, int x0, int y0, int x1, int y1) {
    if (texture.isOpaque()) return true;
    const uint64_t key = rectKey(x0, y0, x1, y1);
    auto it = state.opaqueRects.find(key);
    if (it != state.opaqueRects.end()) return it->second;
    const Image& image = texture.getImage();
    bool opaque = true;
    for (int y = y0; y < y1 && opaque; ++y) {
        const uint32_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
        uint32_t all = 0xFF000000u;
        for (int x = x0; x < x1; ++x) all &= row[x];
        opaque = (all >> 24) == 0xFFu;
    }
    state.opaqueRects.emplace(key, opaque);
    return opaque;
}

// A small texel rectangle copied inside a border of transparent texels, kept
// with the texture: a rotated draw of it (a snowflake, a spinning star) then
// reads every tap without bounds checks, which cost more than the blending
// on pictures this small. Larger pictures are read in place.
raster::SourceBits borderedBits(TextureState& state, const Texture2D& texture, int x0, int y0, int x1,
                                int y1) {
    constexpr int kMostTexels = 128 * 128;
    const Image& image = texture.getImage();
    const int w = x1 - x0, h = y1 - y0;
    raster::SourceBits bits{image.pixels.data() + static_cast<size_t>(y0) * image.width + x0, w, h,
                            image.width};
    if (w * h > kMostTexels) return bits;
    std::vector<uint32_t>& copy = state.bordered[rectKey(x0, y0, x1, y1)];
    const int stride = w + 2;
    if (copy.empty()) {
        copy.assign(static_cast<size_t>(stride) * (h + 2), 0u);
        for (int y = 0; y < h; ++y)
            std::copy_n(bits.pixels + static_cast<size_t>(y) * image.width, w,
                        copy.begin() + static_cast<ptrdiff_t>(y + 1) * stride + 1);
    }
    return {copy.data() + stride + 1, w, h, stride, true};
}

}  // namespace eng::pixman_detail
