// Doors: their timeline under a frame clock, automatic doors and blocked
// doorways, doors of two leaves, the moving-door list's limit, animations
// with nothing to play, what hits do, toggles, and the saved records.
#include "main/mine/wall.h"

#include <gtest/gtest.h>

#include "main/mine/gameseg.h"
#include "support/error.h"
#include "wall_fixture.h"

namespace {

using wallfix::WallTest;

// Most of these tests follow one path: pair() hangs a door on both faces of an opening,
// door_start_opening() or door_start_closing() puts it in the moving-door list, and frames of 1/32
// s advance it. A door is two walls, w on the near face and w + 1 on the far one, so a change has
// to reach both. WallTest's SetUp empties the lists before each test, which is why Moving_doors[0]
// is the door just started.
class Doors : public WallTest {};

// Steps of 1/32 s from the door's start, with what happened at which step.
struct Timeline {
  // -1 means the event has not happened yet, so each event keeps the first step at which it was
  // seen.
  int passable = -1, last_frame = -1, done = -1;
};

TEST_F(Doors, AnEightFrameDoorOfOneSecondOpensOnItsTimeline) {
  const int w = pair(0, WALL_TYPE_DOOR, wallfix::ANIM_DOOR);
  door_start_opening(&Segment_table[0], 5);
  ASSERT_EQ(Num_moving_doors, 1);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_OPENING);
  EXPECT_EQ(Wall_table[w + 1].state, WALL_STATE_OPENING);
  Timeline t;
  Last_frame_time = F1_0 / 32;
  // The limit of 40 steps is 1.25 s of door time. A door that never finishes leaves -1 behind and
  // fails the checks instead of hanging the test.
  for (int step = 1; step <= 40 && t.done == -1; step++) {
    walls_per_frame();
    // After one step the clock is at 1/32 s, still within frame 0, so the first texture must
    // already be on the wall.
    if (step == 1) {
      EXPECT_EQ(overlay(0, 5), 20);
    }
    if (t.passable == -1 && (Wall_table[w].flags & WALL_FLAG_DOOR_OPENED)) t.passable = step;
    if (t.last_frame == -1 && overlay(0, 5) == 27) t.last_frame = step;
    if (Wall_table[w].state == WALL_STATE_OPEN) t.done = step;
  }
  // Frame i = clock / 0.125: passable at frame 5 (0.625 s), the last frame
  // and open at 0.875 s, the record gone.
  EXPECT_EQ(t.passable, 20);
  // 28 steps of 1/32 s make 0.875 s, and 0.875 / 0.125 = 7, the last of frames 0 to 7. The door
  // does not wait for the full second of play time.
  EXPECT_EQ(t.last_frame, 28);
  EXPECT_EQ(t.done, 28);
  EXPECT_EQ(overlay(1, 4), 27) << "the far face shows the same frame";
  EXPECT_EQ(Wall_table[w + 1].state, WALL_STATE_OPEN);
  EXPECT_TRUE(Wall_table[w + 1].flags & WALL_FLAG_DOOR_OPENED);
  EXPECT_EQ(Num_moving_doors, 0);
  EXPECT_EQ(side_pass_flags(&Segment_table[0], 5) & PASS_FLAG_FLY, PASS_FLAG_FLY);
}

TEST_F(Doors, ABaseTextureAnimationChangesTheBaseTexture) {
  pair(0, WALL_TYPE_DOOR, wallfix::ANIM_BASE);
  door_start_opening(&Segment_table[0], 5);
  run(F1_0 / 2);  // 16 frames: 0.5 s, frame 4
  EXPECT_EQ(Segment_table[0].sides[5].texture, 24);
  EXPECT_EQ(Segment_table[1].sides[4].texture, 24);
  // The overlay stays 0: the frames went to the base texture alone.
  EXPECT_EQ(overlay(0, 5), 0);
}

