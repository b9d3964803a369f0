// Triggers: each type's action and HUD text, one-shot and silent triggers,
// who fires a side's trigger, the exits, and the timers.
#include "main/mine/trigger.h"

#include <gtest/gtest.h>

#include <functional>

#include "graphics/palette.h"
#include "main/assets/polymodel.h"
#include "main/mine/lighting.h"
#include "main/mine/station.h"
#include "main/render/endlevel.h"
#include "main/weapons/reactor.h"
#include "wall_fixture.h"

namespace {

// The fixture adds triggers on top of the wall tests' mine: add() appends a record to
// Trigger_table, a test fires it by index through trigger_activate or by side through
// fire_side_trigger, and shown() reads back the newest HUD line.
class Triggers : public wallfix::WallTest {
 protected:
  // Texture numbers that SetUp turns into a force field and a light source; a test puts them on a
  // side to choose the behaviour it wants.
  static constexpr int FIELD = 60, LAMP = 61;
  // Also called directly by the table test between its cases, so it has to bring back everything
  // an earlier case may have changed.
  void SetUp() override {
    WallTest::SetUp();
    Texture_info[FIELD].flags = TEXTURE_FORCE_FIELD;
    Texture_info[LAMP].light = F1_0 / 2;
    light_off_sides_clear();
    Num_dl_indices = Num_delta_lights = 0;
    Current_level = 1;
    Player_records[0].shields = 100 * F1_0;
    Player_dying = 0;
  }
  // Appends a trigger and returns its index. The links are (segment, side) pairs and must fit the
  // record's seg and side arrays, as their number is not checked here.
  static int add(uint8_t type, std::vector<std::pair<int, int>> links, uint8_t flags = 0) {
    ::trigger& t = Trigger_table[Num_triggers];
    // The slot may still hold a trigger from an earlier test, so the whole record is cleared
    // before the fields are set.
    t = ::trigger{};
    t.type = type;
    t.flags = flags;
    // A negative time is an idle timer: trigger_timers_tick leaves it as it is.
    t.time = -1;
    t.num_links = static_cast<int8_t>(links.size());
    for (size_t i = 0; i < links.size(); i++) {
      t.seg[i] = static_cast<int16_t>(links[i].first);
      t.side[i] = static_cast<int16_t>(links[i].second);
    }
    return Num_triggers++;
  }
  // Gives an empty string when the HUD shows nothing, so a case that expects silence can compare
  // with "" like the others.
  static std::string shown() {
    std::vector<std::string> m = wallfix::hud_messages();
    return m.empty() ? "" : m.back();
  }
};

// Each case builds its walls, fires one trigger as a shot by player 0, then checks the effect and
// the exact text, which turns plural with two links.
TEST_F(Triggers, EachTypeActsOnItsLinksAndSaysSoWhenShot) {
  struct Case {
    const char* what;
    std::function<void()> set_up;  // the walls, on segments 0..3's side 5
    uint8_t type;
    int links;  // the first `links` of the openings 0 and 2
    const char* message;
    std::function<bool()> done;
  };
  // Walls are numbered in the order they are made: pair(0) gives walls 0 and 1, the two faces of
  // one opening, and a following pair(2) gives 2 and 3. Looking at wall 1 or 3 shows that the far
  // face changed too.
  auto state = [](int w) { return Wall_table[w].state; };
  auto type = [](int w) { return Wall_table[w].type; };
  const Case cases[] = {
      {"open doors",
       [] {
         pair(0, WALL_TYPE_DOOR, 0);
         pair(2, WALL_TYPE_DOOR, 0);
       },
       TRIGGER_TYPE_OPEN_DOOR, 2, "Doors opened!",
       [&] { return state(0) == WALL_STATE_OPENING && state(3) == WALL_STATE_OPENING; }},
      {"open a door", [] { pair(0, WALL_TYPE_DOOR, 0); }, TRIGGER_TYPE_OPEN_DOOR, 1, "Door opened!",
       [&] { return state(1) == WALL_STATE_OPENING; }},
      {"close a door",
       [] {
         pair(0, WALL_TYPE_DOOR, 0);
         // Both faces are set open by hand, so that the trigger has an open door to close.
         Wall_table[0].state = Wall_table[1].state = WALL_STATE_OPEN;
       },
       TRIGGER_TYPE_CLOSE_DOOR, 1, "Door closed!", [&] { return state(0) == WALL_STATE_CLOSING; }},
      {"unlock", [] { pair(0, WALL_TYPE_DOOR, 0, WALL_FLAG_DOOR_LOCKED, WALL_KEY_BLUE); },
       TRIGGER_TYPE_UNLOCK_DOOR, 1, "Door unlocked!",
       [] { return Wall_table[0].flags == 0 && Wall_table[0].keys == WALL_KEY_NONE; }},
      {"lock", [] { pair(0, WALL_TYPE_DOOR, 0); }, TRIGGER_TYPE_LOCK_DOOR, 1, "Door locked!",
       [] { return (Wall_table[0].flags & WALL_FLAG_DOOR_LOCKED) != 0; }},
      {"illusion off", [] { pair(0, WALL_TYPE_ILLUSION); }, TRIGGER_TYPE_ILLUSION_OFF, 1,
       "Illusion off!", [] { return (Wall_table[1].flags & WALL_FLAG_ILLUSION_OFF) != 0; }},
      {"illusions on",
       [] {
         // Both pairs start switched off; the check on wall 3 then covers the far face of the
         // second link.
         pair(0, WALL_TYPE_ILLUSION, -1, WALL_FLAG_ILLUSION_OFF);
         pair(2, WALL_TYPE_ILLUSION, -1, WALL_FLAG_ILLUSION_OFF);
       },
       TRIGGER_TYPE_ILLUSION_ON, 2, "Illusions on!", [] { return Wall_table[3].flags == 0; }},
      {"force field off",
       [] {
         pair(0, WALL_TYPE_CLOSED);
         // The texture decides how the wall opens: with FIELD both faces become open at once,
         // while the same closed wall without it, in the next case, starts cloaking and takes a
         // slot among the fading walls.
         Segment_table[0].sides[5].texture = FIELD;
       },
       TRIGGER_TYPE_OPEN_WALL, 1, "Force field deactivated!",
       [&] { return type(0) == WALL_TYPE_OPEN && type(1) == WALL_TYPE_OPEN; }},
      {"wall opens by fading", [] { pair(0, WALL_TYPE_CLOSED); }, TRIGGER_TYPE_OPEN_WALL, 1,
       "Wall opened!", [&] { return state(0) == WALL_STATE_CLOAKING && Num_fading_walls == 1; }},
      {"force field on",
       [] {
         pair(0, WALL_TYPE_OPEN);
         Segment_table[0].sides[5].texture = FIELD;
       },
       TRIGGER_TYPE_CLOSE_WALL, 1, "Force field activated!",
       [&] { return type(0) == WALL_TYPE_CLOSED && type(1) == WALL_TYPE_CLOSED; }},
      {"wall closes by fading", [] { pair(0, WALL_TYPE_OPEN); }, TRIGGER_TYPE_CLOSE_WALL, 1,
       "Wall closed!", [&] { return state(1) == WALL_STATE_DECLOAKING; }},
      {"illusory wall", [] { pair(0, WALL_TYPE_OPEN); }, TRIGGER_TYPE_ILLUSORY_WALL, 1, "",
       [&] { return type(0) == WALL_TYPE_ILLUSION && type(1) == WALL_TYPE_ILLUSION; }},
      {"lights off",
       [] {
         pair(0, WALL_TYPE_OPEN);
         Segment_table[0].sides[5].overlay = LAMP;
       },
       TRIGGER_TYPE_LIGHTS_OFF, 1, "Lights off!",
       [] { return (Light_off_sides[0] & (1 << 5)) != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a fresh start the walls of the previous case would remain, and the fixed wall
    // numbers in the checks would no longer fit.
    SetUp();
    c.set_up();
    std::vector<std::pair<int, int>> links = {{0, 5}, {2, 5}};
    // Cuts the list from the end, so a case with one link keeps segment 0's side.
    links.resize(static_cast<size_t>(c.links));
    const int t = add(c.type, links);
    EXPECT_EQ(trigger_activate(t, 0, 1), 0);
    EXPECT_TRUE(c.done());
    EXPECT_EQ(shown(), c.message);
    EXPECT_EQ(objfix::table_problem(), "");
  }
}

// A trigger whose links are already in the wanted state still returns 0, but prints no text and
// starts no fade.
TEST_F(Triggers, NothingChangedMeansNoMessage) {
  pair(0, WALL_TYPE_OPEN);
  EXPECT_EQ(trigger_activate(add(TRIGGER_TYPE_OPEN_WALL, {{0, 5}}), 0, 1), 0);
  // Marks side 5 of segment 2 as already dark before the lights-off trigger reaches it.
  Light_off_sides[2] = 1 << 5;
  Segment_table[2].sides[5].overlay = LAMP;
  EXPECT_EQ(trigger_activate(add(TRIGGER_TYPE_LIGHTS_OFF, {{2, 5}}), 0, 1), 0);
  EXPECT_EQ(trigger_activate(add(TRIGGER_TYPE_LIGHTS_ON, {{3, 5}}), 0, 1), 0) << "no light there";
  EXPECT_TRUE(wallfix::hud_messages().empty());
  EXPECT_EQ(Num_fading_walls, 0);
}

TEST_F(Triggers, CrossingSilentOtherPlayersOneShotAndLinksWithoutWalls) {
  pair(0, WALL_TYPE_DOOR, 0);
  const int crossed = add(TRIGGER_TYPE_LOCK_DOOR, {{0, 5}});
  // The last argument is 0 for a crossing and 1 for a shot; the crossing locks the door without a
  // message.
  EXPECT_EQ(trigger_activate(crossed, 0, 0), 0);
  EXPECT_TRUE(Wall_table[0].flags & WALL_FLAG_DOOR_LOCKED);
  EXPECT_EQ(trigger_activate(add(TRIGGER_TYPE_LOCK_DOOR, {{0, 5}}, TRIGGER_FLAG_NO_MESSAGE), 0, 1),
            0);
  // Here the second argument names player 1, and the shot leaves this player's HUD empty.
  EXPECT_EQ(trigger_activate(add(TRIGGER_TYPE_LOCK_DOOR, {{0, 5}}), 1, 1), 0);
  EXPECT_TRUE(wallfix::hud_messages().empty());
  // One shot: it acts once, then says it is disabled.
  const int once = add(TRIGGER_TYPE_UNLOCK_DOOR, {{0, 5}, {4, 5}}, TRIGGER_FLAG_ONE_SHOT);
  EXPECT_EQ(trigger_activate(once, 0, 1), 0);
  EXPECT_FALSE(Wall_table[0].flags & WALL_FLAG_DOOR_LOCKED)
      << "the link without a wall was skipped";
  // The plural follows the number of links, not of doors changed: there are two links, though one
  // has no wall.
  EXPECT_EQ(shown(), "Doors unlocked!");
  // Locked again so that a second unlocking would show; the spent trigger returns 1 and leaves the
  // lock in place.
  Wall_table[0].flags |= WALL_FLAG_DOOR_LOCKED;
  EXPECT_EQ(trigger_activate(once, 0, 1), 1);
  EXPECT_TRUE(Wall_table[0].flags & WALL_FLAG_DOOR_LOCKED);
  EXPECT_EQ(trigger_activate(-1, 0, 1), 0);
  // Num_triggers is one past the last valid index; like -1 it is ignored and gives 0.
  EXPECT_EQ(trigger_activate(Num_triggers, 0, 1), 0);
}

TEST_F(Triggers, TheShipAndTheGuideRobotFireASidesTriggerOtherRobotsDoNot) {
  pair(0, WALL_TYPE_DOOR, 0);
  Wall_table[0].trigger = static_cast<int8_t>(add(TRIGGER_TYPE_LOCK_DOOR, {{0, 5}}));
  Num_robot_types = 2;
  Robot_info[0] = robot_info{};
  Robot_info[1] = robot_info{};
  // The companion flag of the robot type, not the object type, sets the guide apart: both objects
  // are created as OBJECT_TYPE_ROBOT.
  Robot_info[1].companion = 1;
  vector p = Object_table[0].pos;
  const int robot = object_create(OBJECT_TYPE_ROBOT, 0, 0, &p, nullptr, F1_0, 0, 0, 0);
  const int guide = object_create(OBJECT_TYPE_ROBOT, 1, 0, &p, nullptr, F1_0, 0, 0, 0);
  fire_side_trigger(&Segment_table[0], 5, robot, 0);
  EXPECT_FALSE(Wall_table[0].flags & WALL_FLAG_DOOR_LOCKED);
  fire_side_trigger(&Segment_table[0], 5, guide, 0);
  EXPECT_TRUE(Wall_table[0].flags & WALL_FLAG_DOOR_LOCKED);
  // The guide has just locked the door, so the lock is cleared; otherwise the next check would
  // pass even if the ship's shot did nothing.
  Wall_table[0].flags = 0;
  fire_side_trigger(&Segment_table[0], 5, 0, 1);
  EXPECT_TRUE(Wall_table[0].flags & WALL_FLAG_DOOR_LOCKED);
  EXPECT_EQ(shown(), "Door locked!");
}

TEST_F(Triggers, ExitsByLevelAndPlayerState) {
  Palette_faded_out = 1;  // the secret exit's fade returns at once
  // An exit sequence runs already: the exit starts nothing more.
  Endlevel_state = ENDLEVEL_FLYTHROUGH;
  struct Case {
    const char* what;
    uint8_t type;
    int level, playernum, game_mode;
    fix shields;
    int result;
    const char* message;
  };
  const Case cases[] = {
      {"exit", TRIGGER_TYPE_EXIT, 3, 0, 0, F1_0, 1, ""},
      {"exit of another player", TRIGGER_TYPE_EXIT, 3, 1, 0, F1_0, 0, ""},
      {"exit of level 0", TRIGGER_TYPE_EXIT, 0, 0, 0, F1_0, 1, ""},
      {"secret level's exit, ship destroyed", TRIGGER_TYPE_EXIT, -1, 0, 0, -1, 0, ""},
      {"secret exit, multiplayer", TRIGGER_TYPE_SECRET_EXIT, 2, 0, GAME_MODE_MULTI, F1_0, 0,
       "Secret Level Teleporter disabled in multiplayer!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp is not run between these cases, so an old message would otherwise be taken for the
    // current one.
    hud_messages_clear();
    Current_level = c.level;
    Game_mode_flags = c.game_mode;
    Player_records[0].shields = c.shields;
    // Set anew for each case, so that a secret exit that is refused can be seen to leave it at 1.
    Reactor_destroyed = 1;
    EXPECT_EQ(trigger_activate(add(c.type, {}), c.playernum, 1), c.result);
    EXPECT_EQ(shown(), c.message);
    if (c.type == TRIGGER_TYPE_SECRET_EXIT) {
      EXPECT_EQ(Reactor_destroyed, c.result ? 0 : 1);
    }
  }
  // These globals are put back by hand so that later tests do not start with a faded palette or a
  // running exit sequence.
  Palette_faded_out = 0;
  Endlevel_state = ENDLEVEL_NONE;
}

TEST_F(Triggers, ARobotMakerTriggerIsIgnoredInMultiplayerWithoutRobots) {
  Segment_extras[3].special = 0;
  station_create_for_segment(3, SEGMENT_SPECIAL_ROBOT_MAKER);
  robot_makers_reset();
  const int t = add(TRIGGER_TYPE_ROBOT_MAKER, {{3, 0}});
  Game_mode_flags = GAME_MODE_MULTI;
  trigger_activate(t, 0, 1);
  EXPECT_EQ(Station_table[0].enabled, 0);
  // The same trigger is fired again with robots allowed, which shows that the ignored attempt did
  // not use it up.
  Game_mode_flags = GAME_MODE_MULTI | GAME_MODE_MULTI_ROBOTS;
  trigger_activate(t, 0, 1);
  EXPECT_EQ(Station_table[0].enabled, 1);
  EXPECT_TRUE(wallfix::hud_messages().empty());
  stations_reset();
  // The segment is detached from its maker as well, since the station table has just been reset.
  Segment_extras[3].maker = -1;
}

TEST_F(Triggers, TimersCountDownUntilNegative) {
  const int t = add(TRIGGER_TYPE_OPEN_DOOR, {});
  Trigger_table[t].time = F1_0 / 10;
  Last_frame_time = F1_0 / 16;
  // In fixed point, 6553 - 4096 leaves 2457; the second tick gives -1639, and the third must not
  // lower it further.
  trigger_timers_tick();
  EXPECT_EQ(Trigger_table[t].time, F1_0 / 10 - F1_0 / 16);
  trigger_timers_tick();
  const fix below = Trigger_table[t].time;
  EXPECT_LT(below, 0);
  trigger_timers_tick();
  EXPECT_EQ(Trigger_table[t].time, below);
}

TEST_F(Triggers, TheSavedRecordIsFiftyTwoBytes) {
  const int t = add(TRIGGER_TYPE_CLOSE_WALL, {{1, 2}, {3, 4}}, TRIGGER_FLAG_ONE_SHOT);
  // The value needs more than 16 bits, so a record that kept just the low half would come back as
  // 0x2345.
  Trigger_table[t].value = 0x12345;
  byte_writer w;
  trigger_save(&w, &Trigger_table[t]);
  ASSERT_EQ(w.bytes.size(), static_cast<size_t>(TRIGGER_RECORD_SIZE));
  // Byte 2 is the link count, 14 the low byte of seg[1] and 34 that of side[1]. With two bytes per
  // entry, the arrays start at 12 and 32.
  EXPECT_EQ(w.bytes[2], 2);
  EXPECT_EQ(w.bytes[14], 3);
  EXPECT_EQ(w.bytes[34], 4);
  byte_reader r = byte_reader_over(w.bytes);
  ::trigger back;
  trigger_restore(&r, &back);
  EXPECT_EQ(back.value, 0x12345);
  EXPECT_EQ(back.flags, TRIGGER_FLAG_ONE_SHOT);
  EXPECT_EQ(back.side[1], 4);
}

}  // namespace
