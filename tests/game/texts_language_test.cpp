// The game in a second language: the language a host starts in, the English
// table against the Chinese one, the fallback, and the screens in English.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Language.h"
#include "Utils.h"
#include "engine/Engine.h"
#include "engine/render/TextRasterizer.h"
#include "framework_support.h"

namespace {

// The CJK characters of a UTF-8 text, as UTF-8 ("" when none).
std::string cjkIn(const std::string& s) {
    // Walks the text one character at a time, decoding each to its code point and keeping the
    // original bytes of those in the CJK ranges, so a failed check prints the characters it found.
    std::string found;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: below 0x80 is one byte, the bits 110 mean two, 1110
        // three, and what is left is taken as four. For example 0xE7 >> 4 is 14, so three bytes.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        // Removes the length bits from the lead byte, leaving the top bits of the code point.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        // Each following byte adds six bits. For the bytes E7 9C 8B: 7, then 0x1DC, then 0x770B.
        // The second bound stops at the end of a text that breaks off inside a character.
        for (size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3f);
        // Besides the ideographs, the ranges take in CJK punctuation and the full-width forms, so
        // a Chinese comma left in an English text is found too.
        bool cjk = (cp >= 0x2e80 && cp <= 0x9fff) || (cp >= 0xf900 && cp <= 0xfaff) ||
                   (cp >= 0xff00 && cp <= 0xffef);
        if (cjk) found += s.substr(i, len);
        i += len;
    }
    return found;
}

// The table comes from the autorelease pool, so the pointer is good only until the pool is
// drained; the tests do that as their last step. Callers check for null themselves.
eng::Dictionary* table(const std::string& file) {
    return eng::readPlistDictionary(std::string(HP_ASSET_DIR) + "/" + file);
}

// The option decides first. Without it the first variable that is set and not empty decides, in
// the order LC_ALL, LC_MESSAGES, LANG, and the later ones are not looked at. A value of C or POSIX
// names no language and gives Chinese; a name starting with zh in either case gives Chinese, and
// other languages give English.
TEST(Language, ChosenByTheOptionElseTheFirstLocaleVariableSet) {
    struct Case {
        const char* option;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expect;
    } cases[] = {
        {"", nullptr, nullptr, nullptr, "zh"},  // nothing says: as today
        {"", nullptr, nullptr, "C", "zh"},
        {"", nullptr, nullptr, "C.UTF-8", "zh"},
        {"", nullptr, nullptr, "POSIX", "zh"},
        {"", nullptr, nullptr, "en_US.UTF-8", "en"},
        {"", nullptr, nullptr, "fr_FR.UTF-8", "en"},
        {"", nullptr, nullptr, "de_DE@euro", "en"},
        {"", nullptr, nullptr, "zh_CN.UTF-8", "zh"},
        {"", nullptr, nullptr, "zh_TW", "zh"},
        {"", nullptr, nullptr, "ZH_cn", "zh"},
        {"", "", "", "en_GB.UTF-8", "en"},                    // empty counts as unset
        {"", "en_GB.UTF-8", nullptr, "zh_CN.UTF-8", "en"},    // LC_ALL first
        {"", nullptr, "zh_CN.UTF-8", "en_US.UTF-8", "zh"},    // then LC_MESSAGES
        {"", "C", nullptr, "en_US.UTF-8", "zh"},              // LC_ALL=C overrides LANG, and says nothing
        {"zh", "en_US.UTF-8", nullptr, "en_US.UTF-8", "zh"},  // the option wins
        {"en", nullptr, nullptr, "zh_CN.UTF-8", "en"},
    };
    // The variables are passed in as arguments, so the test need not touch the process's
    // environment. Null ones are printed as "unset", because streaming a null char pointer is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(Language::choose(c.option, c.lcAll, c.lcMessages, c.lang), c.expect)
            << "option '" << c.option << "' LC_ALL " << (c.lcAll ? c.lcAll : "unset") << " LC_MESSAGES "
            << (c.lcMessages ? c.lcMessages : "unset") << " LANG " << (c.lang ? c.lang : "unset");

    // The Java host's BCP 47 tags.
    for (const char* tag : {"zh", "zh-CN", "zh-Hans-CN", "zh-TW", ""})
        EXPECT_EQ(Language::ofTag(tag), "zh") << tag;
    // Languages without a table of their own get English, while the empty tag above gives Chinese.
    for (const char* tag : {"en", "en-US", "ja-JP", "fr"}) EXPECT_EQ(Language::ofTag(tag), "en") << tag;
    // A language without a table is refused and the current one is kept, which is Chinese at this
    // point.
    EXPECT_FALSE(Language::set("fr"));
    EXPECT_EQ(Language::current(), "zh");
}

