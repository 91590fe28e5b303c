#include "platform/physics/internal/collision_grid.h"
#include <SDL2/SDL.h>
#include <emscripten/html5.h>
#include <fmt/format.h>
