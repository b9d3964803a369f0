// Cheats typed as keys: every code's effect, message and penalty, the
// multiplayer rules, the reset, the scramble and the warp answer.
#include "main/game/cheats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "main/ai/aifire.h"
#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/object.h"
#include "main/render/hud.h"
#include "main/render/render.h"
#include "main/weapons/select.h"
#include "platform/key.h"
#include "support/cfile.h"

namespace {

// The scan code that types each character.
int key_for(char c) {
  // The search starts at 1 because 0 is the answer for a character that no key types. The lowest
  // matching code wins where several keys give the same character.
  for (int k = 1; k < KEY_CODES; ++k)
    if (key_to_ascii(k) == static_cast<uint8_t>(c)) return k;
  ADD_FAILURE() << "no key types '" << c << "'";
  return 0;
}

// Sends the text one key at a time, so a code is recognised from the stream of single keys and not
// from a whole word. A character without a key fails the test and still sends key 0.
void type(const char* text) {
  for (const char* c = text; *c; ++c) cheat_keys(key_for(*c));
}

// The cheats work on global state (flags, the player's record, the object table), so SetUp gives
// each test the same start: one player object, no robots, 100 shields and energy, a score of 5000.
class Cheats : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cfile_set_hog_dir(KVX_DATA_DIR);
    game_text_load();
  }
  void SetUp() override {
    hud_messages_clear();
    cheats_reset_all();
    // Overwrites the history of typed keys, so letters left by an earlier test cannot complete a
    // code together with the first keys of this one.
    std::memset(Cheat_typed_keys, 'A', CHEAT_TYPED_KEYS);
    Game_mode_flags = 0;
    // The shield cheat's gain depends on the skill: 12 at skill 2, 27 at skill 0. The expected 112
    // in the table of codes rests on this value.
    Skill_level = 2;
    Object_table[0] = object{};
    Object_table[0].type = OBJECT_TYPE_PLAYER;
    Highest_object_index = 0;
    player& p = Player_records[Player_num];
    p = player{};
    p.energy = p.shields = 100 * F1_0;
    p.score = 5000;
    GameTime = 50 * F1_0;
  }
  void TearDown() override {
    cheats_reset_all();
    Skill_level = 0;
  }
  // The ring's `last` is the slot after the newest message. Adding HUD_MESSAGE_SLOTS before taking
  // 1 away keeps the index in range when `last` is 0: it becomes the final slot and not -1.
  static std::string last_message() {
    const hud_message_ring& r = Hud_message_ring;
    if (!r.count) return "";
    return r.slots[(r.last + HUD_MESSAGE_SLOTS - 1) % HUD_MESSAGE_SLOTS];
  }
  // Looks the record up at each call, so the effect checks in the table need no captures and read
  // the player as it is after the typing.
  static player& p() { return Player_records[Player_num]; }
};

