#pragma once
// Homing: weapons whose record has the homing byte steer toward a target.
// A player's homing shot gets its target when fired, from the robots drawn
// in the main view; a robot's keeps the 0 of a new object (the player's
// ship in single player). Each frame the stored target is kept while it
// stays in the weapon's view and in sight, or a new one is searched for
// among all objects (every fourth frame per weapon); the result steers the
// weapon but is not stored. Mines of other shooters can be homed on (their
// cosine counts 9/8). Cloaked ships and robots, and the guide-bot for a
// player's weapon, are never targets.
//
// Targets are object numbers, -1 none; a stored target that is not a live
// ship, robot or mine (a stale number, one from a saved game) counts as
// none.
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

// A homing weapon steers once it is older than this.
inline constexpr fix HOMING_DELAY = F1_0 / 8;
// Search limits: cone cosine and range; the omega's are tighter.
inline constexpr fix HOMING_CONE = 0xE000;
inline constexpr fix HOMING_RANGE = 250 * F1_0;
inline constexpr fix OMEGA_HOMING_CONE = 0xF000;
inline constexpr fix OMEGA_HOMING_RANGE = 80 * F1_0;

// The target a player's homing weapon (or the omega) gets when fired at
// pos: the best robot drawn in the local ship's main view of this or the
// last frame (the full search when there is none); for another shooter's
// weapon the local ship unless it is cloaked.
int homing_target_find(const vector* pos, object* weapon);
// The best target among all objects for the game mode's target types.
int find_homing_object_complete(object* weapon, const vector* pos);
// The object of type t1 or t2 (-1 none), or a mine of another shooter,
// within the weapon's range and cone from pos, best aligned with its
// heading and in sight; -1 none.
int homing_best_target(const vector* pos, object* weapon, int t1, int t2);
// 1 when the weapon may keep target o: o is a live target that is not
// hidden from it, still within Homing_view_cosine of its heading, in sight.
// The cosine measured goes to *cosine (left alone when o is no target).
int homing_target_valid(int o, object* weapon, fix* cosine);
// The object to steer toward this frame: the stored target while valid
// (re-checked against all objects every eighth frame), else a search every
// fourth frame, else -1.
int homing_target_track(int o, object* weapon, fix* cosine);
// Turns a model weapon toward its new direction of flight.
void homing_turn_model(object* weapon, const vector* direction);
// One frame of steering of a homing weapon: toward the tracked target at
// its speed (speeding up toward the record's), twice as sharp for weapons
// not drawn as models, turning costing life; a weapon homing on the local
// ship lowers the player's homing-lock distance.
void homing_step(object* weapon);
