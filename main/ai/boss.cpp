// Bosses and death rolls.
#include "main/ai/boss.h"

#include <algorithm>
#include <array>

#include "main/ai/ai.h"
#include "main/assets/polymodel.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/morph.h"
#include "main/mine/objpass.h"
#include "main/mine/segment.h"
#include "main/mine/soundobj.h"
#include "main/mine/wall.h"
#include "main/weapons/fireball.h"
#include "main/weapons/reactor.h"
#include "platform/digi.h"

// A boss's special behaviour runs on global timers compared with GameTime, so the state serves a
// single boss. Segment lists are flooded outwards from where it stands; boss_cloak_teleport_frame
// times the cloak and jumps to a listed segment in the middle of it, while a hit throws out a
// robot by way of boss_gate_in_robot, which enforces the gate interval and the limit on gated
// robots. Death starts with boss_begin_dying and is stepped by boss_dying_frame until the
// explosion. Ordinary robots keep their roll's start and sound flag in their own AI data but share
// robot_death_roll.
const uint8_t Boss_can_teleport[BOSS_KINDS] = {1, 1, 1, 1, 1, 1, 1, 1};
const uint8_t Boss_spews_extra[BOSS_KINDS] = {0, 1, 0, 0, 0, 0, 0, 0};
const uint8_t Boss_spews_on_energy[BOSS_KINDS] = {1, 1, 0, 1, 0, 1, 1, 1};
const uint8_t Boss_spews_on_matter[BOSS_KINDS] = {0, 0, 1, 1, 1, 1, 0, 1};
const uint8_t Boss_energy_immune[BOSS_KINDS] = {0, 0, 1, 1, 0, 0, 0, 0};
const uint8_t Boss_matter_immune[BOSS_KINDS] = {0, 0, 0, 0, 1, 1, 1, 0};
const uint8_t Boss_back_spot_only[BOSS_KINDS] = {0, 0, 0, 0, 0, 1, 0, 1};
const uint8_t Boss_spew_types[BOSS_KINDS][BOSS_MAX_SPEW_TYPES] = {
    {38, 40, 0},  {37, 0, 0},   {43, 57, 0},  {26, 27, 58},
    {59, 58, 54}, {60, 61, 54}, {69, 29, 24}, {72, 60, 73}};
// Rows with fewer than three types are padded with 0; these counts keep the padding from being
// drawn.
const uint8_t Boss_spew_type_count[BOSS_KINDS] = {2, 1, 2, 3, 3, 3, 3, 3};

fix Boss_cloak_began;
fix Boss_cloak_ends;
fix Boss_last_teleport_time;
fix Boss_last_gate_time;
fix Boss_teleport_period = 8 * F1_0;
fix Boss_cloak_period = 10 * F1_0;
fix Boss_cloak_length = BOSS_CLOAK_LENGTH;
fix Boss_gate_interval = 6 * F1_0;
int16_t Boss_gate_segments[MAX_BOSS_SEGMENTS];
int Num_boss_gate_segments;
int16_t Boss_teleport_segments[MAX_BOSS_SEGMENTS];
int Num_boss_teleport_segments;
int Boss_death_roll_on;
fix Boss_death_roll_start;
int Boss_death_sound_on;
fix Boss_last_hit_time = -10 * F1_0;
fix Boss_back_dot;

