// The object table, its free list, the per-segment object lists and the
// attachment of explosions to their parents.
#include "main/mine/object.h"

#include <cstdarg>

#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/menus/demo.h"
#include "main/mine/gameseg.h"
#include "main/mine/segment.h"
#include "main/render/frame.h"
#include "main/weapons/collide.h"
#include "main/weapons/laser.h"
#include "support/console.h"

// Keeps objects in a fixed table and tracks each live one through slot numbers: a free list hands
// out slots, segments head doubly linked lists of the objects inside them, and parents head lists
// of attached explosions. object_create checks the place, takes a slot, fills it and links it;
// object_delete undoes the links before giving the slot back. Slot 0 is the local player and is
// set up by objects_init, not taken from the free list. The last part writes and reads an object
// as a fixed-size record, whose control and render types decide which union members it carries.
object Object_table[MAX_OBJECTS];
// Entries from Objects_in_use upwards are the free slots; those below it are leftovers. Allocation
// reads the entry at Objects_in_use and raises the count, freeing lowers the count and writes
// there.
int16_t Object_free_list[MAX_OBJECTS];
int Objects_in_use;
// Upper bound for scans of the table. Slots below it may be free, so a scan still has to test the
// type.
int Highest_object_index;
// Each created object takes the next number, so a slot number stored with a signature can be
// checked after the slot is reused. The local player has 0 and a deleted object -1.
int Next_object_signature = 1;
int Debris_object_count;
int Debris_object_limit = 15;
object* const Local_player_object = &Object_table[0];
object* Viewer_object = &Object_table[0];

namespace {

constexpr int WEAPON_ID_PLACED_MINE = WEAPON_ID_PROXIMITY_BOMB;

// An index outside the table gives radius 0 instead of a read past its end.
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

// The segment lists are emptied before the player is linked into segment 0, otherwise the new head
// would chain to an old slot. Objects_in_use starts at 1, so free-list entry 0, the player's slot,
// is not handed out.
void objects_init() {
  collision_table_init();
  for (int i = 0; i < MAX_OBJECTS; i++) {
    Object_free_list[i] = static_cast<int16_t>(i);
    Object_table[i].type = OBJECT_TYPE_NONE;
    Object_table[i].segnum = -1;
  }
  for (segment& seg : Segment_table) seg.objects = -1;
  Viewer_object = Local_player_object;
  player_object_init();
  object_link_to_segment(0, 0);
  Objects_in_use = 1;
  Highest_object_index = 0;
  Debris_object_count = 0;
}

// Stops the ship and gives it the model and physics of Player_ship, which must be loaded. Physics
// flags are added to those already set, while the object flags are cleared. Position, segment,
// shields and control type stay as they are.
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

// Tries to bring the number of used slots down to keep by flagging expendable objects. With 340
// slots used and keep at 300, 40 are wanted. Objects already flagged to die count as free, so
// repeated calls before they are deleted do not flag more than needed. Nothing is deleted here: a
// slot only returns to the free list through object_delete.
int objects_free_slots(int keep) {
  // Slots above the highest index are free without looking; the loop adds the holes below it.
  int already_free = MAX_OBJECTS - 1 - Highest_object_index;
  if (MAX_OBJECTS - already_free < keep) return 0;
  int16_t candidates[MAX_OBJECTS];
  int n = 0;
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& obj = Object_table[i];
    if (obj.flags & OBJECT_FLAG_SHOULD_DIE) {
      already_free++;
      if (MAX_OBJECTS - already_free < keep) return already_free;
    } else if (obj.type == OBJECT_TYPE_NONE) {
      already_free++;
      if (MAX_OBJECTS - already_free < keep) return 0;
    } else if (obj.type == OBJECT_TYPE_FIREBALL || obj.type == OBJECT_TYPE_WEAPON ||
               obj.type == OBJECT_TYPE_DEBRIS) {
      candidates[n++] = static_cast<int16_t>(i);
    }
  }
  int to_free = MAX_OBJECTS - keep - already_free;
  const int requested = to_free;
  if (to_free > n) {
    object_log(1, "Warning: Asked to free %i objects, but can only free %i.\n", to_free, n);
    to_free = n;
  }
  // Four passes, each over the first to_free candidates (to_free shrinking
  // as objects are flagged): debris, fireballs that delete nothing, flares,
  // other weapons.
  auto pass = [&](auto chosen, const char* line) {
    for (int i = 0; i < to_free; i++) {
      object& obj = Object_table[candidates[i]];
      if (!chosen(obj)) continue;
      to_free--;
      if (line) object_log(1, line, candidates[i]);
      obj.flags |= OBJECT_FLAG_SHOULD_DIE;
    }
    return to_free == 0;
  };
  if (pass([](const object& o) { return o.type == OBJECT_TYPE_DEBRIS; },
           "Freeing   DEBRIS object %3i\n"))
    return requested;
  if (pass(
          [](const object& o) {
            return o.type == OBJECT_TYPE_FIREBALL && o.ctype.expl_info.delete_objnum == -1;
          },
          "Freeing FIREBALL object %3i\n"))
    return requested;
  if (pass([](const object& o) { return o.type == OBJECT_TYPE_WEAPON && o.id == WEAPON_ID_FLARE; },
           nullptr))
    return requested;
  if (pass([](const object& o) { return o.type == OBJECT_TYPE_WEAPON && o.id != WEAPON_ID_FLARE; },
           "Freeing   WEAPON object %3i\n"))
    return requested;
  return requested - to_free;
}

