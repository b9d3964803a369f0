// Message boxes, the list box and the file selector.
#include "main/menus/dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/pause.h"
#include "main/game/pilot.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/menus/demo.h"
#include "main/menus/songs.h"
#include "platform/display.h"
#include "platform/findfile.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/standins/wince.h"
#include "platform/timer.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/strutil.h"

// Keeps the text of the latest message box, filled in even when the box can only be logged.
char Message_box_text[MESSAGE_BOX_TEXT_SIZE];

namespace {

// The arguments are nchoices strings, then the format, then the format's own values. Returns what
// the menu returns, or -1 when nothing can be shown.
int run_message_box(const char* title, menu_callback callback, int nchoices, va_list ap) {
  menu_item items[MESSAGE_BOX_MAX_CHOICES] = {};
  int shown = 0;
  for (int i = 0; i < nchoices; i++) {
    // Choices beyond the maximum are still taken from the list, since otherwise the next va_arg
    // would read a choice as the format.
    const char* choice = va_arg(ap, const char*);
    if (shown < MESSAGE_BOX_MAX_CHOICES) {
      items[shown].type = MENU_ITEM_CHOICE;
      items[shown].text = const_cast<char*>(choice ? choice : "");
      shown++;
    }
  }
  const char* format = va_arg(ap, const char*);
  // Formatting goes to a local buffer first, so an argument may point into Message_box_text:
  // vsnprintf must not read from the buffer it writes. The menu also keeps its text if another box
  // opens meanwhile.
  char text[MESSAGE_BOX_TEXT_SIZE];
  std::vsnprintf(text, sizeof text, format ? format : "", ap);
  std::memcpy(Message_box_text, text, sizeof text);
  // Before the display is up the message can only be logged.
  if (!menu_can_show()) {
    console_print(LOG_INFO, "%s\n", text);
    return -1;
  }
  return menu_run_full(title, text, shown, items, callback, 0, nullptr, -1, -1, 0);
}

// Each font has its high-resolution twin at the next index: the list font is 6 or 7, the current
// row 4 or 5, the other rows 2 or 3.
font* dialog_font(int index) { return Game_fonts[index + (Game_fonts_hires ? 1 : 0)]; }
font* list_font() { return dialog_font(6); }
font* row_font(bool current) { return dialog_font(current ? 4 : 2); }

// The callers set the list font on the canvas before measuring.
int width_of(const char* s) {
  int w, h, aw;
  font_string_size(s, &w, &h, &aw);
  return w;
}

// The top row that keeps the current entry among the eight shown.
int top_row_for(int current, int top, int count) {
  // With eight rows, moving to entry 9 from top 0 gives top 2, so the entry is on the last row.
  // For 5 entries count - LIST_ROWS is -3, which the last line lifts back to 0.
  if (current < top) top = current;
  if (current - top >= LIST_ROWS) top = current - (LIST_ROWS - 1);
  if (count < LIST_ROWS + 1) top = 0;
  top = std::min(top, count - LIST_ROWS);
  return std::max(top, 0);
}

// The navigation keys shared by the list box and the file selector; true
// when the key was one of them.
bool navigation_key(int key, int* current, int count) {
  // The index may leave the list here, such as 3 becoming -5 on page up; both callers clamp it
  // before using it, so movement stops at the ends and does not wrap. A screenshot counts as
  // handled, which keeps its key out of the letter search.
  switch (key) {
    case KEY_HOME:
    case KEY_PAD7: *current = 0; return true;
    case KEY_END:
    case KEY_PAD1: *current = count - 1; return true;
    case KEY_UP:
    case KEY_PAD8: (*current)--; return true;
    case KEY_DOWN:
    case KEY_PAD2: (*current)++; return true;
    case KEY_PGUP:
    case KEY_PAD9: *current -= LIST_ROWS; return true;
    case KEY_PGDN:
    case KEY_PAD3: *current += LIST_ROWS; return true;
    case KEY_PRSCR: screenshot_save(0); return true;
    default: return false;
  }
}

// The next entry after the current one (wrapping) that starts with the
// key's character; the current one when none does.
template <typename Name>
int letter_search(int key, int current, int count, Name name) {
  const int c = key_to_ascii(key);
  if (c == 255 || count <= 0) return current;
  // The current entry is tried last: with 4 entries and current 2 the order is 3, 0, 1, 2.
  // Repeating a letter thus steps through the names that share it.
  for (int k = 1; k <= count; k++) {
    const int i = (current + k) % count;
    // The cast keeps characters above 127 from reaching toupper as negative values, which it does
    // not accept.
    if (std::toupper(static_cast<uint8_t>(name(i)[0])) == std::toupper(c)) return i;
  }
  return current;
}

// The screen area under a dialog, drawn back when it closes.
struct saved_area {
  // Null until save succeeds and again after restore, so restore does nothing when there was no
  // save or the bitmap could not be made. There is no destructor: whoever saves has to call
  // restore to release the bitmap.
  bitmap* bm = nullptr;
  int x = 0, y = 0;
  void save(int left, int top, int w, int h) {
    x = left;
    y = top;
    bm = bitmap_create(std::max(w, 1), std::max(h, 1));
    if (bm) bitmap_blit_rect_clipped(bm->w, bm->h, 0, 0, x, y, &Screen->cv.bm, bm);
  }
  void restore(bool draw) {
    if (!bm) return;
    if (draw) bitmap_blit_rect_clipped(bm->w, bm->h, x, y, 0, 0, bm, &Screen->cv.bm);
    bitmap_free(bm);
    bm = nullptr;
  }
};

}  // namespace

