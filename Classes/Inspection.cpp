/*
 * Builds JSON answers by hand from the live scene tree, the shared game state and the events a
 * host reports. Tree and search answers share one routine for a node's fields, so a node reads the
 * same in both. Event builders return complete objects without a time; the journal stores them
 * beside their time and joins the two only when the entries are taken. An empty string stands for
 * "nothing to report" and is dropped on recording. Only the journal takes a lock; the functions
 * that walk the scene take none.
 */
#include "Inspection.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "GameConfig.h"
#include "LevelControler.h"
#include "engine/Engine.h"
#include "engine/audio/AudioEvent.h"
#include "engine/base/JsonText.h"
#include "engine/render/LabelAtlas.h"

namespace hp::inspect {
namespace {

std::string quoted(const std::string& s) {
    return eng::jsonQuoted(s);
}

// JSON has no infinity or NaN, so those become 0. Six significant digits are kept: 12345.678 is
// written 12345.7, and 1234567 becomes 1.23457e+06, which is still a JSON number.
std::string number(double v) {
    if (!std::isfinite(v)) return "0";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string boolean(bool b) {
    return b ? "true" : "false";
}

// The order of the tests matters: a label is caught before the sprite test, so it reports no frame
// even where it also counts as a sprite. An empty result becomes null in the node's fields.
std::string frameNameOf(const eng::Node* node) {
    if (auto* item = dynamic_cast<const eng::MenuItem*>(node)) return item->currentFrameName();
    if (dynamic_cast<const eng::LabelTTF*>(node)) return {};
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(node)) return sprite->getDisplayFrameName();
    return {};
}

// The return value tells a node that has an empty text from one that has no text at all;
// nodeFields writes "" for the first and null for the second.
bool textOf(const eng::Node* node, std::string& text) {
    if (auto* l = dynamic_cast<const eng::LabelTTF*>(node)) {
        text = l->getString();
        return true;
    }
    if (auto* a = dynamic_cast<const eng::LabelAtlas*>(node)) {
        text = a->getString();
        return true;
    }
    return false;
}

// One hidden ancestor is enough to hide a node, so this climbs to the root, whereas the "visible"
// field gives the node's own flag alone.
bool effectivelyVisible(const eng::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Returns the members without the enclosing braces, so that each caller can add its own: treeOf
// appends the children, findJson the effective visibility.
std::string nodeFields(const eng::Node* n) {
    std::ostringstream o;
    std::string frame = frameNameOf(n), text;
    bool hasText = textOf(n, text);
    eng::Size cs = n->getContentSize();
    // Box and position are in world coordinates, with all parent transforms applied. The box is
    // min x, min y, max x, max y of the node's own content size, so children that stick out do not
    // widen it; the position is that of the anchor point.
    eng::Rect box = n->nodeToWorldTransform().applyToRect(eng::Rect(0, 0, cs.width, cs.height));
    eng::Vec2 pos = n->convertToWorldSpace(n->getAnchorPointInPoints());
    o << "\"class\":" << quoted(n->getClassName()) << ",\"tag\":" << n->getTag()
      << ",\"z\":" << n->getZOrder() << ",\"visible\":" << boolean(n->isVisible())
      << ",\"opacity\":" << static_cast<int>(n->getOpacity())
      << ",\"frame\":" << (frame.empty() ? "null" : quoted(frame))
      << ",\"text\":" << (hasText ? quoted(text) : "null") << ",\"box\":[" << number(box.getMinX()) << ","
      << number(box.getMinY()) << "," << number(box.getMaxX()) << "," << number(box.getMaxY()) << "]"
      << ",\"pos\":[" << number(pos.x) << "," << number(pos.y) << "]"
      << ",\"user\":" << static_cast<long long>(n->getUserData())
      << ",\"actions\":" << n->numberOfRunningActions();
    return o.str();
}

// Calls itself for each child, so the JSON nests as the scene does and children keep their order
// in the list. The node must not be null; treeJson checks that for the root.
std::string treeOf(const eng::Node* n) {
    // Built by appending: "literal" + temporary trips a false -Wrestrict in GCC 12.
    std::string out = "{";
    out += nodeFields(n);
    out += ",\"children\":[";
    bool first = true;
    for (auto& c : n->getChildren()) {
        if (!first) out += ",";
        first = false;
        out += treeOf(c);
    }
    return out + "]}";
}

}  // namespace

eng::Node* content() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // During a transition the running scene is the transition itself, so its first child would not
    // be the new screen's layer.
    if (auto* t = dynamic_cast<eng::TransitionScene*>(scene)) scene = t->getInScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

std::string contentClass() {
    eng::Node* c = content();
    return c ? c->getClassName() : std::string();
}

// Goes depth first, a parent before its children, and starts at the running scene itself, hidden
// nodes included. An empty name matches every node that shows no frame. The pointers are not
// retained, so use them before the scene changes.
std::vector<eng::Node*> nodesShowingFrame(const std::string& frame) {
    std::vector<eng::Node*> found;
    std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
        if (frameNameOf(n) == frame) found.push_back(n);
        for (auto& c : n->getChildren()) walk(c);
    };
    if (eng::Scene* s = eng::Director::getInstance()->getRunningScene()) walk(s);
    return found;
}

std::string treeJson() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return "{\"ok\":true,\"scene\":" + (s ? treeOf(s) : std::string("null")) + "}";
}