TEST(EnglishTexts, EveryChineseKeyHasANonEmptyEnglishTextWithoutChinese) {
    eng::Dictionary* zh = table("zh_Language.plist");
    eng::Dictionary* en = table("en_Language.plist");
    ASSERT_NE(zh, nullptr);
    ASSERT_NE(en, nullptr);
    int checked = 0;
    // The Chinese table leads, so the check runs one way: keys found only in the English table are
    // not looked at.
    for (auto& [section, value] : *zh) {
        auto* chinese = dynamic_cast<eng::Dictionary*>(value.get());
        ASSERT_NE(chinese, nullptr) << section;
        eng::Dictionary* english = en->dictionaryForKey(section);
        if (!english) {
            // A recorded failure and a continue, not an ASSERT, so that one run lists every
            // missing section and key.
            ADD_FAILURE() << "no English section " << section;
            continue;
        }
        for (auto& [key, text] : *chinese) {
            const eng::String* translated = english->stringForKey(key);
            if (!translated) {
                ADD_FAILURE() << "no English text for " << section << "," << key;
                continue;
            }
            EXPECT_FALSE(translated->getString().empty()) << section << "," << key;
            EXPECT_EQ(cjkIn(translated->getString()), "")
                << section << "," << key << ": " << translated->getString();
            ++checked;
        }
    }
    // Guards against a table that loads but is nearly empty, which would pass the loop without
    // checking anything.
    EXPECT_GT(checked, 100);
    eng::AutoreleasePool::shared().drain();
}

// Labels the levels draw without a box (speech lines, captions) stay inside
// what they are drawn over: the plate, the subtitle bar, the screen.
TEST(EnglishTexts, LabelsWithoutABoxFitWhatTheyAreDrawnOver) {
    // Each row names a section, the beginning of the keys it covers, the font size the level uses
    // and the widest drawing allowed in points. The first row allows 258 on a sign 260 wide, which
    // leaves a point on each side.
    struct Label {
        const char* section;
        const char* keyPrefix;
        float fontSize;
        int maxWidth;
    } labels[] = {
        {"Level_1", "chances", 40, 258},    // on its sign, 260 wide
        {"Level_13", "text_1", 40, 800},    // right of centre, inside the screen
        {"Level_17", "talk_", 35, 900},     // under the table
        {"Level_21", "caption", 50, 1200},  // over the whole screen
        {"Level_23", "warning", 36, 900},   // over the table
        {"Level_24", "talk_", 35, 880},     // in the subtitle bar
    };
    for (const char* file : {"zh_Language.plist", "en_Language.plist"}) {
        eng::Dictionary* texts = table(file);
        ASSERT_NE(texts, nullptr) << file;
        // No box width is set, unlike for texts laid out in a box, so the picture's width is that
        // of the text as the level draws it.
        eng::TextStyle style;
        style.fontPath = std::string(HP_ASSET_DIR) + "/fzktjt.ttf";
        int checked = 0;
        for (const Label& label : labels) {
            eng::Dictionary* section = texts->dictionaryForKey(label.section);
            ASSERT_NE(section, nullptr) << file << " " << label.section;
            style.pixelSize = label.fontSize;
            for (auto& [key, value] : *section) {
                auto* text = dynamic_cast<const eng::String*>(value.get());
                // rfind from position 0 can match only at the very beginning, so this tests for
                // the prefix. Other texts of the section, such as its tips, are skipped because
                // they are shown in boxes.
                if (key.rfind(label.keyPrefix, 0) != 0 || !text) continue;
                int width = eng::TextRasterizer::shared().render(text->getString(), style).image.width;
                EXPECT_LE(width, label.maxWidth) << file << " " << label.section << "," << key
                                                 << ": "
                                                    " << text->getString() << "
                                                    "";
                ++checked;
            }
        }
        // A renamed key would match no prefix and go unchecked in silence; the minimum count makes
        // that show.
        EXPECT_GE(checked, 18) << file;
    }
    eng::AutoreleasePool::shared().drain();
}

