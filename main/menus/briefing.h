#pragma once
// Briefings: full-screen pictures over which the text of a briefing file
// types itself out, with a blinking cursor and, on some screens, an
// animated bitmap, a spinning robot or a looping robot movie in a window.
//
// The file is text (a missing one is tried as its scrambled twin, the name
// with its last extension replaced by ".txb", every byte but the line feed
// scrambled as the game texts are; carriage returns are dropped). Lines
// "$S n" cut it into messages; message 0 starts the text, message n right
// after the line "$S n". A screen shows one message. "$" and a letter are
// codes (the layout, colours, pictures, robot views, page ends); ';' at a
// line's start is a comment; a '\' before a line feed joins two lines.
#include <cstdint>
#include <string>

struct canvas;

inline constexpr int BRIEFING_SCREENS = 44;
// Pictures, bitmap and robot-movie names.
inline constexpr int BRIEFING_NAME_SIZE = 13;
inline constexpr int BRIEFING_COLORS = 7;
// The typing delay value that switches typing on; each character then
// takes 1/15 s.
inline constexpr int BRIEFING_TYPING = 1310;

// A screen: its picture, the level it belongs to (negative: a secret level;
// 0 before level 1; 126 and 127 the endings), its message and its text
// area in 320 x 200 units.
struct briefing_screen {
  char picture[BRIEFING_NAME_SIZE];
  int8_t level;
  uint8_t message;
  int16_t x, y, w, h;
};

// The built-in screens of first-generation missions; "$D" changes entries
// for the rest of a briefing.
extern briefing_screen Briefing_screen_table[BRIEFING_SCREENS];
// The text colours and their shadows, closest to the palette last sent to
// the screen; the erase colour is the closest to black.
extern int Briefing_colors[BRIEFING_COLORS];
extern int Briefing_shadow_colors[BRIEFING_COLORS];
extern int Briefing_erase_color;
// Where the next character goes, on the screen canvas.
extern int Briefing_text_x, Briefing_text_y;
extern int Briefing_color;
extern int Briefing_tab;
// The picture loaded last ("brief03.pcx" at first).
extern char Briefing_picture_name[BRIEFING_NAME_SIZE];

// Shows the briefing of a level: the screen numbered as the level (the
// built-in table's entries for that level in a first-generation mission,
// after the level-0 entries before level 1). Escape ends it. Null or a
// missing file shows nothing; so does "-noscreens" (Skip_briefings).
void briefing_run(const char* filename, int level);
// One screen (its picture for the built-in table, then its message); 1
// when Escape ended it.
int briefing_show_screen(int screen, int unused);
int briefing_show_message(int screen);
// Interprets a message's text on the current screen; 1 when Escape ended it.
int briefing_interpret(int screen, const char* text);
// Draws a character at the text position (with its shadow; typed with a
// 1/15 s delay when `delay` is not 0); its width.
int briefing_put_char(int c, int delay, int robot, int cursor);
// The next buffered key; a screenshot key saves a picture and gives 0, a
// mouse button counts as Space.
int briefing_get_key();

// The whole text of a briefing file (either form) into `out`; 0 when
// neither form could be read.
int briefing_load_text(const char* filename, std::string* out);
// The start of message n in the loaded text, or null.
const char* briefing_find_message(const std::string& text, int n);
void briefing_init_colors();
// Shows a picture over the whole screen with fades (a picture that cannot
// be read is fatal).
void briefing_load_picture(const char* name);
void briefing_redraw_picture(int screen);
// Reads "$D" (screen, picture, level, message, x, y, w, h) into the table
// and makes it the current screen; the cursor moves past the line.
const char* briefing_define_screen(const char* p);
// Cursor readers: skip blanks, read decimal digits, then skip one more
// character / skip past the line feed; a word up to a blank or the line's
// end, then past the line feed (at most size - 1 characters are kept).
const char* briefing_read_number(const char* p, int* out);
const char* briefing_read_number_line(const char* p, int* out);
const char* briefing_read_word_line(const char* p, char* word, int size);
void briefing_flash_cursor(int flag);
void briefing_animate_bitmap();
void briefing_draw_robot(int robot);
void briefing_robot_window_create();
void briefing_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
