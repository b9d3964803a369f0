// Drops: contents as powerups and robots, the supply-based suppression,
// what contents become when the player has them, a dead ship's inventory,
// bad contents from a level, a full table, and the segment searches.
#include "main/weapons/drops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "main/weapons/select.h"
#include "scenario.h"

namespace {

using scenario::Scenario;
using scenario::Warnings;

// Fixture for drops in a corridor of six segments. Tests build a robot with chosen contents, call
// the drop functions directly, then count what appeared in the object table and delete it again.
class Drops : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    corridor(6);
  }
  // A drone carrying count of (type, id).
  object* carrier(int type, int id, int count, int segnum = 2) {
    // The content fields are set after creation, so the test's choice replaces whatever the new
    // robot started with.
    object* r = robot(scenario::KIT_DRONE, segnum, centre(segnum));
    r->contains_type = static_cast<int8_t>(type);
    r->contains_id = static_cast<int8_t>(id);
    r->contains_count = static_cast<int8_t>(count);
    return r;
  }
  // Powerups in use by id.
  static std::map<int, int> powerups() {
    // An id with no powerup gets no entry, so comparing whole maps also catches powerups nobody
    // expected.
    std::map<int, int> m;
    for (int n : all(OBJECT_TYPE_POWERUP)) m[Object_table[n].id]++;
    return m;
  }
  static void delete_all(uint8_t type) {
    // all() returns a finished list of object numbers, so deleting while walking it skips nothing.
    for (int n : all(type)) object_delete(n);
  }
};

TEST_F(Drops, PowerupsFlyOutBouncingAndBoostsExpire) {
  // Energy below the level at which boosts are held back, so all three must appear.
  Player_records[0].energy = 50 * F1_0;
  object* r = carrier(OBJECT_TYPE_POWERUP, POWERUP_ENERGY, 3);
  r->mtype.phys_info.velocity = {0, 0, -10 * F1_0};
  // The result is the number of the last object made, or -1.
  const int last = object_drop_contents(r);
  ASSERT_NE(last, -1);
  const std::vector<int> made = all(OBJECT_TYPE_POWERUP);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(Object_table[last].type, OBJECT_TYPE_POWERUP);
  for (int n : made) {
    const object& p = Object_table[n];
    EXPECT_EQ(p.id, POWERUP_ENERGY);
    EXPECT_EQ(p.size, Powerup_info[POWERUP_ENERGY].size);
    EXPECT_EQ(p.mtype.phys_info.flags, PHYSICS_FLAG_BOUNCE);
    EXPECT_EQ(p.mtype.phys_info.mass, F1_0);
    EXPECT_EQ(p.mtype.phys_info.drag, 0x200);
    EXPECT_EQ(p.rtype.vclip_info.clip_num, Powerup_info[POWERUP_ENERGY].vclip);
    EXPECT_GE(p.lifeleft, 192 * F1_0);
    EXPECT_LE(p.lifeleft, 224 * F1_0);
    // Along the robot's way, spread by up to (speed + 32.0) / 2 a side.
    const vector& v = p.mtype.phys_info.velocity;
    EXPECT_LE(std::abs(v.x), 21 * F1_0);
    // The robot flies at -10.0, so adding 10.0 leaves only the random spread. Its limit is (10.0 +
    // 32.0) / 2 = 21.0 to either side.
    EXPECT_LE(std::abs(v.z + 10 * F1_0), 21 * F1_0);
    EXPECT_FALSE(p.flags & OBJECT_FLAG_PLAYER_DROPPED);
  }
  // Other powerups live until they are picked up.
  delete_all(OBJECT_TYPE_POWERUP);
  object* s = carrier(OBJECT_TYPE_POWERUP, POWERUP_QUAD_LASER, 1, 3);
  EXPECT_EQ(Object_table[object_drop_contents(s)].lifeleft, OBJECT_LIFE_IMMORTAL);
}

