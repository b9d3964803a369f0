#pragma once
// Objects: the record of everything placed in a level or moving through it
// (ship, robots, weapons, fireballs, debris, powerups, hostages, reactor,
// lights, markers), the fixed table of them with its free list, and the
// per-segment object lists.
//
// Objects are referred to by number, -1 none. Slot 0 is the local player's
// ship. A free slot has type OBJECT_TYPE_NONE, signature -1 and segment -1.
// The record has the 264-byte layout of saved games field for field; it is
// written and read field by field, not as bytes.
#include <cstdint>

#include "support/bytes.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_OBJECTS = 350;
inline constexpr int MAX_SUBMODELS_PER_OBJECT = 10;
inline constexpr fix OBJECT_LIFE_IMMORTAL = 0x3fffffff;
inline constexpr fix OBJECT_LIFE_MARKER = 0x3ffffffe;
// Size of the record in saved games.
inline constexpr int OBJECT_RECORD_SIZE = 264;
// Above this many slots in use, a new object first flags low-priority ones
// to die, asking to bring the table down to OBJECT_SLOTS_KEEP.
inline constexpr int OBJECT_SLOTS_CROWDED = 347;
inline constexpr int OBJECT_SLOTS_KEEP = 340;
inline constexpr fix OBJECT_INITIAL_SHIELDS = 20 * F1_0;

inline constexpr uint8_t OBJECT_TYPE_NONE = 255;
inline constexpr uint8_t OBJECT_TYPE_WALL = 0;
inline constexpr uint8_t OBJECT_TYPE_FIREBALL = 1;
inline constexpr uint8_t OBJECT_TYPE_ROBOT = 2;
inline constexpr uint8_t OBJECT_TYPE_HOSTAGE = 3;
inline constexpr uint8_t OBJECT_TYPE_PLAYER = 4;
inline constexpr uint8_t OBJECT_TYPE_WEAPON = 5;
inline constexpr uint8_t OBJECT_TYPE_CAMERA = 6;
inline constexpr uint8_t OBJECT_TYPE_POWERUP = 7;
inline constexpr uint8_t OBJECT_TYPE_DEBRIS = 8;
inline constexpr uint8_t OBJECT_TYPE_REACTOR = 9;
inline constexpr uint8_t OBJECT_TYPE_PROP = 11;
inline constexpr uint8_t OBJECT_TYPE_GHOST = 12;
inline constexpr uint8_t OBJECT_TYPE_LIGHT = 13;
inline constexpr uint8_t OBJECT_TYPE_COOP_START = 14;
inline constexpr uint8_t OBJECT_TYPE_MARKER = 15;
// Rows of the collision table: one per type 0..15.
inline constexpr int MAX_OBJECT_TYPES = 16;

inline constexpr uint8_t CONTROL_TYPE_NONE = 0;
inline constexpr uint8_t CONTROL_TYPE_AI = 1;
inline constexpr uint8_t CONTROL_TYPE_EXPLOSION = 2;
inline constexpr uint8_t CONTROL_TYPE_FLYING = 4;
inline constexpr uint8_t CONTROL_TYPE_SLEW = 5;
inline constexpr uint8_t CONTROL_TYPE_WEAPON = 9;
inline constexpr uint8_t CONTROL_TYPE_REPAIRCEN = 10;
inline constexpr uint8_t CONTROL_TYPE_MORPH = 11;
inline constexpr uint8_t CONTROL_TYPE_DEBRIS = 12;
inline constexpr uint8_t CONTROL_TYPE_POWERUP = 13;
inline constexpr uint8_t CONTROL_TYPE_LIGHT = 14;
inline constexpr uint8_t CONTROL_TYPE_REMOTE = 15;
inline constexpr uint8_t CONTROL_TYPE_REACTOR = 16;

inline constexpr uint8_t MOVEMENT_TYPE_NONE = 0;
inline constexpr uint8_t MOVEMENT_TYPE_PHYSICS = 1;
inline constexpr uint8_t MOVEMENT_TYPE_SPIN = 3;

inline constexpr uint8_t RENDER_TYPE_NONE = 0;
inline constexpr uint8_t RENDER_TYPE_MODEL = 1;
inline constexpr uint8_t RENDER_TYPE_FIREBALL = 2;
inline constexpr uint8_t RENDER_TYPE_WEAPON = 3;
inline constexpr uint8_t RENDER_TYPE_HOSTAGE = 4;
inline constexpr uint8_t RENDER_TYPE_POWERUP = 5;
inline constexpr uint8_t RENDER_TYPE_MORPH = 6;
inline constexpr uint8_t RENDER_TYPE_WEAPON_CLIP = 7;

