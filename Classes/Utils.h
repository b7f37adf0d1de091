#pragma once
// Text lookup, frame animations and hit-rectangle helpers.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {
class Animate;
class Action;
class Node;
class Sprite;
}  // namespace eng

class Utils {
public:
    // The text of key in section of the current language's table
    // (Language::textTable()). A text the table lacks is taken from the
    // Chinese table, with a log line; missing from both, an empty text (and a
    // log line naming section and key).
    static std::string getString(const std::string& section, const std::string& key);
    // Hears every text asked for (found or not), for asset audits; null to stop.
    using TextRequestListener =
        std::function<void(const std::string& section, const std::string& key, bool found)>;
    static void setTextRequestListener(TextRequestListener fn);

    // An animation of the named frames, each shown secondsPerFrame, loops times
    // (below 1 counts as 1); returned, not run. A frame missing from the loaded
    // atlases is logged by the cache and left out.
    static eng::Animate* createFramesAnimate(const std::vector<std::string>& frames, float secondsPerFrame,
                                             int loops = 1);
    // Builds it and runs it on the sprite at once; loops -1 repeats for ever.
    static eng::Action* playAnimation(eng::Sprite* sprite, const std::vector<std::string>& frames,
                                      float secondsPerFrame, int loops = 1);

    // A frame name from a printf pattern with one number ("sand_%d.png", 3).
    static std::string frameName(const char* pattern, int n);

    // Smaller on every side by fx of the width and fy of the height; negative
    // fractions enlarge it.
    static eng::Rect shrinkRect(const eng::Rect& r, float fx, float fy);

    // A cue that shows the player a gesture: a sprite of the frame, added to
    // parent at z, glides from `from` to `to` (parent's space), fading in and
    // out, again and again until it is removed. Null without a parent.
    static eng::Sprite* addGestureCue(eng::Node* parent, const char* frame, const eng::Vec2& from,
                                      const eng::Vec2& to, int z = 0);

    // Scales a one-line text down, never up, so that it is at most maxWidth
    // wide: a translation longer than the words a box was drawn for stays in it.
    static void fitWidth(eng::Node* label, float maxWidth);
};
