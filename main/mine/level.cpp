// Level files: the header, the game-data section and the objects.
#include "main/mine/level.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/game/flicker.h"
#include "main/game/slide.h"
#include "main/mine/lighting.h"
#include "main/mine/mine_reader.h"
#include "main/mine/physics.h"
#include "main/mine/segment.h"
#include "main/mine/station.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"
#include "support/strutil.h"

// Loads a level from a file held whole in memory into global tables of segments, objects, walls,
// triggers, robot makers and light records. Control runs from read_level_file through the header
// to the mine and then the game data, seeking to the offset the header gives for each. The mine
// has to come first, because the later index checks compare against Highest_segment_index. The
// version numbers read on the way decide which fields follow. A refusal is reported by
// level_refuse, whose -1 travels up to a caller that resets the tables.
int Gamesave_current_version;
char Level_file_name[LEVEL_FILE_NAME_SIZE];
char Current_level_palette[LEVEL_PALETTE_NAME_SIZE];
int Reactor_explosion_time = 30;
int Reactor_strength = -1;
int Secret_return_segment;
matrix Secret_return_orient;
char Current_level_name[LEVEL_NAME_SIZE];
char Level_model_names[MAX_LEVEL_MODEL_NAMES][LEVEL_MODEL_NAME_SIZE];
int Num_level_model_names;
int Level_robot_count;
int Level_player_starts;

