/*
 * Runs the pause box, the keys help and the screenshot writer, which share one pattern: put the
 * game's state aside, show something, then put it back. The pause screen is a loop driven by
 * Game_paused, and a second call made from inside the loop ends it by clearing that flag. The keys
 * help leans on the palette effect's save and restore around a menu. The screenshot works on
 * copies of canvases, so that its message neither gets into the saved picture nor stays on the
 * display.
 */
#include "main/game/pause.h"

#include <algorithm>
#include <cstdio>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/debugkeys.h"
#include "main/game/gamekeys.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/menus/demo.h"
#include "main/menus/menu.h"
#include "main/render/cockpit.h"
#include "main/render/frame.h"
#include "main/render/gauges.h"
#include "platform/cdaudio.h"
#include "platform/digi.h"
#include "platform/display.h"
#include "platform/event.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "support/args.h"
#include "support/cfile.h"

int Game_paused = 0;
char Pause_text[PAUSE_TEXT_SIZE];
int Screenshot_count = 0;
char Screenshot_message[SCREENSHOT_MESSAGE_SIZE];

namespace {

constexpr int SKILL_LEVELS = 5;

// Hours are kept apart because a 16.16 fix cannot reach 32768 seconds, a little over nine hours.
// One hour and a time of 90.5 give 3690; the fraction is dropped.
int whole_seconds(int hours, fix time) { return hours * 3600 + f2i(time); }

}  // namespace

