// The player record: its byte layout, the new game, level and ship states,
// the play times, and the player starts of a level.
#include "main/game/player.h"

#include <gtest/gtest.h>

#include <vector>

#include "kvx_test.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/startup.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/mine_builder.h"
#include "main/mine/object.h"
#include "main/mine/object_fixture.h"
#include "main/weapons/select.h"

namespace {

// The record's bytes with byte i holding i + 1, the callsign a NUL-ended
// name: every field gets bytes no other field has.
std::vector<uint8_t> distinct_record() {
  // The last field sits at offset 141, so the values run up to 142 and fit a byte without
  // wrapping.
  std::vector<uint8_t> b(PLAYER_RECORD_SIZE);
  for (size_t i = 0; i < b.size(); i++) b[i] = static_cast<uint8_t>(i + 1);
  const char name[] = "CALLSIGN";
  // Nine bytes are copied: the eight letters and the NUL that ends them.
  for (size_t i = 0; i < 9; i++) b[i] = static_cast<uint8_t>(name[i]);
  return b;
}
uint8_t at8(int off) { return static_cast<uint8_t>(off + 1); }
// Values are little-endian, low byte first: offset 16 holds 17 and 18, so at16(16) is 0x1211.
uint16_t at16(int off) { return static_cast<uint16_t>(at8(off) | at8(off + 1) << 8); }
// The upper half is widened to unsigned before the shift, since a high byte above 127, as at
// offset 136, would otherwise reach the sign bit of an int.
uint32_t at32(int off) { return at16(off) | static_cast<uint32_t>(at16(off + 2)) << 16; }

TEST(PlayerRecord, EveryFieldAtItsOffsetReadAndWrittenBack) {
  const std::vector<uint8_t> bytes = distinct_record();
  byte_reader r = byte_reader_over(bytes);
  player p;
  player_restore(&r, &p);
  ASSERT_TRUE(byte_reader_ok(&r));
  // Nothing left over means the fields read add up to the whole record.
  EXPECT_EQ(byte_reader_left(&r), 0u);
  EXPECT_STREQ(p.callsign, "CALLSIGN");
  for (int i = 0; i < 6; i++) EXPECT_EQ(p.reserved_9[i], at8(9 + i));
  EXPECT_EQ(p.status, at8(15));
  // Signed fields are compared as unsigned of the same width, so only the bits count: the byte at
  // offset 140 is 141, which a signed byte would show as -115.
  EXPECT_EQ(static_cast<uint32_t>(p.objnum), at32(16));
  for (int i = 0; i < 8; i++) EXPECT_EQ(p.reserved_20[i], at8(20 + i));
  EXPECT_EQ(p.flags, at32(28));
  EXPECT_EQ(static_cast<uint32_t>(p.energy), at32(32));
  EXPECT_EQ(static_cast<uint32_t>(p.shields), at32(36));
  EXPECT_EQ(p.lives, at8(40));
  EXPECT_EQ(static_cast<uint8_t>(p.level), at8(41));
  EXPECT_EQ(p.laser_level, at8(42));
  EXPECT_EQ(static_cast<uint8_t>(p.starting_level), at8(43));
  EXPECT_EQ(static_cast<uint16_t>(p.killer_objnum), at16(44));
  EXPECT_EQ(p.primary_weapon_flags, at16(46));
  EXPECT_EQ(p.secondary_weapon_flags, at16(48));
  // Ten two-byte counts for each kind, primary at offsets 50 to 69 and secondary at 70 to 89.
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(p.primary_ammo[i], at16(50 + 2 * i));
    EXPECT_EQ(p.secondary_ammo[i], at16(70 + 2 * i));
  }
  EXPECT_EQ(p.reserved_90[0], at8(90));
  EXPECT_EQ(p.reserved_90[1], at8(91));
  EXPECT_EQ(static_cast<uint32_t>(p.last_score), at32(92));
  EXPECT_EQ(static_cast<uint32_t>(p.score), at32(96));
  EXPECT_EQ(static_cast<uint32_t>(p.time_level), at32(100));
  EXPECT_EQ(static_cast<uint32_t>(p.time_total), at32(104));
  EXPECT_EQ(static_cast<uint32_t>(p.cloak_time), at32(108));
  EXPECT_EQ(static_cast<uint32_t>(p.invulnerable_time), at32(112));
  EXPECT_EQ(static_cast<uint16_t>(p.net_killed_total), at16(116));
  EXPECT_EQ(static_cast<uint16_t>(p.net_kills_total), at16(118));
  EXPECT_EQ(static_cast<uint16_t>(p.kill_goal_count), at16(120));
  EXPECT_EQ(static_cast<uint16_t>(p.num_kills_level), at16(122));
  EXPECT_EQ(static_cast<uint16_t>(p.num_kills_total), at16(124));
  EXPECT_EQ(static_cast<uint16_t>(p.num_robots_level), at16(126));
  EXPECT_EQ(static_cast<uint16_t>(p.num_robots_total), at16(128));
  EXPECT_EQ(p.hostages_rescued_total, at16(130));
  EXPECT_EQ(p.hostages_total, at16(132));
  EXPECT_EQ(p.hostages_on_board, at8(134));
  EXPECT_EQ(p.hostages_level, at8(135));
  EXPECT_EQ(static_cast<uint32_t>(p.homing_object_dist), at32(136));
  EXPECT_EQ(static_cast<uint8_t>(p.hours_level), at8(140));
  EXPECT_EQ(static_cast<uint8_t>(p.hours_total), at8(141));