// The purge only flags objects, so it does not make room for this call. A completely full table
// still gives -1, and callers must handle that.
int object_allocate_slot() {
  if (Objects_in_use > OBJECT_SLOTS_CROWDED) {
    int freed = objects_free_slots(OBJECT_SLOTS_KEEP);
    object_log(1, " *** Freed %i objects in frame %i\n", freed, Frames_rendered);
  }
  if (Objects_in_use >= MAX_OBJECTS) return -1;
  int objnum = Object_free_list[Objects_in_use++];
  if (objnum > Highest_object_index) Highest_object_index = objnum;
  return objnum;
}

// The type must already be OBJECT_TYPE_NONE, because the walk below looks for the next live object
// by type. If slot 5 was the highest and 3 and 4 are free, the index drops to 2. Freeing a slot
// twice would list it twice and give it to two objects.
void object_free_slot(int objnum) {
  Object_free_list[--Objects_in_use] = static_cast<int16_t>(objnum);
  if (objnum == Highest_object_index) {
    while (Highest_object_index > 0 && Object_table[Highest_object_index].type == OBJECT_TYPE_NONE)
      Highest_object_index--;
  }
}

// Returns the slot of the new object, or -1 for too much debris, a bad segment, a position outside
// the mine or a full table. The place is checked before a slot is taken, so those failures need no
// cleanup. A null orient gives the identity matrix. The model number is left for the caller to
// set, as marker_object_create does.
int object_create(uint8_t type, uint8_t id, int segnum, const vector* pos, const matrix* orient,
                  fix size, uint8_t control_type, uint8_t movement_type, uint8_t render_type) {
  if (type == OBJECT_TYPE_DEBRIS && Debris_object_count >= Debris_object_limit) return -1;
  if (segnum < 0 || segnum > Highest_segment_index) return -1;
  segment_masks masks;
  get_seg_masks(&masks, pos, segnum, 0);
  // A nonzero mask means the position is not inside the given segment, so the right one is
  // searched for from there.
  if (masks.center_mask != 0) {
    segnum = find_point_segment(pos, segnum);
    if (segnum == -1) return -1;
  }
  int objnum = object_allocate_slot();
  if (objnum == -1) return -1;

  object* obj = &Object_table[objnum];
  *obj = object{};
  obj->signature = Next_object_signature++;
  obj->type = type;
  obj->id = id;
  obj->last_pos = obj->pos = *pos;
  obj->size = size;
  obj->flags = 0;
  obj->orient = orient ? *orient : matrix{{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
  obj->control_type = control_type;
  obj->movement_type = movement_type;
  obj->render_type = render_type;
  obj->contains_type = -1;
  obj->lifeleft = OBJECT_LIFE_IMMORTAL;
  obj->attached_obj = -1;
  if (control_type == CONTROL_TYPE_POWERUP) obj->ctype.powerup_info.count = 1;
  // Zero is a valid texture number, so the cleared object would be drawn entirely in texture 0
  // without this.
  if (render_type == RENDER_TYPE_MODEL) obj->rtype.pobj_info.tmap_override = -1;
  obj->shields = OBJECT_INITIAL_SHIELDS;

  int found = find_point_segment(pos, segnum);
  // Cleared first because linking expects an object that is in no list; the link then sets the
  // segment. If the search finds nothing, the segment settled above is used.
  obj->segnum = -1;
  object_link_to_segment(objnum, found == -1 ? segnum : found);

  if (type == OBJECT_TYPE_WEAPON) {
    if (id < MAX_WEAPON_TYPES && Weapon_info[id].persistent)
      obj->mtype.phys_info.flags |= PHYSICS_FLAG_PERSISTENT;
    obj->ctype.laser_info.creation_time = GameTime;
    // Slot 0 is the player, so "nothing hit yet" has to be -1.
    obj->ctype.laser_info.last_hitobj = -1;
    obj->ctype.laser_info.multiplier = F1_0;
  }
  if (control_type == CONTROL_TYPE_POWERUP) obj->ctype.powerup_info.creation_time = GameTime;
  if (control_type == CONTROL_TYPE_EXPLOSION) {
    explosion_control* e = &obj->ctype.expl_info;
    e->attach_parent = e->prev_attach = e->next_attach = -1;
  }
  if (type == OBJECT_TYPE_DEBRIS) Debris_object_count++;
  return objnum;
}

namespace {

// The player whose guided missile this is: the id of its parent, only while
// that parent is still the same player object; -1 when none.
int guided_missile_owner(const object* missile) {
  const weapon_control& w = missile->ctype.laser_info;
  // The parent may have died and its slot gone to something else, hence the tests of use, type and
  // signature before its id is believed.
  if (!object_in_use(w.parent_num)) return -1;
  const object& parent = Object_table[w.parent_num];
  if (parent.type != OBJECT_TYPE_PLAYER || parent.signature != w.parent_signature) return -1;
  return parent.id < MAX_PLAYERS ? parent.id : -1;
}

}  // namespace

// Removes the object from everything that refers to it by slot, then frees the slot. A slot not in
// use is ignored, so a second delete does no harm. The guided missile is handled first, while the
// type, id and parent fields that identify its owner are still there.
void object_delete(int objnum) {
  if (!object_in_use(objnum)) return;
  object* obj = &Object_table[objnum];
  if (obj->type == OBJECT_TYPE_WEAPON && obj->id == WEAPON_ID_GUIDED_MISSILE) {
    int owner = guided_missile_owner(obj);
    if (owner != -1) {
      object_log(1, "Deleting a guided missile! Player %d\n\n", owner);
      if (owner != Player_num) {
        object_log(1, "deleting missile that belongs to %d (%s)!\n", owner,
                   Player_records[owner].callsign);
        Guided_missile_objects[owner] = nullptr;
      } else if (Demo_state == DEMO_STATE_RECORDING) {
        demo_record_guided_end();
      }
    }
  }
  // The view falls back to the player instead of following whatever object takes the slot next.
  if (obj == Viewer_object) Viewer_object = Local_player_object;
  // Both directions are cut: the object leaves its parent's list, and explosions attached to it
  // are released but stay alive. Links left behind would lead into a reused slot.
  if (obj->flags & OBJECT_FLAG_ATTACHED) object_detach(obj);
  if (obj->attached_obj != -1) object_detach_all(obj);
  if (obj->type == OBJECT_TYPE_DEBRIS) Debris_object_count--;
  if (obj->segnum != -1) object_unlink_from_segment(objnum);
  // The type has to be cleared before the slot is freed, since object_free_slot uses it to find
  // the new highest index.
  obj->type = OBJECT_TYPE_NONE;
  obj->signature = -1;
  obj->segnum = -1;
  object_free_slot(objnum);
}

// Derives the free list, count and highest index from the object types alone, for a table filled
// directly. Walking down fills the list from its end: with four slots and 0 and 2 in use, entries
// 3 and 2 become slots 3 and 1, the count ends at 2, and the next allocation takes slot 1. An
// empty table gives a highest index of -1.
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

// Frees slot n and everything above it in one go. Slots below n are taken to be in use. Segment
// and attachment lists are not touched, so links to the dropped slots must be cleared or rebuilt
// separately.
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

// Puts the object at the head of the segment's list; it must not be in another one. Linking 9 into
// a segment whose head is 7 gives head 9, 9.next = 7 and 7.prev = 9. Both numbers must be valid,
// as neither is checked.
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

// A prev of -1 marks the head, so the segment itself is changed in that case. The object's segnum
// must still name the segment that lists it. Its own next and prev keep their old values.
void object_unlink_from_segment(int objnum) {
  object* obj = &Object_table[objnum];
  if (obj->prev == -1)
    Segment_table[obj->segnum].objects = obj->next;
  else
    Object_table[obj->prev].next = obj->next;
  if (obj->next != -1) Object_table[obj->next].prev = obj->prev;
  obj->segnum = -1;
}

// Unlinking comes first because linking overwrites the next and prev that it needs.
void object_relink(int objnum, int segnum) {
  object_unlink_from_segment(objnum);
  object_link_to_segment(objnum, segnum);
}

int object_find_segment(const object* obj) { return find_point_segment(&obj->pos, obj->segnum); }

// Returns 0 when no segment contains the position; the object then stays in its old list.
// Relinking only on a change also keeps the order within a segment's list.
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
      // Moving the object to the centre of the segment it is still listed in makes position and
      // segment agree again.
      segment_center_point(&obj->pos, &Segment_table[obj->segnum]);
    }
  }
}

