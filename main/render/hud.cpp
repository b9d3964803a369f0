// HUD texts and HUD messages.
#include "main/render/hud.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/palette.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/controls.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/pause.h"
#include "main/game/player.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/options.h"
#include "main/mine/object.h"
#include "main/render/cockpit.h"
#include "main/render/endlevel.h"
#include "main/render/frame.h"
#include "main/render/gauges.h"
#include "main/render/marker.h"
#include "main/weapons/laser.h"
#include "main/weapons/reactor.h"
#include "support/args.h"
#include "support/console.h"

// Messages are formatted into the free slot of a small ring, which hud_messages_draw times out and
// shows. With enough margin above the window, the newest text is put on the screen page and stays
// until it changes; otherwise the held texts are drawn over the 3D view each frame, oldest on top.
// Drawing and erasing share Hud_last_message_y and the page's copy of the text, so these must
// change together. hud_draw_texts draws the other texts in a fixed order and calls the HUD gauges
// near its end.
hud_message_ring Hud_message_ring;
int Hud_last_message_y = -1;
int Hud_last_message_h;
int Hud_message_colour = -1;
int Hud_player_message_flag;
fix Fps_frame_times[HUD_FPS_FRAMES];
int Fps_frame_index;
fix Fps_frame_sum;

namespace {

constexpr int SMALL_FONT = 8;
constexpr int BIG_FONT = 0;
constexpr const char* PLACEHOLDER = "BrummoBrummo!!";
int Hud_green = -1;
bool Palette_hook_added = false;

void forget_colours() {
  Hud_message_colour = -1;
  Hud_green = -1;
}

// Adds the hook once, at the first colour lookup. A cached colour is a palette index and may name
// another colour in a new palette, so both lookups call this before they cache one.
void watch_palette() {
  if (!Palette_hook_added) {
    Palette_hook_added = true;
    palette_add_change_hook(forget_colours);
  }
}

int message_colour() {
  watch_palette();
  if (Hud_message_colour == -1) Hud_message_colour = palette_closest_color(0, 56, 0);
  return Hud_message_colour;
}

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

void small_font() { canvas_set_font(Game_fonts[SMALL_FONT + Game_fonts_hires]); }

int font_height() { return Current_canvas->cur_font ? Current_canvas->cur_font->height : 0; }

int text_width(const char* s, int* height = nullptr) {
  int w = 0, h = 0, aw = 0;
  font_string_size(s, &w, &h, &aw);
  if (height) *height = h;
  return w;
}

// Drawn in the colour with a transparent background, never as a format.
void draw_text(int x, int y, int colour, const char* s) {
  canvas_set_font_colors(colour, -1);
  draw_string(x, y, s);
}

// i must not be negative, since % would then give a negative slot. One step back is therefore
// written as + HUD_MESSAGE_SLOTS - 1: from slot 0 that is 3 % 4 = 3.
int ring_slot(int i) { return i % HUD_MESSAGE_SLOTS; }

}  // namespace

int hud_green_colour() {
  watch_palette();
  if (Hud_green == -1) Hud_green = palette_closest_color(0, 62, 0);
  return Hud_green;
}

// Writes the text into slot last, which is free, and takes it into the ring by moving last on. A
// filtered or repeated text returns before that step, so it stays outside the ring and the next
// call overwrites it.
int hud_message_add_va(const char* format, va_list args) {
  hud_message_ring& r = Hud_message_ring;
  char* text = r.slots[r.last];
  const int n = std::vsnprintf(text, HUD_MESSAGE_LENGTH, format, args);
  // vsnprintf returns the length the whole text would have had, so a text it already cut to the
  // buffer is caught too. A 200-character text is stored as 154 characters, then ended at 149,
  // which with its terminator just fits page_text.
  if (n > HUD_MESSAGE_LIMIT) {
    // Texts come from the game and from recorded demos: an overlong one is
    // cut to the limit.
    console_print(LOG_DEBUG, "HUD message of %d characters cut to %d\n", n, HUD_MESSAGE_LIMIT);
    text[HUD_MESSAGE_LIMIT] = 0;
  }
  // With an empty ring there is nothing to compare, so old text left in that slot cannot count as
  // a repeat.
  const char* newest = r.count > 0 ? r.slots[ring_slot(r.last + HUD_MESSAGE_SLOTS - 1)] : nullptr;
  const bool repeat = newest && std::strcmp(text, newest) == 0;
  // A message repeated every frame (the ship resting on a marker) is
  // logged once.
  const int colour = message_colour();
  // Logged ahead of the multiplayer filters, so a text they drop still reaches the console.
  if (!repeat) console_print(LOG_BANNER, "%c%c%s\n", 1, colour, text);
  if (multiplayer()) {
    if (args_find("-noredundancy") && strncasecmp(text, "You already", 11) == 0) return 0;
    if (args_find("-PlayerMessages") && !Hud_player_message_flag) return 0;
  }
  // One slot stays free for the next text, so three messages fill the ring. With first 0 and last
  // 3, slot 4 % 4 is 0: the oldest is dropped, first becomes 1 and count 2, and a new message
  // brings count back to 3.
  if (ring_slot(r.last + 1) == r.first) {
    r.first = ring_slot(r.first + 1);
    r.count--;
  }
  if (repeat) {
    r.timer = HUD_MESSAGE_TIME;
    return 0;
  }
  r.last = ring_slot(r.last + 1);
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_hud_message(text);
  r.count++;
  r.timer = HUD_MESSAGE_TIME;
  return 1;
}

