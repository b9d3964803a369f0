// Briefings: the screens of a briefing file, its text typed out by the
// interpreter of its "$" codes.
#include "main/menus/briefing.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/blit.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/iff.h"
#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/text.h"
#include "main/game/mission.h"
#include "main/game/pause.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/movie.h"
#include "main/menus/songs.h"
#include "platform/digi.h"
#include "platform/display.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"
#include "support/strutil.h"

namespace {

// Fields are picture, level, message number, then x, y, width and height of the text area in 320 x
// 200 units. Order matters: briefing_run shows the leading entries of level 0 before level 1 and
// stops at the first entry of another level. A level may own several entries, shown in table
// order: level 6 has message 10 over "brief03.pcx", then message 11 over "merc01.pcx".
constexpr briefing_screen Builtin_screens[BRIEFING_SCREENS] = {
    {"brief01.pcx", 0, 1, 13, 140, 290, 59},      {"brief02.pcx", 0, 2, 27, 34, 257, 177},
    {"brief03.pcx", 0, 3, 20, 22, 257, 177},      {"brief02.pcx", 0, 4, 27, 34, 257, 177},
    {"moon01.pcx", 1, 5, 10, 10, 300, 170},       {"moon01.pcx", 2, 6, 10, 10, 300, 170},
    {"moon01.pcx", 3, 7, 10, 10, 300, 170},       {"venus01.pcx", 4, 8, 15, 15, 300, 200},
    {"venus01.pcx", 5, 9, 15, 15, 300, 200},      {"brief03.pcx", 6, 10, 20, 22, 257, 177},
    {"merc01.pcx", 6, 11, 10, 15, 300, 200},      {"merc01.pcx", 7, 12, 10, 15, 300, 200},
    {"brief03.pcx", 8, 13, 20, 22, 257, 177},     {"mars01.pcx", 8, 14, 10, 100, 300, 200},
    {"mars01.pcx", 9, 15, 10, 100, 300, 200},     {"brief03.pcx", 10, 16, 20, 22, 257, 177},
    {"mars01.pcx", 10, 17, 10, 100, 300, 200},    {"jup01.pcx", 11, 18, 10, 40, 300, 200},
    {"jup01.pcx", 12, 19, 10, 40, 300, 200},      {"brief03.pcx", 13, 20, 20, 22, 257, 177},
    {"jup01.pcx", 13, 21, 10, 40, 300, 200},      {"jup01.pcx", 14, 22, 10, 40, 300, 200},
    {"saturn01.pcx", 15, 23, 10, 40, 300, 200},   {"brief03.pcx", 16, 24, 20, 22, 257, 177},
    {"saturn01.pcx", 16, 25, 10, 40, 300, 200},   {"brief03.pcx", 17, 26, 20, 22, 257, 177},
    {"saturn01.pcx", 17, 27, 10, 40, 300, 200},   {"uranus01.pcx", 18, 28, 100, 100, 300, 200},
    {"uranus01.pcx", 19, 29, 100, 100, 300, 200}, {"uranus01.pcx", 20, 30, 100, 100, 300, 200},
    {"uranus01.pcx", 21, 31, 100, 100, 300, 200}, {"neptun01.pcx", 22, 32, 10, 20, 300, 200},
    {"neptun01.pcx", 23, 33, 10, 20, 300, 200},   {"neptun01.pcx", 24, 34, 10, 20, 300, 200},
    {"pluto01.pcx", 25, 35, 10, 20, 300, 200},    {"pluto01.pcx", 26, 36, 10, 20, 300, 200},
    {"pluto01.pcx", 27, 37, 10, 20, 300, 200},    {"aster01.pcx", -1, 38, 10, 90, 300, 200},
    {"aster01.pcx", -2, 39, 10, 90, 300, 200},    {"aster01.pcx", -3, 40, 10, 90, 300, 200},
    {"end01.pcx", 127, 1, 23, 40, 320, 200},      {"end02.pcx", 126, 1, 5, 5, 300, 200},
    {"end01.pcx", 126, 2, 23, 40, 320, 200},      {"end03.pcx", 126, 3, 5, 5, 300, 200},
};

struct rgb {
  int r, g, b;
};
// Indexed by Briefing_color, which is the number of a "$C" code minus one: "$C3" selects {8, 31,
// 54}. Shadow_colors is parallel to it and must keep the same order.
constexpr rgb Text_colors[BRIEFING_COLORS] = {{0, 40, 0},   {40, 33, 35}, {8, 31, 54}, {0, 0, 54},
                                              {14, 14, 14}, {54, 54, 0},  {0, 54, 54}};
constexpr rgb Shadow_colors[BRIEFING_COLORS] = {{0, 6, 0}, {5, 5, 5},   {1, 4, 7},  {0, 0, 19},
                                                {0, 0, 0}, {19, 19, 0}, {0, 19, 19}};
// These replace only entries 0 to 2 in first-generation missions; the later colours still come
// from the tables above.
constexpr rgb First_gen_text_colors[3] = {{0, 54, 0}, {42, 38, 32}, {63, 0, 0}};
constexpr rgb First_gen_shadow_colors[3] = {{0, 19, 0}, {14, 14, 14}, {31, 0, 0}};

// The font of briefings: "font3-1.fnt" or its high-resolution twin.
constexpr int BRIEFING_FONT = 8;
constexpr int SOUND_BRIEFING_AMBIENT = 94;
constexpr int SOUND_BRIEFING_TYPING = 95;
// Room for a name of 29 characters, the "#0" that "$N" and "$O" append, and the terminator.
constexpr int ANIM_NAME_SIZE = 32;

// The interpreter's state for the message being shown.
struct interpreter {
  // Replaced by "$D" and "$U"; wrapping, tabs and page ends are measured against it.
  briefing_screen area{};  // the current screen's text area, on the screen
  int delay = 0;           // 0: the rest of the page appears at once
  // Toggled by "$F": whether a cursor is drawn while typing and blinks while waiting.
  int flashing = 0;
  // Index into Robot_info, or -1 when no robot is shown.
  int robot = -1;
  // Owned here. It has to be freed through robot_window_free before the state is reset, or the
  // pointer is lost.
  canvas* robot_window = nullptr;
  // Bitmap name with its frame, as in "name#7"; empty when no animation runs.
  // briefing_animate_bitmap rewrites the number in place.
  char anim_name[ANIM_NAME_SIZE] = "";
  int anim_mode = 0;  // 0 ping-pong, 1 loop
  int anim_direction = 1;
  // Calls of briefing_animate_bitmap still to be skipped before the next frame.
  int anim_steps = 0;
  // Cleared whenever a picture is shown, since that brings its own palette and the animation must
  // set its version again.
  bool anim_palette_set = false;
  bool robot_playing = false;
  // While false, the first printed character or a "$P" loads the fallback picture, so text never
  // starts without a background.
  bool picture_loaded = false;
  // Set by "$P" and acted on at the bottom of the interpreter's loop, where page_end clears it.
  bool new_page = false;
  int skip_line_feeds = 0;
  int ambient_channel = -1;
  int typing_channel = -1;
  // Set to 1 by Escape; it becomes the interpreter's return value and so ends the run of screens.
  int abort = 0;
  fix last_char_time = 0;
  angles robot_angles{};
};

// Reset at the start of each message, so flashing, robot, animation and typing speed do not carry
// over from one message to the next.
interpreter B;
// The whole text of the current briefing file. The interpreter walks it by pointer, so it must not
// change while a message is shown; briefing_run clears it afterwards.
std::string Briefing_text;
// Palette of the picture last read. The animation blackens one entry here, while Game_palette
// keeps the picture's own values for the fades.
uint8_t Briefing_palette[PALETTE_SIZE];

// The index is checked before the list is read; with no valid mission selected the answer is false
// and the later script rules apply.
bool first_generation() {
  return Mission_current_index >= 0 && Mission_current_index < MAX_MISSIONS &&
         Mission_list[Mission_current_index].generation == 1;
}

int line_height() { return Art_hires ? 16 : 8; }

int screen_width() { return Screen ? Screen->width : 320; }
int screen_height() { return Screen ? Screen->height : 200; }

// Converts an area from 320 x 200 units to the screen's size, with fractions cut off. At 640 x
// 480, {13, 140, 290, 59} becomes x 26, y 336, w 580, h 141. Picture, level and message are copied
// unchanged.
briefing_screen scaled(const briefing_screen& s) {
  briefing_screen out = s;
  out.x = static_cast<int16_t>(s.x * screen_width() / 320);
  out.w = static_cast<int16_t>(s.w * screen_width() / 320);
  out.y = static_cast<int16_t>(s.y * screen_height() / 200);
  out.h = static_cast<int16_t>(s.h * screen_height() / 200);
  return out;
}

bool valid_screen(int i) { return i >= 0 && i < BRIEFING_SCREENS; }

void draw_text(int x, int y, const char* s, int color) {
  canvas_set_font_colors(color, -1);
  draw_string(x, y, s);
}

// Resetting the channel to -1 makes a second call do nothing, so page ends, "$S" and the final
// clean-up can all stop the same sound.
void stop_channel(int* channel) {
  if (*channel >= 0) sound_stop_channel(*channel);
  *channel = -1;
}

// Returns -1 when the sound does not resolve, a value that stop_channel ignores.
int start_looping(int game_sound, fix volume) {
  const int index = sound_resolve_index(game_sound);
  return index < 0 ? -1 : sound_channel_start(index, volume, 0x7fff, 1);
}

void robot_window_free() {
  if (B.robot_window) canvas_free_sub(B.robot_window);
  B.robot_window = nullptr;
}

void robot_movie_stop() {
  if (B.robot_playing) robot_movie_end();
  B.robot_playing = false;
}

// Shows a picture over the whole screen with its palette; a picture that
// cannot be read ends the program.
void show_picture(const char* name) {
  const int rc = pcx_show_fullscreen(name, Briefing_palette);
  if (rc != 0) {
    std::printf(
        "File '%s', PCX load error: %s (%i)\n  (It's a briefing screen.  Does this cause you "
        "pain?)\n",
        name, pcx_error_text(rc), rc);
    error_fatal("Error loading briefing screen <%s>, PCX load error: %s (%i)\n", name,
                pcx_error_text(rc), rc);
  }
  // The fades and redraws use Game_palette, so it has to follow the picture. Clearing
  // anim_palette_set makes a running animation set its altered palette again.
  std::memcpy(Game_palette, Briefing_palette, PALETTE_SIZE);
  B.picture_loaded = true;
  B.anim_palette_set = false;
}

void load_fallback_picture() { briefing_load_picture(Art_hires ? "end01b.pcx" : "end01.pcx"); }

// Waits for a key, blinking the cursor and keeping the robot view and the
// animation going; the key.
int wait_for_key() {
  int key = briefing_get_key();
  while (key == 0) {
    // A short pause per round keeps the loop from spinning; it also sets the pace of the robot's
    // turning and the animation, which advance once per round.
    timer_sleep(655);
    briefing_flash_cursor(B.flashing);
    if (B.robot_playing) robot_movie_step();
    if (B.robot != -1) briefing_draw_robot(B.robot);
    if (B.anim_name[0]) briefing_animate_bitmap();
    // The cursor updates the screen by itself, so this update is needed only when something else
    // was drawn.
    if (B.robot_playing || B.robot != -1 || B.anim_name[0]) screen_update();
    key = briefing_get_key();
  }
  return key;
}

// The end of a page: wait, then a fresh page at the area's top.
void page_end(int screen) {
  // Cleared before the wait, so one "$P" ends exactly one page.
  B.new_page = false;
  stop_channel(&B.typing_channel);
  const int key = wait_for_key();
  robot_movie_stop();
  B.robot = -1;
  // Escape leaves before the redraw; the caller sees abort and ends its loop.
  if (key == KEY_ESC) {
    B.abort = 1;
    return;
  }
  briefing_redraw_picture(screen);
  Briefing_text_x = B.area.x;
  Briefing_text_y = B.area.y;
  // Space or Enter speeds up only the page they were pressed on, so typing resumes here.
  B.delay = BRIEFING_TYPING;
}

// Gives the start of the next line, or the terminator itself on the last line, so callers can go
// on reading without passing the end of the text.
const char* skip_line(const char* p) {
  while (*p && *p != '\n') p++;
  return *p ? p + 1 : p;
}

// The picture of "$Z": the high-resolution form ("b" before the '.') when
// it exists and high-resolution art is on.
void load_named_picture(const char* name) {
  const char* dot = std::strchr(name, '.');
  if (Art_hires && dot) {
    const std::string hires = std::string(name, dot) + "b" + dot;
    // The high-resolution name is also taken when neither file exists; the load then fails and the
    // fatal error names that file.
    if (cfile_exist(hires.c_str()) || !cfile_exist(name)) {
      briefing_load_picture(hires.c_str());
      return;
    }
  }
  briefing_load_picture(name);
}

// "$B": an IFF picture drawn at (220, 45) of the screen, colour 255 clear.
void draw_bbm(const char* name) {
  const std::string bbm = std::string(name) + ".bbm";
  const char* file = bbm.c_str();
  bitmap bm;
  uint8_t palette[PALETTE_SIZE];
  const int rc = iff_load(file, &bm, BITMAP_LINEAR, palette);
  if (rc != 0) {
    // A missing picture is only logged and the text goes on, unlike a missing full-screen picture,
    // which ends the program.
    briefing_log("Can't load %s: %s\n", file, iff_error_text(rc));
    return;
  }
  bitmap_remap(&bm, palette, 255, -1);
  // Cuts the picture at the right and bottom edges: on a 320 x 200 screen at most 100 x 155 pixels
  // remain. A screen too small for the position gives a size of 0 or less, and nothing is drawn.
  const int w = std::min<int>(bm.w, screen_width() - 220),
            h = std::min<int>(bm.h, screen_height() - 45);
  if (w > 0 && h > 0) {
    canvas* window = canvas_create_sub(&Screen->cv, 220, 45, w, h);
    if (window) {
      canvas* old = canvas_select(window);
      bitmap_draw_masked_clipped(0, 0, &bm);
      canvas_select(old);
      canvas_free_sub(window);
    }
  }
  bitmap_free_data(&bm);
}

// Interprets one "$" code at p (the letter); the cursor after it, or null
// when the message ends.
const char* script_code(int screen, const char* p, int* prev) {
  // Codes that use up their whole line set prev to a line feed, so that a ';' opening the next
  // line is still recognised as a comment.
  const char code = *p;
  if (!code) return nullptr;
  p++;
  // Shared by names of both size limits, so it must be at least as large as BRIEFING_NAME_SIZE and
  // ANIM_NAME_SIZE - 2.
  char word[ANIM_NAME_SIZE];
  int n = 0;
  switch (code) {
    case 'A': break;
    case 'B':
      robot_window_free();
      p = briefing_read_word_line(p, word, BRIEFING_NAME_SIZE);
      draw_bbm(word);
      *prev = '\n';
      break;
    case 'C':
      p = briefing_read_number_line(p, &n);
      // Script colours count from 1: "$C2" gives index 1. Numbers outside 1 to BRIEFING_COLORS
      // fall back to the first colour.
      Briefing_color = n >= 1 && n <= BRIEFING_COLORS ? n - 1 : 0;
      *prev = '\n';
      break;
    case 'D':
      p = briefing_define_screen(p);
      *prev = '\n';
      break;
    case 'F':
      B.flashing = !B.flashing;
      p = skip_line(p);
      *prev = '\n';
      break;
    case 'N':
    case 'O':
      robot_window_free();
      p = briefing_read_word_line(p, word, ANIM_NAME_SIZE - 2);
      // The limit passed to the reader leaves space for "#0". The frame is advanced before
      // drawing, so the first one shown is 1.
      str_copy(B.anim_name, sizeof B.anim_name, (std::string(word) + "#0").c_str());
      B.anim_mode = code == 'O';
      B.anim_direction = 1;
      B.anim_steps = 0;
      *prev = '\n';
      break;
    case 'P':
      if (!B.picture_loaded) load_fallback_picture();
      p = skip_line(p);
      screen_update();
      B.new_page = true;
      *prev = '\n';
      break;
    case 'R':
      robot_window_free();
      robot_movie_stop();
      // The code's argument depends on the mission: a first-generation script gives a robot number
      // and gets a turning model, a later one gives a single letter, so "$Ra" plays "rba.mve". In
      // the second form only the letter is consumed, and the rest of the line is read as text.
      if (first_generation()) {
        p = briefing_read_number_line(p, &n);
        briefing_robot_window_create();
        B.robot = n >= 0 && n < Num_robot_types ? n : -1;
        if (B.robot != -1) briefing_draw_robot(B.robot);
        *prev = '\n';
      } else if (*p) {
        char movie[16];
        std::snprintf(movie, sizeof movie, "rb%c.mve", *p++);
        if (InitRobotMovie(movie)) {
          B.robot_playing = true;
          robot_movie_step();
          briefing_init_colors();
          briefing_log("Robot playing is %d!!!\n", 1);
        }
      }
      break;
    case 'S':
      // "$S" closes the message, and its number is the heading of the next one. The typing sound
      // stops and the text is brought to the screen before the wait; null tells the interpreter to
      // finish.
      stop_channel(&B.typing_channel);
      screen_update();
      if (wait_for_key() == KEY_ESC) B.abort = 1;
      B.flashing = 0;
      return nullptr;
    case 'T':
      p = briefing_read_number_line(p, &n);
      Briefing_tab = Art_hires ? 2 * n : n;
      *prev = '\n';
      break;
    case 'U':
      p = briefing_read_number_line(p, &n);
      // A number outside the table leaves the area and the text position as they were.
      if (valid_screen(n)) {
        B.area = Briefing_screen_table[n];
        Briefing_text_x = B.area.x;
        Briefing_text_y = B.area.y;
      }
      *prev = '\n';
      break;
    case 'Z':
      p = briefing_read_word_line(p, word, BRIEFING_NAME_SIZE);
      load_named_picture(word);
      *prev = '\n';
      break;
    // An unknown letter is dropped alone; whatever follows it on the line is printed as text.
    default: break;
  }
  (void)screen;
  return p;
}

}  // namespace

