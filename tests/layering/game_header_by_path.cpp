// Compiled with the engine's include directories: a game header named from the
// tree's root must not be found either.
#include "Classes/GameScene.h"
#include "engine/base/Ref.h"