  byte_writer w;
  player_save(&w, &p);
  EXPECT_EQ(w.bytes, bytes) << "the reserved bytes too come back as read";
}

TEST(PlayerRecord, AShortRecordFailsAndANameWithoutEndIsCut) {
  std::vector<uint8_t> bytes = distinct_record();
  // One byte short is enough: the last field can no longer be read, and the reader must keep that
  // failure for the caller to see.
  bytes.pop_back();
  byte_reader r = byte_reader_over(bytes);
  player p;
  player_restore(&r, &p);
  EXPECT_FALSE(byte_reader_ok(&r));

  bytes = distinct_record();
  // All nine name bytes are filled, so no NUL comes from the record; the reader must give up the
  // ninth to end the string, leaving eight letters.
  for (int i = 0; i < 9; i++) bytes[i] = 'X';
  r = byte_reader_over(bytes);
  player_restore(&r, &p);
  EXPECT_STREQ(p.callsign, "XXXXXXXX");
}

// Sets up a mine of four segments in a row with player 0 as the local player. The record, mode,
// skill and clock are plain globals, so they are set again before each test and no test sees what
// another left in them.
class PlayerSetUp : public objfix::ObjectTableTest {
 protected:
  void SetUp() override {
    minebuild::corridor(4).install();
    Player_ship->model_num = 1;
    Polygon_model_table[1].rad = i2f(3);
    // Leaves object 0 as the player's ship, which the tests below rely on when they count starts
    // or index the table.
    objects_init();
    Player_num = 0;
    Player_records[0] = player{};
    Game_mode_flags = 0;
    Skill_level = 1;
    GameTime = i2f(50);
    Last_frame_time = F1_0 / 30;
    Current_level = 1;
  }
  void TearDown() override {
    Skill_level = 1;
    objfix::ObjectTableTest::TearDown();
  }
  // Puts an object at the centre of the given segment and returns its index in the object table;
  // segments 0 to 3 exist here.
  static int make(uint8_t type, int segnum = 0, uint8_t id = 0) {
    vector c;
    segment_center_point(&c, &Segment_table[segnum]);
    return object_create(type, id, segnum, &c, nullptr, F1_0, CONTROL_TYPE_NONE,
                         MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
  }
  // Bound to slot 0 for good: it stays valid when the record is overwritten, but does not follow
  // Player_num.
  player& p = Player_records[0];
};

TEST_F(PlayerSetUp, NewGameNewShipAndTheMinimumsBySkill) {
  // Missiles of a new ship by skill level.
  const std::pair<int, int> missiles[] = {{0, 7}, {1, 6}, {2, 5}, {3, 4}, {4, 3}};
  // The count is 7 less the skill level, so skill 4 gets 3. Score and flags are dirtied first in
  // each round, so that the zeros below must come from the call.
  for (auto [skill, count] : missiles) {
    Skill_level = skill;
    p.score = 1234;
    p.flags = 0xFFFFFFFF;
    player_init_new_game();
    EXPECT_EQ(p.secondary_ammo[0], count) << "skill " << skill;
    EXPECT_EQ(p.score, 0);
    EXPECT_EQ(p.lives, 3);
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.flags, 0u) << "a new game starts with no flags";
    EXPECT_EQ(p.energy, 100 * F1_0);
    EXPECT_EQ(p.shields, INITIAL_SHIELDS);
    EXPECT_EQ(p.primary_weapon_flags, 1);
    EXPECT_EQ(p.secondary_weapon_flags, 1);
    EXPECT_EQ(p.homing_object_dist, -F1_0);
    EXPECT_EQ(First_secret_visit, 1);
  }

