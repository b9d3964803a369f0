#include "main/game/rearview.h"

void rear_view_cancel() {}
