#pragma once
// Explosions: fireball objects, fireballs at a point and the exploding
// walls.
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_WALL_EXPLOSIONS = 10;
// An exploding wall shows its last frame and is blasted from this time on
// and its slot is free after WALL_EXPLOSION_TIME.
inline constexpr fix WALL_EXPLOSION_BLAST_TIME = 3 * F1_0 / 4;
inline constexpr fix WALL_EXPLOSION_TIME = F1_0;
inline constexpr int SOUND_WALL_EXPLOSION = 31;

struct wall_explosion {
  int32_t segnum;  // -1: the slot is free
  int32_t sidenum;
  fix time;
};

extern wall_explosion Wall_explosions[MAX_WALL_EXPLOSIONS];

// A harmless fireball of video clip `clip` at the point, living for the
// clip's play time: its object number, or -1 when none could be made.
int explosion_create(int segnum, const vector* pos, fix size, int clip);
// Every slot free.
void wall_explosions_reset();
// A blastable wall whose animation explodes starts bursting: a slot (a log
// line when all are taken) and the burst's sound at the side's centre.
void wall_explosion_start(int segnum, int sidenum);
// Once a frame: a bursting wall shows its last frame on both faces and is
// blasted once 0.75 s have passed, and its slot goes after 1.0 s. Fireballs
// of the burst are not made.
void wall_explosions_step();

// Draws a fireball: the frame of its clip for its remaining life.
void fireball_draw(object* obj);
// The clip of an object's explosion (which 0 the first, 1 the second): a
// robot's type's, the ship's for a player, else clip 2.
int explosion_vclip_for_object(const object* obj, int which);

// Object explosions and the ship's death blast; they do nothing now.
// The EXPLOSION control step: a delayed explosion going off.
void delayed_explosion_step(object* obj);
// Explodes the object now (delay 0) or after the delay.
void object_explode(object* obj, fix delay);
// The damaging blast of a weapon whose life ran out.
void explosion_of_weapon(object* weapon, const vector* pos);
void explosion_of_player_ship(object* ship);
// The dead player's powerups and weapons become objects.
void drop_player_inventory(object* ship);
// The DEBRIS control step: debris whose life is up explodes.
void object_explode_if_expired(object* obj);
// Blobs (count 1 or 2) of the given size and lifetime (-1: the default)
// behind the object.
void afterburner_trail_create(object* obj, int count, fix size, fix lifetime);
