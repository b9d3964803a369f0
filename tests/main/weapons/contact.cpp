// Contacts: robots touching the ship (the guide robot, a suicide robot, a
// thief, a claw, a drain), the reactor, markers, powerups and hostages, and
// what sits in a robot maker that wants to make a robot.
#include "main/weapons/contact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "main/ai/ai.h"
#include "main/menus/demo.h"
#include "main/render/endlevel.h"
#include "main/render/marker.h"
#include "main/weapons/collide.h"
#include "main/weapons/hostage.h"
#include "main/weapons/reactor.h"
#include "pickup_fixture.h"

namespace {

using pickup::Pickup;

// The sounds expected from the two blocked-maker calls, the first for a robot and the second for a
// ship.
constexpr int SOUND_ROBOT_BLOCKED = 20;
constexpr int SOUND_SHIP_BLOCKED = 71;

// Adds to the pickup fixture what contact tests disturb: they turn the drone type into a thief, a
// suicide robot and so on by editing Robot_info, so the whole table is saved and put back around
// each test.
class Contacts : public Pickup {
 protected:
  void SetUp() override {
    Pickup::SetUp();
    // Copied after the base set-up and before a test can edit a type, so TearDown restores the
    // table exactly as the base fixture leaves it.
    std::memcpy(saved_, Robot_info, sizeof saved_);
    corridor(4);
    // The ship starts at rest, so that any speed it has after a contact came from the bump.
    Local_player_object->mtype.phys_info.velocity = {0, 0, 0};
    // Otherwise a contact noted by an earlier test could hold off the first touch of the thief
    // test.
    Last_thief_contact_time = 0;
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT leaves a test early, so the edited types and the demo
    // state never reach the next test.
    std::memcpy(Robot_info, saved_, sizeof saved_);
    Demo_state = DEMO_STATE_NONE;
    Pickup::TearDown();
  }
  // A drone of the kit made into another kind of robot by its flags.
  object* drone_at(int segnum, fix dz = 0) {
    return robot(scenario::KIT_DRONE, segnum, at(segnum, 0, 0, dz));
  }
  // Makes an object without physics, so it stays where it is put. Returns null if no object could
  // be created; tests that go on to use the pointer assert on it first.
  static object* thing(uint8_t type, uint8_t id, int segnum, const vector& pos, fix size,
                       uint8_t control = CONTROL_TYPE_NONE, uint8_t render = RENDER_TYPE_NONE) {
    const int n =
        object_create(type, id, segnum, &pos, nullptr, size, control, MOVEMENT_TYPE_NONE, render);
    return n == -1 ? nullptr : &Object_table[n];
  }
  // This is the shared type entry, not a copy: a change applies to every drone, including those
  // already placed.
  static robot_info& drone_type() { return Robot_info[scenario::KIT_DRONE]; }
  static fix speed(const object* o) { return vec_magnitude(&o->mtype.phys_info.velocity); }

  robot_info saved_[MAX_ROBOT_TYPES];
};

TEST_F(Contacts, TheGuideRobotOnlySparksAndAnExplodingRobotDoesNothing) {
  object* guide = robot(scenario::KIT_GUIDE, 1, centre(1));
  // The test means nothing unless the kit's guide really is marked as a companion.
  ASSERT_TRUE(Robot_info[scenario::KIT_GUIDE].companion);
  // The robot moves towards the ship, so an ordinary bump would change both velocities; the checks
  // below find both as they were.
  guide->mtype.phys_info.velocity = {0, 0, 10 * F1_0};
  const vector point = at(0, 0, 0, -5 * F1_0);
  const fix shields = Player_records[0].shields;
  robot_player_collision(guide, Local_player_object, &point);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 1);
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(speed(Local_player_object), 0);
  EXPECT_EQ(guide->mtype.phys_info.velocity.z, 10 * F1_0);
  EXPECT_EQ(Player_records[0].shields, shields);
  // An exploding robot touches nothing, not even with sparks.
  object* drone = drone_at(1);
  drone->flags |= OBJECT_FLAG_EXPLODING;
  drone->mtype.phys_info.velocity = {0, 0, 10 * F1_0};
  robot_player_collision(drone, Local_player_object, &point);
  // Still the one spark from the guide's contact, as nothing was cleared in between; the exploding
  // robot added none.
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 1);
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(speed(Local_player_object), 0);
  EXPECT_EQ(drone->mtype.phys_info.velocity.z, 10 * F1_0);
}

