#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // A planted temporary of the old fixed name is neither followed nor written.
    std::filesystem::create_symlink(dir.file("secret.txt"), target + ".tmp");
    ASSERT_TRUE(files().writeFileAtomically(target, "new contents", 12));
    EXPECT_EQ(readText(target), "new contents");
    EXPECT_EQ(readText(dir.file("secret.txt")), "outside");
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();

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
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    fs::create_symlink(dir.file("folder"), dir.file("link-to-folder"));
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    for (const char* name : {"folder", "fifo", "link-to-folder", "dangling"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(eng::replaceFileAtomically(dir.file(name), "x", 1, &error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_TRUE(fs::is_fifo(dir.file("fifo")));
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));

    // A regular file is replaced as before.
    writeText(dir.file("plain"), "old");
    EXPECT_TRUE(eng::replaceFileAtomically(dir.file("plain"), "new", 3, nullptr));
    EXPECT_EQ(readText(dir.file("plain")), "new");
}

// A link, or a chain of them, is written through: the file at its end gets the
// new contents in its own folder, with its mode, and every link stays.
TEST_F(FileUtilsTest, AtomicWritesGoThroughLinksAndKeepThem) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("kept/deeper"));
    writeText(dir.file("kept/deeper/save"), "old");
    fs::permissions(dir.file("kept/deeper/save"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("deeper/save", dir.file("kept/hop"));
    fs::create_symlink(dir.file("kept/hop"), dir.file("link"));
    ASSERT_TRUE(files().writeFileAtomically(dir.file("link"), "new", 3));
    EXPECT_TRUE(fs::is_symlink(dir.file("link")));
    EXPECT_TRUE(fs::is_symlink(dir.file("kept/hop")));
    EXPECT_EQ(readText(dir.file("kept/deeper/save")), "new");
    EXPECT_EQ(fs::status(dir.file("kept/deeper/save")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    for (const auto& e : fs::directory_iterator(dir.file("kept/deeper")))
        EXPECT_EQ(e.path().filename(), "save");
}

// One program per data folder: the lock another holds refuses the folder and
// leaves none; the folder held already is kept; switching lets the old one go;
// what writers killed mid-write left behind is cleared by the one that gets it.
TEST_F(FileUtilsTest, AClaimedFolderIsLockedAgainstOtherPrograms) {
    using Claim = FileUtils::Claim;
    const std::string before = files().getWritablePath();
    const std::string mine = dir.file("mine"), theirs = dir.file("theirs");
    std::filesystem::create_directories(theirs);
    writeText(theirs + "/UserDefault.xml.tmp-Ab12c3", "killed mid-write");
    writeText(theirs + "/notes.tmp-", "not ours");
    // Another program: a lock of its own on the folder's lock file.
    int other = ::open((theirs + "/" + FileUtils::kLockFileName).c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    auto lockedByUs = [](const std::string& folder) {
        int fd = ::open((folder + "/" + FileUtils::kLockFileName).c_str(), O_RDWR);
        bool busy = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0) ::close(fd);
        return busy;
    };
    EXPECT_EQ(files().claimWritablePath(mine), Claim::Ready);
    EXPECT_TRUE(lockedByUs(mine));
    EXPECT_EQ(files().claimWritablePath(mine), Claim::Ready) << "the folder this run holds stays its own";

    EXPECT_EQ(files().claimWritablePath(theirs), Claim::InUse);
    EXPECT_EQ(files().getWritablePath(), "");
    EXPECT_FALSE(lockedByUs(mine)) << "a refused claim lets the old folder go too";
    EXPECT_TRUE(std::filesystem::exists(theirs + "/UserDefault.xml.tmp-Ab12c3")) << "not ours to clear";

    ::close(other);  // the other program ends
    EXPECT_EQ(files().claimWritablePath(theirs), Claim::Ready);
    EXPECT_EQ(files().getWritablePath(), theirs + "/");
    EXPECT_FALSE(std::filesystem::exists(theirs + "/UserDefault.xml.tmp-Ab12c3"));
    EXPECT_TRUE(std::filesystem::exists(theirs + "/notes.tmp-"));
    files().setWritablePath(before);
}

}  // namespace
