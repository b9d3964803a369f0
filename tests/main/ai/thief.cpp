// The thief: the steal order under scripted random numbers, the loot ring
// and its wrap, retreat and wait by skill, its modes, the loot dropped at
// its death, and its re-creation on secret levels.
#include "main/ai/thief.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ai_fixture.h"
#include "main/assets/text.h"
#include "main/game/paleffect.h"
#include "main/mine/wall_fixture.h"
#include "main/weapons/damage.h"
#include "main/weapons/powerup.h"
#include "main/weapons/select.h"

namespace {

using aifix::Harness;

// Each test gets a thief and a ship in a straight corridor, with the random numbers handed in by
// script, so that a theft comes out the same on each run. The thief's loot ring, its index and the
// selected weapons are globals, and they are put back to a known state here and in
// thief_in_corridor.
class Thief : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    hud_messages_clear();
    // Kept because a test may switch to a secret level, and the teardown restores it even when an
    // ASSERT leaves that test early.
    saved_level_ = Current_level;
    Current_level = 1;
    Primary_weapon_selected = 0;
    Secondary_weapon_selected = 0;
    // A time left over from another test could otherwise come due in thief_frame and refill the
    // ring in the middle of this one.
    Thief_reappear_time = THIEF_NEVER;
  }
  void TearDown() override {
    Current_level = saved_level_;
    Primary_weapon_selected = Secondary_weapon_selected = 0;
    Harness::TearDown();
  }
  // A thief closing in, in a corridor with the ship at its far end.
  object* thief_in_corridor(int length = 6) {
    // The segments run from 0 to length - 1. With the default of 6 the ship sits in segment 5 and
    // the thief in segment 0.
    mine(minebuild::corridor(length), length - 1);
    object* t = robot(aifix::KIT_THIEF, 0, centre(0));
    ai(t).mode = AI_MODE_THIEF_APPROACH;
    // The reset sets the index to 0 but also stocks the ring with shields and energy, so the
    // emptying has to come after it.
    thief_reset_level();
    for (uint8_t& item : Thief_loot) item = THIEF_LOOT_EMPTY;
    return t;
  }
  static player& me() { return Player_records[0]; }
  static void script(const std::vector<int>& values) {
    // Static, so that the pointer given to rand_script still points at live numbers after this
    // function has returned.
    static std::vector<int> held;
    held = values;
    rand_script(held.data(), static_cast<int>(held.size()));
  }
  // The thief's latest message (the weapon selected after a theft may
  // follow it), else the latest of all.
  static std::string last_message() {
    const std::vector<std::string> all = wallfix::hud_messages();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->find("THIEF:") != std::string::npos) return *it;
    return all.empty() ? "" : all.back();
  }
  int saved_level_ = 0;
};

// One row of the steal table. What `give` sets comes on top of the plain laser that the loop hands
// out first.
struct steal_case {
  const char* name;
  std::function<void(player&)> give;
  std::vector<int> randoms;  // for the one theft
  int loot;                  // the powerup in the ring's entry, 255 none
  const char* message;       // the end of the HUD line
};

