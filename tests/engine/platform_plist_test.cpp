/*
 * Checks the plist reader on both of its paths: readPlistDictionary, which finds a file through
 * the search paths, wants a dict at the root and logs its failures, and parsePlist, which takes a
 * buffer and accepts other roots. The tests write small documents, parse them and walk the
 * resulting tree or search the error text. Results come back as raw pointers owned by the
 * autorelease pool, so they are used before the pool is drained at the end of a test.
 */
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Plist.h"
#include "platform_test_support.h"

using namespace eng;
using testsupport::LogCapture;
using testsupport::TempDir;
using testsupport::writeText;

namespace {

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// Lets a caller leave out the error by sending it to a local string, so parsePlist gets a valid
// pointer either way.
Ref* parse(const std::string& text, std::string* error = nullptr) {
    std::string ignored;
    return parsePlist(text.data(), text.size(), error ? error : &ignored);
}

class PlistTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = FileUtils::shared().getSearchPaths();
        FileUtils::shared().setSearchPaths({dir.path()});
    }
    void TearDown() override {
        FileUtils::shared().setSearchPaths(saved);
        AutoreleasePool::shared().drain();
    }
    TempDir dir;
    std::vector<std::string> saved;
};

TEST_F(PlistTest, ReadsNestedDictionariesAndArraysWithEveryValueType) {
    writeText(dir.file("zh_Language.plist"), plist(R"(<dict>
  <key>Common</key>
  <dict>
    <key>skip_coin_msg</key><string>coins &lt;100&gt; &amp; more</string>
    <key>empty</key><string/>
    <key>spaces</key><string>  two  </string>
  </dict>
  <key>frames</key>
  <array>
    <dict><key>name</key><string>a.png</string><key>rotated</key><true/></dict>
    <array><integer>-12</integer><real>2.5</real><false/></array>
    <date>2013-05-01T10:00:00Z</date>
    <data>
      AAEC
      AwQ=
    </data>
  </array>
  <key>big</key><integer>9000000000</integer>
</dict>)"));

    // Starts with old text to show that a successful read clears the error.
    std::string error = "stale";
    Dictionary* root = readPlistDictionary("zh_Language.plist", &error);
    ASSERT_NE(root, nullptr) << error;
    EXPECT_EQ(error, "");
    // The three keys at the root are Common, frames and big; nested keys are not counted.
    EXPECT_EQ(root->count(), 3u);

    Dictionary* common = root->dictionaryForKey("Common");
    ASSERT_NE(common, nullptr);
    // The entities are decoded: &lt;100&gt; &amp; becomes <100> &.
    EXPECT_EQ(common->stringForKey("skip_coin_msg")->getString(), "coins <100> & more");
    EXPECT_EQ(common->stringForKey("empty")->getString(), "");
    // Spaces inside a string are part of the value and must not be trimmed.
    EXPECT_EQ(common->stringForKey("spaces")->getString(), "  two  ");

    Array* frames = root->arrayForKey("frames");
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->count(), 4u);
    auto* first = dynamic_cast<Dictionary*>(frames->objectAtIndex(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->stringForKey("name")->getString(), "a.png");
    EXPECT_TRUE(dynamic_cast<Bool*>(first->objectForKey("rotated"))->getValue());
    auto* inner = dynamic_cast<Array*>(frames->objectAtIndex(1));
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->count(), 3u);
    EXPECT_EQ(dynamic_cast<Integer*>(inner->objectAtIndex(0))->getValue(), -12);
    EXPECT_DOUBLE_EQ(dynamic_cast<Double*>(inner->objectAtIndex(1))->getValue(), 2.5);
    EXPECT_FALSE(dynamic_cast<Bool*>(inner->objectAtIndex(2))->getValue());
    // A date has no type of its own here: it arrives as a String with the text unchanged.
    EXPECT_EQ(dynamic_cast<String*>(frames->objectAtIndex(2))->getString(), "2013-05-01T10:00:00Z");
    // Data also stays text: the base64 is not decoded, only the line breaks and indentation are
    // taken out, so "AAEC" and "AwQ=" join into one string.
    EXPECT_EQ(dynamic_cast<String*>(frames->objectAtIndex(3))->getString(), "AAECAwQ=");
    // 9000000000 does not fit in 32 bits, so this fails if integers are cut to that size on the
    // way.
    EXPECT_EQ(root->numberForKey("big"), 9000000000.0);
}

