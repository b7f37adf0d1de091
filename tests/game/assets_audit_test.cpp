// The asset audit: the whole game is walked once (menus, selector pages, every
// dialog over a level, every level tag with a handful of generic inputs) while
// every frame, image, file, sound and text the game asks for is recorded. Then
// nothing asked for may be missing, and no frame of an atlas may go unused.
// Levels are found by tag, so new levels are audited without an edit here.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "LevelSelectorScene.h"
#include "Utils.h"
#include "engine/Engine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "hosts/driver/GameDriver.h"
#include "levels/LevelTable.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLastTag = 25;  // 1..24 and the ending (which hands over to the selector)
const eng::Vec2 kCentre{670, 320};

// Buttons, in design points.
const eng::Vec2 kMenuPlay{670, 160}, kMenuInfo{994, 265}, kAboutBack{898, 465};
const eng::Vec2 kSelectorEmpty{120, 470};
const eng::Vec2 kTip{230, 590}, kSkip{340, 590}, kWalkthrough{450, 590}, kPause{1270, 585};
const eng::Vec2 kPauseClose{865, 465}, kPauseSound{817, 187};
const eng::Vec2 kWinNext{808, 212}, kLostRestart{753, 212};
const eng::Vec2 kUse{544, 198}, kRaiderBack{885, 475};
const eng::Vec2 kHourglass{678, 279};

// Atlases every screen shares; all others belong to levels.
const std::set<std::string> kSharedAtlases = {"UIResoure", "level_image", "shutdown"};

// Frames that exist though no source names them and no screen asks for them.
// Keep each with the reason.
const std::set<std::string> kLookOnlyFrames = {};

struct Recording {
    // Everything asked for and whether it was there at that moment.
    std::map<std::string, bool> frames, images, files, texts;
    std::set<std::string> sounds;
    // Per context ("menus" or "tag N"): the frames asked for and atlases read.
    std::map<std::string, std::set<std::string>> framesIn, atlasesIn;
    std::string context = "menus";
    // Classes of every node seen at the walk's check points.
    std::set<std::string> classesSeen;
};

Recording* recording = nullptr;

std::string listOf(const std::set<std::string>& names) {
    std::string out;
    for (auto& n : names) out += "\n  " + n;
    return out;
}

// Frame names of a generated atlas index.
std::set<std::string> framesOfAtlas(const fs::path& plist) {
    std::set<std::string> names;
    eng::RefPtr<eng::Dictionary> index(eng::readPlistDictionary(plist.string()));
    if (!index) return names;
    if (eng::Dictionary* frames = index->dictionaryForKey("frames"))
        for (auto& key : frames->allKeys()) names.insert(key);
    eng::AutoreleasePool::shared().drain();  // no frame runs here to do it
    return names;
}

// Generated atlases by name (the index's stem).
std::map<std::string, std::set<std::string>> generatedAtlases() {
    std::map<std::string, std::set<std::string>> atlases;
    for (auto& e : fs::directory_iterator(HP_ASSET_DIR)) {
        if (e.path().extension() != ".plist") continue;
        auto frames = framesOfAtlas(e.path());
        if (!frames.empty()) atlases[e.path().stem().string()] = frames;
    }
    return atlases;
}

struct Source {
    std::string file;  // stem, e.g. "Level_14"
    std::vector<std::string> literals;
};

// The string literals of every C++ source of the game.
// One source per class: a header and its .cpp count together, so a frame list
// kept in the header belongs to the class whose .cpp names the atlas.
std::vector<Source> gameSources() {
    static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    std::map<std::string, Source> byClass;
    for (auto& e : fs::recursive_directory_iterator(fs::path(HP_SOURCE_DIR) / "Classes")) {
        auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        Source& src = byClass[e.path().stem().string()];
        src.file = e.path().stem().string();
        for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it)
            src.literals.push_back((*it)[1].str());
    }
    // The level table names each level's atlas for its class (the class is its text section).
    for (int tag = 1; const LevelDescription* row = findLevel(tag); ++tag)
        byClass[row->section].literals.push_back(row->atlas);
    // A plain asset file a class names (a particle list) names frames for it.
    static const std::regex plistString(R"re(<string>([^<]*)</string>)re");
    for (auto& [name, src] : byClass) {
        std::vector<std::string> extra;
        for (auto& l : src.literals) {
            fs::path raw = fs::path(HP_SOURCE_DIR) / "assets" / "raw" / l;
            if (l.empty() || !fs::is_regular_file(raw)) continue;
            std::ifstream in(raw);
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str();
            for (std::sregex_iterator it(s.begin(), s.end(), plistString), end; it != end; ++it)
                extra.push_back((*it)[1].str());
        }
        src.literals.insert(src.literals.end(), extra.begin(), extra.end());
    }
    std::vector<Source> sources;
    for (auto& [name, src] : byClass) sources.push_back(std::move(src));
    return sources;
}

