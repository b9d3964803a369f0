// A mission's extra game-data tables.
#include "main/assets/extratables.h"

#include "support/console.h"

// Logs the request; the base tables stay as they are.
void gamedata_read_extra_tables(const char* filename, int kind) {
  console_print(LOG_DEBUG, "Extra game data <%s> of kind %d not read\n", filename, kind);
}