TEST_F(Thief, StealOrderUnderScriptedRandoms) {
  // A number of 0 passes the half chance of a theft and 0x7fff fails it. In the second row 0x7fff
  // spares the invulnerability and the 0 after it takes the quad lasers.
  const std::vector<steal_case> cases = {
      {"invulnerability first",
       [](player& p) { p.flags |= PLAYER_FLAG_INVULNERABLE | PLAYER_FLAG_CLOAKED; },
       {0},
       25,
       "Invulnerability stolen!"},
      {"then quad lasers while the laser is selected",
       [](player& p) { p.flags |= PLAYER_FLAG_INVULNERABLE | PLAYER_FLAG_QUAD_LASERS; },
       {0x7fff, 0},
       12,
       "Quad lasers stolen!"},
      {"the selected primary, tried twice",
       [](player& p) {
         p.primary_weapon_flags |= 1 << 1;
         p.primary_ammo[1] = 500;
         // With the Vulcan selected, the first number fails its first try and the second number
         // wins the repeat.
         Primary_weapon_selected = 1;
       },
       {0x7fff, 0},
       13,
       "Vulcan Cannon stolen!"},
      {"the selected secondary",
       [](player& p) {
         p.secondary_weapon_flags |= 1;
         p.secondary_ammo[0] = 2;
       },
       {0},
       10,
       "Concussion Missile stolen!"},
      {"the flag items in their order: cloak before the headlight",
       [](player& p) { p.flags |= PLAYER_FLAG_HEADLIGHT | PLAYER_FLAG_CLOAKED; },
       {0},
       23,
       "Cloak stolen!"},
      {"the headlight goes out with it",
       [](player& p) { p.flags |= PLAYER_FLAG_HEADLIGHT | PLAYER_FLAG_HEADLIGHT_ON; },
       {0},
       37,
       "Headlight stolen!"},
      {"the full map last of the flags",
       [](player& p) {
         p.flags |= PLAYER_FLAG_MAP_ALL;
         // This weapon is here to be passed over: the map comes before the slots, so the ring gets
         // 33 and not the weapon's powerup.
         p.secondary_weapon_flags |= 1 << 4;
         p.secondary_ammo[4] = 1;
       },
       {0},
       33,
       "Full map stolen!"},
      {"then the slots from 9 down, primary before secondary",
       [](player& p) {
         // Slots 4 and 3 both hold one missile. Counting down from 9 reaches slot 4 first, so the
         // 21 expected is the powerup of slot 4.
         p.secondary_weapon_flags |= 1 << 4 | 1 << 3;
         p.secondary_ammo[4] = 1;
         p.secondary_ammo[3] = 1;
       },
       {0},
       21,
       "stolen!"},
      {"a proximity bomb three times in four is left",
       [](player& p) {
         p.secondary_weapon_flags |= 1 << 2;
         p.secondary_ammo[2] = 4;
         // The numbers work in pairs. The first 0 passes the half chance but 0x7fff leaves the
         // bomb; the next 0 passes again and 0x1000, inside the lowest quarter (up to 0x2000),
         // takes it. The player loses one bomb, yet the ring entry stays empty.
         Secondary_weapon_selected = 2;
       },
       {0, 0x7fff, 0, 0x1000},
       255,
       "Proximity Bomb stolen!"},
      {"a laser level goes as a laser powerup",
       [](player& p) {
         p.laser_level = 2;
         p.primary_ammo[0] = 1;
       },
       {0},
       POWERUP_LASER,
       "Laser Cannon level decreased!"},
      {"a super laser level as a super laser",
       [](player& p) {
         // Level 4 gives a super laser powerup where level 2 gave a plain one; in both rows the
         // player drops by a single level.
         p.laser_level = 4;
         p.primary_ammo[0] = 1;
       },
       {0},
       POWERUP_SUPER_LASER,
       "Laser Cannon level decreased!"},
  };
  for (const steal_case& c : cases) {
    SCOPED_TRACE(c.name);
    object* t = thief_in_corridor();
    hud_messages_clear();
    me().primary_weapon_flags = 1;  // the laser
    c.give(me());
    // Copied after `give`, so that the checks below measure the loss against what this row handed
    // out.
    const player before = me();
    // Starting at 3 shows that the entry at the index is the one written and that the index moves
    // on afterwards, to 4.
    Thief_loot_index = 3;
    std::vector<int> randoms = c.randoms;
    randoms.push_back(0);  // no second step of the index
    script(randoms);
    EXPECT_EQ(thief_steal_and_advance(t, 0), 1);
    EXPECT_EQ(Thief_loot[3], c.loot);
    EXPECT_EQ(Thief_loot_index, 4);
    const std::string m = last_message();
    EXPECT_NE(m.find("THIEF:"), std::string::npos) << m;
    // The comparison covers the tail of the line, so the wording between the "THIEF:" prefix and
    // the item is left free.
    EXPECT_EQ(m.substr(m.size() - std::string(c.message).size()), c.message) << m;
    if (c.loot == 37) {
      // Both bits have to go: the light must not stay on without the headlight that feeds it.
      EXPECT_EQ(me().flags & (PLAYER_FLAG_HEADLIGHT | PLAYER_FLAG_HEADLIGHT_ON), 0u);
    }
    if (c.loot == 13) {
      EXPECT_EQ(me().primary_weapon_flags & (1 << 1), 0);
    }
    if (c.loot == 255) {
      EXPECT_EQ(me().secondary_ammo[2], before.secondary_ammo[2] - 1);
    }
    if (c.loot == POWERUP_LASER || c.loot == POWERUP_SUPER_LASER) {
      EXPECT_EQ(me().laser_level, before.laser_level - 1);
    }
    // Leftovers must not reach the next row. The first row, for one, loses its invulnerability but
    // still holds the cloak.
    me() = player{};
    Primary_weapon_selected = Secondary_weapon_selected = 0;
  }
}

