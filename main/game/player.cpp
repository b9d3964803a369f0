// The player records and their set-up.
#include "main/game/player.h"

#include <cstring>

#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/game/controls.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/mine/level.h"
#include "main/mine/object.h"
#include "main/mine/soundobj.h"
#include "main/render/gauges.h"
#include "main/weapons/fire.h"
#include "main/weapons/laser.h"
#include "main/weapons/select.h"
#include "support/error.h"

// Holds the player records and moves the local one between its defined states: new game, new ship,
// new level and single-player slot. The resets and timers work through local(), so they act on
// whichever record Player_num selects at that moment. A new game resets the lasting counters and
// then hands over to the new-ship reset. A new level counts robots and hostages in the object
// table, so the level's objects must be loaded first. player_starts_init fills Player_starts and
// the records' objnum together, and player_starts_delete_extra later relies on those objnums.
player Player_records[MAX_PLAYERS];
int Player_num = 0;
int Player_count = 1;
player_start Player_starts[MAX_PLAYERS];
// At -1 the loop in player_starts_delete_extra does nothing, so a call before the first level
// deletes no object.
int Num_player_starts = -1;
int First_secret_visit = 1;
fix Afterburner_fuel;
int Player_dying;

namespace {

constexpr fix ONE_HOUR = 3600 * F1_0;
constexpr fix NO_HOMING_OBJECT = -F1_0;
// What a new ship loses and a new level takes away.
constexpr uint32_t NEW_SHIP_CLEARED_FLAGS = 0x7DD1;
// 0x084F is cloak 0x800, full map 0x40, the three keys 0x0E and invulnerability 0x1. The lasting
// map 0x200, quad lasers 0x400 and the other equipment bits lie outside the mask and carry over to
// the next level.
constexpr uint32_t NEW_LEVEL_CLEARED_FLAGS = 0x084F;

// Looks Player_num up at each call. A reference taken before Player_num changes still points at
// the old slot.
player& local() { return Player_records[Player_num]; }

// Skill 0 gives 7 missiles, skill 4 gives 3. The new-ship reset and the level-start minimum share
// this number.
int first_missiles() { return 7 - Skill_level; }

}  // namespace

// The order and width of these writes are the stored format, and player_restore must mirror them
// exactly. Writing field by field keeps struct padding out: the fields add up to 142 bytes, with
// reserved_20 at offset 20 and reserved_90 at offset 90.
void player_save(byte_writer* w, const player* p) {
  byte_write_bytes(w, p->callsign, sizeof p->callsign);
  byte_write_bytes(w, p->reserved_9, sizeof p->reserved_9);
  byte_write_u8(w, p->status);
  byte_write_s32(w, p->objnum);
  byte_write_bytes(w, p->reserved_20, sizeof p->reserved_20);
  byte_write_u32(w, p->flags);
  byte_write_fix(w, p->energy);
  byte_write_fix(w, p->shields);
  byte_write_u8(w, p->lives);
  byte_write_s8(w, p->level);
  byte_write_u8(w, p->laser_level);
  byte_write_s8(w, p->starting_level);
  byte_write_s16(w, p->killer_objnum);
  byte_write_u16(w, p->primary_weapon_flags);
  byte_write_u16(w, p->secondary_weapon_flags);
  for (uint16_t a : p->primary_ammo) byte_write_u16(w, a);
  for (uint16_t a : p->secondary_ammo) byte_write_u16(w, a);
  byte_write_bytes(w, p->reserved_90, sizeof p->reserved_90);
  byte_write_s32(w, p->last_score);
  byte_write_s32(w, p->score);
  byte_write_fix(w, p->time_level);
  byte_write_fix(w, p->time_total);
  byte_write_fix(w, p->cloak_time);
  byte_write_fix(w, p->invulnerable_time);
  byte_write_s16(w, p->net_killed_total);
  byte_write_s16(w, p->net_kills_total);
  byte_write_s16(w, p->kill_goal_count);
  byte_write_s16(w, p->num_kills_level);
  byte_write_s16(w, p->num_kills_total);
  byte_write_s16(w, p->num_robots_level);
  byte_write_s16(w, p->num_robots_total);
  byte_write_u16(w, p->hostages_rescued_total);
  byte_write_u16(w, p->hostages_total);
  byte_write_u8(w, p->hostages_on_board);
  byte_write_u8(w, p->hostages_level);
  byte_write_fix(w, p->homing_object_dist);
  byte_write_s8(w, p->hours_level);
  byte_write_s8(w, p->hours_total);
}