// A literal names a frame as it is, or as a printf pattern where every %d
// (with width or flags) stands for any number.
bool literalNames(const std::string& literal, const std::string& frame) {
    if (literal == frame) return true;
    if (literal.find('%') == std::string::npos) return false;
    std::string re;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        char c = literal[i];
        if (c == '%') {
            std::size_t j = i + 1;
            while (j < literal.size() &&
                   (std::isdigit(static_cast<unsigned char>(literal[j])) || literal[j] == '-'))
                ++j;
            if (j < literal.size() && (literal[j] == 'd' || literal[j] == 'i' || literal[j] == 'u')) {
                re += "[0-9]+";
                i = j;
                continue;
            }
        }
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    return std::regex_match(frame, std::regex(re));
}

bool anyLiteralNames(const std::vector<const Source*>& sources, const std::string& frame) {
    for (const Source* s : sources)
        for (auto& l : s->literals)
            if (literalNames(l, frame)) return true;
    return false;
}

class AssetAudit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        recording = new Recording();
        Recording& r = *recording;
        auto note = [](std::map<std::string, bool>& into, const std::string& name, bool found) {
            auto [it, fresh] = into.emplace(name, found);
            if (!fresh) it->second = it->second && found;  // missing once is missing
        };
        hp::DriverOptions options;
        options.render = false;
        options.launch = false;
        {
            // The game's engine is watched from its launch on.
            hp::GameDriver driver(options);
            eng::SpriteFrameCache::shared().setRequestListener(
                [&r, note](const std::string& name, bool found) {
                    note(r.frames, name, found);
                    r.framesIn[r.context].insert(name);
                });
            eng::TextureCache::shared().setRequestListener(
                [&r, note](const std::string& name, bool found) { note(r.images, name, found); });
            eng::FileUtils::shared().setRequestListener([&r, note](const std::string& name, bool found) {
                note(r.files, name, found);
                fs::path p(name);
                if (p.extension() == ".plist") r.atlasesIn[r.context].insert(p.stem().string());
            });
            Utils::setTextRequestListener(
                [&r, note](const std::string& section, const std::string& key, bool found) {
                    note(r.texts, section + "," + key, found);
                });

            driver.launch();
            walk(driver);
            if (auto* audio = dynamic_cast<eng::RecordingAudioEngine*>(eng::AudioEngine::shared()))
                for (auto& e : audio->events)
                    if (!e.name.empty()) r.sounds.insert(e.name);
        }
        Utils::setTextRequestListener(nullptr);
    }

    static void TearDownTestSuite() {
        delete recording;
        recording = nullptr;
    }

    // Generic inputs that most levels react to in some way.
    static void poke(hp::GameDriver& d) {
        for (float y : {120.0f, 280.0f, 440.0f})
            for (float x : {150.0f, 410.0f, 670.0f, 930.0f, 1190.0f}) d.tap({x, y});
        d.drag({300, 320}, {1040, 320});
        d.drag({670, 120}, {670, 480});
        for (auto [x, y, z] : {std::tuple{0.0, 1.0, 0.0},
                               {0.0, -1.0, 0.0},
                               {1.0, 0.0, 0.0},
                               {-1.0, 0.0, 0.0},
                               {0.0, 0.0, -1.0}}) {
            d.accel(x, y, z);
            d.wait(0.3);
        }
        for (int i = 0; i < 6; ++i) {  // a shake
            d.accel(i % 2 ? 2.5 : -2.5, i % 2 ? -2.5 : 2.5, 1.5);
            d.step(3);
        }
        d.wait(2.0);
    }

    static void look(hp::GameDriver& d) {
        std::function<void(eng::Node*)> visit = [&](eng::Node* n) {
            recording->classesSeen.insert(n->getClassName());
            for (auto& c : n->getChildren()) visit(c);
        };
        if (eng::Scene* s = d.runningScene()) visit(s);
    }

    static void walk(hp::GameDriver& d) {
        Recording& r = *recording;
        // Main menu with its entrance, the about screen and back.
        d.wait(3.0);
        look(d);
        d.tap(kMenuInfo);
        d.wait(1.0);
        look(d);
        d.tap(kAboutBack);
        d.wait(3.0);
        // The selector, its second page and back, then a cover into tag 1.
        d.tap(kMenuPlay);
        d.wait(1.5);
        d.drag(kSelectorEmpty, kSelectorEmpty + eng::Vec2(-400, 0));
        d.wait(1.5);
        look(d);
        d.drag(kSelectorEmpty, kSelectorEmpty + eng::Vec2(400, 0));
        d.wait(1.5);
        r.context = "tag 1";
        d.tap(kCentre + LevelSelectorScene::coverPosition(1));
        d.wait(1.0);

        // Dialogs over the hourglass: pause (sound off and on), walkthrough
        // opened and used, a tip bought, then a loss, a restart and a win.
        d.tap(kPause);
        look(d);
        d.tap(kPauseSound);
        d.tap(kPauseSound);
        d.tap(kPauseClose);
        d.wait(0.5);
        d.tap(kWalkthrough);
        d.wait(0.5);
        d.tap(kUse);
        d.wait(1.0);
        look(d);
        d.tap(kRaiderBack);  // from the text back to the walkthrough's page
        d.wait(0.5);
        d.tap(kRaiderBack);  // and closed
        d.wait(0.5);
        d.tap(kTip);
        d.wait(1.0);
        d.tap(kHourglass);
        d.tap(kHourglass);
        d.wait(3.0);
        look(d);
        d.tap(kLostRestart);
        d.wait(1.0);
        d.accel(0, 1, 0);
        d.wait(7.0);
        look(d);
        r.context = "tag 2";
        d.tap(kWinNext);
        d.wait(1.0);
        d.tap(kSkip);
        d.wait(1.0);
        look(d);

        // Every tag on its own for a few seconds.
        for (int tag = 1; tag <= kLastTag; ++tag) {
            r.context = "tag " + std::to_string(tag);
            d.gotoTag(tag);
            d.wait(0.5);
            look(d);
            poke(d);
        }
    }
};

