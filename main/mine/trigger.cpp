// Triggers: the table, the reactor's list and the trigger actions.
#include "main/mine/trigger.h"

#include <cstdarg>

#include "graphics/palette.h"
#include "main/assets/gamedata.h"
#include "main/game/flicker.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/secret.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/mine/lighting.h"
#include "main/mine/object.h"
#include "main/mine/soundobj.h"
#include "main/mine/station.h"
#include "main/mine/wall.h"
#include "main/mine/wallfx.h"
#include "main/render/endlevel.h"
#include "main/render/hud.h"
#include "main/weapons/reactor.h"
#include "platform/digi.h"
#include "platform/display.h"
#include "support/console.h"

// Runs the action of a trigger on the sides or segments it links to. A crossing or a shot enters
// at fire_side_trigger, which looks up the side's wall and hands its trigger number to
// trigger_activate. That function checks the number and the disabled flag, picks the action by
// type and, where there is text to show, ends in trigger_message. The action functions read their
// links from the shared Trigger_table without checking the number, so a direct caller must pass a
// valid one. Records in the table are also counted down once a frame and copied to and from saved
// games.
trigger Trigger_table[MAX_TRIGGERS];
int Num_triggers;
reactor_trigger_list Reactor_triggers;

void trigger_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

namespace {

// The wall of a link's side, or -1 (with a log line) when it has none.
int link_wall(const trigger* t, int link) {
  // Segment and side index the table unchecked; only the wall number is tested, since a side can
  // be without a wall. Callers drop the link on -1 and go on with the next.
  const int wallnum = Segment_table[t->seg[link]].sides[t->side[link]].wall;
  if (wallnum < 0 || wallnum >= Num_walls) {
    trigger_log("Trigger link to segment %d side %d, which has no wall: skipped\n", t->seg[link],
                t->side[link]);
    return -1;
  }
  return wallnum;
}

void log_link(int trigger_num, const trigger* t, int link) {
  trigger_log(" trigger_num %d : seg %d, side %d\n", trigger_num, t->seg[link], t->side[link]);
}

// A number outside the loaded textures counts as no force field instead of reading past the table.
bool is_force_field(int texture) {
  return texture >= 0 && texture < NumTextures &&
         (Texture_info[texture].flags & TEXTURE_FORCE_FIELD);
}

void sound_at_side(int sound, int segnum, int sidenum, int looping, fix volume) {
  vector centre;
  side_center_point(&centre, &Segment_table[segnum], sidenum);
  sound_link_to_position_simple(sound, segnum, sidenum, &centre, looping, volume);
}

// Shields of exactly 0 still count as alive, but a player already dying does not, whatever the
// shields.
bool local_player_alive() { return Player_records[Player_num].shields >= 0 && !Player_dying; }

// The sign of Current_level picks the way out: above 0 starts the end-of-level sequence, 0 only
// reports that the level is being left, and below 0 goes through secret_level_exit, for a living
// player only.
int exit_action(int playernum) {
  if (playernum != Player_num) return 0;
  sound_kill_all_objects();
  if (Current_level > 0) {
    endlevel_start();
    trigger_log("WOOHOO! (leaving the mine!)\n");
    return 1;
  }
  if (Current_level == 0) return 1;
  if (local_player_alive()) {
    secret_level_exit();
    return 1;
  }
  return 0;
}

// Each refusal returns 0 with the level untouched; 1 comes only after the secret level has been
// entered.
int secret_exit_action(int playernum) {
  if (playernum != Player_num || !local_player_alive()) return 0;
  if (Game_mode_flags & GAME_MODE_MULTI) {
    hud_message_add("%s", "Secret Level Teleporter disabled in multiplayer!");
    sound_play(SOUND_BAD_SELECTION, F1_0);
    return 0;
  }
  const int gone = secret_level_is_destroyed();
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_secret_level_destroyed(gone);
  // During playback the exit is taken even when the secret level counts as destroyed.
  if (Demo_state == DEMO_STATE_PLAYBACK || !gone) {
    // Pausing comes before the sound and the level change, so code that records only in the
    // RECORDING state writes nothing during them.
    if (Demo_state == DEMO_STATE_RECORDING) Demo_state = DEMO_STATE_PAUSED;
    sound_kill_all_objects();
    sound_play(SOUND_SECRET_EXIT, F1_0);
    trigger_log("Exiting to secret level\n");
    screen_palette_fade_out(Game_palette, 32);
    secret_level_enter();
    // Cleared after the level change, so a reactor destroyed in the level just left does not count
    // as destroyed in the new one.
    Reactor_destroyed = 0;
    return 1;
  }
  hud_message_add("%s", "Secret Level destroyed.  Exit disabled.");
  sound_play(SOUND_BAD_SELECTION, F1_0);
  return 0;
}

}  // namespace

