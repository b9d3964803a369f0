// The binding screen.
#include "main/game/bindscreen.h"

#include <cstdlib>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/config.h"
#include "main/game/controls.h"
#include "main/game/gametime.h"
#include "main/game/pause.h"
#include "main/game/play.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/menu.h"
#include "main/menus/songs.h"
#include "platform/display.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "support/console.h"

namespace {

// Runs the modal screen on which the player binds keys, buttons and axes to the items of one
// control table. The outer call picks the table, loads the settings into it, saves the screen's
// pixels and stores the settings at the end. The loop inside moves a current item, redraws what
// changed and starts a capture on Enter or a click. The helpers share the table pointer, its count
// and the resolution flag, which must be set before they draw. Edits go straight into the table,
// so leaving with Escape keeps them.
constexpr int TITLE_ROW = 8;
constexpr int HELP_ROW = 20;
constexpr int PROMPT_ROW = 28;
constexpr int TITLE_SIZE = 128;
// A capture pass waits this long (0.01 s).
constexpr fix CAPTURE_PASS = 655;
constexpr int JOYSTICK_AXIS_MOVEMENT = 200;
constexpr int MOUSE_AXIS_MOVEMENT = 20;
constexpr int FLASH_STEPS = 64;

// The table on the screen.
kc_item* Items;
int Count;
bool Hires;

int sx(int x) { return Hires ? x * 2 : x; }
// Item positions are in 320 x 200 units, and 200 rows become 480. Multiplying before dividing
// keeps the fraction: 8 gives 96 / 5 = 19, where a factor of 12 / 5 worked out first would be 2
// and give 16.
int sy(int y) { return Hires ? y * 12 / 5 : y; }

font* binding_font() { return Game_fonts[8 + (Game_fonts_hires ? 1 : 0)]; }

int font_height() {
  const font* f = Current_canvas->cur_font;
  return f ? f->height : 6;
}

int text_width(const char* s) {
  int w = 0, h = 0, aw = 0;
  if (Current_canvas->cur_font) font_string_size(s, &w, &h, &aw);
  return w;
}

void draw_text(int x, int y, const char* s, int r, int g, int b) {
  if (!Current_canvas->cur_font) return;
  canvas_set_font_colors(palette_closest_color(r, g, b), -1);
  draw_string(x, y, s);
}

void draw_centred(int y, const char* s, int r, int g, int b) {
  draw_text(FONT_CENTERED, y, s, r, g, b);
}

// The value box of an item: its corners on the screen.
void box_of(const kc_item& it, int* left, int* top, int* right, int* bottom) {
  // Rows of items lie 8 apart: a box 7 high leaves a line between them.
  *left = sx(it.x + it.w1);
  *top = sy(it.y) - 1;
  *right = sx(it.x + it.w1 + it.w2) - 1;
  *bottom = *top + (Hires ? 16 : 6);
}

void draw_value_box(const kc_item& it, bool current, const char* text) {
  int l, t, r, b;
  box_of(it, &l, &t, &r, &b);
  canvas_set_color(current ? palette_closest_color(42, 0, 48) : palette_closest_color(32, 0, 38));
  draw_rect(l, t, r, b);
  // Centres the text in the box: with l = 100, r = 119 and a text 12 wide, x is 100 + (20 - 12) /
  // 2 = 104.
  const int x = l + (r - l + 1 - text_width(text)) / 2;
  draw_text(x, sy(it.y), text, 56, 56, 56);
}

void draw_item(const kc_item& it, bool current) {
  // An item without text has no place on the screen; follow and item_at_pointer pass over it too,
  // so it cannot become current through them.
  if (!it.text) return;
  if (current)
    draw_text(sx(it.x), sy(it.y), it.text, 40, 40, 58);
  else
    draw_text(sx(it.x), sy(it.y), it.text, 30, 30, 48);
  // A first width of 0 marks an item that is only a label, with no value box to draw or click.
  if (it.w1 == 0) return;
  char name[32];
  draw_value_box(it, current, kc_binding_name(&it, name, sizeof name));
}

void draw_headings() {
  // The table is recognised by its address, so a copy of the keyboard table would get the device
  // headings below.
  if (Items == kc_keyboard.data()) {
    // The two key columns of each side, framed, with "OR" between them.
    canvas_set_color(palette_closest_color(30, 30, 48));
    // The frames run from 12 to 155 and from 155 to 298, sharing the line between them.
    for (int x0 : {12, 155}) {
      const int x1 = x0 + 143;
      draw_line_unclipped(sx(x0), sy(45), sx(x1), sy(45));
      draw_line_unclipped(sx(x0), sy(188), sx(x1), sy(188));
      draw_line_unclipped(sx(x0), sy(45), sx(x0), sy(188));
      draw_line_unclipped(sx(x1), sy(45), sx(x1), sy(188));
    }
    for (const kc_item* first : {&kc_keyboard[KC_PITCH_FORWARD], &kc_keyboard[KC_FIRE_PRIMARY]}) {
      const int gap = first->x + first->w1 + first->w2;
      draw_text(sx(gap) - text_width("OR") / 2 + 1, sy(37), "OR", 40, 40, 58);
    }
    return;
  }
  // Device tables: buttons above, axes below with their two value columns
  // (the mouse has one column of axes).
  draw_centred(sy(36), Game_text[TXT_BUTTONS_HEADING], 40, 40, 58);
  const bool mouse = Items == kc_mouse.data();
  if (mouse)
    draw_text(sx(Items[KCD_PITCH_AXIS].x), sy(Items[KCD_PITCH_AXIS].y) - font_height() - 2,
              Game_text[TXT_AXES_HEADING], 40, 40, 58);
  else
    draw_centred(sy(136), Game_text[TXT_AXES_HEADING], 40, 40, 58);
  // The item right after an axis in the table must be its invert switch, since axis_item + 1
  // supplies the position of the second heading.
  for (int axis_item : {KCD_PITCH_AXIS, KCD_SLIDE_LR_AXIS}) {
    const kc_item& axis = Items[axis_item];
    const kc_item& invert = Items[axis_item + 1];
    const int row = sy(axis.y) - font_height() - 2;
    const char* axis_text = Game_text[TXT_AXIS_HEADING];
    const char* invert_text = Game_text[TXT_INVERT_HEADING];
    draw_text(sx(axis.x + axis.w1 + axis.w2 / 2) - text_width(axis_text) / 2, row, axis_text, 40,
              40, 58);
    draw_text(sx(invert.x + invert.w1 + invert.w2 / 2) - text_width(invert_text) / 2, row,
              invert_text, 40, 40, 58);
    if (mouse) break;
  }
}

void draw_screen(const char* title) {
  const int w = Current_canvas->bm.w, h = Current_canvas->bm.h;
  menu_draw_box(0, 0, w - 1, h - 1);
  draw_centred(sy(TITLE_ROW), title, 62, 62, 62);
  menu_draw_close_box(0, 0);
  draw_centred(sy(HELP_ROW), Game_text[TXT_BINDING_HELP], 42, 42, 42);
  draw_headings();
  for (int i = 0; i < Count; i++) draw_item(Items[i], false);
  // Item 0 is drawn a second time as the current one, to match the citem of 0 with which the
  // screen loop starts.
  draw_item(Items[0], true);
}

void show_prompt(const char* text) {
  draw_centred(sy(PROMPT_ROW), text, 56, 56, 56);
  screen_update();
}

void clear_prompt() {
  const int h = font_height() + 1;
  menu_background_fill_rect(0, sy(PROMPT_ROW), Current_canvas->bm.w, h);
}

// The "?" of a capture, in a colour stepping through a brightness cycle.
void flash_question(const kc_item& it, int step) {
  // The level climbs from 0 to 31 over steps 0 to 31 and falls back from 31 to 0 over steps 32 to
  // 63, so the grey below runs between 24 and 55 without a jump when the step wraps.
  const int level = step < FLASH_STEPS / 2 ? step : FLASH_STEPS - 1 - step;
  int l, t, r, b;
  box_of(it, &l, &t, &r, &b);
  canvas_set_color(palette_closest_color(42, 0, 48));
  draw_rect(l, t, r, b);
  const int c = 24 + level;
  draw_text(l + (r - l + 1 - text_width("?")) / 2, sy(it.y), "?", c, c, c);
  screen_update();
}

int highest_joystick_button(int first, int last) {
  int found = -1;
  // The scan goes on after a hit, so the highest number wins when several buttons are down.
  for (int b = first; b <= last; b++)
    if (joystick_button_state(b)) {
      if (Config_control_type == 2) console_print(2, "JB: %d\n", b);
      found = b;
    }
  return found;
}

// The value the player gives for an item of that kind this pass, or -1.
// Keys held when the capture began count only once released and pressed
// again, so that the Enter that started it is not taken.
int captured_value(const kc_item& it, int buffered_key, const uint8_t* held_at_start,
                   const int* start_axes, int* mouse_moved) {
  switch (it.type) {
    case BT_KEY: {
      int found = -1;
      for (int k = 0; k < KEY_CODES; k++) {
        if (!Keys_pressed[k]) continue;
        // Escape is left out because it cancels the capture, and a key with no name could not be
        // shown in the value box. If several keys qualify, the highest code wins.
        if (held_at_start[k] || k == KEY_ESC || !Key_table[k].name[0]) continue;
        found = k;
      }
      // A key pressed and released between two passes.
      const int k = buffered_key & 0xff;
      // The buffer is consulted only when no held key qualified. Zero, negative values and codes
      // with bits above the low byte are refused, so a key combined with a modifier is not taken
      // from here.
      if (found < 0 && buffered_key > 0 && !(buffered_key & ~0xff) && k != KEY_ESC &&
          Key_table[k].name[0])
        found = k;
      return found;
    }
    case BT_JOY_BUTTON:
      // The control type limits what can be bound. Type 3 takes buttons 0 to 3 first and then 19,
      // 15, 11 and 7 in that order; type 2 takes 4 to 19; the rest take the whole range.
      if (Config_control_type == 3) {
        const int b = highest_joystick_button(0, 3);
        if (b >= 0) return b;
        for (int hat : {19, 15, 11, 7})
          if (joystick_button_state(hat)) return hat;
        return -1;
      }
      if (Config_control_type == 2) return highest_joystick_button(4, 19);
      return highest_joystick_button(0, KC_JOY_BUTTONS - 1);
    case BT_MOUSE_BUTTON: {
      int found = -1;
      for (int b = 0; b < 16; b++)
        if (mouse_button_state_stub(b)) found = b;
      return found;
    }
    case BT_JOY_AXIS: {
      int raw[4];
      Control_platform_inputs.joystick_read_axes(raw);
      for (int a = 0; a < KC_JOY_AXES; a++) {
        // Movement is measured from the position at the start of the capture, so a stick that
        // rests off centre does not bind itself. From a start of 100 the axis must reach 301 or
        // -101.
        if (std::abs(raw[a] - start_axes[a]) <= JOYSTICK_AXIS_MOVEMENT) continue;
        console_print(2, "Axis Movement detected: Axis %i\n", a);
        bool taken = false;
        for (int i = 0; i < Count; i++)
          if (&Items[i] != &it && Items[i].type == BT_JOY_AXIS && Items[i].value == a) taken = true;
        // An axis that another item holds is ignored here, whereas a key or button is taken away
        // from its old item by bind_value. The player has to free such an axis before it can be
        // captured.
        if (!taken) return a;
      }
      return -1;
    }
    case BT_MOUSE_AXIS: {
      int d[3] = {0, 0, 0};
      Control_platform_inputs.mouse_get_delta(&d[0], &d[1], &d[2]);
      // Movement adds up over the passes, so a slow mouse counts as well: 8 units a pass reach 24
      // on the third and exceed the limit of 20. Axis 2 is tested first and wins over 1 and 0.
      for (int a = 0; a < 3; a++) mouse_moved[a] += d[a];
      for (int a : {2, 1, 0})
        if (std::abs(mouse_moved[a]) > MOUSE_AXIS_MOVEMENT) return a;
      return -1;
    }
    default: return -1;
  }
}

// The item takes the value; every other item of its kind loses it.
void bind_value(int index, int value) {
  kc_item& it = Items[index];
  // Only items of the same type in the table on the screen are compared, because equal numbers
  // mean different things for a key and a button. The losers are redrawn here; the item itself is
  // left to the caller.
  for (int i = 0; i < Count; i++) {
    if (i == index || Items[i].type != it.type || Items[i].value != value) continue;
    Items[i].value = KC_UNBOUND;
    draw_item(Items[i], false);
  }
  it.value = static_cast<uint8_t>(value);
}

void capture(int index) {
  kc_item& it = Items[index];
  if (it.type == BT_INVERT) {
    // A switch needs no capture. Values other than 1, KC_UNBOUND among them unless it is 1, turn
    // into 1.
    it.value = it.value == 1 ? 0 : 1;
    draw_item(it, true);
    return;
  }
  int prompt = TXT_PRESS_NEW_KEY;
  switch (it.type) {
    case BT_JOY_BUTTON: prompt = TXT_PRESS_JOYSTICK_BUTTON; break;
    case BT_MOUSE_BUTTON: prompt = TXT_PRESS_MOUSE_BUTTON; break;
    case BT_JOY_AXIS: prompt = TXT_MOVE_JOYSTICK_AXIS; break;
    case BT_MOUSE_AXIS: prompt = TXT_MOVE_THE_MOUSE; break;
    default: break;
  }
  show_prompt(Game_text[prompt]);
  uint8_t held_at_start[KEY_CODES];
  std::memcpy(held_at_start, Keys_pressed, sizeof held_at_start);
  int start_axes[4];
  Control_platform_inputs.joystick_read_axes(start_axes);
  int mouse_moved[3] = {0, 0, 0};
  int value = -1;
  for (int step = 0;; step = (step + 1) % FLASH_STEPS) {
    // The sleep also sets the pace of the flashing: 64 passes of 0.01 s make a cycle of about 0.64
    // s, plus the time spent drawing.
    timer_sleep(CAPTURE_PASS);
    songs_check_repeat();
    const int key = key_get_buffered();
    // Escape leaves the value at -1, so the old binding survives and the item is merely redrawn
    // over the question mark.
    if (key == KEY_ESC) break;
    if (key == KEY_PRSCR) screenshot_save(0);
    // Releases are noted before captured_value runs, so a key that was down at the start is
    // accepted on the first pass that sees it pressed again.
    for (int k = 0; k < KEY_CODES; k++)
      if (!Keys_pressed[k]) held_at_start[k] = 0;
    flash_question(it, step);
    value = captured_value(it, key, held_at_start, start_axes, mouse_moved);
    if (value >= 0) break;
  }
  clear_prompt();
  if (value >= 0) bind_value(index, value);
  draw_item(it, true);
}

// Space on a joystick axis: the next axis no other axis item has.
void next_free_axis(int index) {
  kc_item& it = Items[index];
  // The search starts one past the present axis and wraps, so the item's own axis comes last. If
  // the other items hold all the axes, the loop runs out and the value stays as it was.
  int v = (it.value + 1) % KC_JOY_AXES;
  for (int tries = 0; tries < KC_JOY_AXES; tries++) {
    bool taken = false;
    for (int i = 0; i < Count; i++)
      if (i != index && Items[i].type == BT_JOY_AXIS && Items[i].value == v) taken = true;
    if (!taken) {
      it.value = static_cast<uint8_t>(v);
      return;
    }
    v = (v + 1) % KC_JOY_AXES;
  }
}

void reset_to_defaults() {
  const uint8_t* row;
  if (Items == kc_keyboard.data()) {
    row = default_kconfig_settings[0];
  } else {
    // The control type is clamped to the rows of the defaults table: a negative type uses row 0,
    // and one past the end uses the last row.
    const int t = Config_control_type < 0                    ? 0
                  : Config_control_type >= CONTROL_MAX_TYPES ? CONTROL_MAX_TYPES - 1
                                                             : Config_control_type;
    row = default_kconfig_settings[t];
  }
  // Defaults are matched to items by index alone, so a row must be in table order. The caller
  // redraws the items.
  for (int i = 0; i < Count; i++) Items[i].value = row[i];
}

// A link of the current item, searched and stored when it is -1.
int follow(int index, int key) {
  kc_item& it = Items[index];
  const int w = Current_canvas->bm.w, h = Current_canvas->bm.h;
  int16_t* link = &it.u;
  int (*search)(const kc_item*, int, int, int, int) = kc_search_up;
  switch (key) {
    case KEY_DOWN:
      link = &it.d;
      search = kc_search_down;
      break;
    case KEY_LEFT:
      link = &it.l;
      search = kc_search_left;
      break;
    case KEY_RIGHT:
      link = &it.r;
      search = kc_search_right;
      break;
    default: break;
  }
  // Links are worked out from the items' positions on first use and kept in the table, so later
  // moves in that direction skip the search.
  if (*link < 0) *link = static_cast<int16_t>(search(Items, Count, index, w, h));
  // A link that is out of range or leads to an item without text leaves the selection where it is.
  return *link >= 0 && *link < Count && Items[*link].text ? *link : index;
}

bool inside(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

// The item under the pointer (its label or its box), or -1.
int item_at_pointer(int x, int y, bool box_only) {
  for (int i = 0; i < Count; i++) {
    const kc_item& it = Items[i];
    if (!it.text) continue;
    int l, t, r, b;
    box_of(it, &l, &t, &r, &b);
    // The box is tested before the label, and the first match in table order wins. With box_only
    // set, a pointer on the label does not count, which lets a click there select an item without
    // binding it.
    if (it.w1 && inside(x, y, l, t, r, b)) return i;
    if (!box_only &&
        inside(x, y, sx(it.x), sy(it.y), sx(it.x) + text_width(it.text), sy(it.y) + font_height()))
      return i;
  }
  return -1;
}

}  // namespace

// Measured in the current canvas's font, so the font must be set first; without one the result is
// 0.
int kc_binding_text_width(const kc_item* item) {
  char name[32];
  return text_width(kc_binding_name(item, name, sizeof name));
}

void kc_binding_screen(kc_item* items, int count, const char* title) {
  if (!items || count <= 0 || !menu_can_show()) return;
  Items = items;
  Count = count;
  // Game time is stopped only outside multiplayer. The answer is kept so that the resume at the
  // end matches the pause made here.
  const bool paused = !(Game_mode_flags & GAME_MODE_MULTI);
  if (paused) game_time_pause();

  char shown_title[TITLE_SIZE];
  std::snprintf(shown_title, sizeof shown_title, "%s", title ? title : "");
  // The title is drawn on one row, so its first newline becomes a space. Working on a copy leaves
  // the caller's text alone and cuts it at 127 characters.
  if (char* nl = std::strchr(shown_title, '\n')) *nl = ' ';

  canvas* old_canvas = canvas_select(nullptr);
  font* old_font = Current_canvas->cur_font;
  // Doubled positions need a canvas at least 640 wide, so the menu setting alone is not enough. sx
  // and sy read this flag, hence it is set before the first drawing.
  Hires = Menu_hires && Current_canvas->bm.w >= 640;
  inputs_flush();
  // Key repeat is switched on so that a held arrow key keeps moving the selection; the former
  // setting returns on leaving.
  const uint8_t old_repeat = Key_repeat_enabled;
  Key_repeat_enabled = 1;
  screen_palette_set(Game_palette);
  canvas_set_font(binding_font());
  draw_screen(shown_title);
  mouse_show_cursor(1);

  int citem = 0;
  int mouse_item = -1;
  for (bool done = false; !done;) {
    screen_update();
    songs_check_repeat();
    const int key = key_get_buffered();
    const int before = citem;
    switch (key) {
      case KEY_ESC:
      case -2: done = true; break;
      case KEY_ENTER:
      case KEY_PADENTER: capture(citem); break;
      case KEY_SPC:
        if (Items[citem].type == BT_JOY_AXIS) {
          next_free_axis(citem);
          draw_item(Items[citem], true);
        }
        break;
      case KEY_UP:
      case KEY_PAD8: citem = follow(citem, KEY_UP); break;
      case KEY_DOWN:
      case KEY_PAD2: citem = follow(citem, KEY_DOWN); break;
      case KEY_LEFT:
      case KEY_PAD4: citem = follow(citem, KEY_LEFT); break;
      case KEY_RIGHT:
      case KEY_PAD6: citem = follow(citem, KEY_RIGHT); break;
      case KEY_PRSCR: screenshot_save(0); break;
      case KEY_DEL:
      case KEY_MOD_CTRL | KEY_D:
        Items[citem].value = KC_UNBOUND;
        draw_item(Items[citem], true);
        break;
      case KEY_MOD_CTRL | KEY_R:
        reset_to_defaults();
        for (int i = 0; i < Count; i++) draw_item(Items[i], i == citem);
        break;
      case KEY_MOD_DEL | KEY_F12:
        if (kc_write_dump("kconfig.cod", Current_canvas->bm.w, Current_canvas->bm.h) != 0)
          console_print(-1, "Warning: kconfig.cod could not be written\n");
        break;
      default: break;
    }
    // The pointer: a press selects the item under it, its release over the
    // selected box binds, a click in the close box leaves.
    if (mouse_button_down_count_stub(0) > 0) {
      int x = 0, y = 0;
      mouse_get_pos_stub(&x, &y);
      if (Hires ? inside(x, y, 15, 15, 25, 25) : inside(x, y, 7, 7, 12, 12)) done = true;
      const int i = item_at_pointer(x, y, false);
      // The pressed item is remembered until the button comes up, while the selection already
      // moves to it.
      if (i >= 0) citem = mouse_item = i;
    } else if (mouse_item >= 0 && !mouse_button_state_stub(0)) {
      int x = 0, y = 0;
      mouse_get_pos_stub(&x, &y);
      // A release binds only over the box of the item that was pressed, and not if the keyboard
      // has moved the selection since. Waiting for the release also keeps this click from being
      // captured as the new mouse button.
      if (item_at_pointer(x, y, true) == mouse_item && mouse_item == citem) capture(citem);
      mouse_item = -1;
    }
    // Comparing here covers moves by key and by pointer alike, and only the two items involved are
    // redrawn.
    if (citem != before) {
      draw_item(Items[before], false);
      draw_item(Items[citem], true);
    }
  }

  canvas_select(old_canvas);
  canvas_set_font(old_font);
  Key_repeat_enabled = old_repeat;
  // Flushing drops input left over from this screen, so that the caller does not act on it.
  inputs_flush();
  mouse_show_cursor(0);
  if (paused) game_time_resume();
}

void controls_configure(int table, const char* title) {
  kc_item* items = nullptr;
  int count = 0;
  switch (table) {
    case 0: items = kc_keyboard.data(), count = NUM_KEY_CONTROLS; break;
    case 1: items = kc_joystick.data(), count = NUM_OTHER_CONTROLS; break;
    case 2: items = kc_mouse.data(), count = NUM_MOUSE_CONTROLS; break;
    case 3: items = kc_joystick_alt.data(), count = NUM_OTHER_CONTROLS; break;
    // An unknown table number returns before the screen mode or the settings are touched.
    default: return;
  }
  screen_mode_set(SCREEN_MODE_MENU);
  kc_tables_load_settings();
  // The copy is made after the mode switch, so its size is that of the screen it will be put back
  // on. If there is no memory for it, binding still works and only the restoring is skipped.
  bitmap* saved = bitmap_create(Screen->cv.bm.w, Screen->cv.bm.h);
  if (saved) bitmap_blit_rect(saved->w, saved->h, 0, 0, 0, 0, &Screen->cv.bm, saved);

  kc_binding_screen(items, count, title);

  if (saved) {
    bitmap_blit_rect(saved->w, saved->h, 0, 0, 0, 0, saved, &Screen->cv.bm);
    bitmap_free(saved);
    screen_update();
  }
  cockpit_redraw_request();
  // Loading before the screen and storing after it frame the edits: the load overwrites what the
  // tables held, and this call passes the new bindings back to the settings.
  kc_tables_store_settings();
}
