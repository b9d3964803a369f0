// The menu loop, its layout and drawing, and the box background.
#include "main/menus/menu.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "graphics/scale.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/config.h"
#include "main/game/gametime.h"
#include "main/game/pause.h"
#include "main/game/play.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/songs.h"
#include "platform/digi.h"
#include "platform/display.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"
#include "support/strutil.h"

// Runs modal menus: menu_run_full measures the items, draws a picture or a box behind them and
// loops until an item is chosen or the menu is closed, and the other menu_run functions call it
// with defaults. Each pass reads a key, lets the callback change it, applies it to the highlight
// or an item, and then draws the items whose redraw flag is set. A menu_state holds one run's
// highlight, scrolling and erase picture, while the Menu_ variables change the behaviour of every
// run. The box picture is cached between menus in an untouched and a remapped copy, which must be
// remapped when the palette changes.
int Menu_reorder_mode = 0;
// Pairs of first and last permitted character, such as "azAZ09"; null permits every character.
const char* Menu_allowed_chars = nullptr;
// When set, item 0 is not drawn and the texts are not moved right by the glyph column.
int Menu_picture_mode = 0;

namespace {

void menu_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void menu_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

// The game fonts by role (the low-resolution index; the high-resolution twin
// follows it).
enum : int { FONT_TITLE = 0, FONT_ITEM = 2, FONT_CURRENT = 4, FONT_SUBTITLE = 6, FONT_TINY = 8 };
// Role 2 gives Game_fonts[2] in low resolution and Game_fonts[3] in high.
font* menu_font(int role) { return Game_fonts[role + (Game_fonts_hires ? 1 : 0)]; }

int menu_margin() { return Art_hires ? 30 : 15; }
double menu_scale() { return Art_hires ? 2.4 : 1.0; }

// Measures in the font of the current canvas, so the item's font must be selected before the call.
int text_width(const char* s) {
  int w, h, aw;
  font_string_size(s, &w, &h, &aw);
  return w;
}

// The slider's glyph line for the item: left end, one track glyph per value,
// right end, the knob at value - minimum. At most size - 1 characters: a
// track too long for the buffer is shortened (the knob stays at its end).
void slider_line(const menu_item& it, char* out, size_t size) {
  // Two ends, one track and the terminator are the least that makes a slider.
  if (size < 4) {
    if (size) out[0] = 0;
    return;
  }
  const long range = static_cast<long>(it.max_value) - it.min_value + 1;
  // The 3 bytes kept back are the two ends and the terminator. A range 0..8 gives 9 tracks, which
  // needs a buffer of 12.
  const long tracks = std::clamp(range, 1L, static_cast<long>(size - 3));
  size_t n = 0;
  out[n++] = MENU_GLYPH_SLIDER_LEFT;
  for (long i = 0; i < tracks; i++) out[n++] = MENU_GLYPH_SLIDER_TRACK;
  out[n++] = MENU_GLYPH_SLIDER_RIGHT;
  out[n] = 0;
  // With minimum 0 and value 3 the knob replaces the fourth track, out[4]. The clamp keeps it off
  // both end glyphs.
  const long knob = std::clamp(static_cast<long>(it.value) - it.min_value, 0L, tracks - 1);
  out[1 + knob] = MENU_GLYPH_SLIDER_KNOB;
}

bool is_input(const menu_item& it) { return it.type == MENU_ITEM_INPUT; }
// For an input menu item, group is the edit state: 0 shows it as plain text, 1 as a field being
// edited. For radio items the same field names their group.
bool is_editing(const menu_item& it) { return it.type == MENU_ITEM_INPUT_MENU && it.group == 1; }
bool is_text_item(const menu_item& it) { return it.type == MENU_ITEM_TEXT; }

// draw_item calls this, so the key handling may step past a limit and the value is pulled back
// when the item is drawn.
void clamp_value(menu_item& it) {
  if (it.value < it.min_value) it.value = it.min_value;
  if (it.value > it.max_value) it.value = it.max_value;
}

// The item's text buffer holds text_len characters and the terminator.
void set_text(menu_item& it, const char* s) {
  // Items without a buffer are left alone.
  if (!it.text || it.text_len < 0) return;
  str_copy(it.text, static_cast<size_t>(it.text_len) + 1, s);
}

// Lives for one call of menu_run_full. The items belong to the caller and are changed in place.
struct menu_state {
  int nitems = 0;
  menu_item* items = nullptr;
  bool tiny = false;
  bool scroll_box = false;
  // With nothing to select, the move functions return at once and no item is highlighted.
  bool all_text = false;
  // -1 while no item is highlighted.
  int choice = -1;
  // Index of the first visible item; stays 0 unless scroll_box is set.
  int scroll_offset = 0;
  int top_limit = 0;        // a scroll box never moves above it
  int line_height = 0;      // height + 1 of the last item: one scroll step
  bitmap* erase = nullptr;  // what an item's row is erased to
  bool dirty = true;        // something was drawn since the last present
};

// Erases a row of an item from the erase background.
void erase_rect(const menu_state& m, int x, int y, int w, int h) {
  // The erase picture has the same size and origin as the box, so source and target coordinates
  // are equal. It is null when its copy could not be made; nothing is erased then.
  if (!m.erase || w <= 0 || h <= 0) return;
  bitmap_blit_rect_clipped(w, h, x, y, x, y, m.erase, &Current_canvas->bm);
}

// Normal menus mark the current item by a different font, tiny ones by the colour of a single
// font. In a tiny menu a text starting with a tab gets the brightest colour whether current or
// not.
void select_item_font(const menu_state& m, const menu_item& it, bool current) {
  if (m.tiny) {
    canvas_set_font(menu_font(FONT_TINY));
    if (it.text && it.text[0] == '\t')
      canvas_set_font_colors(palette_closest_screen_color(63, 63, 63), -1);
    else if (current)
      canvas_set_font_colors(palette_closest_screen_color(57, 49, 20), -1);
    else
      canvas_set_font_colors(palette_closest_screen_color(29, 29, 47), -1);
  } else {
    canvas_set_font(menu_font(current ? FONT_CURRENT : FONT_ITEM));
  }
}

// The row erase, then the text; a tab splits it into a part drawn at x and a
// part right-aligned to x + w.
void draw_item_text(const menu_state& m, const menu_item& it, int y, const char* text) {
  const int h = Current_canvas->cur_font->height;
  // Clears from column 5 to 10 short of the box's right edge, with one row above and below the
  // text, so nothing of the previous font or value remains.
  if (m.erase) erase_rect(m, 5, y - 1, m.erase->w - 10 - 5, h + 2);
  if (!text) return;
  const char* tab = std::strchr(text, '\t');
  if (tab && it.w > 0) {
    char left[256];
    // The size counts the terminator: for "Ab\tcd" it is 3 and copies "Ab". A left part beyond 255
    // characters is cut.
    str_copy(left, std::min(sizeof left, static_cast<size_t>(tab - text) + 1), text);
    draw_string(it.x, y, left);
    draw_string(it.x + it.w - text_width(tab + 1), y, tab + 1);
  } else {
    draw_string(it.x, y, text);
  }
}

// The glyph column: erased, and the glyph or number drawn to end 3 pixels
// left of the text.
void draw_right_aligned(const menu_state& m, const menu_item& it, int y, const char* s) {
  const int h = Current_canvas->cur_font->height;
  // right_offset is the widest width measured in layout_items, so clearing it also removes a
  // longer old value, such as 100 before 99.
  erase_rect(m, it.x - 3 - it.right_offset, y, it.right_offset, h);
  draw_string(it.x - 3 - text_width(s), y, s);
}

// The longest tail of the text that fits the field.
const char* shown_tail(const menu_item& it) {
  const char* s = it.text ? it.text : "";
  // The 10 pixels held back leave space for the cursor behind the text.
  const int room = it.w - 10;
  while (*s && text_width(s) > room) s++;
  return s;
}

void draw_input_box(const menu_item& it, int y, const char* shown) {
  const int h = Current_canvas->cur_font->height;
  // Dark lines above and left, lighter ones below and right, make the field look sunken. The fill
  // comes before the text and wipes what was shown earlier.
  canvas_set_color(palette_closest_color(4, 4, 4));
  draw_rect(it.x - 1, y - 1, it.x + it.w, y - 1);
  draw_rect(it.x - 1, y - 1, it.x - 1, y + h);
  canvas_set_color(palette_closest_color(10, 10, 10));
  draw_rect(it.x + it.w, y - 1, it.x + it.w, y + h);
  draw_rect(it.x - 1, y + h, it.x + it.w, y + h);
  canvas_set_color(0);
  draw_rect(it.x, y, it.x + it.w - 1, y + h - 1);
  draw_string(it.x + 1, y + 1, shown);
}

void draw_input_item(const menu_state& m, const menu_item& it, int y, bool current) {
  // Without an erase picture the width is 0, which erase_rect ignores.
  erase_rect(m, 5, y - 1, m.erase ? m.erase->w - 15 : 0, Current_canvas->cur_font->height + 2);
  const char* shown = shown_tail(it);
  draw_input_box(it, y, shown);
  if (current) draw_string(it.x + 1 + text_width(shown) + 1, y + 1, "_");
}

void draw_text_cursor(const menu_item& it, int y) {
  const char* shown = shown_tail(it);
  const int x = it.x + 1 + text_width(shown);
  const font* f = Current_canvas->cur_font;
  // The menu loop watches this same bit and calls here when it changes; both tests must use the
  // same bit, or the cursor would not blink properly.
  if (timer_coarse_seconds() & 0x8000) {
    draw_string(x, y + 1, "_");
  } else {
    // The off phase paints the field's background colour over the cursor, one font width wide.
    canvas_set_color(0);
    draw_rect(x, y + 1, x + f->width - 1, y + f->height);
  }
}

void draw_item(menu_state& m, menu_item& it, bool current, int y) {
  // Comes first because the helpers below take height and widths from the selected font.
  select_item_font(m, it, current);
  char buf[16];
  switch (it.type) {
    case MENU_ITEM_CHECKBOX:
      draw_item_text(m, it, y, it.text);
      buf[0] = it.value ? MENU_GLYPH_CHECK_ON : MENU_GLYPH_CHECK_OFF;
      buf[1] = 0;
      draw_right_aligned(m, it, y, buf);
      break;
    case MENU_ITEM_RADIO:
      draw_item_text(m, it, y, it.text);
      buf[0] = it.value ? MENU_GLYPH_RADIO_ON : MENU_GLYPH_RADIO_OFF;
      buf[1] = 0;
      draw_right_aligned(m, it, y, buf);
      break;
    case MENU_ITEM_NUMBER:
      clamp_value(it);
      draw_item_text(m, it, y, it.text);
      std::snprintf(buf, sizeof buf, "%d", it.value);
      draw_right_aligned(m, it, y, buf);
      break;
    case MENU_ITEM_SLIDER: {
      clamp_value(it);
      char line[MENU_SAVED_TEXT_SIZE];
      // The slider is drawn as text, tab and glyph line, so that draw_item_text aligns the line to
      // the right edge. In a buffer of 100 bytes a text of 10 leaves 89 for the line: at most 86
      // tracks, two ends and the terminator.
      const size_t text = std::strlen(it.text ? it.text : "");
      // The text, a tab and the glyph line share the saved copy.
      const size_t room = text + 2 < sizeof line ? sizeof line - text - 1 : 0;
      slider_line(it, line, std::min(room, sizeof line));
      // Text, tab and line, cut to the saved copy.
      str_copy(it.saved_text, sizeof it.saved_text, it.text ? it.text : "");
      size_t n = std::strlen(it.saved_text);
      if (n + 1 < sizeof it.saved_text) {
        it.saved_text[n++] = '\t';
        str_copy(it.saved_text + n, sizeof it.saved_text - n, line);
      }
      draw_item_text(m, it, y, it.saved_text);
      break;
    }
    case MENU_ITEM_INPUT: draw_input_item(m, it, y, current); break;
    case MENU_ITEM_INPUT_MENU:
      if (is_editing(it))
        draw_input_item(m, it, y, current);
      else
        draw_item_text(m, it, y, it.text);
      break;
    default: draw_item_text(m, it, y, it.text); break;
  }
  // Tells the loop to present the screen at the end of this pass.
  m.dirty = true;
}

// One past the last visible item, so a scroll box near its end does not read beyond the list.
int visible_end(const menu_state& m) {
  return m.scroll_box ? std::min(m.nitems, m.scroll_offset + MENU_SCROLL_ITEMS) : m.nitems;
}

void redraw_all(menu_state& m) {
  for (int i = 0; i < m.nitems; i++) m.items[i].redraw = 1;
}

void draw_scroll_arrows(menu_state& m) {
  // The arrows stand left of the first and last visible rows. Item positions are those of the
  // unscrolled list, so the scrolled distance is subtracted.
  canvas_set_font(menu_font(FONT_CURRENT));
  const menu_item& first = m.items[m.scroll_offset];
  const int last_index = visible_end(m) - 1;
  const menu_item& last = m.items[last_index];
  const int column = Art_hires ? 20 : 10;
  const int right = first.x - (Art_hires ? 24 : 12) - 3;
  const int dy = m.scroll_offset * m.line_height;
  const int h = Current_canvas->cur_font->height;
  auto arrow = [&](const menu_item& it, bool shown, char glyph) {
    const int y = it.y - dy;
    erase_rect(m, right - column, y, column, h);
    // A hidden arrow becomes two spaces; the erase before it has already removed the old glyph.
    const char s[3] = {shown ? glyph : ' ', shown ? '\0' : ' ', '\0'};
    draw_string(right - text_width(s), y, s);
  };
  arrow(first, m.scroll_offset > 0, MENU_GLYPH_SCROLL_UP);
  arrow(last, last_index < m.nitems - 1, MENU_GLYPH_SCROLL_DOWN);
  m.dirty = true;
}

// After the highlight moved from old to the current item.
void after_move(menu_state& m, int old) {
  if (m.choice >= 0) {
    menu_item& now = m.items[m.choice];
    // -1 marks a field not yet edited: the first typed character replaces the text, while
    // Backspace works from its end.
    if (is_input(now)) now.value = -1;
    now.redraw = 1;
  }
  if (old >= 0 && old != m.choice) {
    menu_item& before = m.items[old];
    // Leaving an input menu item abandons its edit and brings back the text it had when the menu
    // was laid out.
    if (before.type == MENU_ITEM_INPUT_MENU) {
      set_text(before, before.saved_text);
      before.group = 0;
      before.value = -1;
    }
    before.redraw = 1;
  }
}

void move_down(menu_state& m) {
  // The loop below looks for an item that is not text, and in a plain menu without one it would
  // not end.
  if (m.all_text) return;
  const int old = m.choice;
  do {
    m.choice++;
    // A scroll box stops at its last item, while a plain menu wraps to the first.
    if (m.scroll_box) {
      if (m.choice >= m.nitems) {
        m.choice = m.nitems - 1;
        break;
      }
      menu_log("Scrolling! Choice=%d\n", m.choice);
      // The highlight moves one item per turn of the loop, so one scroll step brings it back into
      // view. Every row then shows another item and needs drawing.
      if (m.choice >= m.scroll_offset + MENU_SCROLL_ITEMS) {
        m.scroll_offset++;
        menu_log("ScrollOffset=%d\n", m.scroll_offset);
        redraw_all(m);
      }
    } else if (m.choice >= m.nitems) {
      m.choice = 0;
    }
  } while (is_text_item(m.items[m.choice]));
  after_move(m, old);
}

void move_up(menu_state& m) {
  if (m.all_text) return;
  const int old = m.choice;
  do {
    m.choice--;
    if (m.scroll_box) {
      if (m.choice < m.top_limit) {
        m.choice = m.top_limit;
        break;
      }
      menu_log("Scrolling! Choice=%d\n", m.choice);
      if (m.choice < m.scroll_offset) {
        m.scroll_offset--;
        menu_log("ScrollOffset=%d\n", m.scroll_offset);
        redraw_all(m);
      }
    } else if (m.choice < 0) {
      m.choice = m.nitems - 1;
    }
  } while (is_text_item(m.items[m.choice]));
  after_move(m, old);
}

bool char_allowed(int c) {
  if (!Menu_allowed_chars) return true;
  // A range must have both ends; a single character left at the end is ignored. With "azAZ", 'M'
  // fails the first pair and passes the second.
  for (const char* p = Menu_allowed_chars; p[0] && p[1]; p += 2)
    if (c >= static_cast<uint8_t>(p[0]) && c <= static_cast<uint8_t>(p[1])) return true;
  return false;
}

// Backspace and typed characters of an input field or an input menu item
// being edited. Returns true when the key was used.
bool edit_key(menu_item& it, int key) {
  if (!it.text || it.text_len <= 0) return false;
  // Left and keypad 4 delete too, since the cursor cannot move inside the text.
  if (key == KEY_BSPC || key == KEY_PAD4 || key == KEY_LEFT) {
    // An untouched field starts from its full length: "ABC" with -1 becomes 3, then 2, and the
    // text is cut to "AB".
    if (it.value == -1) it.value = static_cast<int>(std::strlen(it.text));
    if (it.value > it.text_len) it.value = it.text_len;
    if (it.value > 0) {
      it.value--;
      it.text[it.value] = 0;
    }
    it.redraw = 1;
    return true;
  }
  int c = key_to_ascii(key);
  // 255 stands for a key without a character. A full field takes no more, which keeps the
  // terminator within text_len + 1 bytes.
  if (c == 255 || it.value >= it.text_len) return false;
  if (!char_allowed(c)) {
    // A space turns into an underscore where just the latter is permitted. Other forbidden
    // characters count as used but change nothing.
    if (c == ' ' && char_allowed('_'))
      c = '_';
    else
      return true;
  }
  // Typing into an untouched field starts over: "ABC" followed by x gives "x".
  if (it.value < 0) it.value = 0;
  it.text[it.value++] = static_cast<char>(c);
  it.text[it.value] = 0;
  it.redraw = 1;
  return true;
}

int first_letter(const char* s) {
  if (!s) return 0;
  while (*s == ' ') s++;
  // Leading spaces were skipped, so an indented entry is found by its first letter. The cast keeps
  // characters above 127 from reaching toupper as negative numbers.
  return std::toupper(static_cast<uint8_t>(*s));
}

// The first choice, checkbox, radio, number or slider after the current one
// (wrapping) whose text starts with the key's letter becomes current.
bool letter_jump(menu_state& m, int key) {
  const int c = key_to_ascii(key);
  if (c == 255 || m.nitems <= 0) return false;
  const int letter = std::toupper(c);
  for (int k = 1; k <= m.nitems; k++) {
    // Visits the other items first and the current one last: with 5 items and the highlight on 3
    // the order is 4, 0, 1, 2, 3. Without a highlight it begins at 0.
    const int i = ((m.choice < 0 ? -1 : m.choice) + k) % m.nitems;
    const menu_item& it = m.items[i];
    const bool jumpable = it.type == MENU_ITEM_CHOICE || it.type == MENU_ITEM_CHECKBOX ||
                          it.type == MENU_ITEM_RADIO || it.type == MENU_ITEM_NUMBER ||
                          it.type == MENU_ITEM_SLIDER;
    if (!jumpable || first_letter(it.text) != letter) continue;
    const int old = m.choice;
    m.choice = i;
    if (m.scroll_box) {
      // A jump can pass over many rows, so the window is set directly: the item becomes the first
      // visible row when it was above, or the last when it was below.
      if (m.choice < m.scroll_offset) m.scroll_offset = std::max(m.top_limit, m.choice);
      if (m.choice >= m.scroll_offset + MENU_SCROLL_ITEMS)
        m.scroll_offset = m.choice - MENU_SCROLL_ITEMS + 1;
      redraw_all(m);
    }
    after_move(m, old);
    return true;
  }
  return false;
}

// The change a key makes to a number or slider: 1 for the arrow, plus and minus keys, 10 for the
// page keys, Space and Backspace; 0 for keys that change nothing.
int value_step(int key) {
  switch (key) {
    case KEY_MINUS:
    case KEY_PADMINUS:
    case KEY_PAD4:
    case KEY_LEFT:
    case KEY_MINUS | KEY_MOD_SHIFT: return -1;
    case KEY_EQUAL:
    case KEY_PAD6:
    case KEY_PADPLUS:
    case KEY_RIGHT:
    case KEY_EQUAL | KEY_MOD_SHIFT: return 1;
    case KEY_BSPC:
    case KEY_PAD3:
    case KEY_PGDN: return -10;
    case KEY_SPC:
    case KEY_PAD9:
    case KEY_PGUP: return 10;
    default: return 0;
  }
}

void start_edit(menu_item& it) {
  it.group = 1;
  const char* empty_slot = Game_text[TXT_EMPTY_SLOT] ? Game_text[TXT_EMPTY_SLOT] : "";
  // An item showing the empty-slot text, compared by its beginning and without regard to case,
  // opens as an empty field, so that text does not become part of the new name.
  if (empty_slot[0] && str_nicmp(it.saved_text, empty_slot, std::strlen(empty_slot)) == 0) {
    if (it.text && it.text_len >= 0) it.text[0] = 0;
    it.value = -1;
  } else if (it.text) {
    // Cuts trailing blanks, so that Backspace removes a visible character at once.
    size_t n = std::strlen(it.text);
    while (n > 0 && std::isspace(static_cast<uint8_t>(it.text[n - 1]))) it.text[--n] = 0;
  }
  it.redraw = 1;
}

// Leaves exactly one radio item on in each group: the first that was on, or the group's first item
// when none was. Values 0, 1, 1 become 0, 1, 0, and 0, 0, 0 become 1, 0, 0.
void normalise_radio_groups(menu_item* items, int nitems) {
  for (int i = 0; i < nitems; i++) {
    if (items[i].type != MENU_ITEM_RADIO) continue;
    bool seen_earlier = false;
    for (int j = 0; j < i; j++)
      if (items[j].type == MENU_ITEM_RADIO && items[j].group == items[i].group) seen_earlier = true;
    // The whole group was settled when its first item was met.
    if (seen_earlier) continue;
    int on = -1;
    for (int j = i; j < nitems; j++) {
      if (items[j].type != MENU_ITEM_RADIO || items[j].group != items[i].group) continue;
      if (items[j].value && on < 0)
        on = j;
      else
        items[j].value = 0;
    }
    items[on < 0 ? i : on].value = 1;
  }
}

// Measures the items and returns the content height (the title included).
int layout_items(menu_state& m, int title_h, int* widest) {
  const double scale = menu_scale();
  // Positions start below the title with a gap of 8 pixels, scaled to 19.2 in high resolution.
  // menu_run_full adds the margin later.
  int y = static_cast<int>(title_h + 8.0 * scale);
  canvas_set_font(menu_font(m.tiny ? FONT_TINY : FONT_ITEM));
  const font* f = Current_canvas->cur_font;
  int max_average = 0, last_h = 0;
  *widest = 0;
  for (int i = 0; i < m.nitems; i++) {
    menu_item& it = m.items[i];
    it.redraw = 1;
    it.right_offset = 0;
    int w, h, aw;
    font_string_size(it.text ? it.text : "", &w, &h, &aw);
    it.y = static_cast<int16_t>(y);
    it.h = static_cast<int16_t>(h);
    last_h = h;
    y += h + 1;
    const int field_step = f->width + (Art_hires ? 3 : 1);
    switch (it.type) {
      case MENU_ITEM_SLIDER: {
        char line[MENU_SAVED_TEXT_SIZE];
        slider_line(it, line, sizeof line);
        w = w + max_average + text_width(line);
        break;
      }
      case MENU_ITEM_CHECKBOX:
        it.right_offset = static_cast<int16_t>(std::max(text_width("\x81"), text_width("\x82")));
        break;
      case MENU_ITEM_RADIO:
        it.right_offset = static_cast<int16_t>(std::max(text_width("\x7f"), text_width("\x80")));
        break;
      case MENU_ITEM_NUMBER: {
        char a[16], b[16];
        // Either limit can be the wider one when printed: for -100..5 it is the minimum.
        std::snprintf(a, sizeof a, "%d", it.max_value);
        std::snprintf(b, sizeof b, "%d", it.min_value);
        it.right_offset = static_cast<int16_t>(std::max(text_width(a), text_width(b)));
        break;
      }
      case MENU_ITEM_INPUT:
      case MENU_ITEM_INPUT_MENU:
        // This copy is what Escape or leaving the item brings back; value and group start as not
        // edited.
        str_copy(it.saved_text, sizeof it.saved_text, it.text ? it.text : "");
        it.value = -1;
        if (it.type == MENU_ITEM_INPUT_MENU) it.group = 0;
        // A field is sized for text_len characters, not for its present text: 8 characters in a
        // font 8 wide take 8 * 9 = 72 pixels in low resolution. Plain input fields stop at 200.
        w = std::clamp(it.text_len, 0, 1000) * field_step;
        if (it.type == MENU_ITEM_INPUT) w = std::min(w, 200);
        break;
      default: break;
    }
    max_average = std::max(max_average, aw);
    *widest = std::max(*widest, w);
  }
  // Scrolling moves by this one height, so the items of a scroll box are expected to be equally
  // high.
  m.line_height = last_h + 1;
  int content_h = y;
  // With lines of 10 pixels, a title of 20 and low resolution, the limit is 168. Twenty items
  // reach 228, so the list scrolls and its height is cut to 20 + 150 + 8 = 178. Tiny menus do not
  // scroll.
  if (!m.tiny && content_h > (last_h + 1) * 16.0 + 8.0 * scale) {
    m.scroll_box = true;
    content_h = static_cast<int>(title_h + (last_h + 1) * 15.0 + 8.0 * scale);
    menu_log("Hey, this is a scroll box!\n");
  }
  return content_h;
}

// The caller owns the copy. It is null when the bitmap could not be made, and the callers carry on
// without it.
bitmap* copy_of_screen_rect(int x, int y, int w, int h) {
  bitmap* bm = bitmap_create(w, h);
  if (bm) bitmap_blit_rect_clipped(w, h, 0, 0, x, y, &Screen->cv.bm, bm);
  return bm;
}

// ---- the box background picture ----

bitmap Box_pristine;
// The copy that is drawn, in the colours of the current palette. Box_pristine keeps the picture's
// own indices, so each remap starts from them and no loss builds up.
bitmap Box_work;
uint8_t Box_palette[PALETTE_SIZE];
int Box_loaded = 0;
// The resolution of the last load attempt; -1 differs from both resolutions and makes the next box
// load the picture.
int Box_hires = -1;
bool Box_exit_registered = false;

void box_background_free_now() {
  bitmap_free_data(&Box_pristine);
  bitmap_free_data(&Box_work);
  Box_pristine = {};
  Box_work = {};
  Box_loaded = 0;
  Box_hires = -1;
}

void box_background_load() {
  box_background_free_now();
  const char* name = Art_hires ? "scoresb.pcx" : "scores.pcx";
  // Falls back to the picture of the other resolution.
  if (!cfile_exist(name)) name = Art_hires ? "scores.pcx" : "scoresb.pcx";
  // Set before the load, so a picture that cannot be read is not tried again for every box; the
  // boxes stay black.
  Box_hires = Art_hires;
  if (pcx_load(name, &Box_pristine, BITMAP_LINEAR, Box_palette) != PCX_ERROR_NONE) {
    bitmap_free_data(&Box_pristine);
    Box_pristine = {};
    console_print(LOG_WARNING, "Warning: The menu box picture %s could not be read\n", name);
    return;
  }
  if (!bitmap_init_alloc(&Box_work, BITMAP_LINEAR, 0, 0, Box_pristine.w, Box_pristine.h,
                         Box_pristine.w)) {
    bitmap_free_data(&Box_pristine);
    Box_pristine = {};
    return;
  }
  // Must precede the remap, which does nothing while no picture is loaded.
  Box_loaded = 1;
  menu_background_remap();
}

}  // namespace

