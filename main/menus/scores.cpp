/*
 * Turns a finished game's result into a row of a ten-row table, keeps that table in a fixed-size
 * binary file and draws it. Offering a result loads the table, finds the row by score, opens a
 * gap, fills it from the player's record, saves and then runs the table screen. The screen loads
 * the file again on entry, so a change must be saved before it is shown. The global table and the
 * separate current result carry the data between these steps. Parsing and serialising walk the
 * same fields in the same order and must change together.
 */
#include "main/menus/scores.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/gameseq.h"
#include "main/game/pause.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/dialog.h"
#include "main/menus/menu.h"
#include "main/menus/songs.h"
#include "platform/display.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/standins/wince.h"
#include "platform/timer.h"
#include "support/bytes.h"
#include "support/cfile.h"
#include "support/console.h"

high_score_file High_scores;
// A result that missed the table waits here for the screen to draw it; it is not written to the
// file.
high_score High_score_current;

namespace {

constexpr const char* HIGH_SCORE_FILE = "karvane.hi";
constexpr const char* NO_COMMENT = "No Comment";
// 45 characters and the NUL fit the 50-byte saying field, so what the player typed is not cut.
constexpr int SAYING_INPUT_LEN = 45;
// In 16.16 fixed point 512 is 512/65536 = 1/128 second, so a full pulse of 64 steps takes at least
// half a second.
constexpr fix PULSE_STEP = 512;
constexpr int PULSE_STEPS = 64;
constexpr int HIGH_SCORE_NAME_SIZE = 1024;

// A callsign field holds 8 characters and a NUL; "Tamberly" just fits, and a longer name here
// would be cut when the defaults are built.
constexpr const char* Default_callsigns[HIGH_SCORE_ROWS] = {
    "Tamberly", "Vexa", "Corrin", "Halden", "Mireth", "Oskar", "Tavi", "Brannoc", "Ilsa", "Quen"};

// The screen is laid out in 320 x 200 units.
int sx(int x) { return Art_hires ? x * 2 : x; }
// 200 units become 480 pixels, a factor of 2.4 in whole numbers: unit 31 gives 744 / 10 = 74.
int sy(int y) { return Art_hires ? y * 24 / 10 : y; }

// Each font has its high-resolution twin at the next index, so callers pass the low-resolution
// one: 8 gives font 8 or 9.
font* score_font(int index) { return Game_fonts[index + (Game_fonts_hires ? 1 : 0)]; }

void grey(int g) { canvas_set_font_colors(palette_closest_color(g, g, g), -1); }

// Brightness steps of the pulsing row: 1 + 30 sin^2(pi k / 64), rounded.
int pulse(int k) {
  const double s = std::sin(3.14159265358979323846 * k / PULSE_STEPS);
  return static_cast<int>(std::lround(1 + 30 * s * s));
}

// Draws the whole screen apart from the current result, which the caller adds below the table. The
// rows get darker downwards, from grey 56 at the top to 56 - 36 = 20 at the last.
void draw_table(int highlight) {
  canvas_select(nullptr);
  menu_draw_box(0, 0, Current_canvas->bm.w - 1, Current_canvas->bm.h - 1);
  canvas_set_font(score_font(6));
  draw_string(FONT_CENTERED, sy(15), Game_text[TXT_HIGH_SCORES_TITLE]);
  canvas_set_font(score_font(8));
  canvas_set_font_colors(palette_closest_color(62, 52, 10), -1);
  const int heading_x[] = {71, 122, 167, 210, 253};
  for (int i = 0; i < 5; i++) draw_string(sx(heading_x[i]), sy(50), Game_text[TXT_NAME + i]);
  // The prompt belongs to the plain view alone: it sits at y 175, where the current result (y 172)
  // would otherwise overlap it.
  if (highlight == -1) draw_string(FONT_CENTERED, sy(175), Game_text[TXT_HIGH_SCORES_PRESS_A_KEY]);
  grey(56);
  // The saying (up to 49 characters), the callsign (up to 8), two quotes and the separator fit
  // with room to spare.
  char line[HIGH_SCORE_SAYING_SIZE + HIGH_SCORE_CALLSIGN_SIZE + 16];
  std::snprintf(line, sizeof line, "%c%s%c  - %s", '"', High_scores.saying, '"',
                High_scores.rows[0].callsign);
  draw_string(FONT_CENTERED, sy(31), line);
  for (int i = 0; i < HIGH_SCORE_ROWS; i++) {
    grey(56 - 4 * i);
    high_score_draw_row(i, High_scores.rows[i]);
  }
}

// Looks at four joystick and three mouse buttons; one press counted on one of them is enough to
// leave the screen.
bool screen_ends_by_button() {
  for (int b = 0; b < 4; b++)
    if (joystick_button_down_count(b) > 0) return true;
  for (int b = 0; b < 3; b++)
    if (mouse_button_down_count_stub(b) > 0) return true;
  return false;
}

}  // namespace

