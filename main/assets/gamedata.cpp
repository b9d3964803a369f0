// The game-data file and its tables.
#include "main/assets/gamedata.h"

#include <cstring>

#include "main/assets/polymodel.h"
#include "main/assets/sounddata.h"
#include "main/assets/weaponinfo.h"
#include "support/error.h"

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
int Dying_model_nums[MAX_POLYGON_MODELS];
int Dead_model_nums[MAX_POLYGON_MODELS];
int Num_gauge_bitmaps;
bitmap_ref Gauge_bitmaps[MAX_GAUGE_BITMAPS];
bitmap_ref Gauge_bitmaps_hires[MAX_GAUGE_BITMAPS];
int Num_object_bitmaps;
bitmap_ref Object_bitmaps[MAX_OBJ_BITMAPS];
int16_t Object_bitmap_ptrs[MAX_OBJ_BITMAPS];
ship_info Player_ship_info;
ship_info* const Player_ship = &Player_ship_info;
int Num_cockpits;
bitmap_ref Cockpit_bitmaps[MAX_COCKPIT_BITMAPS];
int First_multi_bitmap;
int Num_reactor_types;
reactor_info Reactor_info[MAX_REACTOR_TYPES];
int Marker_model = -1;
int Exit_model = -1;
int Destroyed_exit_model = -1;

namespace {

const char* Ham_name = "";

// A count of the file, checked against the table it fills.
int read_count(cfile* fp, int capacity, const char* table) {
  int32_t n = cfile_read_int(fp);
  if (n < 0 || n > capacity)
    error_fatal("Game data <%s>: %d entries for %s, which holds %d", Ham_name, n, table, capacity);
  return n;
}

uint8_t read_u8(cfile* fp) { return static_cast<uint8_t>(cfile_read_byte(fp)); }
bitmap_ref read_ref(cfile* fp) { return static_cast<bitmap_ref>(cfile_read_short(fp)); }

void read_vclip(vclip* vc, cfile* fp) {
  vc->play_time = cfile_read_fix(fp);
  vc->num_frames = cfile_read_int(fp);
  vc->frame_time = cfile_read_fix(fp);
  vc->flags = cfile_read_int(fp);
  vc->sound = cfile_read_short(fp);
  for (bitmap_ref& f : vc->frames) f = read_ref(fp);
  vc->light = cfile_read_fix(fp);
}

void read_robot(robot_info* r, cfile* fp) {
  r->model_num = cfile_read_int(fp);
  for (vector& v : r->gun_points) cfile_read_vector(&v, fp);
  for (uint8_t& g : r->gun_submodels) g = read_u8(fp);
  r->exp1_vclip = cfile_read_short(fp);
  r->exp1_sound = cfile_read_short(fp);
  r->exp2_vclip = cfile_read_short(fp);
  r->exp2_sound = cfile_read_short(fp);
  r->weapon_type = cfile_read_byte(fp);
  r->weapon_type2 = read_u8(fp);
  r->n_guns = cfile_read_byte(fp);
  r->contains_id = cfile_read_byte(fp);
  r->contains_count = cfile_read_byte(fp);
  r->contains_prob = cfile_read_byte(fp);
  r->contains_type = cfile_read_byte(fp);
  r->kamikaze = cfile_read_byte(fp);
  r->score_value = cfile_read_short(fp);
  r->badass = cfile_read_byte(fp);
  r->energy_drain = cfile_read_byte(fp);
  r->lighting = cfile_read_fix(fp);
  r->strength = cfile_read_fix(fp);
  r->mass = cfile_read_fix(fp);
  r->drag = cfile_read_fix(fp);
  for (fix& v : r->field_of_view) v = cfile_read_fix(fp);
  for (fix& v : r->firing_wait) v = cfile_read_fix(fp);
  for (fix& v : r->firing_wait2) v = cfile_read_fix(fp);
  for (fix& v : r->turn_time) v = cfile_read_fix(fp);
  for (fix& v : r->max_speed) v = cfile_read_fix(fp);
  for (fix& v : r->circle_distance) v = cfile_read_fix(fp);
  for (int8_t& v : r->rapidfire_count) v = cfile_read_byte(fp);
  for (int8_t& v : r->evade_speed) v = cfile_read_byte(fp);
  r->cloak_type = cfile_read_byte(fp);
  r->attack_type = cfile_read_byte(fp);
  r->see_sound = read_u8(fp);
  r->attack_sound = read_u8(fp);
  r->claw_sound = read_u8(fp);
  r->taunt_sound = read_u8(fp);
  r->boss_flag = cfile_read_byte(fp);
  r->companion = cfile_read_byte(fp);
  r->smart_blobs = cfile_read_byte(fp);
  r->energy_blobs = cfile_read_byte(fp);
  r->thief = cfile_read_byte(fp);
  r->pursuit = cfile_read_byte(fp);
  r->lightcast = cfile_read_byte(fp);
  r->death_roll = cfile_read_byte(fp);
  r->flags = read_u8(fp);
  for (uint8_t& b : r->reserved) b = read_u8(fp);
  r->deathroll_sound = read_u8(fp);
  r->glow = read_u8(fp);
  r->behavior = read_u8(fp);
  r->aim = read_u8(fp);
  for (auto& group : r->anim_states)
    for (joint_list& j : group) {
      j.n_joints = cfile_read_short(fp);
      j.offset = cfile_read_short(fp);
    }
  r->reserved2 = cfile_read_int(fp);
}

[[noreturn]] void bad(const char* table, int index, const char* what) {
  error_fatal("Game data <%s>: %s %d %s", Ham_name, table, index, what);
}

void check_ref(const char* table, int index, int ref) {
  if (ref < 0 || ref >= Piggy_bitmap_count)
    bad(table, index, "names a bitmap the archive does not hold");
}
void check_index(const char* table, int index, int value, int count, const char* what) {
  if (value != -1 && (value < 0 || value >= count)) bad(table, index, what);
}

}  // namespace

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
  std::memset(Sound_map, SOUND_MAP_NONE, sizeof Sound_map);
  std::memset(Alt_sound_map, SOUND_MAP_NONE, sizeof Alt_sound_map);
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
    for (int16_t& f : w.frames) f = cfile_read_short(fp);
    w.open_sound = cfile_read_short(fp);
    w.close_sound = cfile_read_short(fp);
    w.flags = cfile_read_short(fp);
    if (cfile_read(w.filename, 13, 1, fp) != 1)
      error_fatal("Game data <%s> is cut short", Ham_name);
    w.filename[12] = '\0';
    w.reserved = read_u8(fp);
  }

  Num_robot_types = read_count(fp, MAX_ROBOT_TYPES, "Robot_info");
  for (int i = 0; i < Num_robot_types; i++) read_robot(&Robot_info[i], fp);

  Num_robot_joints = read_count(fp, MAX_ROBOT_JOINTS, "Robot_joints");
  for (int i = 0; i < Num_robot_joints; i++) {
    robot_joint& j = Robot_joints[i];
    j.jointnum = cfile_read_short(fp);
    cfile_read_angles(&j.pose, fp);
  }

  Num_weapon_types = read_count(fp, MAX_WEAPON_TYPES, "Weapon_info");
  weapon_records_read(Weapon_info, Num_weapon_types, fp, Piggy_ham_version);

  Num_powerup_types = read_count(fp, MAX_POWERUP_TYPES, "Powerup_info");
  for (int i = 0; i < Num_powerup_types; i++) {
    powerup_info& p = Powerup_info[i];
    p.vclip = cfile_read_int(fp);
    p.hit_sound = cfile_read_int(fp);
    p.size = cfile_read_fix(fp);
    p.light = cfile_read_fix(fp);
  }

  polymodel_free_all();
  Num_polygon_models = read_count(fp, MAX_POLYGON_MODELS, "Polygon_model_table");
  for (int i = 0; i < Num_polygon_models; i++) {
    polymodel_read_header(&Polygon_model_table[i], fp);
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
  if (Piggy_ham_version < 3) {
    Exit_model = cfile_read_int(fp);
    Destroyed_exit_model = cfile_read_int(fp);
  } else {
    Exit_model = Destroyed_exit_model = Num_polygon_models;
  }
}

