// Score and points.
#include "main/render/score.h"

#include <algorithm>
#include <cstdint>

#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/game/cheats.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/weapons/powerup.h"
#include "platform/digi.h"

int Score_added[2];
fix Score_added_time;

namespace {

// A multiplayer game other than co-operative play: the score does not count.
bool multiplayer_scored_apart() {
  return (Game_mode_flags & GAME_MODE_MULTI) && !(Game_mode_flags & GAME_MODE_COOP);
}

// The cheat menu can set any score, so the sum is taken in 64 bits and held
// at the largest score the record can keep.
int32_t score_raise(uint32_t points) {
  player& p = Player_records[Player_num];
  const int32_t old = p.score;
  p.score = static_cast<int32_t>(std::min<int64_t>(int64_t{old} + points, INT32_MAX));
  if (Demo_state == DEMO_STATE_RECORDING)
    demo_record_score_add(static_cast<int32_t>(std::min<uint32_t>(points, INT32_MAX)));
  return old;
}

// The lives for the multiples of EXTRA_LIFE_POINTS between the old score
// and the present one; whether there were any.
bool extra_lives_since(int32_t old) {
  player& p = Player_records[Player_num];
  const int64_t gained = int64_t{p.score} / EXTRA_LIFE_POINTS - int64_t{old} / EXTRA_LIFE_POINTS;
  if (gained <= 0) return false;
  p.lives = static_cast<uint8_t>(std::min<int64_t>(p.lives + gained, MAX_LIVES));
  return true;
}

void extra_life_sound() {
  const int sound = Powerup_info[POWERUP_EXTRA_LIFE].hit_sound;
  if (sound >= 0) sound_play(sound, F1_0);
}

}  // namespace

void score_add_points(uint32_t points) {
  const int add = static_cast<int>(std::min<uint32_t>(points, INT32_MAX));
  for (int& shown : Score_added)
    shown = static_cast<int>(std::min<int64_t>(int64_t{shown} + add, INT32_MAX));
  Score_added_time = std::min(Score_added_time + SCORE_ADDED_SHOW_TIME, SCORE_ADDED_MAX_TIME);
  if (points == 0 || Cheats_used || multiplayer_scored_apart()) return;
  const int32_t old = score_raise(points);
  if (!extra_lives_since(old)) return;
  // The text is an argument: a game text is never a format.
  powerup_pickup_notice(20, 20, 20, 0, "%s", Game_text[TXT_EXTRA_LIFE]);
  extra_life_sound();
}

void score_add_bonus(uint32_t points) {
  if (points == 0 || Cheats_used) return;
  const int32_t old = score_raise(points);
  if (Game_mode_flags & GAME_MODE_MULTI) return;
  if (extra_lives_since(old)) extra_life_sound();
}