void menu_background_free() { box_background_free_now(); }

void menu_background_remap() {
  if (!Box_loaded) return;
  // Starts from the untouched picture, because remapping overwrites the indices and a second pass
  // over them would give wrong colours.
  bitmap_blit_rect(Box_pristine.w, Box_pristine.h, 0, 0, 0, 0, &Box_pristine, &Box_work);
  bitmap_remap(&Box_work, Box_palette, -1, -1);
}

void menu_draw_box(int left, int top, int right, int bottom) {
  // Registered once, so that the cached pictures are freed at exit.
  if (!Box_exit_registered) {
    Box_exit_registered = true;
    std::atexit(menu_background_free);
  }
  // Loads at the first box and again after the resolution changed.
  if (Box_hires != Art_hires) box_background_load();
  left = std::max(left, 0);
  top = std::max(top, 0);
  const int w = right - left + 1, h = bottom - top + 1;
  if (w <= 0 || h <= 0) return;
  // Black under whatever the picture does not cover.
  canvas_set_color(palette_closest_color(0, 0, 0));
  draw_rect(left, top, right, bottom);
  if (Box_loaded) bitmap_blit_rect_clipped(w, h, left, top, 0, 0, &Box_work, &Current_canvas->bm);
  // Applies to the edge lines below and must be reset after them, or later drawing would use it as
  // well.
  Darkening_level = 14;
  canvas_set_color(palette_closest_color(0, 0, 0));
  // Six lines along the right and bottom edges, each longer than the one before, give slanted
  // ends. With right 100 and top 10 the first column is 95 from row 15, the last is 100 from row
  // 10.
  for (int i = 0; i <= 5; i++) {
    draw_rect(right - 5 + i, top + 5 - i, right - 5 + i, bottom - 5);
    draw_rect(left + 5 - i, bottom - 5 + i, right, bottom - 5 + i);
  }
  Darkening_level = FADE_LEVEL_COUNT;
}