namespace {

constexpr int SOUND_BIG_EXPLOSION = 11;
constexpr fix BOSS_DEATH_ROLL_TIME = 6 * F1_0;
constexpr fix BOSS_AWAKE_AFTER_HIT = 2 * F1_0;
constexpr fix BOSS_EXPLODE_DELAY = F1_0 / 4;
constexpr fix GATE_EXPLOSION_SIZE = 10 * F1_0;
constexpr fix FLING_SPEED = 128 * F1_0;

bool valid_segment(int segnum) { return segnum >= 0 && segnum <= Highest_segment_index; }

int objnum_of(const object* obj) { return static_cast<int>(obj - Object_table); }

// The boss of the level: the last robot of a boss type, null none.
object* level_boss() {
  object* boss = nullptr;
  for (int i = 0; i <= Highest_object_index; i++) {
    object& o = Object_table[i];
    if (o.type == OBJECT_TYPE_ROBOT && boss_kind_of(&o) >= 0) boss = &o;
  }
  return boss;
}

bool side_flyable(const segment& seg, int side) {
  return seg.sides[side].wall == -1 || (wall_doorway_flags(&seg, side) & PASS_FLAG_FLY);
}

// The sound of the warp clip at a point of a segment.
void warp_sound(int segnum, const vector* pos) {
  if (BOSS_WARP_CLIP < Num_vclips && Video_clips[BOSS_WARP_CLIP].sound >= 0)
    sound_link_to_position_simple(Video_clips[BOSS_WARP_CLIP].sound, segnum, 0, pos, 0, F1_0);
}

// Backdates the last gate-in so that a quarter of the interval remains: with 6.0 s it is set 4.5 s
// ago and the next try can pass after 1.5 s.
void gate_retry_later() { Boss_last_gate_time = GameTime - Boss_gate_interval * 3 / 4; }

}  // namespace

int boss_kind(const robot_info* type) {
  if (!type || type->boss_flag < BOSS_KIND_FIRST || type->boss_flag > BOSS_KIND_LAST) return -1;
  return type->boss_flag - BOSS_KIND_FIRST;
}

int boss_kind_of(const object* obj) {
  // The id is checked against the loaded types before it indexes Robot_info.
  if (!obj || obj->type != OBJECT_TYPE_ROBOT || obj->id >= Num_robot_types) return -1;
  return boss_kind(&Robot_info[obj->id]);
}

// The boss itself is the probe: object_intersects_wall is given nothing but the object, so each
// spot must first be written into it and relinked. A caller that wants the boss back where it was
// has to save its place, as boss_build_segment_list does.
int boss_fits_in_segment(object* boss, int segnum) {
  const segment& seg = Segment_table[segnum];
  vector centre;
  segment_center_point(&centre, &seg);
  const int objnum = objnum_of(boss);
  for (int i = 0; i < 1 + MAX_VERTICES_PER_SEGMENT; i++) {
    vector spot = centre;
    if (i > 0) {
      // Halfway, summed in 64 bits: a far corner's sum leaves the 32-bit range.
      vec_average(&spot, &centre, &Mine_vertices[seg.verts[i - 1]]);
    }
    boss->pos = spot;
    object_relink(objnum, segnum);
    if (!object_intersects_wall(boss)) return 1;
  }
  return 0;
}

