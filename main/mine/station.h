#pragma once
// Stations and robot makers: the record each special segment owns (fuel,
// repair, reactor, robot maker) and the robot-maker records naming the
// robot types a maker can make. The mine reader creates them from the
// segments' special kinds; the level's game data replaces the maker records
// with the stored ones. Each frame the stations refill and the robot makers
// that a trigger switched on make robots, which materialise by morphing.
#include <cstdint>

#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "support/bytes.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_STATIONS = 70;
inline constexpr int MAX_ROBOT_MAKERS = 20;
inline constexpr int ROBOT_MAKER_RECORD_SIZE = 20;  // game-data version 27 and later
inline constexpr int ROBOT_MAKER_RECORD_SIZE_V26 = 16;
inline constexpr fix STATION_MAX_CAPACITY = 100 << 16;
// Special kinds above this are not stations of any kind.
inline constexpr int STATION_MAX_KIND = 6;
inline constexpr int STATION_RECORD_SIZE = 40;
inline constexpr fix STATION_GIVE_RATE = 25 * F1_0;  // per second
inline constexpr fix STATION_REFILL_RATE = F1_0;     // per second
inline constexpr fix STATION_SOUND_DELAY = F1_0 / 4;
inline constexpr int SOUND_STATION_GIVING = 62;
// Robots a maker's robots may add to those the level started with.
inline constexpr int ROBOT_MAKER_MAX_ALIVE = 15;
inline constexpr int ROBOT_MAKER_LIVES = 3;
// The clip of a robot materialising in a maker.
inline constexpr int ROBOT_MAKER_CLIP = 10;
inline constexpr fix ROBOT_MAKER_CLIP_SIZE = 10 * F1_0;
// The creator byte of a robot a maker made: its station number | this.
inline constexpr int ROBOT_MAKER_CREATOR_FLAG = 0x80;

struct station {
  int32_t type;  // segment special kind 1..4
  int32_t segnum;
  int8_t flag;     // robot maker's phase: 0 waiting, 1 materialising
  int8_t enabled;  // robot maker
  int8_t lives;    // robot maker: activations left
  int8_t reserved;
  fix capacity;  // robot maker: robots it may still make, 1.0 each
  fix max_capacity;
  fix timer;
  fix disable_time;  // robot maker: time until it switches itself off
  vector center;
};

struct robot_maker {
  int32_t robot_flags[2];  // bit b of word k: robot type 32k + b
  fix hit_points;
  fix interval;
  int16_t segnum;
  int16_t fuelcen_num;  // into Station_table
};

extern station Station_table[MAX_STATIONS];
extern int Num_stations;
extern robot_maker Robot_maker_table[MAX_ROBOT_MAKERS];
extern int Num_robot_makers;
// The segment the player last asked energy or shields of (-1 none); its
// station does not refill.
extern int Station_last_segment;

// No stations, no makers, every segment's special kind 0.
void stations_reset();
// Records the segment's special kind; kind 4 makes a robot maker, any other
// a station.
void station_create_for_segment(int segnum, int kind);
// A station record for the segment's kind: 0, 5 and 6 make none; 7 and
// above are fatal. With MAX_STATIONS in use it is refused with a warning
// and the segment becomes plain.
void station_create(int segnum);
// A station of kind 4 with capacity Skill_level + 3 and a maker record
// (500.0 hit points, 5.0 s interval). With MAX_ROBOT_MAKERS in use it is
// refused with a warning and the segment becomes plain.
void robot_maker_create(int segnum);
// A trigger switches on the segment's robot maker (while it has lives left;
// on the highest skill level lives are not used up), with an invisible
// light over it. A segment with no maker is logged and ignored.
void robot_maker_trigger(int segnum);
// A robot of the type materialising at pos, its AI set up: the object, or
// null when no object could be made.
object* create_morph_robot(int segnum, const vector* pos, int robot_type);
// Once a frame: the robot makers work (unless robots are suspended), fuel
// and repair stations refill.
void stations_frame();
// One robot maker's production step.
void robot_maker_frame(station* st);
// What a fuel (repair) station in seg gives this frame toward `wanted`; 0
// elsewhere (seg null: nowhere).
fix station_give_energy(const segment* seg, fix wanted);
fix station_give_shields(const segment* seg, fix wanted);
// Level end: every maker off.
void robot_makers_disable();
// Level start: every maker off with all its lives.
void robot_makers_reset();
// The records as saved games store them (STATION_RECORD_SIZE and
// ROBOT_MAKER_RECORD_SIZE bytes).
void station_save(byte_writer* w, const station* st);
void station_restore(byte_reader* r, station* st);
void robot_maker_save(byte_writer* w, const robot_maker* rm);
void robot_maker_restore(byte_reader* r, robot_maker* rm);
// The module's debug line (level 2).
void station_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
