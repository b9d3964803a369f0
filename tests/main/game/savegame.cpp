// Saved games on the kit's mission: a game saved on level 1 and restored
// (the ship, the objects, walls, doors, the AI's records, the trailer's
// values), the file's fields at the offsets of its layout, the slot and
// restore screens with the autosave backup and the secret-level copies,
// damaged and foreign files refused before the game changes, and the
// secret level's saved states along the kit's secret exit.
#include "main/game/savegame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit_mission_fixture.h"
#include "kvx_test.h"
#include "main/ai/ai.h"
#include "main/ai/aipath.h"
#include "main/ai/boss.h"
#include "main/ai/thief.h"
#include "main/assets/gamedata.h"
#include "main/game/cheats.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/player.h"
#include "main/game/savescreen.h"
#include "main/game/secret.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/mine/level.h"
#include "main/mine/lighting.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/station.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/render/automap.h"
#include "main/render/hud.h"
#include "main/render/marker.h"
#include "main/weapons/damage.h"
#include "main/weapons/omega.h"
#include "main/weapons/reactor.h"
#include "main/weapons/select.h"
#include "platform/key.h"
#include "support/bytes.h"
#include "support/cfile.h"

namespace {

std::vector<uint8_t> read_bytes(const std::string& path) {
  const std::string s = kvx_test::read_file(path);
  return {s.begin(), s.end()};
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& b) {
  kvx_test::write_file(path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

int32_t s32_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

void put_s32(std::vector<uint8_t>* b, size_t at, int32_t v) {
  for (int i = 0; i < 4; i++)
    (*b)[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Offsets of the layout: the head's fields, then the level state's.
constexpr size_t AT_BETWEEN = 5796, AT_MISSION = 5800, AT_LEVEL = 5809, AT_NEXT = 5813,
                 AT_TIME = 5817, AT_RECORD = 5821, AT_PRIMARY = 5963, AT_SKILL = 5965,
                 AT_OBJECTS = 5973;
constexpr size_t OBJECT_SIZE = 264, RECORD_SIZE = 142;
// The trailer from the afterburner's fuel on, counted from the file's end.
constexpr size_t TRAILER_FROM_FUEL = 4 + 10 + 10 + 4 + 4 + 12 + 900 + 4 + 4;

// The kit's mission current, the saved games in the test's data folder.
class SaveGame : public kit_mission::KitMission {
 protected:
  void SetUp() override {
    KitMission::SetUp();
    Player_records[0] = player{};
    std::strcpy(Player_records[0].callsign, "ace");
    Player_num = 0;
    Skill_level = 2;
    ASSERT_EQ(game_start_new(1), 1);
  }
  void TearDown() override {
    Main_loop_mode = MAIN_MODE_MENU;
    Game_mode_flags = GAME_MODE_OVER;
    Skill_level = 1;
    Player_records[0] = player{};
    KitMission::TearDown();
  }
  int save(const char* name, const char* desc = "kit") {
    game_time_pause();
    return savegame_write_file(name, desc, 0);
  }
  std::string path(const char* name) const { return data.file(name); }
  int first_robot() const {
    for (int i = 0; i <= Highest_object_index; i++)
      if (Object_table[i].type == OBJECT_TYPE_ROBOT) return i;
    return -1;
  }
};

TEST_F(SaveGame, ARoundTripPutsTheShipObjectsWallsDoorsAndAiBack) {
  object& ship = *Local_player_object;
  // The state of a game in play: the ship moved on, a door opening, a robot
  // hurt and alert, a path point, the thief's loot, markers, fuel, charge.
  const int seg = Segment_table[ship.segnum].children[0] >= 0
                      ? Segment_table[ship.segnum].children[0]
                      : ship.segnum;
  segment_center_point(&ship.pos, &Segment_table[seg]);
  object_relink(0, seg);
  player& p = Player_records[0];
  p.shields = 77 * F1_0;
  p.energy = 55 * F1_0;
  p.score = 1234;
  p.primary_ammo[1] = 321;
  int door = -1;
  for (int i = 0; i < Num_walls && door < 0; i++)
    if (Wall_table[i].type == WALL_TYPE_DOOR) door = i;
  ASSERT_GE(door, 0);
  door_start_opening(&Segment_table[Wall_table[door].segnum], Wall_table[door].sidenum);
  ASSERT_GT(Num_moving_doors, 0);
  Moving_doors[0].time = F1_0 / 3;
  const moving_door opening = Moving_doors[0];
  const int robot = first_robot();
  ASSERT_GE(robot, 0);
  Object_table[robot].shields = 3 * F1_0;
  Object_table[robot].pos.x += F1_0;
  Robot_ai_state[robot].mode = AI_MODE_COUNT - 1;
  Robot_ai_state[robot].alert_level = 3;
  Robot_ai_state[robot].goal_angles[2].heading = 1234;
  Point_segs[7] = {seg, {1, 2, 3}};
  Point_segs_next_free = 8;
  Thief_loot[0] = 1;
  Thief_loot[1] = 2;
  Thief_loot[2] = THIEF_LOOT_EMPTY;
  Marker_slots.object[3] = 17;
  std::strcpy(Marker_slots.message[3], "here");
  Afterburner_fuel = F1_0 / 4;
  Omega_charge_level = F1_0 / 2;
  GameTime = 99 * F1_0;
  Cheats_used = 1;
  const int objects = Highest_object_index;
  const vector robot_pos = Object_table[robot].pos;
  const int next_signature = Next_object_signature;
  const wall saved_door = Wall_table[door];
  ASSERT_EQ(save("kit.sg0"), 1);

  // A fresh level 1 over it, then the restore.
  ASSERT_EQ(game_start_new(1), 1);
  ASSERT_NE(ship.segnum, seg);
  Afterburner_fuel = Omega_charge_level = 0;
  std::strcpy(p.callsign, "bob");  // the file's callsign is not taken
  ASSERT_EQ(savegame_read_file("kit.sg0", SECRET_KIND_NONE), 1);
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_GAME);
  EXPECT_EQ(Current_level, 1);
  EXPECT_EQ(ship.segnum, seg);
  vector center;
  segment_center_point(&center, &Segment_table[seg]);
  EXPECT_EQ(ship.pos.x, center.x);
  EXPECT_EQ(p.shields, 77 * F1_0);
  EXPECT_EQ(p.energy, 55 * F1_0);
  EXPECT_EQ(p.score, 1234);
  EXPECT_EQ(p.primary_ammo[1], 321);
  EXPECT_STREQ(p.callsign, "bob");
  EXPECT_EQ(GameTime, 99 * F1_0);
  EXPECT_EQ(Cheats_used, 1);
  EXPECT_EQ(Highest_object_index, objects);
  EXPECT_EQ(Object_table[robot].type, OBJECT_TYPE_ROBOT);
  EXPECT_EQ(Object_table[robot].shields, 3 * F1_0);
  EXPECT_EQ(Object_table[robot].pos.x, robot_pos.x);
  EXPECT_GE(Next_object_signature, next_signature);
  // Every object in use is in its segment's list.
  for (int i = 0; i <= Highest_object_index; i++) {
    if (Object_table[i].type == OBJECT_TYPE_NONE) continue;
    bool listed = false;
    for (int o = Segment_table[Object_table[i].segnum].objects; o >= 0; o = Object_table[o].next)
      listed |= o == i;
    EXPECT_TRUE(listed) << i;
    EXPECT_LT(Object_table[i].signature, Next_object_signature) << i;
  }
  EXPECT_EQ(Wall_table[door].state, saved_door.state);
  EXPECT_EQ(Wall_table[door].flags, saved_door.flags);
  ASSERT_GT(Num_moving_doors, 0);
  EXPECT_EQ(Moving_doors[0].time, opening.time);
  EXPECT_EQ(Moving_doors[0].front_wallnum[0], opening.front_wallnum[0]);
  EXPECT_EQ(Robot_ai_state[robot].mode, AI_MODE_COUNT - 1);
  EXPECT_EQ(Robot_ai_state[robot].alert_level, 3);
  EXPECT_EQ(Robot_ai_state[robot].goal_angles[2].heading, 1234);
  EXPECT_EQ(Point_segs_next_free, 8);
  EXPECT_EQ(Point_segs[7].segnum, seg);
  EXPECT_EQ(Point_segs[7].point.z, 3);
  EXPECT_EQ(Thief_loot[1], 2);
  EXPECT_EQ(Thief_loot_index, 2);  // the first empty entry
  EXPECT_EQ(Marker_slots.object[3], 17);
  EXPECT_STREQ(Marker_slots.message[3], "here");
  EXPECT_EQ(Afterburner_fuel, F1_0 / 4);
  EXPECT_EQ(Omega_charge_level, F1_0 / 2);
}

TEST_F(SaveGame, TheFileHoldsItsFieldsAtTheLayoutsOffsets) {
  Next_level = 2;
  GameTime = 5 * F1_0;
  ASSERT_EQ(save("kit.sg0", "my game"), 1);
  std::vector<uint8_t> b = read_bytes(path("kit.sg0"));
  ASSERT_GT(b.size(), AT_OBJECTS + 4);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "KGSS");
  EXPECT_EQ(s32_at(b, 4), 22);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[8]), "my game");
  EXPECT_EQ(0, std::memcmp(&b[SAVEGAME_PALETTE_OFFSET], Game_palette, 768));
  EXPECT_EQ(s32_at(b, AT_BETWEEN), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[AT_MISSION]),
               Mission_list[Mission_current_index].filename);
  EXPECT_EQ(s32_at(b, AT_LEVEL), 1);
  EXPECT_EQ(s32_at(b, AT_NEXT), 2);
  EXPECT_EQ(s32_at(b, AT_TIME), 5 * F1_0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[AT_RECORD]), "ace");
  EXPECT_EQ(s32_at(b, AT_SKILL), 2);
  const int n = s32_at(b, AT_OBJECTS);
  EXPECT_EQ(n, Highest_object_index + 1);
  EXPECT_EQ(b[AT_OBJECTS + 4 + 4], OBJECT_TYPE_PLAYER);  // slot 0's type
  // The whole length by the layout: tables by their counts, the sides of
  // every segment, the AI block with its lists, the trailer.
  size_t at = AT_OBJECTS + 4 + n * OBJECT_SIZE;
  const int walls = s32_at(b, at);
  EXPECT_EQ(walls, Num_walls);
  at += 4 + walls * 24;
  EXPECT_EQ(s32_at(b, at), 10);
  at += 4 + 120;
  at += 4 + s32_at(b, at) * 16;
  at += 4 + s32_at(b, at) * 40;
  EXPECT_EQ(s32_at(b, at), Num_triggers);
  at += 4 + s32_at(b, at) * 52;
  at += 36 * (Highest_segment_index + 1);
  EXPECT_EQ(s32_at(b, at), Reactor_destroyed);
  at += 8;
  EXPECT_EQ(s32_at(b, at), Num_robot_makers);
  at += 4 + s32_at(b, at) * 20 + 42;
  EXPECT_EQ(s32_at(b, at), Num_stations);
  at += 4 + s32_at(b, at) * 40 + 20;
  at += 110216 + 34;  // the AI block up to its list counts
  const int teleports = s32_at(b, at), gates = s32_at(b, at + 4);
  EXPECT_EQ(teleports, Num_boss_teleport_segments);
  EXPECT_EQ(gates, Num_boss_gate_segments);
  at += 8 + 2 * (teleports + gates) + 900;
  at += 16 + 16 * (4 + 9 + 40) + TRAILER_FROM_FUEL;
  EXPECT_EQ(at, b.size());

  // The reader takes values put at those offsets.
  put_s32(&b, AT_SKILL, 4);
  put_s32(&b, AT_TIME, 7 * F1_0);
  put_s32(&b, b.size() - TRAILER_FROM_FUEL, 3 * F1_0 / 8);
  put_s32(&b, b.size() - 4, F1_0 / 8);
  b[AT_PRIMARY] = 1;
  write_bytes(path("kit.sg1"), b);
  ASSERT_EQ(savegame_read_file("kit.sg1", SECRET_KIND_NONE), 1);
  EXPECT_EQ(Skill_level, 4);
  EXPECT_EQ(GameTime, 7 * F1_0);
  EXPECT_EQ(Afterburner_fuel, 3 * F1_0 / 8);
  EXPECT_EQ(Omega_charge_level, F1_0 / 8);
  EXPECT_EQ(Primary_weapon_selected, 1);
}