void player_restore(byte_reader* r, player* p) {
  *p = player{};
  byte_read_bytes(r, p->callsign, sizeof p->callsign);
  // The name is a C string whatever the file holds.
  p->callsign[CALLSIGN_LEN] = 0;
  byte_read_bytes(r, p->reserved_9, sizeof p->reserved_9);
  p->status = byte_read_u8(r);
  p->objnum = byte_read_s32(r);
  byte_read_bytes(r, p->reserved_20, sizeof p->reserved_20);
  p->flags = byte_read_u32(r);
  p->energy = byte_read_fix(r);
  p->shields = byte_read_fix(r);
  p->lives = byte_read_u8(r);
  p->level = byte_read_s8(r);
  p->laser_level = byte_read_u8(r);
  p->starting_level = byte_read_s8(r);
  p->killer_objnum = byte_read_s16(r);
  p->primary_weapon_flags = byte_read_u16(r);
  p->secondary_weapon_flags = byte_read_u16(r);
  for (uint16_t& a : p->primary_ammo) a = byte_read_u16(r);
  for (uint16_t& a : p->secondary_ammo) a = byte_read_u16(r);
  byte_read_bytes(r, p->reserved_90, sizeof p->reserved_90);
  p->last_score = byte_read_s32(r);
  p->score = byte_read_s32(r);
  p->time_level = byte_read_fix(r);
  p->time_total = byte_read_fix(r);
  p->cloak_time = byte_read_fix(r);
  p->invulnerable_time = byte_read_fix(r);
  p->net_killed_total = byte_read_s16(r);
  p->net_kills_total = byte_read_s16(r);
  p->kill_goal_count = byte_read_s16(r);
  p->num_kills_level = byte_read_s16(r);
  p->num_kills_total = byte_read_s16(r);
  p->num_robots_level = byte_read_s16(r);
  p->num_robots_total = byte_read_s16(r);
  p->hostages_rescued_total = byte_read_u16(r);
  p->hostages_total = byte_read_u16(r);
  p->hostages_on_board = byte_read_u8(r);
  p->hostages_level = byte_read_u8(r);
  p->homing_object_dist = byte_read_fix(r);
  p->hours_level = byte_read_s8(r);
  p->hours_total = byte_read_s8(r);
}

// The callsign, objnum and starting_level are not touched. objnum must already name the ship,
// because the new-ship reset stops that object's sounds.
void player_init_new_game() {
  player& p = local();
  p.last_score = 0;
  p.score = 0;
  p.lives = INITIAL_LIVES;
  p.level = 1;
  p.time_level = p.time_total = 0;
  p.hours_level = p.hours_total = 0;
  p.energy = INITIAL_ENERGY;
  p.shields = INITIAL_SHIELDS;
  p.killer_objnum = -1;
  p.net_killed_total = p.net_kills_total = p.kill_goal_count = 0;
  p.num_kills_level = p.num_kills_total = 0;
  p.num_robots_level = p.num_robots_total = 0;
  p.hostages_rescued_total = p.hostages_total = 0;
  p.hostages_level = 0;
  p.laser_level = 0;
  // Clears every bit, including the keys and the lasting map, which player_init_new_ship on its
  // own would keep.
  p.flags = 0;
  player_init_new_ship();
  First_secret_visit = 1;
}

