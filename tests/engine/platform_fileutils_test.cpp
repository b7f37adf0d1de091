/*
 * Checks file lookup, reading, atomic writing and the writable folder against a scratch tree on
 * the real file system. The fixture points the process-wide FileUtils at two roots, "first" and
 * "second", and the tests compare full paths and file contents. Because that object is shared,
 * whatever a test changes on it must be put back: the fixture restores the search paths, while the
 * variant folder and the writable path are reset by the tests that set them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/platform/FileUtils.h"
#include "platform_test_support.h"

using eng::FileUtils;
using testsupport::LogCapture;
using testsupport::readText;
using testsupport::TempDir;
using testsupport::writeText;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = files().getSearchPaths();
        std::filesystem::create_directories(dir.file("first"));
        std::filesystem::create_directories(dir.file("second/sub"));
        // a.plist is in both roots with different contents, so a test can tell from the path or
        // the text which root answered.
        writeText(dir.file("second/a.plist"), "second");
        writeText(dir.file("first/a.plist"), "first");
        writeText(dir.file("second/b.png"), "b");
        writeText(dir.file("second/sub/c.mp3"), "c");
        // Lies beside the two roots, so a lookup can reach it only by climbing out with ".." or by
        // an absolute path.
        writeText(dir.file("secret.txt"), "outside");
        // One root is given without a trailing slash and one with it. The expected paths have a
        // single slash in both cases, so joining must not double it.
        files().setSearchPaths({dir.file("first"), dir.file("second") + "/"});
    }
    void TearDown() override { files().setSearchPaths(saved); }
    static FileUtils& files() { return FileUtils::shared(); }

    TempDir dir;
    std::vector<std::string> saved;
};

// An empty expected path means "not found", and isFileExist must then say false. In
// "sub/../../secret.txt" the first ".." only returns to the root and the second leaves it. The
// file it would reach does exist, so the empty result comes from the refusal and not from a
// missing file.
TEST_F(FileUtilsTest, LooksNamesUpInSearchOrder) {
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"a.plist", dir.file("first/a.plist")},  // the first root wins
        {"b.png", dir.file("second/b.png")},
        {"sub/c.mp3", dir.file("second/sub/c.mp3")},
        {"missing.png", ""},
        {"sub", ""},  // a folder is not a file
        {"", ""},
        {"../secret.txt", ""},  // would climb out of a root
        {"sub/../../secret.txt", ""},
        {dir.file("secret.txt"), dir.file("secret.txt")},  // absolute paths are taken as they are
        {dir.file("nothing.txt"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files().fullPathForFilename(c.name), c.expected);
        EXPECT_EQ(files().isFileExist(c.name), !c.expected.empty());
    }
}

// A variant folder is tried first inside every root, before that root's own file.
TEST_F(FileUtilsTest, VariantFolderIsTriedFirstInEachRoot) {
    std::filesystem::create_directories(dir.file("second/en"));
    writeText(dir.file("second/en/b.png"), "b in English");
    // The order is root by root, not variants first: "first" has no "en" folder, but its own
    // a.plist is found before "second/en" is looked at.
    writeText(dir.file("second/en/a.plist"), "a in English");
    files().setVariantFolder("en");
    EXPECT_EQ(files().fullPathForFilename("b.png"), dir.file("second/en/b.png"));
    // The first root still wins over a variant in a later one.
    EXPECT_EQ(files().fullPathForFilename("a.plist"), dir.file("first/a.plist"));
    EXPECT_EQ(files().fullPathForFilename("sub/c.mp3"), dir.file("second/sub/c.mp3"));  // no variant: shared
    // The fixture does not restore this setting, so it is cleared here. The next check also shows
    // that the earlier answer for b.png is not kept once the folder changes.
    files().setVariantFolder("");
    EXPECT_EQ(files().fullPathForFilename("b.png"), dir.file("second/b.png"));
}

TEST_F(FileUtilsTest, ReadFileReturnsBytesOrLogsTheNameAndRoots) {
    auto bytes = files().readFile("a.plist");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "first");

    LogCapture log;
    EXPECT_FALSE(files().readFile("Level_99.plist"));
    EXPECT_TRUE(log.hasError("Level_99.plist"));
    EXPECT_TRUE(log.hasError(dir.file("first")));
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    const std::string target = dir.file("UserDefault.xml");
    writeText(target, "old");
    writeText(target + ".tmp", "leftover from a crash");
    // 12 is the length of "new contents". The old .tmp file must not block the write, and it must
    // be gone afterwards.
    ASSERT_TRUE(files().writeFileAtomically(target, "new contents", 12));
    EXPECT_EQ(readText(target), "new contents");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));

    // Zero bytes is a valid write that leaves an empty file, not an error.
    ASSERT_TRUE(files().writeFileAtomically(target, "", 0));
    EXPECT_EQ(readText(target), "");
}

TEST_F(FileUtilsTest, AtomicWriteFailureIsReportedAndTouchesNothing) {
    LogCapture log;
    // The parent folder does not exist. The write must fail and must not create that folder on the
    // way.
    EXPECT_FALSE(files().writeFileAtomically(dir.file("absent/x.bin"), "x", 1));
    EXPECT_TRUE(log.hasError("absent/x"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("absent")));
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsWithSlash) {
    const std::string before = files().getWritablePath();
    ASSERT_TRUE(files().setWritablePath(dir.file("w/nested")));
    EXPECT_EQ(files().getWritablePath(), dir.file("w/nested") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("w/nested")));

    writeText(dir.file("plain"), "x");
    LogCapture log;
    // Three ways to fail: a folder below a regular file, a regular file itself, and an empty path.
    for (const std::string& unusable : {dir.file("plain/under-a-file"), dir.file("plain"), std::string()}) {
        SCOPED_TRACE(unusable);
        // Sets a good folder again in each round, so the empty path seen below comes from this
        // round's failure and not from the one before.
        ASSERT_TRUE(files().setWritablePath(dir.file("w/nested")));
        EXPECT_FALSE(files().setWritablePath(unusable));
        // Not the old folder: that may hold someone else's save.
        EXPECT_EQ(files().getWritablePath(), "") << "a failed change leaves no writable folder";
    }
    files().setWritablePath(before);
}

TEST_F(FileUtilsTest, AtomicWritesReplaceOnlyRegularFiles) {
    namespace fs = std::filesystem;
    fs::create_directory(dir.file("folder"));
    // Opening a fifo for writing blocks while nobody reads it, so the file type has to be checked
    // before any open; otherwise this test would hang.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    fs::create_symlink(dir.file("folder"), dir.file("link-to-folder"));
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    writeText(dir.file("blocked"), "old");
    // Here the target is a regular file, but a folder takes the name of its temporary file. The
    // write must be refused with the old contents intact.
    fs::create_directory(dir.file("blocked.tmp"));
    for (const char* name : {"folder", "fifo", "link-to-folder", "dangling", "blocked"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(eng::replaceFileAtomically(dir.file(name), "x", 1, &error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_TRUE(fs::is_fifo(dir.file("fifo")));
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    EXPECT_EQ(readText(dir.file("blocked")), "old");

    // A regular file, or a link to one, is replaced as before.
    writeText(dir.file("plain"), "old");
    // The error pointer is optional: null is accepted.
    EXPECT_TRUE(eng::replaceFileAtomically(dir.file("plain"), "new", 3, nullptr));
    EXPECT_EQ(readText(dir.file("plain")), "new");
}

}  // namespace