// Working copy of the built-in table, refilled at each briefing_run because "$D" overwrites
// entries.
briefing_screen Briefing_screen_table[BRIEFING_SCREENS];
int Briefing_colors[BRIEFING_COLORS];
int Briefing_shadow_colors[BRIEFING_COLORS];
int Briefing_erase_color = 0;
int Briefing_text_x = 0, Briefing_text_y = 0;
int Briefing_color = 0;
int Briefing_tab = 0;
char Briefing_picture_name[BRIEFING_NAME_SIZE] = "brief03.pcx";

void briefing_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  console_debug_v(format, args);
  va_end(args);
}

// Colours are stored as palette indices, so this has to run again after each palette change, or
// text would be drawn in whatever the old indices now mean.
void briefing_init_colors() {
  const bool first = first_generation();
  for (int i = 0; i < BRIEFING_COLORS; i++) {
    const rgb t = first && i < 3 ? First_gen_text_colors[i] : Text_colors[i];
    const rgb s = first && i < 3 ? First_gen_shadow_colors[i] : Shadow_colors[i];
    Briefing_colors[i] = palette_closest_screen_color(t.r, t.g, t.b);
    Briefing_shadow_colors[i] = palette_closest_screen_color(s.r, s.g, s.b);
  }
  Briefing_erase_color = palette_closest_screen_color(0, 0, 0);
}

