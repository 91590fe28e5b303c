#include "platform/core/curve.h"
#include "player/oxygen_timer.h"