// Copies the box picture to the same coordinates of the current canvas, so the canvas must start
// at the box's corner for the pattern to join.
void menu_background_fill_rect(int x, int y, int w, int h) {
  if (!Box_loaded) return;
  // Cuts what lies left of the picture: x -3 with width 10 becomes x 0 with width 7.
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  w = std::min(w, Box_work.w - x);
  h = std::min(h, Box_work.h - y);
  if (w <= 0 || h <= 0) return;
  bitmap_blit_rect_clipped(w, h, x, y, x, y, &Box_work, &Current_canvas->bm);
}

void menu_show_background_pcx(const char* filename) {
  int w = 0, h = 0;
  // The size is read first, since the bitmap must exist before the picture is loaded into it.
  if (pcx_read_size(filename, &w, &h) != PCX_ERROR_NONE)
    error_fatal("Could not open pcx file <%s>\n", filename);
  bitmap* bm = bitmap_create(w, h);
  if (!bm) error_fatal("Could not open pcx file <%s>\n", filename);
  uint8_t palette[PALETTE_SIZE];
  if (pcx_load(filename, bm, BITMAP_LINEAR, palette) != PCX_ERROR_NONE) {
    bitmap_free(bm);
    error_fatal("Could not open pcx file <%s>\n", filename);
  }
  // The picture's palette becomes the game's just after a complete load, and the derived tables
  // follow before anything is drawn with it.
  std::memcpy(Game_palette, palette, PALETTE_SIZE);
  palette_update_derived(1);
  bitmap_show_fullscreen(bm);
  bitmap_free(bm);
  // Game_palette now holds the picture's colours, so the record of the palette loaded last no
  // longer describes it.
  palette_forget_last_loaded();
}

