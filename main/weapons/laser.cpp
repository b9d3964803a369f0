// Weapon objects and the player's firing.
#include "main/weapons/laser.h"

#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/mine/fvi.h"
#include "main/mine/objdraw.h"
#include "platform/timer.h"

muzzle_flash Muzzle_flashes[MAX_MUZZLE_FLASHES];
int Muzzle_flash_index;
object* Guided_missile_objects[MAX_PLAYERS];
int32_t Guided_missile_signatures[MAX_PLAYERS];
object* Missile_viewer;
fix Last_primary_fire_time;

void Laser_render(object* obj) {
  // Draws the weapon's bitmap as a billboard when its type has one.
  if (obj->id < MAX_WEAPON_TYPES && Weapon_info[obj->id].render_type == WEAPON_RENDER_BLOB)
    object_draw_billboard(obj, Weapon_info[obj->id].bitmap);
}

void muzzle_flash_add(int segnum, const vector* pos) {
  muzzle_flash& f = Muzzle_flashes[Muzzle_flash_index];
  f.create_time = timer_get_fix_seconds();
  f.segnum = static_cast<int16_t>(segnum);
  f.pos = *pos;
  Muzzle_flash_index = (Muzzle_flash_index + 1) % MAX_MUZZLE_FLASHES;
}

int weapon_collision_exempt(int, int) { return 0; }
void weapon_object_frame(object*) {}

// Creates nothing: the weapon objects are not built.
int weapon_create(const vector*, const vector*, int, int, int, int) { return -1; }

int weapon_create_checked(const vector* direction, const vector* gun_pos, int parent, int weapon_id,
                          int make_sound) {
  const object& p = Object_table[parent];
  fvi_request q{&p.pos,
                gun_pos,
                p.segnum,
                0,
                static_cast<int16_t>(parent),
                nullptr,
                FVI_FLAG_CHECK_OBJECTS | FVI_FLAG_PASS_TRANSPARENT_WALLS};
  fvi_result r;
  if (fvi_find_intersection(&q, &r) != FVI_HIT_NONE || r.hit_segment == -1) return -1;
  if (weapon_id < 0 || weapon_id >= MAX_WEAPON_TYPES) weapon_id = 0;
  const weapon_info& w = Weapon_info[weapon_id];
  const int n = object_create(OBJECT_TYPE_WEAPON, static_cast<uint8_t>(weapon_id), r.hit_segment,
                              gun_pos, nullptr, w.bitmap_size, CONTROL_TYPE_WEAPON,
                              MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_WEAPON);
  if (n == -1) return -1;
  object& o = Object_table[n];
  o.ctype.laser_info.parent_type = p.type;
  o.ctype.laser_info.parent_num = static_cast<int16_t>(parent);
  o.ctype.laser_info.parent_signature = p.signature;
  o.mtype.phys_info.mass = w.mass;
  o.mtype.phys_info.drag = w.drag;
  o.lifeleft = w.lifetime;
  vector dir = *direction;
  vector_to_matrix(&o.orient, &dir, nullptr, nullptr);
  vec_copy_scale(&o.mtype.phys_info.velocity, &dir, w.speed[Skill_level]);
  (void)make_sound;
  return n;
}

int objects_in_line_of_sight(const object* a, const object* b, int fvi_flags) {
  fvi_request q{};
  q.p0 = &a->pos;
  q.p1 = &b->pos;
  q.start_segment = a->segnum;
  q.radius = 0x10;
  q.own_object = static_cast<int16_t>(object_number(a));
  q.ignore_list = nullptr;
  q.flags = fvi_flags;
  fvi_result hit;
  return fvi_find_intersection(&q, &hit) == FVI_HIT_NONE;
}
int player_primary_fire_frame() { return 0; }
void omega_charge_update() {}
void guided_missile_detach(int) {}
