// The game-data file and its tables.
#include "main/assets/gamedata.h"

#include <cstring>

#include "main/assets/polymodel.h"
#include "main/assets/sounddata.h"
#include "main/assets/weaponinfo.h"
#include "support/error.h"

// Loads the game-data file into global tables and then checks that the numbers linking one table
// to another point at real records. piggy_read_ham opens the file, reads its signature and
// version, and hands the stream to gamedata_read_tables, which fills the tables strictly in file
// order, so a read added, dropped or moved shifts everything after it. gamedata_check_tables runs
// once all tables are in, because records may refer to tables that come later. Bad data ends in
// error_fatal, not in an error code. The gamedata_*_defined functions tell real records from empty
// slots once a mission's extra tables are loaded.
int Piggy_ham_version;

int NumTextures;
bitmap_ref Texture_bitmaps[MAX_TEXTURES];
texture_info Texture_info[MAX_TEXTURES];
int Num_vclips;
vclip Video_clips[MAX_VCLIPS];
int Num_effects;
effect_clip Effect_clips[MAX_EFFECTS];
int Num_wall_anims;
wall_anim Wall_animations[MAX_WALL_ANIMS];
int Num_robot_types;
robot_info Robot_info[MAX_ROBOT_TYPES];
int Num_robot_joints;
robot_joint Robot_joints[MAX_ROBOT_JOINTS];
int Num_powerup_types;
powerup_info Powerup_info[MAX_POWERUP_TYPES];
// Runs parallel to Polygon_model_table: entry i belongs to model i, and so does the same entry of
// Dead_model_nums.
int Dying_model_nums[MAX_POLYGON_MODELS];
int Dead_model_nums[MAX_POLYGON_MODELS];
int Num_gauge_bitmaps;
bitmap_ref Gauge_bitmaps[MAX_GAUGE_BITMAPS];
// Shares its count and indices with Gauge_bitmaps, so entry i of both tables is the same gauge.
bitmap_ref Gauge_bitmaps_hires[MAX_GAUGE_BITMAPS];
int Num_object_bitmaps;
bitmap_ref Object_bitmaps[MAX_OBJ_BITMAPS];
// A level of indirection for model textures: a model's first_texture indexes this table, and the
// value found there indexes Object_bitmaps. A model with first_texture 10 and n_textures 3 uses
// slots 10, 11 and 12.
int16_t Object_bitmap_ptrs[MAX_OBJ_BITMAPS];
ship_info Player_ship_info;
ship_info* const Player_ship = &Player_ship_info;
int Num_cockpits;
bitmap_ref Cockpit_bitmaps[MAX_COCKPIT_BITMAPS];
int First_multi_bitmap;
int Num_reactor_types;
reactor_info Reactor_info[MAX_REACTOR_TYPES];
// -1 stands for no model, and gamedata_check_tables accepts it here.
int Marker_model = -1;
int Exit_model = -1;
int Destroyed_exit_model = -1;
// Keeps the file's own record counts apart from the Num_ totals, so that defined_in can still tell
// where the file's records end.
gamedata_file_counts Gamedata_file_counts;
int Num_extra_object_bitmaps;
int Gamedata_extra_tables_loaded;
int Num_extra_object_bitmap_ptrs;