int briefing_load_text(const char* filename, std::string* out) {
  out->clear();
  std::vector<uint8_t> bytes;
  bool scrambled = false;
  // When the plain file cannot be read, the scrambled twin is tried: "name.tex" becomes
  // "name.txb". If both fail the result is 0 and out stays empty.
  if (!cfile_read_all(filename, &bytes)) {
    std::string twin = filename;
    const size_t dot = twin.rfind('.');
    if (dot != std::string::npos) twin.resize(dot);
    twin += ".txb";
    if (!cfile_read_all(twin.c_str(), &bytes)) return 0;
    scrambled = true;
  }
  out->reserve(bytes.size());
  for (uint8_t c : bytes) {
    // Line feeds are stored unscrambled. Each other byte is decoded alone, as a string of one
    // character.
    if (scrambled && c != '\n') {
      char one[2] = {static_cast<char>(c), 0};
      text_unscramble_line(one);
      c = static_cast<uint8_t>(one[0]);
    }
    if (c == '\0') break;
    // Carriage returns are dropped because the interpreter and the line readers look only for
    // '\n'.
    if (c != '\r') out->push_back(static_cast<char>(c));
  }
  return 1;
}

// Reads a number and steps over the one character after it, so fields can be read in a row: "12
// 34" gives 12 and leaves the cursor at "34". Without digits the value is 0. Growth stops once the
// value reaches 100000, which caps it at 999999 while further digits are still consumed.
const char* briefing_read_number(const char* p, int* out) {
  while (*p == ' ' || *p == '\t') p++;
  long n = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (n < 100000) n = n * 10 + (*p - '0');
  *out = static_cast<int>(n);
  return *p ? p + 1 : p;
}