// The chance of a boost follows what the player already has: at 99 it always drops, at 120 about
// half the time and at 150 about a quarter. Ammunition is not held back. The bounds lie 40 either
// side of the expected 200 or 100 drops, at least four standard deviations, so chance alone should
// hardly ever fail them.
TEST_F(Drops, AWellSuppliedPlayerGetsFewerBoosts) {
  struct Case {
    fix shields;
    int id;
    int low, high;  // drops out of 400
  } cases[] = {
      {99 * F1_0, POWERUP_SHIELD_BOOST, 400, 400}, {120 * F1_0, POWERUP_SHIELD_BOOST, 160, 240},
      {150 * F1_0, POWERUP_SHIELD_BOOST, 60, 140}, {150 * F1_0, POWERUP_ENERGY, 60, 140},
      {150 * F1_0, POWERUP_VULCAN_AMMO, 400, 400},
  };
  object* r = carrier(OBJECT_TYPE_POWERUP, POWERUP_SHIELD_BOOST, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shields);
    Player_records[0].shields = Player_records[0].energy = c.shields;
    int dropped = 0;
    for (int i = 0; i < 400; i++) {
      r->contains_id = static_cast<int8_t>(c.id);
      const int n = object_drop_contents(r);
      dropped += n != -1;
      // Deleted at once, so 400 rounds cannot fill the object table.
      if (n != -1) object_delete(n);
    }
    EXPECT_GE(dropped, c.low);
    EXPECT_LE(dropped, c.high);
  }
  // A ship's own drops are never suppressed, and they are marked as its.
  Player_records[0].shields = 200 * F1_0;
  // At one chance in four or less, twenty boosts in a row would be next to impossible, so this
  // loop shows that the ship's own drops skip the supply check.
  for (int i = 0; i < 20; i++) {
    const int n = drop_powerups(Local_player_object, 1, OBJECT_TYPE_POWERUP, POWERUP_SHIELD_BOOST);
    ASSERT_NE(n, -1);
    EXPECT_TRUE(Object_table[n].flags & OBJECT_FLAG_PLAYER_DROPPED);
    object_delete(n);
  }
}

// This robot is given no contents by hand: what it leaves is rolled from its type when it blows
// up. Four in sixteen is a quarter, so about 100 of 400 robots should leave something.
TEST_F(Drops, ContentsTheRobotTypeMayCarry) {
  // The drone type carries one energy boost four times in sixteen.
  const robot_info& drone = Robot_info[scenario::KIT_DRONE];
  ASSERT_EQ(drone.contains_type, OBJECT_TYPE_POWERUP);
  ASSERT_EQ(drone.contains_prob, 4);
  Player_records[0].energy = 50 * F1_0;  // no boost is held back
  int carried = 0;
  for (int i = 0; i < 400; i++) {
    object* r = robot(scenario::KIT_DRONE, 1, centre(1));
    object_explode(r, 1);
    // The last round's fireballs were deleted, so the fireball found here is the timer that
    // object_explode has just made.
    object* timer = &Object_table[all(OBJECT_TYPE_FIREBALL).back()];
    // An expired timer lets the step below set off the second blast at once, without any frames
    // being run.
    timer->lifeleft = 0;
    delayed_explosion_step(timer);
    carried += count(OBJECT_TYPE_POWERUP, drone.contains_id);
    // The blast leaves powerups, fireballs and debris, and the robot itself may remain. All go, so
    // that each round counts from zero and the table keeps its room.
    delete_all(OBJECT_TYPE_POWERUP);
    delete_all(OBJECT_TYPE_FIREBALL);
    delete_all(OBJECT_TYPE_ROBOT);
    delete_all(OBJECT_TYPE_DEBRIS);
  }
  EXPECT_GE(carried, 60);
  EXPECT_LE(carried, 140);
}

