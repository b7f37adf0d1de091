// Compiled with the engine's include directories: an engine header is found.
#include "engine/base/Ref.h"
