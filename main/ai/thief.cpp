// The thief robot.
#include "main/ai/thief.h"

#include <cstdarg>
#include <cstdio>

#include "main/ai/ai.h"
#include "main/assets/text.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/gameseg.h"
#include "main/mine/segment.h"
#include "main/mine/station.h"
#include "main/render/frame.h"
#include "main/render/gauges.h"
#include "main/render/hud.h"
#include "main/weapons/drops.h"
#include "main/weapons/powerup.h"
#include "main/weapons/select.h"
#include "platform/digi.h"

// thief_frame steers the robot through approach, retreat and wait by the mode and action_timer in
// its Robot_ai_state entry, while thief_steal_from_player handles contact with the ship. A contact
// passes through thief_steal_and_advance and thief_try_steal to the three steal functions, which
// change the player's record and write Thief_loot at Thief_loot_index but leave moving the index
// to thief_steal_and_advance. The ring is global rather than part of a robot, so all thieves of a
// level share it. thief_recreate sets Thief_reappear_time, and a later thief_frame then refills
// the ring.
uint8_t Thief_loot[THIEF_LOOT_SIZE];
int Thief_loot_index;
const fix Thief_wait_by_skill[5] = {30 * F1_0, 25 * F1_0, 20 * F1_0, 15 * F1_0, 10 * F1_0};
fix Thief_reappear_time = THIEF_NEVER;

namespace {

constexpr fix THIEF_NEAR = 100 * F1_0;
// From here up to THIEF_NEAR an approaching thief runs when the player faces it, that is when the
// dot product is below -0.5 and it lies within 60 degrees of his view. Closer than this it presses
// on regardless.
constexpr fix THIEF_FACED_FROM = 60 * F1_0;
constexpr fix THIEF_WAKE_RANGE = 50 * F1_0;
constexpr fix THIEF_FAR = 500 * F1_0;
constexpr int THIEF_CHANCE = 0x4000;  // one half
constexpr int LASER_LEVEL_TOP = 3;    // above it the super laser's levels
constexpr int SLOT_LASER = 0;
constexpr int SLOT_PROXIMITY = 2;
constexpr int SLOT_SMART_MINE = 7;

// The skill is clamped before it indexes the table, so a value above 4 waits 10 s and a negative
// one 30 s.
fix wait_time() {
  return Thief_wait_by_skill[Skill_level < 0 ? 0 : Skill_level > 4 ? 4 : Skill_level];
}

int player_segment() { return Local_player_object->segnum; }

// The path is asked to keep out of the player's segment. At skill 2 the retreat lasts 20 / 2 = 10
// s.
void run_away(object* thief, robot_ai_state& s) {
  path_random(thief, 10, player_segment());
  s.action_timer = wait_time() / 2;
  s.mode = AI_MODE_THIEF_RETREAT;
}

// With a path of 10 points, a thief going forward is at the end from index 9 on, and one going
// backward from index 1 down.
bool at_path_end(const object* thief) {
  const object_ai_control& ai = thief->ctype.ai_info;
  const int dir = ai.flags[AI_FLAG_PATH_DIR];
  return (dir == -1 && ai.path_index <= 1) || (dir == 1 && ai.path_index >= ai.path_length - 1);
}

struct flag_item {
  uint32_t flag;
  int powerup;
  const char* message;
};
// The order counts: thief_try_steal walks the table from the top, so an earlier row gets its
// chance first. A flag without a row here cannot be stolen.
constexpr flag_item Flag_items[] = {
    {PLAYER_FLAG_INVULNERABLE, POWERUP_INVULNERABILITY, "Invulnerability stolen!"},
    {PLAYER_FLAG_CLOAKED, POWERUP_CLOAK, "Cloak stolen!"},
    {PLAYER_FLAG_QUAD_LASERS, POWERUP_QUAD_LASER, "Quad lasers stolen!"},
    {PLAYER_FLAG_AFTERBURNER, POWERUP_AFTERBURNER, "Afterburner stolen!"},
    {PLAYER_FLAG_CONVERTER, POWERUP_CONVERTER, "Converter stolen!"},
    {PLAYER_FLAG_HEADLIGHT, POWERUP_HEADLIGHT, "Headlight stolen!"},
    {PLAYER_FLAG_MAP_ALL, POWERUP_FULL_MAP, "Full map stolen!"},
};

void stolen_sound() { sound_play_once(SOUND_WEAPON_STOLEN, F1_0); }

}  // namespace

