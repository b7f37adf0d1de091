/*
 * Reads "left = right" text files and turns their sections into one property list.
 * forEachAssignment does the shared work: it drops a byte order mark, checks the encoding, splits
 * the lines and hands both sides to a callback, along with a function that throws with the current
 * line number. parseTextSection supplies such a callback, adding the key rules and escapes, and
 * textTablePlist writes the parsed sections out. validUtf8 and codePoints both walk a string
 * through decodeOne; encodeUtf8 goes the other way.
 */
#include "Text.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

#include "Atlas.h"

namespace assetgen {

namespace {

// Carriage returns count as blanks because std::getline leaves them on the lines of a CRLF file.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Compares plain ASCII ranges, so the locale has no say in what a letter is.
bool validKey(const std::string& k) {
    if (k.empty()) return false;
    return std::all_of(k.begin(), k.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

// Decodes one UTF-8 sequence at s[i]; returns false on malformed input.
bool decodeOne(const std::string& s, size_t& i, char32_t& out) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 0xE4 >> 4 is 14, so three bytes. A
    // continuation byte (0x80 to 0xBF) cannot start a sequence and gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d >> 6) != 2) return false;
        cp = (cp << 6) | (d & 0x3f);
    }
    // Smallest code point that needs each length, indexed by len. It refuses overlong forms: C0 80
    // decodes to 0, which is below 0x80. Surrogates and values above U+10FFFF are refused too.
    static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    // i and out change only on success, so after a failure i still stands at the start of the bad
    // sequence.
    i += len;
    out = cp;
    return true;
}

}  // namespace

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        if (!decodeOne(s, i, cp)) return false;
    }
    return true;
}

// The first byte carries the length marker and the top bits, each later byte six more: U+4E2D
// becomes E4 B8 AD.
std::string encodeUtf8(char32_t c) {
    std::string o;
    if (c < 0x80) {
        o += static_cast<char>(c);
    } else if (c < 0x800) {
        o += static_cast<char>(0xc0 | (c >> 6));
        o += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        o += static_cast<char>(0xe0 | (c >> 12));
        o += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        o += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        o += static_cast<char>(0xf0 | (c >> 18));
        o += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        o += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        o += static_cast<char>(0x80 | (c & 0x3f));
    }
    return o;
}

std::vector<char32_t> codePoints(const std::string& s) {
    // The set both removes duplicates and gives the ascending order.
    std::set<char32_t> seen;
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        if (!decodeOne(s, i, cp)) throw std::runtime_error("invalid UTF-8");
        seen.insert(cp);
    }
    return {seen.begin(), seen.end()};
}

void forEachAssignment(const std::string& name, const std::string& contents, const std::string& shape,
                       const std::function<void(const std::string& left, const std::string& right,
                                                const LineFailure& fail)>& line) {
    std::string text = contents;
    // The mark is itself valid UTF-8, so if left in place it would become part of the first line's
    // key.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    if (!validUtf8(text)) throw std::runtime_error(name + ": file is not valid UTF-8");
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Holds lineNo by reference, so one function object reports whichever line is being read.
    const LineFailure fail = [&](const std::string& why) {
        throw std::runtime_error(name + ":" + std::to_string(lineNo) + ": " + why);
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string t = trim(raw);
        // A '#' counts only as the first character of the trimmed line; further on it belongs to
        // the value.
        if (t.empty() || t[0] == '#') continue;
        // Splits at the first '=', so "a = b = c" gives "a" and "b = c".
        size_t eq = t.find('=');
        if (eq == std::string::npos) fail("expected " + shape);
        line(trim(t.substr(0, eq)), trim(t.substr(eq + 1)), fail);
    }
}

TextSection parseTextSection(const std::string& name, const std::string& contents) {
    if (!validKey(name) || name.find('.') != std::string::npos)
        throw std::runtime_error("section name '" + name + "' must be letters, digits and underscores");
    TextSection sec{name, {}};
    std::set<std::string> keys;
    forEachAssignment(name, contents, "'key = value'",
                      [&](const std::string& key, const std::string& raw, const LineFailure& fail) {
                          if (!validKey(key)) fail("bad key '" + key + "' (letters, digits, _ - . only)");
                          // The set only detects repeats; sec.entries keeps the file order.
                          if (!keys.insert(key).second) fail("key '" + key + "' defined twice");
                          std::string value;
                          // Going byte by byte is enough, since no byte of a multi-byte UTF-8
                          // sequence equals a backslash. The value was trimmed earlier, so a space
                          // written as \s at either end survives.
                          for (size_t i = 0; i < raw.size(); ++i) {
                              if (raw[i] != '\\') {
                                  value += raw[i];
                                  continue;
                              }
                              if (i + 1 >= raw.size()) fail("lone backslash at the end of the value");
                              char e = raw[++i];
                              if (e == 'n')
                                  value += '\n';
                              else if (e == '\\')
                                  value += '\\';
                              else if (e == 's')
                                  value += ' ';  // keeps a leading or trailing space
                              else
                                  fail(std::string("unknown escape \\") + e);
                          }
                          sec.entries.emplace_back(key, value);
                      });
    return sec;
}

std::string textTablePlist(const std::vector<TextSection>& sections) {
    std::ostringstream os;
    os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
       << "<plist version=\"1.0\">\n<dict>\n";
    for (const TextSection& s : sections) {
        os << "  <key>" << xmlEscape(s.name) << "</key>\n  <dict>\n";
        for (const auto& [k, v] : s.entries)
            os << "    <key>" << xmlEscape(k) << "</key>\n    <string>" << xmlEscape(v) << "</string>\n";
        os << "  </dict>\n";
    }
    os << "</dict>\n</plist>\n";
    return os.str();
}

}  // namespace assetgen
