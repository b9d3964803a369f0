// Score and points: extra lives per 50,000 crossed with their notice and
// sound, the bonus, cheats, multiplayer scoring, the points-added time, and
// the limits of the score and the lives.
#include "main/render/score.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "hud_fixture.h"
#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/game/cheats.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/render/hud.h"
#include "main/weapons/powerup.h"
#include "platform/digi.h"

namespace {

// Checks how score_add_points and score_add_bonus change the player's score, lives, HUD messages
// and sounds. The fixture puts the globals these functions work on into a known state, and a
// recording hook collects each sound number in the list below, at namespace scope so that a lambda
// without captures can reach it. A table runs one call per row and compares the results; the tests
// after it cover the notice text, a silent life and the points-added counters. State carries over
// between calls, so reset() has to come before each independent case.
std::vector<int> Sounds;

class Score : public hudfix::KitScreen {
 protected:
  void SetUp() override {
    KitScreen::SetUp();
    // Read before reset(), which overwrites this entry with LIFE_SOUND; the other way round,
    // TearDown would put the test value back for good.
    saved_sound_ = Powerup_info[POWERUP_EXTRA_LIFE].hit_sound;
    sound_set_record_hooks([](int s) { Sounds.push_back(s); }, nullptr);
    reset();
  }
  // Separate from SetUp because the table test needs a fresh state for each row, while SetUp runs
  // once per test.
  void reset() {
    Player_num = 0;
    Player_records[0] = {};
    Player_records[0].lives = 3;
    Game_mode_flags = 0;
    Cheats_used = 0;
    Score_added[0] = Score_added[1] = 0;
    Score_added_time = 0;
    hud_messages_clear();
    Powerup_info[POWERUP_EXTRA_LIFE].hit_sound = LIFE_SOUND;
    Sounds.clear();
  }
  void TearDown() override {
    sound_set_record_hooks(nullptr, nullptr);
    Powerup_info[POWERUP_EXTRA_LIFE].hit_sound = saved_sound_;
    Game_mode_flags = GAME_MODE_OVER;
    Cheats_used = 0;
    KitScreen::TearDown();
  }
  // Copies the HUD ring oldest first. The modulo wraps the index: with first at the last slot and
  // a count of 2, it reads the last slot and then slot 0.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    const hud_message_ring& r = Hud_message_ring;
    for (int i = 0; i < r.count; i++) out.emplace_back(r.slots[(r.first + i) % HUD_MESSAGE_SLOTS]);
    return out;
  }
  static constexpr int LIFE_SOUND = 83;
  int saved_sound_ = -1;
};

struct score_case {
  const char* name;
  int32_t score;
  uint8_t lives;
  int game_mode;
  int cheats;
  bool bonus;
  uint32_t points;
  int32_t score_after;
  int lives_after;
  size_t notices;  // extra-life messages
  size_t sounds;   // extra-life sounds
};

