#pragma once
// The game-data file (".ham") and its tables: wall textures, video clips,
// effect clips, wall animations, robot types and joints, powerups, gauges,
// object bitmaps, the player's ship, cockpits and reactor types. The weapon
// types are in main/assets/weaponinfo.h, the models in
// main/assets/polymodel.h and the sound maps in main/assets/sounddata.h. The
// tables are read once at start-up.
#include <cstdint>

#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "support/bytes.h"
#include "support/cfile.h"
#include "support/vecmat.h"

inline constexpr int MAX_TEXTURES = 1200;
inline constexpr int MAX_VCLIPS = 110;
inline constexpr int MAX_EFFECTS = 110;
inline constexpr int MAX_WALL_ANIMS = 60;
inline constexpr int MAX_ROBOT_TYPES = 85;
inline constexpr int MAX_ROBOT_JOINTS = 1600;
inline constexpr int MAX_POWERUP_TYPES = 50;
inline constexpr int MAX_GAUGE_BITMAPS = 100;
inline constexpr int MAX_OBJ_BITMAPS = 610;
inline constexpr int MAX_COCKPIT_BITMAPS = 8;
inline constexpr int MAX_REACTOR_TYPES = 7;
inline constexpr int VCLIP_MAX_FRAMES = 30;
inline constexpr int WALL_ANIM_MAX_FRAMES = 50;
inline constexpr int MAX_GUNS = 8;
inline constexpr int N_ANIM_STATES = 5;
inline constexpr int MAX_REACTOR_GUNS = 8;
inline constexpr int HAM_VERSION = 3;
inline constexpr int ROBOT_INFO_RECORD_SIZE = 480;
inline constexpr int ROBOT_JOINT_RECORD_SIZE = 8;

// A mission's extra tables (main/assets/extratables.h) are appended after
// these base sets, whatever the game-data file holds. Slots between the
// file's own records and a base hold no record.
inline constexpr int BASE_WEAPON_TYPES = WEAPON_FIRST_EXTRA;
inline constexpr int BASE_ROBOT_TYPES = 66;
inline constexpr int BASE_ROBOT_JOINTS = 1145;
inline constexpr int BASE_POLYGON_MODELS = 166;
inline constexpr int BASE_OBJ_BITMAPS = 422;
inline constexpr int BASE_OBJ_BITMAP_PTRS = 502;

// texture_info flags.
inline constexpr uint8_t TEXTURE_VOLATILE = 0x01;
inline constexpr uint8_t TEXTURE_WATER = 0x02;
inline constexpr uint8_t TEXTURE_FORCE_FIELD = 0x04;
// vclip flags.
inline constexpr int32_t VCLIP_FLAG_ROD = 0x01;
// effect_clip flags.
inline constexpr int32_t EFFECT_CRITICAL = 0x01;
inline constexpr int32_t EFFECT_ONE_SHOT = 0x02;
inline constexpr int32_t EFFECT_STOPPED = 0x04;

struct texture_info {
  uint8_t flags;
  uint8_t reserved[3];
  fix light;
  fix damage;
  int16_t effect_clip;        // -1 none
  int16_t destroyed_texture;  // -1 none
  int16_t slide_u;
  int16_t slide_v;
};

struct vclip {
  fix play_time;
  int32_t num_frames;
  fix frame_time;
  int32_t flags;
  int16_t sound;  // -1 none
  bitmap_ref frames[VCLIP_MAX_FRAMES];
  fix light;
};

struct effect_clip {
  vclip vc;
  fix time_left;
  int32_t frame_count;
  int16_t changing_wall_texture;    // -1 none
  int16_t changing_object_texture;  // -1 none
  int32_t flags;
  int32_t critical_clip;      // -1 none
  int32_t destroyed_texture;  // put on the side when a one-shot clip ends
  int32_t destroyed_vclip;
  int32_t destroyed_effect;
  fix destroyed_size;
  int32_t sound;
  int32_t segment;
  int32_t side;
};

struct wall_anim {
  fix play_time;
  int16_t num_frames;
  int16_t frames[WALL_ANIM_MAX_FRAMES];  // wall texture numbers
  int16_t open_sound;
  int16_t close_sound;
  int16_t flags;
  char filename[13];
  uint8_t reserved;
};

struct joint_list {
  int16_t n_joints;
  int16_t offset;  // into Robot_joints
};

struct robot_info {
  int32_t model_num;
  vector gun_points[MAX_GUNS];
  uint8_t gun_submodels[MAX_GUNS];
  int16_t exp1_vclip;
  int16_t exp1_sound;
  int16_t exp2_vclip;
  int16_t exp2_sound;
  int8_t weapon_type;
  uint8_t weapon_type2;  // 255 none
  int8_t n_guns;
  int8_t contains_id;
  int8_t contains_count;
  int8_t contains_prob;  // sixteenths
  int8_t contains_type;
  int8_t kamikaze;
  int16_t score_value;
  int8_t badass;
  int8_t energy_drain;
  fix lighting;
  fix strength;
  fix mass;
  fix drag;
  fix field_of_view[5];
  fix firing_wait[5];
  fix firing_wait2[5];
  fix turn_time[5];
  fix max_speed[5];
  fix circle_distance[5];
  int8_t rapidfire_count[5];
  int8_t evade_speed[5];
  int8_t cloak_type;
  int8_t attack_type;
  uint8_t see_sound;
  uint8_t attack_sound;
  uint8_t claw_sound;
  uint8_t taunt_sound;
  int8_t boss_flag;
  int8_t companion;
  int8_t smart_blobs;
  int8_t energy_blobs;
  int8_t thief;
  int8_t pursuit;
  int8_t lightcast;
  int8_t death_roll;
  uint8_t flags;
  uint8_t reserved[3];
  uint8_t deathroll_sound;
  uint8_t glow;
  uint8_t behavior;
  uint8_t aim;
  joint_list anim_states[MAX_GUNS + 1][N_ANIM_STATES];
  int32_t reserved2;
};

