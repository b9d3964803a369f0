#pragma once
// Weapon drops: the player throws the current primary or secondary weapon
// out in front of the ship as a powerup (the drop keys).
#include "main/mine/object.h"

inline constexpr int SOUND_WEAPON_DROPPED = 39;
inline constexpr fix EJECT_SPEED = 20 * F1_0;
// Ejected energy, shields and concussion missiles vanish after this long
// (plus up to 32.0 s; half as long in multiplayer).
inline constexpr fix EJECT_LIFE = 192 * F1_0;

// Throws a powerup of that id out in front of the ship at 20.0 plus a
// random spread, from the generator seeded with seed: its object number,
// or -1 when the id is outside the powerup table or no object could be
// made. The local ship's powerups cannot be taken back for 2.0 s.
int powerup_eject(object* ship, int id, int seed);
// The drop keys: the current weapon goes (a gun with its rounds, half of
// them when both guns that share them are owned; the omega cannon with
// its charge; a mine pack of four), and the next usable one is selected
// when it was the last. Nothing is said or taken when the powerup could
// not be made.
void primary_drop();
void secondary_drop();