inline constexpr uint8_t OBJECT_FLAG_EXPLODING = 0x01;
inline constexpr uint8_t OBJECT_FLAG_SHOULD_DIE = 0x02;
inline constexpr uint8_t OBJECT_FLAG_DESTROYED = 0x04;
inline constexpr uint8_t OBJECT_FLAG_SILENT = 0x08;
inline constexpr uint8_t OBJECT_FLAG_ATTACHED = 0x10;
inline constexpr uint8_t OBJECT_FLAG_HARMLESS = 0x20;
inline constexpr uint8_t OBJECT_FLAG_PLAYER_DROPPED = 0x40;

inline constexpr uint16_t PHYSICS_FLAG_TURN_ROLL = 0x01;
inline constexpr uint16_t PHYSICS_FLAG_LEVELLING = 0x02;
inline constexpr uint16_t PHYSICS_FLAG_BOUNCE = 0x04;
inline constexpr uint16_t PHYSICS_FLAG_WIGGLE = 0x08;
inline constexpr uint16_t PHYSICS_FLAG_STICK = 0x10;
inline constexpr uint16_t PHYSICS_FLAG_PERSISTENT = 0x20;
inline constexpr uint16_t PHYSICS_FLAG_USES_THRUST = 0x40;
inline constexpr uint16_t PHYSICS_FLAG_BOUNCED_ONCE = 0x80;
inline constexpr uint16_t PHYSICS_FLAG_FREE_SPIN = 0x100;
inline constexpr uint16_t PHYSICS_FLAG_BOUNCE_TWICE = 0x200;

struct movement_physics {
  vector velocity;
  vector thrust;
  fix mass;
  fix drag;
  fix brakes;
  vector rotvel;  // x pitch, y heading, z bank, turns per second
  vector rotthrust;
  fixang turnroll;  // bank added for drawing while turning
  uint16_t flags;   // PHYSICS_FLAG_*
};

struct movement_spin {
  vector spin_rate;  // pitch, heading, bank, turns per second
};

struct weapon_control {
  int16_t parent_type;
  int16_t parent_num;
  int32_t parent_signature;
  fix creation_time;
  int16_t last_hitobj;
  int16_t track_goal;  // homing target
  fix multiplier;      // damage multiplier
};

struct explosion_control {
  fix spawn_time;
  fix delete_time;
  int16_t delete_objnum;
  int16_t attach_parent;
  int16_t prev_attach;
  int16_t next_attach;
};

struct object_ai_control {
  uint8_t behavior;
  int8_t flags[11];
  int16_t hide_segment;
  int16_t path_start;  // into Point_segs, -1 none
  int16_t path_length;
  int8_t path_index;
  uint8_t dying_sound_playing;
  int16_t threat_weapon;  // -1 none
  int32_t threat_signature;
  fix dying_start_time;
};

struct light_control {
  fix intensity;
};

struct powerup_control {
  int32_t count;
  fix creation_time;
  int32_t flags;
};

struct model_render {
  int32_t model_num;
  angles anim_angles[MAX_SUBMODELS_PER_OBJECT];
  int32_t subobj_flags;
  int32_t tmap_override;  // -1 none, else one wall texture for every polygon
  int32_t alt_textures;
};

struct clip_render {
  int32_t clip_num;
  fix frametime;
  int8_t framenum;
};

struct object {
  int32_t signature;
  uint8_t type;  // OBJECT_TYPE_*
  uint8_t id;
  int16_t next, prev;     // in the segment's list, -1 none
  uint8_t control_type;   // CONTROL_TYPE_*
  uint8_t movement_type;  // MOVEMENT_TYPE_*
  uint8_t render_type;    // RENDER_TYPE_*
  uint8_t flags;          // OBJECT_FLAG_*
  int16_t segnum;         // -1 while unlinked
  int16_t attached_obj;   // first attached explosion, -1 none
  vector pos;
  matrix orient;
  fix size;
  fix shields;
  vector last_pos;
  int8_t contains_type;  // -1 none
  int8_t contains_id;
  int8_t contains_count;
  int8_t matcen_creator;  // robot maker that made it
  fix lifeleft;
  union {
    movement_physics phys_info;
    movement_spin spin_rate;
  } mtype;
  union {
    weapon_control laser_info;
    explosion_control expl_info;
    object_ai_control ai_info;
    light_control light_info;
    powerup_control powerup_info;
  } ctype;
  union {
    model_render pobj_info;
    clip_render vclip_info;
  } rtype;
};

