#pragma once
// Straight-alpha RGBA images, PNG I/O, SVG rendering and trimming.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> px;  // straight alpha, RGBA, rows top to bottom

    Rgba() = default;
    Rgba(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

// Smallest rectangle holding every pixel with alpha > 0. A fully transparent
// image yields a 1x1 rectangle at the origin so that every frame keeps a
// texture region the engine can address.
Rect opaqueBounds(const Rgba& img);
Rgba crop(const Rgba& img, const Rect& r);
void blit(Rgba& dst, const Rgba& src, int x, int y);

// Writes a deterministic PNG (no time or text chunks). Throws on failure.
void writePng(const std::string& path, const Rgba& img);
Rgba readPng(const std::string& path);

// Renders a complete SVG document at 1 texel per user unit into a width x
// height image. Throws with librsvg's message when the document is invalid.
Rgba renderSvg(const std::string& svgDocument, int width, int height);

// Points fontconfig at a private configuration that sees only the given font
// directories, so that text in pictures never depends on the fonts a machine
// happens to have. Must run before the first SVG with text is rendered.
void isolateFonts(const std::vector<std::string>& fontDirs, const std::string& scratchDir);

}  // namespace assetgen
