#pragma once
// Screens lay out from the visible size when they are built. When the window
// changes its shape, the menus are built again for it; the level being played
// is laid out again where it stands (its countdown, moved pieces and open
// dialogs go on), so that a resize or a switch to full screen never restarts it.
#include "engine/base/Types.h"

namespace hp::desktop {

// Lays the running screen out for the current visible size, from the size it
// was built or last laid out for (its layer's size: a level that came in
// after the window changed shape, once its pictures were in, is built for the
// new one). True when done or already laid out so; false while a screen is on
// its way in, a transition runs or there is nothing to lay out: the caller
// tries again later.
bool relayoutRunningScreen();

}  // namespace hp::desktop