TEST_F(SaveGame, AVersion21FileEndsBeforeTheOmegaChargeWhichStays) {
  Omega_charge_level = F1_0 / 2;
  ASSERT_EQ(save("kit.sg0"), 1);
  std::vector<uint8_t> b = read_bytes(path("kit.sg0"));
  put_s32(&b, 4, 21);
  b.resize(b.size() - 4);
  write_bytes(path("kit.sg0"), b);
  Omega_charge_level = F1_0 / 3;
  ASSERT_EQ(savegame_read_file("kit.sg0", SECRET_KIND_NONE), 1);
  EXPECT_EQ(Omega_charge_level, F1_0 / 3);
}

// A damaged file is refused with a message and the running game is left as
// it was; a foreign one silently.
TEST_F(SaveGame, DamagedAndForeignFilesAreRefusedBeforeTheGameChanges) {
  ASSERT_EQ(save("kit.sg0"), 1);
  const std::vector<uint8_t> good = read_bytes(path("kit.sg0"));
  const int robot = first_robot();
  ASSERT_GE(robot, 0);
  Object_table[robot].shields = 5;
  Player_records[0].score = 4321;
  struct damage {
    const char* what;
    size_t at;  // the offset changed, or the length kept for a cut
    int32_t value;
    bool cut;
    bool message;
  };
  const size_t walls_at = AT_OBJECTS + 4 + (Highest_object_index + 1) * OBJECT_SIZE;
  const damage cases[] = {
      {"signature", 0, 0x53534740, false, false},
      {"version 19", 4, 19, false, false},
      {"version 23", 4, 23, false, false},
      {"cut in the head", 1000, 0, true, true},
      {"cut in the objects", AT_OBJECTS + 100, 0, true, true},
      {"cut in the trailer", good.size() - 3, 0, true, true},
      {"one byte more", good.size() + 1, 0, true, true},
      {"object count above the table", AT_OBJECTS, 351, false, true},
      {"object count zero", AT_OBJECTS, 0, false, true},
      {"wall count above the table", walls_at, 255, false, true},
      {"skill level", AT_SKILL, 5, false, true},
      {"level zero", AT_LEVEL, 0, false, true},
      {"level outside the mission", AT_LEVEL, 9, false, true},
      {"next level outside the mission", AT_NEXT, 99, false, true},
  };
  for (const damage& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = good;
    if (c.cut)
      b.resize(c.at);
    else
      put_s32(&b, c.at, c.value);
    write_bytes(path("bad.sg0"), b);
    key_script_set(c.message ? "<ENTER>" : "");
    EXPECT_EQ(savegame_read_file("bad.sg0", SECRET_KIND_NONE), 0);
    EXPECT_EQ(key_script_pending(), 0) << "the message was not shown";
    EXPECT_EQ(Object_table[robot].shields, 5);
    EXPECT_EQ(Player_records[0].score, 4321);
  }
  EXPECT_EQ(savegame_read_file("missing.sg0", SECRET_KIND_NONE), 0);
}