TEST_F(Thief, NothingIsTakenWithoutLuckTheLastLaserLevelOrOutsideTheApproach) {
  object* t = thief_in_corridor();
  me().primary_weapon_flags = 1;
  me().primary_ammo[0] = 1;  // even with the laser's entry filled
  // Level 0 is the last laser level and cannot be stolen, and the player has nothing else, so the
  // result does not hang on the random numbers.
  me().laser_level = 0;
  EXPECT_EQ(thief_steal_and_advance(t, 0), 0);
  // Every try fails its half chance.
  me().flags = PLAYER_FLAG_INVULNERABLE;
  std::vector<int> no(40, 0x7fff);
  script(no);
  EXPECT_EQ(thief_steal_and_advance(t, 0), 0);
  // A failed attempt leaves the index where it was; the ring moves on after a successful theft.
  EXPECT_EQ(Thief_loot_index, 0);
  EXPECT_TRUE(me().flags & PLAYER_FLAG_INVULNERABLE);
  // Only while closing in.
  ai(t).mode = AI_MODE_THIEF_RETREAT;
  // Zeros would pass the chances, so the refusal can come from the mode alone.
  script({0, 0, 0});
  EXPECT_EQ(thief_steal_and_advance(t, 0), 0);
  EXPECT_TRUE(me().flags & PLAYER_FLAG_INVULNERABLE);
  // Nor while it dies.
  ai(t).mode = AI_MODE_THIEF_APPROACH;
  // The mode went back to approach first, which leaves dying as the one reason for the refusal.
  robot_begin_dying(t);
  EXPECT_EQ(thief_steal_from_player(t, 0), 0);
  EXPECT_TRUE(me().flags & PLAYER_FLAG_INVULNERABLE);
}

TEST_F(Thief, TheRingWrapsAndNowAndThenPassesAnEntryOver) {
  object* t = thief_in_corridor();
  me().secondary_weapon_flags = 1;
  me().secondary_ammo[0] = 20;
  // The last of the ten entries: the theft fills entry 9 and the step after it wraps to 0.
  Thief_loot_index = 9;
  script({0, 0});
  ASSERT_EQ(thief_steal_and_advance(t, 0), 1);
  EXPECT_EQ(Thief_loot[9], 10);
  EXPECT_EQ(Thief_loot_index, 0);
  // A second step: entry 1 keeps what it held.
  Thief_loot[1] = POWERUP_ENERGY;
  script({0, 20001});
  ASSERT_EQ(thief_steal_and_advance(t, 0), 1);
  EXPECT_EQ(Thief_loot[0], 10);
  EXPECT_EQ(Thief_loot[1], POWERUP_ENERGY);
  // The theft wrote entry 0, the normal step led to 1, and 20001 in the second draw added another
  // step to 2.
  EXPECT_EQ(Thief_loot_index, 2);
  // Past the end, the oldest entry is written again.
  Thief_loot_index = 8;
  script({0, 20001, 0, 0});
  thief_steal_and_advance(t, 0);
  // From 8 the first step gives 9 and the extra one wraps to 0, so entry 9 is skipped. The next
  // theft then overwrites entry 0, which already held loot.
  EXPECT_EQ(Thief_loot_index, 0);
  thief_steal_and_advance(t, 0);
  EXPECT_EQ(Thief_loot_index, 1);
  // Four thefts of one missile each: 20 - 4 = 16.
  EXPECT_EQ(me().secondary_ammo[0], 16);
}

