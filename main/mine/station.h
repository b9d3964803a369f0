#pragma once
// Stations and robot makers: the record each special segment owns (fuel,
// repair, reactor, robot maker) and the robot-maker records naming the
// robot types a maker can make. The mine reader creates them from the
// segments' special kinds; the level's game data replaces the maker records
// with the stored ones.
#include <cstdint>

#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_STATIONS = 70;
inline constexpr int MAX_ROBOT_MAKERS = 20;
inline constexpr int ROBOT_MAKER_RECORD_SIZE = 20;  // game-data version 27 and later
inline constexpr int ROBOT_MAKER_RECORD_SIZE_V26 = 16;
inline constexpr fix STATION_MAX_CAPACITY = 100 << 16;
// Special kinds above this are not stations of any kind.
inline constexpr int STATION_MAX_KIND = 6;

struct station {
  int32_t type;  // segment special kind 1..4
  int32_t segnum;
  int8_t flag;     // robot maker: 0 waiting, 1 materialising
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

// No stations, no makers, every segment's special kind 0.
void stations_reset();
// Records the segment's special kind; kind 4 makes a robot maker, any other
// a station. The caller keeps within MAX_STATIONS and MAX_ROBOT_MAKERS
// (beyond them is fatal).
void station_create_for_segment(int segnum, int kind);
// A station record for the segment's kind: 0, 5 and 6 make none; 7 and
// above are fatal.
void station_create(int segnum);
// A station of kind 4 with capacity Skill_level + 3 and a maker record
// (500.0 hit points, 5.0 s interval).
void robot_maker_create(int segnum);
// Every robot maker gets 3 lives and is disabled.
void robot_makers_reset();
// The robot makers' enabled flags and timers cleared.
void robot_makers_disable();
