// Collisions: the table of tested pairs, the bump sounds of the dispatch,
// and wall contacts: ramming by texture, speed, shields and invulnerability
// with its damage and sounds, force fields, burning and wet walls, doors
// opened by the ship and by robots, and the objects that may not hit walls.
#include "main/weapons/collide.h"

#include <gtest/gtest.h>

#include <vector>

#include "kvx_test.h"
#include "main/ai/ai.h"
#include "main/ai/escort.h"
#include "main/assets/gamedata.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/mine/gameseg.h"
#include "main/mine/mine_builder.h"
#include "main/mine/object_fixture.h"
#include "main/mine/soundobj.h"
#include "main/mine/wall.h"
#include "platform/digi.h"

namespace {

// Indices into Texture_info. SetUp clears every entry below NumTextures and then gives the last
// three of these their flags, so TEX_PLAIN stays an all-zero entry and behaves as an ordinary
// wall.
constexpr int TEX_PLAIN = 1, TEX_LAVA = 2, TEX_WATER = 3, TEX_FIELD = 4;

// One sound as the recording hook received it. The hook's middle argument is dropped, since the
// tests compare just the number and the loudness.
struct heard_sound {
  int sound;
  fix volume;
};
// Kept at namespace scope because the hook is a lambda without captures and has no other way to
// reach a test's data. Tests clear it before each step whose sounds they want to count alone.
std::vector<heard_sound> Heard;

// Serves both as a place to put objects and as the contact point handed to the collision calls.
// The number must name a segment of the installed corridor.
vector centre_of(int s) {
  vector c;
  segment_center_point(&c, &Segment_table[s]);
  return c;
}

// A corridor; sounds are played (into no device) so that each one-shot
// sound is seen by the recording hook.
class Collide : public objfix::ObjectTableTest {
 protected:
  // Piggy_sounds[3] points straight into this buffer, so it must stay alive and keep its size
  // while a sound can play. TearDown stops the channels before the fixture is destroyed.
  std::vector<uint8_t> sample = std::vector<uint8_t>(400, 128);
  void SetUp() override {
    minebuild::corridor(5).install();
    NumTextures = 10;
    for (int t = 0; t < NumTextures; t++) Texture_info[t] = texture_info{};
    Texture_info[TEX_LAVA].flags = TEXTURE_VOLATILE;
    // Damage is a rate per second: with the frame time of 0.1 s set below, one scrape costs 8.0 *
    // 0.1 = 0.8 shields.
    Texture_info[TEX_LAVA].damage = 8 * F1_0;
    Texture_info[TEX_WATER].flags = TEXTURE_WATER;
    Texture_info[TEX_FIELD].flags = TEXTURE_FORCE_FIELD;
    objects_init();
    Player_num = 0;
    Player_records[0] = player{};
    Player_records[0].shields = 50 * F1_0;
    Player_records[0].objnum = 0;
    // Shields are held twice, in the player record and in the ship object. Both start at 50 so
    // that a test can check that damage keeps them equal.
    Local_player_object->shields = 50 * F1_0;
    Local_player_object->mtype.phys_info.mass = 4 * F1_0;
    // Any level above the easiest would do for the full lava damage; the scraping test switches to
    // level 0 itself to see it halved.
    Skill_level = 2;
    Last_frame_time = F1_0 / 10;
    // Far ahead of Last_scrape_sound_time, so the quarter-second limit on the hiss cannot swallow
    // the first scrape of a test.
    GameTime = 100 * F1_0;
    Last_scrape_sound_time = 0;
    palette_effects_clear();
    Num_moving_doors = 0;
    // The door test leaves an order behind in this global, and that order lets the guide open
    // doors, so it is withdrawn before each test.
    Escort_ordered_goal = -1;
    Num_robot_types = 10;
    for (int i = 0; i < Num_robot_types; i++) Robot_info[i] = robot_info{};
    Piggy_sounds[3].data = sample.data();
    Piggy_sounds[3].length = static_cast<int32_t>(sample.size());
    // Every sound number leads to the one sample, so whatever the game asks for has data to play.
    // The hook still reports the number asked for, which is why tests can tell 17 from 70.
    for (uint8_t& m : Sound_map) m = 3;
    Sound_initialised = 1;
    Heard.clear();
    // The first hook stays empty; the second is called for one-shot sounds and appends to Heard in
    // the order they are played.
    sound_set_record_hooks(nullptr, [](int s, fix, fix volume) { Heard.push_back({s, volume}); });
  }
  void TearDown() override {
    // The hook goes first, so nothing done while shutting the sound down can be recorded. The
    // channels are then stopped while the sample still exists.
    sound_set_record_hooks(nullptr, nullptr);
    sound_kill_all_objects();
    Sound_initialised = 0;
    sound_stop_all_channels();
    objfix::ObjectTableTest::TearDown();
  }
  // Drops the volumes, so one comparison with a list checks the numbers, their order and that
  // there is no extra sound.
  static std::vector<int> sounds() {
    std::vector<int> out;
    for (const heard_sound& h : Heard) out.push_back(h.sound);
    return out;
  }
  // The default behavior, 129, is the one the door test uses for a robot that neither flees nor
  // snipes. The id must be below the ten types that SetUp clears.
  static object* robot(uint8_t id, uint8_t behavior = 129) {
    const vector p = centre_of(1);
    const int n = object_create(OBJECT_TYPE_ROBOT, id, 1, &p, nullptr, F1_0, CONTROL_TYPE_AI,
                                MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
    Object_table[n].ctype.ai_info.behavior = behavior;
    return &Object_table[n];
  }
};

// Each pair is written out from both sides, such as robot under wall and wall under robot, so
// adding a tested pair means editing two rows here.
TEST_F(Collide, TheTestedPairsAreTheTablesAndSymmetric) {
  const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> tested = {
      {OBJECT_TYPE_WALL,
       {OBJECT_TYPE_ROBOT, OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON, OBJECT_TYPE_POWERUP}},
      {OBJECT_TYPE_ROBOT,
       {OBJECT_TYPE_WALL, OBJECT_TYPE_ROBOT, OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON,
        OBJECT_TYPE_REACTOR}},
      {OBJECT_TYPE_HOSTAGE, {OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON}},
      {OBJECT_TYPE_PLAYER,
       {OBJECT_TYPE_WALL, OBJECT_TYPE_ROBOT, OBJECT_TYPE_HOSTAGE, OBJECT_TYPE_PLAYER,
        OBJECT_TYPE_WEAPON, OBJECT_TYPE_POWERUP, OBJECT_TYPE_REACTOR, OBJECT_TYPE_PROP,
        OBJECT_TYPE_MARKER}},
      {OBJECT_TYPE_WEAPON,
       {OBJECT_TYPE_WALL, OBJECT_TYPE_ROBOT, OBJECT_TYPE_HOSTAGE, OBJECT_TYPE_PLAYER,
        OBJECT_TYPE_WEAPON, OBJECT_TYPE_DEBRIS, OBJECT_TYPE_REACTOR, OBJECT_TYPE_PROP}},
      {OBJECT_TYPE_POWERUP, {OBJECT_TYPE_WALL, OBJECT_TYPE_PLAYER}},
      {OBJECT_TYPE_DEBRIS, {OBJECT_TYPE_WEAPON}},
      {OBJECT_TYPE_REACTOR, {OBJECT_TYPE_ROBOT, OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON}},
      {OBJECT_TYPE_PROP, {OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON}},
      {OBJECT_TYPE_MARKER, {OBJECT_TYPE_PLAYER}},
  };
  // Starts at zero, so a pair that is not listed is expected to be untested. The loops below then
  // compare the whole table, including types that have no row at all.
  uint8_t expect[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES] = {};
  for (const auto& [a, list] : tested)
    for (uint8_t b : list) expect[a][b] = 1;
  collision_table_init();
  for (int a = 0; a < MAX_OBJECT_TYPES; a++)
    for (int b = 0; b < MAX_OBJECT_TYPES; b++) {
      EXPECT_EQ(Collision_pairs[a][b], expect[a][b]) << a << ", " << b;
      // Checks the list above against itself. Together with the line before, it proves the game's
      // table symmetric, and it catches a pair entered in one row only.
      EXPECT_EQ(expect[a][b], expect[b][a]) << a << ", " << b;
    }
}

// First the pairs are run in both orders to see which make the bump sound, then loudness is used
// to find out in which segment the sound was placed.
TEST_F(Collide, ShipsBumpingShipsOrPropsSoundInTheShipsSegment) {
  const vector p1 = centre_of(1), p3 = centre_of(3);
  // The partners stand in segment 3 and the ship is linked into segment 1, so the two candidate
  // segments for the sound differ.
  const int prop = object_create(OBJECT_TYPE_PROP, 0, 3, &p3, nullptr, F1_0, 0, 0, 0);
  const int other = object_create(OBJECT_TYPE_PLAYER, 1, 3, &p3, nullptr, F1_0, 0, 0, 0);
  const int robot = object_create(OBJECT_TYPE_ROBOT, 0, 3, &p3, nullptr, F1_0, 0, 0, 0);
  const int fireball = object_create(OBJECT_TYPE_FIREBALL, 0, 3, &p3, nullptr, F1_0, 0, 0, 0);
  object_relink(0, 1);
  object* ship = Local_player_object;
  struct Case {
    object *a, *b;
    int sounds;
  } cases[] = {
      {ship, &Object_table[prop], 1},     {&Object_table[prop], ship, 1},
      {ship, &Object_table[other], 1},    {ship, &Object_table[robot], 1},
      {ship, &Object_table[fireball], 0}, {&Object_table[fireball], ship, 0},
  };
  for (const Case& c : cases) {
    Heard.clear();
    object_pair_collision(c.a, c.b, &p1);
    EXPECT_EQ(Heard.size(), static_cast<size_t>(c.sounds))
        << int{c.a->type} << "-" << int{c.b->type};
    if (c.sounds) {
      EXPECT_EQ(Heard[0].sound, 17);
    }
  }
  // The sound is linked in the ship's segment, whichever object moved:
  // heard as a sound at that point in segment 1, not in the prop's 3.
  Viewer_object = ship;
  // Only the position changes; the ship remains linked in segment 1. Away from the contact point,
  // the loudness it hears can depend on the sound's segment.
  ship->pos = centre_of(0);
  fix in_segment[2];
  for (int i = 0; i < 2; i++) {
    Heard.clear();
    // Plays the same sound at the same point, once in segment 1 and once in segment 3, to get
    // reference volumes for the comparison below.
    sound_link_to_position_simple(17, i ? 3 : 1, 0, &p1, 0, F1_0);
    in_segment[i] = Heard.at(0).volume;
  }
  // If both segments sounded equally loud, the checks that follow would pass wherever the sound
  // was linked, so the test stops here.
  ASSERT_NE(in_segment[0], in_segment[1]);
  for (object* moving : {ship, &Object_table[prop]}) {
    Heard.clear();
    object_pair_collision(moving, moving == ship ? &Object_table[prop] : ship, &p1);
    ASSERT_EQ(Heard.size(), 1u);
    EXPECT_EQ(Heard[0].volume, in_segment[0]);
  }
}

// Ramming a side: texture, speed, shields and invulnerability against
// damage, the crash or force-field sound and the door hit.
TEST_F(Collide, RammingAWallByTextureSpeedShieldsAndInvulnerability) {
  // The cases pin these rules: a plain wall hurts only above a third of 128 (42.67), and then
  // costs speed / 128, so 100 costs 0.78. It costs nothing at 10 shields. A force field has no
  // such floors: it costs nine times as much at any speed tried, 9 * 20 / 128 = 1.41, even from 5
  // shields. Invulnerability stops the damage but not the sound.
  struct Case {
    const char* what;
    int texture;
    double speed;
    double shields;
    bool invulnerable;
    double damage;  // shields lost
    std::vector<int> sounds;
  } cases[] = {
      {"a gentle touch", TEX_PLAIN, 20, 50, false, 0, {}},
      {"just above a third", TEX_PLAIN, 44, 50, false, 44.0 / 128, {70}},
      {"hard", TEX_PLAIN, 100, 50, false, 100.0 / 128, {70}},
      {"hard at 10 shields", TEX_PLAIN, 100, 10, false, 0, {70}},
      {"hard, invulnerable", TEX_PLAIN, 100, 50, true, 0, {70}},
      {"into water", TEX_WATER, 100, 50, false, 0, {}},
      {"into lava (it burns by scraping)", TEX_LAVA, 100, 50, false, 0, {}},
      {"a force field", TEX_FIELD, 20, 50, false, 9 * 20.0 / 128, {40}},
      {"a force field at 5 shields", TEX_FIELD, 20, 5, false, 9 * 20.0 / 128, {40}},
      {"a force field, invulnerable", TEX_FIELD, 20, 50, true, 0, {40}},
  };
  object* ship = Local_player_object;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Segment_table[1].sides[2].texture = static_cast<int16_t>(c.texture);
    Player_records[0].shields = ship->shields = fl2f(c.shields);
    Player_records[0].flags = c.invulnerable ? PLAYER_FLAG_INVULNERABLE : 0;
    // Cleared for each case, so a spin found afterwards can only be the force field's kick from
    // this collision.
    ship->mtype.phys_info.rotvel = Zero_vector;
    Heard.clear();
    palette_effects_clear();
    const vector p = centre_of(1);
    object_wall_collision(ship, fl2f(c.speed), 1, 2, &p);
    // The tolerance covers the rounding of fixed-point arithmetic.
    EXPECT_NEAR(c.shields - f2fl(Player_records[0].shields), c.damage, 1e-3);
    EXPECT_EQ(ship->shields, Player_records[0].shields);
    EXPECT_EQ(sounds(), c.sounds);
    if (c.texture == TEX_FIELD) {
      EXPECT_EQ(Palette_effect_blue, 30) << "the blue flash (60, held to the limit)";
      EXPECT_NE(ship->mtype.phys_info.rotvel.x, 0) << "the kick";
    }
  }
  // The crash sound's volume grows from 42.67 to its full 1.0 at 62.67.
  Segment_table[1].sides[2].texture = TEX_PLAIN;
  Player_records[0].flags = 0;
  const vector p = centre_of(1);
  Viewer_object = ship;
  // The ship is the listener and sits at the contact point in the same segment, so the two crashes
  // below differ in nothing but speed.
  object_relink(0, 1);
  ship->pos = p;
  fix loud[2];
  for (int i = 0; i < 2; i++) {
    Heard.clear();
    // 52.67 lies halfway between 42.67 and 62.67, which gives half the volume; 80 is beyond the
    // range and is held at full volume. Taking the ratio cancels whatever the listener's position
    // does to both.
    object_wall_collision(ship, fl2f(i ? 80 : 52.67), 1, 2, &p);
    ASSERT_EQ(Heard.size(), 1u);
    loud[i] = Heard[0].volume;
  }
  EXPECT_NEAR(static_cast<double>(loud[0]) / loud[1], 0.5, 0.02);
  // Another ship is nobody's business here.
  Player_num = 1;
  // With Player_num at 1 the object in slot 0 is no longer the local ship, so even a hard crash
  // gives no sound. SetUp puts the number back for the next test.
  Heard.clear();
  object_wall_collision(ship, 100 * F1_0, 1, 2, &p);
  EXPECT_TRUE(Heard.empty());
}

TEST_F(Collide, TheShipOpensAPlainDoorByFlyingIntoIt) {
  minebuild::add_door(1, 5, WALL_TYPE_DOOR);
  const vector p = centre_of(1);
  // At a speed of 10, far below the 42.67 where a crash begins, the door still opens: touching it
  // is enough.
  object_wall_collision(Local_player_object, 10 * F1_0, 1, 5, &p);
  EXPECT_EQ(Wall_table[Segment_table[1].sides[5].wall].state, WALL_STATE_OPENING);
  // The door has two walls, one for each side of the opening, but takes a single entry among the
  // moving doors.
  EXPECT_EQ(Num_moving_doors, 1);
  // A locked door stays shut.
  minebuild::add_door(2, 5, WALL_TYPE_DOOR, WALL_FLAG_DOOR_LOCKED);
  object_wall_collision(Local_player_object, 10 * F1_0, 2, 5, &p);
  EXPECT_EQ(Wall_table[Segment_table[2].sides[5].wall].state, WALL_STATE_CLOSED);
}

TEST_F(Collide, RobotsOpenTheDoorsTheirKindMayOpen) {
  // Types 4 and 5 get their role from these flags. Type 7 gets none, so in its case the type
  // number alone must open the door.
  Robot_info[4].companion = 1;
  Robot_info[5].thief = 1;
  // A lock stops every robot tried. A key door opens only for the thief and the guide, and only
  // while the player holds that key; a fleeing robot fails there even then. The thief must also be
  // sniping, and the guide must be returning or under the order tested at the end.
  struct Case {
    const char* what;
    uint8_t id, behavior;
    uint8_t door_flags, keys;
    int player_keys;
    int guide_mode;
    bool opens;
  } cases[] = {
      {"a plain robot", 0, 129, 0, WALL_KEY_NONE, 0, 0, false},
      {"the door-opening type", 7, 129, 0, WALL_KEY_NONE, 0, 0, true},
      {"a fleeing robot", 0, AI_BEHAVIOR_FLEE, 0, WALL_KEY_NONE, 0, 0, true},
      {"a sniper", 0, AI_BEHAVIOR_SNIPE, 0, WALL_KEY_NONE, 0, 0, true},
      {"a fleeing robot at a locked door", 0, AI_BEHAVIOR_FLEE, WALL_FLAG_DOOR_LOCKED,
       WALL_KEY_NONE, 0, 0, false},
      {"a fleeing robot at a key door", 0, AI_BEHAVIOR_FLEE, 0, WALL_KEY_BLUE, PLAYER_FLAG_BLUE_KEY,
       0, false},
      {"the thief, the player holding the key", 5, AI_BEHAVIOR_SNIPE, 0, WALL_KEY_BLUE,
       PLAYER_FLAG_BLUE_KEY, 0, true},
      {"the thief without the key", 5, AI_BEHAVIOR_SNIPE, 0, WALL_KEY_RED, PLAYER_FLAG_BLUE_KEY, 0,
       false},
      {"a robot of the thief's kind that does not snipe", 5, 129, 0, WALL_KEY_BLUE,
       PLAYER_FLAG_BLUE_KEY, 0, false},
      {"the guide returning, key held", 4, 129, 0, WALL_KEY_RED, PLAYER_FLAG_RED_KEY,
       AI_MODE_GUIDE_RETURN, true},
      {"the guide elsewhere", 4, 129, 0, WALL_KEY_RED, PLAYER_FLAG_RED_KEY, 0, false},
      {"the guide returning, locked", 4, 129, WALL_FLAG_DOOR_LOCKED, WALL_KEY_NONE, 0,
       AI_MODE_GUIDE_RETURN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Walls are counted from zero again, so the door added next is walls 0 and 1 in each case. The
    // sides' links are cleared too, or they would still name walls of the previous case.
    Num_walls = 0;
    Num_moving_doors = 0;
    for (segment& s : Segment_table) s.sides[5].wall = -1;
    minebuild::add_door(1, 5, WALL_TYPE_DOOR, c.door_flags);
    // The key is written on both walls of the door, so it is the same door from either side.
    for (int w = 0; w < 2; w++) Wall_table[w].keys = c.keys;
    Player_records[0].flags = c.player_keys;
    object* r = robot(c.id, c.behavior);
    // Set after the robot exists, since its state is found by its object number. It is written for
    // every case, so no mode is left over from a robot that had the slot before.
    Robot_ai_state[object_number(r)].mode = c.guide_mode;
    const vector p = centre_of(1);
    object_wall_collision(r, 50 * F1_0, 1, 5, &p);
    EXPECT_EQ(Wall_table[0].state == WALL_STATE_OPENING, c.opens);
    object_delete(object_number(r));
  }
  // The guide opens when ordered to keep away, too.
  Num_walls = 0;
  Num_moving_doors = 0;
  minebuild::add_door(1, 5, WALL_TYPE_DOOR);
  for (int w = 0; w < 2; w++) Wall_table[w].keys = WALL_KEY_GOLD;
  Player_records[0].flags = PLAYER_FLAG_GOLD_KEY;
  Escort_ordered_goal = 13;
  object* guide = robot(4);
  // Not the returning mode, so only the order can be what opens the door.
  Robot_ai_state[object_number(guide)].mode = 0;
  const vector p = centre_of(1);
  // The speed is zero: for a robot, too, the contact counts and not its force.
  object_wall_collision(guide, 0, 1, 5, &p);
  EXPECT_EQ(Wall_table[0].state, WALL_STATE_OPENING);
}

TEST_F(Collide, BurningAndWetWallsActThroughScraping) {
  object* ship = Local_player_object;
  Segment_table[1].sides[2].texture = TEX_LAVA;
  Segment_table[1].sides[0].texture = TEX_WATER;
  const vector p = centre_of(1);
  // Lava: 8.0 a second for 0.1 s, a red flash, a shake, the hiss, a push
  // off the wall (its normal is -x).
  object_wall_scrape(ship, 1, 2, &p);
  EXPECT_NEAR(50 - f2fl(Player_records[0].shields), 0.8, 1e-3);
  // The flash is four times the damage, cut to a whole number: 4 * 0.8 = 3.2 gives 3.
  EXPECT_EQ(Palette_effect_red, f2i(4 * fl2f(0.8)));
  EXPECT_NE(ship->mtype.phys_info.rotvel.x, 0);
  EXPECT_NE(ship->mtype.phys_info.rotvel.z, 0);
  EXPECT_EQ(sounds(), std::vector<int>({151}));
  // The push is about 2.0, with room for variation on both sides.
  EXPECT_LT(f2fl(ship->mtype.phys_info.velocity.x), -1.5);
  EXPECT_GT(f2fl(ship->mtype.phys_info.velocity.x), -2.5);
  // The hiss at most four times a second.
  GameTime += F1_0 / 8;
  // An eighth of a second after the hiss: the lava acts again, but the list of sounds must not
  // grow.
  object_wall_scrape(ship, 1, 2, &p);
  EXPECT_EQ(Heard.size(), 1u);
  GameTime += F1_0 / 4;
  // Now 0.375 s have passed since the first hiss, beyond the quarter-second limit, so the water
  // side is heard with its own sound.
  object_wall_scrape(ship, 1, 0, &p);
  EXPECT_EQ(sounds(), std::vector<int>({151, 152}));
  // At the easiest level lava burns half as much.
  Skill_level = 0;
  const fix before = Player_records[0].shields;
  // Called directly, without the scrape around it. The result tells the kind of wall: 1 for
  // burning, 2 for water, 0 for neither.
  EXPECT_EQ(volatile_wall_effects(ship, 1, 2), 1);
  EXPECT_NEAR(f2fl(before - Player_records[0].shields), 0.4, 1e-3);
  EXPECT_EQ(volatile_wall_effects(ship, 1, 0), 2);
  EXPECT_EQ(volatile_wall_effects(ship, 1, 1), 0);
  // A robot is neither hurt nor shaken, but the kind is told.
  object* r = robot(0);
  EXPECT_EQ(volatile_wall_effects(r, 1, 2), 1);
  EXPECT_EQ(r->mtype.phys_info.rotvel.x, 0);
}

TEST_F(Collide, TextureNumbersOutsideTheTableHaveNoEffect) {
  // Base and overlay texture numbers beyond NumTextures (and the 14 bits)
  // read as ordinary sides.
  Texture_info[NumTextures].flags = TEXTURE_FORCE_FIELD;
  // The entry just past the last valid one is made as harmful as possible, so reading it by
  // mistake would show as force-field damage and sound.
  Texture_info[NumTextures].damage = 50 * F1_0;
  side& s = Segment_table[1].sides[2];
  s.texture = static_cast<int16_t>(NumTextures);
  // Sets the two top bits above the 14-bit number: with ten textures this is 0xc00a, whose number
  // part is 10, the first one outside the table.
  s.overlay = static_cast<uint16_t>(0xc000 | NumTextures);
  const vector p = centre_of(1);
  EXPECT_EQ(volatile_wall_effects(Local_player_object, 1, 2), 0);
  object_wall_collision(Local_player_object, 100 * F1_0, 1, 2, &p);
  // The crash is that of a plain wall at speed 100, 0.78 shields and sound 70, not the force
  // field's nine times as much.
  EXPECT_NEAR(50 - f2fl(Player_records[0].shields), 100.0 / 128, 1e-3);
  EXPECT_EQ(sounds(), std::vector<int>({70}));
  // Nor does a blast burst an overlay outside the table.
  Texture_info[NumTextures].effect_clip = -1;
  // Were the entry used, the overlay would have a destroyed texture to change into; the unchanged
  // overlay below shows that it was not.
  Texture_info[NumTextures].destroyed_texture = TEX_PLAIN;
  EXPECT_EQ(blast_wall_texture(&Segment_table[1], 2, &p, Local_player_object, 1), 0);
  EXPECT_EQ(s.overlay, 0xc000 | NumTextures);
  Texture_info[NumTextures] = texture_info{};
  // A negative base number must be caught as well. The overlay still holds its number outside the
  // table.
  s.texture = -1;
  EXPECT_EQ(volatile_wall_effects(Local_player_object, 1, 2), 0);
}

TEST_F(Collide, ObjectsOfKindsThatCannotMeetWallsAreFatal) {
  const vector p = centre_of(1);
  for (uint8_t type : {OBJECT_TYPE_FIREBALL, OBJECT_TYPE_HOSTAGE, OBJECT_TYPE_CAMERA,
                       OBJECT_TYPE_POWERUP, OBJECT_TYPE_GHOST}) {
    // A bare object outside the object table is enough, because these kinds are expected to return
    // without doing anything. Reaching the end of the loop is the check.
    object o{};
    o.type = type;
    object_wall_collision(&o, F1_0, 1, 2, &p);
  }
  // The statement runs in a child process, so the exit does not end the test program. The message
  // is matched against stderr only, hence the redirection inside the child.
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        object o{};
        o.type = OBJECT_TYPE_NONE;
        object_wall_collision(&o, F1_0, 1, 2, &p);
      },
      testing::ExitedWithCode(1), "A object of type NONE hit a wall!");
  // The bare numbers are wrapped in uint8_t because a braced list in a range-for needs elements of
  // one type. The value 200 shows that an arbitrary byte ends the same way as a named kind.
  for (uint8_t type : {OBJECT_TYPE_WALL, OBJECT_TYPE_REACTOR, uint8_t{10}, OBJECT_TYPE_PROP,
                       OBJECT_TYPE_LIGHT, uint8_t{200}})
    EXPECT_EXIT(
        {
          kvx_test::stdout_to_stderr();
          object o{};
          o.type = type;
          object_wall_collision(&o, F1_0, 1, 2, &p);
        },
        testing::ExitedWithCode(1), "Unhandled object type hit wall in collide");
}

}  // namespace