TEST_F(Doors, AnAutomaticDoorWaitsClosesWhenClearAndReopensWhenBlocked) {
  // The automatic flag is what turns the end of the opening into WAITING with the record kept.
  // Without it the door goes to OPEN and leaves the list.
  const int w = pair(0, WALL_TYPE_DOOR, wallfix::ANIM_DOOR, WALL_FLAG_DOOR_AUTO);
  door_start_opening(&Segment_table[0], 5);
  run(F1_0);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_WAITING);
  ASSERT_EQ(Num_moving_doors, 1);
  // A robot in the doorway keeps it open past 5.0 s.
  vector at;
  side_center_point(&at, &Segment_table[0], 5);
  // Two units off the plane of the side with a radius of 4, the robot sits in segment 0 but
  // reaches through the doorway.
  at.z += 2 * F1_0;
  const int robot = object_create(OBJECT_TYPE_ROBOT, 0, 0, &at, nullptr, 4 * F1_0,
                                  CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
  ASSERT_NE(robot, -1);
  run(5 * F1_0);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_WAITING);
  object_delete(robot);
  // A run of 1/32 s is exactly one frame, so the door must start closing on the first frame that
  // finds the doorway clear.
  run(F1_0 / 32);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_CLOSING);
  // The closing clock starts at 0 on this very frame, so the ten frames that follow bring it to
  // exactly 10/32 s.
  EXPECT_EQ(Moving_doors[0].time, 0);
  // Closing: passable until under half, closed after 7 frames.
  run(10 * F1_0 / 32);
  EXPECT_TRUE(Wall_table[w].flags & WALL_FLAG_DOOR_OPENED);
  // Closing plays the frames backwards. With 4 steps to a frame, 10 / 4 = 2 frames have gone by,
  // so the texture is 27 - 2 = 25, which is frame 5.
  EXPECT_EQ(overlay(0, 5), 20 + 8 - (10 / 4) - 1);
  // Something flies into the doorway: the door runs back from where it is.
  const fix clock = Moving_doors[0].time;
  const int ship_in_way = object_create(OBJECT_TYPE_ROBOT, 0, 0, &at, nullptr, 4 * F1_0,
                                        CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
  run(F1_0 / 32);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_OPENING);
  EXPECT_EQ(Wall_table[w + 1].state, WALL_STATE_OPENING);
  // The clock is mirrored so that the picture does not jump: 10/32 s of closing becomes 22/32 s of
  // opening, and 22 / 4 = 5 is the same frame as before. The reversing frame adds no time of its
  // own.
  EXPECT_EQ(Moving_doors[0].time, F1_0 - clock);
  object_delete(ship_in_way);
  // Open again, then it waits out its clock (not reset) and closes for good.
  run(F1_0 / 4);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_WAITING);
  run(6 * F1_0);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_CLOSED);
  EXPECT_EQ(Wall_table[w + 1].state, WALL_STATE_CLOSED);
  EXPECT_FALSE(Wall_table[w].flags & WALL_FLAG_DOOR_OPENED);
  EXPECT_EQ(overlay(0, 5), 20);
  EXPECT_EQ(Num_moving_doors, 0);
}

TEST_F(Doors, ClosingByTriggerWaitsForAClearDoorway) {
  const int w = pair(0, WALL_TYPE_DOOR, wallfix::ANIM_DOOR);
  door_start_opening(&Segment_table[0], 5);
  run(F1_0);
  ASSERT_EQ(Wall_table[w].state, WALL_STATE_OPEN);
  vector at;
  side_center_point(&at, &Segment_table[1], 4);
  // The robot stands in segment 1 while the closing is asked for from segment 0, so the check has
  // to look at both sides of the doorway.
  at.z -= 2 * F1_0;
  const int robot = object_create(OBJECT_TYPE_ROBOT, 0, 1, &at, nullptr, 4 * F1_0, 0, 0, 0);
  door_start_closing(&Segment_table[0], 5);
  // A refused closing adds no record and is not remembered: the door has to be asked again once
  // the way is clear.
  EXPECT_EQ(Num_moving_doors, 0) << "the far side's robot blocks it";
  // Weapons and fireballs do not block.
  Object_table[robot].type = OBJECT_TYPE_WEAPON;
  door_start_closing(&Segment_table[0], 5);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_CLOSING);
  run(F1_0);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_CLOSED);
}

