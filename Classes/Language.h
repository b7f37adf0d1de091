#pragma once
// The language the game shows its texts and pictures in. Chinese unless a
// host says otherwise before launch: texts come from "<code>_Language.plist",
// pictures with words from the "<code>/" folder of the assets when it has them.
#include <string>

class Language {
public:
    static constexpr const char* kChinese = "zh";
    static constexpr const char* kEnglish = "en";

    // "zh" or "en"; anything else is refused (false, nothing changes).
    static bool set(const std::string& code);
    static const std::string& current();
    static bool isChinese() { return current() == kChinese; }

    // The language of a BCP 47 tag or a locale name: "zh", "zh-Hans-CN",
    // "zh_TW.UTF-8" are Chinese, any other language English; "", "C" and
    // "POSIX" say nothing (Chinese).
    static std::string ofTag(const std::string& tag);

    // The language a host starts in: the --lang value when given ("zh" or
    // "en"), else the first of LC_ALL, LC_MESSAGES and LANG that is set and not
    // empty, read by ofTag. Null or empty values count as unset.
    static std::string choose(const std::string& option, const char* lcAll, const char* lcMessages,
                              const char* lang);
    // choose() with the process's environment.
    static std::string chooseFromEnvironment(const std::string& option);

    // The text table file of the current language.
    static std::string textTable();
    static std::string textTableOf(const std::string& code);
};