TEST_F(Thief, ATouchTakesUpToFourItemsThenItRunsForHalfItsWait) {
  object* t = thief_in_corridor();
  me().flags = PLAYER_FLAG_INVULNERABLE | PLAYER_FLAG_CLOAKED | PLAYER_FLAG_AFTERBURNER |
               PLAYER_FLAG_CONVERTER | PLAYER_FLAG_HEADLIGHT;
  // Each theft: the take (0), no second index step (0), then the chance of
  // another (below 11000).
  script({0, 0, 100, 0, 0, 100, 0, 0, 100, 0, 0});
  // The script ends after the fourth theft without a draw for another, since four is the limit.
  // The headlight, fifth in line, is kept.
  EXPECT_EQ(thief_steal_from_player(t, 0), 4);
  EXPECT_EQ(me().flags, PLAYER_FLAG_HEADLIGHT);
  EXPECT_EQ(Thief_loot_index, 4);
  EXPECT_EQ(ai(t).mode, AI_MODE_THIEF_RETREAT);
  EXPECT_EQ(ai(t).action_timer, Thief_wait_by_skill[aifix::SKILL] / 2);
  EXPECT_GT(t->ctype.ai_info.path_length, 0);
  EXPECT_NE(Palette_effect_red, 0);
  // One item, then no luck for a second.
  ai(t).mode = AI_MODE_THIEF_APPROACH;
  // 11000 is the lowest number that refuses a second item, as the draw has to be below it.
  script({0, 0, 11000});
  EXPECT_EQ(thief_steal_from_player(t, 0), 1);
  EXPECT_EQ(me().flags, 0u);
}

TEST_F(Thief, RetreatAndWaitLastBySkill) {
  // Skill, then retreat and wait in seconds. The retreat is half the wait: 30 / 2 = 15 at skill 0.
  for (auto [skill, retreat, wait] :
       std::vector<std::tuple<int, int, int>>{{0, 15, 30}, {2, 10, 20}, {4, 5, 10}}) {
    SCOPED_TRACE(skill);
    object* t = thief_in_corridor(12);
    Skill_level = skill;
    me().flags = PLAYER_FLAG_CLOAKED;
    script({0, 0, 11000});
    ASSERT_EQ(thief_steal_from_player(t, 0), 1);
    EXPECT_EQ(ai(t).action_timer, retreat * F1_0);
    // The retreat runs out: it waits.
    ai(t).action_timer = -1;
    const vector away{0, 0, F1_0};
    thief_frame(t, 200 * F1_0, 0, &away);
    EXPECT_EQ(ai(t).mode, AI_MODE_THIEF_WAIT);
    EXPECT_EQ(ai(t).action_timer, wait * F1_0);
  }
}

TEST_F(Thief, ModesByWhatTheThiefSees) {
  object* t = thief_in_corridor(12);
  robot_ai_state& s = ai(t);
  // This direction is opposite to the ship's forward vector set below, which means the player is
  // looking at the thief. Distance and visibility are passed in by hand: 0 is unseen, 1 seen and 2
  // seen face on.
  vector to_player{0, 0, -F1_0};
  // Closing in, seen face on from 80 away: it runs.
  Local_player_object->orient.forward = {0, 0, F1_0};
  // With time left on the timer, the change of mode must come from being seen.
  s.action_timer = F1_0;
  thief_frame(t, 80 * F1_0, 2, &to_player);
  EXPECT_EQ(s.mode, AI_MODE_THIEF_RETREAT);
  EXPECT_EQ(s.action_timer, Thief_wait_by_skill[aifix::SKILL] / 2);
  // From 50 away it keeps closing in.
  s.mode = AI_MODE_THIEF_APPROACH;
  s.action_timer = F1_0;
  thief_frame(t, 50 * F1_0, 2, &to_player);
  EXPECT_EQ(s.mode, AI_MODE_THIEF_APPROACH);
  // Hit while closing in: one time in four it keeps on.
  s.alert_level = AI_ALERT_PLAYER_HIT;
  // 0x2000 is a quarter of 0x8000 and the highest number that keeps the thief coming; 0x2001 below
  // sends it away.
  script({0x2000});
  thief_frame(t, 200 * F1_0, 0, &to_player);
  EXPECT_EQ(s.mode, AI_MODE_THIEF_APPROACH);
  // The hit is used up by the frame that answers it, so it has to be set again for the second
  // draw.
  EXPECT_EQ(s.alert_level, 0);
  s.alert_level = AI_ALERT_PLAYER_HIT;
  script({0x2001});
  thief_frame(t, 200 * F1_0, 0, &to_player);
  EXPECT_EQ(s.mode, AI_MODE_THIEF_RETREAT);
  // Far away with time left: nothing at all.
  s.mode = AI_MODE_THIEF_WAIT;
  s.action_timer = F1_0;
  // The far frame must leave this alert untouched, because the next frame, at 200, relies on it to
  // send the thief after the player.
  s.alert_level = AI_ALERT_PLAYER_HIT;
  thief_frame(t, 600 * F1_0, 0, &to_player);
  EXPECT_EQ(s.mode, AI_MODE_THIEF_WAIT);
  // Waiting: hit, it comes for the player.
  thief_frame(t, 200 * F1_0, 0, &to_player);
  EXPECT_EQ(s.mode, AI_MODE_THIEF_APPROACH);
  EXPECT_EQ(s.action_timer, 5 * F1_0);
  // Waiting and seen: away.
  s.mode = AI_MODE_THIEF_WAIT;
  // A plain sighting of 1 is enough while waiting, even from 200 away.
  thief_frame(t, 200 * F1_0, 1, &to_player);
  EXPECT_EQ(s.mode, AI_MODE_THIEF_RETREAT);
  // The wait over and the player close along the corridor: it comes.
  s.mode = AI_MODE_THIEF_WAIT;
  s.action_timer = -1;
  thief_frame(t, 200 * F1_0, 0, &to_player);
  EXPECT_EQ(s.mode, AI_MODE_THIEF_APPROACH);
  // Coming out of a finished wait gives ten seconds of approach, against five when a hit cut the
  // wait short.
  EXPECT_EQ(s.action_timer, 10 * F1_0);
  // A mode of another robot's is put right.
  s.mode = AI_MODE_CHASE;
  const std::string log = logged([&] { thief_frame(t, 200 * F1_0, 0, &to_player); });
  EXPECT_NE(log.find("Thief mode (broken) = 3"), std::string::npos);
  EXPECT_EQ(s.mode, AI_MODE_THIEF_APPROACH);
  // The repaired mode gets just one second on its timer.
  EXPECT_EQ(s.action_timer, F1_0);
}