namespace {

// Used only in error messages. It holds the caller's pointer and no copy, so a name given to
// gamedata_check_tables has to outlive any later message.
const char* Ham_name = "";

// A count of the file, checked against the table it fills.
int read_count(cfile* fp, int capacity, const char* table) {
  int32_t n = cfile_read_int(fp);
  // Stops before a single record is stored, so loops that run up to the returned count stay inside
  // their arrays. A count equal to the capacity is allowed.
  if (n < 0 || n > capacity)
    error_fatal("Game data <%s>: %d entries for %s, which holds %d", Ham_name, n, table, capacity);
  return n;
}

uint8_t read_u8(cfile* fp) { return static_cast<uint8_t>(cfile_read_byte(fp)); }
bitmap_ref read_ref(cfile* fp) { return static_cast<bitmap_ref>(cfile_read_short(fp)); }

// One record of `size` bytes read whole, then field by field.
template <typename F>
void read_record(cfile* fp, int size, F fields) {
  // Sized for the largest record read this way, the robot record; a joint record uses 8 of its
  // bytes. A bigger record type needs a bigger buffer, or the size test below ends the load.
  uint8_t raw[ROBOT_INFO_RECORD_SIZE];
  // The size test comes first, so an oversized record is never read into the buffer.
  if (size > static_cast<int>(sizeof raw) || cfile_read(raw, 1, size, fp) != size)
    error_fatal("Game data <%s> is cut short", Ham_name);
  byte_reader r = byte_reader_over(raw, static_cast<size_t>(size));
  // The callback must take its fields in file order. The file has already moved on by the full
  // size, so a callback that reads too little does not disturb the next record.
  fields(&r);
}

// Also reads the clip embedded at the start of each effect record, so a change here alters the
// layout of both tables.
void read_vclip(vclip* vc, cfile* fp) {
  vc->play_time = cfile_read_fix(fp);
  vc->num_frames = cfile_read_int(fp);
  vc->frame_time = cfile_read_fix(fp);
  vc->flags = cfile_read_int(fp);
  vc->sound = cfile_read_short(fp);
  // The file stores all 30 frame slots whatever num_frames says, so each one must be read to reach
  // the light value. The unused slots are not checked later.
  for (bitmap_ref& f : vc->frames) f = read_ref(fp);
  vc->light = cfile_read_fix(fp);
}

// Never returns, which lets the checks use a value as an index right after testing it.
[[noreturn]] void bad(const char* table, int index, const char* what) {
  error_fatal("Game data <%s>: %s %d %s", Ham_name, table, index, what);
}

// Unlike check_index, this has no -1 for none: a reference must lie in 0..Piggy_bitmap_count-1.
// The archive's bitmap count must therefore be set before the checks run.
void check_ref(const char* table, int index, int ref) {
  if (ref < 0 || ref >= Piggy_bitmap_count)
    bad(table, index, "names a bitmap the archive does not hold");
}
// Accepts -1 as none. With a count of 110, the values -1 and 0..109 pass, while -2 and 110 are
// fatal.
void check_index(const char* table, int index, int value, int count, const char* what) {
  if (value != -1 && (value < 0 || value >= count)) bad(table, index, what);
}
// The same for a table with a mission's records past its base set.
void check_defined(const char* table, int index, int value, int (*defined)(int), const char* what) {
  if (value != -1 && !defined(value)) bad(table, index, what);
}

// Slots between the file's records and a base hold none only while a
// mission's extra tables are in.
int defined_in(int i, int file_count, int base, int count) {
  return i >= 0 && i < count && (!Gamedata_extra_tables_loaded || i < file_count || i >= base);
}

}  // namespace

