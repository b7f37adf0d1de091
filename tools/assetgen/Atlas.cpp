/*
 * Turns a manifest of SVG frames into PNG files and, for an atlas, a plist index, and can read
 * such an index back. parseManifest checks the XML and resolves like= references, so that
 * buildManifest can render the frames independently of each other on several threads. There
 * frameDocument wraps a drawing in a full SVG, renderSvg rasterises it and mirrorSides widens it.
 * Standalone images are written at that point; atlas frames are trimmed, placed by packRects and
 * copied onto one page, and atlasPlist records where each went. Bad input and failed writes of the
 * index end in a std::runtime_error.
 */
#include "Atlas.h"

#include <pugixml.hpp>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace assetgen {

namespace fs = std::filesystem;

// Works one character at a time, so an ampersand it has just written is not escaped again: a&b<c
// becomes a&amp;b&lt;c. Apostrophes pass through, which is fine in element text and in
// double-quoted attributes.
std::string xmlEscape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

// Serialises the children without the element itself. Raw format adds no indentation or line
// breaks, which could otherwise show up as spaces inside SVG text.
std::string childrenXml(const pugi::xml_node& node) {
    std::ostringstream os;
    for (pugi::xml_node c : node.children()) c.print(os, "", pugi::format_raw);
    return os.str();
}

// Accepts exactly WxH with both sides in 1..4096. On false, w and h may already have been
// overwritten, so callers must not go on to use them.
bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        size_t a = 0, b = 0;
        w = std::stoi(s.substr(0, x), &a);
        h = std::stoi(s.substr(x + 1), &b);
        // stoi stops at the first character it cannot use, so the consumed lengths are compared
        // with the full parts. For "64x32px" the second part has 4 characters but b is 2, and the
        // size is rejected.
        return a == x && b == s.size() - x - 1 && w > 0 && h > 0 && w <= 4096 && h <= 4096;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Reads the frames in one pass and resolves like= in a second. The returned frames keep manifest
// order, which buildManifest relies on when it matches images, sizes and rectangles by index.
Manifest parseManifest(const std::string& path) {
    pugi::xml_document doc;
    // The extra flag keeps whitespace that is the sole content of an element, such as a <tspan>
    // holding one space; the default parse would drop it and change the drawing.
    pugi::xml_parse_result res =
        doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!res)
        throw std::runtime_error(path + ": " + res.description() + " at byte " + std::to_string(res.offset));
    pugi::xml_node root = doc.document_element();
    Manifest m;
    m.path = path;
    std::string rootName = root.name();
    if (rootName == "atlas") {
        m.name = root.attribute("name").as_string();
        if (m.name.empty()) throw std::runtime_error(path + ": <atlas> needs a name");
        // The name becomes the stem of the .png and .plist in the output folder, so a slash would
        // point into another folder.
        if (m.name.find('/') != std::string::npos)
            throw std::runtime_error(path + ": atlas name must be a plain file name");
        m.resident = root.attribute("resident").as_bool(false);
    } else if (rootName == "images") {
        m.standalone = true;
        m.name = fs::path(path).stem().string();
    } else {
        throw std::runtime_error(path + ": root element must be <atlas> or <images>");
    }
    // Frame names are the keys of the plist or the names of the PNG files, so a duplicate would
    // make two frames compete for one entry.
    std::set<std::string> names;
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        std::string tag = n.name();
        if (tag == "defs") {
            // Several <defs> elements may appear anywhere among the frames; their contents are
            // joined in document order and apply to all frames of the manifest.
            m.defs += childrenXml(n);
            continue;
        }
        if (tag != "frame" && tag != "image") throw std::runtime_error(path + ": unexpected <" + tag + ">");
        FrameSource f;
        f.name = n.attribute("name").as_string();
        if (f.name.empty() || f.name.find('/') != std::string::npos || f.name.find("..") != std::string::npos)
            throw std::runtime_error(path + ": a frame needs a plain file name");
        if (!names.insert(f.name).second)
            throw std::runtime_error(path + ": frame " + f.name + " defined twice");
        f.like = n.attribute("like").as_string();
        f.look = n.attribute("look").as_string();
        if (!f.look.empty() && f.look != "pressed" && f.look != "dim")
            throw std::runtime_error(path + ": frame " + f.name + ": unknown look '" + f.look + "'");
        f.bleed = n.attribute("bleed").as_int(0);
        std::string size = n.attribute("size").as_string();
        // A drawn frame must state its size. A like= frame may leave it out, in which case width
        // stays 0 as the sign for the second pass to take the size of its base. Children of a
        // like= frame are not read.
        if (f.like.empty()) {
            if (!parseSize(size, f.width, f.height))
                throw std::runtime_error(path + ": frame " + f.name + ": size must be WxH, got '" + size +
                                         "'");
            f.svg = childrenXml(n);
        } else if (!size.empty() && !parseSize(size, f.width, f.height)) {
            throw std::runtime_error(path + ": frame " + f.name + ": size must be WxH, got '" + size + "'");
        }
        if (f.bleed < 0 || (f.width > 0 && f.bleed > f.width))
            throw std::runtime_error(path + ": frame " + f.name + ": bleed must lie in 0.." +
                                     std::to_string(f.width));
        m.frames.push_back(std::move(f));
    }
    // Resolve like= after all frames are known so the order does not matter.
    for (FrameSource& f : m.frames) {
        if (f.like.empty()) continue;
        const FrameSource* base = nullptr;
        for (const FrameSource& g : m.frames)
            if (g.name == f.like) base = &g;
        // The base must be drawn itself. This rules out chains and cycles, including a frame that
        // names itself, so one pass settles all references whatever their order.
        if (!base || !base->like.empty())
            throw std::runtime_error(path + ": frame " + f.name + ": like='" + f.like +
                                     "' must name a drawn frame");
        // A like= frame with its own size keeps it. Since frameDocument uses that size for the
        // viewBox as well, the copied drawing is not scaled but shown through a smaller or larger
        // window.
        if (f.width == 0) {
            f.width = base->width;
            f.height = base->height;
        }
        f.svg = base->svg;
    }
    if (m.frames.empty()) throw std::runtime_error(path + ": no frames");
    return m;
}

