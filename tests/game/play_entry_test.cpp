// Entering a scene while its pictures are still decoding off the engine
// thread: the selector goes on drawing, and a level arrives with the same first
// frame it has when its atlas was already resident; the first scene, the main
// menu, is the first frame drawn at all.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "LevelSelectorScene.h"
#include "engine/Engine.h"
#include "engine/render/ImageLoader.h"
#include "hosts/driver/GameDriver.h"

namespace {

const eng::Vec2 kCentre(670, 320);
const eng::Vec2 kMenuPlay(670, 160);

// Holds every decode back until opened, as a slow phone would, and notes the
// threads decodes ran on.
class DecodeGate {
public:
    eng::ImageResult decode(const std::string& path) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
            opened_.wait(lock, [&] { return open_; });
        }
        return eng::decodePngFile(path);
    }
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    std::vector<std::thread::id> threads_;
};

// Where a web page's pictures come from: each decode is handed out and
// answered when the test says, as the browser's fetch and decoder would.
class PageSource {
public:
    explicit PageSource(eng::ImageLoader& loader) : loader_(loader) {
        loader_.setAsyncSource([this](uint64_t ticket, const std::string& path) {
            jobs_.push_back({ticket, path});
        });
    }
    ~PageSource() { loader_.setAsyncSource(nullptr); }
    bool asked(const std::string& file) const {
        for (auto& [ticket, path] : jobs_)
            if (path.ends_with("/" + file)) return true;
        return false;
    }
    // Answers every decode asked for so far: decoded, or failed as a fetch would.
    void answerAll(bool fetched = true) {
        for (auto& [ticket, path] : std::exchange(jobs_, {}))
            loader_.deliver(ticket,
                            fetched ? eng::decodePngFile(path) : eng::ImageResult{{}, path + ": HTTP 404"});
    }

private:
    eng::ImageLoader& loader_;
    std::vector<std::pair<uint64_t, std::string>> jobs_;
};

std::vector<uint32_t> currentFrame() {
    eng::Renderer* r = eng::Director::getInstance()->getRenderer();
    const uint32_t* pixels = r->framebuffer();
    return {pixels, pixels + static_cast<size_t>(r->pixelWidth()) * r->pixelHeight()};
}

// Scenes enter when their pictures are really decoded, as in the window.
hp::DriverOptions onARealClock() {
    hp::DriverOptions options;
    options.waitForDecodes = false;
    return options;
}

// Steps, letting the loader's thread run between frames, until the running
// content is (or, negated, is no longer) of that class; at most `limit` frames.
void stepWhile(hp::GameDriver& driver, bool showing, const std::string& content, int limit = 600) {
    for (int i = 0; i < limit && (driver.contentClass() == content) == showing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        driver.step();
    }
}

void waitForTheMenu(hp::GameDriver& driver) {
    stepWhile(driver, false, "MainScene");
}

void openSelector(hp::GameDriver& driver) {
    driver.wait(1);
    driver.tap(kMenuPlay);
    driver.wait(1.5);
    ASSERT_EQ(driver.contentClass(), "LevelSelectorScene");
}

void tapCoverOfTag(hp::GameDriver& driver, int tag) {
    driver.tap(kCentre + LevelSelectorScene::coverPosition(tag));
}

std::vector<uint32_t> firstFrameAfterTheSelector(hp::GameDriver& driver) {
    stepWhile(driver, true, "LevelSelectorScene");
    return currentFrame();
}

}  // namespace

TEST(LevelEntry, ALevelEnteredWhileItsAtlasDecodesShowsTheSameFirstFrameAsOneEnteredWithItResident) {
    constexpr int kTag = 2;
    std::vector<uint32_t> resident, decoded, fetched;
    std::string residentClass;
    {
        hp::GameDriver driver(onARealClock());
        waitForTheMenu(driver);
        openSelector(driver);
        eng::TextureCache::shared().addImage("Level_1.png");  // tag 2's atlas, already there
        tapCoverOfTag(driver, kTag);
        resident = firstFrameAfterTheSelector(driver);
        residentClass = driver.contentClass();
        ASSERT_NE(residentClass, "LevelSelectorScene");
    }
    {
        hp::GameDriver driver(onARealClock());
        waitForTheMenu(driver);
        // Held back from here on: the selector's own decoding ahead too.
        DecodeGate gate;
        eng::TextureCache::shared().loader().setDecoder([&](const std::string& p) { return gate.decode(p); });
        openSelector(driver);
        tapCoverOfTag(driver, kTag);

        // The selector keeps running and drawing while the atlas is held back.
        const uint64_t before = driver.frame();
        driver.step(30);
        EXPECT_EQ(driver.contentClass(), "LevelSelectorScene");
        EXPECT_EQ(driver.frame(), before + 30);
        EXPECT_TRUE(eng::TextureCache::shared().isDecoding("Level_1.png"));

        gate.open();
        decoded = firstFrameAfterTheSelector(driver);
        eng::TextureCache::shared().loader().setDecoder(nullptr);
        EXPECT_EQ(driver.contentClass(), residentClass);
        for (std::thread::id id : gate.threads()) EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_FALSE(gate.threads().empty());
    }
    {
        // Fetched and decoded by a page's browser, answered frames later.
        hp::GameDriver driver(onARealClock());
        waitForTheMenu(driver);
        PageSource page(eng::TextureCache::shared().loader());
        openSelector(driver);
        tapCoverOfTag(driver, kTag);
        driver.step(30);
        EXPECT_EQ(driver.contentClass(), "LevelSelectorScene");
        EXPECT_TRUE(page.asked("Level_1.png"));
        page.answerAll();
        fetched = firstFrameAfterTheSelector(driver);
        EXPECT_EQ(driver.contentClass(), residentClass);
    }
    ASSERT_EQ(resident.size(), decoded.size());
    EXPECT_TRUE(resident == decoded) << "the level's first frame differs when its atlas arrived late";
    EXPECT_TRUE(resident == fetched) << "the level's first frame differs when its atlas came from the page";
}