// The robot's death comes first and is credited to the player, and the bump is still carried out
// with the dying robot, which is why the ship ends up moving.
TEST_F(Contacts, ASuicideRobotDiesForPointsAndThenBumpsTheShip) {
  drone_type().kamikaze = 1;
  object* r = drone_at(1);
  // The ship is in segment 0 and segment 1 lies along -z from it, so a velocity in +z closes in on
  // the ship.
  r->mtype.phys_info.velocity = {0, 0, 30 * F1_0};
  const vector point = at(0, 0, 0, -8 * F1_0);
  robot_player_collision(r, Local_player_object, &point);
  EXPECT_LT(r->shields, 0);
  EXPECT_TRUE(r->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_EQ(Player_records[0].num_kills_level, 1);
  // The points are exactly the type's score value, so nothing else was scored by the contact.
  EXPECT_EQ(Player_records[0].score, drone_type().score_value);
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_ROBOT_BUMP});
  EXPECT_GT(speed(Local_player_object), 0);
}

TEST_F(Contacts, AThiefStealsClosingInAndOtherwiseReactsOnceInTwoSeconds) {
  drone_type().thief = 1;
  object* r = drone_at(1);
  const vector point = at(0, 0, 0, -8 * F1_0);
  // Makes every touch alike: the feedback is cleared and both velocities are reset, since the
  // previous touch may have changed them. Time is left to the caller, as it is what the steps
  // vary.
  auto touch = [&] {
    clear_feedback();
    r->mtype.phys_info.velocity = {0, 0, 30 * F1_0};
    Local_player_object->mtype.phys_info.velocity = {0, 0, 0};
    robot_player_collision(r, Local_player_object, &point);
  };
  touch();
  // An effective touch stamps the current time; the two seconds are counted from this stamp.
  EXPECT_EQ(Last_thief_contact_time, GameTime);
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_ROBOT_BUMP});
  EXPECT_GT(speed(Local_player_object), 0);
  // Within 2.0 s: not even the bump.
  GameTime += 2 * F1_0 - 1;
  // The clock stands one fixed-point unit short of 2.0 s after the first touch, the last moment at
  // which a touch is ignored.
  touch();
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(speed(Local_player_object), 0);
  // The stamp is still that of the first touch: an ignored touch does not start the wait again, or
  // a thief in steady contact would never react.
  EXPECT_EQ(Last_thief_contact_time, GameTime - 2 * F1_0 + 1);
  // One unit more makes exactly 2.0 s, and the touch counts again.
  GameTime += 1;
  touch();
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_ROBOT_BUMP});
  // Closing in it steals, at any time, and goes off silently.
  Robot_ai_state[object_number(r)].mode = AI_MODE_THIEF_APPROACH;
  // Only 0.1 s after a touch that counted, so the approach mode alone explains why this one has an
  // effect.
  GameTime += F1_0 / 10;
  touch();
  EXPECT_EQ(Last_thief_contact_time, GameTime);
  EXPECT_TRUE(sounds().empty());
  // Only the sound is left out; the ship is still pushed.
  EXPECT_GT(speed(Local_player_object), 0);
  // The theft sends it off with what it took.
  EXPECT_EQ(Robot_ai_state[object_number(r)].mode, AI_MODE_THIEF_RETREAT);
}