// The number of choice strings passed must equal nchoices, as they are read by count. The result
// is the index of the choice, so 0 is the first one.
int message_box(const char* title, int nchoices, ...) {
  va_list ap;
  va_start(ap, nchoices);
  const int r = run_message_box(title, nullptr, nchoices, ap);
  va_end(ap);
  return r;
}

int message_box_with_callback(const char* title, menu_callback callback, int nchoices, ...) {
  va_list ap;
  va_start(ap, nchoices);
  const int r = run_message_box(title, callback, nchoices, ap);
  va_end(ap);
  return r;
}

// Returns the chosen index, -1 for an abort or when there is nothing to show, or a value below -1
// that the callback put in the key.
int list_box(const char* title, int nitems, const char** items, int allow_abort, int first_item,
             list_box_callback callback) {
  if (nitems <= 0 || !items || !menu_can_show()) return -1;
  screen_mode_menu_if_needed();
  canvas* previous = Current_canvas;
  canvas_select(&Screen->cv);
  canvas_set_font(list_font());
  const font* f = Current_canvas->cur_font;
  const int sw = Screen->width, sh = Screen->height;
  const int fh = f->height, cw = f->width;
  int width = title ? width_of(title) : 0;
  // The width is fixed here, so entries the callback changes later do not widen the box. A null
  // entry is measured and drawn as an empty string.
  for (int i = 0; i < nitems; i++) width = std::max(width, width_of(items[i] ? items[i] : ""));
  // Leaves room for the border of one character on both sides: with a 320 pixel screen and 8 pixel
  // characters the rows are at most 296 wide and the box runs from 4 to 315.
  width = std::min(width + cw, sw - 3 * cw);
  int tw = 0, th = 0, taw = 0;
  if (title) font_string_size(title, &tw, &th, &taw);
  const int title_band = th + 5;
  const int list_h = LIST_ROWS * (fh + 2);
  // The rows are centred in the space below the title and never start above it. For height 200, a
  // title band of 15 and rows taking 80, they start at 15 + 52 = 67.
  const int list_top = std::max(title_band, title_band + (sh - title_band - list_h) / 2);
  const int list_left = (sw - width) / 2;
  const int box_left = std::max(0, list_left - cw),
            box_top = std::max(0, list_top - title_band - cw);
  const int box_right = list_left + width + cw - 1, box_bottom = list_top + list_h + cw - 1;
  saved_area area;
  // The screen has to be saved before the box is drawn, or closing would put the box itself back.
  area.save(box_left, box_top, box_right - box_left + 1, box_bottom - box_top + 1);
  menu_draw_box(box_left, box_top, box_right, box_bottom);
  if (title) {
    canvas_set_font(list_font());
    canvas_set_font_colors(palette_closest_color(42, 42, 42), -1);
    draw_string(FONT_CENTERED, list_top - title_band, title);
  }
  menu_draw_close_box(box_left, box_top);

  int current = first_item < 0 || first_item >= nitems ? 0 : first_item;
  int top = -1, drawn_current = -1, result = -1;
  bool redraw_all = true, done = false;
  // Clears the row before any text, so a row past the end of a short list becomes blank. It reads
  // top, current and nitems by reference, so they must be up to date before the call.
  auto draw_row = [&](int row) {
    const int y = list_top + (row - top) * (fh + 2);
    canvas_set_color(0);
    draw_rect(list_left, y - 1, list_left + width - 1, y + fh);
    if (row < nitems) {
      canvas_set_font(row_font(row == current));
      draw_string(list_left + 5, y, items[row] ? items[row] : "");
    }
  };
  while (!done) {
    // Scrolling or a request from the callback redraws all eight rows; a selection that moved
    // within the window redraws just the row it left and the row it reached.
    const int new_top = top_row_for(current, top < 0 ? 0 : top, nitems);
    if (new_top != top || redraw_all) {
      top = new_top;
      for (int r = top; r < top + LIST_ROWS; r++) draw_row(r);
      screen_update();
    } else if (current != drawn_current) {
      draw_row(drawn_current);
      draw_row(current);
      screen_update();
    }
    drawn_current = current;
    redraw_all = false;
    songs_check_repeat();
    int key = key_get_buffered();
    // Called on every pass, also with key 0, and before the key is interpreted. The callback can
    // therefore replace or swallow the key, move the selection or change the number of items.
    if (callback && callback(&current, &nitems, items, &key)) redraw_all = true;
    // This lets the callback close the list with a result of its own, distinct from the -1 of an
    // abort.
    if (key < -1) {
      result = key;
      break;
    }
    if (key == KEY_ESC) {
      // Without allow_abort the escape key is taken but has no effect.
      if (allow_abort) {
        result = -1;
        done = true;
      }
    } else if (key == KEY_ENTER || key == KEY_PADENTER) {
      result = current;
      done = true;
    } else if (!navigation_key(key, &current, nitems) && key) {
      current =
          letter_search(key, current, nitems, [&](int i) { return items[i] ? items[i] : ""; });
    }
    // The callback may have emptied the list; clamp below needs an upper bound that is not under
    // 0.
    if (nitems <= 0) {
      result = -1;
      break;
    }
    current = std::clamp(current, 0, nitems - 1);
    // Only an idle pass sleeps, so keys already waiting are handled without delay.
    if (!key) timer_sleep(F1_0 / 500);
  }
  area.restore(true);
  canvas_select(previous);
  return result;
}

