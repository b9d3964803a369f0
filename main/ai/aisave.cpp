// The AI block of saved games.
#include "main/ai/aisave.h"

#include "main/ai/escort.h"
#include "main/assets/gamedata.h"
#include "main/mine/segment.h"
#include "support/console.h"

namespace {

// Writes the AI state into a saved game and brings it back in two steps. ai_state_write sends the
// live globals straight to the byte writer, while ai_state_read decodes the same layout into a
// separate ai_saved_state, fills in values that older save versions lack, and checks ranges.
// ai_state_restore then copies that structure over the globals, so a block that ai_state_read
// refuses with 0 has changed none of them. The layout has no tags or field lengths, so the writer,
// the reader and ai_state_block_size must agree field by field.
constexpr int ROBOT_AI_RECORD_SIZE = 200;
// A 4-byte segment number and a 12-byte vector; a cloak guess below has a 4-byte time on top of
// these, hence 20.
constexpr int PATH_POINT_SIZE = 16;
constexpr int CLOAK_GUESS_SIZE = 20;

// The seven integers and eight times take 60 of the record's 200 bytes; the angles and gun states
// fill the other 140. A field added here needs the same place in read_robot and a new
// ROBOT_AI_RECORD_SIZE.
void write_robot(byte_writer* w, const robot_ai_state& a) {
  byte_write_s32(w, a.alert_level);
  byte_write_s32(w, a.retries);
  byte_write_s32(w, a.retries_in_a_row);
  byte_write_s32(w, a.mode);
  byte_write_s32(w, a.previous_visibility);
  byte_write_s32(w, a.burst_count);
  byte_write_s32(w, a.goal_segment);
  byte_write_fix(w, a.action_timer);
  byte_write_fix(w, a.next_fire_time);
  byte_write_fix(w, a.next_fire_time2);
  byte_write_fix(w, a.alert_timer);
  byte_write_fix(w, a.player_seen_time);
  byte_write_fix(w, a.sound_time);
  byte_write_fix(w, a.next_sound_time);
  byte_write_fix(w, a.time_since_update);
  // These loops follow the array lengths, so resizing an array in robot_ai_state changes the saved
  // layout too.
  for (const angles& g : a.goal_angles) byte_write_angles(w, &g);
  for (const angles& g : a.angle_rates) byte_write_angles(w, &g);
  for (int8_t s : a.gun_goal_state) byte_write_s8(w, s);
  for (int8_t s : a.gun_state) byte_write_s8(w, s);
}

// Takes the values as they come; robot_valid judges them once the whole block has been read.
void read_robot(byte_reader* r, robot_ai_state* a) {
  a->alert_level = byte_read_s32(r);
  a->retries = byte_read_s32(r);
  a->retries_in_a_row = byte_read_s32(r);
  a->mode = byte_read_s32(r);
  a->previous_visibility = byte_read_s32(r);
  a->burst_count = byte_read_s32(r);
  a->goal_segment = byte_read_s32(r);
  a->action_timer = byte_read_fix(r);
  a->next_fire_time = byte_read_fix(r);
  a->next_fire_time2 = byte_read_fix(r);
  a->alert_timer = byte_read_fix(r);
  a->player_seen_time = byte_read_fix(r);
  a->sound_time = byte_read_fix(r);
  a->next_sound_time = byte_read_fix(r);
  a->time_since_update = byte_read_fix(r);
  for (angles& g : a->goal_angles) byte_read_angles(r, &g);
  for (angles& g : a->angle_rates) byte_read_angles(r, &g);
  for (int8_t& s : a->gun_goal_state) s = byte_read_s8(r);
  for (int8_t& s : a->gun_state) s = byte_read_s8(r);
}

// Records of free slots keep what their last robot left (of an earlier level
// too), so segment numbers are bounded by the segment table, not the mine.
bool robot_valid(const robot_ai_state& a) {
  // AI_ALERT_MAX is itself a legal level, whereas AI_MODE_COUNT below is one past the last mode.
  if (a.alert_level < 0 || a.alert_level > AI_ALERT_MAX) return false;
  if (a.mode < 0 || a.mode >= AI_MODE_COUNT) return false;
  // -1 is accepted as well as a segment number.
  if (a.goal_segment < -1 || a.goal_segment >= MAX_SEGMENTS) return false;
  // The states are signed bytes, so a saved byte of 0xFF arrives as -1 and needs the lower bound;
  // AI_STATE_INVALID itself passes.
  for (int i = 0; i < AI_MAX_GUNS; i++)
    if (a.gun_goal_state[i] < 0 || a.gun_goal_state[i] > AI_STATE_INVALID || a.gun_state[i] < 0 ||
        a.gun_state[i] > AI_STATE_INVALID)
      return false;
  return true;
}

// With a segment_count of 100 the entries may be 0..99. A count of 0 or less passes, as there is
// nothing to check.
bool segments_valid(const int16_t* segs, int count, int segment_count) {
  for (int i = 0; i < count; i++)
    if (segs[i] < 0 || segs[i] >= segment_count) return false;
  return true;
}

}  // namespace

