// The saved-game file.
#include "main/game/savegame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/ai/aifire.h"
#include "main/ai/aisave.h"
#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/assets/weaponinfo.h"
#include "main/game/cheats.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/dialog.h"
#include "main/mine/level.h"
#include "main/mine/lighting.h"
#include "main/mine/morph.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/soundobj.h"
#include "main/mine/station.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/mine/wallfx.h"
#include "main/render/automap.h"
#include "main/render/frame.h"
#include "main/render/marker.h"
#include "main/weapons/fire.h"
#include "main/weapons/fireball.h"
#include "main/weapons/omega.h"
#include "main/weapons/reactor.h"
#include "main/weapons/select.h"
#include "support/bytes.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/strutil.h"

namespace {

// Writes a running game to one file and reads it back. savegame_build lays out a head, the level
// state unless the save was made between levels, and a trailer. The readers take the same fields
// in the same order, so a change to one side needs the same change to the other and to the byte
// sums in rest_fits. Reading has two phases: the file is parsed into static staging structures and
// checked against the table sizes and the level's segment count, then savegame_read_file starts
// the level and copies the staged state over the globals.
constexpr char SIGNATURE[4] = {'K', 'G', 'S', 'S'};
constexpr int MISSION_NAME_FIELD = 9;
constexpr int CALLSIGN_FIELD = 9;
constexpr int SIDE_FIELDS = 3;
// The super laser's top level; the laser level picks the shot from it.
constexpr int LASER_LEVEL_MAX = 5;
// Bytes that write_trailer produces, summed in its order: four leading int32s, the marker slots,
// the afterburner, the two preference tables, two flash times, three effect colours, the light
// bytes, the secret visit flag and the omega charge. rest_fits relies on it, so a field added to
// the trailer must be added here too.
constexpr int TRAILER_SIZE = 4 * 4 +
                             MARKER_SLOT_COUNT * (4 + CALLSIGN_FIELD + MARKER_MESSAGE_LENGTH) + 4 +
                             2 * WEAPON_SLOTS + 4 + 4 + 3 * 4 + MAX_SEGMENTS + 4 + 4;
constexpr const char* DAMAGED = "Error!\nThe saved game\n'%s'\nis damaged.";

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

// The level state of a file, read and checked before any of it is used.
struct saved_level {
  // The counts say how many leading entries of the array after them are valid. Entries beyond a
  // count can still hold data of a file read earlier.
  int object_count;
  object objects[MAX_OBJECTS];
  int wall_count;
  wall walls[MAX_WALLS];
  wall_explosion explosions[MAX_WALL_EXPLOSIONS];
  int door_count;
  moving_door doors[MAX_DOORS];
  int fading_count;
  fading_wall fadings[MAX_FADING_WALLS];
  int trigger_count;
  trigger triggers[MAX_TRIGGERS];
  // Kept as signed words although the overlay is unsigned; restore_level casts it back. An overlay
  // of 0xC005 is held as -16379 and becomes 0xC005 again.
  int16_t sides[MAX_SEGMENTS][MAX_SIDES_PER_SEGMENT][SIDE_FIELDS];  // wall, texture, overlay
  int32_t reactor_destroyed;
  fix reactor_countdown;
  int maker_count;
  robot_maker makers[MAX_ROBOT_MAKERS];
  reactor_trigger_list reactor_triggers;
  int station_count;
  station stations[MAX_STATIONS];
  int32_t reactor_seen, reactor_visible;
  fix reactor_fire_timer;
  int32_t reactor_present, dead_reactor;
  ai_saved_state ai;
  uint8_t visited[MAX_SEGMENTS];
  int segment_count;  // of the level file the state was checked against
};

struct saved_trailer {
  // reserved is read to keep the position in the file and is not applied to the game.
  int32_t reserved, rapid_fire, firing_override;
  marker_slot_table markers;
  fix afterburner;
  uint8_t primary_super[WEAPON_SLOTS], secondary_super[WEAPON_SLOTS];
  fix flash_time, flash_sound_time;
  int32_t effect_red, effect_green, effect_blue;
  uint8_t light_off[MAX_SEGMENTS];
  int32_t first_secret_visit;
  fix omega_charge;  // only from version 22
};

// The single staging area for a level. It is overwritten by the next read, so nothing may keep
// pointers into it.
saved_level Staged;

// -------- writing

void finish_morphs() {
  for (int i = 0; i <= Highest_object_index; i++) {
    object& obj = Object_table[i];
    if (obj.type == OBJECT_TYPE_NONE || obj.render_type != RENDER_TYPE_MORPH) continue;
    if (morph_slot* slot = morph_find_slot(&obj)) {
      obj.control_type = slot->saved_control_type;
      obj.movement_type = slot->saved_movement_type;
      obj.mtype = slot->saved_movement;
      obj.render_type = RENDER_TYPE_MODEL;
      // Releases the slot, so that the morph code no longer works on an object that is now a plain
      // model.
      slot->obj = nullptr;
    } else {
      obj.flags |= OBJECT_FLAG_SHOULD_DIE;
      obj.render_type = RENDER_TYPE_MODEL;
      obj.control_type = CONTROL_TYPE_NONE;
      obj.movement_type = MOVEMENT_TYPE_NONE;
    }
  }
}

void write_thumbnail(byte_writer* w) {
  canvas* cv = canvas_create(SAVEGAME_THUMB_W, SAVEGAME_THUMB_H);
  if (!cv) {
    // Without a canvas a black picture of the same size is written, since readers skip or read the
    // thumbnail by a fixed length.
    for (int i = 0; i < SAVEGAME_THUMB_SIZE; i++) byte_write_u8(w, 0);
  } else {
    canvas* previous = canvas_select(cv);
    render_scene(0, 0);
    // Row by row, because row_size can be larger than the visible width.
    for (int y = 0; y < SAVEGAME_THUMB_H; y++)
      byte_write_bytes(w, cv->bm.data + y * cv->bm.row_size, SAVEGAME_THUMB_W);
    // The old canvas is selected again before the temporary one is freed, so the current canvas
    // never points to freed memory.
    canvas_select(previous);
    canvas_free(cv);
  }
  byte_write_bytes(w, Game_palette, PALETTE_SIZE);
}

// Writes the link count and then both whole arrays, used or not, so the block has the same size
// for any number of links.
void write_reactor_triggers(byte_writer* w, const reactor_trigger_list& l) {
  byte_write_s16(w, l.num_links);
  for (int16_t s : l.seg) byte_write_s16(w, s);
  for (int16_t s : l.side) byte_write_s16(w, s);
}

// The order here is the file format: read_tables takes the part up to the triggers and read_rest
// the part from the sides on. Morphs are finished first, as object_save must see the objects in
// their final form.
void write_level_state(byte_writer* w) {
  finish_morphs();
  byte_write_s32(w, Highest_object_index + 1);
  for (int i = 0; i <= Highest_object_index; i++) object_save(w, &Object_table[i]);
  byte_write_s32(w, Num_walls);
  for (int i = 0; i < Num_walls; i++) wall_save(w, &Wall_table[i]);
  // The explosion table has no count in use: all slots are written, and read_tables accepts no
  // other number.
  byte_write_s32(w, MAX_WALL_EXPLOSIONS);
  for (const wall_explosion& e : Wall_explosions) {
    byte_write_s32(w, e.segnum);
    byte_write_s32(w, e.sidenum);
    byte_write_fix(w, e.time);
  }
  byte_write_s32(w, Num_moving_doors);
  for (int i = 0; i < Num_moving_doors; i++) moving_door_save(w, &Moving_doors[i]);
  byte_write_s32(w, Num_fading_walls);
  for (int i = 0; i < Num_fading_walls; i++) fading_wall_save(w, &Fading_walls[i]);
  byte_write_s32(w, Num_triggers);
  for (int i = 0; i < Num_triggers; i++) trigger_save(w, &Trigger_table[i]);
  // Three words a side, with no segment count in front. A reader must get the count from the level
  // file to know where this block ends.
  for (int s = 0; s <= Highest_segment_index; s++)
    for (const side& sd : Segment_table[s].sides) {
      byte_write_s16(w, sd.wall);
      byte_write_s16(w, sd.texture);
      byte_write_u16(w, sd.overlay);
    }
  byte_write_s32(w, Reactor_destroyed);
  byte_write_fix(w, Reactor_countdown_timer);
  byte_write_s32(w, Num_robot_makers);
  for (int i = 0; i < Num_robot_makers; i++) robot_maker_save(w, &Robot_maker_table[i]);
  write_reactor_triggers(w, Reactor_triggers);
  byte_write_s32(w, Num_stations);
  for (int i = 0; i < Num_stations; i++) station_save(w, &Station_table[i]);
  byte_write_s32(w, Reactor_player_seen);
  byte_write_s32(w, Reactor_player_visible);
  byte_write_fix(w, Reactor_fire_timer);
  byte_write_s32(w, Reactor_present);
  byte_write_s32(w, Dead_reactor_objnum);
  ai_state_write(w);
  byte_write_bytes(w, Automap_visited, MAX_SEGMENTS);
}

void write_trailer(byte_writer* w) {
  // A zero that fills the first field; read_trailer puts it in reserved.
  byte_write_s32(w, 0);
  byte_write_s32(w, Cheat_rapid_fire);
  // The value takes two fields of the file. read_trailer reads both, and the second one stands.
  byte_write_s32(w, Robot_firing_override);
  byte_write_s32(w, Robot_firing_override);
  for (int32_t o : Marker_slots.object) byte_write_s32(w, o);
  for (const auto& owner : Marker_slots.owner) byte_write_bytes(w, owner, CALLSIGN_FIELD);
  for (const auto& message : Marker_slots.message)
    byte_write_bytes(w, message, MARKER_MESSAGE_LENGTH);
  byte_write_fix(w, Afterburner_fuel);
  byte_write_bytes(w, Primary_key_prefers_super, WEAPON_SLOTS);
  byte_write_bytes(w, Secondary_key_prefers_super, WEAPON_SLOTS);
  byte_write_fix(w, Palette_flash_time);
  byte_write_fix(w, Palette_flash_sound_time);
  byte_write_s32(w, Palette_effect_red);
  byte_write_s32(w, Palette_effect_green);
  byte_write_s32(w, Palette_effect_blue);
  byte_write_bytes(w, Light_off_sides, MAX_SEGMENTS);
  byte_write_s32(w, First_secret_visit);
  byte_write_fix(w, Omega_charge_level);
}

// -------- reading

struct saved_head {
  // The fields in front of the level state. The mission name fills its 9 bytes in the file without
  // needing a NUL, hence the extra byte here.
  int32_t version;
  int32_t between_levels;
  char mission[MISSION_NAME_FIELD + 1];
  int32_t level, next_level;
  fix game_time;
  player record;
  uint8_t primary, secondary;
  int32_t skill, cheats;
};

// Gives false for a wrong signature or a version outside the accepted range. A file that ends
// later in the head still gives true, so callers must ask byte_reader_ok as well before they use
// the fields.
bool read_head(byte_reader* r, saved_head* h) {
  char sig[4];
  byte_read_bytes(r, sig, sizeof sig);
  h->version = byte_read_s32(r);
  if (!byte_reader_ok(r) || std::memcmp(sig, SIGNATURE, sizeof sig) != 0 ||
      h->version < SAVEGAME_MIN_VERSION || h->version > SAVEGAME_VERSION)
    return false;
  // Description, picture and palette are for the menus and are read by savegame_read_summary.
  byte_skip(r, SAVEGAME_DESC_SIZE + SAVEGAME_THUMB_SIZE + PALETTE_SIZE);
  h->between_levels = byte_read_s32(r);
  byte_read_field_string(r, MISSION_NAME_FIELD, h->mission, sizeof h->mission);
  h->level = byte_read_s32(r);
  h->next_level = byte_read_s32(r);
  h->game_time = byte_read_fix(r);
  player_restore(r, &h->record);
  h->primary = byte_read_u8(r);
  h->secondary = byte_read_u8(r);
  h->skill = byte_read_s32(r);
  h->cheats = byte_read_s32(r);
  return true;
}

// Checks the head values that can be judged without a mission. Levels count up from 1 and secret
// levels down from -1, so 0 is no level; a killer of -1 means none. Whether the level exists is
// left to level_state_fits.
bool head_valid(const saved_head& h) {
  return h.primary < WEAPON_SLOTS && h.secondary < WEAPON_SLOTS && h.skill >= 0 &&
         h.skill < NUM_SKILL_LEVELS && h.level != 0 && h.record.laser_level <= LASER_LEVEL_MAX &&
         h.record.killer_objnum >= -1 && h.record.killer_objnum < MAX_OBJECTS;
}

void read_reactor_triggers(byte_reader* r, reactor_trigger_list* l) {
  l->num_links = byte_read_s16(r);
  for (int16_t& s : l->seg) s = byte_read_s16(r);
  for (int16_t& s : l->side) s = byte_read_s16(r);
}

// A count of the file, refused beyond its table.
bool read_count(byte_reader* r, int* out, int max) {
  *out = byte_read_s32(r);
  // A count equal to max fills the table exactly and is accepted. The reader is asked first, so a
  // number from beyond the end of the file is not used.
  return byte_reader_ok(r) && *out >= 0 && *out <= max;
}

// Fields of the level state that come before the sides, which need the
// level's segment count.
bool read_tables(byte_reader* r, saved_level* s) {
  // At least one object is needed, because object 0 is the player's ship.
  if (!read_count(r, &s->object_count, MAX_OBJECTS) || s->object_count < 1) return false;
  for (int i = 0; i < s->object_count; i++) object_restore(r, &s->objects[i]);
  if (!read_count(r, &s->wall_count, MAX_WALLS)) return false;
  for (int i = 0; i < s->wall_count; i++) wall_restore(r, &s->walls[i]);
  int explosions = 0;
  if (!read_count(r, &explosions, MAX_WALL_EXPLOSIONS) || explosions != MAX_WALL_EXPLOSIONS)
    return false;
  for (wall_explosion& e : s->explosions) {
    e.segnum = byte_read_s32(r);
    e.sidenum = byte_read_s32(r);
    e.time = byte_read_fix(r);
  }
  if (!read_count(r, &s->door_count, MAX_DOORS)) return false;
  for (int i = 0; i < s->door_count; i++) moving_door_restore(r, &s->doors[i]);
  if (!read_count(r, &s->fading_count, MAX_FADING_WALLS)) return false;
  for (int i = 0; i < s->fading_count; i++) fading_wall_restore(r, &s->fadings[i]);
  if (!read_count(r, &s->trigger_count, MAX_TRIGGERS)) return false;
  for (int i = 0; i < s->trigger_count; i++) trigger_restore(r, &s->triggers[i]);
  // The restore calls in the loops are not checked one by one; a file that ends inside any table
  // is caught here.
  return byte_reader_ok(r);
}

// The rest of the level state, for a mine of segment_count segments.
bool read_rest(byte_reader* r, int version, int segment_count, saved_level* s) {
  // The caller must have kept segment_count within MAX_SEGMENTS, the size of the staged array.
  for (int seg = 0; seg < segment_count; seg++)
    for (auto& sd : s->sides[seg])
      for (int16_t& v : sd) v = byte_read_s16(r);
  s->reactor_destroyed = byte_read_s32(r);
  s->reactor_countdown = byte_read_fix(r);
  if (!read_count(r, &s->maker_count, MAX_ROBOT_MAKERS)) return false;
  for (int i = 0; i < s->maker_count; i++) robot_maker_restore(r, &s->makers[i]);
  read_reactor_triggers(r, &s->reactor_triggers);
  if (!read_count(r, &s->station_count, MAX_STATIONS)) return false;
  for (int i = 0; i < s->station_count; i++) station_restore(r, &s->stations[i]);
  s->reactor_seen = byte_read_s32(r);
  s->reactor_visible = byte_read_s32(r);
  s->reactor_fire_timer = byte_read_fix(r);
  s->reactor_present = byte_read_s32(r);
  s->dead_reactor = byte_read_s32(r);
  // Takes the version because the AI block ends with the boss lists from version 21 on.
  if (!ai_state_read(r, version, segment_count, &s->ai)) return false;
  byte_read_bytes(r, s->visited, MAX_SEGMENTS);
  return byte_reader_ok(r);
}

// Reads without a verdict: the caller asks the reader whether the bytes were there and
// trailer_valid whether the marker objects are in range.
void read_trailer(byte_reader* r, int version, saved_trailer* t) {
  t->reserved = byte_read_s32(r);
  t->rapid_fire = byte_read_s32(r);
  t->firing_override = byte_read_s32(r);
  t->firing_override = byte_read_s32(r);
  for (int32_t& o : t->markers.object) o = byte_read_s32(r);
  for (auto& owner : t->markers.owner) {
    byte_read_bytes(r, owner, CALLSIGN_FIELD);
    // Ends the name inside its field, whatever the file holds in the last byte.
    owner[CALLSIGN_FIELD - 1] = '\0';
  }
  for (auto& message : t->markers.message) byte_read_bytes(r, message, MARKER_MESSAGE_LENGTH);
  t->afterburner = byte_read_fix(r);
  byte_read_bytes(r, t->primary_super, WEAPON_SLOTS);
  byte_read_bytes(r, t->secondary_super, WEAPON_SLOTS);
  t->flash_time = byte_read_fix(r);
  t->flash_sound_time = byte_read_fix(r);
  t->effect_red = byte_read_s32(r);
  t->effect_green = byte_read_s32(r);
  t->effect_blue = byte_read_s32(r);
  byte_read_bytes(r, t->light_off, MAX_SEGMENTS);
  t->first_secret_visit = byte_read_s32(r);
  // An older file has no such field, so nothing may be read for it; restore_trailer leaves the
  // current charge alone in that case.
  t->omega_charge = version >= 22 ? byte_read_fix(r) : 0;
}

bool trailer_valid(const saved_trailer& t) {
  // -1 is a marker slot without an object.
  for (int32_t o : t.markers.object)
    if (o < -1 || o >= MAX_OBJECTS) return false;
  return true;
}

// Logs the check that refused a file.
bool bad(int check) {
  savegame_log("Saved game refused by check %d\n", check);
  return false;
}

// Unlike object_ref, this takes no -1: a segment number that may mean none has to be tested by the
// caller first.
bool in_mine(int segnum, int segment_count) { return segnum >= 0 && segnum < segment_count; }
bool is_side(int sidenum) { return sidenum >= 0 && sidenum < MAX_SIDES_PER_SEGMENT; }
bool object_ref(int objnum) { return objnum >= -1 && objnum < MAX_OBJECTS; }

bool known_object_type(uint8_t type) {
  return type != OBJECT_TYPE_WALL && type < MAX_OBJECT_TYPES && type != 10;
}

// Checks one staged object before its numbers are used as indices. The type decides how far the id
// may go, the render type which part of rtype is looked at, and the control type which part of
// ctype. It needs the game data's counts, such as Num_robot_types, to be the ones in force for the
// level.
bool object_valid(const object& o, int segment_count) {
  // A free slot is accepted unread; restore_objects does not link it either.
  if (o.type == OBJECT_TYPE_NONE) return true;
  if (!known_object_type(o.type) || !in_mine(o.segnum, segment_count)) return bad(__LINE__);
  // The id is an index into a different table for each of these types, so each has its own limit.
  // Other types are not limited here.
  if ((o.type == OBJECT_TYPE_ROBOT && o.id >= Num_robot_types) ||
      (o.type == OBJECT_TYPE_POWERUP && o.id >= Num_powerup_types) ||
      (o.type == OBJECT_TYPE_WEAPON && o.id >= Num_weapon_types) ||
      (o.type == OBJECT_TYPE_REACTOR && o.id >= Num_reactor_types) ||
      (o.type == OBJECT_TYPE_MARKER && o.id >= MARKER_SLOT_COUNT))
    return bad(__LINE__);
  const uint8_t c = o.control_type;
  if (c == 3 || (c >= 6 && c <= 8) || c > CONTROL_TYPE_REACTOR) return bad(__LINE__);
  if (o.movement_type != MOVEMENT_TYPE_NONE && o.movement_type != MOVEMENT_TYPE_PHYSICS &&
      o.movement_type != MOVEMENT_TYPE_SPIN)
    return bad(__LINE__);
  if (!object_ref(o.attached_obj)) return bad(__LINE__);
  switch (o.render_type) {
    case RENDER_TYPE_NONE: break;
    case RENDER_TYPE_MODEL:
    case RENDER_TYPE_MORPH:
      // A texture override of -1 means none, while the model number has no such value.
      if (o.rtype.pobj_info.model_num < 0 || o.rtype.pobj_info.model_num >= Num_polygon_models ||
          o.rtype.pobj_info.tmap_override < -1 || o.rtype.pobj_info.tmap_override >= NumTextures)
        return bad(__LINE__);
      break;
    case RENDER_TYPE_FIREBALL:
    case RENDER_TYPE_WEAPON:
    case RENDER_TYPE_HOSTAGE:
    case RENDER_TYPE_POWERUP:
    case RENDER_TYPE_WEAPON_CLIP:
      // RENDER_TYPE_WEAPON is listed to keep it out of the default refusal, but has no clip number
      // to check.
      if (o.render_type != RENDER_TYPE_WEAPON &&
          (o.rtype.vclip_info.clip_num < 0 || o.rtype.vclip_info.clip_num >= Num_vclips))
        return bad(__LINE__);
      break;
    default: return bad(__LINE__);
  }
  if (c == CONTROL_TYPE_AI) {
    const object_ai_control& a = o.ctype.ai_info;
    // A path is a run in the point table, which may end exactly at its end: start MAX_POINT_SEGS -
    // 5 with length 5 passes, length 6 does not. A start of -1 means no path, and then just the
    // length's sign matters.
    if (a.path_start < -1 || a.path_length < 0 ||
        (a.path_start >= 0 && a.path_start + a.path_length > MAX_POINT_SEGS) ||
        a.hide_segment < -1 || a.hide_segment >= MAX_SEGMENTS || !object_ref(a.threat_weapon))
      return bad(__LINE__);
  }
  if (c == CONTROL_TYPE_WEAPON) {
    const weapon_control& wc = o.ctype.laser_info;
    if (!object_ref(wc.parent_num) || !object_ref(wc.last_hitobj) || !object_ref(wc.track_goal))
      return bad(__LINE__);
  }
  if (c == CONTROL_TYPE_EXPLOSION) {
    const explosion_control& e = o.ctype.expl_info;
    if (!object_ref(e.delete_objnum) || !object_ref(e.attach_parent) ||
        !object_ref(e.prev_attach) || !object_ref(e.next_attach))
      return bad(__LINE__);
  }
  return true;
}

// Every number of the staged level that indexes a table.
bool level_valid(const saved_level& s, int segment_count) {
  // savegame_read_file sets the player's objnum to 0, so this slot has to hold the ship.
  if (s.objects[0].type != OBJECT_TYPE_PLAYER) return bad(__LINE__);
  for (int i = 0; i < s.object_count; i++)
    if (!object_valid(s.objects[i], segment_count)) return bad(__LINE__);
  const int walls = s.wall_count;
  // For both kinds of reference -1 means none, and the count itself is already out of range.
  auto wall_ref = [walls](int w) { return w >= -1 && w < walls; };
  auto trigger_ref = [&s](int t) { return t >= -1 && t < s.trigger_count; };
  for (int i = 0; i < walls; i++) {
    const wall& w = s.walls[i];
    if (!in_mine(w.segnum, segment_count) || !is_side(w.sidenum) || !wall_ref(w.linked_wall) ||
        w.clip_num < -1 || w.clip_num >= Num_wall_anims || !trigger_ref(w.trigger) ||
        !trigger_ref(w.controlling_trigger))
      return bad(__LINE__);
  }
  for (const wall_explosion& e : s.explosions)
    if (e.segnum != -1 && (!in_mine(e.segnum, segment_count) || !is_side(e.sidenum)))
      return bad(__LINE__);
  for (int i = 0; i < s.door_count; i++) {
    const moving_door& d = s.doors[i];
    // n_parts also bounds the loop below over the two-entry wall arrays, so it is checked first.
    // Each part needs a front wall; the back wall may be missing.
    if (d.n_parts < 1 || d.n_parts > 2) return bad(__LINE__);
    for (int k = 0; k < d.n_parts; k++)
      if (d.front_wallnum[k] < 0 || d.front_wallnum[k] >= walls || !wall_ref(d.back_wallnum[k]))
        return bad(__LINE__);
  }
  for (int i = 0; i < s.fading_count; i++)
    if (s.fadings[i].front_wallnum < 0 || s.fadings[i].front_wallnum >= walls ||
        !wall_ref(s.fadings[i].back_wallnum))
      return bad(__LINE__);
  for (int i = 0; i < s.trigger_count; i++) {
    const trigger& t = s.triggers[i];
    if (!trigger_links_valid(t.num_links, t.seg, t.side, t.type != TRIGGER_TYPE_ROBOT_MAKER,
                             segment_count))
      return bad(__LINE__);
  }
  for (int seg = 0; seg < segment_count; seg++)
    for (const auto& sd : s.sides[seg])
      if (!wall_ref(sd[0]) || sd[1] < 0 || sd[1] >= NumTextures ||
          (sd[2] & OVERLAY_TEXTURE_MASK) >= NumTextures)
        return bad(__LINE__);
  const reactor_trigger_list& l = s.reactor_triggers;
  if (!trigger_links_valid(l.num_links, l.seg, l.side, true, segment_count)) return bad(__LINE__);
  for (int i = 0; i < s.maker_count; i++)
    if (!in_mine(s.makers[i].segnum, segment_count) || s.makers[i].fuelcen_num < 0 ||
        s.makers[i].fuelcen_num >= s.station_count)
      return bad(__LINE__);
  for (int i = 0; i < s.station_count; i++)
    if (!in_mine(s.stations[i].segnum, segment_count)) return bad(__LINE__);
  return object_ref(s.dead_reactor);
}

// Whether what follows the tables can be a level state of segment_count
// segments and the trailer, ending with the file.
bool rest_fits(byte_reader r, int version, int segment_count) {
  byte_skip(&r, static_cast<size_t>(segment_count) * MAX_SIDES_PER_SEGMENT * SIDE_FIELDS * 2);
  // The destroyed flag and the countdown, 4 bytes each.
  byte_skip(&r, 8);
  int makers = 0, stations = 0;
  if (!read_count(&r, &makers, MAX_ROBOT_MAKERS)) return false;
  // 20 bytes a robot maker, then the 42 bytes of the reactor's trigger list: its link count and
  // the two arrays of words. Three makers skip 3 * 20 + 42 = 102 bytes.
  byte_skip(&r, static_cast<size_t>(makers) * 20 + 42);
  if (!read_count(&r, &stations, MAX_STATIONS)) return false;
  // 40 bytes a station, then the five 4-byte reactor fields that follow the stations.
  byte_skip(&r, static_cast<size_t>(stations) * 40 + 20);
  // The boss lists and their two counts end the AI block from version 21.
  byte_skip(&r, static_cast<size_t>(ai_state_block_size(0, 0)) - 8);
  int teleports = 0, gates = 0;
  if (version >= 21 && (!read_count(&r, &teleports, MAX_BOSS_SEGMENTS) ||
                        !read_count(&r, &gates, MAX_BOSS_SEGMENTS)))
    return false;
  // The boss lists hold 2 bytes an entry; the automap bytes come after them. Both counts are 0 for
  // a file older than version 21.
  byte_skip(&r, static_cast<size_t>(2 * (teleports + gates)) + MAX_SEGMENTS);
  // Before version 22 the trailer lacks the 4 bytes of the omega charge.
  byte_skip(&r, static_cast<size_t>(TRAILER_SIZE - (version >= 22 ? 0 : 4)));
  return byte_reader_ok(&r) && byte_reader_left(&r) == 0;
}

// Asks whether the file's length works out for any possible segment count. The true count needs
// the mission's level file, so this finds a cut or damaged file before another mission is loaded.
// The first match is enough, as level_state_fits later repeats the reading with the real count.
bool fits_some_mine(const byte_reader& r, int version) {
  for (int n = 1; n <= MAX_SEGMENTS; n++)
    if (rest_fits(r, version, n)) return true;
  return false;
}

void refuse(const char* filename) {
  savegame_log("Refusing the saved game %s\n", filename);
  message_box(nullptr, 1, "Ok", DAMAGED, filename);
}

// For a load that keeps the running player: the fields listed describe the level or its running
// totals and come from the file, and what is not listed stays as it is in play.
void copy_level_statistics(player* to, const player& from) {
  to->level = from.level;
  to->last_score = from.last_score;
  to->time_level = from.time_level;
  to->num_robots_level = from.num_robots_level;
  to->num_robots_total = from.num_robots_total;
  to->hostages_rescued_total = from.hostages_rescued_total;
  to->hostages_total = from.hostages_total;
  to->hostages_on_board = from.hostages_on_board;
  to->hostages_level = from.hostages_level;
  to->homing_object_dist = from.homing_object_dist;
  to->hours_level = from.hours_level;
  to->hours_total = from.hours_total;
}

// Replaces the live objects and rebuilds what depends on them: the segments' object lists, the
// free list and the next signature. Links stored in the file are not used, since linking each
// object again yields a consistent set.
void restore_objects(const saved_level& s) {
  // The lists still hold the objects level_start placed; they are emptied before new objects are
  // linked.
  for (int seg = 0; seg <= Highest_segment_index; seg++) Segment_table[seg].objects = -1;
  objects_reset_from(1);
  Highest_object_index = s.object_count - 1;
  int highest_signature = 0;
  for (int i = 0; i < s.object_count; i++) {
    object& obj = Object_table[i];
    obj = s.objects[i];
    // The segment is remembered and the object marked as unlinked, so that object_link_to_segment
    // starts from a clean state and sets the links itself.
    const int segnum = obj.segnum;
    obj.next = obj.prev = -1;
    obj.segnum = -1;
    if (obj.render_type == RENDER_TYPE_MODEL || obj.render_type == RENDER_TYPE_MORPH)
      obj.rtype.pobj_info.alt_textures = -1;
    if (obj.type == OBJECT_TYPE_NONE) continue;
    object_link_to_segment(i, segnum);
    if (obj.signature > highest_signature) highest_signature = obj.signature;
    if (obj.type == OBJECT_TYPE_ROBOT && Robot_info[obj.id].boss_flag) {
      // The boss's full shields are worked out again for the skill, and the stored value stands if
      // it is above 0 and not larger. With 500 as full, a stored 300 stays 300, while a stored 800
      // or 0 gives 250.
      const fix stored = obj.shields;
      robot_set_shields_by_skill(&obj);
      if (stored > 0 && obj.shields >= stored)
        obj.shields = stored;
      else
        obj.shields /= 2;
    }
  }
  // Comes after the loop, because the free slots are known only when every type is in place.
  objects_rebuild_free_list();
  // One above the highest in use, so that a new object cannot be mistaken for a restored one.
  Next_object_signature = highest_signature + 1;
}

// Copies a checked level state over the live tables. It expects level_start to have loaded the
// same level, as the sides go into the segments of that mine, and Skill_level to be the file's, as
// boss shields depend on it.
void restore_level(const saved_level& s, int kind, int level) {
  restore_objects(s);
  // Returning from a secret level to a normal one puts the ship at the return point instead of its
  // saved place. Levels below 0 are secret levels themselves and keep the saved place. The objects
  // must be restored first, since the ship being moved is one of them.
  if (kind != SECRET_KIND_NONE && level >= 0) {
    player_move_to_secret_return();
    if (kind == SECRET_KIND_DIED) player_init_new_ship();
  }
  Num_walls = s.wall_count;
  for (int i = 0; i < Num_walls; i++) {
    Wall_table[i] = s.walls[i];
    // level_start may have set a sound going at this side for a wall that the file has as open.
    if (Wall_table[i].type == WALL_TYPE_OPEN)
      sound_kill_at_side(Wall_table[i].segnum, Wall_table[i].sidenum, -1);
  }
  for (int i = 0; i < MAX_WALL_EXPLOSIONS; i++) Wall_explosions[i] = s.explosions[i];
  Num_moving_doors = s.door_count;
  for (int i = 0; i < Num_moving_doors; i++) Moving_doors[i] = s.doors[i];
  Num_fading_walls = s.fading_count;
  for (int i = 0; i < Num_fading_walls; i++) Fading_walls[i] = s.fadings[i];
  Num_triggers = s.trigger_count;
  for (int i = 0; i < Num_triggers; i++) Trigger_table[i] = s.triggers[i];
  for (int seg = 0; seg <= Highest_segment_index; seg++)
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
      side& sd = Segment_table[seg].sides[k];
      sd.wall = s.sides[seg][k][0];
      sd.texture = s.sides[seg][k][1];
      sd.overlay = static_cast<uint16_t>(s.sides[seg][k][2]);
    }
  Reactor_destroyed = s.reactor_destroyed;
  Reactor_countdown_timer = s.reactor_countdown;
  Num_robot_makers = s.maker_count;
  for (int i = 0; i < Num_robot_makers; i++) Robot_maker_table[i] = s.makers[i];
  Reactor_triggers = s.reactor_triggers;
  Num_stations = s.station_count;
  for (int i = 0; i < Num_stations; i++) Station_table[i] = s.stations[i];
  Reactor_player_seen = s.reactor_seen;
  Reactor_player_visible = s.reactor_visible;
  Reactor_fire_timer = s.reactor_fire_timer;
  Reactor_present = s.reactor_present;
  Dead_reactor_objnum = s.dead_reactor;
  ai_state_restore(&s.ai);
  std::memcpy(Automap_visited, s.visited, MAX_SEGMENTS);