// Same parsing and cap as briefing_read_number, but everything left on the line is discarded.
const char* briefing_read_number_line(const char* p, int* out) {
  while (*p == ' ' || *p == '\t') p++;
  long n = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (n < 100000) n = n * 10 + (*p - '0');
  *out = static_cast<int>(n);
  return skip_line(p);
}

// size includes the terminator. A longer word is cut to size - 1 characters, yet read to its end,
// and the rest of the line is skipped.
const char* briefing_read_word_line(const char* p, char* word, int size) {
  while (*p == ' ' || *p == '\t') p++;
  int n = 0;
  for (; *p && *p != ' ' && *p != '\t' && *p != '\n'; p++)
    if (n < size - 1) word[n++] = *p;
  word[n] = '\0';
  return skip_line(p);
}

// Message 0 is the text from its very start. Others begin on the line after their "$S" code; the
// number is compared as a whole, so looking for 1 does not stop at "$S10". Null when no heading
// matches.
const char* briefing_find_message(const std::string& text, int n) {
  if (n == 0) return text.c_str();
  for (size_t at = text.find("$S"); at != std::string::npos; at = text.find("$S", at + 2)) {
    int number = 0;
    const char* after = briefing_read_number_line(text.c_str() + at + 2, &number);
    if (number == n) return after;
  }
  return nullptr;
}

