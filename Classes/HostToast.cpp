/*
 * Turns a host request, a small JSON text, into a line in the game's language and shows such a
 * line on a plate that fades by itself. Choosing the text and showing it are separate steps: the
 * first reads only the request's group and func, the second takes whatever text it is given. An
 * empty string joins them, meaning "no note" as a result and "do nothing" as input.
 */
#include "HostToast.h"

#include <cstdio>

#include "Utils.h"

namespace {

constexpr const char* kFont = "fzktjt.ttf";
const eng::Color3B kTextColour(65, 44, 82);
// The plate's room for words: right of its heart, inside its border.
constexpr float kTextLeft = 66, kTextRight = 574;

// The value of a string member of a request, e.g. "func" of
// {"group":"share", "func":"qzone", "attr":{...}}.
std::string member(const std::string& json, const std::string& name) {
    // Matches plain text rather than parsing: the name, colon and opening quote must stand
    // together without spaces, the first match at any depth wins, and the value ends at the next
    // quote. In the example above "func" gives qzone; a missing name or closing quote gives an
    // empty string.
    const std::string key = "\"" + name + "\":\"";
    size_t at = json.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    size_t end = json.find('"', at);
    return end == std::string::npos ? std::string() : json.substr(at, end - at);
}

// Replaces the first %s only and inserts the value as plain text, so a percent sign in it has no
// effect. A pattern without %s comes back unchanged.
std::string formatted(const std::string& pattern, const std::string& value) {
    size_t at = pattern.find("%s");
    if (at == std::string::npos) return pattern;
    return pattern.substr(0, at) + value + pattern.substr(at + 2);
}

}  // namespace

std::string HostToast::textForRequest(const std::string& requestJson) {
    const std::string group = member(requestJson, "group"), func = member(requestJson, "func");
    if (group == "inside" && func == "feedback") return Utils::getString("Common", "toast_feedback");
    if (group == "about" && func == "otherMoreGameAddress")
        return Utils::getString("Common", "toast_more_games");
    if (group == "about" && func == "forward") return Utils::getString("Common", "toast_forward");
    if (group == "share") {
        // The text key is built from func, so "qzone" looks up share_qzone; a network with an
        // empty name gets no note.
        const std::string network = Utils::getString("Common", "share_" + func);
        if (network.empty()) return {};
        return formatted(Utils::getString("Common", "toast_share"), network);
    }
    return {};
}

void HostToast::show(const std::string& text) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || text.empty()) return;
    if (eng::Node* old = scene->getChildByTag(kTag)) old->removeFromParent(true);

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::Sprite* plate = eng::Sprite::createWithSpriteFrameName("toast_bg.png");
    if (!plate) return;
    plate->setPosition(win.width / 2, 64);  // below the main menu's play button
    eng::LabelTTF* label = eng::LabelTTF::create(text, kFont, 28);
    label->setColor(kTextColour);
    const eng::Size size = plate->getContentSize();
    // The label is the plate's child, so this is in the plate's own coordinates: (66 + 574) / 2 =
    // 320 across, with 508 units of width to fit into.
    label->setPosition((kTextLeft + kTextRight) / 2, size.height / 2 + 2);
    Utils::fitWidth(label, kTextRight - kTextLeft);
    plate->addChild(label);
    scene->addChild(plate, kDepth, kTag);

    auto fade = [] {
        return eng::Sequence::create(eng::DelayTime::create(kShowSeconds),
                                     eng::FadeOut::create(kFadeSeconds));
    };
    // Label and plate each get a sequence of their own, made afresh by the lambda. The plate's
    // also ends in RemoveSelf, which takes the label with it after 2.2 + 0.3 = 2.5 seconds.
    label->runAction(fade());
    plate->runAction(eng::Sequence::create(eng::DelayTime::create(kShowSeconds),
                                           eng::FadeOut::create(kFadeSeconds), eng::RemoveSelf::create()));
}
