#include "main/menus/credits.h"

void credits_screen(const char*) {}