struct robot_joint {
  int16_t jointnum;  // submodel
  angles pose;       // pitch, bank, heading
};

struct powerup_info {
  int32_t vclip;
  int32_t hit_sound;
  fix size;
  fix light;
};

struct ship_info {
  int32_t model_num;
  int32_t expl_vclip;
  fix mass;
  fix drag;
  fix max_thrust;
  fix reverse_thrust;
  fix brakes;
  fix wiggle;
  fix max_rotthrust;
  vector gun_points[MAX_GUNS];
};

struct reactor_info {
  int32_t model_num;
  int32_t n_guns;
  vector gun_points[MAX_REACTOR_GUNS];
  vector gun_dirs[MAX_REACTOR_GUNS];
};

extern int Piggy_ham_version;

extern int NumTextures;
extern bitmap_ref Texture_bitmaps[MAX_TEXTURES];
extern texture_info Texture_info[MAX_TEXTURES];
extern int Num_vclips;
extern vclip Video_clips[MAX_VCLIPS];
extern int Num_effects;
extern effect_clip Effect_clips[MAX_EFFECTS];
extern int Num_wall_anims;
extern wall_anim Wall_animations[MAX_WALL_ANIMS];
extern int Num_robot_types;
extern robot_info Robot_info[MAX_ROBOT_TYPES];
extern int Num_robot_joints;
extern robot_joint Robot_joints[MAX_ROBOT_JOINTS];
extern int Num_powerup_types;
extern powerup_info Powerup_info[MAX_POWERUP_TYPES];
extern int Dying_model_nums[];  // per polygon model, -1 none
extern int Dead_model_nums[];
extern int Num_gauge_bitmaps;
extern bitmap_ref Gauge_bitmaps[MAX_GAUGE_BITMAPS];
extern bitmap_ref Gauge_bitmaps_hires[MAX_GAUGE_BITMAPS];
extern int Num_object_bitmaps;
extern bitmap_ref Object_bitmaps[MAX_OBJ_BITMAPS];
extern int16_t Object_bitmap_ptrs[MAX_OBJ_BITMAPS];
extern ship_info Player_ship_info;
extern ship_info* const Player_ship;
extern int Num_cockpits;
extern bitmap_ref Cockpit_bitmaps[MAX_COCKPIT_BITMAPS];
extern int First_multi_bitmap;
extern int Num_reactor_types;
extern reactor_info Reactor_info[MAX_REACTOR_TYPES];
extern int Marker_model;
// The counts of the game-data file itself, and the object bitmaps and
// pointers a mission's extra tables put after BASE_OBJ_BITMAPS and
// BASE_OBJ_BITMAP_PTRS (their count, Num_object_bitmaps, is the file's).
struct gamedata_file_counts {
  int weapons, robots, joints, models;
};
extern gamedata_file_counts Gamedata_file_counts;
extern int Num_extra_object_bitmaps;
extern int Num_extra_object_bitmap_ptrs;
// Set while a mission's extra tables are in (the slots between the file's
// records and the base sets then hold none).
extern int Gamedata_extra_tables_loaded;
extern int Exit_model;
extern int Destroyed_exit_model;

// Start-up of the asset store: the model table, the archives and game-data
// file (fatal "Cannot open pig and/or ham file" when they fail), the sounds.
void gamedata_init();
// Reads the game-data file; 0 when it is missing, else 1.
int piggy_read_ham();
// Reads the tables in file order from the open game-data file; every count
// is checked against its table, and the cross references are checked once
// the tables are in.
void gamedata_read_tables(cfile* fp);
// The cross-reference checks of the tables (bitmaps, clips, textures,
// joints, guns, models, object bitmaps); fatal naming the table, the index
// and the file (the game-data file's name when none is given).
void gamedata_check_tables(const char* filename = nullptr);
// Whether a number names a record of its table: below the table's count
// and either one of the game-data file's records or past the base set.
int gamedata_weapon_defined(int id);
int gamedata_robot_type_defined(int id);
int gamedata_joint_defined(int index);
int gamedata_model_defined(int model_num);
int gamedata_object_bitmap_defined(int index);
int gamedata_object_bitmap_ptr_defined(int index);
// One record of the game-data layout from the reader (short reads set its
// flag).
void robot_info_read(robot_info* r, byte_reader* br);
void robot_joint_read(robot_joint* j, byte_reader* br);
void ship_info_read(ship_info* ship, cfile* fp);