namespace {

// A model-name count equal to either of these values means that no list of names follows.
constexpr int MODEL_NAMES_NONE_1 = 0x614d;
constexpr int MODEL_NAMES_NONE_2 = 0x5547;
constexpr int ROBOT_TYPE_NO_MOVEMENT = 65;
constexpr int POWERUP_ID_VULCAN = 13;
constexpr int POWERUP_ID_GAUSS = 28;
constexpr int POWERUP_ID_OMEGA = 31;
constexpr int VULCAN_AMMO_COUNT = 196;
constexpr int OMEGA_CHARGE_COUNT = 65536;

// Highest_segment_index is inclusive, so the test is <= here but < for sides. It gives a useful
// answer only after the mine has been read.
bool segment_in_mine(int segnum) { return segnum >= 0 && segnum <= Highest_segment_index; }
bool side_number(int sidenum) { return sidenum >= 0 && sidenum < MAX_SIDES_PER_SEGMENT; }

// One text line (ended by LF, CR LF or a lone CR, or the end of the data)
// read whole; at most size - 1 of its characters are kept. Returns the
// line's full length.
size_t read_text_line(byte_reader* r, char* out, size_t size) {
  // Counts every character of the line, kept or not, so a caller can tell from the result that a
  // name was cut.
  size_t n = 0;
  while (byte_reader_left(r) > 0) {
    char c = static_cast<char>(byte_read_u8(r));
    if (c == '\n') break;
    if (c == '\r') {
      // Looks at the next byte before taking it: a CR LF pair is one line end, while after a lone
      // CR the next byte already belongs to the following field.
      if (byte_reader_left(r) > 0 && r->data[r->pos] == '\n') byte_skip(r, 1);
      break;
    }
    // Leaves room for the terminator. With size 4 the line "abcdef" is kept as "abc" and the
    // result is 6.
    if (n + 1 < size) out[n] = c;
    n++;
  }
  out[n + 1 < size ? n : size - 1] = '\0';
  return n;
}

// A bare short file name: no path and no way out of the data directory.
bool plain_file_name(const char* name) {
  return std::strpbrk(name, "/\\:") == nullptr && std::strstr(name, "..") == nullptr;
}

// Reads the fields strictly in file order, since each one's place depends on those before it. A
// field that an older version lacks gets a default, so nothing is carried over from the level
// loaded before. Returns 0, or -1 after a warning.
int read_header(byte_reader* r, int32_t* mine_offset, int32_t* game_data_offset) {
  byte_read_s32(r);  // signature
  const int version = Gamesave_current_version = byte_read_s32(r);
  *mine_offset = byte_read_s32(r);
  *game_data_offset = byte_read_s32(r);
  // Bytes that only some versions have and that are not used here; they must still be passed over
  // to keep the later fields aligned.
  if (version >= 8) byte_skip(r, 7);
  if (version < 5) byte_skip(r, 4);
  // The default goes in first, so an empty or refused name leaves it standing.
  std::strcpy(Current_level_palette, DEFAULT_LEVEL_PALETTE);
  if (version >= 2) {
    char name[LEVEL_PALETTE_NAME_SIZE];
    size_t length = read_text_line(r, name, sizeof name);
    // The length is that of the whole line, so an overlong name is refused even though its kept
    // part would fit the buffer.
    if (length > LEVEL_PALETTE_NAME_LENGTH || !plain_file_name(name))
      warning("Level <%s>: palette name <%s> refused, using %s", Level_file_name, name,
              DEFAULT_LEVEL_PALETTE);
    else if (length > 0)
      std::strcpy(Current_level_palette, name);
  }
  Reactor_explosion_time = version >= 3 ? byte_read_s32(r) : 30;
  Reactor_strength = version >= 4 ? byte_read_s32(r) : -1;
  // The count stays 0 until all the lights are read, so a refused count leaves no lights in use.
  Num_flickering_lights = 0;
  if (version >= 7) {
    int n = byte_read_s32(r);
    if (n < 0 || n > MAX_FLICKERING_LIGHTS)
      return level_refuse("%d flickering lights (at most %d)", n, MAX_FLICKERING_LIGHTS);
    for (int i = 0; i < n; i++) light_flicker_read(&Flickering_lights[i], r);
    Num_flickering_lights = n;
  }
  if (version >= 6) {
    Secret_return_segment = byte_read_s32(r);
    // The file stores the rows in the order right, forward, up, hence the three separate reads.
    byte_read_vector(r, &Secret_return_orient.right);
    byte_read_vector(r, &Secret_return_orient.forward);
    byte_read_vector(r, &Secret_return_orient.up);
  } else {
    Secret_return_segment = 0;
    Secret_return_orient = {{F1_0, 0, 0}, {0, 0, F1_0}, {0, F1_0, 0}};
  }
  // The reads above are not tested one by one; a single test at the end catches a file that ran
  // out anywhere in the header.
  if (!byte_reader_ok(r)) return level_refuse("the header is cut short");
  return 0;
}

// What the header names in the mine, once it is read.
int check_header_references() {
  // These numbers index the segment table, but the header is read before the mine exists, so the
  // check has to wait until mine_read has succeeded.
  for (int i = 0; i < Num_flickering_lights; i++) {
    const flickering_light& fl = Flickering_lights[i];
    if (!segment_in_mine(fl.segnum) || !side_number(fl.sidenum))
      return level_refuse("flickering light %d on segment %d side %d", i, fl.segnum, fl.sidenum);
  }
  if (!segment_in_mine(Secret_return_segment))
    return level_refuse("secret return segment %d", Secret_return_segment);
  return 0;
}

// The model slot whose file name is the level's model name n, or the number
// unchanged.
int level_model_number(int n) {
  // An index outside the list or a blank name gives nothing to look up, so the number is taken as
  // a model slot already.
  if (n < 0 || n >= Num_level_model_names || Level_model_names[n][0] == '\0') return n;
  // The first matching slot wins. If the level's name 3 equals the name in slot 17, the model
  // number 3 becomes 17.
  for (int i = 0; i < Num_polygon_models; i++)
    if (str_icmp(Polygon_model_names[i], Level_model_names[n]) == 0) return i;
  return n;
}

// A number outside the model table gives radius 0 instead of an access past the table.
fix model_radius(int model) {
  return model >= 0 && model < MAX_POLYGON_MODELS ? Polygon_model_table[model].rad : 0;
}

// Turns the flag bits of older triggers into one type. The rules are tried in order and the first
// with a bit in common wins: 0x28 has both 0x08 and 0x20 set and becomes an exit. Flags that match
// no rule, 0 among them, give an open-door trigger.
uint8_t trigger_type_from_flags(int flags) {
  struct rule {
    int bits;
    uint8_t type;
  };
  static constexpr rule rules[] = {
      {0x07, TRIGGER_TYPE_OPEN_DOOR},       {0x08, TRIGGER_TYPE_EXIT},
      {0x20, TRIGGER_TYPE_OPEN_DOOR},       {0x40, TRIGGER_TYPE_ROBOT_MAKER},
      {0x80, TRIGGER_TYPE_ILLUSION_OFF},    {0x100, TRIGGER_TYPE_SECRET_EXIT},
      {0x200, TRIGGER_TYPE_ILLUSION_ON},    {0x400, TRIGGER_TYPE_UNLOCK_DOOR},
      {0x800, TRIGGER_TYPE_OPEN_WALL},      {0x1000, TRIGGER_TYPE_CLOSE_WALL},
      {0x2000, TRIGGER_TYPE_ILLUSORY_WALL},
  };
  for (const rule& ru : rules)
    if (flags & ru.bits) return ru.type;
  return TRIGGER_TYPE_OPEN_DOOR;
}

// Brings three record layouts to the one the game uses: version 31 and up, version 30, and older.
// The record is cleared first, so fields that the older layouts lack are zero.
void read_trigger(trigger* t, byte_reader* r, int g) {
  *t = trigger{};
  // From version 31 on, the record as the game keeps it.
  if (g >= 31) {
    trigger_restore(r, t);
    return;
  }
  if (g == 30) {
    t->type = trigger_type_from_flags(byte_read_s16(r));
    t->num_links = byte_read_s8(r);
    byte_skip(r, 1);
    t->value = byte_read_fix(r);
    t->time = byte_read_fix(r);
  } else {
    // Before version 30 the same values come in another order, with the link count last and 16
    // bits wide.
    byte_skip(r, 1);
    t->type = trigger_type_from_flags(byte_read_s16(r));
    t->value = byte_read_fix(r);
    t->time = byte_read_fix(r);
    byte_skip(r, 1);
    t->num_links = static_cast<int8_t>(byte_read_s16(r));
  }
  // Both arrays are stored at full size whatever num_links says, so the whole arrays are read to
  // reach the next record.
  for (int16_t& s : t->seg) s = byte_read_s16(r);
  for (int16_t& s : t->side) s = byte_read_s16(r);
}

void read_robot_maker(robot_maker* m, byte_reader* r, int g) {
  *m = robot_maker{};
  m->robot_flags[0] = byte_read_s32(r);
  // The second word of robot flags exists from version 27 on; without it those robots are simply
  // not set.
  m->robot_flags[1] = g >= 27 ? byte_read_s32(r) : 0;
  m->hit_points = byte_read_fix(r);
  m->interval = byte_read_fix(r);
  m->segnum = byte_read_s16(r);
  // Often provisional: read_game_data_records replaces it when a segment names this maker.
  m->fuelcen_num = byte_read_s16(r);
}

// Counts of the game-data header.
struct game_data_counts {
  // A negative object_offset means that no object records are read.
  int32_t object_offset, objects, walls, triggers, makers, dl_indices, delta_lights;
};

// Collects the counts and passes over the fields between them, then reads the level name and the
// model names. No record is read until each count has been held against the capacity of its table.
int read_game_data_header(byte_reader* r, int g, game_data_counts* c) {
  byte_skip(r, 31);
  c->object_offset = byte_read_s32(r);
  c->objects = byte_read_s32(r);
  byte_skip(r, 8);
  c->walls = byte_read_s32(r);
  byte_skip(r, 20);
  c->triggers = byte_read_s32(r);
  byte_skip(r, 24);
  byte_read_s32(r);
  byte_skip(r, 4);
  c->makers = byte_read_s32(r);
  byte_skip(r, 4);
  // Files before version 29 have no light records; zero counts pass the limits below and make the
  // later loops do nothing.
  c->dl_indices = c->delta_lights = 0;
  if (g >= 29) {
    byte_skip(r, 4);
    c->dl_indices = byte_read_s32(r);
    byte_skip(r, 8);
    c->delta_lights = byte_read_s32(r);
    byte_skip(r, 4);
  }
  // From version 31 the name is a text line ended by a line break, before that a zero-terminated
  // string. The wrong reader would misplace everything after it.
  if (g >= 31) {
    read_text_line(r, Current_level_name, sizeof Current_level_name);
  } else {
    byte_read_cstring(r, Current_level_name, sizeof Current_level_name);
  }
  Num_level_model_names = 0;
  int n = byte_read_s16(r);
  if (n != MODEL_NAMES_NONE_1 && n != MODEL_NAMES_NONE_2) {
    if (n < 0 || n > MAX_LEVEL_MODEL_NAMES)
      return level_refuse("%d model names (at most %d)", n, MAX_LEVEL_MODEL_NAMES);
    for (int i = 0; i < n; i++)
      byte_read_field_string(r, LEVEL_MODEL_NAME_SIZE, Level_model_names[i], LEVEL_MODEL_NAME_SIZE);
    // Set after the loop, so level_model_number does not look at a list whose count was refused.
    Num_level_model_names = n;
  }
  if (!byte_reader_ok(r)) return level_refuse("the game-data header is cut short");
  // The record loops write straight into fixed tables without a bound of their own, so this table
  // of limits is what keeps them inside.
  struct limit {
    int32_t count;
    int capacity;
    const char* what;
  } limits[] = {
      {c->objects, MAX_OBJECTS, "objects"},
      {c->walls, MAX_WALLS, "walls"},
      {c->triggers, MAX_TRIGGERS, "triggers"},
      {c->makers, MAX_ROBOT_MAKERS, "robot makers"},
      {c->dl_indices, MAX_DL_INDICES, "light index entries"},
      {c->delta_lights, MAX_DELTA_LIGHTS, "delta lights"},
  };
  for (const limit& l : limits)
    if (l.count < 0 || l.count > l.capacity)
      return level_refuse("%d %s (at most %d)", l.count, l.what, l.capacity);
  return 0;
}

// Works in three stages: read the records in file order, check the numbers that index tables, then
// link objects and derive wall data. The last stage uses those indices without testing them again,
// so a new index field needs its check in the middle stage.
int read_game_data_records(byte_reader* r, int g, const game_data_counts& c) {
  Next_object_signature = 0;
  Level_robot_count = 0;
  Level_player_starts = 0;
  if (c.object_offset >= 0) {
    // Only the objects are sought by offset; the walls and all later records follow directly where
    // the last object ends.
    byte_seek(r, static_cast<size_t>(c.object_offset));
    if (!byte_reader_ok(r))
      return level_refuse("object offset %d is past the file's end", c.object_offset);
    for (int i = 0; i < c.objects; i++) {
      object* obj = &Object_table[i];
      object_read(obj, r, g);
      // Given before the verification, which puts -1 back when it frees the slot.
      obj->signature = Next_object_signature++;
      // Must run once per object and in file order, because it counts the robots and numbers the
      // player starts.
      object_verify_loaded(obj);
    }
  }

  Num_walls = c.walls;
  for (int i = 0; i < c.walls; i++) wall_restore(r, &Wall_table[i]);
  Num_triggers = c.triggers;
  for (int i = 0; i < c.triggers; i++) read_trigger(&Trigger_table[i], r, g);
  Reactor_triggers.num_links = byte_read_s16(r);
  for (int16_t& s : Reactor_triggers.seg) s = byte_read_s16(r);
  for (int16_t& s : Reactor_triggers.side) s = byte_read_s16(r);
  Num_robot_makers = c.makers;
  for (int i = 0; i < c.makers; i++) {
    robot_maker* m = &Robot_maker_table[i];
    read_robot_maker(m, r, g);
    // The segments have the last word on a maker's station: one marked as robot maker i overrides
    // the number just read from the file. If several match, the last one counts.
    for (int s = 0; s <= Highest_segment_index; s++)
      if (Segment_extras[s].special == SEGMENT_SPECIAL_ROBOT_MAKER && Segment_extras[s].maker == i)
        m->fuelcen_num = static_cast<int8_t>(Segment_extras[s].station);
  }
  Num_dl_indices = c.dl_indices;
  for (int i = 0; i < c.dl_indices; i++) {
    dl_index* d = &Dl_indices[i];
    d->segnum = byte_read_s16(r);
    d->sidenum = byte_read_u8(r);
    d->count = byte_read_u8(r);
    d->index = byte_read_s16(r);
  }
  light_off_sides_clear();
  Num_delta_lights = c.delta_lights;
  for (int i = 0; i < c.delta_lights; i++) {
    delta_light* d = &Delta_light_table[i];
    d->segnum = byte_read_s16(r);
    d->sidenum = byte_read_u8(r);
    d->dummy = byte_read_u8(r);
    for (uint8_t& l : d->vert_light) l = byte_read_u8(r);
  }
  // One test covers all the loops above. It comes before the checks so that a short file is
  // reported as such and not as a bad index.
  if (!byte_reader_ok(r)) return level_refuse("the game data are cut short");

  // Every number that indexes a table.
  for (int i = 0; i < Num_walls; i++) {
    const wall& w = Wall_table[i];
    if (!segment_in_mine(w.segnum) || !side_number(w.sidenum))
      return level_refuse("wall %d on segment %d side %d", i, w.segnum, w.sidenum);
    // -1 is allowed and means no linked wall; likewise -1 for the animation below.
    if (w.linked_wall < -1 || w.linked_wall >= Num_walls)
      return level_refuse("wall %d linked to wall %d", i, w.linked_wall);
    if (w.clip_num < -1 || w.clip_num >= Num_wall_anims)
      return level_refuse("wall %d with animation %d", i, w.clip_num);
  }
  for (int s = 0; s <= Highest_segment_index; s++)
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
      if (Segment_table[s].sides[k].wall >= Num_walls)
        return level_refuse("segment %d side %d: wall %d of %d", s, k,
                            Segment_table[s].sides[k].wall, Num_walls);
  for (int i = 0; i < Num_triggers; i++) {
    const trigger& t = Trigger_table[i];
    if (!trigger_links_valid(t.num_links, t.seg, t.side, t.type != TRIGGER_TYPE_ROBOT_MAKER,
                             Highest_segment_index + 1))
      return level_refuse("trigger %d: %d links, outside the mine", i, t.num_links);
  }
  if (!trigger_links_valid(Reactor_triggers.num_links, Reactor_triggers.seg, Reactor_triggers.side,
                           true, Highest_segment_index + 1))
    return level_refuse("reactor trigger list of %d links, outside the mine",
                        Reactor_triggers.num_links);
  for (int i = 0; i < Num_robot_makers; i++) {
    const robot_maker& m = Robot_maker_table[i];
    // Checks the station after the override above, so it holds for either source.
    if (!segment_in_mine(m.segnum) || m.fuelcen_num < 0 || m.fuelcen_num >= Num_stations)
      return level_refuse("robot maker %d in segment %d with station %d", i, m.segnum,
                          m.fuelcen_num);
  }
  for (int i = 0; i < Num_dl_indices; i++) {
    const dl_index& d = Dl_indices[i];
    // Each entry covers a run of delta lights. Index 10 with count 5 uses records 10 to 14 and so
    // needs at least 15 of them.
    if (!segment_in_mine(d.segnum) || !side_number(d.sidenum) || d.index < 0 ||
        d.index + d.count > Num_delta_lights)
      return level_refuse("light index %d: segment %d side %d, records %d..%d of %d", i, d.segnum,
                          d.sidenum, d.index, d.index + d.count - 1, Num_delta_lights);
  }
  for (int i = 0; i < Num_delta_lights; i++) {
    const delta_light& d = Delta_light_table[i];
    if (!segment_in_mine(d.segnum) || !side_number(d.sidenum))
      return level_refuse("delta light %d on segment %d side %d", i, d.segnum, d.sidenum);
  }

  objects_reset_from(c.objects);
  // Covers all slots, not just those read, so that the free ones have cleared links too.
  for (int i = 0; i < MAX_OBJECTS; i++) {
    object* obj = &Object_table[i];
    obj->next = obj->prev = -1;
    if (obj->type == OBJECT_TYPE_NONE) continue;
    int segnum = obj->segnum;
    // Objects of an unusable type or outside the mine are dropped one by one with a log line; they
    // do not cause the level to be refused.
    bool known = obj->type != OBJECT_TYPE_WALL && obj->type < MAX_OBJECT_TYPES && obj->type != 10;
    if (!segment_in_mine(segnum) || !known) {
      level_log("Dropping object %d of type %d in segment %d\n", i, obj->type, segnum);
      obj->type = OBJECT_TYPE_NONE;
      obj->signature = -1;
      obj->segnum = -1;
      continue;
    }
    // The object belongs to no segment until it is linked; the saved number goes to the link call.
    obj->segnum = -1;
    object_link_to_segment(i, segnum);
  }
  // Comes after the loop, since dropping objects there frees more slots.
  objects_rebuild_free_list();
  objects_clear_transient(1);

  for (int s = 0; s < Num_segments; s++)
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
      side* sd = &Segment_table[s].sides[k];
      if (sd->wall == -1) continue;
      int anim = Wall_table[sd->wall].clip_num;
      // A wall with a base-texture animation decides how its side looks: frame 0 replaces the
      // side's own texture and the overlay is removed. The indices used here were checked above.
      if (anim != -1 && (Wall_animations[anim].flags & WALL_ANIM_FLAG_BASE_TEXTURE)) {
        sd->texture = Wall_animations[anim].frames[0];
        sd->overlay = 0;
      }
    }
  walls_clear_spare();
  Num_moving_doors = 0;
  for (int i = 0; i < Num_walls; i++) {
    wall& w = Wall_table[i];
    // A bad trigger number is repaired by cutting the reference, unlike a bad segment or linked
    // wall, which refuses the level.
    if (w.trigger != -1 && (w.trigger < -1 || w.trigger >= Num_triggers)) {
      level_log("Removing reference to invalid trigger %d from wall %d\n", w.trigger, i);
      w.trigger = -1;
    }
  }
  // All walls start without a controlling trigger, because the pass below touches only those that
  // some trigger links to.
  for (int i = 0; i < Num_walls; i++) Wall_table[i].controlling_trigger = -1;
  for (int t = 0; t < Num_triggers; t++) {
    const trigger& tr = Trigger_table[t];
    // Triggers of these types are not recorded as controlling a wall.
    if (tr.type == TRIGGER_TYPE_ROBOT_MAKER || tr.type == TRIGGER_TYPE_LIGHTS_OFF ||
        tr.type == TRIGGER_TYPE_LIGHTS_ON)
      continue;
    for (int l = 0; l < tr.num_links; l++) {
      int w = Segment_table[tr.seg[l]].sides[tr.side[l]].wall;
      // A later trigger overwrites an earlier one: if triggers 2 and 5 both link to this wall, 5
      // remains.
      if (w != -1) Wall_table[w].controlling_trigger = static_cast<int8_t>(t);
    }
  }
  fix_object_segs();
  return 0;
}