// The result is 2 * columns wider and equally high. Each side is reflected just once, so columns
// must not exceed img.width.
Rgba mirrorSides(const Rgba& img, int columns) {
    if (columns <= 0) return img;
    Rgba out(img.width + 2 * columns, img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // The edge column itself is repeated. With width 4 and columns 2, the output columns
            // read from 1 0 0 1 2 3 3 2: x=0 gives -2 and then 1, x=6 gives 4 and then 2*4-1-4 =
            // 3.
            int from = x - columns;
            if (from < 0) from = -1 - from;
            if (from >= img.width) from = 2 * img.width - 1 - from;
            std::copy_n(img.at(from, y), 4, out.at(x, y));
        }
    return out;
}

// Width, height and viewBox agree, so one SVG unit is one pixel of the frame before bleed. The
// built-in filters, the shared defs and the manifest defs share one <defs>, so their ids must not
// collide.
std::string frameDocument(const Manifest& m, const FrameSource& f, const std::string& sharedDefs) {
    std::ostringstream os;
    os << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
       << f.width << "\" height=\"" << f.height << "\" viewBox=\"0 0 " << f.width << ' ' << f.height << "\">"
       << "<defs>"
       // Built-in looks for derived frames (pressed buttons, dimmed states).
       << "<filter id=\"hp-look-pressed\"><feColorMatrix type=\"matrix\" values=\"0.8 0 0 0 0  0 0.8 0 0 0  "
          "0 0 0.8 0 0  0 0 0 1 0\"/></filter>"
       << "<filter id=\"hp-look-dim\"><feColorMatrix type=\"saturate\" values=\"0.2\"/></filter>"
       << sharedDefs << m.defs << "</defs>";
    if (f.look == "pressed") {
        // Moving the centre to the origin before scaling shrinks the drawing towards its middle
        // instead of the top left corner: in a 100 wide frame, x=0 lands on 50 - 0.93*50 = 3.5.
        // The filter multiplies the colours by 0.8 and leaves alpha alone.
        double cx = f.width / 2.0, cy = f.height / 2.0;
        os << "<g filter=\"url(#hp-look-pressed)\" transform=\"translate(" << cx << ' ' << cy
           << ") scale(0.93) translate(" << -cx << ' ' << -cy << ")\">" << f.svg << "</g>";
    } else if (f.look == "dim") {
        os << "<g filter=\"url(#hp-look-dim)\" opacity=\"0.8\">" << f.svg << "</g>";
    } else {
        os << f.svg;
    }
    os << "</svg>";
    return os.str();
}

