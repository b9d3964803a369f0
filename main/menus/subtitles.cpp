// Movie subtitles.
#include "main/menus/subtitles.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "support/args.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"

subtitle Subtitles[MAX_SUBTITLES];
int Subtitle_count = 0;
int Subtitle_line_step = 0;

namespace {

// Owns the characters that the subtitle entries point into, so it must not be changed while
// entries are in use.
std::vector<char> Subtitle_text;
int Subtitles_active[MAX_ACTIVE_SUBTITLES];
int Subtitles_active_count = 0;
// The next entry to start. Entries are taken in file order, so one with an earlier first frame
// waits behind the entry before it.
int Subtitle_next = 0;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A decimal number as atoi reads it, held to the range of the table's
// 16-bit frames.
int16_t read_frame(const char* p) {
  while (is_blank(*p)) p++;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  long value = 0;
  // Digits stop being added once the value is past the 16-bit range, so a long number cannot
  // overflow: 40000 ends as 32767. Text without digits gives 0.
  for (; *p >= '0' && *p <= '9'; p++)
    if (value <= INT16_MAX + 1L) value = value * 10 + (*p - '0');
  if (negative) value = -value;
  if (value > INT16_MAX) value = INT16_MAX;
  if (value < INT16_MIN) value = INT16_MIN;
  return static_cast<int16_t>(value);
}

// The name with its extension replaced by ".TXB".
std::string scrambled_twin(const char* name) {
  std::string twin = name;
  const size_t dot = twin.rfind('.');
  // "intro.tex" becomes "intro.TXB"; a name without a dot just gets the ending.
  if (dot != std::string::npos) twin.resize(dot);
  return twin + ".TXB";
}

}  // namespace

// Skips the rest of the current word and the blanks after it; null means no further word.
const char* subtitle_next_field(const char* p) {
  while (*p && !is_blank(*p)) p++;
  while (*p && is_blank(*p)) p++;
  return *p ? p : nullptr;
}

int subtitles_load(const char* filename) {
  Subtitle_count = 0;
  if (!args_find("-subtitles")) return 0;
  bool scrambled = false;
  cfile* fp = cfile_open(filename, "rb");
  if (!fp) {
    fp = cfile_open(scrambled_twin(filename).c_str(), "rb");
    scrambled = fp != nullptr;
  }
  if (!fp) return 0;
  std::vector<uint8_t> bytes;
  const int whole = cfile_read_rest(fp, &bytes);
  cfile_close(fp);
  if (!whole) return 0;
  Subtitle_text.assign(bytes.begin(), bytes.end());
  // The NUL ends a last line without a line feed. It is added before the data pointer is taken,
  // because growing may move the characters.
  Subtitle_text.push_back('\0');
  char* p = Subtitle_text.data();
  char* const end = p + bytes.size();
  while (p < end) {
    char* line = p;
    char* feed = static_cast<char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    p = feed ? feed + 1 : end;
    if (feed) {
      *feed = '\0';
      if (feed > line && feed[-1] == '\r') feed[-1] = '\0';
    }
    // Works on a single line, so it comes after the split and before the test for a comment line.
    if (scrambled) text_unscramble_line(line);
    if (line[0] == ';') continue;
    if (Subtitle_count == MAX_SUBTITLES) {
      console_print(LOG_DEBUG, "Subtitles of <%s> past the first %d are not shown\n", filename,
                    MAX_SUBTITLES);
      break;
    }
    const char* last = subtitle_next_field(line);
    const char* text = last ? subtitle_next_field(last) : nullptr;
    // A line of fewer than three fields, a blank one included, ends the reading; the entries
    // before it stay.
    if (!text) break;
    // "120 180 Hello there" is shown from frame 120 to 180. The text runs to the line's end,
    // blanks included.
    Subtitles[Subtitle_count++] = {read_frame(line), read_frame(last), text};
  }
  return 1;
}

void subtitles_free() {
  Subtitle_text.clear();
  Subtitle_text.shrink_to_fit();
  Subtitle_count = 0;
}

void subtitles_draw(int frame) {
  // Frame 0 resets the active list and sets font and colours, so each movie has to begin with it.
  if (frame == 0) {
    Subtitles_active_count = 0;
    Subtitle_next = 0;
    font* f = Game_fonts[8 + (Game_fonts_hires ? 1 : 0)];
    canvas_set_font(f);
    const int h = f ? f->height : 0;
    // A quarter of the height is added as spacing: height 8 gives a step of 10.
    Subtitle_line_step = h + h / 4;
    canvas_set_font_colors(255, -1);
  }
  bool removed = false;
  int kept = 0;
  for (int i = 0; i < Subtitles_active_count; i++) {
    // The last frame still shows the text; it goes on the one after. The survivors move up in
    // place and keep their order.
    if (Subtitles[Subtitles_active[i]].last_frame < frame)
      removed = true;
    else
      Subtitles_active[kept++] = Subtitles_active[i];
  }
  Subtitles_active_count = kept;
  // Runs after the expired entries are gone, so their places are free before the limit is tested.
  while (Subtitle_next < Subtitle_count && Subtitles[Subtitle_next].first_frame <= frame) {
    if (Subtitles_active_count == MAX_ACTIVE_SUBTITLES) error_fatal("Too many active subtitles!");
    Subtitles_active[Subtitles_active_count++] = Subtitle_next++;
  }
  if (!Current_canvas) return;
  int y = Current_canvas->bm.h - 3 * Subtitle_line_step - 5;
  // The strip is blacked out only when a text went away; otherwise the remaining lines are drawn
  // over themselves at the same place.
  if (removed) {
    canvas_set_color(0);
    draw_rect(0, y, Current_canvas->bm.w - 1, Current_canvas->bm.h - 1);
  }
  for (int i = 0; i < Subtitles_active_count; i++) {
    draw_string(FONT_CENTERED, y, Subtitles[Subtitles_active[i]].text);
    y += Subtitle_line_step + 1;
  }
}