// wall_toggle opens a closed door and destroys a blastable wall, but leaves an open or moving door
// alone, so firing this twice does not shut the doors again. It also checks for a missing wall
// itself.
void trigger_open_doors(int trigger_num) {
  const trigger* t = &Trigger_table[trigger_num];
  trigger_log("Door link!\n");
  for (int l = 0; l < t->num_links; l++) {
    log_link(trigger_num, t, l);
    wall_toggle(t->seg[l], t->side[l]);
  }
}

// door_start_closing turns down a link on its own when the side has no wall, the door is shut,
// closing or waiting, or an object blocks the doorway. A blocked door is not tried again later.
void trigger_close_doors(int trigger_num) {
  const trigger* t = &Trigger_table[trigger_num];
  trigger_log("Door close!\n");
  for (int l = 0; l < t->num_links; l++) {
    log_link(trigger_num, t, l);
    door_start_closing(&Segment_table[t->seg[l]], t->side[l]);
  }
}

void trigger_unlock_doors(int trigger_num) {
  const trigger* t = &Trigger_table[trigger_num];
  trigger_log("Door unlock!\n");
  for (int l = 0; l < t->num_links; l++) {
    log_link(trigger_num, t, l);
    const int w = link_wall(t, l);
    if (w < 0) continue;
    // Both the lock and the keys have to go, because wall_handle_hit refuses a door for either
    // one.
    Wall_table[w].flags &= static_cast<uint8_t>(~WALL_FLAG_DOOR_LOCKED);
    Wall_table[w].keys = WALL_KEY_NONE;
  }
}

void trigger_lock_doors(int trigger_num) {
  const trigger* t = &Trigger_table[trigger_num];
  trigger_log("Door lock!\n");
  for (int l = 0; l < t->num_links; l++) {
    log_link(trigger_num, t, l);
    const int w = link_wall(t, l);
    // Only the flag is set: the door does not move, and keys removed by an earlier unlock do not
    // come back.
    if (w >= 0) Wall_table[w].flags |= WALL_FLAG_DOOR_LOCKED;
  }
}

void trigger_illusions_on(int trigger_num) {
  const trigger* t = &Trigger_table[trigger_num];
  trigger_log("Illusion ON\n");
  for (int l = 0; l < t->num_links; l++) {
    log_link(trigger_num, t, l);
    wall_illusion_on(&Segment_table[t->seg[l]], t->side[l]);
  }
}

void trigger_illusions_off(int trigger_num) {
  const trigger* t = &Trigger_table[trigger_num];
  trigger_log("Illusion OFF\n");
  for (int l = 0; l < t->num_links; l++) {
    log_link(trigger_num, t, l);
    wall_illusion_off(&Segment_table[t->seg[l]], t->side[l]);
    sound_at_side(SOUND_ILLUSION_OFF, t->seg[l], t->side[l], 0, F1_0);
  }
}

void trigger_robot_makers(int trigger_num) {
  const trigger* t = &Trigger_table[trigger_num];
  trigger_log("Matcen link!\n");
  for (int l = 0; l < t->num_links; l++) {
    trigger_log(" trigger_num %d : seg %d\n", trigger_num, t->seg[l]);
    robot_maker_trigger(t->seg[l]);
  }
}