void time_format(char* out, std::size_t size, int seconds) {
  seconds = std::max(seconds, 0);
  // For 3725 seconds: 3725 / 3600 is 1, 3725 / 60 is 62 and leaves 2 minutes, and 3725 % 60 is 5,
  // which prints 1:02:05.
  std::snprintf(out, size, "%1d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void pause_text_format(char* out, std::size_t size) {
  const player& p = Player_records[Player_num];
  // The clamp keeps the index inside the five skill names, which follow one another in the text
  // table.
  const char* skill = Game_text[TXT_SKILL_TRAINEE + std::clamp(Skill_level, 0, SKILL_LEVELS - 1)];
  if (Demo_state == DEMO_STATE_PLAYBACK) {
    std::snprintf(out, size, "PAUSE\n\nSkill level:  %s\nHostages on board:  %d\n", skill,
                  p.hostages_on_board);
    return;
  }
  // Sixteen bytes are enough for any int: the largest count prints as 596523:14:07, 12 characters
  // and the terminator.
  char level_time[16], total_time[16];
  time_format(level_time, sizeof level_time, whole_seconds(p.hours_level, p.time_level));
  time_format(total_time, sizeof total_time, whole_seconds(p.hours_total, p.time_total));
  std::snprintf(out, size,
                "PAUSE\n\nSkill level:  %s\nHostages on board:  %d\nTime on level: %s\nTotal "
                "time in game: %s",
                skill, p.hostages_on_board, level_time, total_time);
}

int pause_screen() {
  // The nested call only drops the flag. The outer call is still inside its loop, sees the flag
  // once the key handlers return, and does all the restoring itself.
  if (Game_paused) {
    Game_paused = 0;
    return KEY_PAUSE;
  }
  sound_pause_stub(0);
  cdaudio_pause_stub(0);
  game_time_pause();
  // These are the steps of palette_effect_reset taken apart: the palette is set only after the
  // screen mode for the box has been settled.
  palette_effect_save();
  palette_effects_clear();
  inputs_flush();
  Game_paused = 1;
  screen_mode_menu_if_needed();
  screen_palette_set(Game_palette);

  pause_text_format(Pause_text, sizeof Pause_text);
  boxed_message_show(Pause_text);
  screen_update();
  // The mouse is let go for the length of the pause, and taken back afterwards only if the option
  // had it grabbed.
  const bool grab = args_find("-grabmouse") != 0;
  if (grab) input_grab(0);

  int key = 0;
  // The flag is tested only after both handlers have seen the key, so the key returned is the one
  // that ended the pause.
  while (Game_paused) {
    key = key_wait_for_key();
    debug_keys(key);
    // A result of 1 means the picture has to be built again: the box first, then the cockpit in
    // the two modes that have one drawn here.
    if (game_keys(key) == 1) {
      boxed_message_show(Pause_text);
      if (Cockpit_mode == COCKPIT_FULL || Cockpit_mode == COCKPIT_STATUS_BAR) gauges_draw_cockpit();
      screen_update();
    }
  }

  if (grab) input_grab(1);
  if (Screen_flags & SCREEN_FLAG_MENUS_IN_GAME_MODE) boxed_message_clear();
  // Flushed a second time so that keys pressed during the pause, and the controls held before it,
  // do not act on the first frame afterwards.
  inputs_flush();
  cockpit_redraw_request();
  palette_effect_restore();
  game_time_resume();
  sound_resume_stub(0);
  return key;
}

void keys_help_show() {
  static const char* const Lines[] = {
      "Shift-F1\t  Cycle left window",  "Shift-F2\t  Cycle right window",
      "Shift-F4\t  GuideBot menu",      "Alt-Shift-F4\t  Rename GuideBot",
      "Shift-F5\t  Drop primary",       "Shift-F6\t  Drop secondary",
      "Shift-F7\t  Calibrate joystick", "Shift-number\t  GuideBot commands",
  };
  static constexpr int Texts[] = {TXT_HELP_GAME_MENU,   TXT_HELP_SEND_MESSAGE, TXT_HELP_TAUNT,
                                  TXT_HELP_OPTIONS,     TXT_HELP_COCKPIT_MODE, TXT_HELP_DROP_MARKER,
                                  TXT_HELP_RECORD_DEMO, TXT_HELP_SAVE_GAME,    TXT_HELP_LOAD_GAME,
                                  TXT_HELP_PAUSE,       TXT_HELP_VIEW_SIZE,    TXT_HELP_AUTOMAP};
  // Twelve table texts and eight literal lines make 20 items. The size follows both arrays, so a
  // line added to either one needs no other change.
  constexpr int count = std::size(Texts) + std::size(Lines);
  menu_item items[count] = {};
  int n = 0;
  for (int t : Texts) items[n++].text = const_cast<char*>(Game_text[t]);
  // The cast is needed because the item's text pointer is not const. These point at string
  // literals, which must never be written to.
  for (const char* line : Lines) items[n++].text = const_cast<char*>(line);
  for (menu_item& item : items) item.type = MENU_ITEM_TEXT;
  palette_effect_reset();
  menu_run_tiny(nullptr, Game_text[TXT_KEYS], count, items, nullptr);
  palette_effect_restore();
}

void keys_help_show_from_menu() { keys_help_show(); }

void box_fill_black(int x, int y, int w, int h) {
  // The corners passed on are inclusive: x 5 and w 10 cover 5 to 14. A width of 0 would put the
  // right edge left of the left one, so empty boxes stop here. The canvas keeps black as its
  // colour afterwards.
  if (w <= 0 || h <= 0) return;
  canvas_set_color(palette_closest_color(0, 0, 0));
  draw_rect(x, y, x + w - 1, y + h - 1);
}

int screenshot_save(int flag) {
  game_time_pause();
  canvas* const previous = Current_canvas;
  const bitmap& source = previous->bm;
  // The picture is copied before the message is drawn, and the file is written from this copy.
  canvas* copy = canvas_create(source.w, source.h);
  canvas_select(copy);
  bitmap_draw(0, 0, &source);

  // Earlier screenshots are kept: the first free number from the count on.
  char name[16];
  // After number 99 the count stands at 100 and wraps to 0 here.
  if (Screenshot_count >= SCREENSHOT_LIMIT || Screenshot_count < 0) Screenshot_count = 0;
  int number = Screenshot_count;
  // With the count at 98 and files 98 and 99 present, this tries 98, 99 and then 0. If all hundred
  // exist, number keeps its starting value.
  for (int tried = 0; tried < SCREENSHOT_LIMIT; ++tried) {
    std::snprintf(name, sizeof name, "screen%02d.pcx",
                  (Screenshot_count + tried) % SCREENSHOT_LIMIT);
    if (cfile_exist(name) != 1) {
      number = (Screenshot_count + tried) % SCREENSHOT_LIMIT;
      break;
    }
  }
  // Formatted again because, after a search that found nothing free, name holds the last number
  // tried and not the chosen one.
  std::snprintf(name, sizeof name, "screen%02d.pcx", number);
  Screenshot_count = number + 1;

  uint8_t palette[PALETTE_SIZE];
  screen_palette_read(palette);
  // Taken before the file is written, so the time spent writing counts toward the second the
  // message stays up.
  const fix start = timer_get_fix_seconds();
  const int rc = pcx_save(name, &copy->bm, palette);
  char* const message = Screenshot_message;
  if (rc == PCX_ERROR_NONE)
    std::snprintf(message, SCREENSHOT_MESSAGE_SIZE, "%s '%s'", Game_text[TXT_SCREENSHOT_SAVED_AS],
                  name);
  else
    std::snprintf(message, SCREENSHOT_MESSAGE_SIZE, "'%s': %s", name, pcx_error_text(rc));

  canvas* const target = flag == 1 ? previous : canvas_select(nullptr);
  // What the message covers comes back after it.
  canvas* under = canvas_create(target->bm.w, target->bm.h);
  canvas_select(under);
  bitmap_draw(0, 0, &target->bm);
  canvas_select(target);
  // The screen the shot was taken on goes on drawing with its own font.
  font* const font_before = target->cur_font;
  const int16_t fg_before = target->font_fg, bg_before = target->font_bg;
  const int16_t color_before = target->color;
  canvas_set_font(Game_fonts[0 + Game_fonts_hires]);
  canvas_set_font_colors(palette_closest_color(0, 31, 0), -1);
  int w, h, aw;
  font_string_size(message, &w, &h, &aw);
  const int x = (target->bm.w - w) / 2, y = (target->bm.h - h) / 2;
  box_fill_black(x - 2, y - 2, w + 4, h + 4);
  draw_string(x, y, message);
  if (target == &Screen->cv) screen_update();

  while (timer_elapsed(timer_get_fix_seconds(), start) < F1_0) timer_sleep(F1_0 / 100);

  canvas_select(target);
  bitmap_draw(0, 0, &under->bm);
  if (target == &Screen->cv) screen_update();
  target->cur_font = font_before;
  target->font_fg = fg_before;
  target->font_bg = bg_before;
  target->color = color_before;
  // Both copies are freed while target is selected, so the current canvas is never one that has
  // just been released.
  canvas_free(under);
  canvas_free(copy);
  canvas_select(previous);
  // Drops keys pressed while the message was up, before the game clock runs again.
  key_clear_all();
  game_time_resume();
  return rc;
}
