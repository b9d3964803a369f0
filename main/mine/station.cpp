// Stations and robot makers.
#include "main/mine/station.h"

#include <cstdarg>

#include "main/ai/ai.h"
#include "main/ai/aipath.h"
#include "main/ai/escort.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/morph.h"
#include "main/mine/segment.h"
#include "main/mine/soundobj.h"
#include "main/weapons/collide.h"
#include "main/weapons/fireball.h"
#include "platform/digi.h"
#include "support/console.h"
#include "support/error.h"

// Runs the segments that own a station record: energy and shield stations hand out a timed amount
// and refill, while robot makers turn a trigger into a series of robots. Creation appends to
// Station_table, and for a maker also to Robot_maker_table; the segment's extra record and the
// maker's fuelcen_num hold the indices that join them. A trigger enables a maker for a limited
// time with a limited capacity, and stations_frame then steps it between waiting and
// materialising. Since creation only appends, stations_reset has to come before a new mine is
// built.
station Station_table[MAX_STATIONS];
int Num_stations;
robot_maker Robot_maker_table[MAX_ROBOT_MAKERS];
int Num_robot_makers;
int Station_last_segment = -1;

namespace {

constexpr fix MAKER_LIGHT_INTENSITY = 8 * F1_0;
constexpr fix MAKER_TRIGGERED_TIMER = 1000 * F1_0;
constexpr fix MAKER_MULTI_WAIT = 5 * F1_0;

// Kept apart so that the sound of one kind of station does not hold back that of the other.
fix Last_energy_sound_time, Last_shield_sound_time;

// 30 - 2 x skill seconds: how long a switched-on maker works, and its light.
fix maker_active_time() { return i2f(30 - 2 * Skill_level); }

fix give(const segment* seg, fix wanted, uint8_t kind, fix* last_sound, bool report) {
  // Noted before any refusal, so that leaving a station, or passing null, lets that station refill
  // again in stations_frame.
  Station_last_segment = seg ? segment_number(seg) : -1;
  if (!seg || Segment_extras[segment_number(seg)].special != kind) return 0;
  if (report) escort_check_goal_reached(-4);
  if (wanted <= 0) return 0;
  // A frame of 0.125 s offers 25 x 0.125 = 3.125; if only 2.0 is wanted, 2.0 is given.
  fix amount = fix_mul(Last_frame_time, STATION_GIVE_RATE);
  if (amount > wanted) amount = wanted;
  // If the game clock has gone back, the stored time would lie in the future and mute the sound
  // until the clock caught up.
  if (GameTime < *last_sound) *last_sound = 0;
  if (*last_sound + STATION_SOUND_DELAY < GameTime) {
    sound_play(SOUND_STATION_GIVING, F1_0 / 2);
    *last_sound = GameTime;
  }
  return amount;
}

}  // namespace

void station_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

// Old records stay in the tables but the zero counts put them out of reach. The maker index of
// each segment also stays, which is why code that uses it has to check more than its sign.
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
  if (Num_stations >= MAX_STATIONS) {
    warning("Segment %d: more than %d stations, this one is left out", segnum, MAX_STATIONS);
    // With the kind cleared, the segment is not taken for a station whose record was never made.
    extra->special = SEGMENT_SPECIAL_NONE;
    return;
  }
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
  segment_extra* extra = &Segment_extras[segnum];
  // Both tables are checked before anything is made. If station_create refused on its own,
  // extra->station would not name a new record and the lines below would change another station.
  if (Num_robot_makers >= MAX_ROBOT_MAKERS || Num_stations >= MAX_STATIONS) {
    warning("Segment %d: more than %d robot makers or %d stations, this one is left out", segnum,
            MAX_ROBOT_MAKERS, MAX_STATIONS);
    extra->special = SEGMENT_SPECIAL_NONE;
    extra->maker = -1;
    return;
  }
  station_create(segnum);
  station* st = &Station_table[extra->station];
  // Replaces the general capacity that station_create has just set: on skill level 2 it is 5.0,
  // enough for five robots.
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
  // Has to come first, because station_create takes the kind from the segment and not from an
  // argument.
  Segment_extras[segnum].special = static_cast<uint8_t>(kind);
  if (kind == SEGMENT_SPECIAL_ROBOT_MAKER)
    robot_maker_create(segnum);
  else
    station_create(segnum);
}