// Gives each linked wall and the wall on its far face the new type, so both faces of one opening
// agree. Force fields and illusory walls switch at once; other walls are handed to the cloaking or
// decloaking fade.
int trigger_change_walls(int trigger_num) {
  const trigger* t = &Trigger_table[trigger_num];
  uint8_t new_type;
  switch (t->type) {
    case TRIGGER_TYPE_OPEN_WALL: new_type = WALL_TYPE_OPEN; break;
    case TRIGGER_TYPE_CLOSE_WALL: new_type = WALL_TYPE_CLOSED; break;
    case TRIGGER_TYPE_ILLUSORY_WALL: new_type = WALL_TYPE_ILLUSION; break;
    // new_type has no value for other trigger types, so they must leave before it is read.
    default: return 0;
  }
  trigger_log("Wall remove!\n");
  int changed = 0;
  for (int l = 0; l < t->num_links; l++) {
    const int segnum = t->seg[l], sidenum = t->side[l];
    segment* seg = &Segment_table[segnum];
    const int wallnum = link_wall(t, l);
    if (wallnum < 0) continue;
    int far_seg, far_side;
    // far can be -1 while far_seg is valid: the neighbour exists but its side has no wall.
    const int far = wall_far_side(segnum, sidenum, &far_seg, &far_side);
    // Nothing to change: this wall has the type and the far face has none
    // to change either.
    if (Wall_table[wallnum].type == new_type &&
        (far_seg < 0 || far < 0 || Wall_table[far].type == new_type))
      continue;
    // Also reached when only the far face differs: with this wall OPEN and the far one CLOSED, the
    // link is still processed and reported as a change.
    changed = 1;
    const bool field = is_force_field(seg->sides[sidenum].texture);
    switch (t->type) {
      case TRIGGER_TYPE_OPEN_WALL:
        trigger_log("Open wall\n");
        if (field) {
          sound_at_side(SOUND_FORCE_FIELD_OFF, segnum, sidenum, 0, F1_0);
          Wall_table[wallnum].type = new_type;
          // The hum loops, so it has to be killed, and on the far face too, since the closing
          // trigger may have been linked from there.
          sound_kill_at_side(segnum, sidenum, SOUND_FORCE_FIELD_HUM);
          if (far >= 0) {
            Wall_table[far].type = new_type;
            sound_kill_at_side(far_seg, far_side, SOUND_FORCE_FIELD_HUM);
          }
        } else {
          wall_start_cloak(seg, sidenum);
        }
        break;
      case TRIGGER_TYPE_CLOSE_WALL:
        trigger_log("Close wall\n");
        if (field) {
          // Loops at half volume until an opening action kills it. Only the linked side gets the
          // sound, so one field does not hum twice.
          sound_at_side(SOUND_FORCE_FIELD_HUM, segnum, sidenum, 1, F1_0 / 2);
          Wall_table[wallnum].type = new_type;
          if (far >= 0) Wall_table[far].type = new_type;
        } else {
          wall_start_decloak(seg, sidenum);
        }
        break;
      default:
        trigger_log("Illusory wall\n");
        Wall_table[wallnum].type = new_type;
        if (far >= 0) Wall_table[far].type = new_type;
        break;
    }
    // Objects stuck to either face are let go for every action, fades included.
    stuck_objects_release_wall(wallnum);
    stuck_objects_release_wall(far);
  }
  return changed;
}

namespace {

// Lights off or on for every link whose overlay gives light.
int switch_lights(int trigger_num, bool on) {
  const trigger* t = &Trigger_table[trigger_num];
  trigger_log(on ? "Lighting on!\n" : "Lighting off!\n");
  int changed = 0;
  for (int l = 0; l < t->num_links; l++) {
    const int segnum = t->seg[l], sidenum = t->side[l];
    const int overlay = side_overlay_texture(&Segment_table[segnum].sides[sidenum]);
    // Overlay 0, a number outside the loaded textures or an overlay without light skips the link,
    // and its flicker stays as it was.
    if (overlay <= 0 || overlay >= NumTextures || Texture_info[overlay].light == 0) continue;
    if (on) {
      // The |= runs the call for every link even once changed is set, which a short-circuiting ||
      // would not do.
      changed |= restore_side_light(segnum, sidenum);
      light_flicker_enable(segnum, sidenum);
    } else {
      changed |= subtract_side_light(segnum, sidenum);
      light_flicker_disable(segnum, sidenum);
    }
  }
  return changed;
}

}  // namespace

