#pragma once
// Weapon types and their reader. The weapon id of a weapon object is the
// index of its record in Weapon_info; the records come from the game-data
// file (ids 0..) and a mission's extra tables (from id 62).
#include <cstdint>

#include "support/bytes.h"
#include "support/cfile.h"
#include "support/fix.h"

inline constexpr int MAX_WEAPON_TYPES = 70;
inline constexpr int WEAPON_RECORD_SIZE = 125;     // data version 3 and later
inline constexpr int WEAPON_RECORD_SIZE_V2 = 118;  // before data version 3
inline constexpr int WEAPON_FIRST_EXTRA = 62;      // first id of a mission's extra weapons
inline constexpr int MAX_EXTRA_WEAPON_TYPES = MAX_WEAPON_TYPES - WEAPON_FIRST_EXTRA;
inline constexpr int NUM_SKILL_LEVELS = 5;

// WEAPON_RENDER_TYPE.
inline constexpr int8_t WEAPON_RENDER_NONE = -1;
inline constexpr int8_t WEAPON_RENDER_HIDDEN = 0;
inline constexpr int8_t WEAPON_RENDER_BLOB = 1;
inline constexpr int8_t WEAPON_RENDER_MODEL = 2;
inline constexpr int8_t WEAPON_RENDER_CLIP = 3;

// Weapon ids with fixed roles. Laser levels 0-3 fire ids 0-3, levels 4 and
// 5 the super lasers 30 and 31.
inline constexpr int WEAPON_ID_LASER = 0;
inline constexpr int WEAPON_ID_CONCUSSION_MISSILE = 8;
inline constexpr int WEAPON_ID_FLARE = 9;
inline constexpr int WEAPON_ID_VULCAN = 11;
inline constexpr int WEAPON_ID_SPREADER = 12;
inline constexpr int WEAPON_ID_PLASMA = 13;
inline constexpr int WEAPON_ID_CHARGE_CANNON = 14;
inline constexpr int WEAPON_ID_HOMING_MISSILE = 15;
inline constexpr int WEAPON_ID_PROXIMITY_BOMB = 16;
inline constexpr int WEAPON_ID_SMART_MISSILE = 17;
inline constexpr int WEAPON_ID_MEGA_MISSILE = 18;
inline constexpr int WEAPON_ID_SMART_BLOB = 19;
inline constexpr int WEAPON_ID_ROBOT_SMART_BLOB = 29;
inline constexpr int WEAPON_ID_SUPER_LASER = 30;
inline constexpr int WEAPON_ID_RAIL = 32;
inline constexpr int WEAPON_ID_HELIX = 33;
inline constexpr int WEAPON_ID_EMBER = 34;
inline constexpr int WEAPON_ID_OMEGA = 35;
inline constexpr int WEAPON_ID_FLASH_MISSILE = 36;
inline constexpr int WEAPON_ID_GUIDED_MISSILE = 37;
inline constexpr int WEAPON_ID_SMART_MINE = 38;
inline constexpr int WEAPON_ID_MERCURY_MISSILE = 39;
inline constexpr int WEAPON_ID_SHAKER = 40;
inline constexpr int WEAPON_ID_SMART_MINE_BLOB = 47;
inline constexpr int WEAPON_ID_ROBOT_SMART_MINE_BLOB = 49;
// A mine placed in the level file, and the one a fleeing robot drops.
inline constexpr int WEAPON_ID_LEVEL_MINE = 51;
inline constexpr int WEAPON_ID_ROBOT_SMART_MINE = 53;
inline constexpr int WEAPON_ID_SHAKER_CHILD = 54;
inline constexpr int WEAPON_ID_ROBOT_SHAKER = 58;

// Bit 0 of the flags: kept when the level's transient objects are cleared.
inline constexpr uint8_t WEAPON_FLAG_KEEP = 0x01;

struct weapon_info {
  int8_t render_type;
  uint8_t persistent;
  int16_t model;
  int16_t inner_model;
  int8_t flash_clip;
  int8_t hit_object_clip;
  int16_t fire_sound;
  int8_t hit_wall_clip;
  uint8_t shots_per_fire;
  int16_t hit_object_sound;
  int8_t ammo_per_volley;
  int8_t weapon_clip;
  int16_t hit_wall_sound;
  uint8_t destructible;
  uint8_t matter;
  uint8_t bounce;
  uint8_t homing;
  uint8_t speed_variance;
  uint8_t flags;
  uint8_t flash_strength;
  uint8_t trail_size;
  int8_t child;
  fix energy_per_volley;
  fix reload_time;
  fix multiplayer_damage_scale;
  uint16_t bitmap;  // bitmap_ref
  fix bitmap_size;
  fix muzzle_flash_size;
  fix hit_explosion_size;
  fix strength[NUM_SKILL_LEVELS];
  fix speed[NUM_SKILL_LEVELS];
  fix mass;
  fix drag;
  fix thrust;
  fix length_to_width;
  fix light;
  fix lifetime;
  fix blast_radius;
  uint16_t picture;           // bitmap_ref
  uint16_t picture_high_res;  // bitmap_ref
};

extern weapon_info Weapon_info[MAX_WEAPON_TYPES];
extern int Num_weapon_types;

// One record of data_version's layout from the reader (short reads set
// its flag); id is the record's weapon id, which gives the defaults of the
// fields older versions lack.
void weapon_record_read(weapon_info* w, byte_reader* r, int id, int data_version);
// Reads count records field by field from the file's position into
// records[0 .. count-1]. Before data version 3 the records lack the child,
// the multiplayer damage scale and the high-resolution picture, which get
// their defaults. A short read is fatal. Returns count.
int weapon_records_read(weapon_info* records, int count, cfile* fp, int data_version);