  // A new ship keeps the keys, the lasting map and bits 0x20 and 0x8000.
  Skill_level = 2;
  // All sixteen low bits are set so that the result shows exactly which ones survive: 0x8000,
  // 0x0020 and the 0x020E of the keys and the map, together 0x822E.
  p.flags = 0xFFFF;
  p.laser_level = 3;
  p.secondary_ammo[4] = 9;
  p.primary_ammo[1] = 100;
  // The weapon selections live outside the record, so clearing the record alone would not reset
  // them.
  Primary_weapon_selected = 3;
  Secondary_key_prefers_super[2] = 1;
  p.cloak_time = i2f(3);
  player_init_new_ship();
  EXPECT_EQ(p.flags, 0x822Eu);
  EXPECT_TRUE(p.flags & PLAYER_FLAG_ALL_KEYS);
  EXPECT_FALSE(p.flags &
               (PLAYER_FLAG_CLOAKED | PLAYER_FLAG_INVULNERABLE | PLAYER_FLAG_QUAD_LASERS |
                PLAYER_FLAG_AFTERBURNER | PLAYER_FLAG_HEADLIGHT | PLAYER_FLAG_HEADLIGHT_ON));
  EXPECT_EQ(p.laser_level, 0);
  EXPECT_EQ(p.secondary_ammo[4], 0);
  EXPECT_EQ(p.primary_ammo[1], 0);
  EXPECT_EQ(p.secondary_ammo[0], 5);
  EXPECT_EQ(Primary_weapon_selected, 0);
  EXPECT_EQ(Secondary_key_prefers_super[2], 0);
  EXPECT_EQ(p.cloak_time, 0);

  // The level-start minimums, each only when below.
  struct minimum_case {
    fix energy, shields;
    uint16_t missiles;
    fix want_energy, want_shields;
    uint16_t want_missiles;
  };
  // The rows are all values below, all above, and the edge: energy one unit short is raised, while
  // shields and missiles exactly at the minimum stay. The 5 missiles follow from skill 2, still
  // set from above.
  const minimum_case cases[] = {
      {50 * F1_0, 20 * F1_0, 1, 100 * F1_0, 100 * F1_0, 5},
      {150 * F1_0, 180 * F1_0, 9, 150 * F1_0, 180 * F1_0, 9},
      {100 * F1_0 - 1, 100 * F1_0, 5, 100 * F1_0, 100 * F1_0, 5},
  };
  for (const minimum_case& c : cases) {
    p.energy = c.energy;
    p.shields = c.shields;
    p.secondary_ammo[0] = c.missiles;
    player_restore_minimums();
    EXPECT_EQ(p.energy, c.want_energy);
    EXPECT_EQ(p.shields, c.want_shields);
    EXPECT_EQ(p.secondary_ammo[0], c.want_missiles);
  }
}

TEST_F(PlayerSetUp, NewLevelCountsTheLevelAndTakesThePowers) {
  make(OBJECT_TYPE_ROBOT, 1);
  make(OBJECT_TYPE_ROBOT, 2);
  make(OBJECT_TYPE_HOSTAGE, 3);
  // A third robot is made and deleted again, so a count that includes freed slots would give 3
  // instead of 2.
  const int gone = make(OBJECT_TYPE_ROBOT, 3);
  object_delete(gone);
  EXPECT_EQ(level_count_robots(), 2);
  EXPECT_EQ(level_count_hostages(), 1);

  // The record is rebuilt in each round because the call adds this level's counts to the totals: 5
  // + 2 robots and 4 + 1 hostages.
  for (int secret_restore : {0, 1}) {
    p = player{};
    p.score = 700;
    p.num_robots_total = 5;
    p.hostages_total = 4;
    p.hostages_on_board = 2;
    p.time_level = i2f(99);
    p.flags = PLAYER_FLAG_ALL_KEYS | PLAYER_FLAG_CLOAKED | PLAYER_FLAG_CONVERTER;
    p.energy = 50 * F1_0;
    p.cloak_time = i2f(45);
    // A negative level number must reach the record with its sign.
    Current_level = -2;
    player_init_new_level(secret_restore);
    EXPECT_EQ(p.last_score, 700);
    EXPECT_EQ(p.level, -2);
    EXPECT_EQ(p.time_level, 0);
    EXPECT_EQ(p.num_robots_level, 2);
    EXPECT_EQ(p.num_robots_total, 7);
    EXPECT_EQ(p.hostages_level, 1);
    EXPECT_EQ(p.hostages_total, 5);
    EXPECT_EQ(p.hostages_on_board, 0);
    // With the argument set, flags, energy and cloak time are kept as they were. Without it the
    // keys and the cloak go, energy rises from 50 to the minimum of 100, and the converter stays.
    // The counts above are the same either way.
    if (secret_restore) {
      EXPECT_EQ(p.flags, PLAYER_FLAG_ALL_KEYS | PLAYER_FLAG_CLOAKED | PLAYER_FLAG_CONVERTER);
      EXPECT_EQ(p.energy, 50 * F1_0);
      EXPECT_EQ(p.cloak_time, i2f(45));
    } else {
      EXPECT_EQ(p.flags, PLAYER_FLAG_CONVERTER);
      EXPECT_EQ(p.energy, 100 * F1_0);
      EXPECT_EQ(p.cloak_time, 0);
    }
  }
  // Anarchy hands every key out at a level start; co-operative play does not.
  for (int mode : {0x2, 0x2 | GAME_MODE_COOP}) {
    Game_mode_flags = mode;
    // Cleared first, so a key found afterwards was handed out by the call and not left from the
    // round before.
    p.flags = 0;
    player_init_new_level(0);
    EXPECT_EQ(p.flags, mode & GAME_MODE_COOP ? 0u : PLAYER_FLAG_ALL_KEYS);
  }
}