// The statements follow the record's byte layout and add up to ROBOT_INFO_RECORD_SIZE: 296 bytes
// up to aim, 180 of joint lists and 4 reserved make 480. Keep the order and widths when editing,
// even for fields nothing seems to use.
void robot_info_read(robot_info* r, byte_reader* br) {
  r->model_num = byte_read_s32(br);
  for (vector& v : r->gun_points) byte_read_vector(br, &v);
  for (uint8_t& g : r->gun_submodels) g = byte_read_u8(br);
  r->exp1_vclip = byte_read_s16(br);
  r->exp1_sound = byte_read_s16(br);
  r->exp2_vclip = byte_read_s16(br);
  r->exp2_sound = byte_read_s16(br);
  r->weapon_type = byte_read_s8(br);
  r->weapon_type2 = byte_read_u8(br);
  r->n_guns = byte_read_s8(br);
  r->contains_id = byte_read_s8(br);
  r->contains_count = byte_read_s8(br);
  r->contains_prob = byte_read_s8(br);
  r->contains_type = byte_read_s8(br);
  r->kamikaze = byte_read_s8(br);
  r->score_value = byte_read_s16(br);
  r->badass = byte_read_s8(br);
  r->energy_drain = byte_read_s8(br);
  r->lighting = byte_read_fix(br);
  r->strength = byte_read_fix(br);
  r->mass = byte_read_fix(br);
  r->drag = byte_read_fix(br);
  // Each five-entry array is stored whole before the next begins. These six arrays take 6 * 5 * 4
  // = 120 bytes.
  for (fix& v : r->field_of_view) v = byte_read_fix(br);
  for (fix& v : r->firing_wait) v = byte_read_fix(br);
  for (fix& v : r->firing_wait2) v = byte_read_fix(br);
  for (fix& v : r->turn_time) v = byte_read_fix(br);
  for (fix& v : r->max_speed) v = byte_read_fix(br);
  for (fix& v : r->circle_distance) v = byte_read_fix(br);
  for (int8_t& v : r->rapidfire_count) v = byte_read_s8(br);
  for (int8_t& v : r->evade_speed) v = byte_read_s8(br);
  r->cloak_type = byte_read_s8(br);
  r->attack_type = byte_read_s8(br);
  r->see_sound = byte_read_u8(br);
  r->attack_sound = byte_read_u8(br);
  r->claw_sound = byte_read_u8(br);
  r->taunt_sound = byte_read_u8(br);
  r->boss_flag = byte_read_s8(br);
  r->companion = byte_read_s8(br);
  r->smart_blobs = byte_read_s8(br);
  r->energy_blobs = byte_read_s8(br);
  r->thief = byte_read_s8(br);
  r->pursuit = byte_read_s8(br);
  r->lightcast = byte_read_s8(br);
  r->death_roll = byte_read_s8(br);
  r->flags = byte_read_u8(br);
  // Read only to keep the reader in step with the layout.
  for (uint8_t& b : r->reserved) b = byte_read_u8(br);
  r->deathroll_sound = byte_read_u8(br);
  r->glow = byte_read_u8(br);
  r->behavior = byte_read_u8(br);
  r->aim = byte_read_u8(br);
  // MAX_GUNS + 1 = 9 groups of 5 states, each a pair of 16-bit numbers, give 9 * 5 * 4 = 180
  // bytes. The states of one group lie next to each other.
  for (auto& group : r->anim_states)
    for (joint_list& j : group) {
      j.n_joints = byte_read_s16(br);
      j.offset = byte_read_s16(br);
    }
  r->reserved2 = byte_read_s32(br);
}

// Takes 2 bytes for the submodel number and 6 for the three angles, which makes
// ROBOT_JOINT_RECORD_SIZE.
void robot_joint_read(robot_joint* j, byte_reader* br) {
  j->jointnum = byte_read_s16(br);
  byte_read_angles(br, &j->pose);
}

// Reads straight from the file, without the record buffer: nine 4-byte values and eight gun
// points, 36 + 96 = 132 bytes.
void ship_info_read(ship_info* ship, cfile* fp) {
  ship->model_num = cfile_read_int(fp);
  ship->expl_vclip = cfile_read_int(fp);
  ship->mass = cfile_read_fix(fp);
  ship->drag = cfile_read_fix(fp);
  ship->max_thrust = cfile_read_fix(fp);
  ship->reverse_thrust = cfile_read_fix(fp);
  ship->brakes = cfile_read_fix(fp);
  ship->wiggle = cfile_read_fix(fp);
  ship->max_rotthrust = cfile_read_fix(fp);
  for (vector& v : ship->gun_points) cfile_read_vector(&v, fp);
}