int hud_message_add(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int r = hud_message_add_va(format, ap);
  va_end(ap);
  return r;
}

int hud_message_add_class(int, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int r = hud_message_add_va(format, ap);
  va_end(ap);
  return r;
}

// Tiles over the last margin text, using the row and height saved when it was drawn, then forgets
// the row so that it is not done twice. The page is selected for the tiling and the caller's
// canvas put back.
void hud_message_area_clear() {
  if ((Cockpit_mode == COCKPIT_STATUS_BAR || Cockpit_mode == COCKPIT_FULL_SCREEN) &&
      Hud_last_message_y != -1 && Game_window_top > 5) {
    canvas* saved = Current_canvas;
    canvas* page = canvas_select(current_page_canvas());
    if (page)
      game_window_tile_rect(0, Hud_last_message_y, page->bm.w - 1,
                            Hud_last_message_y + Hud_last_message_h - 1);
    canvas_select(saved);
    Hud_last_message_y = -1;
  }
  // Done even when nothing was tiled: the empty copy makes hud_messages_draw treat the next margin
  // text as new.
  Hud_message_ring.page_text[Current_page & 1][0] = 0;
}

void hud_messages_clear() {
  hud_message_ring& r = Hud_message_ring;
  r.first = r.last = r.count = 0;
  r.timer = 0;
  hud_message_area_clear();
  for (auto& s : r.slots) std::snprintf(s, sizeof s, "%s", PLACEHOLDER);
}

void hud_messages_draw() {
  hud_message_ring& r = Hud_message_ring;
  r.timer -= Last_frame_time;
  // Messages leave one at a time on a shared timer. Three held messages, with no new one arriving,
  // go about 3, 5 and 7 seconds after the newest came.
  if (r.timer < 0 && r.count > 0) {
    r.first = ring_slot(r.first + 1);
    r.count--;
    r.timer = HUD_MESSAGE_NEXT_TIME;
    hud_message_area_clear();
  }
  if (r.count == 0) return;
  small_font();
  const int fh = font_height();
  const int colour = message_colour();
  const bool margin = Render_method == 0 &&
                      (Cockpit_mode == COCKPIT_STATUS_BAR || Cockpit_mode == COCKPIT_FULL_SCREEN) &&
                      Game_window_top >= Game_window_max_height / 8;
  if (margin) {
    const char* text = r.slots[ring_slot(r.first + r.count - 1)];
    char* shown = r.page_text[Current_page & 1];
    if (std::strcmp(text, shown) != 0) {
      int y = Game_window_top - fh - 2;
      if (y < 0) y = 0;
      canvas* saved = Current_canvas;
      canvas* page = canvas_select(current_page_canvas());
      // Must come before the drawing: it needs the old row and height, and it empties the page's
      // copy, which is filled again below.
      hud_message_area_clear();
      if (page) {
        // The font belongs to the canvas; the selection above was made for the caller's canvas.
        small_font();
        int th = 0;
        const int tw = text_width(text, &th);
        draw_text((page->bm.w - tw) / 2, y, colour, text);
        const size_t n = strnlen(text, HUD_PAGE_TEXT_LENGTH - 1);
        std::memcpy(shown, text, n);
        shown[n] = 0;
        Hud_last_message_y = y;
        Hud_last_message_h = th;
      }
      canvas_select(saved);
    }
  } else {
    const int w = Current_canvas->bm.w;
    int y = fh / 2;
    if ((Cockpit_mode == COCKPIT_FULL_SCREEN || Cockpit_mode == COCKPIT_LETTERBOX) &&
        Game_window_width < Game_window_max_width)
      y = 2 * fh;
    // With the guided missile in the main view the messages start lower. The signature is compared
    // as well, so that another object in the same place is not taken for the missile.
    object* guided = Guided_missile_objects[Player_num];
    if (guided && Guided_in_main_view && guided->type == OBJECT_TYPE_WEAPON &&
        guided->id == GUIDED_MISSILE_ID &&
        guided->signature == Guided_missile_signatures[Player_num])
      y += fh + 3;
    for (int i = 0; i < r.count; i++) {
      const char* text = r.slots[ring_slot(r.first + i)];
      int th = 0;
      const int tw = text_width(text, &th);
      draw_text((w - tw) / 2, y, colour, text);
      y += th + 1;
    }
  }
  small_font();
}