  // Fire times taken before the load belong to another clock. Setting them to the present moment
  // lets both weapons fire at once and drops a charge in progress.
  Next_primary_fire_time = Next_secondary_fire_time = Last_primary_fire_time = GameTime;
  Charge_cannon_next_sound_time = GameTime;
  Charge_cannon_release_time = 0;
}

// Applies the trailer last, over what level_start and restore_level set up. kind decides about
// three values: the afterburner fuel, the omega charge and the secret visit flag.
void restore_trailer(const saved_trailer& t, int kind, int version, const char* filename) {
  Cheat_rapid_fire = t.rapid_fire;
  Robot_firing_override = t.firing_override;
  // The flag alone is not enough; the call puts the override into effect.
  if (Robot_firing_override) robot_firing_override_on();
  for (int i = 0; i < MARKER_SLOT_COUNT; i++) {
    Marker_slots.object[i] = t.markers.object[i];
    std::memcpy(Marker_slots.owner[i], t.markers.owner[i], CALLSIGN_FIELD);
    std::memcpy(Marker_slots.message[i], t.markers.message[i], MARKER_MESSAGE_LENGTH);
  }
  // With SECRET_KIND_KEEP the player carries the present ship over, so its fuel stays, as does the
  // omega charge below.
  if (kind != SECRET_KIND_KEEP) Afterburner_fuel = t.afterburner;
  std::memcpy(Primary_key_prefers_super, t.primary_super, WEAPON_SLOTS);
  std::memcpy(Secondary_key_prefers_super, t.secondary_super, WEAPON_SLOTS);
  Palette_flash_time = t.flash_time;
  Palette_flash_sound_time = t.flash_sound_time;
  Palette_effect_red = t.effect_red;
  Palette_effect_green = t.effect_green;
  Palette_effect_blue = t.effect_blue;
  std::memcpy(Light_off_sides, t.light_off, MAX_SEGMENTS);
  // The order matters: the switched-off lights are taken from the loaded table and subtracted from
  // the sides, and then the segments' average light is computed from the result.
  reapply_subtracted_lights();
  segments_compute_static_light();
  // An ordinary load takes the flag from the file. On a change to or from a secret level it is
  // cleared, whatever the file says.
  if (kind == SECRET_KIND_NONE) {
    First_secret_visit = t.first_secret_visit;
    savegame_log("File: [%s] Read First_secret_visit: New value = %i\n", filename,
                 First_secret_visit);
  } else {
    First_secret_visit = 0;
  }
  if (version >= 22 && kind != SECRET_KIND_KEEP) Omega_charge_level = t.omega_charge;
}

}  // namespace