// Forty carriers with two robots each must give exactly 80 robots, awake and alert. A shield boost
// comes along in about half of the rounds, hence 10 to 30 of 40.
TEST_F(Drops, RobotsCarriedFlyOutAlertFollowedBySometimesAShield) {
  int robots = 0, shields = 0;
  for (int i = 0; i < 40; i++) {
    object* r = carrier(OBJECT_TYPE_ROBOT, scenario::KIT_DRONE, 2);
    r->mtype.phys_info.velocity = {0, 0, -10 * F1_0};
    // The previous round's shield boost is removed before the drop, so the count at the end of the
    // round covers this round only.
    delete_all(OBJECT_TYPE_POWERUP);
    const int last = object_drop_contents(r);
    // The carrier is a drone too, so it has to go before the robots are listed, or three would be
    // found.
    object_delete(object_number(r));
    ASSERT_NE(last, -1);
    const std::vector<int> made = all(OBJECT_TYPE_ROBOT);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(Object_table[last].type, OBJECT_TYPE_ROBOT);
    for (int n : made) {
      const object& e = Object_table[n];
      EXPECT_EQ(e.id, scenario::KIT_DRONE);
      EXPECT_EQ(e.shields, Robot_info[scenario::KIT_DRONE].strength);
      EXPECT_EQ(e.mtype.phys_info.mass, Robot_info[scenario::KIT_DRONE].mass);
      EXPECT_TRUE(e.mtype.phys_info.flags & PHYSICS_FLAG_LEVELLING);
      EXPECT_EQ(e.ctype.ai_info.behavior, AI_BEHAVIOR_NORMAL);
      EXPECT_EQ(e.ctype.ai_info.flags[AI_FLAG_CURRENT_STATE], AI_STATE_AIM);
      EXPECT_EQ(e.ctype.ai_info.flags[AI_FLAG_SETUP_MARK], -1);
      EXPECT_EQ(Robot_ai_state[n].alert_level, AI_ALERT_MAX);
      EXPECT_EQ(Robot_ai_state[n].alert_timer, 3 * F1_0);
      // Thrown out at twice (speed + 32.0).
      EXPECT_GT(vec_magnitude(&e.mtype.phys_info.velocity), 70 * F1_0);
      EXPECT_LT(vec_magnitude(&e.mtype.phys_info.velocity), 90 * F1_0);
      robots++;
    }
    shields += count(OBJECT_TYPE_POWERUP, POWERUP_SHIELD_BOOST);
    delete_all(OBJECT_TYPE_ROBOT);
  }
  EXPECT_EQ(robots, 80);
  EXPECT_GE(shields, 10);
  EXPECT_LE(shields, 30);
}

