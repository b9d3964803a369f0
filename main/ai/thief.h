#pragma once
// The thief robot: sneaks up on the player, steals one or more items when it
// touches his ship, runs, waits and comes back. What it holds drops as
// powerups when it dies; on a secret level a dead thief comes back.
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int THIEF_LOOT_SIZE = 10;
inline constexpr uint8_t THIEF_LOOT_EMPTY = 255;
// Thief_reappear_time when no thief is about to come back.
inline constexpr fix THIEF_NEVER = 0x3F000000;
// The sound of a theft.
inline constexpr int SOUND_WEAPON_STOLEN = 244;

// The stolen powerup ids, a ring; THIEF_LOOT_EMPTY for an empty entry.
// Thief_loot_index (0..9) is the entry the next theft fills.
extern uint8_t Thief_loot[THIEF_LOOT_SIZE];
extern int Thief_loot_index;
// By skill: a wait; a retreat lasts half of it.
extern const fix Thief_wait_by_skill[5];
// Game time a recreated thief's loot is reset (THIEF_NEVER none).
extern fix Thief_reappear_time;

// The thief's AI frame: distance to the player, his visibility, the unit
// direction to him.
void thief_frame(object* thief, fix dist, int visibility, const vector* vec_to_player);
// The thief touched the ship of player player_num: the number of items it
// took (none while it dies or unless it is closing in). It then runs.
int thief_steal_from_player(object* thief, int player_num);
// An empty ring, the index at 0; in single player three shields and three
// energy powerups in the first six entries.
void thief_reset_level();
// The ring after a saved game restored its entries (the index is not
// saved): the index goes to the first empty entry, so that no restored item
// is overwritten while one is free; with every entry full, to 0.
void thief_loot_restored();
// The thief died: every item of the ring drops as a powerup and leaves it.
void thief_drop_items(object* thief);
// A thief of that one's type materialises 20 to 11 segments from the ship
// (secret levels bring a dead thief back).
void thief_recreate(const object* thief);
// Where a recreated thief appears: the deepest of 20..11 segments away from
// the ship that is no reactor segment, else a random segment.
int thief_recreate_segment();

// The stealing steps, each 1 when it took something: a flag item (with
// probability 1/2), the primary or secondary weapon of a slot, the first of
// the whole order, that with the ring advanced.
int thief_steal_flag_item(int player_num, uint32_t flag);
int thief_steal_primary(int player_num, int slot);
int thief_steal_secondary(int player_num, int slot);
int thief_try_steal(const object* thief, int player_num);
int thief_steal_and_advance(const object* thief, int player_num);
// A HUD message from the thief, always shown.
void thief_hud_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
