#pragma once
// The application: launch, and what happens when the app goes to the
// background and comes back.
class GameApplication {
public:
    static GameApplication* shared();
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
};