void gamedata_check_tables() {
  for (int i = 0; i < NumTextures; i++) {
    check_ref("Texture_bitmaps", i, Texture_bitmaps[i]);
    check_index("Texture_info", i, Texture_info[i].effect_clip, Num_effects,
                "names an effect clip that does not exist");
    check_index("Texture_info", i, Texture_info[i].destroyed_texture, NumTextures,
                "names a texture that does not exist");
  }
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
    if ((e.changing_wall_texture != -1 || e.changing_object_texture != -1) && e.vc.num_frames == 0)
      bad("Effect_clips", i, "animates with no frames");
  }
  for (int i = 0; i < Num_wall_anims; i++) {
    const wall_anim& w = Wall_animations[i];
    if (w.num_frames < 0 || w.num_frames > WALL_ANIM_MAX_FRAMES)
      bad("Wall_animations", i, "has a frame count outside 0..50");
    for (int f = 0; f < w.num_frames; f++)
      if (w.frames[f] < 0 || w.frames[f] >= NumTextures)
        bad("Wall_animations", i, "shows a texture that does not exist");
  }
  for (int i = 0; i < Num_polygon_models; i++) {
    const polygon_model& pm = Polygon_model_table[i];
    // Submodel streams and the parent tree were checked as the byte code was read.
    if (pm.first_texture + pm.n_textures > Num_object_bitmaps)
      bad("Polygon_model_table", i, "uses textures past Object_bitmap_ptrs");
    if (pm.simpler_model > Num_polygon_models)
      bad("Polygon_model_table", i, "names a simpler model that does not exist");
    check_index("Dying_model_nums", i, Dying_model_nums[i], Num_polygon_models,
                "names a model that does not exist");
    check_index("Dead_model_nums", i, Dead_model_nums[i], Num_polygon_models,
                "names a model that does not exist");
  }
  for (int i = 0; i < Num_robot_types; i++) {
    const robot_info& r = Robot_info[i];
    if (r.model_num < 0 || r.model_num >= Num_polygon_models)
      bad("Robot_info", i, "names a model that does not exist");
    int subs = Polygon_model_table[r.model_num].n_models;
    if (r.n_guns < 0 || r.n_guns > MAX_GUNS) bad("Robot_info", i, "has a gun count outside 0..8");
    for (int g = 0; g < r.n_guns; g++)
      if (r.gun_submodels[g] >= subs)
        bad("Robot_info", i, "has a gun on a submodel its model lacks");
    check_index("Robot_info", i, r.exp1_vclip, Num_vclips,
                "names an explosion clip that does not exist");
    check_index("Robot_info", i, r.exp2_vclip, Num_vclips,
                "names an explosion clip that does not exist");
    check_index("Robot_info", i, r.weapon_type, Num_weapon_types,
                "fires a weapon that does not exist");
    if (r.weapon_type2 != 255 && r.weapon_type2 >= Num_weapon_types)
      bad("Robot_info", i, "fires a weapon that does not exist");
    for (const auto& group : r.anim_states)
      for (const joint_list& j : group) {
        if (j.n_joints < 0 || j.offset < 0 || j.offset + j.n_joints > Num_robot_joints)
          bad("Robot_info", i, "has joint poses outside Robot_joints");
        for (int k = 0; k < j.n_joints; k++) {
          int sub = Robot_joints[j.offset + k].jointnum;
          if (sub < 0 || sub >= subs)
            bad("Robot_joints", j.offset + k, "turns a submodel its robot's model lacks");
        }
      }
  }
  for (int i = 0; i < Num_weapon_types; i++) {
    const weapon_info& w = Weapon_info[i];
    if (w.render_type == 2)
      check_index("Weapon_info", i, w.model, Num_polygon_models,
                  "names a model that does not exist");
    check_index("Weapon_info", i, w.inner_model, Num_polygon_models,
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
  for (int i = 0; i < Num_object_bitmaps; i++) {
    check_ref("Object_bitmaps", i, Object_bitmaps[i]);
    if (Object_bitmap_ptrs[i] < 0 || Object_bitmap_ptrs[i] >= Num_object_bitmaps)
      bad("Object_bitmap_ptrs", i, "names an object bitmap that does not exist");
  }
  if (Player_ship->model_num < 0 || Player_ship->model_num >= Num_polygon_models)
    bad("Player_ship", 0, "names a model that does not exist");
  check_index("Player_ship", 0, Player_ship->expl_vclip, Num_vclips,
              "names a clip that does not exist");
  for (int i = 0; i < Num_cockpits; i++) check_ref("Cockpit_bitmaps", i, Cockpit_bitmaps[i]);
  for (int i = 0; i < Num_reactor_types; i++) {
    if (Reactor_info[i].model_num < 0 || Reactor_info[i].model_num >= Num_polygon_models)
      bad("Reactor_info", i, "names a model that does not exist");
    if (Reactor_info[i].n_guns < 0 || Reactor_info[i].n_guns > MAX_REACTOR_GUNS)
      bad("Reactor_info", i, "has a gun count outside 0..8");
  }
  check_index("Marker_model", 0, Marker_model, Num_polygon_models,
              "names a model that does not exist");
}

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
  if (std::memcmp(&sig, "HAM!", 4) != 0) error_fatal("Cannot open ham file %s\n", Ham_name);
  Piggy_ham_version = cfile_read_int(fp);
  int32_t sound_offset = 0;
  if (Piggy_ham_version < 3) sound_offset = cfile_read_int(fp);
  gamedata_read_tables(fp);
  for (uint16_t& s : Piggy_bitmap_substitutes) {
    s = static_cast<uint16_t>(cfile_read_short(fp));
    if (s >= MAX_BITMAP_FILES)
      error_fatal("Game data <%s>: bitmap substitution %d is out of range", Ham_name, s);
  }
  gamedata_check_tables();
  if (Piggy_ham_version < 3) {
    if (cfile_seek(fp, sound_offset, 0) != 0)
      error_fatal("Game data <%s>: its sound section lies past the file", Ham_name);
    piggy_read_sound_section(fp, Ham_name);
  }
  cfile_close(fp);
  return 1;
}

void gamedata_init() {
  polymodel_table_init();
  if (!piggy_startup()) error_fatal("Cannot open pig and/or ham file");
  piggy_load_sound_data();
}