// Nothing of a refused level's game data stays in use.
void game_data_reset() {
  // Zero counts are enough to retire the tables, as loops over them stop at the count; the old
  // entries stay in memory.
  Num_walls = Num_triggers = Num_robot_makers = Num_dl_indices = Num_delta_lights = 0;
  Num_moving_doors = 0;
  Reactor_triggers.num_links = 0;
  Num_flickering_lights = 0;
  objects_reset_from(1);
}

}  // namespace

// Returns -1 in every case, so a check can warn and fail in a single return statement. Text beyond
// 199 characters is cut.
int level_refuse(const char* format, ...) {
  char text[200];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  warning("Level <%s>: %s", Level_file_name, text);
  return -1;
}

void level_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

// Reads a fixed part and then up to three parts chosen by the movement, control and render type
// bytes. Records therefore differ in length, and a case that reads too much or too little shifts
// every object after it. Game-data version g selects the fields that changed between formats.
void object_read(object* obj, byte_reader* r, int g) {
  obj->type = byte_read_u8(r);
  obj->id = byte_read_u8(r);
  obj->control_type = byte_read_u8(r);
  obj->movement_type = byte_read_u8(r);
  obj->render_type = byte_read_u8(r);
  obj->flags = byte_read_u8(r);
  obj->segnum = byte_read_s16(r);
  // Not in the file; -1 means attached to nothing, as 0 would be a real object slot.
  obj->attached_obj = -1;
  object_read_placement(r, obj);

  switch (obj->movement_type) {
    case MOVEMENT_TYPE_PHYSICS: object_read_physics(r, &obj->mtype.phys_info); break;
    case MOVEMENT_TYPE_SPIN: byte_read_vector(r, &obj->mtype.spin_rate.spin_rate); break;
    default: break;
  }

  switch (obj->control_type) {
    case CONTROL_TYPE_AI: {
      object_ai_control* ai = &obj->ctype.ai_info;
      ai->behavior = byte_read_u8(r);
      for (int8_t& f : ai->flags) f = byte_read_s8(r);
      ai->hide_segment = byte_read_s16(r);
      ai->path_start = byte_read_s16(r);
      ai->path_length = byte_read_s16(r);
      // Stored in 16 bits but kept in 8: only the low byte survives, so 300 would become 44.
      ai->path_index = static_cast<int8_t>(byte_read_s16(r) & 0xff);
      // Versions up to 25 carry two more values here, read only to get past them.
      if (g <= 25) {
        byte_read_s16(r);
        byte_read_s16(r);
      }
      break;
    }
    case CONTROL_TYPE_EXPLOSION: {
      explosion_control* e = &obj->ctype.expl_info;
      e->spawn_time = byte_read_fix(r);
      e->delete_time = byte_read_fix(r);
      e->delete_objnum = byte_read_s16(r);
      // Links to other objects are not stored in the file, so they start out as none.
      e->attach_parent = e->prev_attach = e->next_attach = -1;
      break;
    }
    case CONTROL_TYPE_WEAPON: {
      weapon_control* w = &obj->ctype.laser_info;
      w->parent_type = byte_read_s16(r);
      w->parent_num = byte_read_s16(r);
      w->parent_signature = byte_read_s32(r);
      break;
    }
    case CONTROL_TYPE_POWERUP:
      // Versions before 25 store no count, so such a powerup counts as one.
      obj->ctype.powerup_info.count = g >= 25 ? byte_read_s32(r) : 1;
      break;
    case CONTROL_TYPE_LIGHT: obj->ctype.light_info.intensity = byte_read_fix(r); break;
    default: break;
  }

  switch (obj->render_type) {
    case RENDER_TYPE_MODEL:
    case RENDER_TYPE_MORPH: {
      model_render* m = &obj->rtype.pobj_info;
      m->model_num = byte_read_s32(r);
      for (angles& a : m->anim_angles) byte_read_angles(r, &a);
      m->subobj_flags = byte_read_s32(r);
      m->tmap_override = byte_read_s32(r);
      m->alt_textures = 0;
      break;
    }
    case RENDER_TYPE_FIREBALL:
    case RENDER_TYPE_HOSTAGE:
    case RENDER_TYPE_POWERUP:
    case RENDER_TYPE_WEAPON_CLIP: {
      clip_render* v = &obj->rtype.vclip_info;
      v->clip_num = byte_read_s32(r);
      v->frametime = byte_read_fix(r);
      v->framenum = byte_read_s8(r);
      break;
    }
    default: break;
  }

  // Overrides the count from the file for these weapons, so it has to follow the control-type
  // switch that reads that count.
  if (obj->type == OBJECT_TYPE_POWERUP) {
    if (obj->id == POWERUP_ID_VULCAN || obj->id == POWERUP_ID_GAUSS)
      obj->ctype.powerup_info.count = VULCAN_AMMO_COUNT;
    else if (obj->id == POWERUP_ID_OMEGA)
      obj->ctype.powerup_info.count = OMEGA_CHARGE_COUNT;
  }
}