const char* high_scores_file_name() {
  static char name[HIGH_SCORE_NAME_SIZE];
  // The environment is read on each call and the one buffer rewritten, so the returned pointer
  // stays the same while its text follows RIZEZ.
  if (const char* base = std::getenv("RIZEZ"))
    std::snprintf(name, sizeof name, "%s\\game\\%s", base, HIGH_SCORE_FILE);
  else
    std::snprintf(name, sizeof name, "%s", HIGH_SCORE_FILE);
  return name;
}

bool high_scores_parse(const uint8_t* bytes, size_t size, high_score_file* table) {
  *table = {};
  // The size is the header's 3 + 1 bytes, the saying's 50 and ten rows of 9 + 4 + 1 + 1 + 1 + 2 +
  // 2 + 4 = 24. A field added here needs the size constants and the writer changed too.
  if (size != HIGH_SCORE_FILE_SIZE) return false;
  byte_reader r = byte_reader_over(bytes, size);
  char signature[3];
  byte_read_bytes(&r, signature, sizeof signature);
  const int version = byte_read_u8(&r);
  if (std::memcmp(signature, "KHS", 3) != 0 || version != HIGH_SCORE_VERSION) return false;
  byte_read_field_string(&r, HIGH_SCORE_SAYING_SIZE, table->saying, sizeof table->saying);
  for (high_score& row : table->rows) {
    byte_read_field_string(&r, HIGH_SCORE_CALLSIGN_SIZE, row.callsign, sizeof row.callsign);
    row.score = byte_read_s32(&r);
    row.starting_level = byte_read_s8(&r);
    row.ending_level = byte_read_s8(&r);
    row.difficulty = byte_read_u8(&r);
    // The difficulty later picks a skill name from the text table, so a value out of range is
    // brought back to 0.
    if (row.difficulty >= HIGH_SCORE_SKILLS) row.difficulty = 0;
    row.kill_ratio = byte_read_s16(&r);
    row.hostage_ratio = byte_read_s16(&r);
    row.seconds = byte_read_s32(&r);
  }
  // The reader is asked once after all fields; clearing the table again keeps half-read rows from
  // reaching the caller.
  if (!byte_reader_ok(&r)) {
    *table = {};
    return false;
  }
  return true;
}

std::vector<uint8_t> high_scores_bytes(const high_score_file& table) {
  byte_writer w;
  for (char c : {'K', 'H', 'S'}) byte_write_u8(&w, static_cast<uint8_t>(c));
  byte_write_u8(&w, HIGH_SCORE_VERSION);
  auto field = [&](const char* s, size_t n) {
    // At most n - 1 characters are taken, so the field's last byte is 0 even if the source lacks a
    // NUL. The rest is zero-filled: "Vexa" becomes 4 letters and 5 zeros, and stale bytes behind
    // the NUL stay out of the file.
    const size_t len = strnlen(s, n - 1);
    for (size_t i = 0; i < n; i++) byte_write_u8(&w, i < len ? static_cast<uint8_t>(s[i]) : 0);
  };
  field(table.saying, HIGH_SCORE_SAYING_SIZE);
  for (const high_score& row : table.rows) {
    field(row.callsign, HIGH_SCORE_CALLSIGN_SIZE);
    byte_write_s32(&w, row.score);
    byte_write_s8(&w, row.starting_level);
    byte_write_s8(&w, row.ending_level);
    byte_write_u8(&w, row.difficulty);
    byte_write_s16(&w, row.kill_ratio);
    byte_write_s16(&w, row.hostage_ratio);
    byte_write_s32(&w, row.seconds);
  }
  return w.bytes;
}