// Longer text is cut to 1023 characters. The finished text goes on as an argument and not as a
// format, so a percent sign in a file or mission name is printed as it stands.
void savegame_log(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  console_print(2, "%s", text);
}

// Reads a fixed-length prefix, enough for a menu to show the save, and judges nothing behind it.
// Gives 0 without a message when the file is missing, short or of another kind; out is untouched
// in those cases.
int savegame_read_summary(const char* filename, savegame_summary* out) {
  cfile* fp = cfile_open(filename, "rb");
  if (!fp) return 0;
  std::vector<uint8_t> head(SAVEGAME_SUMMARY_SIZE);
  const int got = cfile_read(head.data(), 1, SAVEGAME_SUMMARY_SIZE, fp);
  cfile_close(fp);
  if (got != SAVEGAME_SUMMARY_SIZE) return 0;
  byte_reader r = byte_reader_over(head);
  char sig[4];
  byte_read_bytes(&r, sig, sizeof sig);
  const int32_t version = byte_read_s32(&r);
  if (std::memcmp(sig, SIGNATURE, sizeof sig) != 0 || version < SAVEGAME_MIN_VERSION ||
      version > SAVEGAME_VERSION)
    return 0;
  byte_read_field_string(&r, SAVEGAME_DESC_SIZE, out->description, sizeof out->description);
  byte_read_bytes(&r, out->thumbnail, SAVEGAME_THUMB_SIZE);
  byte_read_bytes(&r, out->palette, sizeof out->palette);
  return byte_reader_ok(&r);
}

