// Level start: the intro movie and briefing chosen by mission and level,
// robot shields by skill, the sides that sound, the flags of multiplayer
// games, and new games on the kit's mission: the ship at its start, the
// record carried through a level load, secret levels and refused levels.
#include "main/game/levelstart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit_mission_fixture.h"
#include "kvx_test.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/game/controls.h"
#include "main/game/gameseq.h"
#include "main/game/mission.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/menu_fixture.h"
#include "main/menus/movie.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/mine_builder.h"
#include "main/mine/object_fixture.h"
#include "main/mine/wall.h"
#include "main/weapons/reactor.h"
#include "tools/frameview/kit_scene.h"

namespace {

// The mission globals a test sets, put back afterwards.
struct mission_state {
  // The initializers copy the globals when the object is made, so it has to be declared before a
  // test's first write to them. Only the first two entries of the mission list are kept; a test
  // that writes a third has to save it itself.
  int index = Mission_current_index, count = Mission_count, builtin = Builtin_mission_num;
  int hog = Main_hog_size, mode = Game_mode_flags, robots = Robot_movies_resolution;
  mission_entry first = Mission_list[0], second = Mission_list[1];
  char briefing[MISSION_FILE_NAME_SIZE];
  mission_state() { std::memcpy(briefing, Briefing_file_name, sizeof briefing); }
  // The destructor writes the values back, so they return even when a fatal assertion leaves the
  // test early.
  ~mission_state() {
    Mission_current_index = index;
    Mission_count = count;
    Builtin_mission_num = builtin;
    Main_hog_size = hog;
    Game_mode_flags = mode;
    Robot_movies_resolution = robots;
    Mission_list[0] = first;
    Mission_list[1] = second;
    std::memcpy(Briefing_file_name, briefing, sizeof briefing);
  }
};

TEST(LevelIntro, MovieAndBriefingByMissionAndLevel) {
  mission_state kept;
  Mission_count = 2;
  Builtin_mission_num = 0;
  // The expected briefings tell the entries apart: "rooms.tex" is the second entry's base name
  // with an extension, while the built-in mission at index 0 goes by level number and hog size.
  Mission_list[0] = mission_entry{"k2", "Built in", 0, 0, 2};
  Mission_list[1] = mission_entry{"rooms", "Rooms", 0, 1, 2};
  Game_mode_flags = 0;
  struct intro_case {
    const char* what;
    int mission, generation, hog, robot_library, level;
    const char* movie;
    const char* briefing;
  };
  // This size is neither of the two edition sizes in the table, so rows using it take the ordinary
  // path: level 1 of the built-in mission gives "pla" here but no movie at 2292566.
  const int full = 8000000;
  const intro_case cases[] = {
      {"built-in level 1", 0, 2, full, 0, 1, "pla", ""},
      {"built-in level 5 with robots", 0, 2, full, 1, 5, "plb", "robot.tex"},
      {"built-in level 6", 0, 2, full, 0, 6, "", ""},
      {"built-in level 6 with robots", 0, 2, full, 2, 6, "", "robot.tex"},
      {"built-in level 24", 0, 2, full, 0, 24, "plg", ""},
      {"built-in secret level", 0, 2, full, 0, -1, "", ""},
      {"demo edition level 1", 0, 2, 2292566, 1, 1, "", "brief2.tex"},
      {"demo edition level 2", 0, 2, 2292566, 1, 2, "", ""},
      {"other edition level 1", 0, 2, 6132957, 0, 1, "", "brief2o.tex"},
      {"first-generation mission", 1, 1, full, 0, 3, "", "briefing.txt"},
      {"other mission", 1, 2, full, 0, 3, "", "rooms.tex"},
  };
  // Each row sets all the inputs again, since rows share the two list entries: entry 1 is first
  // generation in one row and second in the next. The briefing name is emptied so that the result
  // comes from the fallback rules and not from a name the mission file gave.
  for (const intro_case& c : cases) {
    Mission_current_index = c.mission;
    Mission_list[c.mission].generation = static_cast<uint8_t>(c.generation);
    Main_hog_size = c.hog;
    Robot_movies_resolution = c.robot_library;
    Briefing_file_name[0] = 0;
    const level_intro intro = level_intro_for(c.level);
    EXPECT_STREQ(intro.movie, c.movie) << c.what;
    EXPECT_STREQ(intro.briefing, c.briefing) << c.what;
  }
  // A first-generation mission's own briefing file; nothing in multiplayer.
  Mission_current_index = 1;
  Mission_list[1].generation = 1;
  std::snprintf(Briefing_file_name, sizeof Briefing_file_name, "%s", "rooms.txb");
  EXPECT_STREQ(level_intro_for(2).briefing, "rooms.txb");
  // The briefing name is still set here, so the empty result comes from the mode flag alone.
  Game_mode_flags = 0x2;
  EXPECT_STREQ(level_intro_for(2).briefing, "");
  // The mode is cleared again so that only the index decides. With -1 there is no list entry to
  // read, and the briefing name left from above must not be returned either.
  Mission_current_index = -1;
  Game_mode_flags = 0;
  EXPECT_STREQ(level_intro_for(1).briefing, "") << "no mission loaded";
}

TEST(LevelIntro, LevelNumbersOfTheMissionsTablesOnly) {
  mission_state kept;
  const int last = Mission_last_level, lowest = Mission_lowest_secret_level;
  // Ordinary levels run from 1 up to the last level and secret ones from -1 down to the lowest, so
  // these counts admit 1, 2, 3 and -1. Zero belongs to neither range.
  Mission_last_level = 3;
  Mission_lowest_secret_level = -1;
  for (int level : {1, 3, -1}) EXPECT_TRUE(level_is_in_mission(level)) << level;
  for (int level : {0, 4, -2, 31, -7, 1000}) EXPECT_FALSE(level_is_in_mission(level)) << level;
  // Tables never indexed past their size, whatever the counts say.
  Mission_last_level = 40;
  // With counts of 40 and -9 the table sizes decide instead: 30 ordinary levels and 6 secret ones,
  // so 30 and -6 are the outermost numbers accepted.
  Mission_lowest_secret_level = -9;
  EXPECT_TRUE(level_is_in_mission(30));
  EXPECT_FALSE(level_is_in_mission(31));
  EXPECT_TRUE(level_is_in_mission(-6));
  EXPECT_FALSE(level_is_in_mission(-7));
  // These two globals are not among those mission_state keeps, so the test puts them back by hand.
  Mission_last_level = last;
  Mission_lowest_secret_level = lowest;
}

TEST(LevelIntro, FirstVisitCheckReadsOnlyTheListedSecretLevels) {
  const int announced = Num_secret_levels, lowest = Mission_lowest_secret_level;
  int bases[MAX_SECRET_BASE_LEVELS];
  std::memcpy(bases, Secret_level_base_levels, sizeof bases);
  for (int& b : Secret_level_base_levels) b = 0;
  // A base level is the ordinary level a secret level hangs from. Level 4 is the base of the first
  // secret level and must set the flag.
  Secret_level_base_levels[0] = 4;
  Secret_level_base_levels[3] = 9;  // past the secret levels the file listed
  Num_secret_levels = 200;          // as the mission file announced
  // A lowest secret level of -2 means two usable entries, indices 0 and 1. Level 9 sits at index
  // 3, so it must leave the flag at 0, although a search bounded by the announced 200 would find
  // it there.
  Mission_lowest_secret_level = -2;
  for (auto [level, set] : {std::pair{4, 1}, {9, 0}, {5, 0}}) {
    // The flag is cleared for each level because the call is expected to set it on a match; a 1
    // left from level 4 would spoil the two rows after it.
    First_secret_visit = 0;
    first_secret_visit_check(level);
    EXPECT_EQ(First_secret_visit, set) << level;
  }
  Num_secret_levels = announced;
  Mission_lowest_secret_level = lowest;
  std::memcpy(Secret_level_base_levels, bases, sizeof bases);
}

class LevelObjects : public objfix::ObjectTableTest {
 protected:
  void SetUp() override {
    minebuild::corridor(3).install();
    // The ship's model number and that model's radius get known values before objects_init(), so
    // nothing it may take from them depends on an earlier test.
    Player_ship->model_num = 1;
    Polygon_model_table[1].rad = i2f(3);
    objects_init();
    Skill_level = 1;
    Current_level = 1;
  }
  // The robot table and skill are globals that outlast the fixture. Four entries are cleared
  // because the shield test fills types 0 to 3. The base class is torn down last, after this class
  // has undone its own changes.
  void TearDown() override {
    Skill_level = 1;
    Num_robot_types = 0;
    for (int i = 0; i < 4; i++) Robot_info[i] = robot_info{};
    objfix::ObjectTableTest::TearDown();
  }
  // Places an object at the centre of a segment, by default the middle one of the corridor, and
  // returns its index in the object table. It has no control, movement or rendering, so its fields
  // change only through the function under test.
  static int make(uint8_t type, uint8_t id, int segnum = 1) {
    vector c;
    segment_center_point(&c, &Segment_table[segnum]);
    return object_create(type, id, segnum, &c, nullptr, F1_0, CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE,
                         RENDER_TYPE_NONE);
  }
};

TEST_F(LevelObjects, ShieldsBySkillForTheGuideBotTheThiefAndABoss) {
  // Type 0 is a plain robot, 1 the guide-bot, 2 the thief and 3 a boss; the rows below refer to
  // them by these numbers.
  Num_robot_types = 4;
  Robot_info[0].strength = 50 * F1_0;
  Robot_info[1] = robot_info{};
  Robot_info[1].strength = 400 * F1_0;
  Robot_info[1].companion = 1;
  Robot_info[2].strength = 80 * F1_0;
  Robot_info[2].thief = 1;
  Robot_info[3].strength = 400 * F1_0;
  Robot_info[3].boss_flag = 21;
  struct shield_case {
    int type, skill, level;
    fix shields;
  };
  // The level's value is strength * (level + 7) / 8, with a secret level's sign dropped. For the
  // guide-bot at level 9 that is 400 * 16 / 8 = 800, doubled on skill 2 to 1600. On skill 0 it
  // gets a fixed 20000. A boss gets an eighth of its strength times skill + 4: 400 / 8 * 5 = 250
  // on skill 1, while skill 0 gives 200, halved to 100. The plain robot keeps its strength.
  const shield_case cases[] = {
      {0, 0, 1, 50 * F1_0},
      {0, 4, 9, 50 * F1_0},
      {1, 0, 10, 20000 * F1_0},
      {1, 1, 1, 3 * 400 * F1_0},             // three times the level's value
      {1, 2, 9, 2 * (400 * F1_0 * 16 / 8)},  // twice it
      {1, 3, 10, 400 * F1_0 * 17 / 8},       // the level's value
      {1, 4, -2, 400 * F1_0 * 9 / 8},        // secret levels by their number
      {2, 0, 1, 80 * F1_0},                  // a thief by the level only
      {2, 3, 17, 80 * F1_0 * 24 / 8},
      {3, 0, 5, 400 * F1_0 / 8 * 4 / 2},  // halved on the easiest skill
      {3, 1, 5, 400 * F1_0 / 8 * 5},
      {3, 4, 5, 400 * F1_0 / 8 * 8},
  };
  for (const shield_case& c : cases) {
    Skill_level = c.skill;
    Current_level = c.level;
    // The object is made after skill and level are set and deleted at the end of the pass, so the
    // sweep over the object table meets one robot, of the row's type.
    const int r = make(OBJECT_TYPE_ROBOT, static_cast<uint8_t>(c.type));
    robots_set_shields_by_skill();
    EXPECT_EQ(Object_table[r].shields, c.shields)
        << "type " << c.type << " skill " << c.skill << " level " << c.level;
    object_delete(r);
  }
  // A strong guide-bot: the products do not wrap.
  Robot_info[1].strength = 30000 * F1_0;
  Skill_level = 1;
  Current_level = 20;
  const int r = make(OBJECT_TYPE_ROBOT, 1);
  robot_set_shields_by_skill(&Object_table[r]);
  EXPECT_EQ(Object_table[r].shields, INT32_MAX);
}

TEST_F(LevelObjects, FlagsBecomeShieldBoostsInSinglePlayer) {
  // The count must exceed 12, the clip given to powerup 2, for that clip to be a valid one.
  Num_vclips = 20;
  Powerup_info[2].vclip = 12;
  Video_clips[12].frame_time = F1_0 / 7;
  const int blue = make(OBJECT_TYPE_POWERUP, 46);
  const int red = make(OBJECT_TYPE_POWERUP, 47);
  const int energy = make(OBJECT_TYPE_POWERUP, 1);
  flag_powerups_to_shields();
  // Changing the id alone would leave the object animating with its former clip, so the clip
  // number and frame time must follow the new kind. The energy powerup shows that other ids are
  // left as they are.
  for (int o : {blue, red}) {
    EXPECT_EQ(Object_table[o].id, 2);
    EXPECT_EQ(Object_table[o].rtype.vclip_info.clip_num, 12);
    EXPECT_EQ(Object_table[o].rtype.vclip_info.frametime, F1_0 / 7);
  }
  EXPECT_EQ(Object_table[energy].id, 1);
  Num_vclips = 0;
}

TEST_F(LevelObjects, ASideSeenFromBothSegmentsSoundsOnce) {
  // Texture 5 plays effect clip 2 with sound 42; texture 6 clip 3 without a
  // sound.
  Num_effects = 4;
  // Zero would be a valid clip number, so textures without an effect need -1 to stay silent.
  for (int t = 0; t < 10; t++) Texture_info[t].effect_clip = -1;
  Texture_info[5].effect_clip = 2;
  Effect_clips[2].vc.sound = 42;
  Texture_info[6].effect_clip = 3;
  Effect_clips[3].vc.sound = -1;
  // Between segments 0 and 1 an illusion with the sounding overlay on both
  // faces; between 1 and 2 a closed door with it on both faces; segment 2's
  // far end an outer side of the sounding base texture; segment 0's +x side
  // the silent one.
  auto put_wall = [](int w, int seg, int sidenum, uint8_t type) {
    // The link goes both ways: the wall names its segment and side, and the side names the wall.
    // The sounding overlay goes onto the same side, which has to be done for each face separately.
    Wall_table[w] = wall{};
    Wall_table[w].segnum = seg;
    Wall_table[w].sidenum = sidenum;
    Wall_table[w].type = type;
    Wall_table[w].trigger = -1;
    Segment_table[seg].sides[sidenum].wall = static_cast<int16_t>(w);
    Segment_table[seg].sides[sidenum].overlay = 5;
  };
  // In the corridor, side 5 of a segment meets side 4 of the next, so walls 0 and 1 are the two
  // faces of one opening, and walls 2 and 3 those of the other.
  put_wall(0, 0, 5, WALL_TYPE_ILLUSION);
  put_wall(1, 1, 4, WALL_TYPE_ILLUSION);
  put_wall(2, 1, 5, WALL_TYPE_DOOR);
  put_wall(3, 2, 4, WALL_TYPE_DOOR);
  Num_walls = 4;
  Segment_table[2].sides[5].texture = 5;
  Segment_table[0].sides[2].texture = 6;
  std::vector<std::string> got;
  for (const side_sound_link& l : level_side_sounds())
    got.push_back(std::to_string(l.segnum) + "/" + std::to_string(l.sidenum) + ":" +
                  std::to_string(l.sound));
  // Of the illusion's equal faces only the lower segment's is listed, so 1/4 is missing. A closed
  // door hides one face from the other, so 1/5 and 2/4 both sound. The silent 0/2 is left out, and
  // the order is by segment, then side.
  EXPECT_EQ(got, (std::vector<std::string>{"0/5:42", "1/5:42", "2/4:42", "2/5:42"}));
  // A different overlay on the far face sounds from there too.
  Segment_table[1].sides[4].overlay = 7;
  // Texture 7 plays the same clip and sound as texture 5, so it is the differing overlay, not a
  // differing sound, that adds side 1/4 as the fifth entry.
  Texture_info[7].effect_clip = 2;
  EXPECT_EQ(level_side_sounds().size(), 5u);
  Num_walls = 0;
  Num_effects = 0;
  for (int t : {5, 6, 7}) Texture_info[t].effect_clip = -1;
}

// New games on the kit's mission through the whole level start.
class KitGame : public kit_mission::KitMission {
 protected:
  void SetUp() override {
    KitMission::SetUp();
    Player_records[0] = player{};  // no pilot: no pilot file is written
    Player_num = 0;
    Skill_level = 2;
  }
  // These globals outlast the test, so the loop mode and game mode leave the game before the menu
  // screen of the base class is taken down.
  void TearDown() override {
    Main_loop_mode = MAIN_MODE_MENU;
    Game_mode_flags = GAME_MODE_OVER;
    Skill_level = 1;
    KitMission::TearDown();
  }
};

TEST_F(KitGame, ANewGameStartsAtLevelOneWithTheShipAtItsStart) {
  ASSERT_EQ(game_start_new(1), 1);
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_GAME);
  EXPECT_EQ(Game_mode_flags, 0);
  EXPECT_EQ(Current_level, 1);
  EXPECT_STREQ(Level_file_name, Mission_level_files[0]);
  const player& p = Player_records[0];
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.starting_level, 1);
  EXPECT_EQ(p.lives, 3);
  EXPECT_EQ(p.secondary_ammo[0], 5);
  // The record's robot count is compared with a fresh count of the loaded level, so the test does
  // not depend on how many robots the kit's level holds.
  EXPECT_EQ(p.num_robots_level, level_count_robots());
  EXPECT_GT(p.num_robots_level, 0) << "the kit's level has robots";
  ASSERT_GE(Num_player_starts, 1);
  const object& ship = Object_table[p.objnum];
  EXPECT_EQ(p.objnum, 0);
  EXPECT_EQ(ship.type, OBJECT_TYPE_PLAYER);
  EXPECT_EQ(ship.control_type, CONTROL_TYPE_FLYING);
  EXPECT_EQ(ship.movement_type, MOVEMENT_TYPE_PHYSICS);
  EXPECT_EQ(ship.segnum, Player_starts[0].segnum);
  EXPECT_EQ(ship.pos.x, Player_starts[0].pos.x);
  EXPECT_EQ(ship.pos.z, Player_starts[0].pos.z);
  // With a radius of 0 this tests the bare point: a set bit in the centre mask would mean it lies
  // beyond that side of the segment.
  segment_masks masks;
  get_seg_masks(&masks, &ship.pos, ship.segnum, 0);
  EXPECT_EQ(masks.center_mask, 0) << "the start lies in its segment";
  EXPECT_EQ(Viewer_object, &ship);
  EXPECT_EQ(Ship_appear_pending, 1);
  EXPECT_EQ(Cruise_throttle, 0);
  EXPECT_EQ(Reactor_destroyed, 0);
  // A level may hold several player starts; in a single-player game no player object but the ship
  // may remain.
  for (int i = 0; i <= Highest_object_index; i++) {
    if (i == p.objnum) continue;
    EXPECT_NE(Object_table[i].type, OBJECT_TYPE_PLAYER) << "extra ship " << i;
  }

  // The next level keeps the record's score and lives, with the minimums.
  Player_records[0].score = 1234;
  // Energy below the minimum, a key and a running cruise throttle are things the next level must
  // not inherit: energy rises from 10 to 100, the key goes and the throttle returns to 0.
  Player_records[0].energy = 10 * F1_0;
  Player_records[0].flags |= PLAYER_FLAG_BLUE_KEY;
  Cruise_throttle = 30 * F1_0;
  level_start_new(2, 0);
  EXPECT_EQ(Current_level, 2);
  EXPECT_EQ(Player_records[0].score, 1234);
  EXPECT_EQ(Player_records[0].last_score, 1234);
  EXPECT_EQ(Player_records[0].energy, 100 * F1_0);
  EXPECT_FALSE(Player_records[0].flags & PLAYER_FLAG_BLUE_KEY);
  EXPECT_EQ(Cruise_throttle, 0);

  // Loading a level keeps the record as it was before, whatever the loaders
  // (here the texture page-in) do to it.
  Player_records[0].score = 99;
  Player_records[0].lives = 7;
  // The hook runs in the middle of the load and overwrites the record, so 99 and 7 can survive
  // only if the load puts back a copy taken earlier. It is removed right after the call, so that
  // later loads do not run it.
  piggy_set_level_page_in_hook([] {
    Player_records[0].score = -1;
    Player_records[0].lives = 0;
  });
  level_load_by_number(3, 1);
  piggy_set_level_page_in_hook(nullptr);
  EXPECT_EQ(Current_level, 3);
  EXPECT_EQ(Player_records[0].score, 99);
  EXPECT_EQ(Player_records[0].lives, 7);
}