// Draws one line when the text fits, else splits it at the first prefix wider than the canvas less
// 16 pixels. The split is by character, not by word, and the second part is not split again.
void hud_draw_centered_text(int y, const char* text) {
  const int w = Current_canvas->bm.w;
  if (text_width(text) < w) {
    draw_string((w - text_width(text)) / 2, y, text);
    return;
  }
  const int len = static_cast<int>(std::strlen(text));
  char first[HUD_MESSAGE_LENGTH];
  // k stays below HUD_MESSAGE_LENGTH so that the prefix and its terminator fit in first.
  for (int k = 1; k < len && k < HUD_MESSAGE_LENGTH; k++) {
    std::memcpy(first, text, static_cast<size_t>(k));
    first[k] = 0;
    if (text_width(first) > w - 16) {
      draw_string((w - text_width(first)) / 2, y, first);
      draw_string((w - text_width(text + k)) / 2, y + font_height() + 1, text + k);
      return;
    }
  }
  draw_string((w - text_width(text)) / 2, y, text);
}

void hud_draw_marker_input() {
  if (!Marker_input_active) return;
  small_font();
  char text[HUD_MESSAGE_LENGTH];
  std::snprintf(text, sizeof text, "Marker: %s_", Marker_input);
  canvas_set_font_colors(palette_closest_color(0, 126, 0), -1);
  hud_draw_centered_text(Current_canvas->bm.h / 2 - 16, text);
}

void hud_draw_countdown() {
  if (Endlevel_state != ENDLEVEL_NONE || !Reactor_destroyed || Reactor_seconds_left < 0 ||
      reactor_countdown_held())
    return;
  small_font();
  char text[32];
  std::snprintf(text, sizeof text, "T-%d s", Reactor_seconds_left);
  const int fh = font_height();
  int y = (Cockpit_mode == COCKPIT_FULL_SCREEN ? 6 : 4) * fh;
  if (Player_is_dead) y += 2 * fh;
  canvas_set_font_colors(palette_closest_color(0, 126, 0), -1);
  draw_string((Current_canvas->bm.w - text_width(text)) / 2, y, text);
}

// The high 16 bits are the whole part; the low 16 are scaled to hundredths and cut, not rounded.
// 30.5 is 0x1E8000: 30, then 32768 * 100 / 65536 = 50, giving 30.50.
void hud_format_fps(char* out, int size, fix rate) {
  std::snprintf(out, static_cast<size_t>(size), "%d.%02d", rate >> 16,
                static_cast<int>((static_cast<int64_t>(rate & 0xffff) * 100) / 65536));
}

void hud_draw_fps() {
  // Swaps one time in the sum instead of adding up all eight. This has to happen before the slot
  // is overwritten, or the sum would no longer match the array.
  Fps_frame_sum += Real_frame_time - Fps_frame_times[Fps_frame_index];
  Fps_frame_times[Fps_frame_index] = Real_frame_time;
  Fps_frame_index = (Fps_frame_index + 1) % HUD_FPS_FRAMES;
  // Before the first timed frame there is no rate to show.
  if (Fps_frame_sum <= 0) return;
  small_font();
  char rate[16], text[32];
  // Eight frames divided by the time they took: at 0.02 seconds each the sum is 0.16 and the rate
  // about 50.
  hud_format_fps(rate, sizeof rate, fix_div(i2f(HUD_FPS_FRAMES), Fps_frame_sum));
  std::snprintf(text, sizeof text, "FPS: %s ", rate);
  const int fh = font_height();
  const int fw = Current_canvas->cur_font ? Current_canvas->cur_font->width : 0;
  draw_text(Current_canvas->bm.w - 8 * fw,
            Current_canvas->bm.h - (fh + fh / 4) * (multiplayer() ? 7 : 5), hud_green_colour(),
            text);
}