// Runs the game on a folder of its own with tiny tables, so the fallback can be tested without
// taking a text out of the real English table.
class LanguageTest : public FrameworkTest {
protected:
    // The sink goes first: it refers to a vector local to the test, and a failed ASSERT leaves the
    // test before its own reset of the sink. The language is shared by the whole process, so it is
    // put back for the tests that follow.
    void TearDown() override {
        eng::setLogSink(nullptr);
        Language::set(Language::kChinese);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // A game over two small tables: the English one lacks Level_14,prompt_1.
    void startWithTables() {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir_ = std::filesystem::temp_directory_path() / ("hp-lang-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the game starts and reads it.
        std::ofstream(dir_ / "zh_Language.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Level_14</key><dict><key>strategy_1</key><string>先点沙漏</string><key>prompt_1</key><string>看看沙漏</string></dict>
</dict></plist>)";
        std::ofstream(dir_ / "en_Language.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Level_14</key><dict><key>strategy_1</key><string>Tap the hourglass first</string></dict>
</dict></plist>)";
        hp::DriverOptions options;
        options.assetDir = dir_.string();
        options.language = "en";
        start(options);
    }

    // Stays empty until startWithTables() has run, and then TearDown() removes nothing.
    std::filesystem::path dir_;
};

// The lookup goes by key, not by table: within one section the first text comes from the English
// table and the second from the Chinese one. Only the second is logged, with its section and key.
TEST_F(LanguageTest, AKeyMissingInEnglishShowsTheChineseTextAndLogsIt) {
    startWithTables();
    std::vector<std::string> logs;
    eng::setLogSink([&](eng::LogLevel, const std::string& line) { logs.push_back(line); });
    EXPECT_EQ(Utils::getString("Level_14", "strategy_1"), "Tap the hourglass first");
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(Utils::getString("Level_14", "prompt_1"), "看看沙漏");
    ASSERT_FALSE(logs.empty());
    EXPECT_NE(logs.back().find("Level_14,prompt_1"), std::string::npos) << logs.back();
    eng::setLogSink(nullptr);

    // Switching takes effect on the next lookup, with no restart: the key that gave English above
    // now gives Chinese.
    Language::set(Language::kChinese);
    EXPECT_EQ(Utils::getString("Level_14", "strategy_1"), "先点沙漏");
}

// Menus and dialogs in English: through the real input path, with the tree
// and the message boxes the driver records.
class EnglishScreensTest : public FrameworkTest {
protected:
    // The old driver is destroyed first. Assigning the new one alone would build it while the old
    // one was still alive, and both would use the same shared engine objects.
    void SetUp() override {
        hp::DriverOptions options;
        options.language = "en";
        driver.reset();
        options.render = false;
        driver = std::make_unique<hp::GameDriver>(options);
    }
    void TearDown() override { Language::set(Language::kChinese); }

    void tap(float x, float y) { driver->tap(eng::Vec2(x, y)); }
    // Adds up over all calls, so the test can tell at its end that boxes did appear and were
    // checked.
    int messageBoxes = 0;
    // A screen's words are in two places: the node tree for what the game draws, and the driver's
    // events for the message boxes that the host shows.
    void expectNoChinese(const std::string& where) {
        EXPECT_EQ(cjkIn(driver->treeJson()), "") << where;
        for (const hp::DriverEvent& e : driver->takeEvents()) {
            if (e.json.find("\"messageBox\"") == std::string::npos) continue;
            EXPECT_EQ(cjkIn(e.json), "") << where << ": " << e.json;
            ++messageBoxes;
        }
    }
};

TEST_F(EnglishScreensTest, MenusAndDialogsShowNoChinese) {
    // Pictures with words come from the English folder, the others are shared.
    const std::string assets = HP_ASSET_DIR;
    // The same lookup gives different folders: a picture with an English version is found under
    // en, and one without falls through to the shared folder.
    EXPECT_EQ(eng::FileUtils::shared().fullPathForFilename("UIResoure.plist"),
              assets + "/en/UIResoure.plist");
    EXPECT_EQ(eng::FileUtils::shared().fullPathForFilename("level_image.plist"),
              assets + "/level_image.plist");

    driver->wait(7.5);
    expectNoChinese("main menu");
    tap(994, 265);  // about
    driver->wait(1);
    expectNoChinese("about");
    tap(898, 465);  // back
    driver->wait(1);
    tap(670, 160);  // play
    driver->wait(1.5);
    expectNoChinese("selector");
    // A pull of 400 points to the left, from 120 to -280, which turns the selector to its second
    // page.
    driver->drag(eng::Vec2(120, 470), eng::Vec2(-280, 470));
    driver->wait(1.5);
    expectNoChinese("selector, second page");

    driver->gotoTag(1);
    driver->wait(1);
    tap(230, 592);  // a tip
    driver->wait(0.5);
    expectNoChinese("level with its tip");
    tap(1270, 585);  // pause
    driver->wait(0.5);
    expectNoChinese("pause dialog");
    // Closes the pause dialog, which would otherwise swallow the tap on the walkthrough button.
    tap(865, 465);
    driver->wait(0.5);
    tap(450, 590);  // walkthrough
    driver->wait(0.5);
    expectNoChinese("walkthrough dialog");
    tap(544, 198);  // use one
    driver->wait(1);
    expectNoChinese("walkthrough text");
    // Two presses on the same spot, because the walkthrough text was opened from the walkthrough
    // dialog and both must be gone before the share button can be reached.
    tap(885, 475);
    driver->wait(0.3);
    tap(885, 475);
    driver->wait(0.5);
    tap(1275, 58);  // share
    driver->wait(1);
    expectNoChinese("share layer");

    driver->gotoTag(2);
    driver->wait(1);
    // With no walkthroughs left and no coins to buy one, the button has to answer with a message
    // box.
    config()->setStrategyLeft(0);
    config()->setScore(0);
    tap(450, 590);
    driver->wait(0.5);
    tap(544, 198);  // none left: a message box
    driver->wait(0.5);
    expectNoChinese("no walkthrough left");
    // Going to the level again gives a fresh one, without the dialog left open above.
    driver->gotoTag(2);
    driver->wait(1);
    for (int i = 0; i < 4; ++i) {
        tap(230, 592);  // tips until the coins run out
        driver->wait(0.5);
    }
    expectNoChinese("tips without coins");
    // One box at least from the empty walkthrough and one from the tips. Without this the test
    // would also pass if no box had come up at all.
    EXPECT_GE(messageBoxes, 2);

    driver->gotoTag(1);
    driver->wait(1);
    // Two taps on this spot lose level 1, and the wait gives the lost dialog time to appear.
    tap(678, 279);
    tap(678, 279);
    driver->wait(3);
    expectNoChinese("lost dialog");
    driver->gotoTag(1);
    // Level 1 is won by tilting the device, so an accelerometer reading is sent in place of a tap.
    // The long wait covers the time until the won dialog is up.
    driver->accel(0, 1, 0);
    driver->wait(8);
    expectNoChinese("won dialog");
}

}  // namespace