// Every cut is refused; bytes overwritten anywhere are read or refused,
// never trusted past a table (the sanitizers watch).
TEST_F(SaveGame, CutsAndOverwrittenBytesAnywhere) {
  ASSERT_EQ(save("kit.sg0"), 1);
  const std::vector<uint8_t> good = read_bytes(path("kit.sg0"));
  for (size_t i = 1; i < 64; i++) {
    const size_t at = good.size() * i / 64;
    SCOPED_TRACE(at);
    std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at));
    write_bytes(path("bad.sg0"), b);
    key_script_set("<ENTER>");
    EXPECT_EQ(savegame_read_file("bad.sg0", SECRET_KIND_NONE), 0);
    EXPECT_EQ(key_script_pending(), 0);
  }
  for (size_t i = 0; i < 97; i++) {
    std::vector<uint8_t> b = good;
    const size_t at = 8 + (b.size() - 16) * i / 97;
    for (size_t k = at; k < at + 8; k++) b[k] = 0xff;
    write_bytes(path("bad.sg0"), b);
    key_script_set("<ENTER><ENTER>");
    savegame_read_file("bad.sg0", SECRET_KIND_NONE);
    // Whatever was taken, the level is whole: its ship and its objects in
    // the mine.
    ASSERT_EQ(Object_table[0].type, OBJECT_TYPE_PLAYER) << at;
    ASSERT_LT(Highest_object_index, MAX_OBJECTS);
    for (int o = 0; o <= Highest_object_index; o++)
      if (Object_table[o].type != OBJECT_TYPE_NONE) {
        ASSERT_GE(Object_table[o].segnum, 0) << at;
        ASSERT_LE(Object_table[o].segnum, Highest_segment_index) << at;
      }
  }
  key_script_set("");
}

// Where each field of a level state lies in a file, from its counts.
struct state_offsets {
  size_t walls, explosions, doors, fadings, triggers, sides, reactor, makers, links, stations, ai,
      ai_counts, visited, trailer;
};

state_offsets offsets_of(const std::vector<uint8_t>& b, int segments) {
  state_offsets o{};
  size_t at = AT_OBJECTS + 4 + s32_at(b, AT_OBJECTS) * OBJECT_SIZE;
  o.walls = at;
  at += 4 + s32_at(b, at) * 24;
  o.explosions = at;
  at += 4 + 120;
  o.doors = at;
  at += 4 + s32_at(b, at) * 16;
  o.fadings = at;
  at += 4 + s32_at(b, at) * 40;
  o.triggers = at;
  at += 4 + s32_at(b, at) * 52;
  o.sides = at;
  at += 36 * segments;
  o.reactor = at;
  at += 8;
  o.makers = at;
  at += 4 + s32_at(b, at) * 20;
  o.links = at;
  at += 42;
  o.stations = at;
  at += 4 + s32_at(b, at) * 40 + 20;
  o.ai = at;
  at += 110216 + 34;
  o.ai_counts = at;
  at += 8 + 2 * (s32_at(b, at) + s32_at(b, at + 4));
  o.visited = at;
  o.trailer = at + 900;
  return o;
}