TEST_F(PlayerSetUp, PlayTimesCarryWholeHours) {
  struct time_case {
    fix before, frame, after;
    int hours;
  };
  // The hour carries only when the time goes past 3600 seconds: 3600 + 0.5 becomes one hour and
  // 0.5, while 3599.5 + 0.5 is exactly 3600 and stays.
  const time_case cases[] = {
      {3600 * F1_0, F1_0 / 2, F1_0 / 2, 1},
      {3600 * F1_0 - F1_0 / 2, F1_0 / 2, 3600 * F1_0, 0},
      {10 * F1_0, F1_0 / 4, 10 * F1_0 + F1_0 / 4, 0},
  };
  for (const time_case& c : cases) {
    p.time_level = p.time_total = c.before;
    // Level and total start from different hours, so a carry written to the wrong field is
    // noticed.
    p.hours_level = 2;
    p.hours_total = 5;
    Last_frame_time = c.frame;
    player_update_times();
    EXPECT_EQ(p.time_level, c.after);
    EXPECT_EQ(p.time_total, c.after);
    EXPECT_EQ(p.hours_level, 2 + c.hours);
    EXPECT_EQ(p.hours_total, 5 + c.hours);
  }
}

TEST_F(PlayerSetUp, PowerTimersFollowARestoredClock) {
  p.flags = PLAYER_FLAG_CLOAKED;
  p.cloak_time = i2f(10);
  p.invulnerable_time = i2f(20);
  GameTime = i2f(30);
  // The argument is the clock the times were saved under. The clock now reads 30, so the shift is
  // 30 - 25 = 5, which is returned and moves the cloak time from 10 to 15, keeping the time
  // already run.
  EXPECT_EQ(player_rebase_power_timers(i2f(25)), i2f(5));
  EXPECT_EQ(p.cloak_time, i2f(15));
  EXPECT_EQ(p.invulnerable_time, i2f(20)) << "not invulnerable: unchanged";
}

TEST_F(PlayerSetUp, SinglePlayerTakesSlotZeroAndObjectZero) {
  // The pilot starts in slot 3, so the name and score can only appear in slot 0 if the whole setup
  // moves them there.
  Player_num = 3;
  std::snprintf(Player_records[3].callsign, sizeof Player_records[3].callsign, "%s", "ACE");
  Player_records[3].score = 77;
  // A control type other than flying, so the check below shows that the call sets it.
  Object_table[0].control_type = CONTROL_TYPE_SLEW;
  player_setup_single();
  EXPECT_EQ(Player_num, 0);
  EXPECT_STREQ(Player_records[0].callsign, "ACE");
  EXPECT_EQ(Player_records[0].score, 77);
  EXPECT_EQ(Player_records[0].objnum, 0);
  EXPECT_EQ(Object_table[0].type, OBJECT_TYPE_PLAYER);
  EXPECT_EQ(Object_table[0].control_type, CONTROL_TYPE_FLYING);
  EXPECT_EQ(Object_table[0].movement_type, MOVEMENT_TYPE_PHYSICS);
}