const char* briefing_define_screen(const char* p) {
  const char* end = std::strchr(p, '\n');
  // Parsing works on a copy of the line, so a short line cannot draw its missing fields from the
  // next; they stay 0.
  const std::string line(p, end ? end : p + std::strlen(p));
  const char* q = line.c_str();
  int number = 0;
  q = briefing_read_number(q, &number);
  briefing_screen s{};
  int i = 0;
  while (*q == ' ') q++;
  for (; *q && *q != ' '; q++)
    if (i < BRIEFING_NAME_SIZE - 1) s.picture[i++] = *q;
  if (*q) q++;
  int v[6] = {};
  for (int& f : v)
    if (*q) q = briefing_read_number(q, &f);
  s.level = static_cast<int8_t>(v[0]);
  s.message = static_cast<uint8_t>(v[1]);
  s.x = static_cast<int16_t>(v[2]);
  s.y = static_cast<int16_t>(v[3]);
  s.w = static_cast<int16_t>(v[4]);
  s.h = static_cast<int16_t>(v[5]);
  s = scaled(s);
  // A number outside the table is not stored, but its area still takes effect for the current
  // message.
  if (valid_screen(number)) Briefing_screen_table[number] = s;
  B.area = s;
  Briefing_text_x = s.x;
  Briefing_text_y = s.y;
  return end ? end + 1 : p + line.size();
}

void briefing_load_picture(const char* name) {
  briefing_log("Loading new briefing <%s>\n", name);
  // Remembered so that briefing_redraw_picture can show the same picture again for a new page.
  str_copy(Briefing_picture_name, sizeof Briefing_picture_name, name);
  // The old palette fades out first, the new picture is drawn while the screen is dark, and
  // Game_palette, by then replaced by show_picture, fades in. Colours are looked up last, against
  // the new palette.
  screen_palette_fade_out(Game_palette, 32);
  show_picture(name);
  screen_update();
  screen_palette_fade_in(Game_palette, 32);
  briefing_init_colors();
}