void put_s16(std::vector<uint8_t>* b, size_t at, int16_t v) {
  (*b)[at] = static_cast<uint8_t>(v);
  (*b)[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

// The running game, part by part, as bytes.
std::vector<std::pair<const char*, std::string>> running_game() {
  std::vector<std::pair<const char*, std::string>> parts;
  auto add = [&parts](const char* name, const void* p, size_t n) {
    parts.emplace_back(name, std::string(static_cast<const char*>(p), n));
  };
  const int scalars[] = {Current_level,
                         Next_level,
                         GameTime,
                         Main_loop_mode,
                         Game_mode_flags,
                         Skill_level,
                         Cheats_used,
                         Highest_object_index,
                         Highest_segment_index,
                         Num_walls,
                         Num_triggers,
                         Num_moving_doors,
                         Mission_current_index,
                         Afterburner_fuel,
                         Omega_charge_level,
                         Primary_weapon_selected,
                         Secondary_weapon_selected,
                         Num_boss_teleport_segments,
                         First_secret_visit,
                         Player_count};
  add("numbers", scalars, sizeof scalars);
  add("player records", Player_records, sizeof Player_records);
  add("objects", Object_table, sizeof Object_table);
  add("segments", Segment_table, sizeof(segment) * static_cast<size_t>(Highest_segment_index + 1));
  add("walls", Wall_table, sizeof Wall_table);
  add("doors", Moving_doors, sizeof Moving_doors);
  add("triggers", Trigger_table, sizeof Trigger_table);
  add("AI records", Robot_ai_state, sizeof Robot_ai_state);
  add("automap", Automap_visited, sizeof Automap_visited);
  add("lights off", Light_off_sides, sizeof Light_off_sides);
  add("markers", &Marker_slots, sizeof Marker_slots);
  add("level file", Level_file_name, sizeof Level_file_name);
  return parts;
}

// Every field damaged in turn: cut, counts past their tables, numbers that
// index past the mine or the game data. Each file is refused with the
// message before anything of the running game changed, the case
// first (one segment's sides cut out, which still fits some mine).
TEST_F(SaveGame, EveryDamageIsRefusedWithTheRunningGameUnchanged) {
  ASSERT_EQ(save("kit.sg0"), 1);
  const std::vector<uint8_t> good = read_bytes(path("kit.sg0"));
  const int segments = Highest_segment_index + 1;
  const state_offsets o = offsets_of(good, segments);
  ASSERT_EQ(o.trailer + 16 + 16 * 53 + TRAILER_FROM_FUEL, good.size());
  const int robot = first_robot();
  ASSERT_GE(robot, 0);
  ASSERT_GT(Num_walls, 0);
  const size_t robot_at = AT_OBJECTS + 4 + robot * OBJECT_SIZE;
  // The running game moves on from the file.
  Object_table[robot].shields = 5;
  Player_records[0].score = 4321;
  GameTime += 77 * F1_0;
  Local_player_object->pos.x += F1_0;
  Automap_visited[1] ^= 1;
  const auto before = running_game();

  using bytes = std::vector<uint8_t>;
  struct damage {
    const char* what;
    std::function<void(bytes*)> apply;
  };
  auto s32 = [](size_t at, int32_t v) { return [=](bytes* b) { put_s32(b, at, v); }; };
  auto s16 = [](size_t at, int16_t v) { return [=](bytes* b) { put_s16(b, at, v); }; };
  auto cut = [](size_t length) { return [=](bytes* b) { b->resize(length); }; };
  const int16_t past_mine = static_cast<int16_t>(segments);
  const damage cases[] = {
      {"one segment's sides cut out",
       [&](bytes* b) {
         b->erase(b->begin() + static_cast<std::ptrdiff_t>(o.sides + 36),
                  b->begin() + static_cast<std::ptrdiff_t>(o.sides + 72));
       }},
      {"one segment's sides more",
       [&](bytes* b) {
         b->insert(b->begin() + static_cast<std::ptrdiff_t>(o.sides), 36, uint8_t{0});
       }},
      {"cut in the head", cut(1000)},
      {"cut in the objects", cut(AT_OBJECTS + 100)},
      {"cut in the sides", cut(o.sides + 10)},
      {"cut in the AI block", cut(o.ai + 1000)},
      {"cut in the trailer", cut(good.size() - 3)},
      {"one byte more", [](bytes* b) { b->push_back(0); }},
      {"skill level", s32(AT_SKILL, 5)},
      {"primary weapon", [](bytes* b) { (*b)[AT_PRIMARY] = 10; }},
      {"level zero", s32(AT_LEVEL, 0)},
      {"level outside the mission", s32(AT_LEVEL, 9)},
      {"level far past the mission's levels", s32(AT_LEVEL, 0x7fffffff)},
      {"secret level far past the mission's", s32(AT_LEVEL, -0x7fffffff)},
      {"next level outside the mission", s32(AT_NEXT, 99)},
      {"object count above the table", s32(AT_OBJECTS, 351)},
      {"object count zero", s32(AT_OBJECTS, 0)},
      {"wall count above the table", s32(o.walls, 255)},
      {"nine exploding walls", s32(o.explosions, 9)},
      {"door count above the table", s32(o.doors, 91)},
      {"fading walls above the table", s32(o.fadings, 11)},
      {"trigger count above the table", s32(o.triggers, 101)},
      {"robot makers above the table", s32(o.makers, 21)},
      {"reactor links above the list", s16(o.links, 11)},
      {"stations above the table", s32(o.stations, 71)},
      {"teleport list above its storage", s32(o.ai_counts, MAX_BOSS_SEGMENTS + 1)},
      {"negative gate count", s32(o.ai_counts + 4, -1)},
      {"object in a segment past the mine", s16(robot_at + 14, past_mine)},
      {"robot type past the game data", s16(robot_at + 4, 0x7f7f)},
      {"wall on a segment past the mine", s16(o.walls + 4, past_mine)},
      {"wall on side 6", s16(o.walls + 4 + 4, 6)},
      {"side's wall past the walls", s16(o.sides, static_cast<int16_t>(Num_walls))},
      {"side's texture past the textures", s16(o.sides + 2, 0x7fff)},
      {"reactor link to a segment past the mine",
       [&](bytes* b) {
         put_s16(b, o.links, 1);
         put_s16(b, o.links + 2, past_mine);
       }},
      {"path point in a segment past the mine",
       [&](bytes* b) {
         put_s32(b, o.ai_counts - 4, 1);  // one path point in use
         put_s32(b, o.ai + 8 + 350 * 200, past_mine);
       }},
      {"marker object past the table", s32(o.trailer + 16, MAX_OBJECTS)},
  };
  for (const damage& c : cases) {
    SCOPED_TRACE(c.what);
    bytes b = good;
    c.apply(&b);
    write_bytes(path("bad.sg0"), b);
    key_script_set("<ENTER>");
    EXPECT_EQ(savegame_read_file("bad.sg0", SECRET_KIND_NONE), 0);
    EXPECT_EQ(key_script_pending(), 0) << "the message was not shown";
    const auto after = running_game();
    for (size_t i = 0; i < before.size(); i++)
      EXPECT_TRUE(after[i].second == before[i].second) << before[i].first << " changed";
  }
  // The file itself is read.
  ASSERT_EQ(savegame_read_file("kit.sg0", SECRET_KIND_NONE), 1);
  EXPECT_EQ(Player_records[0].score, 0);
}

// A saved game of that version built field by field from the file's
// layout: the level state of the running level with no walls, doors or
// triggers and an empty AI block; the player record and the object records
// are copied from a file the game wrote (g). Gate list {1}, teleport list
// {2, 3} from version 21; the omega charge from version 22.
std::vector<uint8_t> layout_file(const std::vector<uint8_t>& g, int version) {
  byte_writer w;
  auto s32 = [&w](int32_t v) { byte_write_s32(&w, v); };
  auto s16 = [&w](int16_t v) { byte_write_s16(&w, v); };
  auto zeros = [&w](size_t n, uint8_t value = 0) {
    for (size_t i = 0; i < n; i++) byte_write_u8(&w, value);
  };
  auto copy = [&](size_t at, size_t n) { byte_write_bytes(&w, g.data() + at, n); };
  byte_write_bytes(&w, "KGSS", 4);
  s32(version);
  char desc[20] = "from the layout";
  byte_write_bytes(&w, desc, sizeof desc);
  zeros(5000 + 768);
  s32(0);               // with the level state
  copy(AT_MISSION, 9);  // the kit's mission
  s32(1);               // level
  s32(2);               // next level
  s32(42 * F1_0);       // the clock
  copy(AT_RECORD, RECORD_SIZE);
  zeros(2);  // weapons
  s32(3);    // skill
  s32(0);    // cheats
  const int n = s32_at(g, AT_OBJECTS);
  s32(n);
  copy(AT_OBJECTS + 4, n * OBJECT_SIZE);
  s32(0);  // walls
  s32(10);
  for (int i = 0; i < 10; i++) {
    s32(-1);
    s32(0);
    s32(0);
  }
  s32(0);  // doors
  s32(0);  // fading walls
  s32(0);  // triggers
  for (int seg = 0; seg <= Highest_segment_index; seg++)
    for (const side& sd : Segment_table[seg].sides) {
      s16(-1);
      s16(sd.texture);
      s16(static_cast<int16_t>(sd.overlay));
    }
  s32(0);  // the reactor stands
  s32(0);
  s32(0);     // robot makers
  zeros(42);  // the reactor's links
  s32(0);     // stations
  s32(0);
  s32(0);
  s32(0);
  s32(0);
  s32(-1);  // no dead reactor
  // The AI block: two values, 350 AI records, 2500 path points, 8 cloak
  // guesses, 12 boss values, the guide-bot's 5, the thief's 10, the free
  // point index, and from version 21 the two boss lists.
  s32(1);
  s32(0);
  zeros(350 * 200 + 2500 * 16 + 8 * 20 + 12 * 4);
  s32(-1);
  s32(0);
  s32(-1);
  s32(-1);
  s32(-1);
  zeros(10, 255);
  s32(0);
  if (version >= 21) {
    s32(2);
    s32(1);
    s16(1);
    s16(2);
    s16(3);
  }
  zeros(1);  // segment 0 visited
  byte_write_u8(&w, 1);
  zeros(898);
  // The trailer.
  zeros(16);
  for (int i = 0; i < 16; i++) s32(-1);
  zeros(144 + 640);
  s32(F1_0 / 5);  // afterburner
  zeros(20 + 8 + 12 + 900);
  s32(1);  // first secret visit
  if (version >= 22) s32(F1_0 / 7);
  return w.bytes;
}

// Versions 20 and 21 lack the omega charge; version 20 the boss lists too,
// so the level's own stay.
TEST_F(SaveGame, Versions20And21FilesWrittenFromTheLayoutAreRead) {
  ASSERT_EQ(save("kit.sg0"), 1);
  const std::vector<uint8_t> g = read_bytes(path("kit.sg0"));
  const int level_teleports = Num_boss_teleport_segments;
  for (int version : {20, 21, 22}) {
    SCOPED_TRACE(version);
    write_bytes(path("old.sg0"), layout_file(g, version));
    Omega_charge_level = F1_0 / 3;
    Afterburner_fuel = 0;
    key_script_set("");
    ASSERT_EQ(savegame_read_file("old.sg0", SECRET_KIND_NONE), 1);
    EXPECT_EQ(GameTime, 42 * F1_0);
    EXPECT_EQ(Skill_level, 3);
    EXPECT_EQ(Num_walls, 0);
    EXPECT_EQ(Automap_visited[1], 1);
    EXPECT_EQ(Afterburner_fuel, F1_0 / 5);
    EXPECT_EQ(First_secret_visit, 1);
    EXPECT_EQ(Omega_charge_level, version >= 22 ? F1_0 / 7 : F1_0 / 3);
    if (version == 20) {
      EXPECT_EQ(Num_boss_teleport_segments, level_teleports);
    } else {
      ASSERT_EQ(Num_boss_teleport_segments, 2);
      ASSERT_EQ(Num_boss_gate_segments, 1);
      EXPECT_EQ(Boss_gate_segments[0], 1);
      EXPECT_EQ(Boss_teleport_segments[0], 2);
      EXPECT_EQ(Boss_teleport_segments[1], 3);
    }
  }
}

// A boss comes back with its stored shields only while they are positive
// and within its shields by the skill level; otherwise with half of those.
TEST_F(SaveGame, ABossesShieldsAreBoundedByItsSkillShields) {
  const int robot = first_robot();
  ASSERT_GE(robot, 0);
  object& boss = Object_table[robot];
  robot_info& ri = Robot_info[boss.id];
  const int8_t kind = ri.boss_flag;
  ri.boss_flag = 21;
  robot_set_shields_by_skill(&boss);
  const fix full = boss.shields;
  ASSERT_GT(full, 2);
  const fix cases[][2] = {
      {full / 3, full / 3}, {full, full}, {full + 1, full / 2}, {0, full / 2}, {-5, full / 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    boss.shields = c[0];
    ASSERT_EQ(save("kit.sg0"), 1);
    ASSERT_EQ(savegame_read_file("kit.sg0", SECRET_KIND_NONE), 1);
    EXPECT_EQ(Object_table[robot].shields, c[1]);
  }
  ri.boss_flag = kind;
}

TEST_F(SaveGame, ARobotMaterialisingIsSavedWhole) {
  const int robot = first_robot();
  ASSERT_GE(robot, 0);
  Object_table[robot].render_type = RENDER_TYPE_MORPH;  // no morph slot holds it
  ASSERT_EQ(save("kit.sg0"), 1);
  EXPECT_EQ(Object_table[robot].render_type, RENDER_TYPE_MODEL);
  EXPECT_TRUE(Object_table[robot].flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_EQ(Object_table[robot].control_type, CONTROL_TYPE_NONE);
}

TEST_F(SaveGame, TheAiBlocksBossListsAreBoundedByTheirStorage) {
  Num_boss_teleport_segments = 2;
  Boss_teleport_segments[0] = 0;
  Boss_teleport_segments[1] = 1;
  Num_boss_gate_segments = 0;
  ASSERT_EQ(save("kit.sg0"), 1);
  std::vector<uint8_t> b = read_bytes(path("kit.sg0"));
  // The teleport count lies 900 + the trailer + 4 list bytes + 8 from the end.
  const size_t count_at = b.size() - (16 + 16 * 53 + TRAILER_FROM_FUEL) - 900 - 4 - 8;
  ASSERT_EQ(s32_at(b, count_at), 2);
  Num_boss_teleport_segments = 0;
  ASSERT_EQ(savegame_read_file("kit.sg0", SECRET_KIND_NONE), 1);
  EXPECT_EQ(Num_boss_teleport_segments, 2);
  EXPECT_EQ(Boss_teleport_segments[1], 1);
  put_s32(&b, count_at, MAX_BOSS_SEGMENTS + 1);
  write_bytes(path("kit.sg0"), b);
  key_script_set("<ENTER>");
  EXPECT_EQ(savegame_read_file("kit.sg0", SECRET_KIND_NONE), 0);
  EXPECT_EQ(key_script_pending(), 0);
}

TEST_F(SaveGame, FileCopyCopiesByteForByteAndReportsItsFailures) {
  kvx_test::write_file(path("a.bin"), std::string(3000, 'x') + "end");
  EXPECT_EQ(file_copy("a.bin", "b.bin"), 0);
  EXPECT_EQ(kvx_test::read_file(path("b.bin")), std::string(3000, 'x') + "end");
  EXPECT_EQ(file_copy("none.bin", "c.bin"), -2);
  EXPECT_EQ(file_copy("a.bin", "no/such/dir/d.bin"), -1);
}

// The screens, driven by keys: the save menu's slot typed over, the old
// game of a slot moved to the autosave slot, the restore menu's choice
// with the running game kept as the backup first.
TEST_F(SaveGame, TheSlotScreensSaveRestoreAndKeepTheAutosaveBackup) {
  Savegame_last_slot = 0;
  key_script_set("<DOWN><ENTER>first<ENTER>");
  EXPECT_EQ(savegame_save(0, 0, nullptr), 1);
  EXPECT_EQ(key_script_pending(), 0);
  savegame_summary s{};
  ASSERT_EQ(savegame_read_summary("ace.sg1", &s), 1);
  EXPECT_STREQ(s.description, "first");
  EXPECT_EQ(Savegame_last_slot, 1);
  EXPECT_FALSE(cfile_exist("ace.sg9"));

  // Saving over slot 1 moves the old game to slot 9 first.
  Player_records[0].score = 500;
  key_script_set("<ENTER>second<ENTER>");
  EXPECT_EQ(savegame_save(0, 0, nullptr), 1);
  ASSERT_EQ(savegame_read_summary("ace.sg9", &s), 1);
  EXPECT_STREQ(s.description, "[autosave backup]");
  ASSERT_EQ(savegame_read_summary("ace.sg1", &s), 1);
  EXPECT_STREQ(s.description, "second");

  // Restoring slot 1 in play: the running game goes to slot 9, then the
  // question; "No" keeps the game and the backup.
  Player_records[0].score = 900;
  key_script_set("<ENTER><DOWN><ENTER>");  // slot 1 (the cursor starts there), then "No"
  EXPECT_EQ(savegame_restore(1, 0, nullptr), 0);
  EXPECT_EQ(Player_records[0].score, 900);
  // "Yes" restores it (the running game, score 900, goes to slot 9 again).
  key_script_set("<ENTER><ENTER>");
  EXPECT_EQ(savegame_restore(1, 0, nullptr), 1);
  EXPECT_EQ(Player_records[0].score, 500);
  EXPECT_EQ(key_script_pending(), 0);
  savegame_summary b9{};
  ASSERT_EQ(savegame_read_summary("ace.sg9", &b9), 1);
  EXPECT_STREQ(b9.description, "[autosave backup]");

  // Slot 9 restored from the main menu (the cursor passes over the empty
  // slots): the backup, without a question or a further backup.
  key_script_set("<DOWN><ENTER>");
  EXPECT_EQ(savegame_restore(0, 0, nullptr), 1);
  EXPECT_EQ(Player_records[0].score, 900);
  EXPECT_EQ(key_script_pending(), 0);
  EXPECT_EQ(Savegame_last_slot, 1);  // slot 9 is not remembered
}

TEST_F(SaveGame, TheRestoreScreenWithoutGamesSaysSo) {
  key_script_set("<ENTER>");
  EXPECT_EQ(savegame_restore(0, 0, nullptr), 0);
  EXPECT_EQ(key_script_pending(), 0);
}

TEST_F(SaveGame, SlotsKeepTheirCopyOfTheSecretLevelsState) {
  kvx_test::write_file(path("secret.sgc"), "state of the secret level");
  Savegame_last_slot = 2;
  key_script_set("<ENTER>x<ENTER>");
  ASSERT_EQ(savegame_save(0, 0, nullptr), 1);
  EXPECT_EQ(kvx_test::read_file(path("ace.sc2")), "state of the secret level");
  // Restoring a slot without a copy deletes the running game's state.
  Savegame_last_slot = 2;
  std::filesystem::remove(path("ace.sc2"));
  key_script_set("<ENTER>");
  ASSERT_EQ(savegame_restore(0, 0, nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(path("secret.sgc")));
  First_secret_visit = 0;  // a secret level visited in the running game
  EXPECT_EQ(secret_level_is_destroyed(), 1);
}

// "secret.sgc" changes only once a restore is answered "Yes" and the file
// is taken; the game it leaves goes to slot 9 with its own copy.
TEST_F(SaveGame, TheSecretLevelsStateChangesOnlyWithARestoredGame) {
  auto secret = [this] { return kvx_test::read_file(path("secret.sgc")); };
  kvx_test::write_file(path("secret.sgc"), "slot 0's");
  Savegame_last_slot = 0;
  key_script_set("<ENTER>x<ENTER>");
  ASSERT_EQ(savegame_save(0, 0, nullptr), 1);
  EXPECT_EQ(kvx_test::read_file(path("ace.sc0")), "slot 0's");
  kvx_test::write_file(path("secret.sgc"), "the running game's");

  key_script_set("<ENTER><DOWN><ENTER>");  // slot 0, then "No"
  EXPECT_EQ(savegame_restore(1, 0, nullptr), 0);
  EXPECT_EQ(key_script_pending(), 0);
  EXPECT_EQ(secret(), "the running game's");

  // A damaged slot is refused with the state kept; so is one without a copy.
  std::vector<uint8_t> cut = read_bytes(path("ace.sg0"));
  cut.resize(cut.size() / 2);
  write_bytes(path("ace.sg2"), cut);
  kvx_test::write_file(path("ace.sc2"), "slot 2's");
  write_bytes(path("ace.sg3"), cut);
  // The menu passes over the empty slot 1: slot 2, then slot 3.
  for (const char* keys : {"<DOWN><ENTER><ENTER>", "<DOWN><DOWN><ENTER><ENTER>"}) {
    SCOPED_TRACE(keys);
    Savegame_last_slot = 0;
    key_script_set(keys);  // the slot, then the message
    EXPECT_EQ(savegame_restore(0, 0, nullptr), 0);
    EXPECT_EQ(key_script_pending(), 0);
    EXPECT_EQ(secret(), "the running game's");
    EXPECT_EQ(kvx_test::replace_leftovers(data.path), std::vector<std::string>{});
  }

  Savegame_last_slot = 0;
  key_script_set("<ENTER><ENTER>");  // slot 0, "Yes"
  EXPECT_EQ(savegame_restore(1, 0, nullptr), 1);
  EXPECT_EQ(secret(), "slot 0's");
  EXPECT_EQ(kvx_test::read_file(path("ace.sc9")), "the running game's");
}

// Saving over a slot: its game and copy go to slot 9 together, the new
// pair takes the slot.
TEST_F(SaveGame, TheAutosaveBackupKeepsTheOldGamesSecretCopy) {
  kvx_test::write_file(path("secret.sgc"), "first");
  Savegame_last_slot = 1;
  key_script_set("<ENTER>one<ENTER>");
  ASSERT_EQ(savegame_save(0, 0, nullptr), 1);
  const std::string first_game = kvx_test::read_file(path("ace.sg1"));
  kvx_test::write_file(path("secret.sgc"), "second");
  key_script_set("<ENTER>two<ENTER>");
  ASSERT_EQ(savegame_save(0, 0, nullptr), 1);
  EXPECT_EQ(kvx_test::read_file(path("ace.sc9")), "first");
  EXPECT_EQ(kvx_test::read_file(path("ace.sc1")), "second");
  savegame_summary s{};
  ASSERT_EQ(savegame_read_summary("ace.sg9", &s), 1);
  EXPECT_STREQ(s.description, "[autosave backup]");
  EXPECT_TRUE(kvx_test::read_file(path("ace.sg9")).substr(28) == first_game.substr(28));
  // A game without a secret level leaves none with its slot.
  std::filesystem::remove(path("secret.sgc"));
  key_script_set("<ENTER>three<ENTER>");
  ASSERT_EQ(savegame_save(0, 0, nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(path("ace.sc1")));
  EXPECT_EQ(kvx_test::read_file(path("ace.sc9")), "second");
}

// Each pilot's copies are its own; a copy under the slot's earlier shared
// name is taken only when the game in it is the pilot's.
TEST_F(SaveGame, EachPilotHasItsOwnSecretCopies) {
  auto save_slot0 = [](const char* pilot, const char* state, const std::string& dir_file) {
    std::strcpy(Player_records[0].callsign, pilot);
    kvx_test::write_file(dir_file, state);
    Savegame_last_slot = 0;
    key_script_set("<ENTER>x<ENTER>");
    return savegame_save(0, 0, nullptr);
  };
  ASSERT_EQ(save_slot0("ace", "ace's", path("secret.sgc")), 1);
  ASSERT_EQ(save_slot0("bob", "bob's", path("secret.sgc")), 1);
  EXPECT_EQ(kvx_test::read_file(path("ace.sc0")), "ace's");
  EXPECT_EQ(kvx_test::read_file(path("bob.sc0")), "bob's");
  std::strcpy(Player_records[0].callsign, "ace");
  Savegame_last_slot = 0;
  key_script_set("<ENTER>");
  ASSERT_EQ(savegame_restore(0, 0, nullptr), 1);
  EXPECT_EQ(kvx_test::read_file(path("secret.sgc")), "ace's");

  // The shared name of an earlier version: ace's own game is taken, not
  // bob's.
  std::filesystem::remove(path("ace.sc0"));
  std::filesystem::remove(path("bob.sc0"));
  std::strcpy(Player_records[0].callsign, "ace");
  ASSERT_EQ(save("secret.sgc"), 1);  // a secret level's state of ace's
  const std::string aces = kvx_test::read_file(path("secret.sgc"));
  std::filesystem::rename(path("secret.sgc"), path("1secret.sgc"));
  key_script_set("<ENTER>");
  ASSERT_EQ(savegame_restore(0, 0, nullptr), 1);
  EXPECT_TRUE(kvx_test::read_file(path("secret.sgc")) == aces);
  std::strcpy(Player_records[0].callsign, "bob");
  key_script_set("<ENTER>");
  ASSERT_EQ(savegame_restore(0, 0, nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(path("secret.sgc")));
}

// A full disk (writes cut after 64 bytes), a disk that fails at close and a
// read-only folder at each file a slot save writes, and a secret state that
// cannot be read to its end: the save is refused with the game's message,
// the slot's game and copy stay whole, and play goes on. The secret level's
// own files keep their earlier state the same way.
TEST_F(SaveGame, AFailedSaveLeavesTheSlotAndItsCopyWhole) {
  const std::string old_state(200, 'o'), new_state(200, 'n');
  kvx_test::write_file(path("secret.sgc"), old_state);
  Savegame_last_slot = 1;
  key_script_set("<ENTER>old<ENTER>");
  ASSERT_EQ(savegame_save(0, 0, nullptr), 1);
  const std::string old_game = kvx_test::read_file(path("ace.sg1"));
  kvx_test::write_file(path("secret.sgc"), new_state);
  Player_records[0].score = 777;
  struct fault {
    const char* file;
    cfile_fault_kind kind;
    int bytes;
  };
  std::vector<fault> faults;
  for (const char* file : {"ace.sg1", "ace.sc1", "ace.sg9", "ace.sc9"})
    for (const fault& f :
         {fault{file, CFILE_FAULT_FULL, 64}, fault{file, CFILE_FAULT_CLOSE, 1 << 30},
          fault{file, CFILE_FAULT_READ_ONLY, 0}})
      faults.push_back(f);
  faults.push_back({"secret.sgc", CFILE_FAULT_READ, 100});
  faults.push_back({"ace.sc1", CFILE_FAULT_READ, 100});
  for (const fault& f : faults) {
    SCOPED_TRACE(std::string(f.file) + " fault " + std::to_string(f.kind));
    std::filesystem::remove(path("ace.sg9"));
    std::filesystem::remove(path("ace.sc9"));
    cfile_set_write_fault(f.kind, f.bytes, f.file);
    key_script_set("<ENTER>new<ENTER><ENTER>");  // the slot, its name, the message
    EXPECT_EQ(savegame_save(0, 0, nullptr), 0);
    EXPECT_GT(cfile_write_fault_count(), 0);
    cfile_set_write_fault(CFILE_FAULT_NONE);
    EXPECT_EQ(key_script_pending(), 0) << "the message was not shown";
    EXPECT_TRUE(kvx_test::read_file(path("ace.sg1")) == old_game);
    EXPECT_TRUE(kvx_test::read_file(path("ace.sc1")) == old_state);
    EXPECT_TRUE(kvx_test::read_file(path("secret.sgc")) == new_state);
    EXPECT_EQ(Player_records[0].score, 777);
    EXPECT_EQ(Main_loop_mode, MAIN_MODE_GAME);
  }
  EXPECT_EQ(kvx_test::replace_leftovers(data.path), std::vector<std::string>{});

  for (int kind : {SECRET_KIND_KEEP, SECRET_KIND_DIED}) {
    const char* file = kind == SECRET_KIND_KEEP ? SECRET_BASE_FILE : SECRET_LEVEL_FILE;
    for (cfile_fault_kind f : {CFILE_FAULT_FULL, CFILE_FAULT_CLOSE, CFILE_FAULT_READ_ONLY}) {
      SCOPED_TRACE(std::string(file) + " fault " + std::to_string(f));
      kvx_test::write_file(path(file), old_state);
      cfile_set_write_fault(f, 64, file);
      key_script_set("<ENTER>");
      EXPECT_EQ(savegame_save(0, kind, kind == SECRET_KIND_DIED ? file : nullptr), 0);
      EXPECT_GT(cfile_write_fault_count(), 0);
      cfile_set_write_fault(CFILE_FAULT_NONE);
      EXPECT_EQ(key_script_pending(), 0);
      EXPECT_TRUE(kvx_test::read_file(path(file)) == old_state);
    }
  }
}

// A restore whose slot copy cannot be read, or cannot be put in place of
// "secret.sgc", is refused with the message: the running game and its state
// stay.
TEST_F(SaveGame, ARestoreThatCannotReadOrWriteTheSecretStateIsRefused) {
  kvx_test::write_file(path("secret.sgc"), std::string(200, 's'));
  Savegame_last_slot = 0;
  key_script_set("<ENTER>x<ENTER>");
  ASSERT_EQ(savegame_save(0, 0, nullptr), 1);
  kvx_test::write_file(path("secret.sgc"), "the running game's");
  Player_records[0].score = 555;
  const struct {
    cfile_fault_kind kind;
    const char* file;
  } faults[] = {{CFILE_FAULT_FULL, "secret.sgc"},
                {CFILE_FAULT_CLOSE, "secret.sgc"},
                {CFILE_FAULT_READ_ONLY, "secret.sgc"},
                {CFILE_FAULT_READ, "ace.sc0"}};
  for (const auto& f : faults) {
    SCOPED_TRACE(f.kind);
    cfile_set_write_fault(f.kind, 4, f.file);
    key_script_set("<ENTER><ENTER>");  // slot 0, the message
    EXPECT_EQ(savegame_restore(0, 0, nullptr), 0);
    EXPECT_GT(cfile_write_fault_count(), 0);
    cfile_set_write_fault(CFILE_FAULT_NONE);
    EXPECT_EQ(key_script_pending(), 0);
    EXPECT_EQ(kvx_test::read_file(path("secret.sgc")), "the running game's");
    EXPECT_EQ(Player_records[0].score, 555);
  }
}

// Each refusal comes before any menu (none is answered here).
TEST_F(SaveGame, SavingIsRefusedInASecretLevelAndWhileTheBossDies) {
  auto last_hud = [] {
    const hud_message_ring& h = Hud_message_ring;
    return h.count ? std::string(h.slots[(h.first + h.count - 1) % HUD_MESSAGE_SLOTS]) : "";
  };
  const int level = Current_level;
  Current_level = -1;
  EXPECT_EQ(savegame_save(0, 0, nullptr), 0);
  EXPECT_EQ(last_hud(), "Can't save in secret level!");
  EXPECT_EQ(savegame_restore(1, 0, nullptr), 0);
  EXPECT_EQ(last_hud(), "Can't restore in secret level!");
  Current_level = level;
  Boss_killed = 1;
  EXPECT_EQ(savegame_save(0, 0, nullptr), 0);
  Boss_killed = 0;
  Demo_state = DEMO_STATE_PLAYBACK;
  EXPECT_EQ(savegame_restore(0, 0, nullptr), 0);
  Demo_state = DEMO_STATE_NONE;
  Reactor_destroyed = 1;
  kvx_test::write_file(path("secret.sgb"), "base");
  EXPECT_EQ(savegame_save(0, SECRET_KIND_KEEP, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(path("secret.sgb")));
  Reactor_destroyed = 0;
}

int trigger_of_type(uint8_t type) {
  for (int i = 0; i < Num_triggers; i++)
    if (Trigger_table[i].type == type) return i;
  return -1;
}

// The kit's secret exit on level 1, taken by its trigger: the base level
// saved, the secret level fresh; the secret level's exit saves it and
// brings the base level back with the ship at its return point; a second
// visit restores the secret level's state.
TEST_F(SaveGame, TheSecretExitSavesTheBaseLevelAndItsExitRestoresIt) {
  auto take = [](uint8_t type) {
    const int t = trigger_of_type(type);
    ASSERT_GE(t, 0);
    key_script_set("<ENTER>");  // the message of the level change
    EXPECT_EQ(trigger_activate(t, 0, 0), 1);
    EXPECT_EQ(key_script_pending(), 0);
  };
  player& p = Player_records[0];
  p.score = 77;
  const int base_robot = first_robot();
  ASSERT_GE(base_robot, 0);
  Object_table[base_robot].shields = 9;
  take(TRIGGER_TYPE_SECRET_EXIT);
  EXPECT_EQ(Current_level, -1);
  EXPECT_TRUE(std::filesystem::exists(path("secret.sgb")));
  EXPECT_EQ(First_secret_visit, 0);
  p.score = 300;
  p.energy = 42 * F1_0;
  const int secret_robot = first_robot();
  if (secret_robot >= 0) Object_table[secret_robot].shields = 11;

  take(TRIGGER_TYPE_EXIT);
  EXPECT_TRUE(std::filesystem::exists(path("secret.sgc")));
  EXPECT_EQ(Current_level, 1);
  EXPECT_EQ(Object_table[base_robot].shields, 9);
  EXPECT_EQ(p.score, 300);  // the pilot's own, kept
  EXPECT_EQ(p.energy, 42 * F1_0);
  EXPECT_EQ(Local_player_object->segnum, Secret_return_segment);
  EXPECT_EQ(secret_level_is_destroyed(), 0);

  take(TRIGGER_TYPE_SECRET_EXIT);
  EXPECT_EQ(Current_level, -1);
  if (secret_robot >= 0) {
    EXPECT_EQ(Object_table[secret_robot].shields, 11);
  }

  // Dying there (not the last life) writes its state and brings the base
  // level back as it was at the secret exit, one life less.
  std::filesystem::remove(path("secret.sgc"));
  p.lives = 3;
  p.score = 999;
  key_script_set("<ENTER>");  // "returning to level 1"
  player_handle_death();
  EXPECT_EQ(key_script_pending(), 0);
  EXPECT_TRUE(std::filesystem::exists(path("secret.sgc")));
  EXPECT_EQ(Current_level, 1);
  EXPECT_EQ(p.score, 300);          // the record of the secret exit
  EXPECT_EQ(p.energy, 100 * F1_0);  // a fresh ship
  EXPECT_EQ(Local_player_object->segnum, Secret_return_segment);
}

// A demo recorded across the secret level ends at its exit (the restore of
// the base level stops it and asks its name); the pilot keeps what was won
// there all the same.
TEST_F(SaveGame, ADemoRecordedThroughTheSecretLevelEndsAtItsExitAndThePilotKeepsItsRecord) {
  // The demo goes to an empty demos folder of the test's own.
  std::filesystem::remove_all(path("demos"));
  std::filesystem::create_directory(path("demos"));
  player& p = Player_records[0];
  p.score = 77;
  demo_start_recording();
  ASSERT_EQ(Demo_state, DEMO_STATE_RECORDING);
  const int secret_exit = trigger_of_type(TRIGGER_TYPE_SECRET_EXIT);
  ASSERT_GE(secret_exit, 0);
  EXPECT_EQ(trigger_activate(secret_exit, 0, 0), 1);
  ASSERT_EQ(Current_level, -1);
  EXPECT_EQ(Demo_state, DEMO_STATE_RECORDING);
  p.score = 12350;
  p.energy = 42 * F1_0;
  p.shields = 37 * F1_0;
  const int exit = trigger_of_type(TRIGGER_TYPE_EXIT);
  ASSERT_GE(exit, 0);
  key_script_set("<ENTER>xrun<ENTER>");  // "returning to level 1", the demo's name
  EXPECT_EQ(trigger_activate(exit, 0, 0), 1);
  EXPECT_EQ(key_script_pending(), 0);
  EXPECT_EQ(Current_level, 1);
  EXPECT_EQ(Demo_state, DEMO_STATE_NONE);
  EXPECT_TRUE(std::filesystem::exists(path("demos/xrun.dem")));
  EXPECT_EQ(p.score, 12350);
  EXPECT_EQ(p.energy, 42 * F1_0);
  EXPECT_EQ(p.shields, 37 * F1_0);
}

// A secret exit taken after the base level's reactor blew leaves no base
// level to return to: the secret level's exit advances to level 2.
TEST_F(SaveGame, ASecretExitAfterTheReactorBlewDeletesTheBaseLevel) {
  kvx_test::write_file(path("secret.sgb"), "an older base level");
  Reactor_destroyed = 1;
  const int t = trigger_of_type(TRIGGER_TYPE_SECRET_EXIT);
  ASSERT_GE(t, 0);
  key_script_set("<ENTER><ENTER>");  // the level's score, the secret level
  EXPECT_EQ(trigger_activate(t, 0, 0), 1);
  EXPECT_EQ(Reactor_destroyed, 0);
  EXPECT_EQ(Current_level, -1);
  EXPECT_FALSE(std::filesystem::exists(path("secret.sgb")));
  EXPECT_EQ(key_script_pending(), 0);
}

TEST_F(SaveGame, TheSecretExitLeadsToTheSecretLevelOfTheNearestBase) {
  const int lowest = Mission_lowest_secret_level;
  int bases[MAX_SECRET_BASE_LEVELS];
  std::memcpy(bases, Secret_level_base_levels, sizeof bases);
  Mission_lowest_secret_level = -3;
  Secret_level_base_levels[0] = 10;
  Secret_level_base_levels[1] = 21;
  Secret_level_base_levels[2] = 24;
  EXPECT_EQ(secret_level_choice(21), -2);
  EXPECT_EQ(secret_level_choice(22), -2);
  EXPECT_EQ(secret_level_choice(25), -3);
  EXPECT_EQ(secret_level_choice(3), 0);
  Mission_lowest_secret_level = lowest;
  std::memcpy(Secret_level_base_levels, bases, sizeof bases);
}

}  // namespace