// Guards the walk itself: moved buttons would silently skip screens.
TEST_F(AssetAudit, TheWalkReachesEveryScreenAndDialog) {
    std::set<std::string> expected = {
        "MainScene",       "AboutScene",   "LevelSelectorScene",  "Level_14",          "Level_1",
        "ModalLayer4Menu", "RaidersLayer", "ModalLayer4GameOver", "ModalLayer4GameWin"};
    std::set<std::string> notSeen;
    for (auto& c : expected)
        if (!recording->classesSeen.count(c)) notSeen.insert(c);
    EXPECT_EQ(notSeen, std::set<std::string>{}) << "the walk never showed:" << listOf(notSeen);
}

TEST_F(AssetAudit, NothingTheGameAsksForIsMissing) {
    const Recording& r = *recording;
    auto missing = [](const std::map<std::string, bool>& asked, auto keep) {
        std::set<std::string> out;
        for (auto& [name, found] : asked)
            if (!found && keep(name)) out.insert(name);
        return out;
    };
    auto all = [](const std::string&) { return true; };
    // Absolute paths are the writable folder's own files (settings, the share
    // picture), not assets.
    auto resource = [](const std::string& name) { return !name.empty() && name.front() != '/'; };

    ASSERT_GT(r.frames.size(), 100u) << "the walk asked for too few frames to mean anything";
    EXPECT_EQ(missing(r.frames, all), std::set<std::string>{})
        << "frames missing:" << listOf(missing(r.frames, all));
    EXPECT_EQ(missing(r.images, all), std::set<std::string>{})
        << "images missing:" << listOf(missing(r.images, all));
    EXPECT_EQ(missing(r.files, resource), std::set<std::string>{})
        << "files missing:" << listOf(missing(r.files, resource));
    EXPECT_EQ(missing(r.texts, all), std::set<std::string>{})
        << "texts missing:" << listOf(missing(r.texts, all));

    std::set<std::string> silent;
    for (auto& s : r.sounds)
        if (!fs::is_regular_file(fs::path(HP_ASSET_DIR) / s)) silent.insert(s);
    EXPECT_EQ(silent, std::set<std::string>{}) << "sounds missing:" << listOf(silent);
}

TEST_F(AssetAudit, EveryFrameOfAnAtlasIsUsed) {
    const Recording& r = *recording;
    const auto sources = gameSources();
    const auto atlases = generatedAtlases();
    for (auto& shared : kSharedAtlases) ASSERT_TRUE(atlases.count(shared)) << "no generated atlas " << shared;

    std::vector<const Source*> everySource;
    for (auto& s : sources) everySource.push_back(&s);
    std::set<std::string> askedAnywhere;
    for (auto& [name, found] : r.frames) askedAnywhere.insert(name);

    for (auto& [atlas, frames] : atlases) {
        SCOPED_TRACE("atlas " + atlas);
        const bool shared = kSharedAtlases.count(atlas) > 0;
        // A shared frame may be named anywhere; a level's frame by its own
        // sources: those of its file name or naming its atlas.
        std::vector<const Source*> own;
        std::set<std::string> asked;
        if (shared) {
            own = everySource;
            asked = askedAnywhere;
        } else {
            for (auto& s : sources) {
                bool namesAtlas = false;
                for (auto& l : s.literals) namesAtlas = namesAtlas || l == atlas || l == atlas + ".plist";
                if (s.file == atlas || namesAtlas) own.push_back(&s);
            }
            for (auto& [context, read] : r.atlasesIn)
                if (read.count(atlas) && r.framesIn.count(context))
                    asked.insert(r.framesIn.at(context).begin(), r.framesIn.at(context).end());
            EXPECT_FALSE(own.empty() && asked.empty()) << "no source and no level uses the atlas";
        }
        std::set<std::string> unused;
        for (auto& f : frames)
            if (!asked.count(f) && !kLookOnlyFrames.count(f) && !anyLiteralNames(own, f)) unused.insert(f);
        EXPECT_EQ(unused, std::set<std::string>{}) << "frames nothing uses:" << listOf(unused);
    }
}

}  // namespace