TEST_F(Doors, ADoorOfTwoLeavesRunsTwiceAsFastAndEndsFullyOpen) {
  const int a = pair(0, WALL_TYPE_DOOR, wallfix::ANIM_DOOR);
  const int b = pair(2, WALL_TYPE_DOOR, wallfix::ANIM_DOOR);
  // The link is set on the near walls, in both directions. Starting one leaf from one face must
  // then set all four walls moving under a single record.
  Wall_table[a].linked_wall = b;
  Wall_table[b].linked_wall = a;
  door_start_opening(&Segment_table[0], 5);
  ASSERT_EQ(Moving_doors[0].n_parts, 2);
  for (int x : {a, a + 1, b, b + 1}) EXPECT_EQ(Wall_table[x].state, WALL_STATE_OPENING);
  int steps = 0;
  while (Num_moving_doors > 0 && steps < 40) {
    walls_per_frame();
    steps++;
  }
  // Each frame adds 2/32 s, one step per leaf, so 14 frames reach the 28/32 s that a single door
  // needs 28 frames for.
  EXPECT_EQ(steps, 14) << "the clock runs once per leaf";
  for (int x : {a, a + 1, b, b + 1}) {
    EXPECT_EQ(Wall_table[x].state, WALL_STATE_OPEN) << x;
    EXPECT_TRUE(Wall_table[x].flags & WALL_FLAG_DOOR_OPENED) << x;
  }
  EXPECT_EQ(overlay(2, 5), 27);
  EXPECT_EQ(overlay(3, 4), 27);
}

TEST_F(Doors, TheNinetyFirstDoorDoesNotMove) {
  // 91 doors on a grid's openings.
  minebuild::grid(5).install();
  // The objects are set up again after the new mine is installed, in the same order as in SetUp.
  objects_init();
  int doors = 0;
  for (int s = 0; s < Num_segments && doors < MAX_DOORS + 1; s++)
    for (int k = 0; k < 6 && doors < MAX_DOORS + 1; k++) {
      int c = Segment_table[s].children[k];
      // Taking just the neighbours with a higher number uses each opening once, from its lower
      // segment. It also drops sides without a neighbour, since -1 is below every s.
      if (c <= s || Segment_table[s].sides[k].wall != -1) continue;
      minebuild::add_door(s, k, WALL_TYPE_DOOR);
      // pair() works on side 5 alone, so here both new walls, the last two in the table, get their
      // animation by hand.
      Wall_table[Num_walls - 1].clip_num = Wall_table[Num_walls - 2].clip_num = wallfix::ANIM_DOOR;
      doors++;
    }
  ASSERT_EQ(doors, MAX_DOORS + 1);
  // Walls come in twos, near face then far face, so a step of 2 asks each door to open once.
  for (int i = 0; i < Num_walls; i += 2)
    door_start_opening(&Segment_table[Wall_table[i].segnum], Wall_table[i].sidenum);
  EXPECT_EQ(Num_moving_doors, MAX_DOORS);
  // Num_walls - 2 is the near wall of the last door. With the list full it must stay closed, not
  // be left in OPENING with no record to finish it.
  EXPECT_EQ(Wall_table[Num_walls - 2].state, WALL_STATE_CLOSED);
  run(2 * F1_0);
  EXPECT_EQ(Num_moving_doors, 0);
  EXPECT_EQ(Wall_table[0].state, WALL_STATE_OPEN);
}