void thief_hud_message(const char* format, ...) {
  char text[HUD_MESSAGE_LENGTH];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  robot_speech_add("THIEF", text);
}

void thief_reset_level() {
  for (uint8_t& item : Thief_loot) item = THIEF_LOOT_EMPTY;
  if (!(Game_mode_flags & GAME_MODE_MULTI)) {
    static constexpr uint8_t Starting_loot[] = {POWERUP_SHIELD_BOOST, POWERUP_ENERGY,
                                                POWERUP_SHIELD_BOOST, POWERUP_ENERGY,
                                                POWERUP_SHIELD_BOOST, POWERUP_ENERGY};
    for (size_t i = 0; i < std::size(Starting_loot); i++) Thief_loot[i] = Starting_loot[i];
  }
  // The first thefts therefore overwrite the starting loot, beginning with entry 0.
  Thief_loot_index = 0;
}

void thief_loot_restored() {
  Thief_loot_index = 0;
  for (int i = 0; i < THIEF_LOOT_SIZE; i++)
    if (Thief_loot[i] == THIEF_LOOT_EMPTY) {
      Thief_loot_index = i;
      return;
    }
}

int thief_steal_flag_item(int player_num, uint32_t flag) {
  player& p = Player_records[player_num];
  if (!(p.flags & flag) || rand_next() >= THIEF_CHANCE) return 0;
  for (const flag_item& item : Flag_items) {
    if (item.flag != flag) continue;
    p.flags &= ~flag;
    // The lit state goes with the headlight, or it would stay set for a device the player no
    // longer has.
    if (flag == PLAYER_FLAG_HEADLIGHT) p.flags &= ~PLAYER_FLAG_HEADLIGHT_ON;
    Thief_loot[Thief_loot_index] = static_cast<uint8_t>(item.powerup);
    thief_hud_message("%s", item.message);
    stolen_sound();
    return 1;
  }
  return 0;
}

int thief_steal_primary(int player_num, int slot) {
  player& p = Player_records[player_num];
  // Checked first because the slot serves both as a shift count and as an array index below.
  if (slot < 0 || slot >= MAX_PRIMARY_WEAPONS) return 0;
  if (!(p.primary_weapon_flags & (1u << slot)) || p.primary_ammo[slot] == 0) return 0;
  if (rand_next() >= THIEF_CHANCE) return 0;
  const char* name = Game_text[TXT_LASER_CANNON + slot];
  if (slot == SLOT_LASER) {
    // The laser loses a level instead of its weapon bit, so at level 0 there is nothing to take.
    // The powerup is chosen before the decrement: level 4 yields a super laser and leaves 3, level
    // 3 yields a laser and leaves 2.
    if (p.laser_level == 0) return 0;
    Thief_loot[Thief_loot_index] =
        p.laser_level > LASER_LEVEL_TOP ? POWERUP_SUPER_LASER : POWERUP_LASER;
    thief_hud_message("%s level decreased!", name);
    p.laser_level--;
    stolen_sound();
    return 1;
  }
  p.primary_weapon_flags &= static_cast<uint16_t>(~(1u << slot));
  Thief_loot[Thief_loot_index] = Primary_slot_powerup_id[slot];
  thief_hud_message("%s stolen!", name);
  // Called after the weapon bit is cleared, so the stolen weapon no longer counts as owned when
  // the next one is chosen.
  weapon_select_next_usable(0);
  stolen_sound();
  return 1;
}

// Takes a single missile or mine, not the whole stock. For a mine the ring entry keeps its old
// content, yet the result is still 1, so the caller moves the index on as for any theft.
int thief_steal_secondary(int player_num, int slot) {
  player& p = Player_records[player_num];
  if (slot < 0 || slot >= MAX_SECONDARY_WEAPONS) return 0;
  if (!(p.secondary_weapon_flags & (1u << slot)) || p.secondary_ammo[slot] == 0) return 0;
  if (rand_next() >= THIEF_CHANCE) return 0;
  // Proximity bombs are taken only one time in four of that.
  if (slot == SLOT_PROXIMITY && rand_next() > 8192) return 0;
  p.secondary_ammo[slot]--;
  // Mines are taken but never given back.
  if (slot != SLOT_PROXIMITY && slot != SLOT_SMART_MINE)
    Thief_loot[Thief_loot_index] = Secondary_slot_powerup_id[slot];
  thief_hud_message("%s stolen!", Game_text[TXT_CONCUSSION_MISSILE + slot]);
  if (p.secondary_ammo[slot] == 0) weapon_select_next_usable(1);
  stolen_sound();
  return 1;
}

