#pragma once
// Screens lay out from the visible size when they are built, so a window that
// changed its shape gets the screen it shows built again for the new size.
namespace hp::desktop {

// Replaces the running screen with a fresh one of its kind: the main menu,
// the level selector, the about screen, or the level being played from its
// start (stored progress is untouched). False while a transition runs or
// when there is nothing to rebuild; the caller tries again later.
bool rebuildRunningScreen();

}  // namespace hp::desktop
