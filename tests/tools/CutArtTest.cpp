// No picture is cut by its own frame by mistake: where a frame's drawn pixels
// reach an edge of its box, the drawing goes on past it and the frame shows a
// straight cut there (smoke puffs squared off, a hand ending in a line). A
// frame whose drawing is meant to end at an edge (a screen background, a tile
// that meets the next one) says so in its manifest: cut="left right top
// bottom", any of the four, or cut="all".
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Atlas.h"
#include "Raster.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = HP_ASSET_DIR;
const fs::path kSources = fs::path(HP_SOURCE_DIR) / "assets" / "pictures";

// A texel at a quarter of full cover or more is drawn; softer ones are the
// edge of a shadow fading out, which may end at the box.
constexpr int kDrawnAlpha = 64;
// Fewer drawn texels than this along a side is a corner's anti-aliasing.
constexpr int kMinTexelsOnSide = 3;

// Cut art found by this check that the art has yet to mend; each is to be
// drawn inside its box (or marked cut where the cut is meant), then dropped
// from here. Listed in /work/notes/i33a-cut-frames.md for the art's owner.
const std::set<std::string> kKnownCut = {
#include "CutArtKnown.inc"
};

enum Side { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

int parseSides(const std::string& text, const std::string& where) {
    std::istringstream in(text);
    int sides = 0;
    for (std::string word; in >> word;) {
        if (word == "left")
            sides |= kLeft;
        else if (word == "right")
            sides |= kRight;
        else if (word == "top")
            sides |= kTop;
        else if (word == "bottom")
            sides |= kBottom;
        else if (word == "all")
            sides |= kLeft | kRight | kTop | kBottom;
        else
            ADD_FAILURE() << where << ": cut=\"" << text << "\": '" << word
                          << "' is not left, right, top, bottom or all";
    }
    return sides;
}

std::string sideNames(int sides) {
    std::string out;
    for (auto [bit, name] : {std::pair{kLeft, "left"}, {kRight, "right"}, {kTop, "top"}, {kBottom, "bottom"}})
        if (sides & bit) out += (out.empty() ? "" : " ") + std::string(name);
    return out;
}

struct Manifest {
    std::string atlas;  // the atlas name; empty for standalone images
    std::map<std::string, int> cutSides;
};

std::vector<Manifest> readManifests() {
    std::vector<Manifest> out;
    for (const char* folder : {"atlases", "images"}) {
        for (const auto& entry : fs::directory_iterator(kSources / folder)) {
            if (entry.path().extension() != ".xml") continue;
            pugi::xml_document doc;
            if (!doc.load_file(entry.path().c_str())) {
                ADD_FAILURE() << entry.path() << ": unreadable";
                continue;
            }
            pugi::xml_node root = doc.document_element();
            Manifest m;
            if (std::string(root.name()) == "atlas") m.atlas = root.attribute("name").as_string();
            std::map<std::string, std::string> like;
            for (pugi::xml_node n : root.children()) {
                if (std::string(n.name()) != "frame" && std::string(n.name()) != "image") continue;
                const std::string name = n.attribute("name").as_string();
                m.cutSides[name] =
                    parseSides(n.attribute("cut").as_string(), entry.path().string() + " " + name);
                if (n.attribute("like")) like[name] = n.attribute("like").as_string();
            }
            // A pressed or dim copy is the same drawing, cut where it is.
            for (auto& [name, base] : like) m.cutSides[name] |= m.cutSides[base];
            out.push_back(std::move(m));
        }
    }
    return out;
}

// The sides of a rectangle of the image (x, y from the top left, w x h) whose
// outermost row or column holds drawn texels.
int drawnSides(const assetgen::Rgba& image, int x, int y, int w, int h) {
    auto count = [&](int x0, int y0, int dx, int dy, int n) {
        int drawn = 0;
        for (int i = 0; i < n; ++i) drawn += image.at(x0 + i * dx, y0 + i * dy)[3] >= kDrawnAlpha;
        return drawn >= kMinTexelsOnSide;
    };
    int sides = 0;
    if (w <= 0 || h <= 0) return 0;
    if (count(x, y, 0, 1, h)) sides |= kLeft;
    if (count(x + w - 1, y, 0, 1, h)) sides |= kRight;
    if (count(x, y, 1, 0, w)) sides |= kTop;
    if (count(x, y + h - 1, 1, 0, w)) sides |= kBottom;
    return sides;
}

// Sides of a packed frame where its drawing meets its untrimmed box.
int cutSidesOf(const assetgen::Rgba& atlas, const assetgen::PackedFrame& f) {
    const assetgen::Rect& p = f.packed;
    const int reached = drawnSides(atlas, p.x, p.y, p.w, p.h);
    int sides = 0;
    // Trimmed away from an edge, the drawing does not reach that edge at all.
    if ((reached & kLeft) && f.trimmed.x == 0) sides |= kLeft;
    if ((reached & kRight) && f.trimmed.x + f.trimmed.w == f.sourceWidth) sides |= kRight;
    if ((reached & kTop) && f.trimmed.y == 0) sides |= kTop;
    if ((reached & kBottom) && f.trimmed.y + f.trimmed.h == f.sourceHeight) sides |= kBottom;
    return sides;
}

TEST(CutArt, NoFrameIsCutByItsBoxWhereItsManifestDoesNotSaySo) {
    std::vector<std::string> faults, mended;
    int frames = 0;
    for (const Manifest& m : readManifests()) {
        auto judge = [&](const std::string& name, int cut) {
            ++frames;
            auto it = m.cutSides.find(name);
            const int allowed = it == m.cutSides.end() ? 0 : it->second;
            const int stray = cut & ~allowed;
            const std::string key = (m.atlas.empty() ? std::string("images") : m.atlas) + "/" + name;
            if (kKnownCut.count(key)) {
                if (!stray) mended.push_back(key);
                return;
            }
            if (stray) faults.push_back("\"" + key + "\", // " + sideNames(stray));
        };
        if (!m.atlas.empty()) {
            const fs::path plist = kAssets / (m.atlas + ".plist");
            if (!fs::exists(plist)) {
                ADD_FAILURE() << "no built atlas " << plist;
                continue;
            }
            const assetgen::AtlasIndex index = assetgen::readAtlasPlist(plist.string());
            const assetgen::Rgba image = assetgen::readPng((kAssets / index.image).string());
            for (const assetgen::PackedFrame& f : index.frames) judge(f.name, cutSidesOf(image, f));
        } else {
            for (const auto& [name, sides] : m.cutSides) {
                const fs::path png = kAssets / name;
                if (!fs::exists(png)) continue;  // an image built elsewhere (the app icon)
                const assetgen::Rgba image = assetgen::readPng(png.string());
                judge(name, drawnSides(image, 0, 0, image.width, image.height));
            }
        }
    }
    EXPECT_GT(frames, 100);
    std::string list;
    for (const std::string& f : faults) list += "\n  " + f;
    EXPECT_TRUE(faults.empty())
        << "drawn up to the edge of their box, which their manifest does not list in cut=\"...\":" << list;
    std::string done;
    for (const std::string& f : mended) done += " " + f;
    EXPECT_TRUE(mended.empty()) << "no longer cut: drop from CutArtKnown.inc:" << done;
}

}  // namespace
