// The object table, its free list and the per-segment object lists.
#include "main/mine/object.h"

#include <cstdarg>

#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/mine/gameseg.h"
#include "main/mine/segment.h"
#include "support/console.h"

object Object_table[MAX_OBJECTS];
int16_t Object_free_list[MAX_OBJECTS];
int Objects_in_use;
int Highest_object_index;
int Next_object_signature = 1;
int Debris_object_count;
object* const Local_player_object = &Object_table[0];
object* Viewer_object = &Object_table[0];

namespace {

constexpr int WEAPON_ID_PLACED_MINE = WEAPON_ID_PROXIMITY_BOMB;

fix model_radius(int model) {
  return model >= 0 && model < MAX_POLYGON_MODELS ? Polygon_model_table[model].rad : 0;
}

}  // namespace

void object_log(int level, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

void player_object_reset_ship() {
  object* obj = Local_player_object;
  movement_physics* pi = &obj->mtype.phys_info;
  pi->velocity = pi->thrust = pi->rotvel = pi->rotthrust = vector{0, 0, 0};
  pi->brakes = 0;
  pi->turnroll = 0;
  pi->mass = Player_ship->mass;
  pi->drag = Player_ship->drag;
  pi->flags |= PHYSICS_FLAG_TURN_ROLL | PHYSICS_FLAG_LEVELLING | PHYSICS_FLAG_WIGGLE |
               PHYSICS_FLAG_USES_THRUST;
  obj->render_type = RENDER_TYPE_MODEL;
  obj->rtype.pobj_info.model_num = Player_ship->model_num;
  obj->rtype.pobj_info.subobj_flags = 0;
  obj->rtype.pobj_info.tmap_override = -1;
  for (angles& a : obj->rtype.pobj_info.anim_angles) a = angles{0, 0, 0};
  obj->flags = 0;
}

void player_object_init() {
  object* obj = Local_player_object;
  obj->type = OBJECT_TYPE_PLAYER;
  obj->id = 0;
  obj->signature = 0;
  obj->size = model_radius(Player_ship->model_num);
  obj->control_type = CONTROL_TYPE_SLEW;
  obj->movement_type = MOVEMENT_TYPE_PHYSICS;
  obj->lifeleft = OBJECT_LIFE_IMMORTAL;
  obj->attached_obj = -1;
  player_object_reset_ship();
}

void object_free_slot(int objnum) {
  Object_free_list[--Objects_in_use] = static_cast<int16_t>(objnum);
  if (objnum == Highest_object_index) {
    while (Highest_object_index > 0 && Object_table[Highest_object_index].type == OBJECT_TYPE_NONE)
      Highest_object_index--;
  }
}

// The reading and purging of levels need no more of deletion than this: the
// viewer falls back to the ship, the slot goes back to the free list.
void object_delete(int objnum) {
  object* obj = &Object_table[objnum];
  if (obj == Viewer_object) Viewer_object = Local_player_object;
  if (obj->type == OBJECT_TYPE_DEBRIS) Debris_object_count--;
  if (obj->segnum != -1) object_unlink_from_segment(objnum);
  obj->type = OBJECT_TYPE_NONE;
  obj->signature = -1;
  obj->segnum = -1;
  object_free_slot(objnum);
}

void objects_rebuild_free_list() {
  int count = MAX_OBJECTS;
  Highest_object_index = -1;
  for (int i = MAX_OBJECTS - 1; i >= 0; i--) {
    if (Object_table[i].type == OBJECT_TYPE_NONE) {
      Object_free_list[--count] = static_cast<int16_t>(i);
    } else if (i > Highest_object_index) {
      Highest_object_index = i;
    }
  }
  Objects_in_use = count;
}

void objects_reset_from(int n) {
  for (int i = n; i < MAX_OBJECTS; i++) {
    Object_free_list[i] = static_cast<int16_t>(i);
    Object_table[i].type = OBJECT_TYPE_NONE;
    Object_table[i].segnum = -1;
  }
  Objects_in_use = n;
  Highest_object_index = n - 1;
  Debris_object_count = 0;
}

void object_link_to_segment(int objnum, int segnum) {
  object* obj = &Object_table[objnum];
  segment* seg = &Segment_table[segnum];
  obj->segnum = static_cast<int16_t>(segnum);
  obj->next = static_cast<int16_t>(seg->objects);
  obj->prev = -1;
  seg->objects = objnum;
  if (obj->next != -1) Object_table[obj->next].prev = static_cast<int16_t>(objnum);
  // Slot 0 is never its own neighbour.
  if (Object_table[0].next == 0) Object_table[0].next = -1;
  if (Object_table[0].prev == 0) Object_table[0].prev = -1;
}

void object_unlink_from_segment(int objnum) {
  object* obj = &Object_table[objnum];
  if (obj->prev == -1)
    Segment_table[obj->segnum].objects = obj->next;
  else
    Object_table[obj->prev].next = obj->next;
  if (obj->next != -1) Object_table[obj->next].prev = obj->prev;
  obj->segnum = -1;
}

void object_relink(int objnum, int segnum) {
  object_unlink_from_segment(objnum);
  object_link_to_segment(objnum, segnum);
}

int object_find_segment(const object* obj) { return find_point_segment(&obj->pos, obj->segnum); }

int object_update_segment(object* obj) {
  int segnum = object_find_segment(obj);
  if (segnum == -1) return 0;
  if (segnum != obj->segnum) object_relink(object_number(obj), segnum);
  return 1;
}

void fix_object_segs() {
  for (int i = 0; i <= Highest_object_index; i++) {
    object* obj = &Object_table[i];
    if (obj->type == OBJECT_TYPE_NONE) continue;
    if (!object_update_segment(obj)) {
      object_log(1, "Cannot find segment for object %d in fix_object_segs()\n", i);
      segment_center_point(&obj->pos, &Segment_table[obj->segnum]);
    }
  }
}

void objects_clear_transient(int clear_mines) {
  for (int i = 0; i <= Highest_object_index; i++) {
    object* obj = &Object_table[i];
    if (obj->type == OBJECT_TYPE_NONE) continue;
    bool transient = obj->type == OBJECT_TYPE_FIREBALL || obj->type == OBJECT_TYPE_DEBRIS ||
                     (obj->flags & OBJECT_FLAG_EXPLODING);
    if (obj->type == OBJECT_TYPE_WEAPON &&
        !(obj->id < MAX_WEAPON_TYPES && (Weapon_info[obj->id].flags & WEAPON_FLAG_KEEP))) {
      bool mine = obj->id == WEAPON_ID_PLACED_MINE || obj->id == WEAPON_ID_SMART_MINE;
      if (!mine || clear_mines) transient = true;
    }
    if (transient) object_delete(i);
  }
}