TEST_F(Cheats, EveryCodeTypedAsKeys) {
  struct cheat_case {
    const char* word;
    std::function<bool()> effect;
    std::string message;
    bool penalty;
  };
  // An empty message means that the message is not checked, not that none may appear. The penalty
  // flag stands for both marks: Cheats_used at 1 and the score wiped from 5000 to 0.
  const cheat_case cases[] = {
      {"lameduck", [] { return p().shields == F1_0 && p().energy == F1_0; }, "Take that...cheater!",
       true},
      {"cheatsey", [] { return p().shields == F1_0; }, "Take that...cheater!", true},
      {"skywards", [] { return Cheat_render_switch_on == 1 && Render_override_mode == 1; },
       "Going up!", false},
      {"fpscount", [] { return r_framerate.value != 0; }, "", false},
      {"monsters", [] { return Cheat_monster_mode == 1; }, "Oh no, there goes Tokyo!", true},
      {"bouncers", [] { return Cheat_bouncing_weapons == 1; }, "Bouncing weapons!", true},
      {"arsenals",
       [] {
         return p().laser_level == 5 && p().energy == 200 * F1_0 &&
                (p().flags & PLAYER_FLAG_QUAD_LASERS) &&
                p().secondary_ammo[0] == Secondary_slot_max_ammo[0];
       },
       Game_text[TXT_CHEAT_ALL_WEAPONS], true},
      {"keychain", [] { return (p().flags & PLAYER_FLAG_ALL_KEYS) == PLAYER_FLAG_ALL_KEYS; },
       Game_text[TXT_CHEAT_ALL_KEYS], true},
      {"ironhide", [] { return (p().flags & PLAYER_FLAG_INVULNERABLE) != 0; },
       std::string(Game_text[TXT_INVULNERABILITY]) + " " + Game_text[TXT_ON] + "!", true},
      {"gadgetry", [] { return (p().flags & 0x3180) == 0x3180; }, "Accessories!!", true},
      {"mapmaker", [] { return (p().flags & PLAYER_FLAG_MAP_ALL) != 0; }, "Full Map!!", true},
      {"homingin", [] { return Cheat_homing_weapons == 1 && Weapon_info[5].homing == 1; },
       "Homing weapons!", true},
      {"scrapall", [] { return true; }, "0 robots toasted!", true},
      {"rabidbot", [] { return Cheat_robots_fight_robots == 1; }, "Rabid robots!", true},
      {"holdfire", [] { return Robots_may_fire == 0; }, "Robot firing OFF!", true},
      {"rapidgun", [] { return Cheat_rapid_fire == CHEAT_RAPID_FIRE_ON; }, "Rapid fire ON!", true},
      {"quintle", [] { return p().shields == 112 * F1_0; }, "", true},
  };
  for (const cheat_case& c : cases) {
    // GoogleTest runs SetUp once for the whole test, so it is called again here for each code.
    // Without it the score wiped by one penalty would fail the next case that expects 5000.
    SetUp();
    // Cleared before each case, so that a nonzero value after "fpscount" can only come from the
    // code itself.
    r_framerate.value = 0;
    // Two stray letters go first. They must cost nothing, and the code after them must still be
    // found, whether it has eight letters or seven like "quintle".
    type("xx");
    EXPECT_EQ(Cheats_used, 0);
    type(c.word);
    EXPECT_TRUE(c.effect()) << c.word;
    if (!c.message.empty()) {
      EXPECT_EQ(last_message(), c.message) << c.word;
    }
    EXPECT_EQ(Cheats_used, c.penalty ? 1 : 0) << c.word;
    EXPECT_EQ(p().score, c.penalty ? 0 : 5000) << c.word;
    cheats_reset_all();
  }
  r_framerate.value = 0;
}

TEST_F(Cheats, SecondTypingsTurnEffectsOff) {
  type("rapidgun");
  type("rapidgun");
  EXPECT_EQ(Cheat_rapid_fire, 0);
  EXPECT_EQ(last_message(), "Rapid fire OFF!");
  type("skywards");
  type("skywards");
  EXPECT_EQ(Render_override_mode, 0);
  EXPECT_EQ(last_message(), "Coming down...");
  type("holdfire");
  type("holdfire");
  // This switch has the opposite sense to the others: the first typing sets it to 0 and the second
  // brings it back to 1.
  EXPECT_EQ(Robots_may_fire, 1);
}

TEST_F(Cheats, MultiplayerKeepsThePenaltyAndRefusesTheRest) {
  Game_mode_flags = 0x20;
  type("handouts");
  // Down from 100: the penalty code works under these mode flags too.
  EXPECT_EQ(p().shields, F1_0);
  EXPECT_EQ(Cheats_used, 1);
  type("monsters");
  EXPECT_EQ(Cheat_monster_mode, 0);
  type("quintle");
  // Still 1: at this skill an accepted "quintle" would have added 12.
  EXPECT_EQ(p().shields, F1_0);
  // The first three work in every game.
  type("skywards");
  EXPECT_EQ(Cheat_render_switch_on, 1);
  // TearDown leaves the mode flags alone, so the test puts them back itself.
  Game_mode_flags = 0;
}