// Checks for a screen and all five fonts of the current resolution. Without them menu_run_full
// returns -1, the same result as Escape.
int menu_can_show() {
  if (!Screen || !Screen->cv.bm.data) return 0;
  for (int role : {FONT_TITLE, FONT_ITEM, FONT_CURRENT, FONT_SUBTITLE, FONT_TINY})
    if (!menu_font(role)) return 0;
  return 1;
}

void menu_draw_close_box(int x, int y) {
  canvas_set_color(palette_closest_color(0, 0, 0));
  if (Art_hires) {
    draw_rect(x + 15, y + 15, x + 25, y + 25);
    canvas_set_color(palette_closest_color(42, 42, 42));
    draw_rect(x + 17, y + 17, x + 23, y + 23);
  } else {
    draw_rect(x + 7, y + 7, x + 12, y + 12);
    canvas_set_color(palette_closest_color(42, 42, 42));
    draw_rect(x + 8, y + 8, x + 11, y + 11);
  }
}

int menu_run_full(const char* title, const char* subtitle, int nitems, menu_item* items,
                  menu_callback callback, int first_item, const char* pcx_name, int width,
                  int height, int tiny) {
  mouse_show_cursor(0);
  if (nitems <= 0 || !items || !menu_can_show()) return -1;
  screen_mode_menu_if_needed();
  // Both decisions are stored, because a callback can change Main_loop_mode while the menu runs;
  // the resumes at the end must match the pauses made here.
  const bool sound_paused =
      Main_loop_mode == MAIN_MODE_GAME && !(Game_mode_flags & GAME_MODE_MULTI);
  if (sound_paused) menu_sound_pause_stub(0);
  const bool time_paused = !(Game_mode_flags & GAME_MODE_MULTI);
  if (time_paused) game_time_pause();
  canvas* previous = Current_canvas;
  // The title and items change the fonts in use, so the screen's font is kept for the end.
  font* screen_font = Screen->cv.cur_font;
  canvas_select(&Screen->cv);

  menu_state m;
  m.nitems = nitems;
  m.items = items;
  m.tiny = tiny != 0;
  const int margin = menu_margin();

  // Title and subtitle.
  int title_w = 0, title_h = 0, title_only_h = 0;
  if (title) {
    canvas_set_font(menu_font(FONT_TITLE));
    int w, h, aw;
    font_string_size(title, &w, &h, &aw);
    title_w = w;
    title_h = title_only_h = h;
  }
  if (subtitle) {
    canvas_set_font(menu_font(FONT_SUBTITLE));
    int w, h, aw;
    font_string_size(subtitle, &w, &h, &aw);
    title_w = std::max(title_w, w);
    title_h += h;
  }
  int widest = 0;
  int content_h = layout_items(m, title_h, &widest);
  // A negative height or width means that the measured one is used.
  if (height >= 0) content_h = height;
  const int item_w = width >= 0 ? width : widest;
  int max_right = 0;
  for (int i = 0; i < nitems; i++) {
    items[i].w = static_cast<int16_t>(item_w);
    max_right = std::max<int>(max_right, items[i].right_offset);
  }
  // One column, as wide as the widest glyph or number, serves all items so that their texts line
  // up. The 3 extra pixels are the gap draw_right_aligned leaves.
  const int glyph_column = max_right > 0 ? max_right + 3 : 0;
  const int block_w = item_w + glyph_column;
  // In low resolution, items 100 wide with a column of 12 and a narrower title give 112 + 2 * 15 =
  // 142, limited by the screen.
  const int box_w = std::min<int>(Screen->width, 2 * margin + std::max(block_w, title_w));
  const int box_h = std::min<int>(Screen->height, 2 * margin + content_h);
  const int box_x = std::max(0, (Screen->width - box_w) / 2);
  const int box_y = std::max(0, (Screen->height - box_h) / 2);
  menu_log("Right offset = %d\n", Menu_picture_mode ? 0 : glyph_column);

  // Backdrop: a picture, or the box over what the screen shows.
  bitmap* saved = nullptr;
  if (pcx_name) {
    menu_show_background_pcx(pcx_name);
    screen_palette_set(Game_palette);
    // Taken after the picture was shown, so the one copy serves both to erase rows and to remove
    // the items at the end.
    saved = copy_of_screen_rect(box_x, box_y, box_w, box_h);
    m.erase = saved;
  } else {
    // Two copies are needed here: the screen before the box is drawn, to put back on closing, and
    // the empty box, to erase rows with.
    saved = copy_of_screen_rect(box_x, box_y, box_w, box_h);
    menu_draw_box(box_x, box_y, box_x + box_w - 1, box_y + box_h - 1);
    m.erase = copy_of_screen_rect(box_x, box_y, box_w, box_h);
  }
  // From here on coordinates count from the box's corner, which is what the item positions and the
  // erase picture use.
  canvas* box = canvas_create_sub(&Screen->cv, box_x, box_y, box_w, box_h);
  if (!box) error_fatal("Out of memory for a menu");
  canvas_select(box);

  if (title) {
    canvas_set_font(menu_font(FONT_TITLE));
    canvas_set_font_colors(palette_closest_color(62, 62, 62), -1);
    draw_string(FONT_CENTERED, margin, title);
  }
  if (subtitle) {
    canvas_set_font(menu_font(FONT_SUBTITLE));
    canvas_set_font_colors(palette_closest_color(42, 42, 42), -1);
    draw_string(FONT_CENTERED, margin + title_only_h, subtitle);
  }
  // Items narrower than the title are centred under it: a title of 200 over a block of 120 moves
  // them right by 40.
  const int centring = title_w > block_w ? (title_w - block_w) / 2 : 0;
  for (int i = 0; i < nitems; i++) {
    items[i].x = static_cast<int16_t>(margin + (Menu_picture_mode ? 0 : glyph_column) + centring);
    items[i].y = static_cast<int16_t>(items[i].y + margin);
  }
  // Done before the first drawing, so that each group already shows one choice.
  normalise_radio_groups(items, nitems);

  // The start item.
  bool any_selectable = false;
  for (int i = 0; i < nitems; i++) any_selectable = any_selectable || !is_text_item(items[i]);
  // -1 opens the menu without a highlight. Other values are brought into range and then moved past
  // text items, wrapping at the end.
  if (first_item == -1) {
    m.choice = -1;
    m.all_text = !any_selectable;
  } else {
    m.choice = std::clamp(first_item, 0, nitems - 1);
    if (!any_selectable) {
      m.all_text = true;
      m.choice = 0;
    } else {
      while (is_text_item(items[m.choice])) m.choice = (m.choice + 1) % nitems;
    }
  }
  m.top_limit = std::max(m.choice, 0);
  // Scrolls just far enough to make the start item the last visible row.
  if (m.scroll_box && m.choice >= MENU_SCROLL_ITEMS)
    m.scroll_offset = m.choice - MENU_SCROLL_ITEMS + 1;

  screen_update();
  // Drops the key that opened the menu, which could otherwise answer it.
  inputs_flush();
  if (!pcx_name && !Menu_reorder_mode) menu_draw_close_box(0, 0);
  if (!Menu_reorder_mode) mouse_show_cursor(1);
  menu_log("Set to true!\n");

  int result = -1;
  bool done = false, restore = true;
  // No offset equals -1, so the arrows of a scroll box are drawn in the first pass.
  int arrows_drawn_for = -1;
  // Neither phase equals 2, so the first pass draws the cursor.
  uint32_t blink = 2;
  while (!done) {
    songs_check_repeat();
    int key = key_get_buffered();
    // Runs before the key is used, so the callback can replace it, clear it with 0 or close the
    // menu with a value below -1.
    if (callback) callback(nitems, items, &key, m.choice);
    if (key < -1) {
      result = key;
      done = true;
      // The callback has put something else on the screen, and the saved part must not be copied
      // over it.
      if (key == MENU_KEY_CLOSE_NO_RESTORE) restore = false;
      key = -1;
    }
    if (Config_control_type > 7)
      error_fatal("Bad control type (Config_control_type):%i", Config_control_type);
    if (Config_control_type >= 1 && Config_control_type <= 4) {
      // Any of the first four joystick buttons chooses the current item, as Enter would.
      for (int b = 0; b < 4 && !done; b++)
        if (joystick_button_down_count(b) > 0) {
          result = m.choice;
          done = true;
        }
    }
    // Lets the code below the switch see that the key already moved the highlight and must not
    // also edit or jump.
    const int before = m.choice;
    menu_item* cur = m.choice >= 0 ? &items[m.choice] : nullptr;
    switch (key) {
      case KEY_ESC:
        // During an edit Escape just undoes it; a second Escape closes the menu.
        if (cur && is_editing(*cur)) {
          set_text(*cur, cur->saved_text);
          cur->group = 0;
          cur->value = -1;
          cur->redraw = 1;
        } else {
          result = -1;
          done = true;
        }
        break;
      case KEY_TAB:
      case KEY_PAD2:
      case KEY_DOWN: move_down(m); break;
      case KEY_TAB | KEY_MOD_SHIFT:
      case KEY_PAD8:
      case KEY_UP: move_up(m); break;
      case KEY_ENTER:
      case KEY_PADENTER:
        // The first Enter opens the field for editing, the next one accepts it and ends the menu
        // with the edited text in place.
        if (cur && cur->type == MENU_ITEM_INPUT_MENU && cur->group == 0) {
          start_edit(*cur);
        } else {
          result = m.choice;
          done = true;
        }
        break;
      case KEY_SPC:
        if (cur && cur->type == MENU_ITEM_CHECKBOX) {
          cur->value = !cur->value;
          cur->redraw = 1;
          menu_log("ISB=%d MDI=%d SO=%d choice=%d\n", m.scroll_box, MENU_SCROLL_ITEMS,
                   m.scroll_offset, m.choice);
          // Erasing the row of the first or last visible item also wipes the arrow beside it, so
          // the arrows are drawn again.
          if (m.scroll_box && (m.choice == m.scroll_offset || m.choice == visible_end(m) - 1)) {
            menu_log("Special redraw!\n");
            arrows_drawn_for = -1;
          }
        } else if (cur && cur->type == MENU_ITEM_RADIO) {
          for (int i = 0; i < nitems; i++) {
            // Turns off the other items of the group and redraws just those that change.
            if (i != m.choice && items[i].type == MENU_ITEM_RADIO && items[i].group == cur->group &&
                items[i].value) {
              items[i].value = 0;
              items[i].redraw = 1;
            }
          }
          cur->value = 1;
          cur->redraw = 1;
        }
        break;
      case KEY_PRSCR:
        screenshot_save(0);
        redraw_all(m);
        break;
      case KEY_UP | KEY_MOD_SHIFT:
        // Moves the entry and keeps the highlight on it. Text and value are swapped, while type
        // and position stay with the row; the start item cannot move up.
        if (Menu_reorder_mode && cur && m.choice != m.top_limit && m.choice > 0) {
          std::swap(items[m.choice].text, items[m.choice - 1].text);
          std::swap(items[m.choice].value, items[m.choice - 1].value);
          items[m.choice].redraw = items[m.choice - 1].redraw = 1;
          m.choice--;
        }
        break;
      case KEY_DOWN | KEY_MOD_SHIFT:
        if (Menu_reorder_mode && cur && m.choice < nitems - 1) {
          std::swap(items[m.choice].text, items[m.choice + 1].text);
          std::swap(items[m.choice].value, items[m.choice + 1].value);
          items[m.choice].redraw = items[m.choice + 1].redraw = 1;
          m.choice++;
        }
        break;
      default: break;
    }
    if (Menu_picture_mode) items[0].redraw = 0;

    // Skipped after a closing key, or when the key already moved the highlight.
    if (!done && key > 0 && m.choice >= 0 && m.choice == before) {
      menu_item& it = items[m.choice];
      if (is_input(it) || is_editing(it)) {
        edit_key(it, key);
      } else if (it.type != MENU_ITEM_INPUT_MENU && letter_jump(m, key)) {
        // A used letter must not also change the value when the jump ends on the same item.
        key = 0;
      }
      if (key && m.choice == before &&
          (it.type == MENU_ITEM_NUMBER || it.type == MENU_ITEM_SLIDER)) {
        if (const int step = value_step(key)) {
          // May pass a limit, as 95 + 10 does with a maximum of 100; drawing the item later in
          // this pass clamps it.
          it.value += step;
          it.redraw = 1;
        }
      }
    }

    // Drawing.
    const int dy = m.scroll_offset * m.line_height;
    for (int i = m.scroll_box ? m.scroll_offset : 0; i < visible_end(m); i++) {
      if (!items[i].redraw) continue;
      // Cleared before drawing; rows outside the window keep their flag until they come into view.
      items[i].redraw = 0;
      draw_item(m, items[i], i == m.choice && !m.all_text, items[i].y - dy);
    }
    if (m.choice >= 0 && !m.all_text &&
        (is_input(items[m.choice]) || is_editing(items[m.choice]))) {
      const uint32_t phase = (timer_coarse_seconds() & 0x8000) ? 1 : 0;
      // The cursor is repainted just when its phase changes, not on every pass.
      if (phase != blink) {
        blink = phase;
        select_item_font(m, items[m.choice], true);
        draw_text_cursor(items[m.choice], items[m.choice].y - dy);
        m.dirty = true;
      }
    }
    if (m.scroll_box && arrows_drawn_for != m.scroll_offset) {
      arrows_drawn_for = m.scroll_offset;
      draw_scroll_arrows(m);
    }
    // An unchanged screen is not presented again.
    if (m.dirty) {
      screen_update();
      m.dirty = false;
    }
    // Fades in after the menu has been drawn and presented, so a screen that was dark comes up
    // complete.
    if (Palette_faded_out && restore) screen_palette_fade_in(Game_palette, 32);
    // Rests 2 milliseconds when there was no key, so that waiting does not occupy the processor.
    if (!done && key == 0) timer_sleep(F1_0 / 500);
  }

  mouse_show_cursor(0);
  // Leaves the box's canvas before it is freed below.
  canvas_select(&Screen->cv);
  if (saved) {
    if (restore) bitmap_blit_rect_clipped(box_w, box_h, box_x, box_y, 0, 0, saved, &Screen->cv.bm);
    bitmap_free(saved);
  }
  // With a picture both pointers name the same bitmap, which is already freed.
  if (m.erase && m.erase != saved) bitmap_free(m.erase);
  canvas_free_sub(box);
  Screen->cv.cur_font = screen_font;
  canvas_select(previous);
  // Keeps the keys pressed in the menu from reaching whatever runs next.
  inputs_flush();
  if (time_paused) game_time_resume();
  if (sound_paused) menu_sound_resume_stub(0);
  return result;
}