// What is not set here stays 0: the level column is blank, the time reads 0:00:00 and the
// difficulty is the lowest.
void high_scores_defaults(high_score_file* table) {
  *table = {};
  std::snprintf(table->saying, sizeof table->saying, "%s", Game_text[TXT_DEFAULT_SAYING]);
  for (int i = 0; i < HIGH_SCORE_ROWS; i++) {
    std::snprintf(table->rows[i].callsign, sizeof table->rows[i].callsign, "%s",
                  Default_callsigns[i]);
    table->rows[i].score = (10 - i) * 1000;
  }
}

void high_scores_load() {
  High_scores = {};
  const char* name = high_scores_file_name();
  FILE* f = wince_fopen(name, "rb");
  if (!f) {
    high_scores_defaults(&High_scores);
    return;
  }
  // One byte more than a table holds tells a longer file from a table.
  uint8_t bytes[HIGH_SCORE_FILE_SIZE + 1];
  const size_t n = std::fread(bytes, 1, sizeof bytes, f);
  const bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  // After a read error the parser is skipped, and the table keeps the zeros it was given at the
  // start.
  if (read_error || !high_scores_parse(bytes, n, &High_scores))
    console_print(LOG_WARNING, "%s is not a high-score file; the list starts empty\n", name);
}

int high_scores_save() {
  const char* name = high_scores_file_name();
  const std::vector<uint8_t> bytes = high_scores_bytes(High_scores);
  // Written whole beside the old list, which a failed write leaves.
  if (cfile_write_replace_path(name, bytes.data(), bytes.size()) != 0) {
    message_box(Game_text[TXT_WARNING], 1, Game_text[TXT_OK], "%s\n'%s'",
                Game_text[TXT_HIGH_SCORES_NOT_WRITTEN], name);
    return 1;
  }
  return 0;
}

// Other row numbers are ignored. The row is cleared first, so nothing of a previous result remains
// in it.
void high_score_fill(int n) {
  if (n < 0 || n > HIGH_SCORE_CURRENT_ROW) return;
  high_score& row = n == HIGH_SCORE_CURRENT_ROW ? High_score_current : High_scores.rows[n];
  const player& p = Player_records[Player_num];
  row = {};
  std::snprintf(row.callsign, sizeof row.callsign, "%s", p.callsign);
  row.score = p.score;
  row.starting_level = p.starting_level;
  row.ending_level = p.level;
  row.difficulty =
      static_cast<uint8_t>(Skill_level >= 0 && Skill_level < HIGH_SCORE_SKILLS ? Skill_level : 0);
  // Whole percent, rounded down: 45 of 60 robots give 4500 / 60 = 75. A total of 0 gives 0 instead
  // of a division by zero.
  row.kill_ratio = static_cast<int16_t>(
      p.num_robots_total > 0 ? p.num_kills_total * 100 / p.num_robots_total : 0);
  row.hostage_ratio = static_cast<int16_t>(
      p.hostages_total > 0 ? p.hostages_rescued_total * 100 / p.hostages_total : 0);
  // The hours are counted apart from the 16.16 seconds, whose fraction is dropped: 1 hour and 90.5
  // seconds give 3600 + 90 = 3690.
  row.seconds = p.hours_total * 3600 + (p.time_total >> 16);
}

int high_scores_entry_row(const high_score_file& table, int32_t score) {
  // A tie ranks below the older result. Free rows hold score 0, so a score of 0 does not enter
  // even an empty table.
  for (int i = 0; i < HIGH_SCORE_ROWS; i++)
    if (table.rows[i].score < score) return i;
  return -1;
}

