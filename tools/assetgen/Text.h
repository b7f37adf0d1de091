#pragma once
// Text sections ("key = value" files) and the text table they make.
#include <functional>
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

// Reads a UTF-8 file of "left = right" lines (an optional byte order mark;
// blank lines and "# comment" lines skipped) and calls `line` with both sides
// trimmed. Whatever `fail` is given throws with the file's name and the line's
// number; so does a line without '=' ("expected " + `shape`).
using LineFailure = std::function<void(const std::string& why)>;
void forEachAssignment(const std::string& name, const std::string& contents, const std::string& shape,
                       const std::function<void(const std::string& left, const std::string& right,
                                                const LineFailure& fail)>& line);

bool validUtf8(const std::string& s);
std::string encodeUtf8(char32_t c);

}  // namespace assetgen
