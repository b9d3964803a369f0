#pragma once
// The AI block of saved games: every robot's AI record, the path points,
// the cloak guesses, the boss's timers and segment lists, the guide-bot's
// goal and the thief's loot. The block is read whole into a staging record
// and checked before anything of the AI's state changes.
#include <cstdint>

#include "main/ai/ai.h"
#include "main/ai/aipath.h"
#include "main/ai/awareness.h"
#include "main/ai/boss.h"
#include "main/ai/thief.h"
#include "support/bytes.h"

// The AI's state as one saved game holds it.
struct ai_saved_state {
  int32_t level_prepared;
  int32_t agitation;
  robot_ai_state robots[MAX_OBJECTS];
  path_point points[MAX_POINT_SEGS];
  cloak_guess guesses[AI_CLOAK_GUESSES];
  fix boss_cloak_began, boss_cloak_ends, boss_last_teleport_time, boss_teleport_period;
  fix boss_cloak_period, boss_cloak_length, boss_last_gate_time, boss_gate_interval;
  fix boss_death_roll_start;
  int32_t boss_death_roll_on, boss_death_sound_on;
  fix boss_last_hit_time;
  int32_t escort_goal_spare;
  fix guidebot_last_goal_time;
  int32_t escort_goal_kind, escort_ordered_goal, escort_goal_number;
  uint8_t thief_loot[THIEF_LOOT_SIZE];
  int32_t points_next_free;
  // -1: the file holds no boss lists (the level's own stay).
  int32_t teleport_count, gate_count;
  int16_t teleport_segments[MAX_BOSS_SEGMENTS];
  int16_t gate_segments[MAX_BOSS_SEGMENTS];
};

// Appends the block for the AI's current state.
void ai_state_write(byte_writer* w);
// Reads the block as a saved game of that version wrote it. Returns 1 when
// it was read whole and every number that indexes a table fits a mine of
// segment_count segments and the loaded game data; 0 otherwise (the reader
// then lies anywhere within the block). Nothing but *out changes.
int ai_state_read(byte_reader* r, int version, int segment_count, ai_saved_state* out);
// Makes a staged block the AI's state: the paths are dropped when the file
// kept none (path_reset_all), the boss lists stay when it held none (a
// warning is logged), the thief's ring index is found again.
void ai_state_restore(const ai_saved_state* s);
// Bytes of the block of a current saved game with these list lengths.
int ai_state_block_size(int teleport_count, int gate_count);