void high_scores_insert(high_score_file* table, int row, const high_score& entry) {
  if (row < 0 || row >= HIGH_SCORE_ROWS) return;
  // Runs from the bottom up so that each row is copied before it is overwritten; the other
  // direction would repeat one row down to the end.
  for (int i = HIGH_SCORE_ROWS - 1; i > row; i--) table->rows[i] = table->rows[i - 1];
  table->rows[row] = entry;
}

void high_scores_offer_entry(int flag) {
  // Multiplayer results count only in cooperative games.
  if ((Game_mode_flags & GAME_MODE_MULTI) && !(Game_mode_flags & GAME_MODE_COOP)) return;
  high_scores_load();
  const int row = high_scores_entry_row(High_scores, Player_records[Player_num].score);
  if (row < 0) {
    if (flag == 0) {
      high_score_fill(HIGH_SCORE_CURRENT_ROW);
      high_scores_show(HIGH_SCORE_CURRENT_ROW);
    }
    return;
  }
  // A new first place replaces the saying; other rows leave it alone and get a message whose text
  // is picked by the row, 1 to 9.
  if (row == 0) {
    char saying[SAYING_INPUT_LEN + 1] = "";
    menu_item items[2] = {};
    items[0].type = MENU_ITEM_TEXT;
    items[0].text = const_cast<char*>(Game_text[TXT_LEAVE_A_SAYING]);
    items[1].type = MENU_ITEM_INPUT;
    items[1].text = saying;
    items[1].text_len = SAYING_INPUT_LEN;
    items[1].value = -1;
    menu_run(Game_text[TXT_CONGRATULATIONS], Game_text[TXT_HIGHEST_SCORE_OF_ALL], 2, items,
             nullptr);
    std::snprintf(High_scores.saying, sizeof High_scores.saying, "%s",
                  saying[0] ? saying : NO_COMMENT);
  } else {
    message_box(Game_text[TXT_CONGRATULATIONS], 1, Game_text[TXT_OK], "%s %s!",
                Game_text[TXT_YOU_HAVE_THE], Game_text[TXT_HIGHEST_SCORE + row]);
  }
  // A blank entry opens the gap first, because filling writes into the table row itself and would
  // otherwise overwrite the result standing there. Saving comes before showing, since the screen
  // reads the list back from the file.
  high_scores_insert(&High_scores, row, high_score{});
  high_score_fill(row);
  high_scores_save();
  high_scores_show(row);
}

void high_scores_show(int highlight) {
  // Each pass loads and draws the list afresh. A second pass follows only a reset: the deleted
  // file then counts as missing, and the defaults appear.
  for (;;) {
    high_scores_load();
    screen_mode_set(SCREEN_MODE_MENU);
    draw_table(highlight);
    if (highlight == HIGH_SCORE_CURRENT_ROW) high_score_draw_row(highlight, High_score_current);
    screen_palette_fade_in(Game_palette, 32);
    inputs_flush();
    bool reset = false, done = false;
    fix last = timer_get_fix_seconds();
    int k = 0;
    while (!done) {
      if (highlight >= 0) {
        // Waits out the rest of the step, so the pulse keeps its pace however fast the machine is.
        // Without a highlighted row the loop is not paced here.
        while (timer_elapsed(timer_get_fix_seconds(), last) < PULSE_STEP) {
        }
        last = timer_get_fix_seconds();
        const int v = 2 * (pulse(k) + 7);
        canvas_set_font(score_font(8));
        grey(v);
        // Drawn over itself with the same text at the same place, so only the brightness changes
        // and nothing needs erasing.
        high_score_draw_row(highlight, highlight == HIGH_SCORE_CURRENT_ROW
                                           ? High_score_current
                                           : High_scores.rows[highlight]);
        screen_update();
        k = (k + 1) % PULSE_STEPS;
      }
      if (screen_ends_by_button()) done = true;
      songs_check_repeat();
      switch (const int key = key_get_buffered()) {
        case KEY_ESC:
        case KEY_ENTER:
        case KEY_SPC: done = true; break;
        case KEY_PRSCR: screenshot_save(0); break;
        default:
          // Yes is the second button, hence answer 1. The reset works only in the plain view, not
          // while a new result is shown.
          if (key == KEY_MOD_CTRL + KEY_R && highlight == -1 &&
              message_box(nullptr, 2, Game_text[TXT_NO], Game_text[TXT_YES], "%s",
                          Game_text[TXT_CLEAR_HIGH_SCORES]) == 1) {
            DeleteFileW(wince_widen(high_scores_file_name()).c_str());
            screen_palette_fade_out(Game_palette, 32);
            reset = done = true;
          } else if (key == KEY_MOD_CTRL + KEY_R && highlight == -1) {
            // The question was declined; the table is drawn again where the box covered it.
            draw_table(highlight);
            screen_update();
          }
          break;
      }
    }
    if (!reset) break;
  }
  screen_palette_fade_out(Game_palette, 32);
  canvas_select(nullptr);
  inputs_flush();
}