void boss_build_segment_list(int16_t* list, int* count, int fit, int walls) {
  *count = 0;
  if (fit) ai_log("Boss fits in segments:\n");
  object* boss = level_boss();
  if (!boss || !valid_segment(boss->segnum)) return;
  const int objnum = objnum_of(boss);
  // The fit tests move the boss about, so its place is kept for the end.
  const vector saved_pos = boss->pos;
  const fix saved_size = boss->size;
  const int home = boss->segnum;
  // The boss's own segment goes in without a fit test, so the list has at least one entry whenever
  // there is a boss inside the mine.
  list[(*count)++] = static_cast<int16_t>(home);
  if (fit) ai_log("%4i ", home);

  // Every segment is queued at most once, so a queue of all of them never
  // laps. Once the list is full nothing more is queued; the sides of the
  // segment at hand may still add to it.
  static std::array<uint8_t, MAX_SEGMENTS> visited;
  static std::array<int16_t, MAX_SEGMENTS> queue;
  std::fill(visited.begin(), visited.end(), 0);
  int head = 0, tail = 0;
  bool full = false;
  queue[static_cast<size_t>(tail++)] = static_cast<int16_t>(home);
  visited[static_cast<size_t>(home)] = 1;
  while (head < tail) {
    const int segnum = queue[static_cast<size_t>(head++)];
    const segment& seg = Segment_table[segnum];
    for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++) {
      const int child = seg.children[side];
      if (!valid_segment(child) || !(side_flyable(seg, side) || walls > 0)) continue;
      if (walls > 0) walls--;
      if (visited[static_cast<size_t>(child)]) continue;
      visited[static_cast<size_t>(child)] = 1;
      // Queued before the fit test: a segment too tight for the boss is left off the list but
      // still leads on to the segments behind it.
      if (!full) queue[static_cast<size_t>(tail++)] = static_cast<int16_t>(child);
      if ((fit && !boss_fits_in_segment(boss, child)) || *count >= MAX_BOSS_SEGMENTS) continue;
      list[(*count)++] = static_cast<int16_t>(child);
      if (fit) ai_log("%4i ", child);
      // Emptying the queue ends the outer loop, but the remaining sides of this segment are still
      // examined. If side 0 brings the count to 100, five more can follow, giving 105, which stays
      // within the 112 entries of the arrays.
      if (*count >= BOSS_SEGMENT_LIMIT) {
        ai_log(
            "Warning: Too many boss teleport segments.  Found %i after searching %i/%i segments.\n",
            BOSS_SEGMENT_LIMIT, child, Highest_segment_index + 1);
        full = true;
        head = tail;
      }
    }
  }
  boss->size = saved_size;
  boss->pos = saved_pos;
  object_relink(objnum, home);
}

void boss_teleport(object* boss) {
  const int n = Num_boss_teleport_segments;
  if (n <= 0 || n > MAX_BOSS_SEGMENTS) return;
  // The draw is 0..32767, so the shift gives 0..n-1: with n = 100 the highest draw yields 99.
  const int segnum = Boss_teleport_segments[(rand_next() * n) >> 15];
  if (!valid_segment(segnum)) return;
  const int objnum = objnum_of(boss);
  segment_center_point(&boss->pos, &Segment_table[segnum]);
  object_relink(objnum, segnum);
  Boss_last_teleport_time = GameTime;
  vector to_player;
  // Taken after the move, so the boss faces the player from its new place.
  vec_sub(&to_player, &Local_player_object->pos, &boss->pos);
  vector_to_matrix(&boss->orient, &to_player, nullptr, nullptr);
  warp_sound(segnum, &boss->pos);
  // The warp sound is linked to a position, not to the boss, so silencing the boss's own sounds
  // leaves it playing. The looping sight sound is then started afresh on the boss.
  sound_kill_for_object(objnum);
  sound_link_to_object_simple(Robot_info[boss->id].see_sound, objnum, 1, F1_0, 512 * F1_0);
  Robot_ai_state[objnum].next_fire_time = 0;
  Robot_ai_state[objnum].next_fire_time2 = 0;
}