// Valid ids run from 0 to one below the number of types, so the number itself is the first bad one
// above and the negatives are bad below. Each case asks for two objects but must warn just once
// and make nothing.
TEST_F(Drops, ContentsTheLevelGetsWrongAreSkippedWithAWarning) {
  struct Case {
    int type, id;
  } cases[] = {{OBJECT_TYPE_ROBOT, Num_robot_types},
               {OBJECT_TYPE_ROBOT, -3},
               {OBJECT_TYPE_POWERUP, Num_powerup_types},
               {OBJECT_TYPE_POWERUP, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Warnings.clear();
    object* r = carrier(c.type, c.id, 2);
    EXPECT_EQ(object_drop_contents(r), -1);
    EXPECT_EQ(Warnings.size(), 1u);
    object_delete(object_number(r));
  }
  EXPECT_EQ(count(OBJECT_TYPE_ROBOT), 0);
  EXPECT_EQ(count(OBJECT_TYPE_POWERUP), 0);
}

// A drop of ten into four free slots makes four and still returns -1. That result therefore does
// not mean that nothing was made.
TEST_F(Drops, WhenTheTableFillsTheRestIsNotMade) {
  object* r = carrier(OBJECT_TYPE_POWERUP, POWERUP_VULCAN_AMMO, 10);
  const vector p = centre(5);
  // The carrier already has its slot. Lights without control or movement fill the table until
  // exactly four slots are free.
  while (MAX_OBJECTS - Objects_in_use > 4)
    object_create(OBJECT_TYPE_LIGHT, 0, 5, &p, nullptr, 0, CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE,
                  RENDER_TYPE_NONE);
  EXPECT_EQ(object_drop_contents(r), -1);
  EXPECT_EQ(count(OBJECT_TYPE_POWERUP), 4);
}

TEST_F(Drops, ContentsThePlayerHasBecomeSomethingElse) {
  player& me = Player_records[0];
  // Runs the adjustment on a fresh carrier and returns the id it ends with, or -1 when the count
  // was set to zero. The carrier is deleted each time, so calls do not pile up objects near one
  // another.
  auto adjusted = [&](int id) {
    object* r = carrier(OBJECT_TYPE_POWERUP, id, 1);
    drop_contents_adjust(r);
    const int out = r->contains_count == 0 ? -1 : r->contains_id;
    object_delete(object_number(r));
    return out;
  };
  // Nothing owned, nothing near: as it is.
  for (int id : {POWERUP_VULCAN, 14, POWERUP_QUAD_LASER, POWERUP_CLOAK, POWERUP_VULCAN_AMMO})
    EXPECT_EQ(adjusted(id), id);
  // A full vulcan drops nothing for vulcan, gauss or ammunition.
  me.primary_ammo[1] = static_cast<uint16_t>(Primary_slot_max_ammo[1]);
  for (int id : {POWERUP_VULCAN, POWERUP_GAUSS, POWERUP_VULCAN_AMMO}) EXPECT_EQ(adjusted(id), -1);
  me.primary_ammo[1] = 0;
  // An owned gun: a shield boost or ammunition (vulcan, gauss) or energy.
  me.primary_weapon_flags = (1 << 1) | (1 << 2);
  std::map<int, int> vulcan, spreadfire;
  for (int i = 0; i < 100; i++) {
    vulcan[adjusted(POWERUP_VULCAN)]++;
    spreadfire[adjusted(14)]++;
  }
  // The sizes are checked before any entry is read, because reading a missing id through
  // operator[] would add it. Exactly two outcomes may occur, each well above 20 times in 100.
  EXPECT_EQ(vulcan.size(), 2u);
  EXPECT_GT(vulcan[POWERUP_SHIELD_BOOST], 20);
  EXPECT_GT(vulcan[POWERUP_VULCAN_AMMO], 20);
  EXPECT_EQ(spreadfire.size(), 2u);
  EXPECT_GT(spreadfire[POWERUP_ENERGY], 20);
  // No gun is owned from here on, so the remaining changes come from what lies nearby or from the
  // robot's origin.
  me.primary_weapon_flags = 0;
  // One lying near counts as owned; a second cloak near one is nothing.
  const vector at3 = centre(3);
  // Placed in segment 3, one step from the carriers, which stand in segment 2.
  object_create(OBJECT_TYPE_POWERUP, POWERUP_CLOAK, 3, &at3, nullptr, F1_0, CONTROL_TYPE_POWERUP,
                MOVEMENT_TYPE_NONE, RENDER_TYPE_POWERUP);
  object_create(OBJECT_TYPE_POWERUP, POWERUP_QUAD_LASER, 3, &at3, nullptr, F1_0,
                CONTROL_TYPE_POWERUP, MOVEMENT_TYPE_NONE, RENDER_TYPE_POWERUP);
  EXPECT_EQ(adjusted(POWERUP_CLOAK), -1);
  const int quad = adjusted(POWERUP_QUAD_LASER);
  EXPECT_TRUE(quad == POWERUP_ENERGY || quad == POWERUP_SHIELD_BOOST) << quad;
  // Energy from a robot a boss gated in is nothing.
  object* gated = carrier(OBJECT_TYPE_POWERUP, POWERUP_ENERGY, 1);
  // A creator of -1 marks a robot brought in by a boss. It is set on a carrier made here, since
  // adjusted() makes its own.
  gated->matcen_creator = -1;
  drop_contents_adjust(gated);
  EXPECT_EQ(gated->contains_count, 0);
}

// Each case gives an empty player one kind of possession and names every powerup that must lie in
// the mine afterwards. Limits apply: twelve missiles leave only ten, as two fours and two singles,
// and 300 loose vulcan rounds leave three powerups of 98 each.
TEST_F(Drops, ADeadShipLeavesItsInventory) {
  struct Case {
    const char* what;
    void (*give)(player& p);
    std::map<int, int> expected;  // powerup id -> count
  } cases[] = {
      {"laser level 2", [](player& p) { p.laser_level = 2; }, {{POWERUP_LASER, 2}}},
      {"laser level 4", [](player& p) { p.laser_level = 4; }, {{POWERUP_SUPER_LASER, 1}}},
      {"laser level 5", [](player& p) { p.laser_level = 5; }, {{POWERUP_SUPER_LASER, 2}}},
      {"5 missiles",
       [](player& p) { p.secondary_ammo[0] = 5; },
       {{POWERUP_MISSILE_4, 1}, {POWERUP_MISSILE_1, 1}}},
      {"12 missiles",
       [](player& p) { p.secondary_ammo[0] = 12; },
       {{POWERUP_MISSILE_4, 2}, {POWERUP_MISSILE_1, 2}}},
      {"items",
       [](player& p) {
         p.flags = PLAYER_FLAG_QUAD_LASERS | PLAYER_FLAG_CLOAKED | PLAYER_FLAG_MAP_ALL |
                   PLAYER_FLAG_AFTERBURNER | PLAYER_FLAG_AMMO_RACK | PLAYER_FLAG_CONVERTER |
                   PLAYER_FLAG_HEADLIGHT;
       },
       {{POWERUP_QUAD_LASER, 1},
        {POWERUP_CLOAK, 1},
        {POWERUP_FULL_MAP, 1},
        {POWERUP_AFTERBURNER, 1},
        {POWERUP_AMMO_RACK, 1},
        {POWERUP_CONVERTER, 1},
        {POWERUP_HEADLIGHT, 1}}},
      {"loose vulcan ammunition",
       [](player& p) { p.primary_ammo[1] = 300; },
       {{POWERUP_VULCAN_AMMO, 3}}},
      {"guns",
       [](player& p) {
         // Bits 1, 3 and 9 give the vulcan, powerup 15 and the omega. The 50 rounds held are fewer
         // than the 98 in one powerup, so the dropped vulcan is topped up to 98.
         p.primary_weapon_flags = (1 << 1) | (1 << 3) | (1 << 9);
         p.primary_ammo[1] = 50;
       },
       {{POWERUP_VULCAN, 1}, {15, 1}, {POWERUP_OMEGA, 1}}},
      {"secondaries",
       [](player& p) {
         // Here 2, 7 and 9 rounds leave 2, 3 and 2 powerups, so what is dropped does not simply
         // follow the ammunition held.
         p.secondary_weapon_flags = (1 << 3) | (1 << 4) | (1 << 7);
         p.secondary_ammo[3] = 2;
         p.secondary_ammo[4] = 7;
         p.secondary_ammo[7] = 9;
       },
       {{20, 2}, {21, 3}, {42, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player& p = Player_records[0];
    // Clearing the whole record removes the last case's items, and the object number with them,
    // which is why that is set again before the drop.
    p = player{};
    p.objnum = 0;
    c.give(p);
    drop_player_inventory(Local_player_object);
    EXPECT_EQ(powerups(), c.expected);
    // Each drop marks the last powerup it made as the player's.
    int marked = 0;
    for (int n : all(OBJECT_TYPE_POWERUP))
      marked += (Object_table[n].flags & OBJECT_FLAG_PLAYER_DROPPED) != 0;
    // The mark goes to one powerup per kind, not to each one: the secondaries leave seven
    // powerups, of which three are marked.
    EXPECT_EQ(marked, static_cast<int>(c.expected.size()));
    if (std::string(c.what) == "guns") {
      // The vulcan carries the ammunition (at least one powerup's worth),
      // the omega its charge.
      for (int n : all(OBJECT_TYPE_POWERUP)) {
        const object& o = Object_table[n];
        if (o.id == POWERUP_VULCAN) {
          EXPECT_EQ(o.ctype.powerup_info.count, 98);
        }
        if (o.id == POWERUP_OMEGA) {
          EXPECT_EQ(o.ctype.powerup_info.count, F1_0);
        }
      }
    }
    delete_all(OBJECT_TYPE_POWERUP);
  }
  // Only ships and ghosts have an inventory.
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  // A laser level above zero gives the record something to lose, so an empty mine shows that the
  // robot was refused.
  Player_records[0].laser_level = 3;
  drop_player_inventory(r);
  EXPECT_EQ(count(OBJECT_TYPE_POWERUP), 0);
}

class SegmentSearch : public Scenario {};

// The number of side steps from start to every segment through sides
// without walls.
std::vector<int> distances(int start) {
  std::vector<int> d(static_cast<size_t>(Num_segments), -1);
  std::queue<int> q;
  d[static_cast<size_t>(start)] = 0;
  q.push(start);
  while (!q.empty()) {
    const int s = q.front();
    q.pop();
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
      const int c = Segment_table[s].children[k];
      // Skips sides with no neighbour, segments already measured and sides with a wall of whatever
      // type.
      if (c < 0 || d[static_cast<size_t>(c)] != -1 || Segment_table[s].sides[k].wall != -1)
        continue;
      d[static_cast<size_t>(c)] = d[static_cast<size_t>(s)] + 1;
      q.push(c);
    }
  }
  return d;
}

TEST_F(SegmentSearch, FindsASegmentAtTheDepthOverAFrontierWiderThanTheOldQueue) {
  // 7 x 7 x 7 cubes: from a corner the frontier grows past 64 segments.
  minebuild::grid(7).install();
  objects_init();
  player_object_init();
  play();
  const std::vector<int> d = distances(0);
  // While one depth is searched the queue holds the rest of it and the
  // next one.
  int widest = 0;
  // The middle depths are the widest, with 36 and 37 segments at depths 8 and 9. Together they
  // make 73, above the 64 the test needs.
  for (int depth = 0; depth < 18; depth++)
    widest = std::max<int>(widest, static_cast<int>(std::count(d.begin(), d.end(), depth) +
                                                    std::count(d.begin(), d.end(), depth + 1)));
  ASSERT_GT(widest, 64);
  for (int depth = 1; depth <= 18; depth++) {
    SCOPED_TRACE(depth);
    // Many segments share a depth, so the answer is held against its distance instead of one fixed
    // number, and asked for several times.
    for (int trial = 0; trial < 5; trial++) {
      const int s = connected_segment_at_depth(Local_player_object, depth);
      ASSERT_GE(s, 0);
      // The start segment is never marked visited: a neighbour may queue it
      // again at depth 2.
      if (!(depth == 2 && s == 0)) {
        EXPECT_EQ(d[static_cast<size_t>(s)], depth);
      }
    }
  }
  // Depth 0 is the start itself. Depths past the far corner have no segment and give -1.
  EXPECT_EQ(connected_segment_at_depth(Local_player_object, 0), 0);
  EXPECT_EQ(connected_segment_at_depth(Local_player_object, 19), -1);
  EXPECT_EQ(connected_segment_at_depth(Local_player_object, 100), -1);
}

TEST_F(SegmentSearch, ClosedWallsAndLockedDoorsStopIt) {
  corridor(6);
  // The wall stands between segments 1 and 2, so only 0 and 1 can be reached. Depth 2 steps back
  // to the start, which was not marked as visited; segment 1 was, so depth 3 finds nothing.
  minebuild::add_door(1, 5, WALL_TYPE_CLOSED);
  EXPECT_EQ(connected_segment_at_depth(Local_player_object, 1), 1);
  EXPECT_EQ(connected_segment_at_depth(Local_player_object, 2), 0);  // back to the start
  EXPECT_EQ(connected_segment_at_depth(Local_player_object, 3), -1);
  struct Case {
    uint8_t type, flags;
    int walkable;
  } cases[] = {{WALL_TYPE_CLOSED, 0, 0},
               {WALL_TYPE_DOOR, WALL_FLAG_DOOR_LOCKED, 0},
               {WALL_TYPE_DOOR, 0, 1},
               {WALL_TYPE_BLASTABLE, 0, 1},
               {WALL_TYPE_ILLUSION, 0, 1}};
  for (const Case& c : cases) {
    // The wall has a record for each of its two faces, and both are changed to keep them alike.
    Wall_table[0].type = Wall_table[1].type = c.type;
    Wall_table[0].flags = Wall_table[1].flags = c.flags;
    EXPECT_EQ(side_is_walkable(1, 5), c.walkable);
    // Segment 4 lies beyond the wall, so depth 4 can be reached exactly when the side is walkable.
    EXPECT_EQ(connected_segment_at_depth(Local_player_object, 4) != -1, c.walkable == 1);
  }
  EXPECT_EQ(side_is_walkable(0, 0), 0);  // no wall
}

TEST_F(SegmentSearch, AKindOfObjectNearASegment) {
  corridor(6);
  const vector p = centre(3);
  object_create(OBJECT_TYPE_POWERUP, POWERUP_CLOAK, 3, &p, nullptr, F1_0, CONTROL_TYPE_POWERUP,
                MOVEMENT_TYPE_NONE, RENDER_TYPE_POWERUP);
  EXPECT_EQ(segment_has_object_kind(OBJECT_TYPE_POWERUP, POWERUP_CLOAK, 3), 1);
  // Both type and id must match: a powerup of another id does not count.
  EXPECT_EQ(segment_has_object_kind(OBJECT_TYPE_POWERUP, POWERUP_ENERGY, 3), 0);
  struct Case {
    int from, depth, near;
  } cases[] = {{3, 0, 0}, {3, 1, 1}, {2, 1, 0}, {2, 2, 1}, {0, 3, 0}, {0, 4, 1}, {5, 3, 1}};
  for (const Case& c : cases) {
    // Start and depth are packed into one number for the trace: from 2 at depth 1 shows as 21.
    SCOPED_TRACE(c.from * 10 + c.depth);
    EXPECT_EQ(object_kind_near_segment(c.from, OBJECT_TYPE_POWERUP, POWERUP_CLOAK, c.depth),
              c.near);
  }
}

}  // namespace