TEST_F(Doors, AnimationsWithNothingToPlayMoveAtOnce) {
  // No animation, no frames, and a play time shorter than the frame count.
  Wall_animations[1].num_frames = 0;
  // A play time of 3 units over 4 frames gives 3 / 4 = 0 units a frame in whole numbers, so there
  // is no frame length to count with.
  Wall_animations[2].play_time = 3;
  struct {
    int anim;
    uint8_t flags;
  } cases[] = {{-1, 0}, {1, 0}, {2, 0}, {2, WALL_FLAG_DOOR_AUTO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anim);
    // Emptying both tables lets each case build its door in the same place, with no record left
    // from the case before.
    Num_walls = 0;
    Num_moving_doors = 0;
    const int w = pair(0, WALL_TYPE_DOOR, c.anim, c.flags);
    door_start_opening(&Segment_table[0], 5);
    // A single frame must be enough to finish the opening.
    run(F1_0 / 32);
    EXPECT_TRUE(Wall_table[w].flags & WALL_FLAG_DOOR_OPENED);
    EXPECT_EQ(Wall_table[w].state, c.flags ? WALL_STATE_WAITING : WALL_STATE_OPEN);
    Segment_table[0].sides[5].wall = static_cast<int16_t>(w);
    // The automatic door closes by itself once its wait is over, while the others need the call.
    // The 6 s that follow are long enough for both.
    if (!c.flags) door_start_closing(&Segment_table[0], 5);
    run(6 * F1_0);
    EXPECT_EQ(Wall_table[w].state, WALL_STATE_CLOSED);
    EXPECT_FALSE(Wall_table[w].flags & WALL_FLAG_DOOR_OPENED);
  }
}

class Hits : public WallTest {
 protected:
  // The ship flying toward (or away from) the -z side 5 of segment 0.
  object* ship(bool toward) {
    // There is one local player object, so each call turns the same ship and anything else set on
    // it stays.
    object* s = Local_player_object;
    s->orient = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, -F1_0}};
    // The ship faces -z in both cases and just its velocity changes sign, so "away" means a ship
    // moving backwards, not one that has turned round.
    s->mtype.phys_info.velocity = {0, 0, toward ? -F1_0 : F1_0};
    return s;
  }
  object* weapon_of(uint8_t parent_type) {
    vector p;
    segment_center_point(&p, &Segment_table[0]);
    int n = object_create(OBJECT_TYPE_WEAPON, 0, 0, &p, nullptr, F1_0, CONTROL_TYPE_WEAPON,
                          MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
    // The parent type tells a player's shot from a robot's. It has to be set here because
    // object_create is not given it.
    Object_table[n].ctype.laser_info.parent_type = parent_type;
    return &Object_table[n];
  }
};

