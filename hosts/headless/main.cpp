// heartpuzzle-headless: the game on a virtual clock, driven one command per
// line on stdin, one JSON answer per line on stdout. See docs/headless.md.
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "Language.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "hosts/driver/GameDriver.h"
#include "hosts/headless/CommandParser.h"
#include "hosts/headless/CommandRunner.h"
#include "hosts/options/CommandLine.h"

using namespace hp::headless;

namespace {

void usage(std::FILE* to) {
    std::fputs(
        "usage: heartpuzzle-headless [--data DIR] [--assets DIR] [--size WxH] [--epoch SECONDS] "
        "[--no-render]\n"
        "                            [--renderer cpu|gl] [--lang zh|en]   (language: the locale's; C or "
        "unset: "
        "zh)\n"
        "Reads one command per line on stdin and answers each with one line of JSON.\n"
        "Commands: step [N], wait S, touch down|move|up|cancel ID X Y [ID X Y ...], tap X Y,\n"
        "  drag X1 Y1 X2 Y2 [N], accel X Y Z, key back|menu, lifecycle background|foreground,\n"
        "  host NAME VALUE, goto TAG, tree, find NAME, events, state, shot PATH, quit\n",
        to);
}

// The data folder this run made for itself (no --data): removed however the
// run ends, at the end of input, on a signal that ends it, or when the reader
// of its answers goes away.
class TemporaryDataFolder {
public:
    // False when no folder could be made.
    bool make() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "heartpuzzle-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data())) return false;
        path_ = pattern;
        removeOnEndingSignals();
        return true;
    }
    const std::string& path() const { return path_; }
    ~TemporaryDataFolder() { remove(path_); }

private:
    static void remove(const std::string& path) {
        if (path.empty()) return;
        // A save being written meanwhile may add a file once; then the folder goes at the next try.
        std::error_code ec;
        for (int attempt = 0; attempt < 3 && std::filesystem::exists(path, ec); ++attempt)
            std::filesystem::remove_all(path, ec);
    }

    // The signals are taken by a thread of their own (blocked in every other,
    // which inherit the mask), so the removal runs as ordinary code, not in a
    // handler; then the signal ends the program as it would have.
    void removeOnEndingSignals() {
        static sigset_t ending;
        sigemptyset(&ending);
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&ending, sig);
        pthread_sigmask(SIG_BLOCK, &ending, nullptr);
        std::thread([path = path_] {
            int sig = 0;
            if (sigwait(&ending, &sig) != 0) return;
            remove(path);
            std::signal(sig, SIG_DFL);
            pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
            std::raise(sig);
        }).detach();
    }

    std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
    hp::DriverOptions options;
    hp::cli::CommonOptions common;
    common.width = options.width;
    common.height = options.height;
    hp::cli::Parser parser("heartpuzzle-headless");
    parser.addCommon(common);
    // Logic only, for checks that need no pictures: several times faster.
    parser.flag("--no-render", [&] { options.render = false; });
    // Beyond this the game's clock-based seeds (milliseconds in a long) would overflow.
    constexpr double kMaxEpochSeconds = 1e12;
    parser.option("--epoch", 1, "seconds from 0 to 1e12", [&](const std::vector<std::string>& v) {
        return hp::cli::parseFinite(v[0], 0, kMaxEpochSeconds, options.epochSeconds);
    });
    const hp::cli::Parser::Outcome outcome = parser.parse(argc, argv, stderr);
    if (outcome == hp::cli::Parser::Outcome::Help) usage(stdout);
    if (outcome != hp::cli::Parser::Outcome::Run) return hp::cli::Parser::exitStatus(outcome);
    options.dataDir = common.dataDir;
    options.assetDir = common.assetDir;
    options.width = common.width;
    options.height = common.height;
    options.renderer = common.renderer == hp::cli::RendererChoice::Gl ? hp::DriverOptions::Renderer::Gl
                                                                      : hp::DriverOptions::Renderer::Cpu;
    const std::string language = common.language;
    options.language = Language::chooseFromEnvironment(language);
    // Log lines go to stderr and must never mix into the answers.
    eng::setMinimumLogLevel(eng::LogLevel::Warning);
    // A reader that goes away ends the run through a failed write (below), so
    // that what it made is removed.
    std::signal(SIGPIPE, SIG_IGN);
    TemporaryDataFolder temporary;
    if (options.dataDir.empty()) {
        if (!temporary.make()) {
            std::fprintf(stderr, "heartpuzzle-headless: cannot make a temporary data folder: %s\n",
                         std::strerror(errno));
            return 2;
        }
        options.dataDir = temporary.path();
    }
    // A data folder that cannot be had is an error: the run must not fall back
    // to another folder and play on (or over) a save that is not its own.
    // One running game per folder: a second one would write its own snapshot
    // over the first one's progress.
    hp::GameDriver driver(options);
    if (!options.dataDir.empty()) {
        switch (driver.folderClaim()) {
            case eng::FileUtils::Claim::Ready:
                break;
            case eng::FileUtils::Claim::InUse:
                std::fprintf(
                    stderr,
                    "heartpuzzle-headless: --data %s is in use by another running game; only one may "
                    "play on a data folder at a time\n",
                    options.dataDir.c_str());
                return 2;
            case eng::FileUtils::Claim::Unusable:
                std::fprintf(stderr,
                             "heartpuzzle-headless: --data %s cannot be used as the writable folder\n",
                             options.dataDir.c_str());
                return 2;
        }
    }

    std::string line;
    bool quit = false;
    while (!quit && std::getline(std::cin, line)) {
        ParseResult parsed = parseCommand(line);
        std::string answer = parsed.ok ? runCommand(driver, parsed.command, quit)
                                       : "{\"ok\":false,\"error\":" + jsonString(parsed.error) + "}";
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fputc('\n', stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 1;  // nobody reads the answers any more
    }
    return 0;
}