void briefing_redraw_picture(int screen) {
  // First-generation screens take their picture from the table; later scripts use the one last
  // loaded by name.
  if (first_generation() && valid_screen(screen))
    show_picture(Briefing_screen_table[screen].picture);
  else
    show_picture(Briefing_picture_name);
  screen_palette_set(Game_palette);
  briefing_init_colors();
}

int briefing_get_key() {
  const int key = key_get_buffered();
  // Print Screen is handled here and reported as no key, so a screenshot neither ends a page nor
  // speeds up the typing.
  if (key == KEY_PRSCR) {
    screenshot_save(0);
    return 0;
  }
  return key;
}

void briefing_flash_cursor(int flag) {
  if (!flag) return;
  // The remainder runs from 0 to 0x7fff, half a second in 16.16 fixed point: the cursor is erased
  // for the first quarter second and lit for the next.
  const fix t = timer_get_fix_seconds() % 0x8000;
  canvas_select(nullptr);
  draw_text(Briefing_text_x + 1, Briefing_text_y, "_",
            t > 0x4000 ? Briefing_colors[Briefing_color] : Briefing_erase_color);
  screen_update();
}

void briefing_robot_window_create() {
  robot_window_free();
  if (!Screen) return;
  const int w = screen_width(), h = screen_height();
  // Proportional to the screen: x 138, y 55, 166 x 138 at 320 x 200, and x 276, y 132, 332 x 331
  // at 640 x 480.
  B.robot_window =
      canvas_create_sub(&Screen->cv, w * 138 / 320, h * 55 / 200, w * 166 / 320, h * 138 / 200);
}

void briefing_draw_robot(int robot) {
  if (robot < 0 || robot >= Num_robot_types || !B.robot_window) return;
  // The robot turns by a fixed step per call, so its speed depends on how often the callers draw
  // it.
  B.robot_angles.heading = static_cast<fixang>(B.robot_angles.heading + 150);
  canvas* old = canvas_select(B.robot_window);
  polymodel_draw_picture(Robot_info[robot].model_num, &B.robot_angles);
  canvas_select(old);
}

void briefing_animate_bitmap() {
  // Six calls are skipped between frames, so a frame is drawn on every seventh call, except for
  // the longer hold at the ends of a ping-pong.
  if (B.anim_steps != 0) {
    B.anim_steps--;
    return;
  }
  B.anim_steps = 6;
  if (!B.anim_name[0] || !Screen) return;
  if (!B.anim_palette_set) {
    B.anim_palette_set = true;
    // Three bytes per colour: this blackens entry 254 in the briefing's copy only.
    Briefing_palette[3 * 254] = Briefing_palette[3 * 254 + 1] = Briefing_palette[3 * 254 + 2] = 0;
    screen_palette_set(Briefing_palette);
  }
  char* hash = std::strchr(B.anim_name, '#');
  if (!hash) return;
  int frame = hash[1] - '0';
  if (hash[2] >= '0' && hash[2] <= '9') frame = frame * 10 + (hash[2] - '0');
  // A loop runs through frames 0 to 10 and starts over. A ping-pong runs from 0 to 14 and back;
  // stepping past an end clamps the frame and turns the direction round.
  if (B.anim_mode == 1) {
    frame = frame >= 10 ? 0 : frame + 1;
  } else {
    frame += B.anim_direction;
    if (frame > 14) {
      frame = 14;
      B.anim_direction = -1;
    }
    if (frame < 0) {
      frame = 0;
      B.anim_direction = 1;
    }
  }
  std::snprintf(hash + 1, sizeof B.anim_name - static_cast<size_t>(hash + 1 - B.anim_name), "%d",
                frame);
  const int size = B.anim_mode == 1 ? 94 : 64;
  const int w = screen_width();
  canvas* window = canvas_create_sub(&Screen->cv, 220 * w / 320, 45 * w / 320, size, size);
  const bitmap_ref ref = piggy_bitmap_by_name(B.anim_name);
  // A bitmap that is not found is skipped without ending the animation. One that is found must be
  // made resident before its pixels are drawn.
  if (window && ref) {
    piggy_make_bitmap_resident(ref);
    canvas* old = canvas_select(window);
    bitmap_draw_masked_clipped(0, 0, &Piggy_bitmaps[ref]);
    canvas_select(old);
  }
  if (window) canvas_free_sub(window);
  // Holds the end frames of a ping-pong. Frame 14 is first reached with direction 1 and gets no
  // hold; the next step goes to 15, is clamped to 14 and turned round, and that repeat sets the 64
  // skipped calls.
  if (B.anim_mode == 0 &&
      ((frame == 14 && B.anim_direction == -1) || (frame == 0 && B.anim_direction == 1)))
    B.anim_steps = 64;
}

