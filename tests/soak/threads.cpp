// heartpuzzle-threads: the host's callbacks arrive from a thread of their own
// while the engine thread runs frames of the game (levels, with touches), and
// every level is entered as a tap on its cover enters it, its atlas decoded on
// the picture loader's thread while the frames go on.
// Built with ThreadSanitizer (preset tsan) this must report nothing; in any
// build every share reward must land in the coins exactly once, and be there
// when the call returns, with no frame after it.
//
//   heartpuzzle-threads [--assets DIR] [--seconds S]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "GameConfig.h"
#include "HostCallbacks.h"
#include "LevelControler.h"
#include "engine/Engine.h"
#include "hosts/driver/GameDriver.h"

int main(int argc, char** argv) {
    hp::DriverOptions options;
    options.waitForDecodes = false;  // a real clock: scenes wait for the loader's thread
    double seconds = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--assets")
            options.assetDir = argv[i + 1];
        else if (a == "--seconds")
            seconds = std::atof(argv[i + 1]);
    }
    eng::setLogSink([](eng::LogLevel, const std::string&) {});
    int failures = 0;
    {
        hp::GameDriver driver(options);
        const int before = GameConfig::shareConfig()->getScore();
        std::atomic<bool> stop{false};
        std::atomic<long> rewarded{0};
        std::atomic<long> calls{0};
        std::atomic<int> frameNo{0};
        std::thread host([&] {
            unsigned n = 0;
            int lastTick = 0;
            while (!stop.load()) {
                ++n;
                // A reward and the hidden flag are stored at once (a synced
                // write), so they come ten times a virtual second; the
                // memory-only values as fast as the thread goes.
                int tick = frameNo.load() / 6;
                if (tick != lastTick) {
                    lastTick = tick;
                    Java_com_tandrel_utils_JniUtils_addShareScore(nullptr, nullptr, 5);
                    rewarded += 5;
                    Java_com_tandrel_utils_JniUtils_setIsHidden(nullptr, nullptr, tick & 1);
                    calls += 2;
                }
                Java_com_tandrel_utils_JniUtils_setADFrequency(nullptr, nullptr, static_cast<int>(n % 7));
                Java_com_tandrel_utils_JniUtils_setIsHiddenAD(nullptr, nullptr,
                                                              static_cast<int>((n >> 1) & 1));
                Java_com_tandrel_utils_JniUtils_setIsKTPLAY(nullptr, nullptr, 1);
                Java_com_tandrel_utils_JniUtils_setShareAddCoinPic(nullptr, nullptr, static_cast<int>(n % 3));
                calls += 4;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        // Frames on this thread, with taps: the fallback level and the levels
        // of tags 1 and 2 in turn, while the host thread keeps calling.
        int frames = static_cast<int>(seconds * 60);
        for (int f = 0; f < frames; ++f) {
            if (f % 600 == 0) driver.gotoTag((f / 600) % 3 == 0 ? 0 : (f / 600) % 3);
            if (f % 37 == 0)
                driver.tap({static_cast<float>(100 + f % 1100), static_cast<float>(100 + f % 450)});
            driver.step();
            frameNo = f + 1;
        }
        // Every level and the ending, entered once its atlas is decoded.
        int entered = 0;
        for (int tag = 1; tag <= 25; ++tag) {
            eng::Director::getInstance()->runOnEngineThread(
                [tag] { LevelControler::shareControler()->runSceneByTag(tag); });
            driver.step();
            for (int f = 0; f < 5000 && eng::Director::getInstance()->isWaitingForPictures(); ++f) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                driver.step();
            }
            driver.step(30);
            if (LevelControler::shareControler()->getCurrentLevelTag() == tag) ++entered;
            frameNo += 31;
        }
        if (entered < 24) {
            std::fprintf(stderr, "only %d of the levels were entered\n", entered);
            ++failures;
        }
        stop = true;
        host.join();
        const int after = GameConfig::shareConfig()->getScore();
        // Coins also move by the game's own rules (a skip, a first win); the
        // rewards must all be in, so at least this much came in. Taps avoid
        // the panel's buttons, so no coins were spent.
        long gained = after - before;
        std::printf("host calls %ld, rewards %ld coins, coins %d -> %d, %d virtual s, %d levels entered\n",
                    calls.load(), rewarded.load(), before, after, static_cast<int>(seconds), entered);
        if (gained < rewarded.load() || gained > rewarded.load() + 10 * 24) {
            std::fprintf(stderr, "coins changed by %ld, rewards were %ld\n", gained, rewarded.load());
            ++failures;
        }
        // And on disk, as a process killed now would find them.
        eng::UserDefault::shared().purge();
        if (int stored = eng::UserDefault::shared().getIntegerForKey("key_score", -1); stored != after) {
            std::fprintf(stderr, "stored coins %d, in memory %d\n", stored, after);
            ++failures;
        }
    }
    eng::setLogSink(nullptr);
    return failures ? 1 : 0;
}