// The terms follow the order of ai_state_write: 12 * 4 is the nine boss times, the two death roll
// flags and the last hit time, and 5 * 4 the escort values. The last three 4s are the pool's free
// index and the two list counts. Each listed segment adds 2 bytes, so 3 teleport and 2 gate
// segments add 10.
int ai_state_block_size(int teleport_count, int gate_count) {
  return 4 + 4 + MAX_OBJECTS * ROBOT_AI_RECORD_SIZE + MAX_POINT_SEGS * PATH_POINT_SIZE +
         AI_CLOAK_GUESSES * CLOAK_GUESS_SIZE + 12 * 4 + 5 * 4 + THIEF_LOOT_SIZE + 4 + 4 + 4 +
         2 * (teleport_count + gate_count);
}

void ai_state_write(byte_writer* w) {
  byte_write_s32(w, Ai_level_prepared);
  byte_write_s32(w, Ai_agitation);
  for (const robot_ai_state& a : Robot_ai_state) write_robot(w, a);
  // The whole pool goes out, used or not, which keeps this part a fixed 2500 * 16 = 40000 bytes.
  for (const path_point& p : Point_segs) {
    byte_write_s32(w, p.segnum);
    byte_write_vector(w, &p.point);
  }
  for (const cloak_guess& g : Cloak_guesses) {
    byte_write_fix(w, g.time);
    byte_write_s32(w, g.segnum);
    byte_write_vector(w, &g.pos);
  }
  // The order of this list is the file order; ai_state_read names its nine fields in the same one.
  for (fix v : {Boss_cloak_began, Boss_cloak_ends, Boss_last_teleport_time, Boss_teleport_period,
                Boss_cloak_period, Boss_cloak_length, Boss_last_gate_time, Boss_gate_interval,
                Boss_death_roll_start})
    byte_write_fix(w, v);
  byte_write_s32(w, Boss_death_roll_on);
  byte_write_s32(w, Boss_death_sound_on);
  byte_write_fix(w, Boss_last_hit_time);
  byte_write_s32(w, Escort_goal_spare);
  byte_write_fix(w, Guidebot_last_goal_time);
  byte_write_s32(w, Escort_goal_kind);
  byte_write_s32(w, Escort_ordered_goal);
  byte_write_s32(w, Escort_goal_number);
  byte_write_bytes(w, Thief_loot, THIEF_LOOT_SIZE);
  byte_write_s32(w, Point_segs_next_free);
  // The teleport count comes first but the gate list does, and the reader relies on both orders.
  byte_write_s32(w, Num_boss_teleport_segments);
  byte_write_s32(w, Num_boss_gate_segments);
  for (int i = 0; i < Num_boss_gate_segments; i++) byte_write_s16(w, Boss_gate_segments[i]);
  for (int i = 0; i < Num_boss_teleport_segments; i++) byte_write_s16(w, Boss_teleport_segments[i]);
}