// Draws one character at the text position and returns its width; the caller moves the position.
// delay only switches typing on or off: the pause is a fifteenth of a second whatever its value.
int briefing_put_char(int c, int delay, int robot, int cursor) {
  const char s[2] = {static_cast<char>(c), 0};
  int w = 0, h = 0, average = 0;
  font_string_size(s, &w, &h, &average);
  if (cursor && delay) {
    draw_text(Briefing_text_x + 1, Briefing_text_y, "_", Briefing_colors[Briefing_color]);
    screen_update();
  }
  const fix wait = delay ? F1_0 / 15 : 0;
  if (delay && B.anim_name[0]) briefing_animate_bitmap();
  // Waits from the previous character's time, so time already spent on drawing counts towards the
  // pause. A robot movie keeps playing meanwhile.
  while (timer_elapsed(timer_get_fix_seconds(), B.last_char_time) < wait) {
    if (B.robot_playing)
      robot_movie_step();
    else
      timer_sleep(F1_0 / 200);
  }
  if (robot != -1) briefing_draw_robot(robot);
  B.last_char_time = timer_get_fix_seconds();
  // The cursor sits where the letter goes, so it must be erased before the letter is drawn.
  if (cursor && delay) draw_text(Briefing_text_x + 1, Briefing_text_y, "_", Briefing_erase_color);
  // The shadow goes first and the letter one pixel to its right; reversed, the shadow would cover
  // the letter.
  draw_text(Briefing_text_x, Briefing_text_y, s, Briefing_shadow_colors[Briefing_color]);
  draw_text(Briefing_text_x + 1, Briefing_text_y, s, Briefing_colors[Briefing_color]);
  // Without typing, characters are not shown one by one; they appear at a later update, such as
  // that of "$P" or "$S".
  if (delay) screen_update();
  return w;
}

int briefing_interpret(int screen, const char* text) {
  // Must come before the reset below, which would otherwise drop the pointer to a window still
  // allocated.
  robot_window_free();
  B = interpreter{};
  Briefing_color = 0;
  B.delay = BRIEFING_TYPING;
  B.ambient_channel = start_looping(SOUND_BRIEFING_AMBIENT, F1_0 / 2);
  canvas_select(nullptr);
  canvas_set_font(Game_fonts[BRIEFING_FONT + (Game_fonts_hires ? 1 : 0)]);
  if (first_generation() && valid_screen(screen)) {
    B.area = scaled(Briefing_screen_table[screen]);
    Briefing_text_x = B.area.x;
    Briefing_text_y = B.area.y;
    // briefing_show_screen has already drawn this screen's picture, so no fallback is needed.
    B.picture_loaded = true;
  } else {
    B.area = Briefing_screen_table[0];
    Briefing_text_x = 13;
    // One line above 140, so that a first line feed brings the text to y 140.
    Briefing_text_y = 140 - (Art_hires ? 16 : 8);
  }
  briefing_log("Setting init x=%d y=%d\n", Briefing_text_x, Briefing_text_y);
  int prev = '\n';
  const char* p = text;
  bool ended = false;
  while (!ended && !B.abort) {
    if (!*p) {
      // A message without its "$S": the end of the text ends it the same way.
      stop_channel(&B.typing_channel);
      screen_update();
      if (wait_for_key() == KEY_ESC) B.abort = 1;
      break;
    }
    const char c = *p++;
    if (c == '$') {
      p = script_code(screen, p, &prev);
      if (!p) break;
    } else if (c == '\t') {
      // A tab only moves right, to a fixed column measured from the area's left edge; text already
      // past that column stays put.
      if (Briefing_text_x - B.area.x < Briefing_tab) Briefing_text_x = B.area.x + Briefing_tab;
    } else if (c == ';' && prev == '\n') {
      p = skip_line(p);
      continue;
    } else if (c == '\\') {
      // A backslash directly before a line feed joins the two lines: the line feed then leaves the
      // position alone.
      prev = '\\';
    } else if (c == '\n') {
      if (prev != '\\') {
        if (B.skip_line_feeds > 0)
          B.skip_line_feeds--;
        else
          Briefing_text_y += line_height();
        Briefing_text_x = B.area.x;
        // Text that runs off the area through a line feed gets a fresh picture at once, without
        // waiting for a key.
        if (B.area.y + B.area.h < Briefing_text_y) {
          briefing_redraw_picture(screen);
          Briefing_text_x = B.area.x;
          Briefing_text_y = B.area.y;
        }
      }
      prev = '\n';
    } else {
      if (!B.picture_loaded) load_fallback_picture();
      // Started by the first typed character rather than at the start of the message, so it also
      // restarts on the page after page_end stopped it.
      if (B.typing_channel < 0 && B.delay)
        B.typing_channel = start_looping(SOUND_BRIEFING_TYPING, F1_0);
      Briefing_text_x +=
          briefing_put_char(static_cast<unsigned char>(c), B.delay, B.robot, B.flashing);
      prev = static_cast<unsigned char>(c);
    }
    // Keys are read here only while typing. Once the page is hurried along, later presses stay in
    // the buffer for the wait at its end.
    if (B.delay) {
      const int key = briefing_get_key();
      if (key == KEY_ESC) {
        B.abort = 1;
        break;
      }
      if (key == KEY_SPC || key == KEY_ENTER) B.delay = 0;
    }
    // Wrapping is by character, after one has passed the right edge; a word may be split unless
    // the script breaks the line itself.
    if (Briefing_text_x > B.area.x + B.area.w) {
      Briefing_text_x = B.area.x;
      Briefing_text_y += line_height();
    }
    if (B.new_page || Briefing_text_y > B.area.y + B.area.h) {
      page_end(screen);
      ended = B.abort != 0;
    }
  }
  // Every way out of the loop arrives here, so the movie, the window and both looping sounds are
  // released on Escape as well.
  robot_movie_stop();
  robot_window_free();
  stop_channel(&B.ambient_channel);
  stop_channel(&B.typing_channel);
  return B.abort;
}

