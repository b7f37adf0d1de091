#pragma once
// Screens lay out from the visible size when they are built. When the window
// changes its shape, the menus are built again for it; the level being played
// is laid out again where it stands (its countdown, moved pieces and open
// dialogs go on), so that a resize or a switch to full screen never restarts it.
#include "engine/base/Types.h"

namespace hp::desktop {

// Lays the running screen out for the current visible size; builtFor is the
// size it was laid out for. False while a transition runs or when there is
// nothing to lay out; the caller tries again later.
bool relayoutRunningScreen(const eng::Size& builtFor);

}  // namespace hp::desktop
