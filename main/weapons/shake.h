#pragma once
// Smart mines set off by what comes near, and the view shakes of big blasts
// and level tremors. A big blast (a shaker missile's) shakes the ship for
// 2.0 s, hardest at the start; up to four shake at once and add up. A level
// tremor, when a level has one, starts at random and kicks hardest in its
// middle. The rumble device they would drive is a stub here.
#include <cstdint>

#include "support/fix.h"

inline constexpr int MEGA_BLAST_SLOTS = 4;
inline constexpr fix MEGA_BLAST_SHAKE_TIME = 2 * F1_0;
// A smart mine goes off when a ship or robot comes this near (less its
// size), once the mine is this old.
inline constexpr fix SMART_MINE_REACH = 20 * F1_0;
inline constexpr fix SMART_MINE_ARM_TIME = 2 * F1_0;

// Game times of the recent big blasts, 0 for a free entry.
extern fix Mega_blast_times[MEGA_BLAST_SLOTS];
// A level's tremors: on average one every Tremor_frequency seconds, each
// lasting Tremor_duration; 0 has none (nothing sets them, so none occur).
extern fix Tremor_frequency;
extern fix Tremor_duration;
// The running tremor's game times.
extern fix Tremor_start;
extern fix Tremor_end;
// This frame's shake strengths summed (1..16 per source).
extern int Shake_intensity;
// This frame's pitch kicks summed, 0 without shaking; flight, robots' aim
// and the renderer's flashing light read it.
extern fix Shake_pitch_sum;
extern int Rumble_active;
extern fix Rumble_next_update;
// A smart mine was met in the last scan.
extern int Smart_mine_seen;

// Once a frame: the smart mines near a ship or robot (not their parent)
// blow up next frame. Without mines only every eighth object is scanned.
void smart_mine_proximity_check();
// A big blast happened now; entries older than 2.0 s are freed first, and
// with all four in use it is not recorded.
void mega_blast_record();
// The times of the last big blasts forgotten (level start).
void mega_blast_times_clear();
// The level's tremor timers start again (level load).
void tremor_reset();
// 1 when a tremor starts now.
int tremor_start_check();
void tremor_frame();
void mega_blast_shake_frame();
// Shakes the ship (and the guide robot, four times as much) with a kick of
// strength k (1..16; a weaker source kicks harder).
void mine_shake_kick(int k);
// Once a frame after the smart mines: this frame's shakes and the rumble.
void mine_shake_per_frame();