void player_init_new_ship() {
  player& p = local();
  // Must come before the resets below: the demo gets the old laser level along with the new level
  // 0, and the old one is lost once laser_level is cleared.
  if (Demo_state == DEMO_STATE_RECORDING) {
    demo_record_laser_level(p.laser_level, 0);
    demo_record_player_weapon(0, 0);
    demo_record_player_weapon(1, 0);
  }
  p.energy = INITIAL_ENERGY;
  p.shields = INITIAL_SHIELDS;
  Afterburner_fuel = 0;
  p.laser_level = 0;
  p.killer_objnum = -1;
  p.hostages_on_board = 0;
  for (int i = 0; i < MAX_PRIMARY_WEAPONS; i++) {
    p.primary_ammo[i] = 0;
    Primary_key_prefers_super[i] = 0;
  }
  // Starts at 1 because the ammunition of slot 0 is not emptied but set to the skill's first
  // missiles just below.
  for (int i = 1; i < MAX_SECONDARY_WEAPONS; i++) {
    p.secondary_ammo[i] = 0;
    Secondary_key_prefers_super[i] = 0;
  }
  p.secondary_ammo[0] = static_cast<uint16_t>(first_missiles());
  Primary_weapon_selected = 0;
  // Bit 0 marks slot 0 as owned, in agreement with the selected weapon 0. The secondary weapons
  // get the same treatment.
  p.primary_weapon_flags = 1;
  Secondary_weapon_selected = 0;
  p.secondary_weapon_flags = 1;
  Player_dying = 0;
  Player_is_dead = 0;
  Current_controls.afterburner_state = 0;
  Afterburner_sound_state = 0;
  p.flags &= ~NEW_SHIP_CLEARED_FLAGS;
  p.cloak_time = 0;
  p.invulnerable_time = 0;
  p.homing_object_dist = NO_HOMING_OBJECT;
  sound_kill_for_object(p.objnum);
  Missile_view_object = nullptr;
  ai_reset_cloak_guesses();
}

// Raises but does not lower: energy 40.0 becomes 100.0 while 150.0 stays. At skill 2 a stock of 3
// first missiles becomes 5.
void player_restore_minimums() {
  player& p = local();
  if (p.energy < INITIAL_ENERGY) p.energy = INITIAL_ENERGY;
  if (p.shields < INITIAL_SHIELDS) p.shields = INITIAL_SHIELDS;
  if (p.secondary_ammo[0] < first_missiles())
    p.secondary_ammo[0] = static_cast<uint16_t>(first_missiles());
}

void player_init_new_level(int secret_restore) {
  player& p = local();
  // Keeps the score at level entry, so the points earned in this level can be told from the
  // earlier ones.
  p.last_score = p.score;
  p.level = static_cast<int8_t>(Current_level);
  p.time_level = 0;
  p.hours_level = 0;
  p.killer_objnum = -1;
  p.num_kills_level = 0;
  const int robots = level_count_robots();
  p.num_robots_level = static_cast<int16_t>(robots);
  // The totals grow at each call, so calling this twice for one level counts its robots and
  // hostages twice. The level figures are simply replaced.
  p.num_robots_total = static_cast<int16_t>(p.num_robots_total + robots);
  const int hostages = level_count_hostages();
  p.hostages_total = static_cast<uint16_t>(p.hostages_total + hostages);
  p.hostages_level = static_cast<uint8_t>(hostages);
  p.hostages_on_board = 0;
  // With secret_restore set, the energy, shields, ammunition, flags and power timers stay as they
  // are, while the counters above and the resets below still apply.
  if (!secret_restore) {
    player_restore_minimums();
    p.flags &= ~NEW_LEVEL_CLEARED_FLAGS;
    p.cloak_time = 0;
    p.invulnerable_time = 0;
    // Has to follow the clearing of the flags, whose mask contains the three keys. Co-operative
    // games are left out, so their players start without keys.
    if ((Game_mode_flags & GAME_MODE_MULTI) && !(Game_mode_flags & GAME_MODE_COOP))
      p.flags |= PLAYER_FLAG_ALL_KEYS;
  }
  p.homing_object_dist = NO_HOMING_OBJECT;
  Player_dying = 0;
  Player_is_dead = 0;
  // Both fire times move to the present, so no time from an earlier level carries over.
  Next_primary_fire_time = GameTime;
  Last_primary_fire_time = GameTime;
  Current_controls.afterburner_state = 0;
  Afterburner_sound_state = 0;
  sound_kill_for_object(p.objnum);
  gauges_reset_cache();
  Missile_view_object = nullptr;
}