TEST_F(Contacts, ADrainingRobotBumpsWithoutASound) {
  drone_type().energy_drain = 5;
  object* r = drone_at(1);
  // The same speed that gives a bump with its sound in the thief test, so the silence here comes
  // from the drain.
  r->mtype.phys_info.velocity = {0, 0, 30 * F1_0};
  const vector point = at(0, 0, 0, -8 * F1_0);
  robot_player_collision(r, Local_player_object, &point);
  EXPECT_TRUE(sounds().empty());
  EXPECT_GT(speed(Local_player_object), 0);
  // Another player's ship (a robot may touch one) is only bumped.
  Local_player_object->id = 1;
  // The drain is switched off so that the usual bump sound can return. The ship's id of 1 differs
  // from the local player's number, which makes it another player's ship.
  drone_type().energy_drain = 0;
  clear_feedback();
  robot_player_collision(r, Local_player_object, &point);
  Local_player_object->id = 0;
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_ROBOT_BUMP});
}

// Calls the strike directly instead of going through a touch, so neither a bump nor its sound
// mixes in.
TEST_F(Contacts, AClawStrikesWithItsSoundAndSkillDamage) {
  object* r = drone_at(1);
  drone_type().claw_sound = 182;
  const vector point = at(0, 0, 0, -8 * F1_0);
  for (int skill : {0, 2, 4}) {
    Skill_level = skill;
    // Both copies of the shields are refilled, so each level is measured from 100.
    Player_records[0].shields = Local_player_object->shields = 100 * F1_0;
    clear_feedback();
    robot_claw_hit_player(Local_player_object, r, &point);
    EXPECT_EQ(sounds(), std::vector<int>{182});
    // The damage is the level plus one: levels 0, 2 and 4 leave 99, 97 and 95.
    EXPECT_EQ(Player_records[0].shields, (100 - (skill + 1)) * F1_0) << skill;
  }
  EXPECT_GE(count(OBJECT_TYPE_FIREBALL), 1);
}

TEST_F(Contacts, TheShipWakesTheReactorAndBouncesOff) {
  object* reactor = thing(OBJECT_TYPE_REACTOR, 0, 1, centre(1), 10 * F1_0, CONTROL_TYPE_REACTOR);
  ASSERT_NE(reactor, nullptr);
  Reactor_player_seen = 0;
  // Straight at the reactor, which stands in the middle of segment 1. After the contact the ship
  // has no speed left, while the reactor has not moved.
  Local_player_object->mtype.phys_info.velocity = {0, 0, -20 * F1_0};
  const vector point = at(0, 0, 0, -9 * F1_0);
  object_pair_collision(Local_player_object, reactor, &point);
  EXPECT_EQ(Reactor_player_seen, 1);
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_ROBOT_BUMP});
  EXPECT_EQ(speed(Local_player_object), 0);
  EXPECT_EQ(reactor->pos.z, centre(1).z);
  // A robot touching it changes nothing.
  object* r = drone_at(1, 8 * F1_0);
  r->mtype.phys_info.velocity = {0, 0, 5 * F1_0};
  const fix shields = reactor->shields, robot_shields = r->shields;
  clear_feedback();
  // Robot and reactor are a tested pair in the collision table, so the dispatch is reached, but
  // the contact must leave speeds, shields and sounds alone.
  object_pair_collision(r, reactor, &point);
  EXPECT_EQ(r->mtype.phys_info.velocity.z, 5 * F1_0);
  EXPECT_EQ(r->shields, robot_shields);
  EXPECT_EQ(reactor->shields, shields);
  EXPECT_TRUE(sounds().empty());
}

