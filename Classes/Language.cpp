/*
 * Holds the current language code and works out which one to start in. choose and ofTag only
 * compute a code; set makes it take effect, for the text table name and the picture folder
 * together.
 */
#include "Language.h"

#include <cctype>
#include <cstdlib>

#include "engine/platform/FileUtils.h"

namespace {

std::string& currentCode() {
    static std::string code = Language::kChinese;
    return code;
}

// The encoding and modifier are cut off first, so "C.UTF-8" counts as "C".
bool saysNothing(const std::string& tag) {
    std::string base = tag.substr(0, tag.find_first_of(".@"));
    return base.empty() || base == "C" || base == "POSIX";
}

}  // namespace

bool Language::set(const std::string& code) {
    if (code != kChinese && code != kEnglish) return false;
    currentCode() = code;
    // Pictures with words have their own copies per language; the others are shared.
    eng::FileUtils::shared().setVariantFolder(code == kChinese ? "" : code);
    return true;
}

const std::string& Language::current() {
    return currentCode();
}

std::string Language::ofTag(const std::string& tag) {
    if (saysNothing(tag)) return kChinese;
    std::string primary;
    // Only the part before the first separator counts: "zh_TW.UTF-8" stops at the underscore and
    // leaves "zh".
    for (char c : tag) {
        if (c == '-' || c == '_' || c == '.' || c == '@') break;
        primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return primary == "zh" ? kChinese : kEnglish;
}

std::string Language::choose(const std::string& option, const char* lcAll, const char* lcMessages,
                             const char* lang) {
    // The option is returned unchecked; set is what refuses an unknown code.
    if (!option.empty()) return option;
    // The first non-empty value decides even if it names no language: LC_ALL=C gives Chinese
    // although LANG is en_US.
    for (const char* value : {lcAll, lcMessages, lang})
        if (value && *value) return ofTag(value);
    return kChinese;
}

std::string Language::chooseFromEnvironment(const std::string& option) {
    return choose(option, std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string Language::textTable() {
    return textTableOf(current());
}

std::string Language::textTableOf(const std::string& code) {
    return code + "_Language.plist";
}
