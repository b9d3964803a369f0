// Stations and robot makers: the records the mine reader creates.
#include "main/mine/station.h"

#include "main/game/gameseq.h"
#include "main/mine/segment.h"
#include "support/error.h"

station Station_table[MAX_STATIONS];
int Num_stations;
robot_maker Robot_maker_table[MAX_ROBOT_MAKERS];
int Num_robot_makers;

void stations_reset() {
  Num_stations = 0;
  for (segment_extra& e : Segment_extras) e.special = SEGMENT_SPECIAL_NONE;
  Num_robot_makers = 0;
}

void station_create(int segnum) {
  segment_extra* extra = &Segment_extras[segnum];
  int kind = extra->special;
  if (kind == SEGMENT_SPECIAL_NONE || kind == 5 || kind == 6) return;
  if (kind > STATION_MAX_KIND) error_fatal("Invalid station type %d in fuelcen.c\n", kind);
  if (Num_stations >= MAX_STATIONS) error_fatal("Too many stations (%d)", Num_stations + 1);
  extra->station = static_cast<uint8_t>(Num_stations);
  station* st = &Station_table[Num_stations++];
  *st = station{};
  st->type = kind;
  st->segnum = segnum;
  st->flag = 0;
  st->capacity = st->max_capacity = STATION_MAX_CAPACITY;
  st->timer = -1;
  segment_center_point(&st->center, &Segment_table[segnum]);
}

void robot_maker_create(int segnum) {
  if (Num_robot_makers >= MAX_ROBOT_MAKERS)
    error_fatal("Too many robot makers (%d)", Num_robot_makers + 1);
  segment_extra* extra = &Segment_extras[segnum];
  station_create(segnum);
  station* st = &Station_table[extra->station];
  st->capacity = st->max_capacity = i2f(Skill_level + 3);
  extra->maker = static_cast<int8_t>(Num_robot_makers);
  robot_maker* rm = &Robot_maker_table[Num_robot_makers++];
  *rm = robot_maker{};
  rm->hit_points = i2f(500);
  rm->interval = i2f(5);
  rm->segnum = static_cast<int16_t>(segnum);
  rm->fuelcen_num = extra->station;
}

void station_create_for_segment(int segnum, int kind) {
  Segment_extras[segnum].special = static_cast<uint8_t>(kind);
  if (kind == SEGMENT_SPECIAL_ROBOT_MAKER)
    robot_maker_create(segnum);
  else
    station_create(segnum);
}

void robot_makers_reset() {
  for (int i = 0; i < Num_stations; i++) {
    station& s = Station_table[i];
    if (s.type != SEGMENT_SPECIAL_ROBOT_MAKER) continue;
    s.lives = 3;
    s.enabled = 0;
  }
}

void robot_makers_disable() {
  for (int i = 0; i < Num_stations; i++) {
    station& s = Station_table[i];
    if (s.type != SEGMENT_SPECIAL_ROBOT_MAKER) continue;
    s.enabled = 0;
    s.timer = 0;
    s.disable_time = 0;
  }
}