void gamedata_read_tables(cfile* fp) {
  NumTextures = read_count(fp, MAX_TEXTURES, "Texture_info");
  // The bitmap references of all textures come first in the file, followed by all the info
  // records, hence two loops over one count.
  for (int i = 0; i < NumTextures; i++) Texture_bitmaps[i] = read_ref(fp);
  for (int i = 0; i < NumTextures; i++) {
    texture_info& t = Texture_info[i];
    t.flags = read_u8(fp);
    for (uint8_t& b : t.reserved) b = read_u8(fp);
    t.light = cfile_read_fix(fp);
    t.damage = cfile_read_fix(fp);
    t.effect_clip = cfile_read_short(fp);
    t.destroyed_texture = cfile_read_short(fp);
    t.slide_u = cfile_read_short(fp);
    t.slide_v = cfile_read_short(fp);
  }

  int n = read_count(fp, MAX_GAME_SOUNDS, "Sound_map");
  // Both maps are cleared in full because the file may hold fewer than MAX_GAME_SOUNDS entries;
  // the slots past n then read as having no sound.
  std::memset(Sound_map, SOUND_MAP_NONE, sizeof Sound_map);
  std::memset(Alt_sound_map, SOUND_MAP_NONE, sizeof Alt_sound_map);
  // One count serves both maps, which are stored one after the other with a byte per sound.
  if (cfile_read(Sound_map, 1, n, fp) != n || cfile_read(Alt_sound_map, 1, n, fp) != n)
    error_fatal("Game data <%s> is cut short", Ham_name);

  Num_vclips = read_count(fp, MAX_VCLIPS, "Video_clips");
  for (int i = 0; i < Num_vclips; i++) read_vclip(&Video_clips[i], fp);

  Num_effects = read_count(fp, MAX_EFFECTS, "Effect_clips");
  for (int i = 0; i < Num_effects; i++) {
    effect_clip& e = Effect_clips[i];
    read_vclip(&e.vc, fp);
    e.time_left = cfile_read_fix(fp);
    e.frame_count = cfile_read_int(fp);
    e.changing_wall_texture = cfile_read_short(fp);
    e.changing_object_texture = cfile_read_short(fp);
    e.flags = cfile_read_int(fp);
    e.critical_clip = cfile_read_int(fp);
    e.destroyed_texture = cfile_read_int(fp);
    e.destroyed_vclip = cfile_read_int(fp);
    e.destroyed_effect = cfile_read_int(fp);
    e.destroyed_size = cfile_read_fix(fp);
    e.sound = cfile_read_int(fp);
    e.segment = cfile_read_int(fp);
    e.side = cfile_read_int(fp);
  }

  Num_wall_anims = read_count(fp, MAX_WALL_ANIMS, "Wall_animations");
  for (int i = 0; i < Num_wall_anims; i++) {
    wall_anim& w = Wall_animations[i];
    w.play_time = cfile_read_fix(fp);
    w.num_frames = cfile_read_short(fp);
    // All 50 frame slots are stored, whatever num_frames says.
    for (int16_t& f : w.frames) f = cfile_read_short(fp);
    w.open_sound = cfile_read_short(fp);
    w.close_sound = cfile_read_short(fp);
    w.flags = cfile_read_short(fp);
    if (cfile_read(w.filename, 13, 1, fp) != 1)
      error_fatal("Game data <%s> is cut short", Ham_name);
    // Ends the 13-byte name even when the file fills every byte of it.
    w.filename[12] = '\0';
    w.reserved = read_u8(fp);
  }

  Num_robot_types = read_count(fp, MAX_ROBOT_TYPES, "Robot_info");
  for (int i = 0; i < Num_robot_types; i++)
    read_record(fp, ROBOT_INFO_RECORD_SIZE,
                [i](byte_reader* r) { robot_info_read(&Robot_info[i], r); });

  Num_robot_joints = read_count(fp, MAX_ROBOT_JOINTS, "Robot_joints");
  for (int i = 0; i < Num_robot_joints; i++)
    read_record(fp, ROBOT_JOINT_RECORD_SIZE,
                [i](byte_reader* r) { robot_joint_read(&Robot_joints[i], r); });

  Num_weapon_types = read_count(fp, MAX_WEAPON_TYPES, "Weapon_info");
  // The weapon layout depends on the version, so Piggy_ham_version has to be set before this
  // function is called.
  weapon_records_read(Weapon_info, Num_weapon_types, fp, Piggy_ham_version);

  Num_powerup_types = read_count(fp, MAX_POWERUP_TYPES, "Powerup_info");
  for (int i = 0; i < Num_powerup_types; i++) {
    powerup_info& p = Powerup_info[i];
    p.vclip = cfile_read_int(fp);
    p.hit_sound = cfile_read_int(fp);
    p.size = cfile_read_fix(fp);
    p.light = cfile_read_fix(fp);
  }

  // Releases the models of an earlier load before their table entries are overwritten by new
  // headers.
  polymodel_free_all();
  Num_polygon_models = read_count(fp, MAX_POLYGON_MODELS, "Polygon_model_table");
  for (int i = 0; i < Num_polygon_models; i++) {
    // The file holds the headers of all models first and then the data of all models, so the two
    // loops cannot be merged.
    polymodel_read_header(&Polygon_model_table[i], fp);
    // Tested before any model data is read, since later code uses the submodel count as a limit.
    if (Polygon_model_table[i].n_models < 1 || Polygon_model_table[i].n_models > MAX_SUBMODELS)
      bad("Polygon_model_table", i, "has a submodel count outside 1..10");
  }
  for (int i = 0; i < Num_polygon_models; i++) polymodel_read_data(&Polygon_model_table[i], fp);
  for (int i = 0; i < Num_polygon_models; i++) Dying_model_nums[i] = cfile_read_int(fp);
  for (int i = 0; i < Num_polygon_models; i++) Dead_model_nums[i] = cfile_read_int(fp);

  Num_gauge_bitmaps = read_count(fp, MAX_GAUGE_BITMAPS, "Gauge_bitmaps");
  for (int i = 0; i < Num_gauge_bitmaps; i++) Gauge_bitmaps[i] = read_ref(fp);
  for (int i = 0; i < Num_gauge_bitmaps; i++) Gauge_bitmaps_hires[i] = read_ref(fp);

  Num_object_bitmaps = read_count(fp, MAX_OBJ_BITMAPS, "Object_bitmaps");
  for (int i = 0; i < Num_object_bitmaps; i++) Object_bitmaps[i] = read_ref(fp);
  for (int i = 0; i < Num_object_bitmaps; i++) Object_bitmap_ptrs[i] = cfile_read_short(fp);

  ship_info_read(&Player_ship_info, fp);

  Num_cockpits = read_count(fp, MAX_COCKPIT_BITMAPS, "Cockpit_bitmaps");
  for (int i = 0; i < Num_cockpits; i++) Cockpit_bitmaps[i] = read_ref(fp);

  // A single value, not a table, and therefore without a count in front of it.
  First_multi_bitmap = cfile_read_int(fp);

  Num_reactor_types = read_count(fp, MAX_REACTOR_TYPES, "Reactor_info");
  for (int i = 0; i < Num_reactor_types; i++) {
    reactor_info& r = Reactor_info[i];
    r.model_num = cfile_read_int(fp);
    r.n_guns = cfile_read_int(fp);
    for (vector& v : r.gun_points) cfile_read_vector(&v, fp);
    for (vector& v : r.gun_dirs) cfile_read_vector(&v, fp);
  }

  Marker_model = cfile_read_int(fp);
  // Taken while the totals still describe the file alone. Together with the resets below, this
  // makes a fresh load forget any extra tables that were in before.
  Gamedata_file_counts = {Num_weapon_types, Num_robot_types, Num_robot_joints, Num_polygon_models};
  Num_extra_object_bitmaps = Num_extra_object_bitmap_ptrs = 0;
  Gamedata_extra_tables_loaded = 0;
  // Files before version 3 end their tables with the two exit model numbers. Reading them from a
  // newer file would swallow the start of the substitution table that follows.
  if (Piggy_ham_version < 3) {
    Exit_model = cfile_read_int(fp);
    Destroyed_exit_model = cfile_read_int(fp);
  } else {
    // Both point at the first slot after the file's models: with 150 models, numbered 0..149, they
    // become 150.
    Exit_model = Destroyed_exit_model = Num_polygon_models;
  }
}

