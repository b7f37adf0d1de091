// Compiled with the engine's include directories: a game header must not be found.
#include "GameScene.h"
#include "engine/base/Ref.h"