TEST_F(Contacts, AMarkerShowsItsNumberAndAtMostFortyCharacters) {
  object* marker = thing(OBJECT_TYPE_MARKER, 2, 1, centre(1), 2 * F1_0);
  ASSERT_NE(marker, nullptr);
  // With an empty message only the number is shown. It is the id plus one, so id 2 reads MARKER 3.
  std::memset(Marker_slots.message[2], 0, MARKER_MESSAGE_LENGTH);
  player_marker_collision(marker, Local_player_object);
  EXPECT_EQ(messages(), std::vector<std::string>{"MARKER 3"});
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_MARKER_HIT});
  // The same message again is filtered by the HUD: no sound.
  clear_feedback();
  // Clearing the feedback lets the first of these two touches show its text again. The second
  // repeats it, and the sound is played only when the text was accepted, so one sound is heard for
  // two touches.
  player_marker_collision(marker, Local_player_object);
  player_marker_collision(marker, Local_player_object);
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_MARKER_HIT});
  // A message filling its 40 bytes without an end, and the next slot's
  // bytes after it.
  clear_feedback();
  std::memset(Marker_slots.message[2], 'r', MARKER_MESSAGE_LENGTH);
  // Slot 3 directly follows slot 2 in memory, so reading past the 40 bytes would add "next" to the
  // shown text.
  std::strcpy(Marker_slots.message[3], "next");
  player_marker_collision(marker, Local_player_object);
  EXPECT_EQ(messages(),
            std::vector<std::string>{"MARKER 3: " + std::string(MARKER_MESSAGE_LENGTH, 'r')});
  // In multiplayer the marker is named by its owner: two slots a player.
  clear_feedback();
  // With two slots for each player, slot 2 belongs to player 2 / 2 = 1, whose callsign is set
  // below.
  std::strcpy(Marker_slots.message[2], "here");
  // The record is put back before the check, so a failing expectation cannot leave the changed
  // callsign behind.
  const player saved = Player_records[1];
  std::strcpy(Player_records[1].callsign, "ace");
  Game_mode_flags = GAME_MODE_COOP | 0x04;
  player_marker_collision(marker, Local_player_object);
  Game_mode_flags = 0;
  Player_records[1] = saved;
  EXPECT_EQ(messages(), std::vector<std::string>{"MARKER ace: here"});
  // An id naming no slot shows nothing; another ship shows nothing.
  clear_feedback();
  // The first id past the last slot; using it as an index would read outside the messages.
  marker->id = MARKER_SLOT_COUNT;
  player_marker_collision(marker, Local_player_object);
  // The id is valid again, so the silence of the next touch can only come from the ship not being
  // the local one.
  marker->id = 2;
  Local_player_object->id = 1;
  player_marker_collision(marker, Local_player_object);
  Local_player_object->id = 0;
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(sounds().empty());
  Marker_slots.message[2][0] = Marker_slots.message[3][0] = 0;
}

