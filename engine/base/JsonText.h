#pragma once
// Text as a JSON string: quotes, backslashes and control characters escaped,
// and bytes that are not well-formed UTF-8 replaced by U+FFFD, so whatever the
// text holds the result is one valid JSON string.
#include <string>
#include <string_view>

namespace eng {

// With the surrounding quotes.
std::string jsonQuoted(std::string_view text);
// Without them: the inside of a JSON string.
std::string jsonEscaped(std::string_view text);

}  // namespace eng