// Builds the file in memory, so a failure to write cannot leave half of it behind from here. It is
// not free of side effects: the thumbnail renders the scene, and writing the level state ends
// running morphs.
void savegame_build(std::vector<uint8_t>* out, const char* description, int between_levels) {
  byte_writer w;
  byte_write_bytes(&w, SIGNATURE, sizeof SIGNATURE);
  byte_write_s32(&w, SAVEGAME_VERSION);
  char desc[SAVEGAME_DESC_SIZE] = {};
  // A longer description is cut to leave room for the NUL. The array starts zeroed, so the bytes
  // behind the text are the same in each save.
  std::snprintf(desc, sizeof desc, "%s", description ? description : "");
  byte_write_bytes(&w, desc, sizeof desc);
  write_thumbnail(&w);
  byte_write_s32(&w, between_levels);
  const char* mission =
      Mission_current_index >= 0 ? Mission_list[Mission_current_index].filename : "";
  savegame_log("HEY! Mission name is %s\n", mission);
  byte_write_field_string(&w, mission, MISSION_NAME_FIELD);
  byte_write_s32(&w, Current_level);
  byte_write_s32(&w, Next_level);
  byte_write_fix(&w, GameTime);
  player_save(&w, &Player_records[Player_num]);
  byte_write_u8(&w, Primary_weapon_selected);
  byte_write_u8(&w, Secondary_weapon_selected);
  byte_write_s32(&w, Skill_level);
  byte_write_s32(&w, Cheats_used);
  // Between levels there is no mine to store, and the trailer follows the head directly. Readers
  // learn this from between_levels in the head.
  if (!between_levels) write_level_state(&w);
  write_trailer(&w);
  *out = std::move(w.bytes);
}