int trigger_lights_on(int trigger_num) { return switch_lights(trigger_num, true); }
int trigger_lights_off(int trigger_num) { return switch_lights(trigger_num, false); }

// Tests base textures, not wall types, so a field still counts as one after trigger_change_walls
// has altered its wall. One field among several links decides the wording for all of them.
int trigger_links_force_field(const trigger* t) {
  for (int l = 0; l < t->num_links; l++)
    if (is_force_field(Segment_table[t->seg[l]].sides[t->side[l]].texture)) return 1;
  return 0;
}

// An empty list is valid. With segment_count 20, segment 19 passes and 20 fails. Without
// check_sides the sides array is not read at all.
int trigger_links_valid(int count, const int16_t* segs, const int16_t* sides, int check_sides,
                        int segment_count) {
  if (count < 0 || count > MAX_WALLS_PER_LINK) return 0;
  for (int i = 0; i < count; i++) {
    if (segs[i] < 0 || segs[i] >= segment_count) return 0;
    if (check_sides && (sides[i] < 0 || sides[i] >= MAX_SIDES_PER_SEGMENT)) return 0;
  }
  return 1;
}

void trigger_message(int playernum, int trigger_num, int shot, const char* format) {
  const trigger* t = &Trigger_table[trigger_num];
  if (playernum != Player_num || (t->flags & TRIGGER_FLAG_NO_MESSAGE) || !shot) return;
  // With three links "Door%s opened!" reads "Doors opened!". A format without %s, such as "Lights
  // off!", simply ignores the extra argument.
  hud_message_add(format, t->num_links > 1 ? "s" : "");
}

int trigger_activate(int trigger_num, int playernum, int shot) {
  if (trigger_num < 0 || trigger_num >= Num_triggers) return 0;
  trigger* t = &Trigger_table[trigger_num];
  trigger_log("trignum=%d type=%d shot=%d\n", trigger_num, t->type, shot);
  if (t->flags & TRIGGER_FLAG_DISABLED) return 1;
  // Set before the action runs, so the single use is spent even when the action refuses or finds
  // nothing to change.
  if (t->flags & TRIGGER_FLAG_ONE_SHOT) t->flags |= TRIGGER_FLAG_DISABLED;
  const char* format = nullptr;
  switch (t->type) {
    case TRIGGER_TYPE_EXIT: return exit_action(playernum);
    case TRIGGER_TYPE_SECRET_EXIT: return secret_exit_action(playernum);
    case TRIGGER_TYPE_OPEN_DOOR:
      trigger_log("D");
      trigger_open_doors(trigger_num);
      format = "Door%s opened!";
      break;
    case TRIGGER_TYPE_CLOSE_DOOR:
      trigger_close_doors(trigger_num);
      format = "Door%s closed!";
      break;
    case TRIGGER_TYPE_UNLOCK_DOOR:
      trigger_log("D");
      trigger_unlock_doors(trigger_num);
      format = "Door%s unlocked!";
      break;
    case TRIGGER_TYPE_LOCK_DOOR:
      trigger_log("D");
      trigger_lock_doors(trigger_num);
      format = "Door%s locked!";
      break;
    case TRIGGER_TYPE_ILLUSION_OFF:
      trigger_log("i");
      trigger_illusions_off(trigger_num);
      format = "Illusion%s off!";
      break;
    case TRIGGER_TYPE_ILLUSION_ON:
      trigger_log("I");
      trigger_illusions_on(trigger_num);
      format = "Illusion%s on!";
      break;
    case TRIGGER_TYPE_ROBOT_MAKER:
      // In multiplayer games robot makers work only in the mode that has robots.
      if (!(Game_mode_flags & GAME_MODE_MULTI) || (Game_mode_flags & GAME_MODE_MULTI_ROBOTS))
        trigger_robot_makers(trigger_num);
      return 0;
    case TRIGGER_TYPE_OPEN_WALL:
    case TRIGGER_TYPE_CLOSE_WALL: {
      const bool open = t->type == TRIGGER_TYPE_OPEN_WALL;
      // When every linked wall already had its type there is nothing to announce.
      if (!trigger_change_walls(trigger_num)) return 0;
      if (trigger_links_force_field(t))
        format = open ? "Force field%s deactivated!" : "Force field%s activated!";
      else
        format = open ? "Wall%s opened!" : "Wall%s closed!";
      break;
    }
    case TRIGGER_TYPE_ILLUSORY_WALL: trigger_change_walls(trigger_num); return 0;
    case TRIGGER_TYPE_LIGHTS_OFF:
      if (!trigger_lights_off(trigger_num)) return 0;
      format = "Lights off!";
      break;
    case TRIGGER_TYPE_LIGHTS_ON:
      if (!trigger_lights_on(trigger_num)) return 0;
      format = "Lights on!";
      break;
    default: return 0;
  }
  trigger_message(playernum, trigger_num, shot, format);
  return 0;
}