int gamedata_weapon_defined(int id) {
  return defined_in(id, Gamedata_file_counts.weapons, BASE_WEAPON_TYPES, Num_weapon_types);
}
int gamedata_robot_type_defined(int id) {
  return defined_in(id, Gamedata_file_counts.robots, BASE_ROBOT_TYPES, Num_robot_types);
}
int gamedata_joint_defined(int index) {
  return defined_in(index, Gamedata_file_counts.joints, BASE_ROBOT_JOINTS, Num_robot_joints);
}
int gamedata_model_defined(int model_num) {
  // Models past the mission's (the exit tunnel's) follow without a gap.
  return defined_in(model_num, Gamedata_file_counts.models, BASE_POLYGON_MODELS,
                    Num_polygon_models);
}
// Does not use defined_in, because Num_object_bitmaps stays the file's own count and the extras
// are counted separately from their base. With 2 extras, 422 and 423 are defined as well as the
// file's range.
int gamedata_object_bitmap_defined(int index) {
  return (index >= 0 && index < Num_object_bitmaps) ||
         (index >= BASE_OBJ_BITMAPS && index < BASE_OBJ_BITMAPS + Num_extra_object_bitmaps);
}
// Same rule as for the bitmaps but with the pointer table's own base, 502, and its own extra
// count.
int gamedata_object_bitmap_ptr_defined(int index) {
  return (index >= 0 && index < Num_object_bitmaps) ||
         (index >= BASE_OBJ_BITMAP_PTRS &&
          index < BASE_OBJ_BITMAP_PTRS + Num_extra_object_bitmap_ptrs);
}