// Deletes short-lived objects but keeps the rest of the mine. A delete may lower
// Highest_object_index during the loop; that only shortens the scan past slots that are free.
void objects_clear_transient(int clear_mines) {
  for (int i = 0; i <= Highest_object_index; i++) {
    object* obj = &Object_table[i];
    if (obj->type == OBJECT_TYPE_NONE) continue;
    bool transient = obj->type == OBJECT_TYPE_FIREBALL || obj->type == OBJECT_TYPE_DEBRIS ||
                     (obj->flags & OBJECT_FLAG_EXPLODING);
    // A weapon stays when its record has WEAPON_FLAG_KEEP, or when it is a placed mine and
    // clear_mines is 0. An id beyond the weapon table counts as not kept.
    if (obj->type == OBJECT_TYPE_WEAPON &&
        !(obj->id < MAX_WEAPON_TYPES && (Weapon_info[obj->id].flags & WEAPON_FLAG_KEEP))) {
      bool mine = obj->id == WEAPON_ID_PLACED_MINE || obj->id == WEAPON_ID_SMART_MINE;
      if (!mine || clear_mines) transient = true;
    }
    if (transient) object_delete(i);
  }
}

// The explosion becomes the head of its parent's list and must not be attached already. Its links
// live in expl_info, which shares storage with other control data, so only an object with
// explosion control fits. The flag tells object_delete to undo this.
void object_attach(object* parent, object* explosion) {
  explosion_control* e = &explosion->ctype.expl_info;
  e->next_attach = parent->attached_obj;
  if (e->next_attach != -1)
    Object_table[e->next_attach].ctype.expl_info.prev_attach =
        static_cast<int16_t>(object_number(explosion));
  parent->attached_obj = static_cast<int16_t>(object_number(explosion));
  e->attach_parent = static_cast<int16_t>(object_number(parent));
  explosion->flags |= OBJECT_FLAG_ATTACHED;
}