TEST_F(Contacts, TheShipTakesPowerupsOnlyInPlayAndCoopShipsCopyKeys) {
  object* energy = powerup(POWERUP_ENERGY, 1, centre(1));
  Player_records[0].energy = 50 * F1_0;
  // Each of the two states is set and taken back on its own, so either one alone must prevent the
  // pickup.
  Endlevel_state = 1;
  player_powerup_collision(Local_player_object, energy);
  Endlevel_state = 0;
  Player_dying = 1;
  player_powerup_collision(Local_player_object, energy);
  Player_dying = 0;
  EXPECT_FALSE(energy->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_EQ(Player_records[0].energy, 50 * F1_0);
  const vector touch = centre(1);
  // The same powerup is now taken, which shows that the refusals left it usable. The powerup is
  // passed first, so the dispatch has to sort out which object is the ship.
  object_pair_collision(energy, Local_player_object, &touch);
  EXPECT_TRUE(energy->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_EQ(Player_records[0].energy, 62 * F1_0);
  // Another ship in co-operative play gets a copy of a key; the key stays.
  const int other = object_number(thing(OBJECT_TYPE_PLAYER, 1, 2, centre(2), F1_0));
  object* key = powerup(POWERUP_KEY_RED, 2, centre(2));
  // An empty record, so the comparison of the flags proves that the red key is the only thing
  // gained.
  Player_records[1] = player{};
  Game_mode_flags = GAME_MODE_COOP | 0x04;
  player_powerup_collision(&Object_table[other], key);
  EXPECT_EQ(Player_records[1].flags, PLAYER_FLAG_RED_KEY);
  // The local player gains nothing from a key that another ship touched.
  EXPECT_EQ(Player_records[0].flags, 0u);
  EXPECT_FALSE(key->flags & OBJECT_FLAG_SHOULD_DIE);
  // The same flags without the co-operative one: now the other ship gets no key.
  Game_mode_flags = 0x04;
  Player_records[1] = player{};
  player_powerup_collision(&Object_table[other], key);
  EXPECT_EQ(Player_records[1].flags, 0u);
  Game_mode_flags = 0;
  object_delete(other);
}

TEST_F(Contacts, TwoHostagesMetInOneFrameAreBothRescued) {
  // The ship flies through both in one move; neither stops it.
  ASSERT_NE(thing(OBJECT_TYPE_HOSTAGE, 0, 1, at(1, 0, 0, 6 * F1_0), 4 * F1_0, CONTROL_TYPE_POWERUP,
                  RENDER_TYPE_HOSTAGE),
            nullptr);
  ASSERT_NE(thing(OBJECT_TYPE_HOSTAGE, 1, 1, at(1, 0, 0, -6 * F1_0), 4 * F1_0, CONTROL_TYPE_POWERUP,
                  RENDER_TYPE_HOSTAGE),
            nullptr);
  // Fast enough to pass both hostages within a single frame. Without drag the speed holds for the
  // whole move.
  Local_player_object->mtype.phys_info.velocity = {0, 0, -1200 * F1_0};
  Local_player_object->mtype.phys_info.drag = 0;
  frame();
  const player& p = Player_records[0];
  EXPECT_EQ(p.hostages_on_board, 2);
  EXPECT_EQ(p.score, 2 * HOSTAGE_POINTS);
  const std::vector<int> heard = sounds();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), SOUND_HOSTAGE_RESCUED), 2);
  // One rescue flashes 25, as the next test shows, so two would make 50; the sum is held at the
  // limit.
  EXPECT_EQ(Palette_effect_blue, PALETTE_EFFECT_LIMIT);
  // The HUD shows the text once: the second is a repeat.
  EXPECT_EQ(messages(), std::vector<std::string>{Game_text[TXT_HOSTAGE_RESCUED]});
  // The ship ended beyond the centre of the farther hostage, so neither contact stopped it.
  EXPECT_LT(Local_player_object->pos.z, centre(1).z - 6 * F1_0);
  // The rescued hostages are counted after one more frame, which gives the objects marked to die
  // time to be removed.
  frame();
  EXPECT_EQ(count(OBJECT_TYPE_HOSTAGE), 0);
}