// Compares without regard to case and reads no further than the head, so a yes does not mean that
// the file can be loaded.
int savegame_callsign_is(const std::vector<uint8_t>& bytes, const char* callsign) {
  byte_reader r = byte_reader_over(bytes);
  static saved_head head;
  return read_head(&r, &head) && byte_reader_ok(&r) &&
         str_icmp(head.record.callsign, callsign) == 0;
}

// Gives 1 when written and 0 when not, the reverse of what cfile_write_replace returns. In
// multiplayer a failure shows no box. The game clock is resumed on both paths.
int savegame_write_file(const char* filename, const char* description, int between_levels) {
  std::vector<uint8_t> bytes;
  savegame_build(&bytes, description, between_levels);
  const int failed = cfile_write_replace(filename, bytes.data(), bytes.size());
  if (failed && !multiplayer())
    message_box(nullptr, 1, Game_text[TXT_OK], "%s", SAVEGAME_WRITE_ERROR);
  game_time_resume();
  return failed ? 0 : 1;
}

namespace {

// The current mission's base name, empty without one.
void current_mission_name(char* out, size_t size) {
  std::snprintf(out, size, "%s",
                Mission_current_index >= 0 ? Mission_list[Mission_current_index].filename : "");
}

// The level state and the trailer of a file whose head was read, checked
// against the level file of the file's level in the current mission.
bool level_state_fits(byte_reader* r, const saved_head& head, saved_level* staged,
                      saved_trailer* trailer) {
  // One above the last level is allowed for next_level. With levels 1 to 24 and secret levels down
  // to -6, the values -6 to 25 pass.
  if (!level_is_in_mission(head.level) || head.next_level < Mission_lowest_secret_level ||
      head.next_level > Mission_last_level + 1)
    return false;
  if (!head.between_levels) {
    // Level 3 is entry 2 of the normal files, and level -2 is entry 1 of the secret ones. The
    // mission check above keeps both indices inside their tables.
    const char* level_file = head.level > 0 ? Mission_level_files[head.level - 1]
                                            : Mission_secret_level_files[-head.level - 1];
    // The count is kept in the staged state, so that the caller can compare it with the mine that
    // level_start really loads.
    const int segments = staged->segment_count = level_file_segment_count(level_file);
    if (segments < 1 || !read_rest(r, head.version, segments, staged) ||
        !level_valid(*staged, segments))
      return false;
    read_trailer(r, head.version, trailer);
  }
  // Stray bytes after the trailer refuse the file just as missing ones do. For a save made between
  // levels the caller has read the trailer already, and this is the only check it gets.
  return byte_reader_ok(r) && byte_reader_left(r) == 0 && trailer_valid(*trailer);
}

}  // namespace

