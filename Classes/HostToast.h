#pragma once
// A short note in the game's style near the bottom of the screen, for a host
// that has no page or sharing of its own to open (the desktop window, the web
// page): it says what the phone app would do, then fades.
#include <string>

#include "engine/Engine.h"

class HostToast {
public:
    static constexpr int kDepth = 4000;
    static constexpr int kTag = 0x7057;  // one note at a time: a new one replaces it
    static constexpr float kShowSeconds = 2.2f, kFadeSeconds = 0.3f;

    // The note for one host request, or empty when the request has none (ads
    // and statistics happen unseen).
    static std::string textForRequest(const std::string& requestJson);
    // Shows text over the running scene.
    static void show(const std::string& text);
};