void robot_maker_trigger(int segnum) {
  station_log("Trigger matcen, segment %i\n", segnum);
  if (segnum < 0 || segnum > Highest_segment_index) return;
  const int maker = Segment_extras[segnum].maker;
  if (Segment_extras[segnum].special != SEGMENT_SPECIAL_ROBOT_MAKER || maker < 0 ||
      maker >= Num_robot_makers) {
    station_log("Segment %d has no robot maker: trigger ignored\n", segnum);
    return;
  }
  station* st = &Station_table[Robot_maker_table[maker].fuelcen_num];
  // A trigger on a maker that is already on is ignored and costs no life.
  if (st->enabled || st->lives <= 0) return;
  if (Skill_level + 1 < NUM_SKILL_LEVELS) st->lives--;
  // Far longer than any wait robot_maker_frame picks, so a waiting maker starts its first clip
  // without delay unless something holds it back.
  st->timer = MAKER_TRIGGERED_TIMER;
  st->enabled = 1;
  // Each activation starts with a full capacity again, whatever the last one left over.
  st->capacity = i2f(Skill_level + 3);
  st->disable_time = maker_active_time();

  // An invisible light halfway from the centre to the segment's corner 0.
  vector pos = st->center;
  const vector& corner = Mine_vertices[Segment_table[segnum].verts[0]];
  pos.x += (corner.x - pos.x) / 2;
  pos.y += (corner.y - pos.y) / 2;
  pos.z += (corner.z - pos.z) / 2;
  const int light = object_create(OBJECT_TYPE_LIGHT, 0, segnum, &pos, nullptr, 0,
                                  CONTROL_TYPE_LIGHT, MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
  // The maker is already on at this point, so without the light it still works.
  if (light == -1) {
    station_log("Can't create invisible flare for matcen.\n");
    return;
  }
  Object_table[light].lifeleft = maker_active_time();
  Object_table[light].ctype.light_info.intensity = MAKER_LIGHT_INTENSITY;
}

object* create_morph_robot(int segnum, const vector* pos, int robot_type) {
  player* p = &Player_records[Player_num];
  p->num_robots_level++;
  p->num_robots_total++;
  const robot_info* ri = &Robot_info[robot_type];
  const matrix identity = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
  const int objnum = object_create(OBJECT_TYPE_ROBOT, static_cast<uint8_t>(robot_type), segnum, pos,
                                   &identity, Polygon_model_table[ri->model_num].rad,
                                   CONTROL_TYPE_AI, MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_MODEL);
  if (objnum == -1) {
    station_log("Can't create morph robot.  Aborting morph.\n");
    return nullptr;
  }
  object* obj = &Object_table[objnum];
  obj->rtype.pobj_info.model_num = ri->model_num;
  obj->rtype.pobj_info.subobj_flags = 0;
  obj->mtype.phys_info.mass = ri->mass;
  obj->mtype.phys_info.drag = ri->drag;
  obj->mtype.phys_info.flags |= PHYSICS_FLAG_LEVELLING;
  obj->shields = ri->strength;
  ai_setup_object(objnum, ri->behavior, -1);
  path_random(obj, 6, -1);
  // Set last, so that the object's behavior decides the starting mode whatever path_random did to
  // it.
  Robot_ai_state[objnum].mode = ai_behavior_start_mode(obj->ctype.ai_info.behavior);
  return obj;
}

// The record must be an element of Station_table, since its position there is the station number.
// Time only builds up after the checks for capacity, robot types and crowding have passed, so a
// maker held back by one of them does not save up waiting time.
void robot_maker_frame(station* st) {
  if (!st->enabled) return;
  const int station_num = static_cast<int>(st - Station_table);
  // Counted before the capacity check: a maker that has used up its capacity must still run out of
  // time, or it would stay enabled and ignore later triggers.
  if (st->disable_time > 0) {
    st->disable_time -= Last_frame_time;
    if (st->disable_time <= 0) {
      station_log("Robot center #%i gets disabled due to time running out.\n", station_num);
      st->enabled = 0;
    }
  }
  if (st->capacity <= 0) return;
  const int segnum = st->segnum;
  const int maker = Segment_extras[segnum].maker;
  if (maker < 0 || maker >= Num_robot_makers) {
    station_log("Non-functional robotcen at %d\n", segnum);
    return;
  }
  const robot_maker* rm = &Robot_maker_table[maker];
  if (rm->robot_flags[0] == 0 && rm->robot_flags[1] == 0) return;
  const player* p = &Player_records[Player_num];
  // The difference is the number of robots still alive. In a level that began with 20, makers
  // pause once 35 are alive.
  if (p->num_robots_level - p->num_kills_level >= ROBOT_MAKER_MAX_ALIVE + Level_robot_count) return;

  st->timer += Last_frame_time;
  const vclip& clip = Video_clips[ROBOT_MAKER_CLIP];
  // Phase 0 waits and then starts the clip; phase 1 lets half of the clip pass and then makes the
  // robot. Each change of phase restarts the timer.
  switch (st->flag) {
    case 0: {
      fix wait = MAKER_MULTI_WAIT;
      if (!(Game_mode_flags & GAME_MODE_MULTI)) {
        const fix distance = vec_distance_quick(&Local_player_object->pos, &st->center);
        // A 15-bit random number is below 0.5 in fixed point, so the first part lies between 2.0
        // and 3.0. A player 64.0 away adds 1.0. Anything over 5.0 is replaced by 5.0 plus up to
        // half a second, which bounds the wait of a distant maker.
        wait = 2 * (rand_next() + F1_0) + distance / 64;
        if (wait > MAKER_MULTI_WAIT) wait = rand_next() + MAKER_MULTI_WAIT;
      }
      if (st->timer <= wait) return;
      int made = 0;
      for (int i = 0; i <= Highest_object_index; i++)
        if (Object_table[i].type == OBJECT_TYPE_ROBOT &&
            (Object_table[i].matcen_creator ^ ROBOT_MAKER_CREATOR_FLAG) == station_num)
          made++;
      if (made > Skill_level + 3) {
        station_log("Cannot morph: center %i has already put out %i robots.\n", station_num, made);
        // Halving makes the next try come sooner than a whole wait: 4.0 becomes 2.0. Just after a
        // trigger the timer is so large that it stays above the wait for several frames, each with
        // its own try.
        st->timer /= 2;
        return;
      }
      int steps = 0;
      for (int n = Segment_table[segnum].objects; n != -1; n = Object_table[n].next) {
        // A proper list cannot have more than MAX_OBJECTS entries, so this ends a walk that would
        // otherwise loop forever.
        if (++steps > MAX_OBJECTS) {
          station_log("Object list in segment %d is circular.", segnum);
          return;
        }
        object* o = &Object_table[n];
        if (o->type != OBJECT_TYPE_ROBOT && o->type != OBJECT_TYPE_PLAYER) continue;
        if (o->type == OBJECT_TYPE_ROBOT)
          robot_in_blocked_maker(o);
        else
          player_in_blocked_maker(o);
        // Only the first robot or player found is dealt with in a try, and the list is not
        // followed any further after its handler has run.
        st->timer /= 2;
        return;
      }
      const int fireball =
          explosion_create(segnum, &st->center, ROBOT_MAKER_CLIP_SIZE, ROBOT_MAKER_CLIP);
      if (fireball != -1)
        segment_orientation(&Object_table[fireball].orient, &Segment_table[segnum]);
      if (clip.sound >= 0)
        sound_link_to_position_simple(clip.sound, segnum, 0, &st->center, 0, F1_0);
      st->flag = 1;
      st->timer = 0;
      break;
    }
    case 1: {
      if (st->timer <= clip.play_time / 2) return;
      // Phase, capacity and timer are settled before the robot is attempted. A try that finds no
      // type or no free object therefore still costs 1.0 and is followed by a normal wait, not by
      // another try on the next frame.
      st->flag = 0;
      st->capacity -= F1_0;
      st->timer = 0;
      // The allowed types that exist, ascending.
      int types[64], count = 0;
      // Type 37 is bit 5 of word 1. The two words hold 64 bits, which is also the size of the
      // list.
      for (int t = 0; t < 64 && t < Num_robot_types; t++)
        if ((static_cast<uint32_t>(rm->robot_flags[t / 32]) & (1u << (t % 32))) &&
            gamedata_robot_type_defined(t))
          types[count++] = t;
      if (count == 0) return;
      // Scales the 15-bit random number to an index: with 3 types, 20000 gives 60000 >> 15 = 1,
      // and the largest value, 32767, gives 2, so the index stays below count.
      const int type = count == 1 ? types[0] : types[(rand_next() * count) >> 15];
      station_log("Morph: (type = %i) (seg = %i) (capacity = %08x)\n", type, segnum, st->capacity);
      object* obj = create_morph_robot(segnum, &st->center, type);
      if (!obj) {
        station_log("Warning: create_morph_robot returned NULL (no objects left?)\n");
        return;
      }
      obj->matcen_creator = static_cast<int8_t>(station_num | ROBOT_MAKER_CREATOR_FLAG);
      vector toward;
      vec_sub(&toward, &Local_player_object->pos, &obj->pos);
      // Copied first, because vector_to_matrix writes the orientation that this vector is part of.
      const vector up = obj->orient.up;
      vector_to_matrix(&obj->orient, &toward, &up, nullptr);
      morph_object_start(obj);
      break;
    }
    // A phase other than 0 or 1, which a restored record could hold, goes back to waiting.
    default:
      st->flag = 0;
      st->timer = 0;
      break;
  }
}

void stations_frame() {
  const fix amount = fix_mul(Last_frame_time, STATION_REFILL_RATE);
  for (int i = 0; i < Num_stations; i++) {
    station* st = &Station_table[i];
    switch (st->type) {
      case SEGMENT_SPECIAL_ROBOT_MAKER:
        // While robots are suspended the whole step is skipped, so the maker's remaining active
        // time stands still as well.
        if (!(Game_suspend_flags & SUSPEND_ROBOTS)) robot_maker_frame(st);
        break;
      case SEGMENT_SPECIAL_FUEL:
      case SEGMENT_SPECIAL_REPAIR:
        // Makers are not refilled here; their capacity comes back only with a trigger.
        if (st->max_capacity > 0 && st->segnum != Station_last_segment &&
            st->capacity < st->max_capacity) {
          st->capacity += amount;
          if (st->capacity > st->max_capacity) st->capacity = st->max_capacity;
        }
        break;
      default: break;
    }
  }
}

fix station_give_energy(const segment* seg, fix wanted) {
  return give(seg, wanted, SEGMENT_SPECIAL_FUEL, &Last_energy_sound_time, true);
}

// Unlike energy, taking shields is not reported to the escort.
fix station_give_shields(const segment* seg, fix wanted) {
  return give(seg, wanted, SEGMENT_SPECIAL_REPAIR, &Last_shield_sound_time, false);
}

// Remaining lives are left alone; only the current activation ends.
void robot_makers_disable() {
  for (int i = 0; i < Num_robot_makers; i++) {
    station* st = &Station_table[Robot_maker_table[i].fuelcen_num];
    st->enabled = 0;
    st->disable_time = 0;
  }
}

void robot_makers_reset() {
  for (int i = 0; i < Num_stations; i++) {
    station* st = &Station_table[i];
    if (st->type != SEGMENT_SPECIAL_ROBOT_MAKER) continue;
    // Creation leaves lives at 0 and robot_maker_trigger refuses a maker without any, so new
    // makers cannot be switched on until this has run.
    st->lives = ROBOT_MAKER_LIVES;
    st->enabled = 0;
    st->disable_time = 0;
  }
}

// Writes 4 + 4 bytes, four single bytes, four 4-byte values and a 12-byte vector: the 40 of
// STATION_RECORD_SIZE. Going field by field keeps struct padding out of the record; a change here
// needs the same change in station_restore.
void station_save(byte_writer* w, const station* st) {
  byte_write_s32(w, st->type);
  byte_write_s32(w, st->segnum);
  byte_write_s8(w, st->flag);
  byte_write_s8(w, st->enabled);
  byte_write_s8(w, st->lives);
  byte_write_s8(w, st->reserved);
  byte_write_fix(w, st->capacity);
  byte_write_fix(w, st->max_capacity);
  byte_write_fix(w, st->timer);
  byte_write_fix(w, st->disable_time);
  byte_write_vector(w, &st->center);
}

void station_restore(byte_reader* r, station* st) {
  st->type = byte_read_s32(r);
  st->segnum = byte_read_s32(r);
  st->flag = byte_read_s8(r);
  st->enabled = byte_read_s8(r);
  st->lives = byte_read_s8(r);
  st->reserved = byte_read_s8(r);
  st->capacity = byte_read_fix(r);
  st->max_capacity = byte_read_fix(r);
  st->timer = byte_read_fix(r);
  st->disable_time = byte_read_fix(r);
  byte_read_vector(r, &st->center);
}

// Two flag words, two fixed-point values and two 16-bit numbers make 8 + 8 + 4 = 20 bytes.
void robot_maker_save(byte_writer* w, const robot_maker* rm) {
  for (int32_t f : rm->robot_flags) byte_write_s32(w, f);
  byte_write_fix(w, rm->hit_points);
  byte_write_fix(w, rm->interval);
  byte_write_s16(w, rm->segnum);
  byte_write_s16(w, rm->fuelcen_num);
}

void robot_maker_restore(byte_reader* r, robot_maker* rm) {
  for (int32_t& f : rm->robot_flags) f = byte_read_s32(r);
  rm->hit_points = byte_read_fix(r);
  rm->interval = byte_read_fix(r);
  rm->segnum = byte_read_s16(r);
  // An index and not a pointer, so it still finds its station after loading, provided the stations
  // are restored in the same order.
  rm->fuelcen_num = byte_read_s16(r);
}
