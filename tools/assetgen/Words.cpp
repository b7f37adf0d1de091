/*
 * Finds CJK text in SVG drawings and replaces it from a table of translations. translateManifest
 * first asks hasWords which frames are concerned, then runs translateWords over the shared
 * definitions and those frames. Both parse the fragment with parseFragment and gather its text
 * nodes with collectTexts, so they agree on what counts as text. checkWordsInside then compares a
 * translated manifest with its original by rendering both and looking at how far the opaque pixels
 * reach.
 */
#include "Words.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "Raster.h"
#include "Text.h"

namespace assetgen {

namespace {

// Line breaks are trimmed as well, because text inside an SVG element may span several lines.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The encoding is checked first because codePoints throws on invalid UTF-8; such text simply
// counts as having no CJK.
bool hasCjk(const std::string& utf8) {
    if (!validUtf8(utf8)) return false;
    std::vector<char32_t> cps = codePoints(utf8);
    return std::any_of(cps.begin(), cps.end(), isCjk);
}

bool isTextElement(const pugi::xml_node& n) {
    return n.type() == pugi::node_element &&
           (std::strcmp(n.name(), "text") == 0 || std::strcmp(n.name(), "tspan") == 0);
}

// Every character-data node directly inside a <text> or <tspan>.
void collectTexts(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
    // Goes down through other elements too, but keeps character data only when its direct parent
    // is a text element. A tspan inside a text therefore gives a node of its own, in document
    // order, and is looked up in the table separately.
    for (pugi::xml_node c : node.children()) {
        if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && isTextElement(node))
            out.push_back(c);
        else if (c.type() == pugi::node_element)
            collectTexts(c, out);
    }
}

bool parseFragment(const std::string& svg, pugi::xml_document& doc) {
    // A fragment may hold several elements side by side, so it gets a single root to parse under.
    // The extra flag keeps whitespace that is an element's only content, such as a tspan holding
    // one space, which the default flags drop.
    std::string wrapped = "<g>" + svg + "</g>";
    return doc.load_buffer(wrapped.data(), wrapped.size(),
                           pugi::parse_default | pugi::parse_ws_pcdata_single);
}

// Turns each \s into a space and leaves other backslashes as they are. It has to run after
// trimming, or the spaces it makes would be lost.
std::string unescapeEnds(const std::string& raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 's') {
            out += ' ';
            ++i;
        } else {
            out += raw[i];
        }
    }
    return out;
}

}  // namespace

// The ranges take in kana, CJK punctuation and full-width forms besides the ideographs, so a lone
// U+3002 full stop needs a translation too. Hangul syllables, from U+AC00, lie outside.
bool isCjk(char32_t c) {
    return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xffef) ||
           (c >= 0x20000 && c <= 0x2fa1f);
}

WordTable parseWordTable(const std::string& name, const std::string& contents) {
    WordTable table;
    forEachAssignment(name, contents, "'original = translation'",
                      [&](const std::string& original, const std::string& right, const LineFailure& fail) {
                          std::string rest = right;
                          Words words;
                          // The last bar starts the size: "A|B | 12" draws "A|B" at 12. A
                          // translation containing a bar therefore needs a size after it, since
                          // "A|B" alone would take "B" as the size and fail.
                          if (size_t bar = rest.rfind('|'); bar != std::string::npos) {
                              std::string size = trim(rest.substr(bar + 1));
                              char* end = nullptr;
                              long v = std::strtol(size.c_str(), &end, 10);
                              // strtol stops at the first character it cannot use, so "12pt"
                              // leaves *end at 'p' and is refused. An empty size needs its own
                              // test, as *end is already the terminator there.
                              if (size.empty() || *end != '\0' || v < 4 || v > 400)
                                  fail("font size after '|' must be a whole number of points");
                              words.fontSize = static_cast<int>(v);
                              rest = trim(rest.substr(0, bar));
                          }
                          words.text = unescapeEnds(rest);
                          if (original.empty()) fail("nothing to translate before '='");
                          if (words.text.empty()) fail("no translation for '" + original + "'");
                          // emplace does not overwrite, so a repeated original is reported instead
                          // of replacing the earlier entry.
                          if (!table.emplace(original, words).second)
                              fail("'" + original + "' translated twice");
                      });
    return table;
}

