/*
 * Holds stateless helpers for texts, frame animations, gesture cues and geometry; the one thing
 * kept between calls is the text request listener. A text request goes to the current language's
 * table, then to the Chinese one if that fails, and the listener hears the final outcome. The
 * animation helpers share one builder, which returns an action that its caller has to run.
 */
#include "Utils.h"

#include <cstdio>

#include "Language.h"
#include "engine/actions/Action.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Plist.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

// A local static is built on first use, so it is ready even for a call made during another file's
// static initialisation. An empty function means nobody listens.
Utils::TextRequestListener& textListener() {
    static Utils::TextRequestListener listener;
    return listener;
}

// An empty return is ambiguous, since a table may hold an empty text; found tells the two apart.
// It turns true only after file, section and key have all been read.
std::string lookUpText(const std::string& tableFile, const std::string& section, const std::string& key,
                       bool& found) {
    found = false;
    eng::Dictionary* table = eng::readPlistDictionary(tableFile);
    if (!table) {
        ENG_LOGW("text table %s unreadable; no text for %s,%s", tableFile.c_str(), section.c_str(),
                 key.c_str());
        return {};
    }
    eng::Dictionary* sectionDict = table->dictionaryForKey(section);
    if (!sectionDict) {
        ENG_LOGW("%s has no section %s (key %s)", tableFile.c_str(), section.c_str(), key.c_str());
        return {};
    }
    const eng::String* text = sectionDict->stringForKey(key);
    if (!text) {
        ENG_LOGW("%s has no key %s in section %s", tableFile.c_str(), key.c_str(), section.c_str());
        return {};
    }
    found = true;
    return text->getString();
}

}  // namespace

std::string Utils::getString(const std::string& section, const std::string& key) {
    bool found = false;
    std::string text = lookUpText(Language::textTable(), section, key, found);
    // Skipped for Chinese, where it would search the same language again. The second lookup
    // overwrites found, so a text rescued by the fallback is reported to the listener as found.
    if (!found && !Language::isChinese()) {
        ENG_LOGW("no %s text for %s,%s: showing the Chinese one", Language::current().c_str(),
                 section.c_str(), key.c_str());
        text = lookUpText(Language::textTableOf(Language::kChinese), section, key, found);
    }
    if (textListener()) textListener()(section, key, found);
    return text;
}

void Utils::setTextRequestListener(TextRequestListener fn) {
    textListener() = std::move(fn);
}

eng::Animate* Utils::createFramesAnimate(const std::vector<std::string>& frames, float secondsPerFrame,
                                         int loops) {
    // A loops value of -1 becomes one pass here; playAnimation does the endless repeating by
    // wrapping that pass.
    auto* animation = eng::Animation::create(secondsPerFrame, static_cast<unsigned>(loops < 1 ? 1 : loops));
    auto& cache = eng::SpriteFrameCache::shared();
    for (const auto& name : frames) {
        if (eng::SpriteFrame* frame = cache.spriteFrameByName(name)) animation->addFrame(frame);
    }
    return eng::Animate::create(animation);
}

eng::Action* Utils::playAnimation(eng::Sprite* sprite, const std::vector<std::string>& frames,
                                  float secondsPerFrame, int loops) {
    if (!sprite) return nullptr;
    eng::Animate* animate = createFramesAnimate(frames, secondsPerFrame, loops);
    // Only exactly -1 repeats for ever; 0 or -2 plays once.
    if (loops == -1) return sprite->runAction(eng::RepeatForever::create(animate));
    return sprite->runAction(animate);
}

eng::Sprite* Utils::addGestureCue(eng::Node* parent, const char* frame, const eng::Vec2& from,
                                  const eng::Vec2& to, int z) {
    if (!parent) return nullptr;
    eng::Sprite* cue = eng::Sprite::createWithSpriteFrameName(frame);
    if (!cue) return nullptr;
    cue->setPosition(from);
    // Each round starts and ends transparent, so the jump back to the start is never seen. One
    // round lasts 0.2 + 0.8 + 0.25 + 0.45 = 1.7 seconds.
    cue->setOpacity(0);
    parent->addChild(cue, z);
    // Slow at the end, like a finger lifting off; a pause between strokes so
    // each reads as one gesture.
    cue->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::Place::create(from), eng::FadeIn::create(0.2f),
                              eng::EaseOut::create(eng::MoveTo::create(0.8f, to), 2.0f),
                              eng::FadeOut::create(0.25f), eng::DelayTime::create(0.45f))));
    return cue;
}

// The centre stays put, as each side moves in by the same share. A 100x50 rectangle at (10, 20)
// with fx 0.1 and fy 0.2 becomes 80x30 at (20, 30).
eng::Rect Utils::shrinkRect(const eng::Rect& r, float fx, float fy) {
    const float w = r.size.width;
    const float h = r.size.height;
    return eng::Rect(r.origin.x + w * fx, r.origin.y + h * fy, w - 2 * w * fx, h - 2 * h * fy);
}

void Utils::fitWidth(eng::Node* label, float maxWidth) {
    if (!label) return;
    const float width = label->getContentSize().width;
    // A 300 wide label with a limit of 240 gets scale 0.8. One that fits keeps the scale it has,
    // and the zero test rules out a division by zero.
    if (width > maxWidth && width > 0) label->setScale(maxWidth / width);
}

// The first snprintf only measures: "sand_%d.png" with 3 gives 10. An empty pattern or a
// formatting error returns an empty name. The pattern must take exactly one int.
std::string Utils::frameName(const char* pattern, int n) {
    int size = std::snprintf(nullptr, 0, pattern, n);
    if (size <= 0) return {};
    std::string name(static_cast<std::size_t>(size), '\0');
    // The extra 1 is for the terminating null, which lands on the string's own terminator; without
    // it the last character would be cut off.
    std::snprintf(name.data(), name.size() + 1, pattern, n);
    return name;
}
