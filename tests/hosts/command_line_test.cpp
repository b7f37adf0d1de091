// The command line the window and the headless driver share: what it takes,
// and what it refuses with a message naming the option and the value.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hosts/options/CommandLine.h"

namespace {

using hp::cli::Parser;

// What one call of parse leaves behind. seconds starts at -1, outside the accepted 0 to 86400, so
// an untouched value can't pass for a parsed one.
struct Parsed {
    Parser::Outcome outcome;
    std::string errors;
    hp::cli::CommonOptions common;
    double seconds = -1;
    std::string path;
    bool flag = false;
};

// The options of both programs' kinds: the shared ones, a flag and a pair.
Parsed parse(std::vector<std::string> args) {
    // The handlers below write into p by reference, so it must outlive the parser's run.
    Parsed p;
    Parser parser("prog");
    parser.addCommon(p.common);
    parser.flag("--quit", [&] { p.flag = true; });
    // Reading v[1] relies on the parser passing on both of the 2 values declared here. The path is
    // stored before the number is checked, so a refused number can still leave path set.
    parser.option("--screenshot-after", 2, "seconds and a file", [&](const std::vector<std::string>& v) {
        p.path = v[1];
        return hp::cli::parseFinite(v[0], 0, 86400, p.seconds);
    });
    // Slot 0 holds the program name, as in main. The other pointers borrow from args, which stays
    // alive and unchanged until parse returns.
    std::vector<const char*> argv{"prog"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    char* text = nullptr;
    std::size_t size = 0;
    // The stream allocates its own buffer; text and size are only dependable after a flush or
    // close, so fclose comes before the copy into p.errors, and the buffer is then ours to free.
    std::FILE* errors = open_memstream(&text, &size);
    p.outcome = parser.parse(static_cast<int>(argv.size()), argv.data(), errors);
    std::fclose(errors);
    p.errors.assign(text, size);
    std::free(text);
    return p;
}

TEST(CommandLine, TakesWhatBothProgramsShare) {
    Parsed p = parse({"--data", "d", "--assets", "a", "--size", "800x600", "--lang", "en", "--renderer", "gl",
                      "--screenshot-after", "1.5", "s.png", "--quit"});
    ASSERT_EQ(p.outcome, Parser::Outcome::Run) << p.errors;
    EXPECT_EQ(p.common.dataDir, "d");
    EXPECT_EQ(p.common.assetDir, "a");
    EXPECT_EQ(p.common.width, 800);
    EXPECT_EQ(p.common.height, 600);
    EXPECT_EQ(p.common.language, "en");
    EXPECT_EQ(p.common.renderer, hp::cli::RendererChoice::Gl);
    EXPECT_EQ(p.seconds, 1.5);
    EXPECT_EQ(p.path, "s.png");
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(parse({}).common.renderer, hp::cli::RendererChoice::Default);
    // Both ends of the size range: 16384 and 1 are taken, while 16385 and 0 are among the refused
    // cases below.
    EXPECT_EQ(parse({"--size", "16384x1"}).outcome, Parser::Outcome::Run);
    EXPECT_EQ(parse({"--screenshot-after", "0", "x"}).outcome, Parser::Outcome::Run);
    EXPECT_EQ(parse({"-h"}).outcome, Parser::Outcome::Help);
    EXPECT_EQ(Parser::exitStatus(Parser::Outcome::Help), 0);
}

TEST(CommandLine, RefusesBadValuesNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--size", "800x600junk"}, "--size wants WxH"},
        {{"--size", "800x"}, "--size wants"},
        {{"--size", " 800x600"}, "--size wants"},
        {{"--size", "0x600"}, "--size wants"},
        {{"--size", "16385x600"}, "--size wants"},
        {{"--size", "99999999999999999999x1"}, "--size wants"},
        {{"--data", ""}, "--data wants a folder"},
        {{"--assets", ""}, "--assets wants a folder"},
        {{"--lang", "fr"}, "--lang wants zh or en"},
        {{"--renderer", "vulkan"}, "--renderer wants cpu or gl"},
        {{"--screenshot-after", "nan", "x"},
         "--screenshot-after wants seconds and a file, got \"nan\" \"x\""},
        {{"--screenshot-after", "-1", "x"}, "--screenshot-after wants"},
        {{"--screenshot-after", "1e400", "x"}, "--screenshot-after wants"},
        {{"--screenshot-after", "inf", "x"}, "--screenshot-after wants"},
        {{"--screenshot-after", "abc", "x"}, "--screenshot-after wants"},
        {{"--screenshot-after", "0x10", "x"}, "--screenshot-after wants"},
        {{"--screenshot-after", "1"}, "--screenshot-after needs 2 values"},
        {{"--data"}, "--data needs a value"},
        {{"--bogus"}, "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        // A case may hold the option alone, as {"--data"} does, so the second argument is read
        // only if present.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        Parsed p = parse(c.args);
        EXPECT_EQ(p.outcome, Parser::Outcome::Refused);
        EXPECT_EQ(Parser::exitStatus(p.outcome), 2);
        // The text is searched for, not compared whole, so a case may give just the start of its
        // message: "--size wants" matches once "prog: " stands before it.
        EXPECT_NE(p.errors.find("prog: " + c.said), std::string::npos) << p.errors;
    }
}

}  // namespace