// Returns 1 when the block is complete and in range, else 0 with s possibly half filled. The
// version decides which fields are present: the escort and thief values from 8, the pool's free
// index from 15, the boss segment lists from 21.
int ai_state_read(byte_reader* r, int version, int segment_count, ai_saved_state* s) {
  s->level_prepared = byte_read_s32(r);
  s->agitation = byte_read_s32(r);
  for (robot_ai_state& a : s->robots) read_robot(r, &a);
  for (path_point& p : s->points) {
    p.segnum = byte_read_s32(r);
    byte_read_vector(r, &p.point);
  }
  for (cloak_guess& g : s->guesses) {
    g.time = byte_read_fix(r);
    g.segnum = byte_read_s32(r);
    byte_read_vector(r, &g.pos);
  }
  for (fix* v : {&s->boss_cloak_began, &s->boss_cloak_ends, &s->boss_last_teleport_time,
                 &s->boss_teleport_period, &s->boss_cloak_period, &s->boss_cloak_length,
                 &s->boss_last_gate_time, &s->boss_gate_interval, &s->boss_death_roll_start})
    *v = byte_read_fix(r);
  s->boss_death_roll_on = byte_read_s32(r);
  s->boss_death_sound_on = byte_read_s32(r);
  s->boss_last_hit_time = byte_read_fix(r);
  // Nothing is read from the block here, since these fields are absent before version 8; the
  // defaults also pass the checks below.
  if (version < 8) {
    s->escort_goal_spare = -1;
    s->guidebot_last_goal_time = 0;
    s->escort_goal_kind = s->escort_ordered_goal = s->escort_goal_number = -1;
    for (uint8_t& item : s->thief_loot) item = THIEF_LOOT_EMPTY;
  } else {
    s->escort_goal_spare = byte_read_s32(r);
    s->guidebot_last_goal_time = byte_read_fix(r);
    s->escort_goal_kind = byte_read_s32(r);
    s->escort_ordered_goal = byte_read_s32(r);
    s->escort_goal_number = byte_read_s32(r);
    byte_read_bytes(r, s->thief_loot, THIEF_LOOT_SIZE);
  }
  // -1 marks a save without the index, and makes ai_state_restore drop the paths.
  s->points_next_free = version < 15 ? -1 : byte_read_s32(r);
  // Stays -1 for saves without the lists, which differs from a saved count of 0, an empty list.
  s->teleport_count = s->gate_count = -1;
  if (version >= 21) {
    s->teleport_count = byte_read_s32(r);
    s->gate_count = byte_read_s32(r);
    // Must come before the loops, because the counts index arrays of fixed size in s.
    if (s->teleport_count < 0 || s->teleport_count > MAX_BOSS_SEGMENTS || s->gate_count < 0 ||
        s->gate_count > MAX_BOSS_SEGMENTS)
      return 0;
    for (int i = 0; i < s->gate_count; i++) s->gate_segments[i] = byte_read_s16(r);
    for (int i = 0; i < s->teleport_count; i++) s->teleport_segments[i] = byte_read_s16(r);
  }
  // One test covers all the reads above, so a block that ends early is refused before its values
  // are judged.
  if (!byte_reader_ok(r)) return 0;

  for (const robot_ai_state& a : s->robots)
    if (!robot_valid(a)) return 0;
  if (s->points_next_free > MAX_POINT_SEGS || s->points_next_free < -1) return 0;
  // Only records below the free index are checked; with -1 or 0 the loop does not run.
  for (int i = 0; i < s->points_next_free; i++)
    if (s->points[i].segnum < 0 || s->points[i].segnum >= segment_count) return 0;
  for (const cloak_guess& g : s->guesses)
    if (g.segnum < -1 || g.segnum >= MAX_SEGMENTS) return 0;
  // The empty marker is let through first, as it need not be a powerup number.
  for (uint8_t item : s->thief_loot)
    if (item != THIEF_LOOT_EMPTY && item >= Num_powerup_types) return 0;
  if (s->teleport_count > 0 &&
      !segments_valid(s->teleport_segments, s->teleport_count, segment_count))
    return 0;
  if (s->gate_count > 0 && !segments_valid(s->gate_segments, s->gate_count, segment_count))
    return 0;
  return 1;
}

// Copies without checking, so s must be one for which ai_state_read returned 1.
void ai_state_restore(const ai_saved_state* s) {
  Ai_level_prepared = s->level_prepared;
  Ai_agitation = s->agitation;
  for (int i = 0; i < MAX_OBJECTS; i++) Robot_ai_state[i] = s->robots[i];
  for (int i = 0; i < MAX_POINT_SEGS; i++) Point_segs[i] = s->points[i];
  for (int i = 0; i < AI_CLOAK_GUESSES; i++) Cloak_guesses[i] = s->guesses[i];
  Boss_cloak_began = s->boss_cloak_began;
  Boss_cloak_ends = s->boss_cloak_ends;
  Boss_last_teleport_time = s->boss_last_teleport_time;
  Boss_teleport_period = s->boss_teleport_period;
  Boss_cloak_period = s->boss_cloak_period;
  Boss_cloak_length = s->boss_cloak_length;
  Boss_last_gate_time = s->boss_last_gate_time;
  Boss_gate_interval = s->boss_gate_interval;
  Boss_death_roll_start = s->boss_death_roll_start;
  Boss_death_roll_on = s->boss_death_roll_on;
  Boss_death_sound_on = s->boss_death_sound_on;
  Boss_last_hit_time = s->boss_last_hit_time;
  Escort_goal_spare = s->escort_goal_spare;
  Guidebot_last_goal_time = s->guidebot_last_goal_time;
  Escort_goal_kind = s->escort_goal_kind;
  Escort_ordered_goal = s->escort_ordered_goal;
  Escort_goal_number = s->escort_goal_number;
  for (int i = 0; i < THIEF_LOOT_SIZE; i++) Thief_loot[i] = s->thief_loot[i];
  // Called only once Thief_loot holds the restored items.
  thief_loot_restored();
  // Without a free index the extent of the used pool is unknown, so the paths are reset instead of
  // kept. This follows the copying of the robots and points, which would otherwise overwrite the
  // result of the reset.
  if (s->points_next_free < 0)
    path_reset_all();
  else
    Point_segs_next_free = s->points_next_free;
  // Saves before version 21 end here, and the boss segment lists and their counts keep what they
  // held before the call.
  if (s->teleport_count < 0) {
    console_print(2, "Warning: If you fight the boss, he might teleport to segment #0!\n");
    return;
  }
  Num_boss_teleport_segments = s->teleport_count;
  Num_boss_gate_segments = s->gate_count;
  for (int i = 0; i < s->teleport_count; i++) Boss_teleport_segments[i] = s->teleport_segments[i];
  for (int i = 0; i < s->gate_count; i++) Boss_gate_segments[i] = s->gate_segments[i];
}