// With a parent list of 8 then 5, detaching 5 sets 8's next_attach to -1, and detaching 8 makes 5
// the head. When the parent is gone or has no list, the links are left alone, since following them
// could change unrelated objects; the flag is cleared either way.
void object_detach(object* explosion) {
  explosion_control* e = &explosion->ctype.expl_info;
  if (object_in_use(e->attach_parent) && Object_table[e->attach_parent].attached_obj != -1) {
    if (e->next_attach != -1)
      Object_table[e->next_attach].ctype.expl_info.prev_attach = e->prev_attach;
    if (e->prev_attach == -1)
      Object_table[e->attach_parent].attached_obj = e->next_attach;
    else
      Object_table[e->prev_attach].ctype.expl_info.next_attach = e->next_attach;
    e->next_attach = e->prev_attach = -1;
  }
  explosion->flags &= static_cast<uint8_t>(~OBJECT_FLAG_ATTACHED);
}

void object_detach_all(object* parent) {
  // Each detach takes the head off; a list that does not shrink (a corrupt
  // link) ends the walk instead of looping.
  for (int n = 0; parent->attached_obj != -1 && n < MAX_OBJECTS; n++) {
    int head = parent->attached_obj;
    object_detach(&Object_table[head]);
    if (parent->attached_obj == head) parent->attached_obj = -1;
  }
}

