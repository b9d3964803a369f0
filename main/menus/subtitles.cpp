#include "main/menus/subtitles.h"

void subtitles_load(const char*) {}
void subtitles_free() {}