// Gives 1 when the game was loaded and 0 when not. A file that is missing or has a wrong signature
// or version is turned down without a message, while a damaged one gets a box. All parsing and the
// first round of checks come before GameTime, the game mode and the player are touched, so a file
// refused there leaves the running game as it was.
int savegame_read_file(const char* filename, int kind) {
  // Taken before GameTime becomes the file's; the power timers are rebased from it.
  const fix old_time = GameTime;
  std::vector<uint8_t> bytes;
  if (!cfile_read_all(filename, &bytes)) return 0;
  byte_reader r = byte_reader_over(bytes);
  static saved_head head;
  if (!read_head(&r, &head)) return 0;
  saved_level& staged = Staged;
  static saved_trailer trailer;
  if (!byte_reader_ok(&r) || !head_valid(head)) {
    refuse(filename);
    return 0;
  }
  if (!head.between_levels) {
    // Reading stops in front of the sides here. The reader keeps this position for
    // level_state_fits, which goes on once the level's segment count is known.
    if (!read_tables(&r, &staged) || !fits_some_mine(r, head.version)) {
      refuse(filename);
      return 0;
    }
  } else {
    read_trailer(&r, head.version, &trailer);
  }

  // The rest is checked against the file's own mission, made current for
  // the check only when it is another one, and put back on a refusal.
  savegame_log("Missionname to load = %s\n", head.mission);
  char previous[MISSION_FILENAME_SIZE];
  current_mission_name(previous, sizeof previous);
  const bool other_mission = str_icmp(previous, head.mission) != 0;
  if (other_mission && !mission_load_by_name(head.mission)) {
    message_box(nullptr, 1, "Ok", "Error!\nUnable to load mission\n'%s'\n", head.mission);
    return 0;
  }
  if (!level_state_fits(&r, head, &staged, &trailer)) {
    // With no mission before the load the name is empty, and there is nothing to put back.
    if (other_mission && previous[0]) mission_load_by_name(previous);
    refuse(filename);
    return 0;
  }
  // The mission that was already current is loaded anew after the checks, so a refused file does
  // not disturb it.
  if (!other_mission && !mission_load_by_name(head.mission)) {
    message_box(nullptr, 1, "Ok", "Error!\nUnable to load mission\n'%s'\n", head.mission);
    return 0;
  }

  // The file is whole: from here on the running game becomes the file's.
  GameTime = head.game_time;
  Game_mode_flags = 0;
  const int loop_mode = Main_loop_mode;
  Main_loop_mode = MAIN_MODE_GAME;
  char callsign[CALLSIGN_LEN + 1];
  // The pilot's own name is set aside before the player record is replaced, and put back below.
  // Loading a save made under another callsign does not rename the pilot.
  std::memcpy(callsign, Player_records[0].callsign, sizeof callsign);
  Player_count = 1;
  // A fresh player is set up for an ordinary load alone; secret level changes go on with the
  // existing one.
  if (kind == SECRET_KIND_NONE) {
    player_setup_single();
    player_init_new_game();
  }
  level_start(head.level, 1, kind);
  // The level read is the one checked; a level file changed in between or
  // game data it brought that the state does not fit would only be found
  // here, and is refused rather than trusted.
  if (!head.between_levels && (Highest_segment_index + 1 != staged.segment_count ||
                               !level_valid(staged, staged.segment_count))) {
    // The main loop mode was switched before level_start and is put back for the refusal.
    Main_loop_mode = loop_mode;
    refuse(filename);
    return 0;
  }

  player& p = Player_records[Player_num];
  switch (kind) {
    case SECRET_KIND_NONE: p = head.record; break;
    case SECRET_KIND_KEEP:
      copy_level_statistics(&p, head.record);
      // The kept player's timers were stamped with the old clock, while GameTime already holds the
      // file's.
      player_rebase_power_timers(old_time);
      break;
    default: p = head.record; break;
  }
  p.objnum = 0;
  std::memcpy(p.callsign, callsign, sizeof callsign);
  // level is a signed byte, and secret levels must keep their sign: -2 becomes 0xfe and then -2
  // again.
  if (head.between_levels) p.level = static_cast<int8_t>(head.next_level & 0xff);
  Next_level = head.next_level;

  weapon_make_current(head.primary, 0, 0, 0);
  weapon_make_current(head.secondary, 1, 0, 0);
  // Set before restore_level, which computes boss shields by skill.
  Skill_level = head.skill;
  Cheats_used = head.cheats;
  if (!head.between_levels) restore_level(staged, kind, head.level);
  restore_trailer(trailer, kind, head.version, filename);
  return 1;
}