// Tries pages from the smallest area up and returns the first that holds everything. The returned
// rectangles have the original sizes without the gutter, in input order.
PackResult packRects(const std::vector<std::pair<int, int>>& sizes, int gutter, int maxSide) {
    // Candidate pages in order of area, then squarer first: deterministic.
    std::vector<std::pair<int, int>> pages;
    for (int w = 16; w <= maxSide; w *= 2)
        for (int h = 16; h <= maxSide; h *= 2) pages.push_back({w, h});
    // Equal areas need a full tie-break to keep the output repeatable. For area 1024 the order is
    // 32x32, 64x16, 16x64: squarer first, then the wide page before the tall one.
    std::stable_sort(pages.begin(), pages.end(), [](auto a, auto b) {
        long aa = long(a.first) * a.second, bb = long(b.first) * b.second;
        if (aa != bb) return aa < bb;
        return std::abs(a.first - a.second) < std::abs(b.first - b.second) ||
               (std::abs(a.first - a.second) == std::abs(b.first - b.second) && a.first > b.first);
    });
    // The summed area is a lower bound that skips hopeless pages cheaply. Two 30x30 frames with
    // gutter 2 need 2*32*32 = 2048, so the first page tried is 64x32, and they fit side by side.
    long need = 0;
    for (auto [w, h] : sizes) need += long(w + gutter) * (h + gutter);
    for (auto [pw, ph] : pages) {
        if (long(pw) * ph < need) continue;
        // The packer keeps pointers into this array, so it must live until packing is done. One
        // node per pixel of page width lets stb_rect_pack work without rounding widths up.
        std::vector<stbrp_node> nodes(static_cast<size_t>(pw));
        stbrp_context ctx;
        stbrp_init_target(&ctx, pw, ph, nodes.data(), pw);
        std::vector<stbrp_rect> rects(sizes.size());
        bool fits = true;
        for (size_t i = 0; i < sizes.size(); ++i) {
            rects[i].id = static_cast<int>(i);
            // The gutter is added at the right and bottom of each rectangle, which keeps
            // neighbours apart so that filtering at a frame's edge does not pick up the next
            // frame.
            rects[i].w = sizes[i].first + gutter;
            rects[i].h = sizes[i].second + gutter;
            if (rects[i].w > pw || rects[i].h > ph) fits = false;
        }
        if (!fits) continue;
        if (!stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) continue;
        PackResult r{pw, ph, {}};
        r.rects.resize(sizes.size());
        for (const stbrp_rect& s : rects) r.rects[s.id] = {s.x, s.y, sizes[s.id].first, sizes[s.id].second};
        return r;
    }
    throw std::runtime_error("frames do not fit into one " + std::to_string(maxSide) + "x" +
                             std::to_string(maxSide) + " page; make them smaller or split the atlas");
}

// Offsets give the place of the trimmed picture inside the untrimmed frame. Its trimmed width and
// height are not written because they equal the packed ones, and readAtlasPlist restores them from
// there.
std::string atlasPlist(const std::string& imageName, int width, int height,
                       const std::vector<PackedFrame>& frames) {
    std::ostringstream os;
    auto i = [&](const char* k, int v) { os << "<key>" << k << "</key><integer>" << v << "</integer>"; };
    os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
       << "<plist version=\"1.0\"><dict>\n  <key>frames</key><dict>\n";
    for (const PackedFrame& f : frames) {
        os << "    <key>" << xmlEscape(f.name) << "</key><dict>";
        i("x", f.packed.x);
        i("y", f.packed.y);
        i("width", f.packed.w);
        i("height", f.packed.h);
        i("offsetX", f.trimmed.x);
        i("offsetY", f.trimmed.y);
        i("sourceWidth", f.sourceWidth);
        i("sourceHeight", f.sourceHeight);
        os << "</dict>\n";
    }
    os << "  </dict>\n  <key>metadata</key><dict><key>image</key><string>" << xmlEscape(imageName)
       << "</string>";
    i("width", width);
    i("height", height);
    os << "</dict>\n</dict></plist>\n";
    return os.str();
}