TEST_F(PlayerSetUp, StartsOfOneTwoAndNinePlayerObjects) {
  for (int ships : {1, 2, 9}) {
    objects_init();
    std::vector<int> objs = {0};
    // The modulo keeps the segment within the four of the corridor; ship 4 shares segment 0 with
    // ship 0.
    for (int i = 1; i < ships; i++) objs.push_back(make(OBJECT_TYPE_PLAYER, i % 4));
    // A bystander that must survive both calls, which delete player objects only.
    const int robot = make(OBJECT_TYPE_ROBOT, 1);
    player_starts_init();
    // Nine ships give eight starts; the ninth has no player slot to take.
    const int starts = std::min(ships, MAX_PLAYERS);
    ASSERT_EQ(Num_player_starts, starts) << ships << " ships";
    for (int s = 0; s < starts; s++) {
      const object& o = Object_table[objs[s]];
      EXPECT_EQ(o.type, OBJECT_TYPE_PLAYER);
      // Starts are numbered in object table order, and the object, the player record and the start
      // must all agree on the number.
      EXPECT_EQ(o.id, s);
      EXPECT_EQ(Player_records[s].objnum, objs[s]);
      EXPECT_EQ(Player_starts[s].segnum, o.segnum);
      EXPECT_EQ(Player_starts[s].pos.z, o.pos.z);
    }
    for (size_t s = MAX_PLAYERS; s < objs.size(); s++)
      EXPECT_EQ(Object_table[objs[s]].type, OBJECT_TYPE_NONE) << "ships past 8 are deleted";
    // Only object 0 remains a ship afterwards, while the starts were already recorded by the call
    // before.
    player_starts_delete_extra();
    EXPECT_EQ(Object_table[0].type, OBJECT_TYPE_PLAYER);
    for (size_t s = 1; s < objs.size(); s++)
      EXPECT_EQ(Object_table[objs[s]].type, OBJECT_TYPE_NONE);
    EXPECT_EQ(Object_table[robot].type, OBJECT_TYPE_ROBOT);
    EXPECT_EQ(objfix::table_problem(), "");
  }
}

TEST_F(PlayerSetUp, GhostsCoopStartsAndTheGuideBotByGameMode) {
  Num_robot_types = 3;
  // Marks robot type 2 as a companion, the type that the guide object below is created with; the
  // type count of 3 keeps that index in range.
  Robot_info[2].companion = 1;
  struct mode_case {
    int mode;
    int starts;
    bool ghost_start, coop_start, guide_bot_kept;
  };
  // Each mode ends with two starts, object 0 and one more: the ghost turned into a player, or in
  // co-operative play the co-op start. The start not used is deleted, and the companion robot
  // stays only in mode 0.
  const mode_case cases[] = {
      {0, 2, true, false, true},
      {0x2, 2, true, false, false},
      {0x2 | GAME_MODE_COOP, 2, false, true, false},
  };
  for (const mode_case& c : cases) {
    objects_init();
    Game_mode_flags = c.mode;
    const int ghost = make(OBJECT_TYPE_GHOST, 1);
    const int coop = make(OBJECT_TYPE_COOP_START, 2);
    const int guide = make(OBJECT_TYPE_ROBOT, 3, 2);
    player_starts_init();
    EXPECT_EQ(Num_player_starts, c.starts);
    EXPECT_EQ(Object_table[ghost].type, c.ghost_start ? OBJECT_TYPE_PLAYER : OBJECT_TYPE_NONE);
    EXPECT_EQ(Object_table[coop].type, c.coop_start ? OBJECT_TYPE_PLAYER : OBJECT_TYPE_NONE);
    EXPECT_EQ(Object_table[guide].type, c.guide_bot_kept ? OBJECT_TYPE_ROBOT : OBJECT_TYPE_NONE);
  }
  // The robot tables are shared by all tests in the program, so the changes are undone here.
  Num_robot_types = 0;
  Robot_info[2].companion = 0;
}

TEST_F(PlayerSetUp, ALevelWithoutAPlayerStartIsRefusedByName) {
  std::snprintf(Level_file_name, sizeof Level_file_name, "%s", "empty.rl2");
  // Object 0 was the only ship, so now no object in the level can serve as a start.
  Object_table[0].type = OBJECT_TYPE_ROBOT;
  // The block runs in a child process, so the exit does not end the test program. Only stderr is
  // matched there, hence the redirect, and exit code 0 after the call would mean that the level
  // was accepted.
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        player_starts_init();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "empty\\.rl2");
  // The type was changed in the parent process too, so it is put back before TearDown.
  Object_table[0].type = OBJECT_TYPE_PLAYER;
}

}  // namespace
