#pragma once
// Where pictures really are on screen: a sprite's solid texels (its soft shadow
// aside) and its texel under a point, read from the atlas the game loaded.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/Engine.h"

namespace geometry {

struct ScreenRect {
    double x0, y0, x1, y1;
    bool meets(const ScreenRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool inside(const ScreenRect& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
};

// A rectangle of a node's own space, on screen.
inline ScreenRect onScreen(const eng::Node* node, double x0, double y0, double x1, double y1) {
    ScreenRect r{1e9, 1e9, -1e9, -1e9};
    for (double x : {x0, x1})
        for (double y : {y0, y1}) {
            eng::Vec2 p = node->convertToWorldSpace(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
            r = {std::min<double>(r.x0, p.x), std::min<double>(r.y0, p.y), std::max<double>(r.x1, p.x),
                 std::max<double>(r.y1, p.y)};
        }
    return r;
}

inline ScreenRect boxOf(const eng::Node* node) {
    return onScreen(node, 0, 0, node->getContentSize().width, node->getContentSize().height);
}

// Where a sprite's picture is solid (alpha of a half or more), on screen.
inline ScreenRect solidOf(const eng::Sprite* sprite) {
    const eng::SpriteFrame* frame = sprite->getDisplayFrame();
    if (!frame) return {0, 0, 0, 0};
    const eng::Image& image = frame->getTexture()->getImage();
    const eng::Rect r = frame->getRect();
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < static_cast<int>(r.size.height); ++y)
        for (int x = 0; x < static_cast<int>(r.size.width); ++x) {
            const size_t at =
                static_cast<size_t>(r.origin.y + y) * image.width + static_cast<size_t>(r.origin.x + x);
            if ((image.pixels[at] >> 24) < 128) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        }
    if (x1 < 0) return {0, 0, 0, 0};
    const double h = frame->getOriginalSize().height;
    const eng::Vec2 o = frame->getOffset();
    return onScreen(sprite, o.x + x0, h - o.y - y1, o.x + x1, h - o.y - y0);
}

// The texel of a sprite's picture under a point of the screen; 0 (clear) off the picture.
inline uint32_t texelUnder(const eng::Sprite* sprite, eng::Vec2 world) {
    const eng::SpriteFrame* frame = sprite->getDisplayFrame();
    if (!frame) return 0;
    const eng::Vec2 local = sprite->convertToNodeSpace(world);
    const double fromLeft = local.x - frame->getOffset().x;
    const double fromTop = frame->getOriginalSize().height - local.y - frame->getOffset().y;
    if (fromLeft < 0 || fromTop < 0 || fromLeft >= frame->getRect().size.width ||
        fromTop >= frame->getRect().size.height)
        return 0;
    const eng::Image& image = frame->getTexture()->getImage();
    const int x = static_cast<int>(frame->getRect().origin.x + fromLeft);
    const int y = static_cast<int>(frame->getRect().origin.y + fromTop);
    return image.pixels[static_cast<size_t>(y) * image.width + x];
}

}  // namespace geometry