TEST_F(PlistTest, MalformedFilesGiveAnErrorNamingTheFileAndTheProblem) {
    struct Case {
        const char* what;
        // Holds its length, so the binary row can contain a zero byte: 8 characters of "bplist00"
        // and 3 more bytes make 11. Built from a plain C string it would end at the zero.
        std::string text;
        // Only a fragment of the message, so the rest of the wording can change. The "two keys"
        // row shows that the key left without a value is the one named: a, not b.
        const char* problem;
    } cases[] = {
        {"unclosed", plist("<dict><key>a</key><string>x</string>"), "not well-formed"},
        {"key without value", plist("<dict><key>a</key></dict>"), "key 'a' has no value"},
        {"two keys", plist("<dict><key>a</key><key>b</key><string/></dict>"), "key 'a' has no value"},
        {"value without key", plist("<dict><string>x</string></dict>"), "without a <key>"},
        {"bad integer", plist("<dict><key>n</key><integer>12abc</integer></dict>"), "bad integer '12abc'"},
        {"integer overflow", plist("<dict><key>n</key><integer>99999999999999999999</integer></dict>"),
         "bad integer"},
        {"bad real", plist("<dict><key>n</key><real></real></dict>"), "bad real"},
        {"unknown element", plist("<dict><key>n</key><float>1</float></dict>"), "unknown element <float>"},
        {"element inside a string", plist("<dict><key>n</key><string>a<b/></string></dict>"),
         "holds an element"},
        {"stray text", plist("<dict>hello<key>n</key><true/></dict>"), "stray text"},
        {"root not a dict", plist("<array/>"), "root is not a dict"},
        {"two roots", plist("<dict/><dict/>"), "more than one value"},
        {"empty plist", plist(""), "empty <plist>"},
        {"binary junk", std::string("bplist00\x00\x01\xff", 11), "not well-formed"},
        {"empty file", "", "empty input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round overwrites the same file, so an answer remembered by name would make the
        // later rows fail.
        writeText(dir.file("Level_14.plist"), c.text);
        LogCapture log;
        std::string error;
        EXPECT_EQ(readPlistDictionary("Level_14.plist", &error), nullptr);
        EXPECT_NE(error.find("Level_14.plist"), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        // The failure has to reach the log as well as the error string, for callers that do not
        // look at the string.
        EXPECT_TRUE(log.hasError("Level_14.plist"));
    }
}

TEST_F(PlistTest, ErrorsCarryTheLineAndMissingFilesAreReported) {
    writeText(dir.file("lines.plist"), plist("<dict>\n<key>a</key>\n<integer>x</integer>\n</dict>"));
    std::string error;
    EXPECT_EQ(readPlistDictionary("lines.plist", &error), nullptr);
    EXPECT_NE(error.find("line 6"), std::string::npos) << error;

    LogCapture log;
    EXPECT_EQ(readPlistDictionary("nowhere.plist", &error), nullptr);
    EXPECT_NE(error.find("nowhere.plist"), std::string::npos);
    EXPECT_TRUE(log.hasError("nowhere.plist"));
}

TEST_F(PlistTest, NestingIsLimited) {
    // Writes all the opening parts, then all the closing ones: depth 2 with arrays gives
    // <array><array></array></array>.
    auto nested = [](int depth, const char* open, const char* close) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    std::string error;
    // The limit is inclusive: exactly kPlistMaxDepth levels parse, and one more is refused.
    EXPECT_NE(parse(plist(nested(kPlistMaxDepth, "<array>", "</array>")), &error), nullptr) << error;
    EXPECT_EQ(parse(plist(nested(kPlistMaxDepth + 1, "<array>", "</array>")), &error), nullptr);
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    // The innermost dict has a key without a value, which is an error too. The depth message must
    // win, so the limit has to be checked when a dict opens and not when it closes.
    EXPECT_EQ(parse(plist(nested(kPlistMaxDepth + 1, "<dict><key>k</key>", "</dict>")), &error), nullptr);
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    // Far beyond any stack: refused, not a crash.
    EXPECT_EQ(parse(plist(nested(200000, "<array>", "</array>")), &error), nullptr);
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

TEST(PlistBuffer, AcceptsAnyRootAndBareValues) {
    std::string error;
    // An array root is fine here; the rule that the root is a dict belongs to readPlistDictionary.
    auto* array =
        dynamic_cast<Array*>(parse(plist("<array><string>a</string><integer>3</integer></array>"), &error));
    ASSERT_NE(array, nullptr) << error;
    EXPECT_EQ(array->count(), 2u);
    // No XML header and no <plist> element: a bare value is accepted as the whole document.
    auto* bare = dynamic_cast<Dictionary*>(parse("<dict><key>k</key><real>-1e3</real></dict>", &error));
    ASSERT_NE(bare, nullptr) << error;
    EXPECT_EQ(bare->numberForKey("k"), -1000.0);
    EXPECT_EQ(parsePlist(nullptr, 0, &error), nullptr);
    // This test does not use the fixture, so it has to drain the pool itself.
    AutoreleasePool::shared().drain();
}

}  // namespace