TEST_F(Contacts, ARescueReplayedFromADemoIsSilentAndAShotPassesAHostage) {
  // During playback only the sound is withheld; the text, the flash and the count of hostages on
  // board still follow.
  Demo_state = DEMO_STATE_PLAYBACK;
  hostage_rescued(7);
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(messages(), std::vector<std::string>{"Hostage rescued!"});
  EXPECT_EQ(Palette_effect_blue, 25);
  EXPECT_EQ(Player_records[0].hostages_on_board, 1);
  Demo_state = DEMO_STATE_NONE;
  // The text is shown as it is, never read as a format.
  const char* text = Game_text[TXT_HOSTAGE_RESCUED];
  // If this were used as a format, the specifiers would read arguments that do not exist. The
  // original pointer is restored before the checks, so a failure does not spread.
  Game_text[TXT_HOSTAGE_RESCUED] = "100% %s %n%d saved";
  clear_feedback();
  hostage_rescued(0);
  Game_text[TXT_HOSTAGE_RESCUED] = text;
  EXPECT_EQ(messages(), std::vector<std::string>{"100% %s %n%d saved"});
  EXPECT_EQ(Player_records[0].hostages_on_board, 2);
  // Only the local ship rescues.
  const int h = object_number(thing(OBJECT_TYPE_HOSTAGE, 0, 2, centre(2), 4 * F1_0,
                                    CONTROL_TYPE_POWERUP, RENDER_TYPE_HOSTAGE));
  object* other = thing(OBJECT_TYPE_PLAYER, 1, 3, centre(3), F1_0);
  const vector touch = centre(2);
  // The hostage is passed first and the other player's ship second; it must neither be marked to
  // die nor be counted for the local player.
  object_pair_collision(&Object_table[h], other, &touch);
  object_delete(object_number(other));
  EXPECT_FALSE(Object_table[h].flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_EQ(Player_records[0].hostages_on_board, 2);
  // A weapon flies through it.
  object* w = weapon(0, 1, at(1, 0, 0, 0), 0);
  w->mtype.phys_info.velocity = {0, 0, -900 * F1_0};
  w->mtype.phys_info.drag = 0;
  const int wn = object_number(w);
  // An object slot can be used again after its object is gone. The signature tells whether the
  // slot still holds this very weapon.
  const int signature = w->signature;
  // The hostage's size is 4.0, so past this point the weapon has flown through it entirely.
  const fix beyond = centre(2).z - 4 * F1_0;
  // Ends when the weapon has passed or has gone; the 60 frames only keep a failing test from
  // running forever.
  for (int i = 0; i < 60 && w->signature == signature && w->pos.z >= beyond; i++) frame();
  EXPECT_EQ(Object_table[h].type, OBJECT_TYPE_HOSTAGE);
  EXPECT_EQ(Object_table[wn].signature, signature);
  EXPECT_LT(w->pos.z, beyond);
}

// Adds nothing to the fixture; it gives the tests of blocked robot makers a suite name of their
// own.
class BlockedMaker : public Contacts {};

TEST_F(BlockedMaker, ARobotIsPushedTowardsTheLastWayOutAndHurt) {
  // Segment 1 of the corridor has two ways out; the last in side order wins.
  object* r = drone_at(1, 3 * F1_0);
  r->mtype.phys_info.velocity = {0, 0, 0};
  // Finds the expected way out on its own: each open side overwrites the one before, so the
  // highest side number remains.
  int last = -1;
  for (int s = 0; s < MAX_SIDES_PER_SEGMENT; s++)
    if (Segment_table[1].children[s] >= 0) last = s;
  ASSERT_NE(last, -1);
  vector way;
  side_center_point(&way, &Segment_table[1], last);
  vec_sub(&way, &way, &r->pos);
  vec_normalize_quick(&way);
  const fix shields = r->shields;
  robot_in_blocked_maker(r);
  const vector& v = r->mtype.phys_info.velocity;
  // The push is an impulse of 8.0 divided by the mass, along the direction to the middle of the
  // open side.
  const fix expect = fix_div(8 * F1_0, r->mtype.phys_info.mass);
  // The comparison is between raw fixed-point numbers, so 2 means two of the smallest units, just
  // enough for rounding.
  EXPECT_NEAR(v.x, fix_mul(way.x, expect), 2);
  EXPECT_NEAR(v.y, fix_mul(way.y, expect), 2);
  EXPECT_NEAR(v.z, fix_mul(way.z, expect), 2);
  EXPECT_EQ(r->shields, shields - F1_0);
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_ROBOT_BLOCKED});
  // The fireball depends on the type: a robot without an explosion clip gets none.
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), drone_type().exp1_vclip >= 0 ? 1 : 0);
  // A closed door there leaves the other way out.
  minebuild::add_door(1, last, WALL_TYPE_DOOR);
  // The search stops short of the side that now has the door, so it finds the other way out.
  int other = -1;
  for (int s = 0; s < last; s++)
    if (Segment_table[1].children[s] >= 0) other = s;
  ASSERT_NE(other, -1);
  side_center_point(&way, &Segment_table[1], other);
  vec_sub(&way, &way, &r->pos);
  vec_normalize_quick(&way);
  // The reference v still looks at this velocity, so clearing it here lets the checks below see
  // the second push alone.
  r->mtype.phys_info.velocity = {0, 0, 0};
  robot_in_blocked_maker(r);
  EXPECT_NEAR(v.x, fix_mul(way.x, expect), 2);
  EXPECT_NEAR(v.y, fix_mul(way.y, expect), 2);
  EXPECT_NEAR(v.z, fix_mul(way.z, expect), 2);
}