// Fits a freshly read object to the game data in memory: ids without a record are replaced, and
// models, sizes, mass and drag are taken from the current tables. Robots are finished in the first
// switch; other types first get their model number translated and then go through the second.
void object_verify_loaded(object* obj) {
  obj->lifeleft = OBJECT_LIFE_IMMORTAL;
  switch (obj->type) {
    case OBJECT_TYPE_ROBOT: {
      if (Num_robot_types <= 0) {
        // No robot type for it to be: the slot stays free.
        obj->type = OBJECT_TYPE_NONE;
        obj->signature = -1;
        obj->segnum = -1;
        return;
      }
      Level_robot_count++;
      int id = obj->id;
      // Wraps an id past the table back into it: with 50 robot types, id 120 becomes 20.
      if (id >= Num_robot_types) id %= Num_robot_types;
      // A type between the game-data file's and a mission's extra types has
      // no record: it folds into the file's types.
      if (!gamedata_robot_type_defined(id))
        id %= std::max(1, std::min(Gamedata_file_counts.robots, BASE_ROBOT_TYPES));
      obj->id = static_cast<uint8_t>(id);
      const robot_info* ri = &Robot_info[obj->id];
      if (obj->render_type == RENDER_TYPE_MODEL) {
        // The robot's own record decides the model, so the number in the file is ignored and
        // level_model_number is not needed for robots.
        obj->rtype.pobj_info.model_num = ri->model_num;
        obj->size = model_radius(ri->model_num);
      }
      // Stands before the physics test, so this robot gets no mass or drag.
      if (obj->id == ROBOT_TYPE_NO_MOVEMENT) obj->movement_type = MOVEMENT_TYPE_NONE;
      if (obj->movement_type == MOVEMENT_TYPE_PHYSICS) {
        obj->mtype.phys_info.mass = ri->mass;
        obj->mtype.phys_info.drag = ri->drag;
      }
      return;
    }
    default:
      // Done before the second switch, where level mines, old reactors and player ships may
      // replace the translated model with their own.
      if (obj->render_type == RENDER_TYPE_MODEL)
        obj->rtype.pobj_info.model_num = level_model_number(obj->rtype.pobj_info.model_num);
      break;
  }
  switch (obj->type) {
    case OBJECT_TYPE_POWERUP:
      // An unknown id becomes powerup 0, which keeps the size lookup below inside the table.
      if (obj->id >= Num_powerup_types) obj->id = 0;
      obj->control_type = CONTROL_TYPE_POWERUP;
      obj->size = Powerup_info[obj->id].size;
      obj->ctype.powerup_info.creation_time = 0;
      break;
    case OBJECT_TYPE_WEAPON:
      // The fallback comes before the level-mine test, so that test sees the final id.
      if (!gamedata_weapon_defined(obj->id)) obj->id = 0;
      if (obj->id == WEAPON_ID_LEVEL_MINE) {
        const weapon_info* wi = &Weapon_info[obj->id];
        obj->mtype.phys_info.mass = wi->mass;
        obj->mtype.phys_info.drag = wi->drag;
        obj->mtype.phys_info.flags |= PHYSICS_FLAG_FREE_SPIN;
        obj->rtype.pobj_info.model_num = wi->model;
        obj->size = model_radius(wi->model);
      }
      break;
    case OBJECT_TYPE_REACTOR:
      obj->render_type = RENDER_TYPE_MODEL;
      obj->control_type = CONTROL_TYPE_REACTOR;
      // Relies on read_header having stored the version. Levels up to version 1 get reactor 0 and
      // its model, whatever the record said.
      if (Gamesave_current_version <= 1) {
        obj->id = 0;
        obj->rtype.pobj_info.model_num = Reactor_info[0].model_num;
      }
      break;
    case OBJECT_TYPE_PLAYER:
      if (obj == Local_player_object)
        player_object_init();
      else if (obj->render_type == RENDER_TYPE_MODEL)
        obj->rtype.pobj_info.model_num = Player_ship->model_num;
      matrix_orthonormalize(&obj->orient);
      // Player starts are numbered in file order from 0; the counter ends up as their total.
      obj->id = static_cast<uint8_t>(Level_player_starts++);
      break;
    case OBJECT_TYPE_HOSTAGE:
      obj->render_type = RENDER_TYPE_HOSTAGE;
      obj->control_type = CONTROL_TYPE_POWERUP;
      break;
    default: break;
  }
}