// The marker number is kept as the object's id. Model, spin and lifetime are set afterwards
// because object_create starts from a cleared object. The spin is half the up vector, so the
// marker turns about its own axis.
int marker_object_create(const vector* pos, int segnum, const matrix* orient, int marker_num) {
  int objnum = object_create(OBJECT_TYPE_MARKER, static_cast<uint8_t>(marker_num), segnum, pos,
                             orient, model_radius(Marker_model), CONTROL_TYPE_NONE,
                             MOVEMENT_TYPE_NONE, RENDER_TYPE_MODEL);
  if (objnum == -1) return -1;
  object* obj = &Object_table[objnum];
  obj->rtype.pobj_info.model_num = Marker_model;
  vec_copy_scale(&obj->mtype.spin_rate.spin_rate, &obj->orient.up, F1_0 / 2);
  obj->lifeleft = OBJECT_LIFE_MARKER;
  return objnum;
}

// ---- The saved-game record ---------------------------------------------------
// Offsets of the 264-byte record, each the previous one plus the width of
// the field in memory, so that a field whose width changes breaks the build.
namespace {
namespace at {
// The record is packed, so offsets are summed from field widths and not taken from offsetof, which
// would include the padding of the structure in memory.
constexpr size_t SIGNATURE = 0;
constexpr size_t TYPE = SIGNATURE + sizeof(object::signature);
constexpr size_t ID = TYPE + sizeof(object::type);
constexpr size_t NEXT = ID + sizeof(object::id);
constexpr size_t PREV = NEXT + sizeof(object::next);
constexpr size_t CONTROL_TYPE = PREV + sizeof(object::prev);
constexpr size_t MOVEMENT_TYPE = CONTROL_TYPE + sizeof(object::control_type);
constexpr size_t RENDER_TYPE = MOVEMENT_TYPE + sizeof(object::movement_type);
constexpr size_t FLAGS = RENDER_TYPE + sizeof(object::render_type);
constexpr size_t SEGMENT = FLAGS + sizeof(object::flags);
constexpr size_t ATTACHED = SEGMENT + sizeof(object::segnum);
constexpr size_t POS = ATTACHED + sizeof(object::attached_obj);
constexpr size_t ORIENT = POS + sizeof(object::pos);
constexpr size_t SIZE = ORIENT + sizeof(object::orient);
constexpr size_t SHIELDS = SIZE + sizeof(object::size);
constexpr size_t LAST_POS = SHIELDS + sizeof(object::shields);
constexpr size_t CONTAINS = LAST_POS + sizeof(object::last_pos);
constexpr size_t MAKER = CONTAINS + 3 * sizeof(object::contains_type);
constexpr size_t LIFE = MAKER + sizeof(object::matcen_creator);
constexpr size_t MOVEMENT = LIFE + sizeof(object::lifeleft);
// The three unions have fixed areas of 64, 30 and 76 bytes, wide enough for their largest member:
// 94 + 64 = 158, 158 + 30 = 188 and 188 + 76 = 264.
constexpr size_t CONTROL = MOVEMENT + 64;
constexpr size_t RENDER = CONTROL + 30;
constexpr size_t END = RENDER + 76;

// Within the unions.
constexpr size_t PHYS_END =
    MOVEMENT + 4 * sizeof(vector) + 3 * sizeof(fix) + sizeof(fixang) + sizeof(uint16_t);
constexpr size_t WEAPON_END =
    CONTROL + 3 * sizeof(int16_t) + 2 * sizeof(int32_t) + sizeof(int16_t) + sizeof(fix);
constexpr size_t EXPLOSION_END = CONTROL + 2 * sizeof(fix) + 4 * sizeof(int16_t);
constexpr size_t AI_END =
    CONTROL + 1 + 11 + 3 * sizeof(int16_t) + 2 + sizeof(int16_t) + sizeof(int32_t) + sizeof(fix);
constexpr size_t POWERUP_END = CONTROL + sizeof(int32_t) + sizeof(fix) + sizeof(int32_t);
constexpr size_t MODEL_END =
    RENDER + sizeof(int32_t) + MAX_SUBMODELS_PER_OBJECT * sizeof(angles) + 3 * sizeof(int32_t);
constexpr size_t CLIP_END = RENDER + sizeof(int32_t) + sizeof(fix) + 1;
}  // namespace at

// The numbers pin the stored format. If id grew to two bytes, NEXT would become 7 and the build
// would stop here.
static_assert(at::ID == 5 && at::NEXT == 6 && at::CONTROL_TYPE == 10 && at::SEGMENT == 14);
static_assert(at::POS == 18 && at::ORIENT == 30 && at::SIZE == 66 && at::SHIELDS == 70);
static_assert(at::LAST_POS == 74 && at::CONTAINS == 86 && at::MAKER == 89 && at::LIFE == 90);
static_assert(at::MOVEMENT == 94 && at::CONTROL == 158 && at::RENDER == 188);
static_assert(at::END == OBJECT_RECORD_SIZE);
// Physics, AI and model data fill their areas exactly; the other members are shorter and rely on
// padding.
static_assert(at::PHYS_END == at::CONTROL && at::AI_END == at::RENDER && at::MODEL_END == at::END);
static_assert(at::WEAPON_END == 178 && at::EXPLOSION_END == 174 && at::POWERUP_END == 170);
static_assert(at::CLIP_END == 197);
// The sums above use a plain uint16_t and the number 11 for these two fields, so their real widths
// are checked separately.
static_assert(sizeof(movement_physics::flags) == 2 && sizeof(object_ai_control::flags) == 11);

enum class control_part { none, weapon, explosion, ai, light, powerup };
enum class render_part { none, model, clip };

// Saving and restoring both choose the union member here, which keeps them in step. A new control
// type with its own data needs a case, or its area is saved as zeros.
control_part control_part_of(uint8_t control_type) {
  switch (control_type) {
    case CONTROL_TYPE_WEAPON: return control_part::weapon;
    case CONTROL_TYPE_EXPLOSION: return control_part::explosion;
    // A morphing robot keeps its AI record for when it is done.
    case CONTROL_TYPE_AI:
    case CONTROL_TYPE_MORPH: return control_part::ai;
    case CONTROL_TYPE_LIGHT: return control_part::light;
    case CONTROL_TYPE_POWERUP:
    case CONTROL_TYPE_REPAIRCEN: return control_part::powerup;
    default: return control_part::none;
  }
}

// Render types without a case, such as RENDER_TYPE_WEAPON, have no render data in the record.
render_part render_part_of(uint8_t render_type) {
  switch (render_type) {
    case RENDER_TYPE_MODEL:
    case RENDER_TYPE_MORPH: return render_part::model;
    case RENDER_TYPE_FIREBALL:
    case RENDER_TYPE_HOSTAGE:
    case RENDER_TYPE_POWERUP:
    case RENDER_TYPE_WEAPON_CLIP: return render_part::clip;
    default: return render_part::none;
  }
}

// Offsets count from the start of this record, because the writer may already hold others.
// Explosion data ends at 174, so 14 zero bytes bring it to 188; without control data all 30 are
// zeros.
void pad_to(byte_writer* w, size_t start, size_t offset) {
  while (w->bytes.size() - start < offset) byte_write_u8(w, 0);
}

void skip_to(byte_reader* r, size_t start, size_t offset) {
  // The test comes first because the difference is unsigned and would wrap if the reader were
  // already past the offset.
  if (r->pos - start < offset) byte_skip(r, offset - (r->pos - start));
}

}  // namespace