void player_update_times() {
  player& p = local();
  p.time_level += Last_frame_time;
  // The test is strictly greater, so exactly 3600.0 stays as it is. For example 3599.98 plus a
  // frame of 0.05 gives 3600.03, which becomes 0.03 and one more hour. One call carries at most
  // one hour.
  if (p.time_level > ONE_HOUR) {
    p.time_level -= ONE_HOUR;
    p.hours_level++;
  }
  p.time_total += Last_frame_time;
  if (p.time_total > ONE_HOUR) {
    p.time_total -= ONE_HOUR;
    p.hours_total++;
  }
}

fix player_rebase_power_timers(fix old_time) {
  player& p = local();
  // GameTime must already hold the loaded value. With old_time 500, GameTime 200 and a cloak begun
  // at 490, the difference is -300 and the cloak start becomes 190: still 10 seconds ago.
  const fix d = GameTime - old_time;
  if (p.flags & PLAYER_FLAG_INVULNERABLE) p.invulnerable_time += d;
  if (p.flags & PLAYER_FLAG_CLOAKED) p.cloak_time += d;
  return d;
}

void player_setup_single() {
  // The copy must come before Player_num changes, or the source slot would be lost. From here on
  // local() means slot 0, and the ship's id below is 0 as well.
  if (Player_num != 0) {
    Player_records[0] = Player_records[Player_num];
    Player_num = 0;
  }
  Player_records[0].objnum = 0;
  object* ship = Local_player_object;
  ship->type = OBJECT_TYPE_PLAYER;
  ship->id = static_cast<uint8_t>(Player_num);
  ship->control_type = CONTROL_TYPE_FLYING;
  ship->movement_type = MOVEMENT_TYPE_PHYSICS;
}

namespace {

int count_of_type(uint8_t type) {
  int n = 0;
  // The highest index is itself in use, hence the inclusive limit.
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == type) n++;
  return n;
}

}  // namespace

int level_count_robots() { return count_of_type(OBJECT_TYPE_ROBOT); }

int level_count_hostages() { return count_of_type(OBJECT_TYPE_HOSTAGE); }

void player_starts_init() {
  const int coop = (Game_mode_flags & GAME_MODE_COOP) != 0;
  const int multi = (Game_mode_flags & GAME_MODE_MULTI) != 0;
  int count = 0;
  int seen = 0;
  for (int i = 0; i <= Highest_object_index; i++) {
    object& obj = Object_table[i];
    if (obj.type == OBJECT_TYPE_PLAYER || obj.type == OBJECT_TYPE_GHOST ||
        obj.type == OBJECT_TYPE_COOP_START) {
      // In co-operative play the first ship found is kept whatever its kind, then just the co-op
      // starts: player, player, co-op, co-op keeps three. Otherwise player and ghost objects are
      // kept and co-op starts go.
      const int start = coop ? (seen == 0 || obj.type == OBJECT_TYPE_COOP_START)
                             : obj.type != OBJECT_TYPE_COOP_START;
      // Counts deleted ships too, unlike count, so the co-operative exception applies to the first
      // ship alone.
      seen++;
      // The start and player tables hold MAX_PLAYERS: further ships go.
      if (!start || count == MAX_PLAYERS) {
        object_delete(i);
        continue;
      }
      obj.type = OBJECT_TYPE_PLAYER;
      obj.id = static_cast<uint8_t>(count);
      // Copies the place, so the start remains known after the ship has moved. Start, record and
      // ship id share the same number.
      Player_starts[count] = {obj.pos, obj.orient, obj.segnum};
      Player_records[count].objnum = i;
      count++;
    } else if (obj.type == OBJECT_TYPE_ROBOT && multi && obj.id < Num_robot_types &&
               Robot_info[obj.id].companion) {
      // The id is compared with Num_robot_types before it indexes Robot_info, so a robot with a
      // larger id is left alone.
      object_delete(i);
    }
  }
  Num_player_starts = count;
  if (count == 0) error_fatal("Level file <%s> has no player start", Level_file_name);
}

void player_starts_delete_extra() {
  // Uses the objnums stored by player_starts_init, so run it once after that and before those
  // slots are reused. Player_starts and Num_player_starts keep their values.
  for (int i = 1; i < Num_player_starts; i++) object_delete(Player_records[i].objnum);
}