TEST_F(Thief, AThiefKilledBeforeStealingDropsThreeShieldsAndThreeEnergy) {
  object* t = thief_in_corridor();
  // Called again because thief_in_corridor emptied the ring after its own reset.
  thief_reset_level();
  EXPECT_EQ(Thief_loot_index, 0);
  // 2 is the shield boost, 1 is energy and 255 marks an empty entry. Six of the ten entries are
  // stocked, in turn.
  const std::vector<int> expected = {2, 1, 2, 1, 2, 1, 255, 255, 255, 255};
  EXPECT_EQ(std::vector<int>(Thief_loot, Thief_loot + THIEF_LOOT_SIZE), expected);
  const std::string log = logged([&] { thief_drop_items(t); });
  EXPECT_NE(log.find("Dropping thief items!"), std::string::npos);
  int shields = 0, energy = 0;
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.type != OBJECT_TYPE_POWERUP) continue;
    if (o.id == POWERUP_SHIELD_BOOST) shields++;
    if (o.id == POWERUP_ENERGY) energy++;
  }
  EXPECT_EQ(shields, 3);
  EXPECT_EQ(energy, 3);
  // Dropping also empties the ring, so the same loot cannot be dropped twice.
  for (uint8_t item : Thief_loot) EXPECT_EQ(item, THIEF_LOOT_EMPTY);
  // In a multiplayer game it starts empty.
  Game_mode_flags = GAME_MODE_MULTI;
  thief_reset_level();
  Game_mode_flags = 0;
  for (uint8_t item : Thief_loot) EXPECT_EQ(item, THIEF_LOOT_EMPTY);
}

TEST_F(Thief, ARestoredRingFillsItsFirstFreeEntryNext) {
  for (uint8_t& item : Thief_loot) item = THIEF_LOOT_EMPTY;
  Thief_loot[0] = Thief_loot[1] = Thief_loot[2] = POWERUP_ENERGY;
  // Leaves a gap at 3 and 4. The search must stop at the first gap, 3, and not go on to 6 after
  // the last used entry.
  Thief_loot[5] = POWERUP_SHIELD_BOOST;
  Thief_loot_index = 0;
  thief_loot_restored();
  EXPECT_EQ(Thief_loot_index, 3);
  for (uint8_t& item : Thief_loot) item = POWERUP_ENERGY;
  // Starts away from 0 to prove that a full ring really sets the index back to its beginning.
  Thief_loot_index = 7;
  thief_loot_restored();
  EXPECT_EQ(Thief_loot_index, 0);
}

