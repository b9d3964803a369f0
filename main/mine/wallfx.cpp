#include "main/mine/wallfx.h"

void stuck_objects_init() {}

void stuck_objects_clear() {}