TEST_F(KitGame, ANewGameAtTheSecretLevelStartsItWithoutTheFirstVisit) {
  // The key is queued beforehand because the message waits for it inside game_start_new(). No key
  // pending afterwards shows that the message did appear and took it.
  key_script_set("<ENTER>");  // the secret level's message
  ASSERT_EQ(game_start_new(-1), 1);
  EXPECT_EQ(key_script_pending(), 0);
  EXPECT_EQ(Current_level, -1);
  EXPECT_STREQ(Level_file_name, Mission_secret_level_files[0]);
  EXPECT_EQ(First_secret_visit, 0);
  EXPECT_EQ(Player_records[0].starting_level, -1);
  EXPECT_EQ(Object_table[Player_records[0].objnum].segnum, Player_starts[0].segnum);
}

TEST_F(KitGame, LevelsOutsideTheMissionAreRefused) {
  Main_loop_mode = MAIN_MODE_MENU;
  // The numbers tried are one past each end of the mission and 0 between them. The loop mode must
  // still be the menu's, so a refusal leaves the program where it was.
  EXPECT_EQ(game_start_new(Mission_last_level + 1), 0);
  EXPECT_EQ(game_start_new(Mission_lowest_secret_level - 1), 0);
  EXPECT_EQ(game_start_new(0), 0);
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
  // The statement runs in a child process, and the pattern is matched against its stderr, hence
  // the redirection. If the load returned, exit(0) would end the child with the wrong code and
  // fail the test.
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        level_load_by_number(31, 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Level 31 is not one of the 3 levels and 1 secret levels");
}

}  // namespace