TEST_F(Thief, OnASecretLevelADeadThiefComesBackTwentyToElevenSegmentsAway) {
  object* t = thief_in_corridor(40);
  place_ship(39, centre(39));
  // The death roll lasts two seconds, and the thief's return is checked to come later than that.
  Robot_info[aifix::KIT_THIEF].death_roll = 2;
  // A negative level number is a secret level, where a dead thief is replaced.
  Current_level = -1;
  robot_begin_dying(t);
  const fix start = GameTime;
  int fresh = -1;
  // The frame limit ends the loop when no new thief appears; `fresh` is then still -1 and the
  // ASSERT below stops the test before it is used as an index.
  for (int i = 0; i < 4 * 30 && fresh == -1; i++) {
    GameTime += aifix::FRAME_TIME;
    robot_dying_frame(t);
    for (int n = 0; n <= Highest_object_index; n++)
      if (n != object_number(t) && Object_table[n].type == OBJECT_TYPE_ROBOT) fresh = n;
  }
  ASSERT_NE(fresh, -1);
  EXPECT_GT(GameTime - start, 2 * F1_0);
  const object& again = Object_table[fresh];
  EXPECT_EQ(again.id, aifix::KIT_THIEF);
  EXPECT_EQ(again.ctype.ai_info.behavior, AI_BEHAVIOR_SNIPE);
  // In a straight corridor the difference of segment numbers is the distance, so 11 to 20 away
  // from 39 means segments 28 down to 19.
  const int away = 39 - again.segnum;
  EXPECT_GE(away, 11);
  EXPECT_LE(away, 20);
  EXPECT_EQ(Thief_reappear_time, GameTime + 10 * F1_0);
  // Its loot is reset ten seconds on, once.
  for (uint8_t& item : Thief_loot) item = THIEF_LOOT_EMPTY;
  // Half a second past the due time, so that the next frame finds it expired.
  GameTime += 10 * F1_0 + F1_0 / 2;
  const vector dir{0, 0, F1_0};
  thief_frame(&Object_table[fresh], 300 * F1_0, 0, &dir);
  EXPECT_EQ(Thief_loot[0], POWERUP_SHIELD_BOOST);
  // Setting the time back to never is what keeps the refill from happening a second time.
  EXPECT_EQ(Thief_reappear_time, THIEF_NEVER);
}

TEST_F(Thief, ReactorSegmentsAreAvoidedAndAShortMineFallsBackToAnySegment) {
  thief_in_corridor(30);
  place_ship(0, centre(0));
  // With the ship in segment 0, this leaves segment 11 as the one ordinary segment between 11 and
  // 20 away.
  for (int s = 12; s < 30; s++) Segment_extras[s].special = SEGMENT_SPECIAL_REACTOR;
  for (int trial = 0; trial < 5; trial++) {
    const int s = thief_recreate_segment();
    EXPECT_NE(Segment_extras[s].special, SEGMENT_SPECIAL_REACTOR) << s;
  }
  for (int s = 12; s < 30; s++) Segment_extras[s].special = SEGMENT_SPECIAL_NONE;
  // The farthest segment is now only 4 from the ship, so no distance from 11 to 20 can be met and
  // the fallback has to answer.
  thief_in_corridor(5);
  std::string log;
  int s = -1;
  log = logged([&] { s = thief_recreate_segment(); });
  EXPECT_NE(log.find("Warning: Unable to find a connected segment for thief recreation."),
            std::string::npos);
  EXPECT_GE(s, 0);
  EXPECT_LE(s, Highest_segment_index);
  // On an ordinary level a dead thief stays dead.
  object* t = thief_in_corridor(30);
  Robot_info[aifix::KIT_THIEF].death_roll = 2;
  robot_begin_dying(t);
  // As many frames as the secret level test allows for a return, so a replacement would have had
  // time to show up.
  for (int i = 0; i < 4 * 30; i++) {
    GameTime += aifix::FRAME_TIME;
    robot_dying_frame(t);
  }
  int robots = 0;
  for (int n = 0; n <= Highest_object_index; n++)
    robots += Object_table[n].type == OBJECT_TYPE_ROBOT;
  // The one robot counted is the dead thief's own object; a replacement would make it two.
  EXPECT_EQ(robots, 1);
}

}  // namespace