void boss_cloak_teleport_frame(object* boss, int seen) {
  // A stored time ahead of the clock would make the elapsed time negative and stretch the wait, so
  // both timers are pulled back to now.
  if (GameTime < Boss_last_teleport_time) Boss_last_teleport_time = GameTime;
  if (GameTime < Boss_last_gate_time) Boss_last_gate_time = GameTime;
  const int kind = boss_kind_of(boss);
  if (kind < 0 || !Boss_can_teleport[kind] || Boss_death_roll_on) return;
  if (!seen && GameTime - Boss_last_hit_time > BOSS_AWAKE_AFTER_HIT) return;
  int8_t& cloaked = boss->ctype.ai_info.flags[AI_FLAG_CLOAKED];
  if (cloaked) {
    // Renewing the hit time each cloaked frame keeps the test above passing, so a cloak runs to
    // its end even when the player goes out of sight.
    Boss_last_hit_time = GameTime;
    // With a 7.0 s cloak and margins of 2.3333 s, a jump can come only between about 2.33 and 4.67
    // s into it. That window is shorter than the initial 8.0 s teleport period, so a cloak then
    // holds one jump at most.
    if (GameTime - Boss_cloak_began > BOSS_CLOAK_MARGIN &&
        Boss_cloak_ends - GameTime > BOSS_CLOAK_MARGIN &&
        GameTime - Boss_last_teleport_time > Boss_teleport_period)
      boss_teleport(boss);
    if (GameTime < Boss_cloak_began || GameTime > Boss_cloak_ends) cloaked = 0;
    return;
  }
  const fix since_cloak = GameTime - Boss_cloak_ends;
  // The wait covers a cloak end up to one cloak length ahead as well as the pause after it, from
  // -7.0 to 10.0 s with the initial values. An end further ahead than that cannot belong to a
  // cloak already begun, and a new one starts.
  if (since_cloak >= -Boss_cloak_length && since_cloak <= Boss_cloak_period) return;
  Boss_cloak_began = GameTime;
  Boss_cloak_ends = GameTime + Boss_cloak_length;
  cloaked = 1;
}

int boss_spot_occupied(const vector* pos, fix size, int segnum) {
  if (!valid_segment(segnum)) return 0;
  // Walks the segment's own object list, so a body linked into a neighbouring segment is not
  // considered.
  for (int i = Segment_table[segnum].objects; i != -1; i = Object_table[i].next) {
    const object& o = Object_table[i];
    // A robot comes out of the boss itself: its body takes no spot.
    if ((o.type != OBJECT_TYPE_PLAYER && o.type != OBJECT_TYPE_ROBOT &&
         o.type != OBJECT_TYPE_REACTOR) ||
        boss_kind_of(&o) >= 0)
      continue;
    if (vec_distance_quick(pos, &o.pos) < o.size + size) return 1;
  }
  return 0;
}

int boss_gate_in_robot(int segnum, int robot_type, const vector* pos) {
  if (!valid_segment(segnum) || robot_type < 0 || robot_type >= Num_robot_types) return -1;
  // Refusals up to here leave the timer alone; the later ones move it so that the search is not
  // repeated on each call.
  if (GameTime - Boss_last_gate_time < Boss_gate_interval) return -1;
  int gated = 0;
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == OBJECT_TYPE_ROBOT && Object_table[i].matcen_creator == -1) gated++;
  // At skill 0 the bound is 6: with six gated robots alive a seventh is still let in, and with
  // seven the gate waits.
  if (gated > (Skill_level + 3) * 2) {
    ai_log("Boss gated in %i robots already: waiting.\n", gated);
    gate_retry_later();
    return -1;
  }
  vector spot;
  if (pos)
    spot = *pos;
  else
    random_point_in_segment(&spot, segnum);
  const robot_info& r = Robot_info[robot_type];
  // The object does not exist yet, so its size comes from the model's radius.
  const fix size = Polygon_model_table[r.model_num].rad;
  if (boss_spot_occupied(&spot, size, segnum)) {
    gate_retry_later();
    return -1;
  }
  const int objnum = object_create(OBJECT_TYPE_ROBOT, static_cast<uint8_t>(robot_type), segnum,
                                   &spot, &Identity_matrix, size, CONTROL_TYPE_AI,
                                   MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_MODEL);
  if (objnum == -1) {
    gate_retry_later();
    return -1;
  }
  object* robot = &Object_table[objnum];
  robot->lifeleft = BOSS_GATED_LIFE;
  robot->rtype.pobj_info.model_num = r.model_num;
  robot->rtype.pobj_info.subobj_flags = 0;
  robot->mtype.phys_info.mass = r.mass;
  robot->mtype.phys_info.drag = r.drag;
  robot->mtype.phys_info.flags |= PHYSICS_FLAG_LEVELLING;
  robot->shields = r.strength;
  // This mark is what the count at the top looks for; without it gated robots would escape the
  // limit.
  robot->matcen_creator = -1;
  ai_setup_object(objnum, r.behavior, -1);
  explosion_create(segnum, &spot, GATE_EXPLOSION_SIZE, BOSS_WARP_CLIP);
  warp_sound(segnum, &spot);
  morph_object_start(robot);
  Boss_last_gate_time = GameTime;
  player& p = Player_records[Player_num];
  p.num_robots_level++;
  p.num_robots_total++;
  return objnum;
}