int list_box_with_callback(const char* title, int nitems, const char** items, int allow_abort,
                           list_box_callback callback) {
  return list_box(title, nitems, items, allow_abort, 0, callback);
}

// For the name "abc" this tries abc.sg0 to abc.sg9. The results are not looked at, so an unused
// slot does not stop the others from being removed.
void pilot_delete_saved_games(const char* name) {
  char file[32];
  for (int i = 0; i < 10; i++) {
    std::snprintf(file, sizeof file, "%s.sg%d", name, i);
    cfile_delete(file);
  }
}

namespace {

// Decides how the file selector treats its entries: pilots get a fixed first entry and names
// without extension, demos may come from a second folder, and only these two kinds can be deleted
// from the list.
enum class list_kind { pilots, demos, other };

struct file_entry {
  char shown[FILE_SELECT_NAME_LEN + 1];  // what the list shows and returns
  char name[FILE_SELECT_NAME_LEN + 1];   // the file's own name
  std::string path;                      // the file as found; empty for the new-pilot entry
};

// A Shell sort with halving gaps: 10 entries are sorted at gaps 5, 2 and 1. Case counts, and names
// equal in their first 12 characters are left in no particular order. Whole entries are swapped,
// so each path stays with its name.
void file_list_sort(int count, file_entry* entries) {
  for (int gap = count / 2; gap > 0; gap /= 2)
    for (int i = gap; i < count; i++)
      for (int j = i - gap;
           j >= 0 && std::strncmp(entries[j].shown, entries[j + gap].shown, 12) > 0; j -= gap)
        std::swap(entries[j], entries[j + gap]);
}

// Adds the matches of the pattern; dir is put in front of each name.
void add_matches(std::vector<file_entry>& list, const std::string& pattern, const std::string& dir,
                 list_kind kind) {
  // Nothing is inserted between dir and the name, so dir must be empty or end with its separator.
  find_file_result found;
  for (int r = file_find_first(pattern.c_str(), &found); r == 0; r = file_find_next(&found)) {
    // The limit covers the whole list, including entries added by an earlier call. Leaving by
    // break still closes the search below.
    if (list.size() >= static_cast<size_t>(FILE_SELECT_MAX_FILES)) break;
    const size_t n = std::strlen(found.name);
    // Longer names are skipped, not cut, because a shortened name would no longer name the file.
    if (n == 0 || n > static_cast<size_t>(FILE_SELECT_NAME_LEN)) continue;
    file_entry e{};
    str_copy(e.name, sizeof e.name, found.name);
    str_copy(e.shown, sizeof e.shown, found.name);
    if (kind == list_kind::pilots) {
      // Cuts at the first dot, and the extension is taken from the first dot too, so "a.b.plr" is
      // refused for its ".b.plr". A leading '$' stays in shown but is not part of the callsign
      // being checked.
      if (char* dot = std::strchr(e.shown, '.')) *dot = 0;
      const char* callsign = e.shown[0] == '$' ? e.shown + 1 : e.shown;
      const char* ext = std::strchr(e.name, '.');
      if (!callsign_valid(callsign) || !ext || str_icmp(ext, ".plr") != 0) continue;
    }
    e.path = dir + found.name;
    list.push_back(std::move(e));
  }
  file_find_close();
}

std::vector<file_entry> build_list(const char* pattern, list_kind kind) {
  std::vector<file_entry> list;
  list.reserve(FILE_SELECT_MAX_FILES);
  if (kind == list_kind::pilots) {
    // This entry must stay at index 0: sorting, the callsign search and deletion all step around
    // it.
    file_entry e{};
    str_copy(e.shown, sizeof e.shown, Game_text[TXT_NEW_PILOT_ENTRY]);
    list.push_back(e);
    // Pilot files live in the data directory, where they are written.
    char dir[CFILE_PATH_SIZE];
    if (cfile_build_path(dir, sizeof dir, ""))
      add_matches(list, std::string(dir) + pattern, dir, kind);
    return list;
  }
  char drive[16], folder[CFILE_PATH_SIZE];
  // Only the drive and folder are needed, to be put in front of each name found.
  split_path(pattern, drive, sizeof drive, folder, sizeof folder, nullptr, 0, nullptr, 0);
  add_matches(list, pattern, std::string(drive) + folder, kind);
  // The second search is left out when both paths are the same folder, as every demo would be
  // listed twice.
  if (kind == list_kind::demos && Cfile_hog_dir_set &&
      !file_find_same_folder((std::string(drive) + folder).c_str(),
                             (std::string(Cfile_hog_dir) + "/" + drive + folder).c_str())) {
    const std::string dir = std::string(Cfile_hog_dir) + "/";
    add_matches(list, dir + pattern, dir + drive + folder, kind);
  }
  return list;
}

// Finds the current player's pilot, ignoring case and a leading '$'. 0, the new-pilot entry,
// doubles as the answer for no match.
int callsign_slot(const std::vector<file_entry>& list) {
  int found = 0;
  for (size_t i = 1; i < list.size(); i++) {
    const char* name = list[i].shown[0] == '$' ? list[i].shown + 1 : list[i].shown;
    if (str_icmp(name, Player_records[Player_num].callsign) == 0) found = static_cast<int>(i);
  }
  return found;
}

// A false result makes the file selector show its "could not remove" box.
bool delete_file(const std::string& path) {
  return DeleteFileW(wince_widen(path.c_str()).c_str()) != FALSE;
}

}  // namespace