TEST_F(BlockedMaker, TheShipIsPushedOutAskewAndHurt) {
  object* ship = Local_player_object;
  ship->pos = at(0, 0, 0, 2 * F1_0);
  player_in_blocked_maker(ship);
  EXPECT_EQ(Player_records[0].shields, scenario::PLAYER_SHIELDS - 4 * F1_0);
  EXPECT_EQ(ship->shields, Player_records[0].shields);
  // Segment 0's one way out is segment 1, along -z.
  vector v = ship->mtype.phys_info.velocity;
  // Normalising the copy splits the push into its length, returned here, and its direction, left
  // in v.
  const fix m = vec_normalize(&v);
  // The direction is normalised the quick way: within a tenth.
  const fix push = fix_div(64 * F1_0, ship->mtype.phys_info.mass);
  EXPECT_NEAR(m, push, push / 10);
  EXPECT_LT(v.z, -F1_0 / 2);
  // Askew: off the straight way out by at most a quarter.
  vector straight = {0, 0, 0};
  // Finds the side that leads to segment 1, to get the exact direction out without the random
  // part.
  for (int s = 0; s < MAX_SIDES_PER_SEGMENT; s++)
    if (Segment_table[0].children[s] == 1) side_center_point(&straight, &Segment_table[0], s);
  vec_sub(&straight, &straight, &ship->pos);
  vec_normalize(&straight);
  // Between two unit vectors the distance measures the angle. It must not be zero, or the push
  // would be straight; the upper bound of 0.3 leaves some room above the quarter.
  const fix off = vec_distance(&v, &straight);
  EXPECT_GT(off, F1_0 / 100);
  EXPECT_LT(off, F1_0 * 3 / 10);
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_SHIP_BLOCKED});
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 1);
  // Another player's ship is neither pushed nor hurt.
  ship->mtype.phys_info.velocity = {0, 0, 0};
  ship->id = 1;
  player_in_blocked_maker(ship);
  ship->id = 0;
  EXPECT_EQ(speed(ship), 0);
  // Still only the 4.0 lost in the first call.
  EXPECT_EQ(Player_records[0].shields, scenario::PLAYER_SHIELDS - 4 * F1_0);
}

TEST_F(BlockedMaker, WithoutAWayOutOnlyTheDamageRemains) {
  // A corridor of one segment has no neighbour on any side, so there is no direction to push in
  // and both velocities must stay at zero.
  corridor(1);
  object* ship = Local_player_object;
  ship->mtype.phys_info.velocity = {0, 0, 0};
  player_in_blocked_maker(ship);
  EXPECT_EQ(speed(ship), 0);
  EXPECT_EQ(Player_records[0].shields, scenario::PLAYER_SHIELDS - 4 * F1_0);
  object* r = drone_at(0, 3 * F1_0);
  r->mtype.phys_info.velocity = {0, 0, 0};
  const fix shields = r->shields;
  robot_in_blocked_maker(r);
  EXPECT_EQ(speed(r), 0);
  EXPECT_EQ(r->shields, shields - F1_0);
  // Another player's ship only hears it.
  ship->id = 1;
  clear_feedback();
  player_in_blocked_maker(ship);
  ship->id = 0;
  // The loss is still that of the local ship's own call. The sound is played before or apart from
  // the check of whose ship it is.
  EXPECT_EQ(Player_records[0].shields, scenario::PLAYER_SHIELDS - 4 * F1_0);
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_SHIP_BLOCKED});
}

}  // namespace
