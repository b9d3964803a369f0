#pragma once
// The reactor: one object of type REACTOR per level. Alive, it fires at the
// player from up to eight guns once it has noticed him (touched, shot, or
// seen within 200.0 by the check of every eighth frame); it forgets him
// when he is more than 300.0 from the gun that would fire, or when the
// check of every 5.0 s within 120.0 fails to see him. Destroyed, it opens
// the sides of the level's reactor list and starts the countdown: the ship
// shakes more and more, a voice counts the last ten seconds, a siren
// wails, and a little over 4 s after zero the screen turns white and the
// player dies in the mine. On a level with a boss the reactor is switched
// off (an undrawn ghost) and the boss's death starts the countdown.
#include "main/assets/gamedata.h"
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

// Countdown length by Skill_level for a level of the default time.
inline constexpr int REACTOR_DEFAULT_TIME = 30;
extern const int Reactor_countdown_by_skill[5];
// The weapon the reactor fires.
inline constexpr int REACTOR_WEAPON = 6;
// Game sounds of the countdown: the siren, the final blast, the spoken
// seconds 0..9 (COUNTDOWN_VOICE + seconds), the warning at 12.75 s left
// and the announcement on the first second.
inline constexpr int SOUND_COUNTDOWN_SIREN = 32;
inline constexpr int SOUND_MINE_BLAST = 33;
inline constexpr int SOUND_COUNTDOWN_VOICE = 100;
inline constexpr int SOUND_COUNTDOWN_WARNING = 113;
inline constexpr int SOUND_COUNTDOWN_START = 114;
// A level's time or strength beyond these counts as these, so that the
// countdown and the shields hold in the fix range.
inline constexpr int REACTOR_TIME_MAX = 3600;
inline constexpr int REACTOR_STRENGTH_MAX = 32000;
// The countdown timer never grows past this (robot kills lengthen it).
inline constexpr fix REACTOR_COUNTDOWN_MAX = 32000 * F1_0;

// 1 while the level's reactor is set up and active.
extern int Reactor_present;
// The reactor has noticed the player (his ship or shot touched it).
extern int Reactor_player_seen;
// The last sight test saw the player.
extern int Reactor_player_visible;
extern fix Reactor_fire_timer;
// The guns in mine coordinates, computed at level set-up (0..8 of them).
extern int Reactor_gun_count;
extern vector Reactor_gun_points[MAX_REACTOR_GUNS];
extern vector Reactor_gun_dirs[MAX_REACTOR_GUNS];
extern fix Reactor_last_look_time;
// The destroyed reactor object, -1 none.
extern int Dead_reactor_objnum;

// Set from the reactor's destruction until the next level starts.
extern int Reactor_destroyed;
extern fix Reactor_countdown_timer;
// Whole seconds shown ((timer + 0.875) >> 16); -1 before the countdown's
// first frame of a level.
extern int Reactor_seconds_left;
// The countdown's whole length in seconds.
extern int Reactor_countdown_total;

// At a level start: finds the reactor and the boss (a second of either is
// logged), switches the reactor off when there is a boss, computes the
// guns, sets the shields (the level's strength, else (level + 4) x 50.0,
// 200.0 - level x 150.0 on secret levels) and makes the reactor forget the
// player. Reactor_seconds_left becomes -1.
void reactor_level_setup();
// The REACTOR control step: sight checks and volleys of weapon 6 (more
// shots on deeper levels), only while robots may fire.
void reactor_frame(object* reactor);
// The reactor (null: none, at a boss's death or a cheat) is destroyed: the
// reactor list's sides toggle, the countdown starts (a secret level also
// deletes "secret.sgc").
void reactor_destroyed(object* reactor);
// Once a frame outside demo playback: small blasts at the dead reactor,
// and the countdown outside the exit sequence.
void reactor_destroyed_frame();
// One frame of the countdown by the measured frame time (Real_frame_time):
// the ship's shake, the sounds, and past zero the white-out and the death.
void reactor_countdown_frame();
// A robot of the type that lengthens the countdown died.
void reactor_countdown_extend();
// The countdown's length in seconds for the level's time at Skill_level.
int reactor_countdown_length();
// The reactor's shields for the level's strength and Current_level.
fix reactor_level_shields();
// 1 on the last level of the full edition's built-in mission (alone or with
// robots): its boss ends the level, no countdown runs or shows.
int reactor_countdown_held();
// Gun `gun` of the reactor's type in mine coordinates.
void reactor_compute_gun_point(vector* point, vector* dir, const object* reactor, int gun);
// The gun that faces the target best, -1 for no guns or when every gun
// faces away from it.
int reactor_best_gun(int count, const vector* points, const vector* dirs, const vector* target);
// The module's debug line (level 2); the level is ignored.
void reactor_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