// Takes at most one item, since the first success returns. Invulnerability comes first, then what
// the player has selected, then the flag table, then the slots from the highest down. Each
// candidate has its own draw, so a call can fail although there is plenty to steal.
int thief_try_steal(const object* thief, int player_num) {
  // run_away switches to retreat, so further contact takes nothing until the thief approaches
  // again.
  if (Robot_ai_state[object_number(thief)].mode != AI_MODE_THIEF_APPROACH) return 0;
  if (thief_steal_flag_item(player_num, PLAYER_FLAG_INVULNERABLE)) return 1;
  if (Primary_weapon_selected == SLOT_LASER &&
      thief_steal_flag_item(player_num, PLAYER_FLAG_QUAD_LASERS))
    return 1;
  // The selected primary weapon gets two draws at one half each, which makes its loss 3 in 4
  // likely.
  if (thief_steal_primary(player_num, Primary_weapon_selected)) return 1;
  if (thief_steal_primary(player_num, Primary_weapon_selected)) return 1;
  if (thief_steal_secondary(player_num, Secondary_weapon_selected)) return 1;
  for (const flag_item& item : Flag_items)
    if (thief_steal_flag_item(player_num, item.flag)) return 1;
  for (int slot = MAX_PRIMARY_WEAPONS - 1; slot >= 0; slot--) {
    if (thief_steal_primary(player_num, slot)) return 1;
    if (thief_steal_secondary(player_num, slot)) return 1;
  }
  return 0;
}

int thief_steal_and_advance(const object* thief, int player_num) {
  if (!thief_try_steal(thief, player_num)) return 0;
  // Entry 9 is followed by entry 0, so a full ring loses its older loot to new thefts.
  Thief_loot_index = (Thief_loot_index + 1) % THIEF_LOOT_SIZE;
  // Now and then an entry is passed over and keeps what it held.
  if (rand_next() > 20000) Thief_loot_index = (Thief_loot_index + 1) % THIEF_LOOT_SIZE;
  return 1;
}

// Makes up to four attempts. While nothing has been taken they go on without a draw; after a
// success each further one happens only about one time in three (11000 of 32768).
int thief_steal_from_player(object* thief, int player_num) {
  if (thief->ctype.ai_info.dying_start_time != 0) return 0;
  int n = thief_steal_and_advance(thief, player_num);
  for (int i = 0; i < 3; i++) {
    if (n && rand_next() >= 11000) break;
    n += thief_steal_and_advance(thief, player_num);
  }
  // Must follow the attempts, because it leaves the approach mode that thief_try_steal requires.
  // It runs even when nothing was taken.
  run_away(thief, Robot_ai_state[object_number(thief)]);
  if (n > 0) {
    palette_effect_add(30, 15, -20);
    gauges_invalidate_primary_box();
  }
  return n;
}

void thief_drop_items(object* thief) {
  ai_log("Dropping thief items!\n");
  for (uint8_t& item : Thief_loot) {
    if (item == THIEF_LOOT_EMPTY) continue;
    object_create_egg(OBJECT_TYPE_POWERUP, item, 1, &thief->mtype.phys_info.velocity, &thief->pos,
                      thief->segnum);
    // Emptied as it drops, so a second call creates nothing from this entry. Thief_loot_index
    // stays where it was.
    item = THIEF_LOOT_EMPTY;
  }
}

int thief_recreate_segment() {
  for (int depth = 20; depth > 10; depth--) {
    const int segnum = connected_segment_at_depth(Local_player_object, depth);
    if (segnum >= 0 && segnum <= Highest_segment_index &&
        Segment_extras[segnum].special != SEGMENT_SPECIAL_REACTOR)
      return segnum;
  }
  ai_log("Warning: Unable to find a connected segment for thief recreation.\n");
  // Scales the 15-bit random number to the segment range: a draw of 16384 with a highest index of
  // 100 gives segment 50.
  return (rand_next() * Highest_segment_index) >> 15;
}

void thief_recreate(const object* thief) {
  const int segnum = thief_recreate_segment();
  vector centre;
  segment_center_point(&centre, &Segment_table[segnum]);
  object* fresh = create_morph_robot(segnum, &centre, thief->id);
  // Without a new robot the timer stays untouched, so no refill of the ring is scheduled.
  if (!fresh) return;
  ai_setup_object(object_number(fresh), AI_BEHAVIOR_SNIPE, -1);
  Thief_reappear_time = GameTime + 10 * F1_0;
}