void hud_draw_player_dead() {
  const int w = Current_canvas->bm.w, h = Current_canvas->bm.h;
  // lives counts the ship in use, so below 2 there is no spare one left.
  if (Player_records[Player_num].lives < 2) {
    canvas_set_font(Game_fonts[BIG_FONT + Game_fonts_hires]);
    const char* text = Game_text[TXT_GAME_OVER];
    int th = 0;
    const int tw = text_width(text, &th);
    Darkening_level = 14;
    const int x0 = (w - tw - 20) / 2, y0 = (h - th - 8) / 2;
    draw_rect(x0, y0, x0 + tw + 20 - 1, y0 + th + 8 - 1);
    Darkening_level = 34;
    draw_string((w - tw) / 2, (h - font_height()) / 2 + (th + 8) / 8, text);
  }
  small_font();
  draw_text((w - text_width(Game_text[TXT_PRESS_A_KEY_TO_CONTINUE])) / 2, h - font_height() - 3,
            message_colour(), Game_text[TXT_PRESS_A_KEY_TO_CONTINUE]);
}

void hud_draw_texts() {
  small_font();
  const int w = Current_canvas->bm.w, h = Current_canvas->bm.h;
  hud_draw_marker_input();
  char line[HUD_MESSAGE_LENGTH];
  line[0] = 0;
  if (Demo_state == DEMO_STATE_PLAYBACK) {
    if (Demo_vcr_state == DEMO_VCR_SCREENSHOT)
      std::snprintf(line, sizeof line, " ");
    else
      std::snprintf(line, sizeof line, "%s (%d%% %s)", Game_text[TXT_DEMO_PLAYBACK],
                    demo_percent_done(), Game_text[TXT_DONE]);
  } else if (Demo_state == DEMO_STATE_RECORDING) {
    std::snprintf(line, sizeof line, "%s", Game_text[TXT_RECORDING_DEMO]);
  }
  if (line[0] && Cockpit_mode != COCKPIT_REAR_VIEW && !Dump_movie_frames) {
    int extra = 0;
    if (Cockpit_mode == COCKPIT_FULL)
      extra = h < 241 ? 15 : 40;
    else if (Cockpit_mode == COCKPIT_LETTERBOX)
      extra = 7;
    int th = 0;
    const int tw = text_width(line, &th);
    draw_text((w - tw) / 2, h - th - 2 - extra, palette_closest_color(54, 0, 0), line);
  }
  hud_draw_countdown();
  if (Player_num >= 0 && Viewer_object->type == OBJECT_TYPE_PLAYER &&
      Viewer_object->id == Player_num && Cruise_throttle > 0) {
    const int fh = font_height(), ls = fh + fh / 4;
    char text[HUD_MESSAGE_LENGTH];
    std::snprintf(text, sizeof text, "%s %2d%%", Game_text[TXT_CRUISE], f2i(Cruise_throttle));
    int x = 22, y = 2 * ls;
    if (Cockpit_mode == COCKPIT_FULL_SCREEN) {
      x = 3;
      y = h - ls * (multiplayer() ? 11 : 6);
    } else if (Cockpit_mode == COCKPIT_STATUS_BAR) {
      x = 3;
      y = h - ls * (multiplayer() ? 8 : 4);
    }
    draw_text(x, y, hud_green_colour(), text);
  }
  if (r_framerate.value != 0) hud_draw_fps();
  // During playback the gauges see the recorded game's flags, so that they choose the lines for
  // its kind of game. The flags go to 0 straight afterwards.
  if (Demo_state == DEMO_STATE_PLAYBACK) Game_mode_flags = Demo_game_mode;
  hud_gauges_draw();
  if (Demo_state == DEMO_STATE_PLAYBACK) Game_mode_flags = 0;
  // Drawn last, so that the game-over box lies over the gauges.
  if (Player_is_dead) hud_draw_player_dead();
}