int briefing_show_message(int screen) {
  // First-generation screens look up their message number in the table; otherwise the argument is
  // itself the message number.
  const int number =
      first_generation() && valid_screen(screen) ? Briefing_screen_table[screen].message : screen;
  const char* message = briefing_find_message(Briefing_text, number);
  // A message that is not found counts as shown, not as aborted, so a sequence of screens carries
  // on.
  if (!message) return 0;
  briefing_init_colors();
  return briefing_interpret(screen, message);
}

int briefing_show_screen(int screen, int) {
  B.anim_palette_set = false;
  if (Skip_briefings) {
    briefing_log("Skipping briefing screen [%s]\n",
                 valid_screen(screen) ? Briefing_screen_table[screen].picture : "");
    return 0;
  }
  if (first_generation() && valid_screen(screen)) {
    const char* name = Briefing_screen_table[screen].picture;
    bitmap picture;
    bitmap_clear_data_ptr(&picture);
    const int rc = pcx_load(name, &picture, BITMAP_LINEAR, Briefing_palette);
    if (rc != 0) {
      std::printf("PCX load error: %s.  File '%s'\n\n", pcx_error_text(rc), name);
      briefing_log(
          "File '%s', PCX load error: %s (%i)\n  (It's a briefing screen.  Does this cause you "
          "pain?)\n",
          name, pcx_error_text(rc), rc);
      // An unreadable picture skips just this screen: 0 means not aborted, and the caller goes on
      // to the next.
      return 0;
    }
    // The palette is cleared before drawing so that the picture stays hidden until the fade-in.
    screen_palette_clear();
    canvas_select(nullptr);
    bitmap_draw_clipped(0, 0, &picture);
    screen_update();
    bitmap_free_data(&picture);
    std::memcpy(Game_palette, Briefing_palette, PALETTE_SIZE);
    screen_palette_fade_in(Briefing_palette, 32);
  }
  const int result = briefing_show_message(screen);
  screen_palette_fade_out(Game_palette, 32);
  return result;
}

void briefing_run(const char* filename, int level) {
  if (!filename) return;
  if (Skip_briefings) {
    briefing_log("Skipping all briefing screens.\n");
    return;
  }
  briefing_log("Trying briefing screen <%s>\n", filename);
  // Loaded before the music stops or the screen mode changes, so a briefing without a file leaves
  // both untouched.
  if (!briefing_load_text(filename, &Briefing_text)) {
    briefing_log("can't open %s!\n", filename);
    return;
  }
  // Undoes what "$D" codes of an earlier briefing wrote into the table.
  std::memcpy(Briefing_screen_table, Builtin_screens, sizeof Builtin_screens);
  str_copy(Briefing_picture_name, sizeof Briefing_picture_name, "brief03.pcx");
  songs_stop();
  screen_mode_set(SCREEN_MODE_MENU);
  canvas_select(nullptr);
  briefing_log("Playing briefing screen <%s>, level %d\n", filename, level);
  // Keys pressed before the briefing must not skip its first page; the same call at the end keeps
  // leftovers from reaching whatever runs next.
  key_clear_all();
  if (first_generation()) {
    bool aborted = false;
    // Level 1 is preceded by the four opening screens of level 0. Escape in any of them also
    // cancels the screens of the level itself.
    if (level == 1)
      for (int i = 0; i < BRIEFING_SCREENS && Briefing_screen_table[i].level == 0 && !aborted; i++)
        aborted = briefing_show_screen(i, 0) != 0;
    if (!aborted)
      for (int i = 0; i < BRIEFING_SCREENS; i++)
        if (Briefing_screen_table[i].level == level && briefing_show_screen(i, 0)) break;
  } else {
    // Later missions have no table of levels: the level number directly selects the message in the
    // text.
    briefing_show_screen(level, 0);
  }
  Briefing_text.clear();
  key_clear_all();
}
