#pragma once
// Explosions: every blast is a FIREBALL object playing a video clip for the
// clip's play time, and may damage and push what it can see within a
// radius. Objects end in two phases through them: object_explode replaces
// an object by a fireball at once, or arms a timer fireball whose step later
// makes a second, bigger blast, drops the contents, breaks the model into
// debris and swaps in the dead model (or flags the object to die). Also the
// exploding walls (a blastable wall bursting in fireballs for one second)
// and the blobs of afterburner and missile trails.
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_WALL_EXPLOSIONS = 10;
// The clip of a plain explosion, of an object without its own, and of an
// exploding wall's fireballs.
inline constexpr int VCLIP_SMALL_EXPLOSION = 2;
// The clip of afterburner and missile trail blobs.
inline constexpr int VCLIP_AFTERBURNER_BLOB = 95;
// A timer fireball's id: it draws nothing.
inline constexpr uint8_t FIREBALL_ID_TIMER = 255;
// Game sounds.
inline constexpr int SOUND_EXPLOSION = 11;
inline constexpr int SOUND_WALL_EXPLOSION = 31;
// An exploding wall shows its last frame and is blasted once it has run
// WALL_EXPLOSION_BLAST_TIME; its slot is free after WALL_EXPLOSION_TIME.
inline constexpr fix WALL_EXPLOSION_BLAST_TIME = 3 * F1_0 / 4;
inline constexpr fix WALL_EXPLOSION_TIME = F1_0;
// Fireballs of one wall explosion over its whole time.
inline constexpr int WALL_EXPLOSION_FIREBALLS = 32;

struct wall_explosion {
  int32_t segnum;  // -1: the slot is free
  int32_t sidenum;
  fix time;  // 0 .. WALL_EXPLOSION_TIME
};

extern wall_explosion Wall_explosions[MAX_WALL_EXPLOSIONS];

// A fireball of `clip` at pos in segnum (re-found when pos lies outside it)
// for the clip's play time (0 for a clip that does not exist). With
// max_damage above 0 every ship, robot, reactor and mine that the fireball
// sees within max_distance (strictly) is pushed and damaged, both falling
// linearly to 0 at max_distance; the exploding object itself, objects about
// to die and robots of the parent robot's type are spared. parent: the
// object number the damage is credited to, -1 none. Returns the fireball's
// number, or -1 when the object table is full (no damage is done then).
int object_create_explosion_sub(object* exploding, int segnum, const vector* pos, fix size,
                                int clip, fix max_damage, fix max_distance, fix max_force,
                                int parent);
// A harmless fireball: its object number, or -1 when none could be made.
int explosion_create(int segnum, const vector* pos, fix size, int clip);
// The same, for the flash of a gun.
int explosion_create_flash(int segnum, const vector* pos, fix size, int clip);
// object_create_explosion_sub, then a weapon's smart children.
int explosion_create_damaging(object* exploding, int segnum, const vector* pos, fix size, int clip,
                              fix max_damage, fix max_distance, fix max_force, int parent);
// The area explosion of a weapon at pos: its impact size and robot-hit
// clip, its strength at the skill level as damage and force within its
// damage radius, credited to its parent; a big blast shakes the mine; its
// smart children. A weapon id outside the table does nothing.
void explosion_of_weapon(object* weapon, const vector* pos);
// An area explosion centred on the object, credited to itself: the
// fireball's number, or -1.
int explosion_of_object(object* obj, fix max_damage, fix max_distance, fix max_force);
// The ship's own death blast.
void explosion_of_player_ship(object* ship);
// The clip an object explodes with: a robot's type's first (stage 0) or
// second (stage 1) explosion clip, the ship's explosion clip, else (and for
// a negative clip or a robot type outside the table) the small explosion.
int explosion_vclip_for_object(const object* obj, int stage);
// Draws the fireball's clip frame for its life left, while it is above 0.
void fireball_draw(object* fireball);
// The module's debug line (level 2); the level argument is ignored.
void fireball_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Explodes the object now (delay 0: a fireball 2.5 times its size, debris,
// its dead model) or arms a timer fireball that blows it up after `delay`.
// Nothing for an object already exploding; with the table full the object
// takes its dead model (or is flagged to die) at once. Afterwards it is
// EXPLODING with control NONE.
void object_explode(object* obj, fix delay);
// A debris object's frame: it explodes once its life is below 0.
void object_explode_if_expired(object* obj);
// The frame of every EXPLOSION-controlled object: its end, a timer's second
// blast with the contents and debris, and the wreck (or removal) of the
// exploded object halfway through the second blast.
void delayed_explosion_step(object* fireball);
// The object shows its dying model, and every submodel but the first
// becomes a debris object. A model number outside the table does nothing.
void object_break_into_debris(object* obj);
// The object takes its dead model and stays as a wreck (DESTROYED); without
// one a ship stops being drawn and anything else is flagged to die.
void object_set_dead_model(object* obj);

// Every slot free.
void wall_explosions_reset();
// A blastable wall whose animation explodes starts bursting: a free slot
// (all taken: a log line and nothing else) and the burst's sound at the
// side's centre.
void wall_explosion_start(int segnum, int sidenum);
// Once a frame: each bursting wall makes its fireballs (32 over its second,
// by elapsed time, so the same at any frame rate; every fourth damages),
// shows its last frame and is blasted on both faces after 0.75 s, and
// frees its slot after 1.0 s.
void wall_explosions_step();
// Trail blobs at the rear of the object: count 2 side by side, 1 between
// them, each where a segment holds it; a lifetime other than -1 replaces
// the clip's play time.
void afterburner_trail_create(object* obj, int count, fix size, fix lifetime);