void thief_frame(object* thief, fix dist, int visibility, const vector* vec_to_player) {
  robot_ai_state& s = Robot_ai_state[object_number(thief)];
  if (Current_level < 0 && Thief_reappear_time < GameTime) {
    // The refill happens only in a frame less than 2 s after the set time: for a thief recreated
    // at 100 s, between 110 s and 112 s. A later frame merely clears the timer.
    if (GameTime - Thief_reappear_time < 2 * F1_0) thief_reset_level();
    Thief_reappear_time = THIEF_NEVER;
  }
  // Comes after the ring's timer check, so that check also runs for a thief too far away to act.
  if (dist > THIEF_FAR && s.action_timer > 0) return;
  if (Player_dying) s.mode = AI_MODE_THIEF_RETREAT;
  const bool alarmed = s.alert_level >= AI_ALERT_PLAYER_TOUCH;
  switch (s.mode) {
    case AI_MODE_THIEF_APPROACH:
      if (alarmed) {
        // Cleared so that the same alarm is not answered again next frame. Three times in four the
        // thief then runs, otherwise it keeps approaching.
        s.alert_level = 0;
        if (rand_next() > 0x2000) run_away(thief, s);
      } else if (s.action_timer < 0) {
        // From now on the path to the player is renewed about once a second, so it follows his
        // movements.
        s.action_timer = F1_0;
        path_to_player(thief, 100, 0);
      } else if (visibility && dist < THIEF_NEAR) {
        // Seen coming from close by, it runs.
        if (dist > THIEF_FACED_FROM &&
            vec_dot(vec_to_player, &Local_player_object->orient.forward) < -F1_0 / 2)
          run_away(thief, s);
        ai_turn_towards_vector(vec_to_player, thief, ai_robot_info(thief)->turn_time[Skill_level]);
        ai_move_towards_vector_turn_limited(thief, vec_to_player);
      } else if (thief->ctype.ai_info.path_length > 1 || (Frames_rendered & 15) == 0) {
        path_follow_frame(thief, visibility, s.previous_visibility, vec_to_player);
      }
      break;
    case AI_MODE_THIEF_RETREAT:
      if (s.action_timer < 0) {
        s.mode = AI_MODE_THIEF_WAIT;
        s.action_timer = wait_time();
      } else if (dist < THIEF_NEAR || visibility || alarmed) {
        path_follow_frame(thief, visibility, s.previous_visibility, vec_to_player);
        if ((dist < THIEF_NEAR || alarmed) && at_path_end(thief)) {
          s.alert_level = 0;
          path_random(thief, 10, player_segment());
          // Read only now, because path_random has just replaced the path. With strength 100,
          // shields of 24 count as nearly destroyed (96 < 100), and then a path of 7 is already
          // too short.
          const int length = thief->ctype.ai_info.path_length;
          // Cornered, or nearly destroyed with little room: through the
          // player's segment if need be.
          if (length < 4 || (thief->shields * 4 < ai_robot_info(thief)->strength && length < 8))
            path_random(thief, 10, -1);
        }
      }
      break;
    case AI_MODE_THIEF_WAIT:
      if (alarmed) {
        s.alert_level = 0;
        path_to_player(thief, 30, 1);
        s.mode = AI_MODE_THIEF_APPROACH;
        s.action_timer = 5 * F1_0;
      } else if (visibility) {
        path_random(thief, 15, player_segment());
        // The timer is left alone, so this retreat lasts for what remains of the wait.
        s.mode = AI_MODE_THIEF_RETREAT;
      } else if (dist <= THIEF_WAKE_RANGE || s.action_timer <= 0) {
        // Set before the distance test, so a thief that finds the player too far by connected
        // segments keeps waiting with a new timer.
        s.action_timer = wait_time() / 2;
        if (find_connected_distance(&thief->pos, thief->segnum, &Ai_target_position,
                                    Ai_target_segment, 30, PASS_FLAG_FLY) < THIEF_FAR) {
          path_to_player(thief, 30, 1);
          s.mode = AI_MODE_THIEF_APPROACH;
          s.action_timer = 10 * F1_0;
        }
      }
      break;
    default:
      ai_log("Thief mode (broken) = %d\n", s.mode);
      s.mode = AI_MODE_THIEF_APPROACH;
      // An unexpected mode is repaired rather than fatal; when this second is over, the approach
      // branch makes a path.
      s.action_timer = F1_0;
      break;
  }
}