std::string findJson(const std::string& frame) {
    std::string out = "{\"ok\":true,\"nodes\":[";
    bool first = true;
    for (eng::Node* n : nodesShowingFrame(frame)) {
        if (!first) out += ",";
        first = false;
        out += '{';
        out += nodeFields(n);
        out += ",\"effectiveVisible\":" + boolean(effectivelyVisible(n)) + "}";
    }
    return out + "]}";
}

// Asking can be what creates the level controller, which reads its stored tags at that moment. The
// strategy level comes straight from the stored settings, with 1 when the key is missing.
std::string stateJson() {
    GameConfig* config = GameConfig::shareConfig();
    LevelControler* levels = LevelControler::shareControler();
    std::ostringstream o;
    o << "{\"ok\":true,\"state\":{\"score\":" << config->getScore()
      << ",\"strategyLeft\":" << config->getStrategyLeft()
      << ",\"currentLevelTag\":" << levels->getCurrentLevelTag()
      << ",\"lastLevelTag\":" << levels->getLastLevelTag() << ",\"isPause\":" << boolean(config->getIsPause())
      << ",\"muted\":" << boolean(config->getIsMute4Effect())
      << ",\"levelStrategy\":" << eng::UserDefault::shared().getIntegerForKey("level_strategy", 1)
      << ",\"scene\":" << quoted(contentClass()) << "}}";
    return o.str();
}

// Operations outside the cases give an empty string, which Journal::record ignores, so a caller
// can pass on every audio event without sorting them first.
std::string audioEventJson(const eng::AudioEvent& e) {
    auto music = [&](const char* op) {
        return std::string("{\"type\":\"music\",\"op\":\"") + op + "\",\"name\":" + quoted(e.name) + "}";
    };
    switch (e.op) {
        case eng::AudioOp::PlayEffect:
            return "{\"type\":\"effect\",\"name\":" + quoted(e.name) + ",\"loop\":" + boolean(e.loop) + "}";
        case eng::AudioOp::PlayMusic:
            return music("play");
        case eng::AudioOp::PauseMusic:
            return music("pause");
        case eng::AudioOp::ResumeMusic:
            return music("resume");
        case eng::AudioOp::StopMusic:
            return music("stop");
        default:
            return {};
    }
}

std::string hostRequestJson(const std::string& text) {
    return "{\"type\":\"host\",\"text\":" + quoted(text) + "}";
}

std::string exitDialogJson(const std::string& title, const std::string& message, bool flag) {
    return "{\"type\":\"exitDialog\",\"title\":" + quoted(title) + ",\"message\":" + quoted(message) +
           ",\"flag\":" + boolean(flag) + "}";
}

std::string messageBoxJson(const std::string& title, const std::string& message) {
    return "{\"type\":\"messageBox\",\"title\":" + quoted(title) + ",\"message\":" + quoted(message) + "}";
}

std::string sceneJson(const std::string& cls) {
    return "{\"type\":\"scene\",\"class\":" + quoted(cls) + "}";
}

// Drops the object's opening brace and writes a new one before the time: at 1.5,
// {"type":"scene",...} becomes {"t":1.5,"type":"scene",...}. The input must be an object with at
// least one member, since a comma always follows the time, and it must not be empty, since
// substr(1) would throw.
std::string timedEvent(double t, const std::string& json) {
    return "{\"t\":" + number(t) + "," + json.substr(1);
}

void Journal::record(double t, std::string json) {
    if (json.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Making room before adding keeps the queue at 4096 entries at most; the one dropped is the
    // oldest.
    if (entries_.size() >= kMaxEntries) entries_.pop_front();
    entries_.push_back({t, std::move(json)});
}

std::string Journal::takeJson() {
    std::deque<Entry> taken;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap empties the journal while the lock is held, and the text is built after it is
        // let go, so threads that record do not wait for the formatting. Each entry thus lands in
        // one answer only, and later ones wait for the next.
        taken.swap(entries_);
    }
    std::string out = "{\"ok\":true,\"events\":[";
    bool first = true;
    for (auto& e : taken) {
        if (!first) out += ",";
        first = false;
        out += timedEvent(e.t, e.json);
    }
    return out + "]}";
}

void Journal::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

}  // namespace hp::inspect
