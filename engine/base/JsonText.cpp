/*
 * Builds a JSON string literal in one pass over the bytes: ASCII is copied or escaped, and a
 * multi-byte UTF-8 sequence is copied whole once its bytes have been checked. The quoted form does
 * all the work, and the unquoted form only trims it.
 */
#include "engine/base/JsonText.h"

#include <cstdio>

namespace eng {

std::string jsonQuoted(std::string_view s) {
    std::string out = "\"";
    size_t i = 0;
    // True when byte k exists and has the form 10xxxxxx. The bounds check lets the tests below
    // look ahead near the end of the text.
    auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        char buf[8];
                        std::snprintf(buf, sizeof buf, "\\u%04x", c);
                        out += buf;
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        // Well-formed UTF-8 only: no overlongs, surrogates or values past U+10FFFF.
        size_t len = 0;
        // The 0 used at the end of the text can't be taken for a real second byte, since cont(i +
        // 1) fails there first.
        unsigned char c1 = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (c >= 0xC2 && c <= 0xDF && cont(i + 1))
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2) && !(c == 0xE0 && c1 < 0xA0) &&
                 !(c == 0xED && c1 >= 0xA0))
            len = 3;
        else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3) &&
                 !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90))
            len = 4;
        if (len) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            // Only one byte is skipped, so a valid sequence right after a bad byte is still found.
            // The cut-off pair E2 82 gives two replacement characters.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
    return out;
}

std::string jsonEscaped(std::string_view text) {
    std::string quoted = jsonQuoted(text);
    // The quoted text holds at least its two quotes, so empty input gives an empty result.
    return quoted.substr(1, quoted.size() - 2);
}

}  // namespace eng
