#pragma once
// Words drawn into pictures, in a language other than the pictures' own: a
// table from the words as the SVG has them to the words to draw instead, so
// one drawing serves every language.
#include <map>
#include <string>

#include "Atlas.h"

namespace assetgen {

struct Words {
    std::string text;  // what to draw instead
    int fontSize = 0;  // the text element's font size instead of its own; 0 keeps it
};

// The original words (as in the SVG, trimmed) to their translation.
using WordTable = std::map<std::string, Words>;

// One "original = translation" per line, "| SIZE" after the translation to
// draw it at another font size; blank lines and "# comment" lines are
// ignored, "\s" keeps a space at an end. Throws with the line number.
WordTable parseWordTable(const std::string& name, const std::string& contents);

// Whether some text of the SVG fragment carries CJK letters (a picture that
// has to be drawn again per language).
bool hasWords(const std::string& svgFragment);

// The fragment with each text in CJK replaced by its translation; throws
// naming `where` and every text the table lacks.
std::string translateWords(const std::string& svgFragment, const WordTable& table, const std::string& where);

// Fills out with the manifest, every frame translated; false (out untouched)
// when no frame has words: its pictures are then shared by every language.
bool translateManifest(const Manifest& m, const WordTable& table, Manifest& out);

// Throws when a translated frame reaches an edge of its canvas that the
// original does not: its words run past the picture and would be cut.
void checkWordsInside(const Manifest& original, const Manifest& translated, const std::string& sharedDefs);

bool isCjk(char32_t c);

}  // namespace assetgen