// The page's picture that never comes (a missing file, the network gone): the
// level still enters, says which picture it lacks, and the game goes on. A
// picture needed at once while its fetch is under way is read there and then,
// and the late answer changes nothing.
TEST(LevelEntry, APictureThePageCannotFetchIsNamedAndTheGameGoesOn) {
    hp::GameDriver driver(onARealClock());
    waitForTheMenu(driver);
    eng::TextureCache& cache = eng::TextureCache::shared();
    PageSource page(cache.loader());
    std::vector<std::string> log;
    eng::setLogSink([&](eng::LogLevel, const std::string& line) { log.push_back(line); });
    // Read at once it fails as well, as a page offline would.
    cache.loader().setReader([](const std::string& path) {
        return eng::ImageResult{{}, path + ": offline"};
    });
    openSelector(driver);
    tapCoverOfTag(driver, 2);
    driver.step(5);
    page.answerAll(false);
    stepWhile(driver, true, "LevelSelectorScene", 60);
    driver.step(30);
    EXPECT_EQ(driver.contentClass(), "Level_1");
    int naming = 0;
    for (auto& line : log)
        naming += line.find("\"Level_1.png\" unreadable") != std::string::npos && line.ends_with("offline");
    EXPECT_EQ(naming, 1) << "one line names the missing picture and why";

    cache.loader().setReader(nullptr);
    cache.prefetch("box.png");
    EXPECT_TRUE(page.asked("box.png"));
    eng::Texture2D* box = cache.addImage("box.png");
    ASSERT_NE(box, nullptr);
    page.answerAll(false);
    cache.collectDecoded();
    EXPECT_EQ(cache.textureForKey("box.png"), box);
    EXPECT_TRUE(cache.isSettled("box.png"));
    eng::setLogSink(nullptr);
}

TEST(LevelEntry, AChangeOfSceneWhileALevelWaitsForItsAtlasWins) {
    hp::GameDriver driver(onARealClock());
    waitForTheMenu(driver);
    DecodeGate gate;
    eng::TextureCache::shared().loader().setDecoder([&](const std::string& p) { return gate.decode(p); });
    openSelector(driver);
    tapCoverOfTag(driver, 2);
    driver.keyBack();  // back to the main menu before the level could enter
    gate.open();
    stepWhile(driver, true, "LevelSelectorScene", 60);
    stepWhile(driver, false, "MainScene", 120);
    driver.step(60);
    eng::TextureCache::shared().loader().setDecoder(nullptr);
    EXPECT_EQ(driver.contentClass(), "MainScene");
}

TEST(LevelEntry, TheSelectorDecodesTheFurthestLevelAheadWhileIdle) {
    hp::GameDriver driver(onARealClock());
    waitForTheMenu(driver);
    openSelector(driver);  // a second and a half on it
    for (int i = 0; i < 500 && !eng::TextureCache::shared().textureForKey("Level_1.png"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        driver.step();
    }
    EXPECT_NE(eng::TextureCache::shared().textureForKey("Level_1.png"), nullptr)
        << "tag 2, the furthest level, is not decoded ahead";
}

namespace {

// Pixels that differ between two frames in the strips along the left and right edges.
std::pair<int, int> edgeChanges(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width,
                                int strip) {
    std::pair<int, int> changed{0, 0};
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int x = static_cast<int>(i % static_cast<size_t>(width));
        if (a[i] == b[i]) continue;
        if (x < strip) ++changed.first;
        if (x >= width - strip) ++changed.second;
    }
    return changed;
}

}  // namespace

TEST(FirstFrame, IsTheMenuOneFrameIntoItsFlyInHoweverLongItsAtlasesTook) {
    std::vector<uint32_t> still, atOnce, late;
    {
        hp::GameDriver driver;  // decodes waited for: the menu enters at launch
        eng::Director::getInstance()->drawScene();
        still = currentFrame();  // its fly-in not begun: everything still beyond the edges
        driver.step();
        atOnce = currentFrame();
    }
    {
        hp::DriverOptions options = onARealClock();
        options.launch = false;
        hp::GameDriver driver(options);
        DecodeGate gate;
        eng::TextureCache::shared().loader().setDecoder([&](const std::string& p) { return gate.decode(p); });
        driver.launch();
        eng::Director* director = eng::Director::getInstance();
        driver.step(30);
        EXPECT_EQ(director->getTotalFrames(), 0u) << "a frame was drawn before the menu's pictures were in";
        gate.open();
        for (int i = 0; i < 2000 && director->getTotalFrames() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            driver.step();
        }
        eng::TextureCache::shared().loader().setDecoder(nullptr);
        ASSERT_EQ(director->getTotalFrames(), 1u);
        EXPECT_EQ(driver.contentClass(), "MainScene");
        late = currentFrame();
    }
    ASSERT_EQ(atOnce.size(), late.size());
    EXPECT_TRUE(atOnce == late) << "the first frame differs when the menu's atlases arrived late";
    // The planks and their buttons have begun to come in from both sides.
    const auto [left, right] = edgeChanges(still, late, 1340, 60);
    EXPECT_GT(left, 1000);
    EXPECT_GT(right, 1000);
}