extern object Object_table[MAX_OBJECTS];
// Entries from Objects_in_use upward are the free slots; the next object
// takes entry Objects_in_use.
extern int16_t Object_free_list[MAX_OBJECTS];
extern int Objects_in_use;
// Every loop over objects runs 0..Highest_object_index and skips free slots.
extern int Highest_object_index;
// The signature the next created object gets (level loading and saved games
// set it).
extern int Next_object_signature;
extern int Debris_object_count;
// Debris objects that may exist at once; the detail level sets it.
extern int Debris_object_limit;
extern object* const Local_player_object;
extern object* Viewer_object;

inline int object_number(const object* obj) { return static_cast<int>(obj - Object_table); }
// 1 for a number of the table whose slot is in use.
inline int object_in_use(int objnum) {
  return objnum >= 0 && objnum < MAX_OBJECTS && Object_table[objnum].type != OBJECT_TYPE_NONE;
}

// An empty table: the collision pairs filled, every slot free, every
// segment's list empty, the ship in slot 0 linked into segment 0.
void objects_init();
// Makes the local player's object the ship: type PLAYER, id 0, signature 0,
// the ship model's radius as size, free-flight control, physics movement,
// immortal, nothing attached, then player_object_reset_ship.
void player_object_init();
// The ship's motion zeroed, mass and drag from the ship record, its physics
// flags, its model with joint angles cleared, object flags 0.
void player_object_reset_ship();
// A new object at pos in segnum (re-found when pos lies outside it),
// oriented by orient (null: the identity). -1 when no segment holds the
// point, the debris limit is reached, no slot is free or segnum is not a
// segment of the mine.
int object_create(uint8_t type, uint8_t id, int segnum, const vector* pos, const matrix* orient,
                  fix size, uint8_t control_type, uint8_t movement_type, uint8_t render_type);
// Frees the object's slot: a guided missile's owner lets go of it, the
// viewer falls back to the ship, its attachments come off, it leaves its
// segment. A number outside the table or of a free slot does nothing.
void object_delete(int objnum);
// A free slot, or -1 when all are taken. Above OBJECT_SLOTS_CROWDED in use
// it first flags low-priority objects to die (the next object pass deletes
// them).
int object_allocate_slot();
// Gives a slot back to the free list; the highest index walks down past
// free slots when it was the highest.
void object_free_slot(int objnum);
// Flags debris, then fireballs, flares and other weapons SHOULD_DIE, in slot
// order, so that at most `keep` objects stay alive; returns how many slots
// were or will be freed.
int objects_free_slots(int keep);
// Rebuilds the free list, the count and the highest index from the slots'
// types; the lowest free number is handed out first.
void objects_rebuild_free_list();
// Frees slots n..MAX_OBJECTS-1; n slots count as in use, n - 1 is the
// highest index.
void objects_reset_from(int n);
// Puts the object at the head of the segment's list and sets its segment.
void object_link_to_segment(int objnum, int segnum);
// Takes it out of its segment's list; its segment becomes -1.
void object_unlink_from_segment(int objnum);
void object_relink(int objnum, int segnum);
// The segment holding the object's position, searched from its own; -1 none.
int object_find_segment(const object* obj);
// Relinks the object when its position lies in another segment; 0 when no
// segment holds it.
int object_update_segment(object* obj);
// Every object in use re-finds its segment; one outside the mine is moved
// to its segment's centre.
void fix_object_segs();
// Deletes fireballs, debris, exploding objects and weapons (placed mines
// only with the flag; weapons with the keep bit stay).
void objects_clear_transient(int clear_mines);
// Explosion objects riding on a parent: a list through their explosion
// control records, headed by the parent's attached object.
void object_attach(object* parent, object* explosion);
// Takes the explosion off its parent's list (when the parent is still in
// use) and clears its ATTACHED flag.
void object_detach(object* explosion);
void object_detach_all(object* parent);
// A marker of Marker_model, spinning about its up vector at half a turn a
// second, that never expires; its object number or -1.
int marker_object_create(const vector* pos, int segnum, const matrix* orient, int marker_num);
// The record as saved games store it: OBJECT_RECORD_SIZE bytes, field by
// field at fixed offsets. The unions are written as the object's control,
// movement and render types select (the movement union whole), unused bytes
// as zeros.
void object_save(byte_writer* w, const object* obj);
// Reads a record that object_save wrote; a short read sets the reader's
// flag and leaves zeros.
void object_restore(byte_reader* r, object* obj);
// The parts both the level file's object record and the saved game's hold
// in the same layout: the placement (position, orientation, size, shields,
// last position, what the object contains) and the physics of
// MOVEMENT_TYPE_PHYSICS.
void object_read_placement(byte_reader* r, object* obj);
void object_read_physics(byte_reader* r, movement_physics* pi);
// The module's debug line (level 2); the level argument is ignored.
void object_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