TEST_F(Cheats, InvulnerabilityAndHomingTwiceThenAReset) {
  uint8_t homing[CHEAT_HOMING_RECORDS];
  // Records 0, 3, 6 and so on start as homing and the rest do not. With this mix, a reset that
  // wrote one value to all records would be caught.
  for (int i = 0; i < CHEAT_HOMING_RECORDS; ++i)
    homing[i] = Weapon_info[i].homing = static_cast<uint8_t>(i % 3 == 0);
  type("ironhide");
  type("ironhide");
  EXPECT_EQ(p().flags & PLAYER_FLAG_INVULNERABLE, 0u);
  // The second typing clears the flag but leaves the time 1000 s ahead: 50 + 1000 = 1050 s.
  EXPECT_EQ(p().invulnerable_time, GameTime + 1000 * F1_0);
  EXPECT_EQ(last_message(),
            std::string(Game_text[TXT_INVULNERABILITY]) + " " + Game_text[TXT_OFF] + "!");
  type("homingin");
  // Empties the ring, so that a message from the second typing could not be mistaken for the first
  // one's.
  hud_messages_clear();
  type("homingin");
  EXPECT_EQ(last_message(), "");  // no second effect
  for (int i = 0; i < CHEAT_HOMING_RECORDS; ++i) EXPECT_EQ(Weapon_info[i].homing, 1);
  type("monsters");
  // The plain reset takes back the effects and gives each weapon record its saved homing value,
  // but keeps Cheats_used. Only cheats_reset_all below clears that mark as well.
  cheats_reset();
  for (int i = 0; i < CHEAT_HOMING_RECORDS; ++i) EXPECT_EQ(Weapon_info[i].homing, homing[i]) << i;
  EXPECT_EQ(Cheat_homing_weapons, 0);
  EXPECT_EQ(Cheat_monster_mode, 0);
  EXPECT_EQ(Cheats_used, 1);  // the game stays marked
  cheats_reset_all();
  EXPECT_EQ(Cheats_used, 0);
}

TEST_F(Cheats, ShieldsStopAtTheMaximum) {
  p().shields = 190 * F1_0;
  type("quintle");
  // 190 + 12 would be 202, so the gain is cut at 200.
  EXPECT_EQ(p().shields, 200 * F1_0);
  Skill_level = 0;
  p().shields = 100 * F1_0;
  type("quintle");
  EXPECT_EQ(p().shields, 127 * F1_0);
  // Full: the game text names the shield, and is shown, not used as a format.
  p().shields = 200 * F1_0;
  // The typings above have set the mark. It is cleared by hand to show that a code typed at full
  // shields costs nothing.
  Cheats_used = 0;
  type("quintle");
  EXPECT_EQ(last_message(), "Your Shield is already full!");
  EXPECT_EQ(Cheats_used, 0);
  const char* saved = Game_text[TXT_ALREADY_FULL];
  // Only the first "%s" is filled in with the shield's name. "%d%n" and the second "%s" must come
  // out as they stand.
  Game_text[TXT_ALREADY_FULL] = "%d%n %s, %s";
  type("quintle");
  EXPECT_EQ(last_message(), std::string("%d%n ") + Game_text[TXT_SHIELD] + ", %s");
  Game_text[TXT_ALREADY_FULL] = saved;
}