void fire_side_trigger(segment* seg, int sidenum, int objnum, int shot) {
  if (objnum < 0 || objnum >= MAX_OBJECTS) return;
  const object* obj = &Object_table[objnum];
  const bool ship = objnum == Player_records[Player_num].objnum;
  // The id is compared with Num_robot_types before it indexes Robot_info, so the order of these
  // tests matters.
  const bool guide =
      obj->type == OBJECT_TYPE_ROBOT && obj->id < Num_robot_types && Robot_info[obj->id].companion;
  if (!ship && !guide) return;
  // Recorded before the wall is looked up, so the demo also holds events for sides without a
  // trigger.
  if (Demo_state == DEMO_STATE_RECORDING)
    demo_record_trigger(segment_number(seg), sidenum, objnum, shot);
  const int wallnum = seg->sides[sidenum].wall;
  if (wallnum < 0 || wallnum >= Num_walls) return;
  if (Wall_table[wallnum].trigger != -1)
    trigger_activate(Wall_table[wallnum].trigger, Player_num, shot);
}

// A time of 0 is still counted. With frames of 2000, a time of 3000 goes to 1000, then to -1000,
// and stays there.
void trigger_timers_tick() {
  for (int i = 0; i < Num_triggers; i++)
    if (Trigger_table[i].time >= 0) Trigger_table[i].time -= Last_frame_time;
}

// Four bytes, two 4-byte values and twice ten 2-byte numbers make 4 + 8 + 40 = 52. All ten link
// slots are written whatever num_links is, which keeps the record size fixed.
void trigger_save(byte_writer* w, const trigger* t) {
  byte_write_u8(w, t->type);
  byte_write_u8(w, t->flags);
  byte_write_s8(w, t->num_links);
  byte_write_u8(w, t->pad);
  byte_write_fix(w, t->value);
  byte_write_fix(w, t->time);
  for (int16_t s : t->seg) byte_write_s16(w, s);
  for (int16_t s : t->side) byte_write_s16(w, s);
}

// Must match trigger_save field by field in order and width, or everything after the first
// difference is read shifted.
void trigger_restore(byte_reader* r, trigger* t) {
  t->type = byte_read_u8(r);
  t->flags = byte_read_u8(r);
  t->num_links = byte_read_s8(r);
  t->pad = byte_read_u8(r);
  t->value = byte_read_fix(r);
  t->time = byte_read_fix(r);
  for (int16_t& s : t->seg) s = byte_read_s16(r);
  for (int16_t& s : t->side) s = byte_read_s16(r);
}
