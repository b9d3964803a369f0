// A mission's extra game-data tables.
#include "main/assets/extratables.h"

#include "support/console.h"

// Logs the request; the base tables stay as they are.
void gamedata_read_extra_tables(const char* filename, int kind) {
  console_print(LOG_DEBUG, "Extra game data <%s> of kind %d not read\n", filename, kind);
}

void gamedata_load_hxm(const char*) {}

void piggy_load_custom_textures(const char*) {}

void piggy_load_first_gen_textures() {}
