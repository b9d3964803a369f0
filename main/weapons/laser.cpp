// Weapon objects and the player's firing.
#include "main/weapons/laser.h"

#include "main/assets/weaponinfo.h"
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
