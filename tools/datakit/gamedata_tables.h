// The content tables of the game-data file, one table per kind, so that a
// designer changes a weapon, a robot or a texture in one line.
#pragma once
#include <string>
#include <vector>

#include "models.h"

namespace kit {

struct TextureDef {
  const char* bitmap;
  int flags;
  double light, damage;
  int effect, destroyed, slide_u, slide_v;
};
struct ClipDef {
  const char* frames;
  int count;
  double play_time;
  int flags, sound;
  double light;  // frames "name" -> name#0..count-1
};
struct EffectDef {
  const char* frames;
  int count;
  double play_time;
  int texture, object_bitmap, flags, critical;
  const char* destroyed_bitmap;
  int destroyed_clip, destroyed_effect;
  double destroyed_size;
  int sound;
};
struct DoorDef {
  const char* frames;
  double play_time;
  int open_sound, close_sound, flags;
  const char* file;
};
struct WeaponDef {
  int id;
  const char* what;
  int render;
  const char* look;  // blob bitmap, clip number (as text) or model name
  int flash_clip, hit_object_clip, hit_wall_clip, fire_sound, hit_object_sound, hit_wall_sound;
  int shots, ammo, matter, bounce, homing, destructible, persistent, child, flags;
  double energy, reload, strength, speed, mass, drag, thrust, light, lifetime, blast_radius, size;
  int picture_slot;  // weapon-box picture: 0..9 primary, 10..19 secondary, -1 none
};
struct RobotDef {
  const char* name;
  const char* model;
  int weapon, weapon2, contains_id, contains_count, contains_prob, contains_type, kamikaze, score,
      badass, drain;
  double strength, mass, drag, fov, fire_wait, turn_time, max_speed, circle;
  int rapidfire, evade, cloak, attack, see_sound, attack_sound, claw_sound;
  int boss, companion, thief, pursuit, lightcast, death_roll, behaviour, aim;
  int exp1_clip, exp1_sound, exp2_clip, exp2_sound;  // first (hit) and second (death) explosion
};
// What a model turns into: while it breaks up (its submodels fly off as
// debris) and once destroyed (the wreck that stays); null for none.
struct ModelFateDef {
  const char* model;
  const char* dying;
  const char* dead;
};
struct PowerupDef {
  int clip;
  int sound;
  double size, light;
};

extern const std::vector<TextureDef> Textures;
extern const std::vector<ClipDef> Clips;
extern const std::vector<EffectDef> Effects;
extern const std::vector<DoorDef> Doors;
extern const std::vector<WeaponDef> Weapons;
extern const std::vector<RobotDef> Robots;
extern const std::vector<PowerupDef> Powerups;
extern const std::vector<ModelFateDef> Model_fates;
// The wall texture that shows a bitmap ("door01#2"); ends the kit when none does.
int texture_number(const std::string& bitmap);
// The wall textures of a wall animation's frames, first to last.
std::vector<int> wall_anim_frames(const DoorDef& d);

// Low-memory substitutions: bitmap name -> the bitmap loaded in its place.
extern const std::vector<std::pair<const char*, const char*>> Substitutes;

// Records of the game-data layout, shared by the game-data file and a
// mission's extra and replacement tables. A robot's joint poses are
// appended to joints, the first of which lies at joint_base in the game's
// table; a weapon that is a model names one of models().
struct KitJoint {
  int sub, p, b, h;
};
void robot_record(Bytes& o, const RobotDef& r, int model_num, const BuiltModel& m,
                  std::vector<KitJoint>& joints, int joint_base);
void weapon_record(Bytes& o, const WeaponDef& w);
// The object bitmaps (bitmap names), object bitmap pointers and each
// model's first pointer of the game-data file.
struct ObjectBitmapTables {
  std::vector<std::string> bitmaps;
  std::vector<int> ptrs, first_texture;
};
ObjectBitmapTables object_bitmap_tables();

}  // namespace kit