// Appends exactly OBJECT_RECORD_SIZE bytes, in the order object_restore reads them; a change to
// one needs the same change in the other. List links and attachments are written as plain slot
// numbers, so they only make sense if the objects return to the same slots.
void object_save(byte_writer* w, const object* obj) {
  const size_t start = w->bytes.size();
  byte_write_s32(w, obj->signature);
  byte_write_u8(w, obj->type);
  byte_write_u8(w, obj->id);
  byte_write_s16(w, obj->next);
  byte_write_s16(w, obj->prev);
  byte_write_u8(w, obj->control_type);
  byte_write_u8(w, obj->movement_type);
  byte_write_u8(w, obj->render_type);
  byte_write_u8(w, obj->flags);
  byte_write_s16(w, obj->segnum);
  byte_write_s16(w, obj->attached_obj);
  byte_write_vector(w, &obj->pos);
  byte_write_matrix(w, &obj->orient);
  byte_write_fix(w, obj->size);
  byte_write_fix(w, obj->shields);
  byte_write_vector(w, &obj->last_pos);
  byte_write_s8(w, obj->contains_type);
  byte_write_s8(w, obj->contains_id);
  byte_write_s8(w, obj->contains_count);
  byte_write_s8(w, obj->matcen_creator);
  byte_write_fix(w, obj->lifeleft);

  // The spin rate shares its place with the velocity, so the physics
  // fields carry either member (a marker keeps its spin with movement NONE).
  const movement_physics& pi = obj->mtype.phys_info;
  byte_write_vector(w, &pi.velocity);
  byte_write_vector(w, &pi.thrust);
  byte_write_fix(w, pi.mass);
  byte_write_fix(w, pi.drag);
  byte_write_fix(w, pi.brakes);
  byte_write_vector(w, &pi.rotvel);
  byte_write_vector(w, &pi.rotthrust);
  byte_write_fixang(w, pi.turnroll);
  byte_write_u16(w, pi.flags);

  switch (control_part_of(obj->control_type)) {
    case control_part::weapon: {
      const weapon_control& c = obj->ctype.laser_info;
      byte_write_s16(w, c.parent_type);
      byte_write_s16(w, c.parent_num);
      byte_write_s32(w, c.parent_signature);
      byte_write_fix(w, c.creation_time);
      byte_write_s16(w, c.last_hitobj);
      byte_write_s16(w, c.track_goal);
      byte_write_fix(w, c.multiplier);
      break;
    }
    case control_part::explosion: {
      const explosion_control& c = obj->ctype.expl_info;
      byte_write_fix(w, c.spawn_time);
      byte_write_fix(w, c.delete_time);
      byte_write_s16(w, c.delete_objnum);
      byte_write_s16(w, c.attach_parent);
      byte_write_s16(w, c.prev_attach);
      byte_write_s16(w, c.next_attach);
      break;
    }
    case control_part::ai: {
      const object_ai_control& c = obj->ctype.ai_info;
      byte_write_u8(w, c.behavior);
      for (int8_t f : c.flags) byte_write_s8(w, f);
      byte_write_s16(w, c.hide_segment);
      byte_write_s16(w, c.path_start);
      byte_write_s16(w, c.path_length);
      byte_write_s8(w, c.path_index);
      byte_write_u8(w, c.dying_sound_playing);
      byte_write_s16(w, c.threat_weapon);
      byte_write_s32(w, c.threat_signature);
      byte_write_fix(w, c.dying_start_time);
      break;
    }
    case control_part::light: byte_write_fix(w, obj->ctype.light_info.intensity); break;
    case control_part::powerup: {
      const powerup_control& c = obj->ctype.powerup_info;
      byte_write_s32(w, c.count);
      byte_write_fix(w, c.creation_time);
      byte_write_s32(w, c.flags);
      break;
    }
    case control_part::none: break;
  }
  // Render data starts at the same offset whichever control member was written.
  pad_to(w, start, at::RENDER);

  switch (render_part_of(obj->render_type)) {
    case render_part::model: {
      const model_render& m = obj->rtype.pobj_info;
      byte_write_s32(w, m.model_num);
      for (const angles& a : m.anim_angles) byte_write_angles(w, &a);
      byte_write_s32(w, m.subobj_flags);
      byte_write_s32(w, m.tmap_override);
      byte_write_s32(w, m.alt_textures);
      break;
    }
    case render_part::clip: {
      const clip_render& c = obj->rtype.vclip_info;
      byte_write_s32(w, c.clip_num);
      byte_write_fix(w, c.frametime);
      byte_write_s8(w, c.framenum);
      break;
    }
    case render_part::none: break;
  }
  pad_to(w, start, at::END);
}

