#include "framework/event_manager.h"
#include "player/oxygen_timer.h"