// Throws for a file that does not parse and for a plist without frames and metadata; contactSheets
// uses that to tell an atlas from other plists. A missing number inside an entry reads as 0.
AtlasIndex readAtlasPlist(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) throw std::runtime_error("cannot parse " + path);
    pugi::xml_node top = doc.child("plist").child("dict");
    AtlasIndex idx;
    // A plist dict is a flat run of key and value siblings, so each value is the node right after
    // its key. This works because the default parse drops the whitespace between elements.
    auto readDict = [](pugi::xml_node dict) {
        std::map<std::string, pugi::xml_node> m;
        for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
            m[k.text().as_string()] = k.next_sibling();
        return m;
    };
    auto topMap = readDict(top);
    if (!topMap.count("frames") || !topMap.count("metadata"))
        throw std::runtime_error(path + ": not an atlas index");
    auto meta = readDict(topMap["metadata"]);
    idx.image = meta["image"].text().as_string();
    idx.width = meta["width"].text().as_int();
    idx.height = meta["height"].text().as_int();
    for (pugi::xml_node k = topMap["frames"].child("key"); k; k = k.next_sibling("key")) {
        auto f = readDict(k.next_sibling("dict"));
        PackedFrame p;
        p.name = k.text().as_string();
        p.packed = {f["x"].text().as_int(), f["y"].text().as_int(), f["width"].text().as_int(),
                    f["height"].text().as_int()};
        p.trimmed = {f["offsetX"].text().as_int(), f["offsetY"].text().as_int(), p.packed.w, p.packed.h};
        p.sourceWidth = f["sourceWidth"].text().as_int();
        p.sourceHeight = f["sourceHeight"].text().as_int();
        idx.frames.push_back(p);
    }
    return idx;
}

namespace {

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes the buffer, so a full disk shows up as an error here and not
    // as a cut-off file.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// The output folder must exist already. Nothing is written unless all frames of this manifest have
// rendered.
void buildManifest(const Manifest& m, const std::string& sharedDefs, const std::string& outDir, int jobs) {
    std::vector<Rgba> images(m.frames.size());
    std::atomic<size_t> next{0};
    std::mutex errMutex;
    std::string firstError;
    auto worker = [&] {
        // Each worker draws the next free index from the shared counter and writes just that slot
        // of images, so the slots need no lock. A slow frame holds up one thread while the others
        // carry on.
        for (size_t i; (i = next++) < m.frames.size();) {
            try {
                const FrameSource& f = m.frames[i];
                images[i] =
                    mirrorSides(renderSvg(frameDocument(m, f, sharedDefs), f.width, f.height), f.bleed);
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> lock(errMutex);
                if (firstError.empty()) firstError = m.path + ": frame " + m.frames[i].name + ": " + e.what();
            }
        }
    };
    std::vector<std::thread> pool;
    // The calling thread is a worker too, so jobs=4 starts three threads, and jobs of 1 or less
    // renders without any.
    for (int t = 1; t < std::max(1, jobs); ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    if (!firstError.empty()) throw std::runtime_error(firstError);

    if (m.standalone) {
        for (size_t i = 0; i < m.frames.size(); ++i)
            writePng((fs::path(outDir) / m.frames[i].name).string(), images[i]);
        return;
    }
    std::vector<PackedFrame> frames(m.frames.size());
    std::vector<Rgba> trimmed(m.frames.size());
    std::vector<std::pair<int, int>> sizes;
    for (size_t i = 0; i < m.frames.size(); ++i) {
        Rect r = opaqueBounds(images[i]);
        trimmed[i] = crop(images[i], r);
        frames[i].name = m.frames[i].name;
        frames[i].trimmed = r;
        // Taken from the image because mirrorSides has widened it: a 480 wide frame with bleed 40
        // is 560 wide here. Bleed does not touch the height, so that still comes from the
        // manifest.
        frames[i].sourceWidth = images[i].width;
        frames[i].sourceHeight = m.frames[i].height;
        sizes.push_back({r.w, r.h});
    }
    PackResult pack;
    try {
        pack = packRects(sizes, 2, 2048);
    } catch (const std::exception& e) {
        throw std::runtime_error(m.path + ": " + e.what());
    }
    Rgba page(pack.width, pack.height);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].packed = pack.rects[i];
        blit(page, trimmed[i], pack.rects[i].x, pack.rects[i].y);
    }
    writePng((fs::path(outDir) / (m.name + ".png")).string(), page);
    writeText(fs::path(outDir) / (m.name + ".plist"),
              atlasPlist(m.name + ".png", pack.width, pack.height, frames));
}

}  // namespace assetgen
