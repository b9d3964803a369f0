#pragma once
// Menus: every menu, message box and settings screen is an array of
// menu_item records run by menu_run_full. The caller fills the items (kind,
// text, value, limits); the menu lays them out in a box centred on the menu
// screen, lets the player move the highlight, edit values and type text, and
// returns the chosen item. Changed values stay in the items. The module also
// owns the box background picture that menu boxes and dialogs are filled
// from.

#include <cstdint>

inline constexpr int MENU_ITEM_CHOICE = 0;
inline constexpr int MENU_ITEM_INPUT = 1;
inline constexpr int MENU_ITEM_CHECKBOX = 2;
inline constexpr int MENU_ITEM_RADIO = 3;
inline constexpr int MENU_ITEM_TEXT = 4;
inline constexpr int MENU_ITEM_NUMBER = 5;
inline constexpr int MENU_ITEM_INPUT_MENU = 6;
inline constexpr int MENU_ITEM_SLIDER = 7;

// Stored in the key by a callback, these end the menu with that result;
// MENU_KEY_CLOSE_NO_RESTORE also leaves the menu's picture on the screen.
inline constexpr int MENU_KEY_CLOSE = -2;
inline constexpr int MENU_KEY_CLOSE_NO_RESTORE = -3;

// Glyphs of the menu fonts.
inline constexpr char MENU_GLYPH_RADIO_OFF = '\x7f';
inline constexpr char MENU_GLYPH_RADIO_ON = '\x80';
inline constexpr char MENU_GLYPH_CHECK_OFF = '\x81';
inline constexpr char MENU_GLYPH_CHECK_ON = '\x82';
inline constexpr char MENU_GLYPH_SLIDER_LEFT = '\x83';
inline constexpr char MENU_GLYPH_SLIDER_RIGHT = '\x84';
inline constexpr char MENU_GLYPH_SLIDER_TRACK = '\x85';
inline constexpr char MENU_GLYPH_SLIDER_KNOB = '\x86';
inline constexpr char MENU_GLYPH_SCROLL_UP = '\x87';
inline constexpr char MENU_GLYPH_SCROLL_DOWN = '\x88';

inline constexpr int MENU_SAVED_TEXT_SIZE = 51;
// Items a scroll box shows at once.
inline constexpr int MENU_SCROLL_ITEMS = 15;

// One line of a menu. The caller owns the array and the text buffers.
struct menu_item {
  int32_t type;       // MENU_ITEM_*
  int32_t value;      // checkbox or radio 0/1; number or slider value; input
                      // fields: the cursor, -1 while nothing was typed
  int32_t min_value;  // number or slider
  int32_t max_value;
  int32_t group;     // radio group; input menu items: 1 while being edited
  int32_t text_len;  // input fields: characters accepted; the buffer holds
                     // that many and the terminating zero
  char* text;
  int16_t x, y, w, h;                     // set by the menu: position and size in the box
  int16_t right_offset;                   // width of the glyph or number column left of it
  uint8_t redraw;                         // drawn again on this pass
  char saved_text[MENU_SAVED_TEXT_SIZE];  // the text at layout (restored on
                                          // a cancelled edit); a slider's line
};

// Called on every pass of a running menu, after the key was read and before
// it is handled, with the item count, the items, the key (which it may
// replace, or set to MENU_KEY_CLOSE / MENU_KEY_CLOSE_NO_RESTORE) and the
// current item. Items it changes need their redraw flag set.
using menu_callback = void (*)(int nitems, menu_item* items, int* last_key, int citem);

// Flag of the weapon-order menus: Shift+Up/Down move items, no close box.
extern int Menu_reorder_mode;
// Pairs of (lowest, highest) characters that input fields accept, ended by a
// zero byte; null accepts every character. Set by callers around a menu.
extern const char* Menu_allowed_chars;
// Flag of the saved-game menu: items start at the left margin, item 0 is
// drawn by the callback only.
extern int Menu_picture_mode;

// 1 once the screen and the game fonts are there to draw menus with.
int menu_can_show();

// Runs a menu (-1 at once while menu_can_show() is 0). Title and subtitle (either may be null) are
// drawn as they stand, never used as formats. first_item -1 starts with no item current. pcx_name,
// when given, is drawn full screen behind the menu; width and height of 0 or more replace the
// widest item and the item block's height; tiny uses the small font and no scroll box. Returns the
// chosen index, -1 after Escape (and at once for nitems <= 0), or the value below -1 that the
// callback stored. Numbers and sliders come back within their limits and
// every radio group with exactly one button on.
int menu_run_full(const char* title, const char* subtitle, int nitems, menu_item* items,
                  menu_callback callback, int first_item, const char* pcx_name, int width,
                  int height, int tiny);
int menu_run(const char* title, const char* subtitle, int nitems, menu_item* items,
             menu_callback callback);
int menu_run_tiny(const char* title, const char* subtitle, int nitems, menu_item* items,
                  menu_callback callback);
int menu_run_from_item(const char* title, const char* subtitle, int nitems, menu_item* items,
                       menu_callback callback, int first_item);
int menu_run_with_background(const char* title, const char* subtitle, int nitems, menu_item* items,
                             menu_callback callback, int first_item, const char* pcx_name);
int menu_run_sized(const char* title, const char* subtitle, int nitems, menu_item* items,
                   menu_callback callback, int first_item, const char* pcx_name, int width,
                   int height);

// Fills the rectangle (inclusive corners) of the current canvas from the box
// background picture ("scores.pcx", or "scoresb.pcx" with Art_hires) and
// shades its inner right and bottom edges. Without a picture the rectangle
// is filled black.
void menu_draw_box(int left, int top, int right, int bottom);
// Frees the box background; the next box loads it again (and at exit).
void menu_background_free();
// Copies that rectangle of the box background to the same place of the
// current canvas, clipped to the picture.
void menu_background_fill_rect(int x, int y, int w, int h);
// After a palette change: the box background is remapped to Game_palette
// from its pristine copy (nothing while no picture is loaded).
void menu_background_remap();
// Reads a full-screen picture, makes its palette the game palette and draws
// it scaled over the current canvas. A picture that cannot be read is fatal.
void menu_show_background_pcx(const char* filename);

// Draws the small close box of boxed menus at (x, y) of the current canvas.
void menu_draw_close_box(int x, int y);
