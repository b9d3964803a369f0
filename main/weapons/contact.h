#pragma once
// Contacts between solid objects that are not weapon hits: a robot touching
// the ship (sparks, a bump, a claw's strike, a suicide robot's death, a
// thief's theft), a robot or the ship touching the reactor, the ship
// touching a marker or a powerup. The collision dispatch calls them with
// the robot before the ship, the ship before the reactor, the marker
// before the ship.
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int SOUND_ROBOT_BUMP = 17;
inline constexpr int SOUND_MARKER_HIT = 50;
// A thief that is not stealing reacts to the ship at most this often.
inline constexpr fix THIEF_CONTACT_INTERVAL = 2 * F1_0;

// Game time of the thief's last contact with the ship that was not a theft.
extern fix Last_thief_contact_time;

// Nothing for an exploding robot. Sparks at the point; for the local ship a
// guide robot does nothing more, a suicide robot dies (the points go to
// the player), a stealing thief steals and is pushed off silently, another
// thief within 2.0 s of its last touch does nothing more; then the robots
// nearby hear it, a claw robot strikes, and the robot bumps the ship (with
// a sound unless it drains energy).
void robot_player_collision(object* robot, object* ship, const vector* point);
// A claw robot strikes the ship at point: its claw sound, sparks, a push
// without bump damage and (Skill_level + 1) x 1.0 damage.
void robot_claw_hit_player(object* ship, object* robot, const vector* point);
// Changes nothing: the robot is not pushed and the reactor takes no damage.
void robot_reactor_collision(object* robot, object* reactor);
// The local ship wakes the reactor; the ship bounces off with bump damage.
void player_reactor_collision(object* ship, object* reactor, const vector* point);
// The local ship touched a marker: the marker's number and text on the HUD
// (a sound when the message was shown) and the guide robot's goal checked.
// The text is at most the slot's 40 characters; a marker whose id names
// no slot shows nothing.
void player_marker_collision(object* marker, object* ship);
// The local ship (outside the exit sequence and while alive) picks the
// powerup up and, when it was used up, flags it to die. In co-operative
// play another player's ship touching a key takes a copy of it.
void player_powerup_collision(object* ship, object* powerup);
