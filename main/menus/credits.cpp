/*
 * Rolls the credits text up the screen, one frame per time step, until a key is pressed or the
 * text is gone. The file is read whole into a credits_text, which hands out one visible line at a
 * time, and credits_screen keeps the latest N lines in a ring. Each cycle reads one or two lines,
 * then draws the whole ring over the stars in an off-screen buffer at rising offsets and copies
 * the line rectangles to the screen. credits_line_role filters lines on reading and picks the font
 * on drawing.
 */
#include "main/menus/credits.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/blit.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "main/assets/text.h"
#include "main/game/pause.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/songs.h"
#include "platform/display.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "support/bytes.h"
#include "support/cfile.h"
#include "support/error.h"

credits_run Credits_last_run;

namespace {

// In 16.16 fixed-point seconds: 2800 / 65536 is about 0.043 s, so at most some 23 steps a second.
constexpr fix STEP_TIME = 2800;
constexpr int MAX_LINES = CREDITS_LINES_HIGH;

struct credits_text {
  std::vector<char> bytes;
  size_t pos = 0;
  bool scrambled = false;

  // The next line that is shown, without its end; false at the end.
  bool next(char* out) {
    for (;;) {
      // After a last line without a line feed, pos stands one past the size, hence >= and not ==.
      if (pos >= bytes.size()) return false;
      size_t end = pos;
      while (end < bytes.size() && bytes[end] != '\n') end++;
      size_t n = end - pos;
      const char* line = bytes.data() + pos;
      pos = end + 1;
      // pos has already moved past the whole line, so the rest of a long line is dropped and not
      // shown as a line of its own.
      if (n > CREDITS_LINE_SIZE - 1) n = CREDITS_LINE_SIZE - 1;
      std::memcpy(out, line, n);
      out[n] = 0;
      // The line end of a scrambled line is plain; every byte before it is not.
      if (scrambled) text_unscramble_line(out);
      // The carriage return can only be recognised once the line is unscrambled.
      const size_t len = std::strlen(out);
      if (len > 0 && out[len - 1] == '\r') out[len - 1] = 0;
      const char* shown;
      // A skipped line is passed over here and so takes no row in the ring.
      if (credits_line_role(out, &shown) == CREDITS_SKIPPED) continue;
      return true;
    }
  }
};

bool open_credits(const char* name, bool scrambled, credits_text* text) {
  cfile* f = cfile_open(name, "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  const int ok = cfile_read_rest(f, &bytes);
  // Closed before the result is tested, so a failed read does not leave the file open; `text`
  // changes only on success.
  cfile_close(f);
  if (!ok) return false;
  byte_reader r = byte_reader_over(bytes);
  text->bytes.resize(byte_reader_left(&r));
  byte_read_bytes(&r, text->bytes.data(), text->bytes.size());
  text->pos = 0;
  text->scrambled = scrambled;
  return true;
}

bool open_builtin_credits(credits_text* text) {
  const char* name = "credits.tex";
  // The first name that exists is settled on; after it only its own ".txb" twin is tried, not the
  // next name.
  for (const char* c : {"mcredits.tex", "ocredits.tex"})
    if (cfile_exist(c)) {
      name = c;
      break;
    }
  if (open_credits(name, false, text)) return true;
  std::string twin(name, std::strcspn(name, "."));
  twin += ".txb";
  if (open_credits(twin.c_str(), true, text)) return true;
  error_fatal("Missing CREDITS.TEX and CREDITS.TXB file\n");
}

struct ring_line {
  char text[CREDITS_LINE_SIZE];
  int x, y, w, h;
};

}  // namespace

// An empty line counts as normal, which makes a blank ring entry a full-height gap. "%Rabc" shows
// "abc", while "%abc" is skipped.
credits_line_kind credits_line_role(const char* line, const char** shown) {
  *shown = line;
  switch (line[0]) {
    case ';': return CREDITS_SKIPPED;
    case '%':
      if (line[1] != 'R') return CREDITS_SKIPPED;
      *shown = line + 2;
      return CREDITS_NORMAL;
    case '$': *shown = line + 1; return CREDITS_TITLE;
    case '*': *shown = line + 1; return CREDITS_HEADING;
    case '!': *shown = line + 1; return CREDITS_SPACER;
    default: return CREDITS_NORMAL;
  }
}

// Half a sine wave over the height: with h = 200, row 0 gives 1, row 50 gives 22 and row 100 gives
// 31.
int credits_row_fade(int y, int h) {
  return static_cast<int>(std::lround(1 + 30 * std::sin(3.14159265358979323846 * y / h)));
}

void credits_screen(const char* filename) {
  Credits_last_run = {};
  credits_text text;
  if (filename) {
    // Leaves before the screen mode, palette or song is touched, so there is nothing to restore.
    if (!open_credits(filename, true, &text)) return;
  } else {
    open_builtin_credits(&text);
  }
  const bool hires = Art_hires != 0;
  // N lines of pitch P are taller than the screen (20 * 11 = 220 over 200, 21 * 26 = 546 over
  // 480), so full-height lines enter and leave out of sight.
  const int N = hires ? CREDITS_LINES_HIGH : CREDITS_LINES_LOW;
  const int P = hires ? 26 : 11;
  const int W = hires ? 640 : 320, H = hires ? 480 : 200;

  screen_mode_set(SCREEN_MODE_MENU);
  palette_load_file("credits.256");
  font* title_font = font_load(hires ? "font1-1h.fnt" : "font1-1.fnt");
  font* heading_font = font_load(hires ? "font2-3h.fnt" : "font2-3.fnt");
  font* normal_font = font_load(hires ? "font2-2h.fnt" : "font2-2.fnt");
  auto close_fonts = [&] {
    font_close(title_font);
    font_close(heading_font);
    font_close(normal_font);
  };
  if (!title_font || !heading_font || !normal_font) error_fatal("Cannot load the credits fonts");

  bitmap stars;
  bitmap_clear_data_ptr(&stars);
  uint8_t stars_palette[PALETTE_SIZE];
  if (pcx_load(hires ? "starsb.pcx" : "stars.pcx", &stars, BITMAP_LINEAR, stars_palette) !=
      PCX_ERROR_NONE) {
    close_fonts();
    palette_load_file("default.256");
    return;
  }
  songs_play(SONG_NUMBER_CREDITS, 1);
  bitmap_remap(&stars, stars_palette, -1, -1);
  canvas* previous = Current_canvas;
  canvas_select(nullptr);
  bitmap_draw_clipped(0, 0, &stars);
  screen_update();
  screen_palette_fade_in(Game_palette, 32);

  // Set only when the buffer is created here; a borrowed Render_canvas must not be freed at the
  // end.
  canvas* made = nullptr;
  canvas* buffer = nullptr;
  if (hires && Render_canvas && Render_canvas->bm.w == 640)
    buffer = Render_canvas;
  else
    buffer = made = canvas_create(W, H);
  if (!buffer) error_fatal("Not enough memory to allocate Credits Buffer.");

  std::vector<uint8_t> fade(static_cast<size_t>(buffer->bm.h));
  for (int y = 0; y < buffer->bm.h; y++) fade[y] = static_cast<uint8_t>(credits_row_fade(y, H));

  key_clear_all();
  fix last_step = timer_get_fix_seconds();
  ring_line ring[MAX_LINES] = {};
  int newest = 0, top = 0, past_end = 0, to_read = 1;
  bool done = false;
  canvas* screen = canvas_select(nullptr);
  while (!done) {
    // Past the end of the text blank lines are fed in, so the last real lines go on scrolling;
    // past_end > N ends the loop once they have left the ring.
    for (int i = 0; i < to_read; i++) {
      newest = (newest + 1) % N;
      if (text.next(ring[newest].text)) {
        Credits_last_run.lines_read++;
      } else {
        ring[newest].text[0] = 0;
        past_end++;
        Credits_last_run.lines_read++;
      }
    }
    to_read = 1;
    Credits_last_run.cycles++;
    for (int u = 0; u < P && !done; u += hires ? 2 : 1) {
      canvas_select(buffer);
      bitmap_draw_clipped(0, 0, &stars);
      int y = top - u;
      font* last_font = normal_font;
      // Set after the stars are drawn and cleared before the copy to the screen, so the table is
      // in force only while the text is drawn.
      Blit_row_fade_table = fade.data();
      // Runs from the oldest line to the newest: with N = 20 and newest = 5, k = 1 gives slot 6
      // and k = 20 gives slot 5.
      for (int k = 1; k <= N; k++) {
        ring_line& l = ring[(newest + k) % N];
        const char* shown;
        const credits_line_kind kind = credits_line_role(l.text, &shown);
        font* f = kind == CREDITS_TITLE     ? title_font
                  : kind == CREDITS_HEADING ? heading_font
                  : kind == CREDITS_SPACER  ? last_font
                                            : normal_font;
        last_font = f;
        canvas_set_font(f);
        char line[CREDITS_LINE_SIZE];
        // A copy, because the tab is overwritten below and the ring line is needed whole for the
        // next step.
        std::snprintf(line, sizeof line, "%s", shown);
        int w, h, aw;
        if (char* tab = std::strchr(line, '\t')) {
          *tab = 0;
          int w2, h2;
          font_string_size(line, &w, &h, &aw);
          font_string_size(tab + 1, &w2, &h2, &aw);
          // Each column is centred in its half: with W = 320, widths 40 and 60 give x1 = 60 and x2
          // = 210.
          const int x1 = (W / 2 - w) / 2, x2 = W / 2 + (W / 2 - w2) / 2;
          draw_string(x1, y, line);
          draw_string(x2, y, tab + 1);
          l.x = x1 < x2 ? x1 : x2;
          l.w = x2 + w2 - l.x;
          l.h = h > h2 ? h : h2;
        } else {
          font_string_size(line, &w, &h, &aw);
          l.x = (W - w) / 2;
          l.w = w;
          l.h = h;
          draw_string(l.x, y, line);
        }
        l.y = y;
        y += kind == CREDITS_SPACER ? P / 2 : P;
      }
      Blit_row_fade_table = nullptr;
      canvas_select(screen);
      for (int k = 0; k < N; k++) {
        const ring_line& l = ring[k];
        if (l.w <= 0) continue;
        // The extra rows below the text carry clean stars over the strip the line left when it
        // moved up by one or two rows.
        bitmap_blit_rect_clipped(l.w + 1, l.h + 4, l.x, l.y, l.x, l.y, &buffer->bm, &screen->bm);
      }
      screen_update();
      Credits_last_run.steps++;
      while (timer_elapsed(timer_get_fix_seconds(), last_step) < STEP_TIME) {
      }
      // Taken from the clock and not advanced by STEP_TIME, so a slow frame is not followed by a
      // burst of fast ones.
      last_step = timer_get_fix_seconds();
      songs_check_repeat();
      int key = key_get_buffered();
      if (key == KEY_PRSCR) {
        screenshot_save(0);
        key = 0;
      }
      if (key) {
        done = true;
        Credits_last_run.ended_by_key = 1;
      } else if (past_end > N) {
        done = true;
      }
    }
    const ring_line& oldest = ring[(newest + 1) % N];
    const char* shown;
    // The oldest line is about to leave the ring. A spacer is only P / 2 high but the cycle
    // scrolled P, so the rest must start higher by the difference, or the text would jump down.
    if (credits_line_role(oldest.text, &shown) == CREDITS_SPACER) top -= P - P / 2;
    // Once the shift adds up to a whole line, an extra line is read instead. With P = 11, two
    // spacers take top from 0 to -6 to -12; it becomes -1 and two lines are read.
    if (top <= -P) {
      top += P;
      to_read = 2;
    }
  }
  close_fonts();
  screen_palette_fade_out(Game_palette, 32);
  palette_load_file("default.256");
  canvas_select(previous);
  songs_play(SONG_NUMBER_TITLE, 1);
  if (made) canvas_free(made);
  bitmap_free_data(&stars);
}