// Reads 71 bytes from wherever the reader stands, offsets 18 to 88 of the saved record.
void object_read_placement(byte_reader* r, object* obj) {
  byte_read_vector(r, &obj->pos);
  byte_read_matrix(r, &obj->orient);
  obj->size = byte_read_fix(r);
  obj->shields = byte_read_fix(r);
  byte_read_vector(r, &obj->last_pos);
  obj->contains_type = byte_read_s8(r);
  obj->contains_id = byte_read_s8(r);
  obj->contains_count = byte_read_s8(r);
}

// Reads the full 64-byte movement area. object_restore calls it for every movement type, since a
// marker's spin is stored in the place of the velocity.
void object_read_physics(byte_reader* r, movement_physics* pi) {
  byte_read_vector(r, &pi->velocity);
  byte_read_vector(r, &pi->thrust);
  pi->mass = byte_read_fix(r);
  pi->drag = byte_read_fix(r);
  pi->brakes = byte_read_fix(r);
  byte_read_vector(r, &pi->rotvel);
  byte_read_vector(r, &pi->rotthrust);
  pi->turnroll = byte_read_fixang(r);
  pi->flags = byte_read_u16(r);
}

// Clears the object first, so fields that the record does not carry for its types hold no old
// data. Links are copied as stored and neither the segment lists nor the free list are updated;
// objects_rebuild_free_list can derive the latter once the table is filled.
void object_restore(byte_reader* r, object* obj) {
  const size_t start = r->pos;
  *obj = object{};
  obj->signature = byte_read_s32(r);
  obj->type = byte_read_u8(r);
  obj->id = byte_read_u8(r);
  obj->next = byte_read_s16(r);
  obj->prev = byte_read_s16(r);
  obj->control_type = byte_read_u8(r);
  obj->movement_type = byte_read_u8(r);
  obj->render_type = byte_read_u8(r);
  obj->flags = byte_read_u8(r);
  obj->segnum = byte_read_s16(r);
  obj->attached_obj = byte_read_s16(r);
  object_read_placement(r, obj);
  obj->matcen_creator = byte_read_s8(r);
  obj->lifeleft = byte_read_fix(r);

  object_read_physics(r, &obj->mtype.phys_info);

  // Relies on control_type having been read already, just as the later switch relies on
  // render_type.
  switch (control_part_of(obj->control_type)) {
    case control_part::weapon: {
      weapon_control& c = obj->ctype.laser_info;
      c.parent_type = byte_read_s16(r);
      c.parent_num = byte_read_s16(r);
      c.parent_signature = byte_read_s32(r);
      c.creation_time = byte_read_fix(r);
      c.last_hitobj = byte_read_s16(r);
      c.track_goal = byte_read_s16(r);
      c.multiplier = byte_read_fix(r);
      break;
    }
    case control_part::explosion: {
      explosion_control& c = obj->ctype.expl_info;
      c.spawn_time = byte_read_fix(r);
      c.delete_time = byte_read_fix(r);
      c.delete_objnum = byte_read_s16(r);
      c.attach_parent = byte_read_s16(r);
      c.prev_attach = byte_read_s16(r);
      c.next_attach = byte_read_s16(r);
      break;
    }
    case control_part::ai: {
      object_ai_control& c = obj->ctype.ai_info;
      c.behavior = byte_read_u8(r);
      for (int8_t& f : c.flags) f = byte_read_s8(r);
      c.hide_segment = byte_read_s16(r);
      c.path_start = byte_read_s16(r);
      c.path_length = byte_read_s16(r);
      c.path_index = byte_read_s8(r);
      c.dying_sound_playing = byte_read_u8(r);
      c.threat_weapon = byte_read_s16(r);
      c.threat_signature = byte_read_s32(r);
      c.dying_start_time = byte_read_fix(r);
      break;
    }
    case control_part::light: obj->ctype.light_info.intensity = byte_read_fix(r); break;
    case control_part::powerup: {
      powerup_control& c = obj->ctype.powerup_info;
      c.count = byte_read_s32(r);
      c.creation_time = byte_read_fix(r);
      c.flags = byte_read_s32(r);
      break;
    }
    case control_part::none: break;
  }
  // Passes over the padding, so a short control member does not shift the render data.
  skip_to(r, start, at::RENDER);

  switch (render_part_of(obj->render_type)) {
    case render_part::model: {
      model_render& m = obj->rtype.pobj_info;
      m.model_num = byte_read_s32(r);
      for (angles& a : m.anim_angles) byte_read_angles(r, &a);
      m.subobj_flags = byte_read_s32(r);
      m.tmap_override = byte_read_s32(r);
      m.alt_textures = byte_read_s32(r);
      break;
    }
    case render_part::clip: {
      clip_render& c = obj->rtype.vclip_info;
      c.clip_num = byte_read_s32(r);
      c.frametime = byte_read_fix(r);
      c.framenum = byte_read_s8(r);
      break;
    }
    case render_part::none: break;
  }
  // Leaves the reader at the start of the next record, even when this one had no render data.
  skip_to(r, start, at::END);
}
