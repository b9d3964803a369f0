// Bosses: the segment lists (a large model, one wall allowed, the list cut
// at 100 in a big mine), the cloak and teleport timeline under a scripted
// clock, gating by skill, spewing, the death rolls with their sound timing,
// and the boss's death ending the level like the reactor's.
#include "main/ai/boss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ai_fixture.h"
#include "main/mine/fvi.h"
#include "main/mine/wall.h"
#include "main/weapons/damage.h"
#include "main/weapons/reactor.h"
#include "platform/digi.h"

namespace {

using aifix::Harness;

class Boss : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    Boss_cloak_began = Boss_cloak_ends = 0;
    Boss_last_teleport_time = Boss_last_gate_time = 0;
    Boss_death_roll_on = Boss_death_sound_on = 0;
    Boss_death_roll_start = 0;
    Boss_last_hit_time = -10 * F1_0;
    Boss_gate_interval = 2 * F1_0;
    Boss_teleport_period = 7 * F1_0;
    Boss_cloak_period = 10 * F1_0;
    Reactor_destroyed = 0;
  }
  void TearDown() override {
    Reactor_destroyed = 0;
    Boss_death_roll_on = 0;
    Boss_death_roll_start = 0;
    Harness::TearDown();
  }
  static object* level_boss() {
    for (int i = 0; i <= Highest_object_index; i++)
      if (boss_kind_of(&Object_table[i]) >= 0) return &Object_table[i];
    return nullptr;
  }
  // The smallest extent of the segment's corners along x, y and z.
  static fix narrowest(int segnum) {
    vector lo{INT32_MAX, INT32_MAX, INT32_MAX}, hi{INT32_MIN, INT32_MIN, INT32_MIN};
    for (int16_t v : Segment_table[segnum].verts) {
      const vector& p = Mine_vertices[v];
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return std::min({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  }
  static std::vector<int> teleport_list() {
    return {Boss_teleport_segments, Boss_teleport_segments + Num_boss_teleport_segments};
  }
};

TEST_F(Boss, KindsAreFlags21To28AndOtherFlagsMakeOrdinaryRobots) {
  robot_info r{};
  for (auto [flag, kind] : std::vector<std::pair<int, int>>{
           {0, -1}, {1, -1}, {2, -1}, {20, -1}, {21, 0}, {25, 4}, {28, 7}, {29, -1}, {-3, -1}}) {
    r.boss_flag = static_cast<int8_t>(flag);
    EXPECT_EQ(boss_kind(&r), kind) << flag;
  }
  // A robot of flag 29 is killed outright, like any robot without a roll.
  mine(minebuild::corridor(3));
  Robot_info[aifix::KIT_HULK].boss_flag = 29;
  object* odd = robot(aifix::KIT_HULK, 1, centre(1));
  EXPECT_EQ(damage_robot(odd, odd->shields + 1), 1);
  EXPECT_EQ(Boss_death_roll_on, 0);
  EXPECT_TRUE(odd->flags & OBJECT_FLAG_EXPLODING);
}

TEST_F(Boss, TheKitsLargeBossFitsOnlyItsHallsBigCubes) {
  kit_level("k2kit-3.rl2");
  object* boss = level_boss();
  ASSERT_NE(boss, nullptr);
  const int home = boss->segnum;
  const vector pos = boss->pos;
  const fix size = boss->size;
  EXPECT_GT(size, 15 * F1_0);
  int16_t list[MAX_BOSS_SEGMENTS];
  int count = -1;
  const std::string log = logged([&] { boss_build_segment_list(list, &count, 1, 0); });
  EXPECT_NE(log.find("Boss fits in segments:"), std::string::npos);
  EXPECT_EQ(list[0], home);
  std::set<int> listed(list, list + count);
  EXPECT_EQ(listed.size(), static_cast<size_t>(count));
  // The hall's three cubes of 40 units, nothing narrower.
  for (int i = 1; i < count; i++) EXPECT_GE(narrowest(list[i]), 39 * F1_0) << list[i];
  int hall = 0;
  for (int s = 0; s <= Highest_segment_index; s++)
    if (narrowest(s) >= 39 * F1_0 && narrowest(s) <= 41 * F1_0) {
      hall++;
      EXPECT_TRUE(listed.count(s)) << s;
    }
  EXPECT_EQ(hall, 3);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Num_boss_teleport_segments, 3);
  // The boss is put back where it stood.
  EXPECT_EQ(boss->segnum, home);
  EXPECT_EQ(boss->pos.x, pos.x);
  EXPECT_EQ(boss->pos.z, pos.z);
  EXPECT_EQ(boss->size, size);
  // A boss of 8 units fits the corridors of 20 as well.
  boss->size = 8 * F1_0;
  boss_build_segment_list(list, &count, 1, 0);
  EXPECT_GT(count, 6);
  // The gate list takes every reachable segment, fitting or not.
  boss->size = size;
  EXPECT_GE(Num_boss_gate_segments, count);
}

TEST_F(Boss, FittingOnlyAtHomeTheListIsRebuiltThroughOneWall) {
  // Segment 0's only neighbour lies behind a closed wall.
  mine(minebuild::corridor(3), 2);
  minebuild::add_door(0, 5, WALL_TYPE_CLOSED);
  object* boss = robot(aifix::KIT_BOSS, 0, centre(0));
  boss->size = 8 * F1_0;
  ai_prepare_level();
  EXPECT_EQ(Num_boss_gate_segments, 1);
  EXPECT_EQ(teleport_list(), (std::vector<int>{0, 1, 2}));
  // Too large for the corridor: only its own segment, wall or not.
  boss->size = 11 * F1_0;
  ai_prepare_level();
  EXPECT_EQ(teleport_list(), std::vector<int>{0});
}

// The spots tried are halfway from the centre to each corner, also for a
// corner so far out that the sum of the two leaves the 32-bit range.
TEST_F(Boss, TheSpotsTriedAreHalfwayToAFarCorner) {
  mine(minebuild::corridor(3), 2);
  object* boss = robot(aifix::KIT_BOSS, 0, centre(0));
  // Too large for the centre and every corner's spot in the spike the far
  // corner makes: the last spot tried, the far corner's, is where the boss
  // stands after.
  boss->size = 100 * F1_0;
  const int last = Segment_table[0].verts[MAX_VERTICES_PER_SEGMENT - 1];
  const vector kept = Mine_vertices[last];
  Mine_vertices[last] = {2000000000, -2000000000, 2000000000};
  segments_validate_all();
  vector mid;
  segment_center_point(&mid, &Segment_table[0]);
  boss_fits_in_segment(boss, 0);
  const vector& far = Mine_vertices[last];
  EXPECT_EQ(boss->pos.x, static_cast<fix>((int64_t{mid.x} + far.x) / 2));
  EXPECT_EQ(boss->pos.y, static_cast<fix>((int64_t{mid.y} + far.y) / 2));
  EXPECT_EQ(boss->pos.z, static_cast<fix>((int64_t{mid.z} + far.z) / 2));
  Mine_vertices[last] = kept;
  segments_validate_all();
  boss->pos = centre(0);
  object_relink(static_cast<int>(boss - Object_table), 0);
}

TEST_F(Boss, ABigMineCutsTheListAfterAHundredWithAWarning) {
  minebuild::Mine m;
  for (int i = 0; i < 9; i++)
    for (int j = 0; j < 9; j++)
      for (int k = 0; k < 9; k++) m.cell(i, j, k, minebuild::EDGE);
  m.connect();
  mine(m, 728);
  robot(aifix::KIT_BOSS, 0, centre(0));
  int16_t list[MAX_BOSS_SEGMENTS];
  int count = 0;
  const std::string log = logged([&] { boss_build_segment_list(list, &count, 0, 0); });
  EXPECT_GE(count, BOSS_SEGMENT_LIMIT);
  EXPECT_LE(count, BOSS_SEGMENT_LIMIT + 5);
  EXPECT_EQ(std::set<int>(list, list + count).size(), static_cast<size_t>(count));
  EXPECT_NE(log.find("Warning: Too many boss teleport segments.  Found 100 after searching "),
            std::string::npos);
  EXPECT_NE(log.find("/729 segments."), std::string::npos);
  // With the fit test a boss of 16 fits only the cubes off the block's
  // faces; those on its faces are passed through but not listed, and once
  // the list is full none is queued any more.
  level_boss()->size = 16 * F1_0;
  boss_build_segment_list(list, &count, 1, 0);
  EXPECT_GE(count, BOSS_SEGMENT_LIMIT);
  EXPECT_LE(count, BOSS_SEGMENT_LIMIT + 5);
  for (int i = 1; i < count; i++) {
    const int s = list[i], x = s / 81, y = s / 9 % 9, z = s % 9;
    EXPECT_TRUE(x > 0 && x < 8 && y > 0 && y < 8 && z > 0 && z < 8) << s;
  }
  level_boss()->size = 8 * F1_0;
  boss_build_segment_list(list, &count, 0, 0);
  // Breadth first: nothing listed lies further from the corner than what
  // the first hundred reach.
  for (int i = 0; i < count; i++) {
    const int s = list[i], depth = s / 81 + s / 9 % 9 + s % 9;
    EXPECT_LE(depth, 7) << s;
  }
}

TEST_F(Boss, CloakAndTeleportTimelineUnderAScriptedClock) {
  mine(minebuild::corridor(6), 5);
  object* boss = robot(aifix::KIT_BOSS, 0, centre(0));
  boss->size = 8 * F1_0;
  ai_prepare_level();
  ASSERT_EQ(Num_boss_teleport_segments, 6);
  int8_t& cloaked = flag(boss, AI_FLAG_CLOAKED);
  cloaked = 0;
  auto at = [&](fix t, int seen) {
    GameTime = t;
    boss_cloak_teleport_frame(boss, seen);
  };
  // Unseen and not hit lately: the cycle does not move.
  at(100 * F1_0, 0);
  EXPECT_EQ(cloaked, 0);
  EXPECT_EQ(Boss_cloak_began, 0);
  // Seen: it cloaks for 7.0 s.
  at(100 * F1_0, 1);
  EXPECT_EQ(cloaked, 1);
  EXPECT_EQ(Boss_cloak_began, 100 * F1_0);
  EXPECT_EQ(Boss_cloak_ends, 107 * F1_0);
  // No teleport in the first 2.3333 s of the cloak.
  at(102 * F1_0, 1);
  EXPECT_EQ(boss->segnum, 0);
  // Then one, to the segment the scripted random number picks (4 of 6).
  const int pick[] = {0x5800};
  rand_script(pick, 1);
  at(103 * F1_0, 0);  // a cloaked boss stays active unseen
  EXPECT_EQ(boss->segnum, 4);
  EXPECT_EQ(Boss_last_teleport_time, 103 * F1_0);
  EXPECT_EQ(Boss_last_hit_time, 103 * F1_0);
  vector to_ship;
  vec_normalized_dir_quick(&to_ship, &Local_player_object->pos, &boss->pos);
  EXPECT_GT(vec_dot(&to_ship, &boss->orient.forward), F1_0 * 99 / 100);
  EXPECT_EQ(ai(boss).next_fire_time, 0);
  // Not again within the teleport period, nor in the cloak's last 2.3333 s.
  at(104 * F1_0, 1);
  at(105 * F1_0, 1);
  EXPECT_EQ(Boss_last_teleport_time, 103 * F1_0);
  // Uncloaked past its end, then visible for the cloak period.
  at(107 * F1_0 + 1, 1);
  EXPECT_EQ(cloaked, 0);
  at(117 * F1_0, 1);
  EXPECT_EQ(cloaked, 0);
  at(117 * F1_0 + 1, 1);
  EXPECT_EQ(cloaked, 1);
  EXPECT_EQ(Boss_cloak_began, 117 * F1_0 + 1);
  // The clock reset to 0: both times clamp to it.
  Boss_last_gate_time = 50 * F1_0;
  at(0, 0);
  EXPECT_EQ(Boss_last_teleport_time, 0);
  EXPECT_EQ(Boss_last_gate_time, 0);
  // Dying, it neither cloaks nor teleports.
  cloaked = 0;
  Boss_death_roll_on = 1;
  at(200 * F1_0, 1);
  EXPECT_EQ(cloaked, 0);
}

TEST_F(Boss, TeleportWithAnEmptyListOrAnEntryOutsideTheMineStaysPut) {
  mine(minebuild::corridor(3), 2);
  object* boss = robot(aifix::KIT_BOSS, 0, centre(0));
  Num_boss_teleport_segments = 0;
  Boss_teleport_segments[0] = 2;
  boss_teleport(boss);
  EXPECT_EQ(boss->segnum, 0);
  Num_boss_teleport_segments = 1;
  Boss_teleport_segments[0] = 300;
  boss_teleport(boss);
  EXPECT_EQ(boss->segnum, 0);
  Boss_teleport_segments[0] = -1;
  boss_teleport(boss);
  EXPECT_EQ(boss->segnum, 0);
  EXPECT_EQ(boss->pos.z, centre(0).z);
}

// Gated robots stand in a row of cells, one each.
class Gating : public Boss, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(Gating, GatingStopsOnceMoreThanTwiceSkillPlusThreeLive) {
  const auto [skill, most] = GetParam();
  minebuild::Mine m;
  for (int i = 0; i < 20; i++) m.cell(i, 0, 0, minebuild::EDGE);
  m.connect();
  mine(m, 19);
  Skill_level = skill;
  robot(aifix::KIT_BOSS, 0, centre(0));
  const int robots_before = Player_records[0].num_robots_level;
  int made = 0;
  for (int cell = 1; cell < 19; cell++) {
    GameTime += 3 * F1_0;
    const int n = boss_gate_in_robot(cell, aifix::KIT_DRONE, nullptr);
    if (n == -1) {
      EXPECT_EQ(Boss_last_gate_time, GameTime - Boss_gate_interval * 3 / 4);
      break;
    }
    made++;
    const object& r = Object_table[n];
    EXPECT_EQ(r.matcen_creator, -1);
    EXPECT_EQ(r.lifeleft, BOSS_GATED_LIFE);
    EXPECT_EQ(r.shields, Robot_info[aifix::KIT_DRONE].strength);
    EXPECT_EQ(r.segnum, cell);
    EXPECT_EQ(Boss_last_gate_time, GameTime);
    // Within the interval nothing is gated.
    EXPECT_EQ(boss_gate_in_robot(cell + 1, aifix::KIT_DRONE, nullptr), -1);
  }
  EXPECT_EQ(made, most);
  EXPECT_EQ(Player_records[0].num_robots_level, robots_before + most);
}

INSTANTIATE_TEST_SUITE_P(Skills, Gating,
                         ::testing::Values(std::pair{0, 7}, std::pair{2, 11}, std::pair{4, 15}));

TEST_F(Boss, GateInRefusesATakenSpotAndTypesOrSegmentsThatDoNotExist) {
  mine(minebuild::corridor(4), 3);
  robot(aifix::KIT_BOSS, 0, centre(0));
  GameTime = 200 * F1_0;
  EXPECT_EQ(boss_gate_in_robot(1, Num_robot_types, nullptr), -1);
  EXPECT_EQ(boss_gate_in_robot(-1, aifix::KIT_DRONE, nullptr), -1);
  EXPECT_EQ(boss_gate_in_robot(Highest_segment_index + 1, aifix::KIT_DRONE, nullptr), -1);
  EXPECT_EQ(Boss_last_gate_time, 0);
  // The ship's spot.
  const vector ship = Local_player_object->pos;
  EXPECT_EQ(boss_gate_in_robot(3, aifix::KIT_DRONE, &ship), -1);
  EXPECT_EQ(Boss_last_gate_time, GameTime - Boss_gate_interval * 3 / 4);
}

TEST_F(Boss, ASpewedRobotIsFlungOutSpinningAndSleepsASecond) {
  mine(minebuild::corridor(5), 4);
  object* boss = robot(aifix::KIT_BOSS, 1, centre(1));
  GameTime = 300 * F1_0;
  const vector hit = at(2, 0, 0, 0);
  const int first[] = {0x7fff};  // the kind's last spew type
  rand_script(first, 1);
  const int n = boss_spew_bot_on_hit(boss, &hit);
  ASSERT_NE(n, -1);
  object& r = Object_table[n];
  EXPECT_EQ(r.id, 40);
  EXPECT_EQ(r.segnum, 2);
  EXPECT_EQ(ai_skip_count(&r), F1_0 / aifix::FRAME_TIME);
  EXPECT_TRUE(r.mtype.phys_info.flags & PHYSICS_FLAG_USES_THRUST);
  vector dir;
  vec_normalized_dir_quick(&dir, &hit, &boss->pos);
  vec_scale(&dir, 128 * F1_0);
  EXPECT_EQ(r.mtype.phys_info.velocity.x, dir.x);
  EXPECT_EQ(r.mtype.phys_info.velocity.y, dir.y);
  EXPECT_EQ(r.mtype.phys_info.velocity.z, dir.z);
  // At 400 frames a second the skip count holds at its top.
  Last_frame_time = F1_0 / 400;
  GameTime += 10 * F1_0;
  const vector hit2 = at(3, 0, 0, 0);
  const int second[] = {0};
  rand_script(second, 1);
  const int n2 = boss_spew_bot_on_hit(boss, &hit2);
  ASSERT_NE(n2, -1);
  EXPECT_EQ(Object_table[n2].id, 38);
  EXPECT_EQ(ai_skip_count(&Object_table[n2]), 255);
  // Out of the boss's own side, in its own segment: its body is no
  // obstacle.
  GameTime += 10 * F1_0;
  boss->size = 6 * F1_0;
  vector side = boss->pos;
  side.z -= boss->size;
  EXPECT_EQ(find_point_segment(&side, boss->segnum), boss->segnum);
  EXPECT_NE(boss_spew_bot_on_hit(boss, &side), -1);
}

TEST_F(Boss, SpewingRefusesAPointOutsideTheMineAndTypesTheTableLacks) {
  mine(minebuild::corridor(3), 2);
  object* boss = robot(aifix::KIT_BOSS, 0, centre(0));
  GameTime = 300 * F1_0;
  const vector outside = at(0, 0, 40 * F1_0, 0);
  int made = 0;
  const std::string log = logged([&] { made = boss_spew_bot_on_hit(boss, &outside); });
  EXPECT_EQ(made, -1);
  EXPECT_NE(log.find("Tried to spew a bot outside the mine!  Aborting!"), std::string::npos);
  EXPECT_EQ(Boss_last_gate_time, 0);
  // A table of 30 types holds neither of kind 0's spew types.
  Num_robot_types = 30;
  const vector inside = at(1, 0, 0, 0);
  const int first[] = {0};
  rand_script(first, 1);
  const std::string refused = logged([&] { made = boss_spew_bot_on_hit(boss, &inside); });
  EXPECT_EQ(made, -1);
  EXPECT_NE(refused.find("Boss spew type 38 is no robot type."), std::string::npos) << refused;
  EXPECT_EQ(Boss_last_gate_time, 0);
  // Not a boss: nothing.
  Num_robot_types = 41;
  object* drone = robot(aifix::KIT_DRONE, 2, centre(2));
  EXPECT_EQ(boss_spew_bot_on_hit(drone, &inside), -1);
}

// A fake death sound of `samples` bytes for the type's death-roll sound.
class DeathRolls : public Boss {
 protected:
  void SetUp() override {
    Boss::SetUp();
    saved_init_ = Sound_initialised;
    saved_rate_ = Sound_sample_rate;
    std::copy(std::begin(Sound_map), std::end(Sound_map), saved_map_);
    saved_sound_ = Piggy_sounds[SOUND_SLOT];
  }
  void TearDown() override {
    Sound_initialised = saved_init_;
    Sound_sample_rate = saved_rate_;
    std::copy(std::begin(saved_map_), std::end(saved_map_), Sound_map);
    Piggy_sounds[SOUND_SLOT] = saved_sound_;
    Boss::TearDown();
  }
  static void death_sound(int game_sound, int samples) {
    Sound_initialised = 1;
    Sound_sample_rate = 11025;
    Sound_map[game_sound] = SOUND_SLOT;
    Piggy_sounds[SOUND_SLOT].length = samples;
    Piggy_sounds[SOUND_SLOT].data = nullptr;  // nothing is played
  }
  static constexpr int SOUND_SLOT = 250;
  int saved_init_ = 0, saved_rate_ = 0;
  uint8_t saved_map_[MAX_GAME_SOUNDS];
  game_sound saved_sound_{};
};

TEST_F(DeathRolls, SoundLengthsAndTheOneSecondForAMissingSound) {
  death_sound(200, 22050);
  EXPECT_EQ(boss_sound_length(200), 2 * F1_0);
  Sound_map[201] = SOUND_MAP_NONE;
  EXPECT_EQ(boss_sound_length(201), F1_0);
  EXPECT_EQ(boss_sound_length(-5), F1_0);
  EXPECT_EQ(boss_sound_length(MAX_GAME_SOUNDS), F1_0);
  Sound_initialised = 0;
  EXPECT_EQ(boss_sound_length(200), F1_0);
}

TEST_F(DeathRolls, RollLengthByTheTypesByteAndTheSoundTwoSecondsBeforeItsEnd) {
  for (auto [roll, seconds] : std::vector<std::pair<int, int>>{{15, 6}, {4, 3}, {1, 1}}) {
    SCOPED_TRACE(roll);
    mine(minebuild::corridor(3), 2);
    Robot_info[aifix::KIT_DRONE].death_roll = static_cast<int8_t>(roll);
    Robot_info[aifix::KIT_DRONE].deathroll_sound = 200;
    death_sound(200, 22050);
    object* r = robot(aifix::KIT_DRONE, 0, centre(0));
    robot_begin_dying(r);
    const fix start = GameTime;
    fix sound_at = -1, over_at = -1;
    for (int i = 0; i < 400 && over_at < 0; i++) {
      GameTime += aifix::FRAME_TIME;
      EXPECT_EQ(robot_dying_frame(r), 1);
      if (sound_at < 0 && r->ctype.ai_info.dying_sound_playing) sound_at = GameTime - start;
      if (r->flags & OBJECT_FLAG_EXPLODING) over_at = GameTime - start;
    }
    const fix length = seconds * F1_0;
    EXPECT_GT(over_at, length);
    EXPECT_LE(over_at, length + aifix::FRAME_TIME);
    // 22050 samples at 11025 a second: two seconds, at most the roll.
    const fix sound = std::min<fix>(2 * F1_0, length);
    EXPECT_GT(sound_at, length - sound);
    EXPECT_LE(sound_at, length - sound + aifix::FRAME_TIME);
    // It spins faster and faster.
    EXPECT_EQ(r->mtype.phys_info.rotvel.y, over_at / 5);
    Robot_info[aifix::KIT_DRONE].death_roll = 0;
  }
}

TEST_F(Boss, AKilledBossRollsSixSecondsFiresNothingThenTheLevelEnds) {
  kit_level("k2kit-3.rl2");
  object* boss = level_boss();
  ASSERT_NE(boss, nullptr);
  place_ship(boss->segnum, at(boss->segnum, 0, 0, 12 * F1_0));
  clear_shots();
  EXPECT_EQ(damage_robot(boss, boss->shields + 1), 1);
  ASSERT_EQ(Boss_death_roll_on, 1);
  const fix start = Boss_death_roll_start;
  EXPECT_EQ(start, GameTime);
  const int boss_num = object_number(boss);
  fix ended = -1;
  for (int i = 0; i < 8 * 30 && ended < 0; i++) {
    frame();
    EXPECT_EQ(shots_by(boss_num), 0);
    if (Reactor_destroyed) ended = GameTime - start;
  }
  EXPECT_GT(ended, 6 * F1_0);
  EXPECT_LE(ended, 6 * F1_0 + aifix::FRAME_TIME);
  EXPECT_TRUE(boss->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_EQ(Boss_death_sound_on, 1);
}

}  // namespace
