#pragma once
// Text sections ("key = value" files) and the text table they make.
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

struct TextSection {
    std::string name;                                          // e.g. "Common", "Level_14"
    std::vector<std::pair<std::string, std::string>> entries;  // in file order, values unescaped
};

// Parses the contents of one section file. Lines: "key = value", blank, or
// "# comment". In values "\n" is a line break and "\\" a backslash. Throws
// with the line number on bad syntax, a duplicate key or invalid UTF-8.
TextSection parseTextSection(const std::string& name, const std::string& contents);

std::string textTablePlist(const std::vector<TextSection>& sections);

// Every distinct code point used in the values, in ascending order.
std::vector<char32_t> codePoints(const std::string& utf8);

bool validUtf8(const std::string& s);
std::string encodeUtf8(char32_t c);

}  // namespace assetgen