// Returns 0 for the current version, 1 for an older one that was still read, and -1 for a refusal.
// Each failing path reaches the reset at the end, so no half-read tables stay in use.
int read_game_data(byte_reader* r) {
  // The cast undoes the sign extension of a 16-bit read; otherwise a signature with its top bit
  // set could not match.
  int signature = static_cast<uint16_t>(byte_read_s16(r));
  int g = byte_read_s16(r);
  game_data_counts counts;
  if (!byte_reader_ok(r) || signature != GAME_DATA_SIGNATURE || g < GAME_DATA_MIN_VERSION) {
    level_refuse("game data of signature 0x%04x, version %d", signature, g);
  } else if (read_game_data_header(r, g, &counts) == 0 &&
             read_game_data_records(r, g, counts) == 0) {
    return g < GAME_DATA_VERSION ? 1 : 0;
  }
  game_data_reset();
  return -1;
}

int read_level_file(const char* filename) {
  Slide_masks_ready = 0;
  cfile* fp = cfile_open(filename, "rb");
  // A file that cannot be opened is a fatal error, unlike one with bad contents, which gives a
  // result code.
  if (!fp) error_fatal("Can't open file <%s>\n", filename);
  // The name is stored before anything is parsed, because the warnings print it. A name that is
  // too long is turned away while the tables of the earlier level are still untouched.
  if (!str_copy(Level_file_name, sizeof Level_file_name, filename)) {
    cfile_close(fp);
    warning("Level file name <%.40s...> is too long", filename);
    return LEVEL_NAME_TOO_LONG;
  }
  std::vector<uint8_t> bytes;
  int whole = cfile_read_rest(fp, &bytes);
  cfile_close(fp);
  if (!whole) {
    level_refuse("cannot be read");
    return LEVEL_MINE_REFUSED;
  }
  byte_reader r = byte_reader_over(bytes);
  int32_t mine_offset, game_data_offset;
  int header = read_header(&r, &mine_offset, &game_data_offset);
  if (header == 0) {
    level_log("Gamesave_current_version = %d\n", Gamesave_current_version);
    // A negative offset turns into a very large one, -1 into 4294967295, so it counts as a place
    // past the end and not as one before the start.
    byte_seek(&r, static_cast<size_t>(static_cast<uint32_t>(mine_offset)));
  }
  // The order matters: the mine is read only after a good header, and the header's references are
  // checked only against a mine that was read. Any failure clears both the mine and the game data.
  if (header < 0 || mine_read(&r) < 0 || check_header_references() < 0) {
    mine_reset();
    game_data_reset();
    return LEVEL_MINE_REFUSED;
  }
  byte_seek(&r, static_cast<size_t>(static_cast<uint32_t>(game_data_offset)));
  // read_game_data has already cleared its own tables here, while the mine stays loaded; the
  // separate result code tells the caller so. An older version's result of 1 passes as success.
  if (read_game_data(&r) < 0) return LEVEL_GAME_DATA_REFUSED;
  ambient_sound_flags_set();
  return LEVEL_READ_OK;
}

// Finds the mine through the header's offset without loading the level, and stores none of the
// header's values. Gives -1 when the file cannot be read, is too short or has a negative offset.
int level_file_segment_count(const char* filename) {
  std::vector<uint8_t> bytes;
  if (!cfile_read_all(filename, &bytes)) return -1;
  byte_reader r = byte_reader_over(bytes);
  byte_skip(&r, 8);  // signature, version
  const int32_t mine_offset = byte_read_s32(&r);
  if (!byte_reader_ok(&r) || mine_offset < 0) return -1;
  byte_seek(&r, static_cast<size_t>(mine_offset));
  return mine_segment_count(&r, filename);
}