void gamedata_check_tables(const char* filename) {
  // Without a name, messages keep naming the file set last.
  if (filename) Ham_name = filename;
  for (int i = 0; i < NumTextures; i++) {
    check_ref("Texture_bitmaps", i, Texture_bitmaps[i]);
    check_index("Texture_info", i, Texture_info[i].effect_clip, Num_effects,
                "names an effect clip that does not exist");
    check_index("Texture_info", i, Texture_info[i].destroyed_texture, NumTextures,
                "names a texture that does not exist");
  }
  // The frame count is tested before the loop that uses it, which keeps the loop inside the
  // 30-entry frame array.
  auto check_clip = [](const char* table, int i, const vclip& vc) {
    if (vc.num_frames < 0 || vc.num_frames > VCLIP_MAX_FRAMES)
      bad(table, i, "has a frame count outside 0..30");
    for (int f = 0; f < vc.num_frames; f++) check_ref(table, i, vc.frames[f]);
  };
  for (int i = 0; i < Num_vclips; i++) check_clip("Video_clips", i, Video_clips[i]);
  for (int i = 0; i < Num_effects; i++) {
    const effect_clip& e = Effect_clips[i];
    check_clip("Effect_clips", i, e.vc);
    check_index("Effect_clips", i, e.changing_wall_texture, NumTextures,
                "animates a texture that does not exist");
    check_index("Effect_clips", i, e.changing_object_texture, Num_object_bitmaps,
                "animates an object bitmap that does not exist");
    check_index("Effect_clips", i, e.critical_clip, Num_effects,
                "names a critical clip that does not exist");
    check_index("Effect_clips", i, e.destroyed_texture, NumTextures,
                "names a destroyed texture that does not exist");
    check_index("Effect_clips", i, e.destroyed_vclip, Num_vclips,
                "names a video clip that does not exist");
    check_index("Effect_clips", i, e.destroyed_effect, Num_effects,
                "names an effect clip that does not exist");
    // An effect that drives a wall texture or an object bitmap needs at least one frame to show;
    // an effect that drives neither may have none.
    if ((e.changing_wall_texture != -1 || e.changing_object_texture != -1) && e.vc.num_frames == 0)
      bad("Effect_clips", i, "animates with no frames");
  }
  for (int i = 0; i < Num_wall_anims; i++) {
    const wall_anim& w = Wall_animations[i];
    if (w.num_frames < 0 || w.num_frames > WALL_ANIM_MAX_FRAMES)
      bad("Wall_animations", i, "has a frame count outside 0..50");
    // Only the frames in use are tested, and -1 is not accepted among them.
    for (int f = 0; f < w.num_frames; f++)
      if (w.frames[f] < 0 || w.frames[f] >= NumTextures)
        bad("Wall_animations", i, "shows a texture that does not exist");
  }
  for (int i = 0; i < Num_polygon_models; i++) {
    // Slots in the gap before a mission's models hold no record, so their contents must not be
    // judged. The robot and weapon loops skip their gaps in the same way.
    if (!gamedata_model_defined(i)) continue;
    const polygon_model& pm = Polygon_model_table[i];
    // Submodel streams and the parent tree were checked as the byte code was read.
    if (pm.n_textures > 0 &&
        (!gamedata_object_bitmap_ptr_defined(pm.first_texture) ||
         !gamedata_object_bitmap_ptr_defined(pm.first_texture + pm.n_textures - 1)))
      bad("Polygon_model_table", i, "uses textures past Object_bitmap_ptrs");
    // Stored as the model number plus one, with 0 for none: a value of 5 names model 4.
    if (pm.simpler_model && !gamedata_model_defined(pm.simpler_model - 1))
      bad("Polygon_model_table", i, "names a simpler model that does not exist");
    check_defined("Dying_model_nums", i, Dying_model_nums[i], gamedata_model_defined,
                  "names a model that does not exist");
    check_defined("Dead_model_nums", i, Dead_model_nums[i], gamedata_model_defined,
                  "names a model that does not exist");
  }
  for (int i = 0; i < Num_robot_types; i++) {
    if (!gamedata_robot_type_defined(i)) continue;
    const robot_info& r = Robot_info[i];
    // A robot must have a model, so -1 is refused here. The test has to come before the next step,
    // which uses the number as an index.
    if (!gamedata_model_defined(r.model_num))
      bad("Robot_info", i, "names a model that does not exist");
    int subs = Polygon_model_table[r.model_num].n_models;
    if (r.n_guns < 0 || r.n_guns > MAX_GUNS) bad("Robot_info", i, "has a gun count outside 0..8");
    // Looks only at the guns in use; the remaining gun_submodels entries may hold anything.
    for (int g = 0; g < r.n_guns; g++)
      if (r.gun_submodels[g] >= subs)
        bad("Robot_info", i, "has a gun on a submodel its model lacks");
    check_index("Robot_info", i, r.exp1_vclip, Num_vclips,
                "names an explosion clip that does not exist");
    check_index("Robot_info", i, r.exp2_vclip, Num_vclips,
                "names an explosion clip that does not exist");
    check_defined("Robot_info", i, r.weapon_type, gamedata_weapon_defined,
                  "fires a weapon that does not exist");
    // This field is unsigned, so none is 255 here and not the -1 of weapon_type.
    if (r.weapon_type2 != 255 && !gamedata_weapon_defined(r.weapon_type2))
      bad("Robot_info", i, "fires a weapon that does not exist");
    for (const auto& group : r.anim_states)
      for (const joint_list& j : group) {
        // An empty list passes with any offset from 0 up. Otherwise the first and last joint must
        // be defined and lie on the same side of BASE_ROBOT_JOINTS, as a run across it could cover
        // empty slots. An offset of 1140 with 10 joints ends at 1149 and is refused, since the
        // base is 1145.
        if (j.n_joints < 0 || j.offset < 0 ||
            (j.n_joints > 0 &&
             (!gamedata_joint_defined(j.offset) ||
              !gamedata_joint_defined(j.offset + j.n_joints - 1) ||
              (j.offset < BASE_ROBOT_JOINTS) != (j.offset + j.n_joints - 1 < BASE_ROBOT_JOINTS))))
          bad("Robot_info", i, "has joint poses outside Robot_joints");
        // Each pose must turn a submodel of this robot's own model, so a joint record shared by
        // two robots is tested against both models.
        for (int k = 0; k < j.n_joints; k++) {
          int sub = Robot_joints[j.offset + k].jointnum;
          if (sub < 0 || sub >= subs)
            bad("Robot_joints", j.offset + k, "turns a submodel its robot's model lacks");
        }
      }
  }
  for (int i = 0; i < Num_weapon_types; i++) {
    if (!gamedata_weapon_defined(i)) continue;
    const weapon_info& w = Weapon_info[i];
    // The model number is checked only for this render type; for others the field is left alone.
    if (w.render_type == 2)
      check_defined("Weapon_info", i, w.model, gamedata_model_defined,
                    "names a model that does not exist");
    check_defined("Weapon_info", i, w.inner_model, gamedata_model_defined,
                  "names a model that does not exist");
    check_index("Weapon_info", i, w.flash_clip, Num_vclips, "names a clip that does not exist");
    check_index("Weapon_info", i, w.hit_object_clip, Num_vclips,
                "names a clip that does not exist");
    check_index("Weapon_info", i, w.hit_wall_clip, Num_vclips, "names a clip that does not exist");
    check_index("Weapon_info", i, w.weapon_clip, Num_vclips, "names a clip that does not exist");
    check_index("Weapon_info", i, w.child, MAX_WEAPON_TYPES,
                "has a child weapon that does not exist");
    check_ref("Weapon_info", i, w.bitmap);
    check_ref("Weapon_info", i, w.picture);
    check_ref("Weapon_info", i, w.picture_high_res);
  }
  for (int i = 0; i < Num_powerup_types; i++)
    check_index("Powerup_info", i, Powerup_info[i].vclip, Num_vclips,
                "names a clip that does not exist");
  for (int i = 0; i < Num_gauge_bitmaps; i++) {
    check_ref("Gauge_bitmaps", i, Gauge_bitmaps[i]);
    check_ref("Gauge_bitmaps_hires", i, Gauge_bitmaps_hires[i]);
  }
  // Runs over the whole capacity and not up to Num_object_bitmaps, because a mission's entries
  // start at 422 and 502, beyond the file's count. The defined tests pick out the slots that hold
  // something.
  for (int i = 0; i < MAX_OBJ_BITMAPS; i++) {
    if (gamedata_object_bitmap_defined(i)) check_ref("Object_bitmaps", i, Object_bitmaps[i]);
    if (gamedata_object_bitmap_ptr_defined(i) &&
        !gamedata_object_bitmap_defined(Object_bitmap_ptrs[i]))
      bad("Object_bitmap_ptrs", i, "names an object bitmap that does not exist");
  }
  // The ship needs a real model, so -1 is fatal here, while its explosion clip below may be none.
  if (!gamedata_model_defined(Player_ship->model_num))
    bad("Player_ship", 0, "names a model that does not exist");
  check_index("Player_ship", 0, Player_ship->expl_vclip, Num_vclips,
              "names a clip that does not exist");
  for (int i = 0; i < Num_cockpits; i++) check_ref("Cockpit_bitmaps", i, Cockpit_bitmaps[i]);
  for (int i = 0; i < Num_reactor_types; i++) {
    if (!gamedata_model_defined(Reactor_info[i].model_num))
      bad("Reactor_info", i, "names a model that does not exist");
    if (Reactor_info[i].n_guns < 0 || Reactor_info[i].n_guns > MAX_REACTOR_GUNS)
      bad("Reactor_info", i, "has a gun count outside 0..8");
  }
  // Index 0 only fills the message, as there is a single marker model.
  check_defined("Marker_model", 0, Marker_model, gamedata_model_defined,
                "names a model that does not exist");
}

