#pragma once
// Picture manifests: atlases (trimmed and packed frames with a plist index)
// and standalone images, each frame an SVG drawing.
#include <string>
#include <vector>

#include "Raster.h"

namespace assetgen {

struct FrameSource {
    std::string name;  // frame name as the game asks for it, e.g. "play-1.png"
    int width = 0;     // untrimmed size in design points
    int height = 0;
    std::string svg;   // SVG fragment (children of the frame element)
    std::string like;  // draw as this other frame of the same manifest ...
    std::string look;  // ... with this look ("pressed", "dim")
    int bleed = 0;     // columns mirrored out at each side after drawing (wide screens)
};

struct Manifest {
    std::string path;
    std::string name;         // atlas name (output <name>.png / .plist)
    bool standalone = false;  // <images>: every frame is its own PNG, untrimmed
    bool resident = false;    // stays loaded for the whole run (shared atlases)
    std::string defs;         // manifest-local SVG defs
    std::vector<FrameSource> frames;
};

// Parses one manifest file; throws with file and frame in the message on any
// malformed input (unknown element, bad size, duplicate name, missing like).
Manifest parseManifest(const std::string& path);

// The frame as drawn, its outer `columns` columns mirrored out at each side,
// so that a background centred on a wider screen still reaches both edges.
Rgba mirrorSides(const Rgba& img, int columns);

// Builds the full SVG document for one frame.
std::string frameDocument(const Manifest& m, const FrameSource& f, const std::string& sharedDefs);

struct PackedFrame {
    std::string name;
    Rect packed;   // in the atlas image
    Rect trimmed;  // inside the untrimmed frame
    int sourceWidth = 0, sourceHeight = 0;
};

struct PackResult {
    int width = 0, height = 0;
    std::vector<Rect> rects;  // same order as the input sizes
};

// Packs rectangles (plus a transparent gutter) into the smallest
// power-of-two page up to maxSide; throws when they do not fit.
PackResult packRects(const std::vector<std::pair<int, int>>& sizes, int gutter, int maxSide);

std::string atlasPlist(const std::string& imageName, int width, int height,
                       const std::vector<PackedFrame>& frames);

std::string xmlEscape(const std::string& s);

struct AtlasIndex {
    std::string image;
    int width = 0, height = 0;
    std::vector<PackedFrame> frames;
};
// Reads an index written by atlasPlist (used by the contact sheet and tests).
AtlasIndex readAtlasPlist(const std::string& path);

// Renders every frame of the manifest and writes its output into outDir.
void buildManifest(const Manifest& m, const std::string& sharedDefs, const std::string& outDir, int jobs);

}  // namespace assetgen