// Lives follow the multiples of 50,000 passed: 49,000 + 60,000 = 109,000 passes two, so 3 lives
// become 5, yet with one notice and one sound. A bonus gives the sound without the notice. The
// limits hold too: 1,000,000 passes 20 marks, and 250 + 20 stops at 255.
TEST_F(Score, PointsAndBonusesGiveALifePerMultipleCrossed) {
  const score_case cases[] = {
      {"a kill below the mark", 1000, 3, 0, 0, false, 400, 1400, 3, 0, 0},
      {"a kill crossing 50,000", 49900, 3, 0, 0, false, 150, 50050, 4, 1, 1},
      {"a kill landing on 100,000", 99000, 2, 0, 0, false, 1000, 100000, 3, 1, 1},
      {"a kill crossing two marks", 49000, 3, 0, 0, false, 60000, 109000, 5, 1, 1},
      {"a bonus crossing 50,000", 45000, 3, 0, 0, true, 10000, 55000, 4, 0, 1},
      {"a bonus from 0 past 150,000", 0, 3, 0, 0, true, 150001, 150001, 6, 0, 1},
      {"cheats: no points", 49900, 3, 0, 1, false, 150, 49900, 3, 0, 0},
      {"cheats: no bonus", 49900, 3, 0, 1, true, 150, 49900, 3, 0, 0},
      {"co-operative play scores", 49900, 3, GAME_MODE_COOP | 0x04, 0, false, 150, 50050, 4, 1, 1},
      {"another multiplayer game: no points", 49900, 3, 0x04, 0, false, 150, 49900, 3, 0, 0},
      {"another multiplayer game: the bonus, no life", 49900, 3, 0x04, 0, true, 150, 50050, 3, 0,
       0},
      {"co-operative bonus: no life", 49900, 3, GAME_MODE_COOP | 0x04, 0, true, 150, 50050, 3, 0,
       0},
      {"no points", 49999, 3, 0, 0, false, 0, 49999, 3, 0, 0},
      {"the score stops at its largest", INT32_MAX - 10, 3, 0, 0, false, 1000, INT32_MAX, 3, 0, 0},
      {"a huge bonus stops there too", 0, 3, 0, 0, true, UINT32_MAX, INT32_MAX, 255, 0, 1},
      {"lives stop at 255", 0, 250, 0, 0, true, 1000000, 1000000, 255, 0, 1},
      {"a score set below 0 by a cheat", -60000, 3, 0, 0, true, 50000, -10000, 4, 0, 1},
  };
  for (const score_case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    Player_records[0].score = c.score;
    Player_records[0].lives = c.lives;
    Game_mode_flags = c.game_mode;
    Cheats_used = c.cheats;
    if (c.bonus)
      score_add_bonus(c.points);
    else
      score_add_points(c.points);
    EXPECT_EQ(Player_records[0].score, c.score_after);
    EXPECT_EQ(Player_records[0].lives, c.lives_after);
    const std::vector<std::string> held = messages();
    EXPECT_EQ(held.size(), c.notices);
    if (!held.empty()) {
      EXPECT_EQ(held[0], Game_text[TXT_EXTRA_LIFE]);
    }
    // Builds a list of c.sounds copies of LIFE_SOUND, so both the number of sounds and which one
    // was played are compared.
    EXPECT_EQ(Sounds, std::vector<int>(c.sounds, LIFE_SOUND));
  }
}

TEST_F(Score, TheExtraLifeTextIsShownAsItStands) {
  const char* saved = Game_text[TXT_EXTRA_LIFE];
  // The percent signs would be expanded if the text were used as a format string; the message must
  // hold them unchanged.
  Game_text[TXT_EXTRA_LIFE] = "100% life %s%n";
  Player_records[0].score = 49999;
  score_add_points(1);
  Game_text[TXT_EXTRA_LIFE] = saved;
  EXPECT_EQ(messages(), std::vector<std::string>{"100% life %s%n"});
}

TEST_F(Score, WithoutAPickUpSoundTheLifeComesSilently) {
  // Has to follow SetUp, whose reset() installs LIFE_SOUND. TearDown restores the saved number.
  Powerup_info[POWERUP_EXTRA_LIFE].hit_sound = -1;
  Player_records[0].score = 49999;
  score_add_points(1);
  EXPECT_EQ(Player_records[0].lives, 4);
  EXPECT_TRUE(Sounds.empty());
}

TEST_F(Score, PointsAddedShowOnBothPagesForAtMostFourSeconds) {
  score_add_points(100);
  EXPECT_EQ(Score_added_time, 2 * F1_0);
  score_add_points(250);
  score_add_points(0);  // adds time, no points
  // Three calls at two seconds each would make 6; the time is held at 4.
  EXPECT_EQ(Score_added_time, 4 * F1_0);
  EXPECT_EQ(Score_added[0], 350);
  EXPECT_EQ(Score_added[1], 350);
  // Cheats and other multiplayer games still show what was earned.
  Cheats_used = 1;
  score_add_points(50);
  Cheats_used = 0;
  Game_mode_flags = 0x04;
  score_add_points(50);
  EXPECT_EQ(Score_added[0], 450);
  // Only the first 100 + 250 reached the score. The two calls of 50 raised the displayed sum from
  // 350 to 450 and left the score alone.
  EXPECT_EQ(Player_records[0].score, 350);
  // Added in 32 bits, these two would wrap round to INT32_MAX - 6, so the expected limit also
  // shows that the sum does not wrap.
  Score_added[1] = INT32_MAX - 5;
  score_add_points(UINT32_MAX);
  EXPECT_EQ(Score_added[1], INT32_MAX);
}

}  // namespace