int boss_spew_bot_on_hit(object* boss, const vector* hit) {
  const int kind = boss_kind_of(boss);
  if (kind < 0) return -1;
  // The boss's segment is where the search for the hit point starts.
  const int segnum = find_point_segment(hit, boss->segnum);
  if (segnum == -1) {
    ai_log("Tried to spew a bot outside the mine!  Aborting!\n");
    return -1;
  }
  // Scales the draw to the row's count: kind 0 has two types, so draws below 16384 give 38 and the
  // others 40.
  const int type = Boss_spew_types[kind][(Boss_spew_type_count[kind] * rand_next()) >> 15];
  if (type >= Num_robot_types) {
    ai_log("Boss spew type %i is no robot type.\n", type);
    return -1;
  }
  const int objnum = boss_gate_in_robot(segnum, type, hit);
  if (objnum == -1) return -1;
  object* robot = &Object_table[objnum];
  // Frames per second in whole numbers: a frame of 2184 (1/30 s) gives 30. It is 0 for a zero
  // frame time or a frame longer than a second, and the robot then appears without being flung.
  const int per_second = Last_frame_time > 0 ? F1_0 / Last_frame_time : 0;
  if (per_second != 0) {
    // About a second of frames without AI, spinning out of the boss.
    ai_add_skip_frames(robot, per_second);
    movement_physics& ph = robot->mtype.phys_info;
    // Subtracting 0x4000 centres the draw on zero, so the spin goes either way: at 30 frames a
    // second from -30720 to just under 30720.
    ph.rotthrust.x = (rand_next() - 0x4000) * per_second / 16;
    ph.rotthrust.y = (rand_next() - 0x4000) * per_second / 16;
    ph.rotthrust.z = (rand_next() - 0x4000) * per_second / 16;
    ph.flags |= PHYSICS_FLAG_USES_THRUST;
    vec_normalized_dir_quick(&ph.velocity, hit, &boss->pos);
    vec_scale(&ph.velocity, FLING_SPEED);
  }
  return objnum;
}

fix boss_sound_length(int game_sound) {
  if (!Sound_initialised || Sound_sample_rate <= 0) return F1_0;
  const int index = sound_resolve_index(game_sound);
  if (index < 0 || index >= MAX_SOUND_FILES || Piggy_sounds[index].length <= 0) return F1_0;
  // The product is taken in 64 bits, since a length of 32768 times F1_0 already exceeds 32. A
  // length of 22050 at a rate of 11025 gives 2.0 s.
  return static_cast<fix>(static_cast<int64_t>(Piggy_sounds[index].length) * F1_0 /
                          Sound_sample_rate);
}

