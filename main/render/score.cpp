// Score and points.
#include "main/render/score.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "graphics/draw.h"
#include "graphics/font.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/cheats.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/render/gauges.h"
#include "main/render/hudgauges.h"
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
// at the largest score the record can keep. A recording paused for the exit
// sequence takes the points of the score screens too (paused_too):
// they close the level's last frame, so that the demo played back goes on
// with the score the pilot has.
int32_t score_raise(uint32_t points, bool paused_too) {
  player& p = Player_records[Player_num];
  const int32_t old = p.score;
  p.score = static_cast<int32_t>(std::min<int64_t>(int64_t{old} + points, INT32_MAX));
  if (Demo_state == DEMO_STATE_RECORDING || (paused_too && Demo_state == DEMO_STATE_PAUSED))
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

// Per page, where the status bar's score and points added last began, and
// the points added shown there (-1 none).
int Status_score_x[2] = {-1, -1};
int Status_added_x[2] = {-1, -1};
int Status_added_shown[2] = {-1, -1};

// The last x of a page, within the status bar's right end.
int& last_x(int (&table)[2], int right) {
  int& x = table[Current_page & 1];
  if (x < 0 || x > right) x = right;
  return x;
}

void points_added_text(char* text, size_t size, int points) {
  if (Cheats_used)
    std::snprintf(text, size, "%s", Game_text[TXT_CHEATER_SCORE]);
  else
    std::snprintf(text, size, "%5d", points);
}

int text_width(const char* text) { return gauge_text_width(text); }

int font_height() { return Current_canvas->cur_font ? Current_canvas->cur_font->height : 0; }

void clear_to(int x, int right, int y) {
  canvas_set_color(gauge_color(0, 0, 0));
  if (x <= right) draw_rect(x, y, right, y + font_height());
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
  const int32_t old = score_raise(points, false);
  if (!extra_lives_since(old)) return;
  // The text is an argument: a game text is never a format.
  powerup_pickup_notice(20, 20, 20, 0, "%s", Game_text[TXT_EXTRA_LIFE]);
  extra_life_sound();
}

void score_add_bonus(uint32_t points) {
  if (points == 0 || Cheats_used) return;
  const int32_t old = score_raise(points, true);
  if (Game_mode_flags & GAME_MODE_MULTI) return;
  if (extra_lives_since(old)) extra_life_sound();
}

void hud_gauge_score() {
  if (hud_long_message_shown()) return;
  const player& p = Player_records[Player_num];
  char text[64];
  if (multiplayer_scored_apart())
    std::snprintf(text, sizeof text, "%s: %5d", Game_text[TXT_KILLS], p.kill_goal_count);
  else
    std::snprintf(text, sizeof text, "%s: %5d", Game_text[TXT_SCORE], p.score);
  canvas_set_font_colors(gauge_color(0, 62, 0), -1);
  draw_string(Current_canvas->bm.w - 4 + (Game_fonts_hires ? 0 : 2) - text_width(text), 3, text);
}

void hud_gauge_score_added() {
  if (multiplayer_scored_apart() || Score_added[0] == 0) return;
  Score_added_time -= Last_frame_time;
  if (Score_added_time <= 0) {
    Score_added_time = 0;
    Score_added[0] = 0;
    return;
  }
  int c = f2i(Score_added_time * 20) + 12;
  if (c > 31) c = 30;
  c &= ~3;
  char text[64];
  points_added_text(text, sizeof text, Score_added[0]);
  canvas_set_font_colors(gauge_color(0, 2 * c, 0), -1);
  draw_string(Current_canvas->bm.w - (Game_fonts_hires ? 24 : 12) - text_width(text),
              Line_spacing + 4, text);
}

void gauge_status_score() {
  const player& p = Player_records[Player_num];
  const bool apart = multiplayer_scored_apart();
  const int right = gauge_pick(301, 613), y = gauge_pick(158, 398);
  if (gauge_cache().score == (apart ? GAUGE_REDRAW_MULTI_SCORE : GAUGE_REDRAW)) {
    char label[64];
    std::snprintf(label, sizeof label, "%s:", Game_text[apart ? TXT_KILLS : TXT_SCORE]);
    canvas_set_font_colors(gauge_color(0, 40, 0), -1);
    draw_string(gauge_pick(237, 475), y, label);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%5d", apart ? p.kill_goal_count : p.score);
  int& x = last_x(Status_score_x, right);
  clear_to(x, right, y);
  x = right - 4 + (gauges_hires() ? 0 : 2) - text_width(text);
  canvas_set_font_colors(apart ? gauge_color(0, 40, 0) : gauge_color(0, 62, 0), -1);
  draw_string(x, y, text);
}

void gauge_status_score_added() {
  const int page = Current_page & 1;
  if (Score_added[page] == 0) return;
  const int right = gauge_pick(301, 613), y = gauge_pick(165, 413);
  int& x = last_x(Status_added_x, right);
  Score_added_time -= Last_frame_time;
  if (Score_added_time <= 0) {
    clear_to(x, right, y);
    Score_added_time = 0;
    Score_added[page] = 0;
    return;
  }
  if (Score_added[page] != Status_added_shown[page]) {
    clear_to(x, right, y);
    Status_added_shown[page] = Score_added[page];
  }
  const int c = std::clamp(f2i(Score_added_time * 20) + 10, 10, 31);
  char text[64];
  points_added_text(text, sizeof text, Score_added[page]);
  x = right - 4 + (gauges_hires() ? 0 : 2) - text_width(text);
  canvas_set_font_colors(gauge_color(0, 2 * c, 0), -1);
  draw_string(x, y, text);
}