// Returns 1 with the choice in out_name, which must hold FILE_SELECT_NAME_LEN + 1 characters, and
// 0 when nothing was chosen or could be shown.
int file_select(const char* title, const char* pattern, char* out_name, int allow_abort) {
  if (!pattern || !out_name || !menu_can_show()) return 0;
  const list_kind kind = std::strstr(pattern, "*.plr")   ? list_kind::pilots
                         : std::strstr(pattern, "*.dem") ? list_kind::demos
                                                         : list_kind::other;
  bool demo_deleted = false, laid_out = false;
  saved_area area;
  canvas* previous = Current_canvas;
  int box_left = 0, box_top = 0, list_left = 0, list_top = 0, row_w = 0, fh = 0;
  int current = 0, result = 0;
  std::vector<file_entry> list;
  bool rebuild = true, done = false;
  while (!done) {
    // Runs on the first pass and after each confirmed deletion, so the list always comes from the
    // disk again.
    if (rebuild) {
      rebuild = false;
      list = build_list(pattern, kind);
      if (list.empty()) {
        // After the last demo was deleted here, the selector closes without saying that none were
        // found.
        if (!demo_deleted) {
          if (kind == list_kind::demos)
            message_box(nullptr, 1, Game_text[TXT_OK], "%s %s\n%s", Game_text[TXT_NO_DEMOS_FOUND],
                        Game_text[TXT_PRESS_F5_DURING_PLAY], Game_text[TXT_TO_RECORD_ONE]);
          else
            message_box(nullptr, 1, "Ok", "%s\n '%s' %s", Game_text[TXT_NO_FILES_MATCHING], pattern,
                        Game_text[TXT_COULD_BE_FOUND]);
        }
        break;
      }
      // With only the new-pilot entry left there is nothing to choose, so it is returned at once,
      // also after the last pilot was deleted.
      if (kind == list_kind::pilots && list.size() == 1) {
        str_copy(out_name, FILE_SELECT_NAME_LEN + 1, list[0].shown);
        result = 1;
        break;
      }
      if (kind == list_kind::pilots)
        file_list_sort(static_cast<int>(list.size()) - 1, list.data() + 1);
      else
        file_list_sort(static_cast<int>(list.size()), list.data());
      // The box is measured, saved and drawn once. A second save would capture the box as
      // background and lose the first bitmap.
      if (!laid_out) {
        laid_out = true;
        screen_mode_menu_if_needed();
        canvas_select(&Screen->cv);
        canvas_set_font(list_font());
        const font* f = Current_canvas->cur_font;
        fh = f->height;
        int tw = 0, th = 0, taw = 0;
        if (title) font_string_size(title, &tw, &th, &taw);
        row_w = tw;
        for (const file_entry& e : list) row_w = std::max(row_w, width_of(e.shown));
        const int title_band = th + 2 * fh;
        const int box_w = std::min<int>(row_w + 4 * f->width, Screen->width);
        // Eight rows of fh + 2 take 8 * fh + 16, so two text heights remain free below the list
        // unless the screen cuts the box short.
        const int box_h = std::min<int>(10 * fh + title_band + 16, Screen->height);
        box_left = std::max(0, (Screen->width - box_w) / 2);
        box_top = std::max(0, (Screen->height - box_h) / 2);
        list_left = box_left + 2 * f->width;
        list_top = box_top + title_band;
        area.save(box_left, box_top, box_w, box_h);
        menu_draw_box(box_left, box_top, box_left + box_w - 1, box_top + box_h - 1);
        if (title) {
          canvas_set_font_colors(palette_closest_color(42, 42, 42), -1);
          draw_string(FONT_CENTERED, box_top + 10, title);
        }
        menu_draw_close_box(box_left, box_top);
        current = kind == list_kind::pilots ? callsign_slot(list) : 0;
      } else if (kind == list_kind::pilots) {
        // After a deletion the selection goes to the player's own pilot if it is still listed;
        // otherwise the index stays where it was.
        if (const int slot = callsign_slot(list)) current = slot;
      }
    }
    const int count = static_cast<int>(list.size());
    // Brings back an index moved past either end by a navigation key, or left past the end by a
    // deletion.
    current = std::clamp(current, 0, count - 1);
    // The whole list is drawn after every change: at most eight rows.
    const int top = top_row_for(current, 0, count);
    canvas_select(&Screen->cv);
    for (int r = top; r < top + LIST_ROWS; r++) {
      const int y = list_top + (r - top) * (fh + 2);
      canvas_set_color(0);
      draw_rect(list_left, y - 1, list_left + row_w - 1, y + fh);
      // A one-pixel line on either side of the row; drawn row by row, the pieces join into two
      // vertical edges.
      canvas_set_color(palette_closest_color(4, 4, 4));
      draw_rect(list_left - 1, y - 1, list_left - 1, y + fh);
      canvas_set_color(palette_closest_color(10, 10, 10));
      draw_rect(list_left + row_w, y - 1, list_left + row_w, y + fh);
      if (r < count) {
        canvas_set_font(row_font(r == current));
        const char* shown = list[r].shown;
        if (kind == list_kind::pilots && shown[0] == '$') shown++;
        draw_string(list_left + 5, y, shown);
      }
    }
    screen_update();

    int key = 0;
    // Waits here for a key, so the code below never sees 0 and the list is redrawn only after a
    // key.
    while (!key) {
      songs_check_repeat();
      key = key_get_buffered();
      if (!key) timer_sleep(F1_0 / 500);
    }
    if (key == KEY_ENTER || key == KEY_PADENTER) {
      // The caller gets the pilot name without its '$', just as the list shows it; a demo keeps
      // its extension.
      const char* shown = list[current].shown;
      if (kind == list_kind::pilots && shown[0] == '$') shown++;
      str_copy(out_name, FILE_SELECT_NAME_LEN + 1, shown);
      result = 1;
      done = true;
    } else if (key == KEY_ESC) {
      if (allow_abort) done = true;
    } else if (key == (KEY_D | KEY_MOD_CTRL)) {
      const bool pilot = kind == list_kind::pilots;
      // The new-pilot entry has no file, so index 0 is excluded for pilots; for demos every entry
      // can be deleted.
      if ((pilot && current > 0) || kind == list_kind::demos) {
        mouse_show_cursor(0);
        const file_entry e = list[current];
        const char* what = Game_text[pilot ? TXT_KIND_PILOT : TXT_KIND_DEMO];
        const char* shown = pilot && e.shown[0] == '$' ? e.shown + 1 : e.shown;
        // 0 is the Yes choice; No or leaving the box keeps the file and the list as they are.
        if (message_box(nullptr, 2, Game_text[TXT_YES], Game_text[TXT_NO], "%s %s?", what, shown) ==
            0) {
          if (delete_file(e.path)) {
            if (pilot)
              pilot_delete_saved_games(e.shown);
            else
              demo_deleted = true;
          } else {
            message_box(nullptr, 1, Game_text[TXT_OK], "%s %s %s", Game_text[TXT_COULD_NOT_REMOVE],
                        what, shown);
          }
          rebuild = true;
        }
      }
    } else if (!navigation_key(key, &current, count)) {
      current = letter_search(key, current, count, [&](int i) { return list[i].shown; });
    }
  }
  // While a demo is playing, the saved area is freed without being drawn. On exits before the
  // layout nothing was saved, and this call does nothing.
  area.restore(Demo_state != DEMO_STATE_PLAYBACK);
  canvas_select(previous);
  return result;
}