void high_score_format_score(int32_t score, char* out, size_t size) {
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(score));
  char grouped[24];
  size_t o = 0;
  for (int i = 0; i < n; i++) {
    grouped[o++] = digits[i];
    const int left = n - 1 - i;
    // A comma follows a digit when a multiple of three digits remains: in 10000 the second digit
    // has 3 left, giving "10,000". The sign test keeps -123 from becoming "-,123". The longest
    // result, "-2,147,483,648", is 14 characters.
    if (n > 3 && left > 0 && left % 3 == 0 && digits[i] != '-') grouped[o++] = ',';
  }
  grouped[o] = 0;
  std::snprintf(out, size, "%s", grouped);
}

void high_score_format_levels(int start, int end, char* out, size_t size) {
  if (start == 0 || end == 0) {
    std::snprintf(out, size, "%s", "");
    return;
  }
  // The signs choose the format and are then removed, so a secret level shows an S and no minus: 3
  // and -1 give "3-S1".
  const char* format =
      start > 0 ? (end > 0 ? "%d-%d" : "%d-S%d") : (end > 0 ? "S%d-%d" : "S%d-S%d");
  std::snprintf(out, size, format, std::abs(start), std::abs(end));
}

void high_score_draw_right(int right_x, int y, const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The ones are replaced before measuring, so the width is that of the characters really drawn.
  for (char* p = text; *p; p++)
    if (*p == '1') *p = static_cast<char>(132);
  int w, h, aw;
  font_string_size(text, &w, &h, &aw);
  // The measured width already belongs to the chosen font, so it is subtracted after right_x is
  // scaled.
  draw_string(sx(right_x) - w, sy(y), text);
}

// Sets the font but not the colour, which the caller chooses beforehand; the pulse relies on this.
void high_score_draw_row(int n, const high_score& row) {
  // Rows are 9 units apart, with a wider gap of 17 after the first and before the current result:
  // row 0 is at 66, row 1 at 83, row 9 at 155 and row 10 at 172.
  int y = 9 * n + 77;
  if (n == 0) y -= 8;
  if (n == HIGH_SCORE_CURRENT_ROW) y += 8;
  y -= 3;
  canvas_set_font(score_font(8));
  if (n < HIGH_SCORE_ROWS) high_score_draw_right(57, y, "%d.", n + 1);
  // An empty callsign marks a free row, whose other columns are left out.
  if (!row.callsign[0]) {
    draw_string(sx(66), sy(y), Game_text[TXT_EMPTY_SLOT]);
    return;
  }
  char callsign[HIGH_SCORE_CALLSIGN_SIZE];
  std::snprintf(callsign, sizeof callsign, "%s", row.callsign);
  draw_string(sx(66), sy(y), callsign);
  char text[32];
  high_score_format_score(row.score, text, sizeof text);
  high_score_draw_right(149, y, "%s", text);
  if (row.difficulty < HIGH_SCORE_SKILLS)
    draw_string(sx(165), sy(y), Game_text[TXT_SKILL_TRAINEE + row.difficulty]);
  high_score_format_levels(row.starting_level, row.ending_level, text, sizeof text);
  if (text[0]) high_score_draw_right(232, y, "%s", text);
  // 3690 seconds are drawn as 1:01:30.
  const int s = row.seconds;
  high_score_draw_right(276, y, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
}
