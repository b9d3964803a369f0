#pragma once
// Bosses and death rolls: the boss's segment lists and timers, its cloaking
// and teleporting, gating robots in and spewing them when hit, and the death
// rolls of bosses and of robot types that have one.
//
// A boss is a robot whose type's boss flag is 21..28 (its kind is the flag
// less 21); a type with any other flag is an ordinary robot here. A level
// holds one boss at most: the lists are built for the last one.
#include <cstdint>

#include "main/assets/gamedata.h"
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int BOSS_KIND_FIRST = 21;
inline constexpr int BOSS_KIND_LAST = 28;
inline constexpr int BOSS_KINDS = BOSS_KIND_LAST - BOSS_KIND_FIRST + 1;
// A segment list stops growing once it holds more than BOSS_SEGMENT_LIMIT - 1
// entries; the sides of the segment being examined may still add five.
inline constexpr int BOSS_SEGMENT_LIMIT = 100;
inline constexpr int MAX_BOSS_SEGMENTS = 112;
inline constexpr int BOSS_MAX_SPEW_TYPES = 3;
// The clip whose sound marks a gate-in and a teleport.
inline constexpr int BOSS_WARP_CLIP = 10;
// A cloak lasts this long; teleports keep this far from its start and end.
inline constexpr fix BOSS_CLOAK_LENGTH = 7 * F1_0;
inline constexpr fix BOSS_CLOAK_MARGIN = 152917;  // 2.3333 s
// Gated robots live this long.
inline constexpr fix BOSS_GATED_LIFE = 30 * F1_0;

// By kind: cloaks and teleports; a spewing hit may add a second robot;
// energy or matter weapons make it spew; they do no damage; it is hurt only
// at its back spot.
extern const uint8_t Boss_can_teleport[BOSS_KINDS];
extern const uint8_t Boss_spews_extra[BOSS_KINDS];
extern const uint8_t Boss_spews_on_energy[BOSS_KINDS];
extern const uint8_t Boss_spews_on_matter[BOSS_KINDS];
extern const uint8_t Boss_energy_immune[BOSS_KINDS];
extern const uint8_t Boss_matter_immune[BOSS_KINDS];
extern const uint8_t Boss_back_spot_only[BOSS_KINDS];
// By kind: the robot types a hit spews, and how many of them there are.
extern const uint8_t Boss_spew_types[BOSS_KINDS][BOSS_MAX_SPEW_TYPES];
extern const uint8_t Boss_spew_type_count[BOSS_KINDS];

// Game times of the boss's current cloak.
extern fix Boss_cloak_began;
extern fix Boss_cloak_ends;
extern fix Boss_last_teleport_time;
extern fix Boss_last_gate_time;
// Intervals: between teleports, from a cloak's end to the next cloak, a
// cloak's length, between gate-ins.
extern fix Boss_teleport_period;
extern fix Boss_cloak_period;
extern fix Boss_cloak_length;
extern fix Boss_gate_interval;
// The segments a boss gates robots into (reachable from its own) and those
// it fits in and teleports to.
extern int16_t Boss_gate_segments[MAX_BOSS_SEGMENTS];
extern int Num_boss_gate_segments;
extern int16_t Boss_teleport_segments[MAX_BOSS_SEGMENTS];
extern int Num_boss_teleport_segments;
// The boss's death roll runs since Boss_death_roll_start; its sound has
// started.
extern int Boss_death_roll_on;
extern fix Boss_death_roll_start;
extern int Boss_death_sound_on;
// Game time the boss was last hit (-10.0 at level start).
extern fix Boss_last_hit_time;
// A hit whose direction from the boss's centre has at most this dot product
// with its heading is behind it (set at level start by skill).
extern fix Boss_back_dot;

// The boss kind 0..7 of a robot type, -1 for a type that is no boss.
int boss_kind(const robot_info* type);
// The same for an object: -1 for anything but a boss robot.
int boss_kind_of(const object* obj);

// The segments reachable from the last boss's segment, breadth first, into
// list (count set; 0 without a boss): with fit only those the boss fits in;
// the first `walls` sides that cannot be flown through are crossed as well.
// The boss ends where it was.
void boss_build_segment_list(int16_t* list, int* count, int fit, int walls);
// 1 when the boss can stand somewhere in the segment (its centre, or half
// way to a corner) touching no wall. Leaves the boss relinked at the last
// place tried.
int boss_fits_in_segment(object* boss, int segnum);
// The boss's cloak and teleport timers for one frame; seen: the player is
// in sight. Nothing for a robot that is no boss.
void boss_cloak_teleport_frame(object* boss, int seen);
// The boss moves to a random teleport segment and turns to the player.
// Nothing with an empty list or an entry outside the mine.
void boss_teleport(object* boss);
// A robot of the type materialises in the segment at pos (null: a random
// point of it): its object number, or -1 when the gate interval has not
// passed, too many gated robots live, the spot is taken, the type or
// segment does not exist or no object is free (the last three retry a
// quarter interval later).
int boss_gate_in_robot(int segnum, int robot_type, const vector* pos);
// 1 when a ship, robot (not the boss: what it spews leaves its body) or
// reactor linked into the segment lies within its size + size of pos.
int boss_spot_occupied(const vector* pos, fix size, int segnum);
// A robot of the boss's spew table thrown out at the hit point: its object
// number, or -1 (a point outside the mine is refused with a log line).
int boss_spew_bot_on_hit(object* boss, const vector* hit);
// A boss was killed: its death roll starts. Nothing for another robot.
void boss_begin_dying(object* boss);
// A robot whose type has a death roll was killed: its roll starts.
void robot_begin_dying(object* robot);
// One frame of the boss's 6.0 s death roll; at its end the level's end
// countdown starts as after the reactor, and the boss explodes.
void boss_dying_frame(object* boss);
// One frame of a dying robot's roll (1 while it dies, 0 for a robot that is
// not dying); at its end it explodes.
int robot_dying_frame(object* robot);
// Spins the robot faster and faster, with small explosions and its death
// sound in the roll's last sound-length: 1 once start + duration (0: 0.25
// s) has passed. sound_on is the roll's started-sound flag.
int robot_death_roll(object* robot, fix start, fix duration, int* sound_on, int death_sound,
                     fix scale, fix volume);
// The playing time of a game sound at the mixer's rate; 1.0 s while sound
// is off or the sound is missing.
fix boss_sound_length(int game_sound);
// The boss's last hit forgotten (level start).
void boss_reset_hit_time();
