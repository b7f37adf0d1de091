#pragma once
// The application: launch, and what happens when the app goes to the
// background and comes back.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

class GameApplication {
public:
    // The current game's (hp::Game owns one).
    static GameApplication* shared();
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

private:
    // Loose pictures every level shows (the countdown's), kept for the run
    // like the shared atlases, so that no level entry decodes them again.
    std::vector<eng::RefPtr<eng::Texture2D>> kept_;
};