int menu_run(const char* title, const char* subtitle, int nitems, menu_item* items,
             menu_callback callback) {
  // Starts at the first item that is not text, over a box sized to its contents.
  return menu_run_full(title, subtitle, nitems, items, callback, 0, nullptr, -1, -1, 0);
}

int menu_run_tiny(const char* title, const char* subtitle, int nitems, menu_item* items,
                  menu_callback callback) {
  // The last argument selects the tiny font, which also rules out scrolling.
  return menu_run_full(title, subtitle, nitems, items, callback, 0, nullptr, -1, -1, 1);
}

int menu_run_from_item(const char* title, const char* subtitle, int nitems, menu_item* items,
                       menu_callback callback, int first_item) {
  return menu_run_full(title, subtitle, nitems, items, callback, first_item, nullptr, -1, -1, 0);
}

int menu_run_with_background(const char* title, const char* subtitle, int nitems, menu_item* items,
                             menu_callback callback, int first_item, const char* pcx_name) {
  // The picture replaces the box, and its palette stays in Game_palette after the menu closes.
  return menu_run_full(title, subtitle, nitems, items, callback, first_item, pcx_name, -1, -1, 0);
}

int menu_run_sized(const char* title, const char* subtitle, int nitems, menu_item* items,
                   menu_callback callback, int first_item, const char* pcx_name, int width,
                   int height) {
  // A negative width or height falls back to the measured size, and a null picture name to the
  // box.
  return menu_run_full(title, subtitle, nitems, items, callback, first_item, pcx_name, width,
                       height, 0);
}
