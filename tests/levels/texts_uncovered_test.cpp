// The words a level shows at its end can be read: in each level's winning
// and losing screen (the last frame before its won or lost dialog), no text
// of the level lies under a picture drawn after it. The endings are played
// by the scripts of tools/screens: TAG.win, and TAG.lose where there is one
// (a level without one loses when its countdown runs out).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ModalLayer.h"
#include "SurfaceLayer.h"
#include "engine/Engine.h"
#include "game/picture_geometry.h"
#include "hosts/driver/GameDriver.h"
#include "hosts/headless/CommandParser.h"
#include "hosts/headless/CommandRunner.h"

namespace fs = std::filesystem;
using geometry::ScreenRect;

namespace {

const fs::path kScripts = fs::path(HP_SOURCE_DIR) / "tools" / "screens";

// A text counts as covered when this share of its ink lies under another
// picture's solid texels.
constexpr double kCoveredShare = 0.15;

// Endings found covering their words that the art or the level has yet to
// mend, as "TAG.win (zh)" or "TAG.lose (en)". Drop a line once mended.
const std::set<std::string> kKnownCovered = {};

bool shown(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible() || n->getOpacity() == 0) return false;
    return true;
}

struct Drawn {
    const eng::Sprite* sprite;
    std::vector<size_t> order;
};

// The level's texts and pictures in drawing order; dialogs and the coin
// flights are not the level's.
void collect(const eng::Node* n, std::vector<Drawn>& texts, std::vector<Drawn>& pictures) {
    if (dynamic_cast<const ModalLayer*>(n) || dynamic_cast<const SurfaceLayer*>(n)) return;
    if (!shown(n)) return;
    if (auto* label = dynamic_cast<const eng::LabelTTF*>(n)) {
        if (!label->getString().empty()) texts.push_back({label, eng::drawOrderPath(label)});
    } else if (auto* sprite = dynamic_cast<const eng::Sprite*>(n); sprite && sprite->getDisplayFrame()) {
        pictures.push_back({sprite, eng::drawOrderPath(sprite)});
    }
    for (const auto& c : n->getChildren()) collect(c.get(), texts, pictures);
}

bool solidAt(const eng::Sprite* s, eng::Vec2 p) {
    return (geometry::texelUnder(s, p) >> 24) >= 128;
}

std::string nameOf(const eng::Sprite* s) {
    if (auto* label = dynamic_cast<const eng::LabelTTF*>(s)) return "\"" + label->getString() + "\"";
    const std::string frame = s->getDisplayFrameName();
    return frame.empty() ? s->getClassName() : frame;
}

// What covers which text on the screen now, one line each.
std::vector<std::string> coveredTexts(eng::Node* scene) {
    std::vector<Drawn> texts, pictures;
    collect(scene, texts, pictures);
    std::vector<std::string> out;
    for (const Drawn& text : texts) {
        const ScreenRect ink = geometry::solidOf(text.sprite);
        if (ink.x1 <= ink.x0) continue;
        for (const Drawn& picture : pictures) {
            if (picture.order < text.order) continue;
            if (!geometry::solidOf(picture.sprite).meets(ink)) continue;
            int inked = 0, under = 0;
            for (double y = ink.y0 + 0.5; y < ink.y1; y += 2)
                for (double x = ink.x0 + 0.5; x < ink.x1; x += 2) {
                    const eng::Vec2 p(static_cast<float>(x), static_cast<float>(y));
                    if (!solidAt(text.sprite, p)) continue;
                    ++inked;
                    under += solidAt(picture.sprite, p);
                }
            if (inked > 0 && under > kCoveredShare * inked)
                out.push_back(nameOf(picture.sprite) + " covers " + nameOf(text.sprite));
        }
    }
    return out;
}

bool endingShown(eng::Node* scene) {
    for (const auto& c : scene->getChildren())
        for (const auto& d : c->getChildren())
            if (d->getClassName() == "ModalLayer4GameWin" || d->getClassName() == "ModalLayer4GameOver")
                return true;
    return false;
}

struct Ending {
    bool reached = false;
    std::vector<std::string> covered;  // in the last frame before its dialog
};

Ending play(int tag, const std::vector<hp::headless::Command>& script, const std::string& language) {
    hp::DriverOptions options;
    options.language = language;
    hp::GameDriver driver(options);
    Ending ending;
    driver.setFrameObserver([&] {
        if (ending.reached) return;
        eng::Scene* scene = driver.runningScene();
        if (!scene) return;
        if (endingShown(scene))
            ending.reached = true;
        else
            ending.covered = coveredTexts(scene);
    });
    driver.gotoTag(tag);
    bool quit = false;
    for (const auto& command : script) {
        if (ending.reached) break;
        hp::headless::runCommand(driver, command, quit);
    }
    driver.setFrameObserver(nullptr);
    return ending;
}

TEST(TextsUncovered, APictureDrawnOverATextIsFoundOneUnderItIsNot) {
    hp::GameDriver driver;  // the shared atlas and the font
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    const eng::Vec2 c(670, 320);
    for (auto [frame, z] : {std::pair{"winloss_bg.png", 0}, std::pair{"people_1.png", 2}}) {
        eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName(frame);
        picture->setPosition(c);
        layer->addChild(picture, z);
    }
    eng::LabelTTF* text = eng::LabelTTF::create("盖住的字", "fzktjt.ttf", 40);
    text->setPosition(c);
    layer->addChild(text, 1);
    eng::Director::getInstance()->replaceScene(scene);
    driver.step(2);
    EXPECT_EQ(coveredTexts(scene), std::vector<std::string>{"people_1.png covers \"盖住的字\""});
}

TEST(TextsUncovered, NoTextOfALevelsEndingLiesUnderALaterPicture) {
    std::vector<std::string> faults, mended;
    int endings = 0;
    for (const std::string language : {"zh", "en"}) {
        for (int tag = 1; tag <= 24; ++tag) {
            for (const char* kind : {"win", "lose"}) {
                const std::string name = std::to_string(tag) + "." + kind;
                const std::string ending = name + " (" + language + ")";
                std::vector<hp::headless::Command> script;
                std::string error;
                if (fs::exists(kScripts / name)) {
                    script = hp::headless::readScript((kScripts / name).string(), &error);
                    ASSERT_FALSE(script.empty()) << error;
                } else if (std::string(kind) == "lose") {
                    script = {hp::headless::parseCommand("wait 70").command};  // past any countdown
                } else {
                    continue;
                }
                const Ending played = play(tag, script, language);
                EXPECT_TRUE(played.reached) << ending << " ends on no dialog";
                if (!played.reached) continue;
                ++endings;
                std::string what;
                for (const std::string& c : played.covered) what += (what.empty() ? "" : "; ") + c;
                if (kKnownCovered.count(ending)) {
                    if (what.empty()) mended.push_back(ending);
                } else if (!what.empty()) {
                    faults.push_back(ending + ": " + what);
                }
            }
        }
    }
    EXPECT_EQ(endings, 2 * 48);
    std::string list;
    for (const std::string& f : faults) list += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << "words covered in the last frame before the dialog:" << list;
    std::string done;
    for (const std::string& m : mended) done += " " + m;
    EXPECT_TRUE(mended.empty()) << "no longer covered: drop from kKnownCovered:" << done;
}

}  // namespace