// Tries a second file name when the first cannot be opened. Ham_name is set before each attempt,
// so later messages name the file actually in use. A missing file is logged and gives 0, whereas a
// damaged one is fatal.
int piggy_read_ham() {
  Ham_name = "karvane2.ham";
  cfile* fp = cfile_open(Ham_name, "rb");
  if (!fp) {
    Ham_name = "v2udid.ham";
    fp = cfile_open(Ham_name, "rb");
  }
  if (!fp) {
    piggy_log("Game data file missing\n");
    return 0;
  }
  int32_t sig = cfile_read_int(fp);
  // Compares the integer's bytes in memory with the four characters, so the match depends on the
  // integer being held in the file's byte order.
  if (std::memcmp(&sig, "HAM!", 4) != 0) error_fatal("Cannot open ham file %s\n", Ham_name);
  Piggy_ham_version = cfile_read_int(fp);
  int32_t sound_offset = 0;
  // Older files carry one more header field, the position of their sound section. It must be
  // consumed before the tables, which start right after it.
  if (Piggy_ham_version < 3) sound_offset = cfile_read_int(fp);
  gamedata_read_tables(fp);
  for (uint16_t& s : Piggy_bitmap_substitutes) {
    // The cast turns a negative number into a large one, -1 into 65535, so only an upper limit is
    // tested.
    s = static_cast<uint16_t>(cfile_read_short(fp));
    if (s >= MAX_BITMAP_FILES)
      error_fatal("Game data <%s>: bitmap substitution %d is out of range", Ham_name, s);
  }
  // Comes after the tables are complete and before the stream moves to the sound section. No name
  // is passed, so Ham_name stays as set above.
  gamedata_check_tables();
  if (Piggy_ham_version < 3) {
    // The offset counts from the start of the file, so it does not matter where the table reads
    // stopped.
    if (cfile_seek(fp, sound_offset, 0) != 0)
      error_fatal("Game data <%s>: its sound section lies past the file", Ham_name);
    piggy_read_sound_section(fp, Ham_name);
  }
  cfile_close(fp);
  return 1;
}

// Call once at start-up. The model table is prepared before the archives are opened, and the
// sounds are loaded only after that has succeeded.
void gamedata_init() {
  polymodel_table_init();
  if (!piggy_startup()) error_fatal("Cannot open pig and/or ham file");
  piggy_load_sound_data();
}