TEST_F(Hits, KeysLocksAndWhoSeesTheMessage) {
  struct Case {
    const char* what;
    uint8_t keys, flags;
    int player_flags;
    // The hitter decides who is told: a ship flying forwards and a player's shot bring up the
    // message, while a ship backing in, a robot and a robot's shot are refused silently.
    int hitter;  // 0 ship toward, 1 ship away, 2 player's shot, 3 robot's shot, 4 robot
    int result;
    const char* message;  // null: none
  };
  const Case cases[] = {
      {"plain door, ship", WALL_KEY_NONE, 0, 0, 0, WALL_HIT_DOOR, nullptr},
      {"blue door without the key", WALL_KEY_BLUE, 0, 0, 0, WALL_HIT_NO_KEY,
       "Blue access is needed to open this door!"},
      {"blue door, ship backing into it", WALL_KEY_BLUE, 0, 0, 1, WALL_HIT_NO_KEY, nullptr},
      {"red door, player's shot", WALL_KEY_RED, 0, PLAYER_FLAG_BLUE_KEY, 2, WALL_HIT_NO_KEY,
       "Red access is needed to open this door!"},
      {"gold door, robot's shot", WALL_KEY_GOLD, 0, 0, 3, WALL_HIT_NO_KEY, nullptr},
      {"gold door with the key", WALL_KEY_GOLD, 0, PLAYER_FLAG_GOLD_KEY, 0, WALL_HIT_DOOR, nullptr},
      {"locked door, player's shot", WALL_KEY_NONE, WALL_FLAG_DOOR_LOCKED, 0, 2, WALL_HIT_NO_KEY,
       "100% locked: no %s here"},
      {"locked door, robot", WALL_KEY_NONE, WALL_FLAG_DOOR_LOCKED, 0, 4, WALL_HIT_NO_KEY, nullptr},
      {"locked door, robot's shot", WALL_KEY_NONE, WALL_FLAG_DOOR_LOCKED, 0, 3, WALL_HIT_NO_KEY,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Num_walls = 0;
    Num_moving_doors = 0;
    // Old messages are cleared so that the count of exactly one belongs to this case.
    hud_messages_clear();
    const int w = pair(0, WALL_TYPE_DOOR, wallfix::ANIM_DOOR, c.flags, c.keys);
    // The flags are assigned, not added, so a key from an earlier case does not carry over.
    Player_records[0].flags = c.player_flags;
    object* hitter =
        c.hitter <= 1   ? ship(c.hitter == 0)
        : c.hitter == 2 ? weapon_of(OBJECT_TYPE_PLAYER)
        : c.hitter == 3 ? weapon_of(OBJECT_TYPE_ROBOT)
                        : &Object_table[object_create(OBJECT_TYPE_ROBOT, 0, 0, &Object_table[0].pos,
                                                      nullptr, F1_0, 0, 0, 0)];
    EXPECT_EQ(wall_handle_hit(0, 5, F1_0, 0, hitter), c.result);
    const std::vector<std::string> shown = wallfix::hud_messages();
    if (c.message) {
      ASSERT_EQ(shown.size(), 1u);
      // The lock text holds "%s" and must show unchanged, which means it is never used as a format
      // string.
      EXPECT_EQ(shown[0], c.message);
    } else {
      EXPECT_TRUE(shown.empty()) << shown.front();
    }
    EXPECT_EQ(Wall_table[w].state,
              c.result == WALL_HIT_DOOR ? WALL_STATE_OPENING : WALL_STATE_CLOSED);
    // Created hitters are removed after each case. The player's ship stays, as later cases use it
    // again.
    if (hitter != Local_player_object) object_delete(object_number(hitter));
  }
}

TEST_F(Hits, OnlyAPlayersWeaponDamagesABlastableWall) {
  const int w = pair(0, WALL_TYPE_BLASTABLE, wallfix::ANIM_BLAST);
  // The result says what kind of wall was hit, not that it was hurt: it is the same for all three
  // hitters, and the hit points tell them apart.
  EXPECT_EQ(wall_handle_hit(0, 5, 10 * F1_0, 0, weapon_of(OBJECT_TYPE_ROBOT)), WALL_HIT_BLASTABLE);
  EXPECT_EQ(Wall_table[w].hit_points, 100 * F1_0);
  // A ship is not a weapon, whatever its control record holds.
  ship(true)->ctype.laser_info.parent_type = OBJECT_TYPE_PLAYER;
  EXPECT_EQ(wall_handle_hit(0, 5, 10 * F1_0, 0, ship(true)), WALL_HIT_BLASTABLE);
  EXPECT_EQ(Wall_table[w].hit_points, 100 * F1_0) << "a ship is not a weapon";
  // The shot comes from player 3 while the local player is 0. Damage to a blastable wall counts
  // from any player's weapon, unlike the opening of a door, and it takes 10 of the 100 points from
  // both faces.
  EXPECT_EQ(wall_handle_hit(0, 5, 10 * F1_0, 3, weapon_of(OBJECT_TYPE_PLAYER)), WALL_HIT_BLASTABLE);
  EXPECT_EQ(Wall_table[w].hit_points, 90 * F1_0);
  EXPECT_EQ(Wall_table[w + 1].hit_points, 90 * F1_0);
}

TEST_F(Hits, AnotherPlayerStrangePlacesAndSidesWithoutWallsDoNothing) {
  pair(0, WALL_TYPE_DOOR, wallfix::ANIM_DOOR);
  // Player 1 is not the local player, so the hit is ignored here and the door stays shut.
  EXPECT_EQ(wall_handle_hit(0, 5, F1_0, 1, ship(true)), WALL_HIT_NONE);
  EXPECT_EQ(wall_handle_hit(0, 2, F1_0, 0, ship(true)), WALL_HIT_NONE);
  // Both ends of each range are tried, just below and just above. The null hitter shows that these
  // calls return before the object is needed.
  for (auto [s, k] : {std::pair{-1, 5}, {0, -1}, {0, 6}, {Highest_segment_index + 1, 0}})
    EXPECT_EQ(wall_handle_hit(s, k, F1_0, 0, nullptr), WALL_HIT_NONE) << s << " " << k;
  EXPECT_EQ(Num_moving_doors, 0);
}

TEST_F(Hits, TogglesOpenClosedDoorsAndBreakBlastableWalls) {
  // The hook is a lambda without captures, so it can reach just a static list, which has to be
  // emptied by hand.
  static std::vector<std::string> warnings;
  warnings.clear();
  set_warning_hook([](const char* t) { warnings.emplace_back(t); });
  const int door = pair(0, WALL_TYPE_DOOR, wallfix::ANIM_DOOR, WALL_FLAG_DOOR_LOCKED);
  const int grate = pair(2, WALL_TYPE_BLASTABLE, wallfix::ANIM_BLAST);
  wall_toggle(0, 5);
  // The same lock refuses a hit through wall_handle_hit().
  EXPECT_EQ(Wall_table[door].state, WALL_STATE_OPENING) << "a trigger opens a locked door";
  wall_toggle(2, 5);
  EXPECT_TRUE(Wall_table[grate].flags & WALL_FLAG_BLASTED);
  // A toggle breaks the wall in one go, whatever its hit points, and shows the last of its frames,
  // 30 + 3.
  EXPECT_EQ(overlay(2, 5), 33);
  wall_toggle(4, 5);  // no wall: a log line only
  for (auto [s, k] : {std::pair{-3, 0}, {Highest_segment_index + 1, 0}, {0, 7}, {0, -1}})
    wall_toggle(s, k);
  // The hook is taken off before the ASSERT below, which would otherwise leave it installed on
  // failure.
  clear_warning_hook();
  // Four bad places give four warnings, so the side without a wall added none.
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_NE(warnings[0].find("Can't toggle side 0 of segment -3 - nonexistent segment!"),
            std::string::npos);
}

TEST_F(Doors, SavedRecordsComeBackFieldForField) {
  const int w = pair(0, WALL_TYPE_DOOR, wallfix::ANIM_DOOR, WALL_FLAG_DOOR_AUTO, WALL_KEY_RED);
  Wall_table[w].trigger = 3;
  Wall_table[w].cloak_value = 17;
  door_start_opening(&Segment_table[0], 5);
  // The door is saved in mid-movement: 8 frames put its clock at exactly 1/4 s.
  run(F1_0 / 4);
  byte_writer out;
  wall_save(&out, &Wall_table[w]);
  moving_door_save(&out, &Moving_doors[0]);
  ASSERT_EQ(out.bytes.size(), static_cast<size_t>(WALL_RECORD_SIZE + MOVING_DOOR_RECORD_SIZE));
  // These fixed offsets pin the layout of the record. Reading back alone would not notice a change
  // made to both saving and restoring.
  EXPECT_EQ(out.bytes[16], WALL_TYPE_DOOR);
  EXPECT_EQ(out.bytes[19], 3);
  EXPECT_EQ(out.bytes[21], WALL_KEY_RED);
  EXPECT_EQ(out.bytes[23], 17);
  byte_reader in = byte_reader_over(out.bytes);
  wall back;
  moving_door door;
  wall_restore(&in, &back);
  moving_door_restore(&in, &door);
  EXPECT_TRUE(byte_reader_ok(&in));
  EXPECT_EQ(back.segnum, 0);
  EXPECT_EQ(back.sidenum, 5);
  // The opened flag is not set yet: 1/4 s is frame 2, and the door becomes passable at frame 5.
  EXPECT_EQ(back.flags, WALL_FLAG_DOOR_AUTO);
  EXPECT_EQ(back.state, WALL_STATE_OPENING);
  EXPECT_EQ(door.n_parts, 1);
  EXPECT_EQ(door.front_wallnum[0], w);
  EXPECT_EQ(door.back_wallnum[0], w + 1);
  EXPECT_EQ(door.time, F1_0 / 4);
}

}  // namespace
