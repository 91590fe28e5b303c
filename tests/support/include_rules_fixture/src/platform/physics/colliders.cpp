#include "platform/core/world.h"
#include "platform/physics/internal/collision_grid.h"
#include "platform/render/camera.h"