// Does nothing when the ship's slot is not in use or no valid return segment is remembered, -1
// included. The ship then stays where it is.
void player_move_to_secret_return() {
  const int objnum = Player_records[Player_num].objnum;
  if (!object_in_use(objnum) || Secret_return_segment < 0 ||
      Secret_return_segment > Highest_segment_index)
    return;
  object& ship = Object_table[objnum];
  segment_center_point(&ship.pos, &Segment_table[Secret_return_segment]);
  // Moves the ship into the object list of its new segment; changing pos alone would leave it
  // listed in the old one.
  object_relink(objnum, Secret_return_segment);
  player_object_reset_ship();
  // Set last, so that the remembered direction stands whatever the reset did to the ship.
  ship.orient = Secret_return_orient;
}

// Averages the light of the side corners into one value a segment. The divisor is fixed: twelve
// corners at 1.0 and the rest at 0 give 12 / 24 = 0.5. It must run again whenever corner lights
// change, as restore_trailer does after subtracting lights.
void segments_compute_static_light() {
  for (int s = 0; s <= Highest_segment_index; s++) {
    fix total = 0;
    for (const side& sd : Segment_table[s].sides)
      for (const uvl& c : sd.corners) total += c.l;
    Segment_extras[s].static_light = total / 24;
  }
}
