/*
 * Checks that settings survive a kill and restart, and that damage, unreadable files or concurrent
 * writers never cost more than the last change. Tests set values in the process-wide store, flush
 * them, often spoil the file directly, then restart and look at what is left. Three neighbours of
 * the settings file matter: temporary files that are ignored, a .prev copy of the file last
 * replaced, and a .corrupt copy of a damaged one. A file that could be neither read nor set aside
 * blocks saving, so flush() then fails instead of overwriting it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/platform/UserDefault.h"
#include "platform_test_support.h"

using eng::UserDefault;
using testsupport::LogCapture;
using testsupport::readText;
using testsupport::TempDir;
using testsupport::writeText;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    // The store is one object for the whole process, so each test points it at a file in its own
    // fresh folder.
    void SetUp() override {
        path = dir.file("UserDefault.xml");
        store().setFilePath(path);
    }
    void TearDown() override { store().purge(); }

    static UserDefault& store() { return UserDefault::shared(); }
    // What the app sees after being killed and started again.
    static void restart() {
        // Forgets the values without flushing, so changes made since the last flush are lost just
        // as in a kill. Only then does the reload show what the disk really holds.
        store().purge();
        store().reload();
    }

    TempDir dir;
    std::string path;
};

TEST_F(UserDefaultTest, ValuesSurviveARestartWithAwkwardKeysAndExtremes) {
    store().setIntegerForKey("key_score", 250);
    // INT_MIN has no positive counterpart in an int, so reading the digits first and negating
    // afterwards would overflow.
    store().setIntegerForKey("min", INT_MIN);
    store().setIntegerForKey("max", INT_MAX);
    store().setBoolForKey("key_b_effect", true);
    store().setBoolForKey("off", false);
    // Spaces separate the fields of a line in the file, so a key holding one must be escaped. The
    // literal %41 would come back as the letter A if percent escapes were decoded without the
    // percent sign itself being escaped.
    store().setIntegerForKey("with space\tand %41 percent", -7);
    // Bytes above 0x7f are negative where char is signed, which breaks careless character tests
    // and hex conversion.
    store().setIntegerForKey("\xe4\xb8\xad\xe6\x96\x87", 3);
    ASSERT_TRUE(store().flush());

    restart();
    EXPECT_EQ(store().getIntegerForKey("key_score"), 250);
    EXPECT_EQ(store().getIntegerForKey("min"), INT_MIN);
    EXPECT_EQ(store().getIntegerForKey("max"), INT_MAX);
    EXPECT_TRUE(store().getBoolForKey("key_b_effect"));
    EXPECT_TRUE(store().hasKey("off"));
    // The default is true on purpose: a stored false has to win over it, and must not be confused
    // with a missing key.
    EXPECT_FALSE(store().getBoolForKey("off", true));
    EXPECT_EQ(store().getIntegerForKey("with space\tand %41 percent"), -7);
    EXPECT_EQ(store().getIntegerForKey("\xe4\xb8\xad\xe6\x96\x87"), 3);
    EXPECT_FALSE(store().hasKey("key_strategy_left"));
    EXPECT_EQ(store().getIntegerForKey("key_strategy_left", -999), -999);
}

TEST_F(UserDefaultTest, UnflushedChangesAreNotOnDisk) {
    store().setIntegerForKey("a", 1);
    ASSERT_TRUE(store().flush());
    store().setIntegerForKey("a", 2);
    restart();
    EXPECT_EQ(store().getIntegerForKey("a"), 1);
}

TEST_F(UserDefaultTest, FirstStartWithoutFileUsesDefaultsQuietly) {
    LogCapture log;
    restart();
    EXPECT_EQ(store().getIntegerForKey("key_score", -999), -999);
    // A missing file is the normal first start, so it must not be logged as an error the way a
    // damaged one is.
    EXPECT_EQ(log.errorCount(), 0u);
}

TEST_F(UserDefaultTest, CrashBeforeRenameKeepsTheOldValues) {
    store().setIntegerForKey("key_score", 120);
    store().setBoolForKey("key_is_hidder", true);
    ASSERT_TRUE(store().flush());
    // A crash while the next flush was writing: half a temporary file, never renamed.
    writeText(path + ".tmp-a1B2c3", "HeartPuzzle settings 1\ni key_score 99\x01\x02garbage");

    // The leftover holds a plausible score of 99, so a reader that picked up temporary files would
    // show it here instead of 120.
    restart();
    EXPECT_EQ(store().getIntegerForKey("key_score"), 120);
    EXPECT_TRUE(store().getBoolForKey("key_is_hidder"));

    // The leftover is still in the folder, and must not get in the way of the next flush either.
    store().setIntegerForKey("key_score", 130);
    ASSERT_TRUE(store().flush());
    restart();
    EXPECT_EQ(store().getIntegerForKey("key_score"), 130);
}

TEST_F(UserDefaultTest, DamagedFileIsLoggedReadAsEmptyAndRewrittenOnFlush) {
    store().setIntegerForKey("key_score", 77);
    ASSERT_TRUE(store().flush());
    const std::string good = readText(path);

    // Changing 77 to 78 keeps the length and the syntax intact, so only the check value at the end
    // of the file can reveal it. The last case is refused for its version number, whatever else it
    // holds.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"value changed", std::string(good).replace(good.find("77"), 2, "78")},
        {"foreign text", "<?xml version=\"1.0\"?><userDefaultRoot/>"},
        {"future version", "HeartPuzzle settings 9\nend 0 00000000\n"},
    };
    // Each good file is spoilt in place and never replaced by a second good flush, so there is no
    // previous copy to fall back on and the store comes up empty.
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        writeText(path, text);
        LogCapture log;
        restart();
        EXPECT_TRUE(log.hasError(path)) << "the log names the file";
        EXPECT_FALSE(store().hasKey("key_score"));
        EXPECT_EQ(store().getIntegerForKey("key_score", -999), -999);

        // A damaged file does not block saving: once it has been dealt with, the same run can
        // flush again.
        store().setIntegerForKey("key_score", 77);
        ASSERT_TRUE(store().flush());
        restart();
        EXPECT_EQ(store().getIntegerForKey("key_score"), 77);
    }
}

// A settings file as the game has written it since its first release.
constexpr const char* kStoredAtLevel10 =
    "HeartPuzzle settings 1\nb key_b_effect 1\ni key_current_level 10\ni key_last_level 10\ni key_score 530\n"
    "i key_strategy_left 3\nend 5 dfecb59d\n";

// The text is fixed, check value included. A change to the format or the check value that is made
// alike in writer and reader would pass the round-trip tests, but fail here and lose players'
// saves.
TEST_F(UserDefaultTest, AStoredFileOfTheFirstReleaseStillLoads) {
    writeText(path, kStoredAtLevel10);
    restart();
    EXPECT_EQ(store().getIntegerForKey("key_score"), 530);
    EXPECT_EQ(store().getIntegerForKey("key_last_level"), 10);
    EXPECT_TRUE(store().getBoolForKey("key_b_effect"));
}

// The player keeps the save elsewhere and links it into the data folder: every
// flush lands in the linked file, and the link stays a link, also after a
// damaged file was set aside.
TEST_F(UserDefaultTest, ALinkedSaveStaysALinkWithTheNewValuesBehindIt) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("elsewhere"));
    const std::string target = dir.file("elsewhere/save");
    writeText(target, kStoredAtLevel10);
    // A relative link target is resolved from the folder that holds the link, not from the working
    // directory.
    fs::create_symlink("elsewhere/save", path);
    restart();
    ASSERT_EQ(store().getIntegerForKey("key_score"), 530);

    // Reads a file without going through the store. A file that does not parse gives -1, which
    // matches none of the expected scores.
    auto scoreIn = [](const std::string& file) {
        UserDefault::Values values;
        std::string problem;
        if (!UserDefault::deserialize(readText(file), values, &problem)) return -1;
        return values["key_score"].value;
    };
    // Scores rise by 5 from the stored 530, so the copy kept by each flush is score - 5: saving
    // 535 keeps 530, saving 540 keeps 535.
    for (int score : {535, 540}) {
        SCOPED_TRACE(score);
        store().setIntegerForKey("key_score", score);
        ASSERT_TRUE(store().flush());
        // Renaming a new file over path itself would replace the link with a plain file and leave
        // the player's own copy stale.
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(scoreIn(target), score);
        EXPECT_EQ(scoreIn(path + ".prev"), score - 5)
            << "the previous copy holds the file replaced, not the link";
    }

    const std::string damaged = "HeartPuzzle settings 1\ni key_score 5";
    writeText(target, damaged);
    restart();
    // The damaged file held 540, so the run falls back to the previous copy with 535.
    EXPECT_EQ(store().getIntegerForKey("key_score"), 535);
    EXPECT_EQ(readText(path + ".corrupt"), damaged);
    store().setIntegerForKey("key_score", 545);
    ASSERT_TRUE(store().flush());
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(scoreIn(target), 545);
    for (const auto& e : fs::directory_iterator(dir.file("elsewhere")))
        EXPECT_EQ(e.path().filename(), "save") << "no temporary left beside the linked file";
}

TEST_F(UserDefaultTest, AFileThatExistsButCannotBeReadIsNeverWrittenOver) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void()> make;
        // Tells whether what make() put at the path is still there after the refused flush.
        std::function<bool()> unchanged;
    };
    std::vector<Case> cases = {
        {"a folder", [&] { fs::create_directory(path); }, [&] { return fs::is_directory(path); }},
        {"a link that loops", [&] { fs::create_symlink(path, path); }, [&] { return fs::is_symlink(path); }},
    };
    if (::geteuid() != 0)  // root reads any file whatever its mode
        cases.push_back({"no read permission",
                         [&] {
                             writeText(path, kStoredAtLevel10);
                             // The owner may still write, so the system would allow overwriting
                             // the file. The refusal has to come from the store knowing that its
                             // read failed.
                             fs::permissions(path, fs::perms::owner_write);
                         },
                         [&] {
                             // Read permission is given back first, since the content could not be
                             // compared without it.
                             fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
                             return readText(path) == kStoredAtLevel10;
                         }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Clears what the previous case left at the path. The error_code form does not throw.
        fs::remove_all(path, ec);
        c.make();
        LogCapture log;
        restart();
        EXPECT_TRUE(log.hasError(path)) << "the log names the file";
        EXPECT_EQ(store().getIntegerForKey("key_score", -999), -999) << "the run goes on with defaults";
        store().setIntegerForKey("key_score", 250);
        EXPECT_FALSE(store().flush()) << "nothing is saved over it";
        EXPECT_TRUE(c.unchanged());
        // Setting aside is for content that was read and found damaged. Here nothing was read, so
        // nothing may be moved.
        EXPECT_FALSE(fs::exists(path + ".corrupt"));
    }
    std::error_code ec;
    fs::remove_all(path, ec);
}

TEST_F(UserDefaultTest, ADamagedOrHalfWrittenSaveFallsBackToTheLastGoodOne) {
    store().setIntegerForKey("key_score", 530);
    store().setIntegerForKey("key_last_level", 10);
    ASSERT_TRUE(store().flush());
    // Both keys change together, so a result mixing the two saves, such as 530 with level 11,
    // would be noticed.
    store().setIntegerForKey("key_score", 540);  // the last change, the one that may be lost
    store().setIntegerForKey("key_last_level", 11);
    ASSERT_TRUE(store().flush());
    const std::string newest = readText(path);

    // A failed ASSERT returns from this lambda only, so the loops below go on to the next byte.
    // They never flush, so the one previous copy has to survive every one of these restarts.
    auto expectLastGood = [&](const std::string& damaged) {
        writeText(path, damaged);
        restart();
        ASSERT_EQ(store().getIntegerForKey("key_score", -999), 530);
        ASSERT_EQ(store().getIntegerForKey("key_last_level", -999), 10);
        ASSERT_EQ(readText(path + ".corrupt"), damaged);
    };
    for (std::size_t i = 0; i < newest.size(); ++i) {
        SCOPED_TRACE("bit flipped in byte " + std::to_string(i));
        std::string flipped = newest;
        // The bit moves along with the byte: byte 0 has bit 0 flipped, byte 9 bit 1, byte 15 the
        // top bit.
        flipped[i] ^= static_cast<char>(1 << (i % 8));
        expectLastGood(flipped);
    }
    for (std::size_t n = 0; n < newest.size(); ++n) {
        SCOPED_TRACE("cut after " + std::to_string(n) + " bytes");
        expectLastGood(newest.substr(0, n));
    }

    // The next flush writes a good file again, and the one after it keeps that as the previous copy.
    store().setIntegerForKey("key_score", 550);
    ASSERT_TRUE(store().flush());
    store().setIntegerForKey("key_score", 560);
    // This replaces the good file holding 550, which thereby becomes the previous copy that the
    // emptied file falls back to.
    ASSERT_TRUE(store().flush());
    writeText(path, "");
    restart();
    EXPECT_EQ(store().getIntegerForKey("key_score"), 550);

    // A save lost between two writes: the previous copy still counts.
    std::filesystem::remove(path);
    // No settings file, but a previous copy beside it: this must not be taken for a first start
    // with defaults.
    restart();
    EXPECT_EQ(store().getIntegerForKey("key_score"), 550);
}

TEST_F(UserDefaultTest, ADamagedFileThatCannotBeSetAsideIsSaidSoAndKept) {
    store().setIntegerForKey("key_score", 530);
    ASSERT_TRUE(store().flush());
    const std::string damaged = "HeartPuzzle settings 1\ni key_score 5";
    writeText(path, damaged);
    // The folder is not empty, so a rename cannot replace it with the damaged file.
    std::filesystem::create_directories(path + ".corrupt/occupied");  // a folder where the copy would go

    LogCapture log;
    restart();
    EXPECT_TRUE(log.hasError("cannot be set aside"));
    EXPECT_FALSE(log.hasError("is kept as"));
    store().setIntegerForKey("key_score", 250);
    // The damaged file is the only copy of what the player had, so nothing may be written over it
    // while it could not be set aside.
    EXPECT_FALSE(store().flush());
    EXPECT_EQ(readText(path), damaged);
}

TEST_F(UserDefaultTest, WithoutAFileNothingIsSavedAndTheRunSaysSo) {
    LogCapture log;
    store().setFilePath("");
    EXPECT_TRUE(log.hasError("saves nothing"));
    store().setIntegerForKey("key_score", 5);
    EXPECT_FALSE(store().flush());
    // A failed flush does not undo the change: the value stays usable for the rest of the run.
    EXPECT_EQ(store().getIntegerForKey("key_score"), 5);
}

TEST(UserDefaultFormat, EveryTruncationAndEverySingleByteChangeIsDetected) {
    UserDefault::Values values = {{"key_score", {UserDefault::Type::Integer, 250}},
                                  {"key_b_effect", {UserDefault::Type::Bool, 1}},
                                  {"key_last_level", {UserDefault::Type::Integer, -3}}};
    const std::string text = UserDefault::serialize(values);
    UserDefault::Values read;
    ASSERT_TRUE(UserDefault::deserialize(text, read, nullptr));
    EXPECT_EQ(read, values);

    for (std::size_t n = 0; n < text.size(); ++n)
        EXPECT_FALSE(UserDefault::deserialize(text.substr(0, n), read, nullptr)) << "prefix of " << n;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string changed = text;
        // Flipping the lowest bit often leaves a well-formed file: the 0 of 250 becomes 1, a valid
        // 251 that only the check value can refuse.
        changed[i] ^= 0x01;
        EXPECT_FALSE(UserDefault::deserialize(changed, read, nullptr)) << "byte " << i;
        // The map was filled by the good read above, so a refused text must clear it rather than
        // leave old values behind.
        EXPECT_TRUE(read.empty());
    }
    // Even a well-formed record is refused when it follows the end line.
    EXPECT_FALSE(UserDefault::deserialize(text + "i extra 1\n", read, nullptr));
}

TEST_F(UserDefaultTest, ConcurrentWritersAndFlusherNeverTearTheFile) {
    constexpr int kKeys = 300;
    std::atomic<bool> writing{true};
    auto writer = [](const std::string& prefix) {
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < kKeys; ++i) {
                // The value carries both round and key: key 5 in round 2 holds 2005, and dividing
                // by 1000 gives the round back. This works because kKeys is below 1000.
                store().setIntegerForKey(prefix + std::to_string(i), round * 1000 + i);
                store().setBoolForKey(prefix + "flag", (i & 1) != 0);
            }
    };
    // Each writer walks its keys in order, so a snapshot of one instant shows,
    // per writer, rounds that never rise along the keys and differ by at most one.
    auto checkSnapshot = [](const UserDefault::Values& snapshot, const std::string& prefix) {
        int first = -1, previous = INT_MAX;
        for (int i = 0; i < kKeys; ++i) {
            auto it = snapshot.find(prefix + std::to_string(i));
            if (it == snapshot.end()) {
                // A missing key means the writer was still in its first round and had not come
                // this far. With previous at -1, any later key found present fails the check, as
                // its round is at least 0.
                previous = -1;
                continue;
            }
            int round = it->second.value / 1000;
            EXPECT_LE(round, previous) << prefix << i;
            if (first < 0) first = round;
            // Rounds 1, 1, 0 along the keys are one instant of a writer in its second round.
            // Rounds 2, 1, 0 would mix different instants.
            EXPECT_LE(first - round, 1) << prefix << i;
            previous = round;
        }
    };
    // Not atomic: only the flusher changes it, and it is read after that thread has been joined.
    int flushes = 0;
    // At least one flush, even where the writers finish before this thread runs.
    std::thread flusher([&] {
        do {
            ASSERT_TRUE(store().flush());
            ++flushes;
            UserDefault::Values snapshot;
            std::string problem;
            EXPECT_TRUE(UserDefault::deserialize(readText(path), snapshot, &problem)) << problem;
            checkSnapshot(snapshot, "a_");
            checkSnapshot(snapshot, "b_");
        } while (writing.load());
    });
    std::thread a(writer, "a_"), b(writer, "b_");
    a.join();
    b.join();
    // Cleared only after both writers are done, so the flusher keeps competing with them to the
    // end.
    writing = false;
    flusher.join();
    EXPECT_GT(flushes, 0);

    // The flusher's last snapshot may predate the final writes, so one more flush is needed before
    // comparing.
    ASSERT_TRUE(store().flush());
    restart();
    for (int i = 0; i < kKeys; ++i) {
        // The last of the three rounds is number 2, so key 299 ends at 2299.
        EXPECT_EQ(store().getIntegerForKey("a_" + std::to_string(i), -1), 2000 + i);
        EXPECT_EQ(store().getIntegerForKey("b_" + std::to_string(i), -1), 2000 + i);
    }
    // The flag follows the parity of the last key, 299, which is odd.
    EXPECT_TRUE(store().getBoolForKey("a_flag"));
}

TEST_F(UserDefaultTest, FlushIntoAMissingFolderFailsAndKeepsMemoryState) {
    LogCapture log;
    store().setFilePath(dir.file("no/such/folder/UserDefault.xml"));
    store().setIntegerForKey("key_score", 5);
    EXPECT_FALSE(store().flush());
    EXPECT_TRUE(log.hasError("no/such/folder"));
    EXPECT_EQ(store().getIntegerForKey("key_score"), 5);
}

}  // namespace