bool hasWords(const std::string& svgFragment) {
    pugi::xml_document doc;
    // A fragment that does not parse counts as having no words; translateWords throws for the same
    // input.
    if (!parseFragment(svgFragment, doc)) return false;
    std::vector<pugi::xml_node> texts;
    collectTexts(doc.document_element(), texts);
    return std::any_of(texts.begin(), texts.end(), [](const pugi::xml_node& n) { return hasCjk(n.value()); });
}

std::string translateWords(const std::string& svgFragment, const WordTable& table, const std::string& where) {
    pugi::xml_document doc;
    if (!parseFragment(svgFragment, doc)) throw std::runtime_error(where + ": cannot parse the drawing");
    std::vector<pugi::xml_node> texts;
    collectTexts(doc.document_element(), texts);
    // Collects the gaps of the whole fragment, so one run reports them together.
    std::string missing;
    for (pugi::xml_node& n : texts) {
        std::string value = n.value();
        if (!hasCjk(value)) continue;
        std::string original = trim(value);
        auto it = table.find(original);
        if (it == table.end()) {
            missing += " \"" + original + "\"";
            continue;
        }
        // Keep the whitespace around the words: it may separate them from a tspan.
        size_t lead = value.find(original);
        // With "Go" as the translation, a CJK word with one space on each side becomes " Go ".
        n.set_value((value.substr(0, lead) + it->second.text + value.substr(lead + original.size())).c_str());
        if (it->second.fontSize > 0) {
            // The size goes on the enclosing text or tspan, so it also applies to nested tspans
            // that inherit their size.
            pugi::xml_node element = n.parent();
            pugi::xml_attribute size = element.attribute("font-size");
            if (!size) size = element.append_attribute("font-size");
            size.set_value(it->second.fontSize);
        }
    }
    if (!missing.empty()) throw std::runtime_error(where + ": no translation for" + missing);
    std::ostringstream os;
    // Prints the children of the added root, not the root itself. Raw format adds no indentation,
    // which could otherwise show up as spaces in the text.
    for (pugi::xml_node c : doc.document_element().children()) c.print(os, "", pugi::format_raw);
    return os.str();
}

bool translateManifest(const Manifest& m, const WordTable& table, Manifest& out) {
    // Words in the shared definitions make every frame count as having words, because a frame may
    // draw from them.
    const bool defsHaveWords = hasWords(m.defs);
    auto framesWords = [&](const FrameSource& f) { return defsHaveWords || hasWords(f.svg); };
    if (std::none_of(m.frames.begin(), m.frames.end(), framesWords)) return false;
    Manifest translated = m;
    if (defsHaveWords) translated.defs = translateWords(m.defs, table, m.path + ": <defs>");
    // Standalone images are files of their own: only those with words need another copy.
    if (m.standalone) std::erase_if(translated.frames, [&](const FrameSource& f) { return !framesWords(f); });
    for (FrameSource& f : translated.frames)
        if (hasWords(f.svg)) f.svg = translateWords(f.svg, table, m.path + ": frame " + f.name);
    // Assigned last, so out stays untouched when a translation throws.
    out = std::move(translated);
    return true;
}

void checkWordsInside(const Manifest& original, const Manifest& translated, const std::string& sharedDefs) {
    for (const FrameSource& t : translated.frames) {
        auto it = std::find_if(original.frames.begin(), original.frames.end(),
                               [&](const FrameSource& f) { return f.name == t.name; });
        // Rendering is skipped when neither the frame nor the definitions changed, since both
        // pictures would be the same.
        if (it == original.frames.end() || (it->svg == t.svg && original.defs == translated.defs)) continue;
        const int w = t.width, h = t.height;
        const Rect a = opaqueBounds(renderSvg(frameDocument(original, *it, sharedDefs), w, h));
        const Rect b = opaqueBounds(renderSvg(frameDocument(translated, t, sharedDefs), w, h));
        // Pixels outside the canvas are not rendered, so touching an edge is the sign of a cut.
        // With w = 100, an original ending at 90 and a translation ending at 100 fails on the
        // right; an original that already reached 100 passes. The order must match sides below.
        const bool reachesNew[] = {b.x == 0 && a.x > 0, b.y == 0 && a.y > 0, b.x + b.w == w && a.x + a.w < w,
                                   b.y + b.h == h && a.y + a.h < h};
        const char* sides[] = {"left", "top", "right", "bottom"};
        for (int i = 0; i < 4; ++i)
            if (reachesNew[i])
                throw std::runtime_error(translated.path + ": frame " + t.name +
                                         ": the translated words run past the " + sides[i] +
                                         " edge of the picture; shorten them or give a smaller | SIZE");
    }
}

}  // namespace assetgen
