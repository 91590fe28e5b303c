#include "economy/dp_manager.h"
#include "platform/ui/canvas.h"