int robot_death_roll(object* robot, fix start, fix duration, int* sound_on, int death_sound,
                     fix scale, fix volume) {
  if (duration == 0) duration = F1_0 / 4;
  const fix t = GameTime - start;
  // Rates proportional to the time elapsed make the spin speed up, and the unequal divisors keep
  // the axes from turning alike.
  robot->mtype.phys_info.rotvel = {t / 9, t / 5, t / 7};
  const fix sound_time = boss_sound_length(death_sound);
  // The scale in whole sixteenths, small enough for the 32-bit products below: the boss's 4.0
  // becomes 64, giving explosions of 8.0 to 12.0 once the sound has begun and 4.0 to 8.0 before.
  const fix size_scale = static_cast<fix>(static_cast<int64_t>(scale) * 16 / F1_0);
  // Starts the sound late enough to finish with the roll: 6.0 s with a 2.0 s sound begins just
  // after 4.0 s. The chance of an explosion follows the frame time, so short frames average about
  // 16 a second before this point and 32 after it.
  if (start + duration - sound_time < GameTime) {
    if (!*sound_on) {
      ai_log("Starting death sound!\n");
      *sound_on = 1;
      sound_link_to_object_simple(death_sound, objnum_of(robot), 0, volume, volume * 256);
    } else if (rand_next() < Last_frame_time * 16) {
      object_spawn_small_explosion(robot, (rand_next() + F1_0) * size_scale / 8, 0);
    }
  } else if (rand_next() < Last_frame_time * 8) {
    object_spawn_small_explosion(robot, (rand_next() + F1_0 / 2) * size_scale / 8, 1);
  }
  return start + duration < GameTime;
}

int robot_dying_frame(object* robot) {
  object_ai_control& ai = robot->ctype.ai_info;
  // A start time of zero means the robot is not dying.
  if (ai.dying_start_time == 0) return 0;
  const robot_info& r = Robot_info[robot->id];
  const int roll = std::max<int>(r.death_roll, 0);
  // Whole seconds from the type's roll value: 1 gives 1 s, 4 gives 3 s, and 10 or more gives the 6
  // s ceiling.
  const fix duration = std::min(roll / 2 + 1, 6) * F1_0;
  // The flag is stored in a byte while the roll takes an int pointer, so it is copied out and
  // written back.
  int sound_on = ai.dying_sound_playing;
  const int over = robot_death_roll(robot, ai.dying_start_time, duration, &sound_on,
                                    r.deathroll_sound, roll * F1_0 / 8, roll * F1_0 / 2);
  ai.dying_sound_playing = static_cast<uint8_t>(sound_on);
  if (over) {
    object_explode(robot, BOSS_EXPLODE_DELAY);
    sound_link_to_object_simple(SOUND_BIG_EXPLOSION, objnum_of(robot), 0, 2 * F1_0, 512 * F1_0);
    if (Current_level < 0 && r.thief) thief_recreate(robot);
  }
  return 1;
}

void boss_dying_frame(object* boss) {
  // The roll's end comes once: the boss explodes at it.
  if (boss_kind_of(boss) < 0 || (boss->flags & OBJECT_FLAG_EXPLODING)) return;
  if (!robot_death_roll(boss, Boss_death_roll_start, BOSS_DEATH_ROLL_TIME, &Boss_death_sound_on,
                        Robot_info[boss->id].deathroll_sound, 4 * F1_0, 4 * F1_0))
    return;
  reactor_destroyed(nullptr);
  object_explode(boss, BOSS_EXPLODE_DELAY);
  sound_link_to_object_simple(SOUND_BIG_EXPLOSION, objnum_of(boss), 0, 2 * F1_0, 512 * F1_0);
}

void boss_begin_dying(object* boss) {
  if (boss_kind_of(boss) < 0) return;
  // This flag makes ai_frame_bookkeeping step the roll and stops boss_cloak_teleport_frame from
  // cloaking or moving the boss.
  Boss_death_roll_on = 1;
  Boss_death_roll_start = GameTime;
}

void robot_begin_dying(object* robot) {
  object_ai_control& ai = robot->ctype.ai_info;
  ai.dying_start_time = GameTime;
  ai.dying_sound_playing = 0;
  // Clears any AI frames still to be skipped, such as those given to a freshly spewed robot.
  ai.flags[AI_FLAG_SKIP_COUNT] = 0;
}

// Ten seconds before time zero is well past the 2.0 s a hit keeps the boss active; a plain 0 would
// count as a fresh hit when the clock starts at zero.
void boss_reset_hit_time() { Boss_last_hit_time = -10 * F1_0; }