TEST_F(Cheats, TheScrambleReadsOnlyTheText) {
  // Both arrays hold "ab", a zero byte and then different letters, so equal results show that
  // reading stops at the zero. Each result is copied into a string at once, in case both calls
  // return the same buffer.
  char a[16] = "ab\0XYZXYZXYZ", b[16] = "ab\0QRSQRSQRS";
  EXPECT_EQ(std::string(cheat_text_scramble(a)), std::string(cheat_text_scramble(b)));
  EXPECT_EQ(std::strlen(cheat_text_scramble("ab")), 2u);
  EXPECT_EQ(std::strlen(cheat_text_scramble("abcdefghijk")), 8u);
  // Only the first eight characters count, so letters from the ninth on change nothing.
  EXPECT_EQ(std::string(cheat_text_scramble("abcdefgh")),
            std::string(cheat_text_scramble("abcdefghXYZ")));
  // Control bytes and bytes above 0x7f must also come out as printing characters other than the
  // space.
  for (const char* s : {"monsters", "\x01\x7f\xff\x80zz!!", "AAAAAAAA"})
    for (const char* c = cheat_text_scramble(s); *c; ++c) EXPECT_TRUE(*c >= '!' && *c <= '~') << s;
  EXPECT_GE(cheat_code_kind(cheat_text_scramble("monsters")), 0);
  EXPECT_EQ(cheat_code_kind(cheat_text_scramble("monsterz")), -1);
}

TEST_F(Cheats, TheWarpAnswer) {
  const int saved = Mission_last_level;
  Mission_last_level = 3;
  struct warp_case {
    const char* text;
    int level;
  };
  // With the last level at 3, levels 1 to 3 are accepted and 0 means refused. Blanks around the
  // number are allowed, other characters after it are not, and a number too long for an int must
  // not wrap round to a valid level.
  const warp_case cases[] = {
      {"2", 2}, {"3", 3},   {" 1 ", 1}, {"0", 0}, {"-1", 0},
      {"4", 0}, {"two", 0}, {"2x", 0},  {"", 0},  {"99999999999999999999", 0}};
  for (const warp_case& c : cases) EXPECT_EQ(cheat_warp_level(c.text), c.level) << c.text;
  Mission_last_level = saved;
}

TEST_F(Cheats, KillRobotsSparesBossesThenToastsTheBuddy) {
  const int saved_types = Num_robot_types;
  const robot_info saved[3] = {Robot_info[0], Robot_info[1], Robot_info[2]};
  Num_robot_types = 3;
  // Type 0 is a plain robot, type 1 a boss and type 2 a companion. Objects 1 to 3 take these types
  // in order, so object 2 is the boss and object 3 the companion.
  Robot_info[0].boss_flag = 0, Robot_info[0].companion = 0;
  Robot_info[1].boss_flag = 21, Robot_info[1].companion = 0;
  Robot_info[2].boss_flag = 0, Robot_info[2].companion = 1;
  for (int i = 1; i <= 3; ++i) {
    Object_table[i] = object{};
    Object_table[i].type = OBJECT_TYPE_ROBOT;
    Object_table[i].id = static_cast<uint8_t>(i - 1);
  }
  Highest_object_index = 3;
  // Comparing the masked flags with `dead` asks for both bits, and comparing them with 0 asks for
  // neither.
  constexpr uint8_t dead = OBJECT_FLAG_EXPLODING | OBJECT_FLAG_SHOULD_DIE;
  robots_kill_all();
  EXPECT_EQ(Object_table[1].flags & dead, dead);
  EXPECT_EQ(Object_table[2].flags & dead, 0);
  EXPECT_EQ(Object_table[3].flags & dead, 0);
  EXPECT_EQ(last_message(), "1 robots toasted!");
  // With the plain robot gone, the second call finds none to kill and turns to the companion.
  // While one was left, the companion was spared.
  Object_table[1].type = OBJECT_TYPE_NONE;
  robots_kill_all();
  EXPECT_EQ(Object_table[3].flags & dead, dead);
  EXPECT_EQ(last_message(), "1 robots toasted!");
  for (int i = 1; i <= 3; ++i) Object_table[i] = object{};
  Highest_object_index = 0;
  for (int i = 0; i < 3; ++i) Robot_info[i] = saved[i];
  Num_robot_types = saved_types;
}

}  // namespace
