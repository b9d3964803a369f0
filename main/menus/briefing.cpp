#include "main/menus/briefing.h"

void briefing_run(const char*, int) {}
