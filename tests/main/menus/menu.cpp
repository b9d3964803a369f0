// The menu loop: key scripts against results and item values, layout and
// drawing on the 320 x 200 screen.
#include "main/menus/menu.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "graphics/font.h"
#include "main/assets/asset_fixture.h"
#include "main/assets/gamefont.h"
#include "menu_fixture.h"
#include "support/console.h"

using menu_test::MenuScreen;
using menu_test::run_menu;

namespace {

// One row of a test's item table. item_list turns each row into a menu_item, run_menu plays a key
// script over them, and the tests then read values and texts back from the same list. Members left
// out are 0, so an input field spells out four zeros before its length: {I, "", 0, 0, 0, 0, 8}.
struct item_spec {
  int type;
  const char* text;
  int value = 0;
  int min = 0, max = 0, group = 0, len = 0;
};

// Items over text buffers of their own (an input field's holds len + 1).
struct item_list {
  // Sized once, before any item takes a pointer into it; growing it later would move the buffers
  // and leave the items' text pointers dangling. The items of a copied list would still point into
  // the first list's buffers.
  std::vector<std::array<char, 64>> texts;
  std::vector<menu_item> items;
  explicit item_list(std::initializer_list<item_spec> specs) {
    texts.resize(specs.size());
    for (const item_spec& s : specs) {
      // items.size() is the index of the item about to be added, so text i belongs to item i.
      std::array<char, 64>& buf = texts[items.size()];
      // At most 63 characters are copied and resize() has zeroed the array, so even a text that is
      // cut short ends in a 0.
      std::strncpy(buf.data(), s.text, buf.size() - 1);
      menu_item it{};
      it.type = s.type;
      it.text = buf.data();
      it.value = s.value;
      it.min_value = s.min;
      it.max_value = s.max;
      it.group = s.group;
      it.text_len = s.len;
      items.push_back(it);
    }
  }
  int size() const { return static_cast<int>(items.size()); }
  menu_item* data() { return items.data(); }
  int value(int i) const { return items[i].value; }
  // Reads through the item's own pointer and not from texts[i], so the answer is what the menu
  // itself holds at position i after an edit or a reorder.
  std::string text(int i) const { return items[i].text; }
};

constexpr int C = MENU_ITEM_CHOICE, T = MENU_ITEM_TEXT, CB = MENU_ITEM_CHECKBOX,
              R = MENU_ITEM_RADIO, N = MENU_ITEM_NUMBER, S = MENU_ITEM_SLIDER, I = MENU_ITEM_INPUT,
              IM = MENU_ITEM_INPUT_MENU;

// The three first letters differ, so a letter key has one possible target, and "z" has none.
item_list three_choices() { return item_list{{C, "Alpha"}, {C, "Beta"}, {C, "Charlie"}}; }

// The result is the index of the chosen item, or -1 after Escape. A start of -1 means no current
// item: Enter then gives -1 too, Down goes to item 0 and Up to item 2. A start past the end is
// clamped, 7 becoming 2.
TEST_F(MenuScreen, KeyScriptsChooseItems) {
  struct script_case {
    const char* name;
    const char* keys;
    int first;
    int expected;
  };
  const script_case cases[] = {
      {"enter", "<ENTER>", 0, 0},
      {"pad enter", "<PADENTER>", 1, 1},
      {"escape", "<ESC>", 0, -1},
      {"down", "<DOWN><ENTER>", 0, 1},
      {"tab and pad 2 move down", "<TAB><PAD2><ENTER>", 0, 2},
      {"down wraps to the first", "<DOWN><DOWN><DOWN><ENTER>", 0, 0},
      {"up wraps to the last", "<UP><ENTER>", 0, 2},
      {"shift tab and pad 8 move up", "<S-TAB><PAD8><ENTER>", 2, 0},
      {"first letter jumps", "c<ENTER>", 0, 2},
      {"letter search wraps", "a<ENTER>", 2, 0},
      {"a letter no item starts with", "z<ENTER>", 1, 1},
      {"first item clamped", "<ENTER>", 7, 2},
      {"no current item: enter", "<ENTER>", -1, -1},
      {"no current item: down", "<DOWN><ENTER>", -1, 0},
      {"no current item: up", "<UP><ENTER>", -1, 2},
  };
  for (const script_case& c : cases) {
    // A new list for each case, so that nothing a menu leaves in its items reaches the next one.
    item_list l = three_choices();
    EXPECT_EQ(run_menu(c.keys, l.size(), l.data(), c.first), c.expected) << c.name;
  }
}

// Only items 1 and 3 can be current. A start at 0 moves on to 1, Down skips 2 and lands on 3, a
// second Down passes 4 and 0 and is back at 1. Up from 1 passes 0 and 4 to reach 3.
TEST_F(MenuScreen, TextItemsAreNeverCurrent) {
  item_list l{{T, "Heading"}, {C, "One"}, {T, ""}, {C, "Two"}, {T, "Foot"}};
  EXPECT_EQ(run_menu("<ENTER>", l.size(), l.data(), 0), 1);
  EXPECT_EQ(run_menu("<DOWN><ENTER>", l.size(), l.data(), 0), 3);
  EXPECT_EQ(run_menu("<DOWN><DOWN><ENTER>", l.size(), l.data(), 0), 1);
  EXPECT_EQ(run_menu("<UP><ENTER>", l.size(), l.data(), 1), 3);
  EXPECT_EQ(run_menu("<ENTER>", l.size(), l.data(), 4), 1) << "wraps past the end";
}

// With nothing to select, the arrows leave the position alone: Enter returns the start index as it
// was given, 0 or -1, and Escape still returns -1.
TEST_F(MenuScreen, AllTextMenusHaveNoHighlightAndDoNotMove) {
  item_list l{{T, "Only"}, {T, "text"}, {T, "here"}};
  EXPECT_EQ(run_menu("<DOWN><DOWN><UP><ENTER>", l.size(), l.data(), 0), 0);
  EXPECT_EQ(run_menu("<DOWN><ESC>", l.size(), l.data(), 2), -1);
  EXPECT_EQ(run_menu("<DOWN><UP><ENTER>", l.size(), l.data(), -1), -1);
}

TEST_F(MenuScreen, NoItemsReturnAtOnce) {
  menu_item none[1] = {};
  // Calls menu_run directly, without a script or the guard callback. A menu that waited for a key
  // here would be ended only by the fixture's alarm.
  EXPECT_EQ(menu_run(nullptr, "x", 0, none, nullptr), -1);
  EXPECT_EQ(menu_run(nullptr, "x", -3, none, nullptr), -1);
}

TEST_F(MenuScreen, CheckboxesAndRadioGroups) {
  // The last number is the group: A and B are in group 1, C, D and E in group 2. Group 1 starts
  // with no button on, so A gets it; group 2 starts with C and D on, so C keeps it and D is
  // cleared.
  item_list l{{CB, "Check", 0},     {R, "A", 0, 0, 0, 1}, {R, "B", 0, 0, 0, 1},
              {R, "C", 1, 0, 0, 2}, {R, "D", 1, 0, 0, 2}, {R, "E", 0, 0, 0, 2}};
  // On entry each group is left with exactly one button: the first that was
  // on, or the group's first.
  EXPECT_EQ(run_menu("<ESC>", l.size(), l.data()), -1);
  EXPECT_EQ(l.value(0), 0);
  EXPECT_EQ(l.value(1), 1);
  EXPECT_EQ(l.value(2), 0);
  EXPECT_EQ(l.value(3), 1);
  EXPECT_EQ(l.value(4), 0);
  EXPECT_EQ(l.value(5), 0);
  // Space toggles the checkbox and sets a radio, clearing the rest of its
  // group only.
  EXPECT_EQ(run_menu("<SPC><DOWN><DOWN><SPC><DOWN><DOWN><DOWN><SPC><ENTER>", l.size(), l.data()),
            5);
  // The script turned the checkbox on at item 0, set B two items down, which cleared A, and set E
  // three further down, which cleared C. Enter then returned E's index, 5.
  EXPECT_EQ(l.value(0), 1);
  EXPECT_EQ(l.value(1), 0);
  EXPECT_EQ(l.value(2), 1);
  EXPECT_EQ(l.value(3), 0);
  EXPECT_EQ(l.value(5), 1);
  // The same list runs again with the values of the last run, so one more Space turns the checkbox
  // off.
  EXPECT_EQ(run_menu("<SPC><ENTER>", l.size(), l.data()), 0);
  EXPECT_EQ(l.value(0), 0);
}

TEST_F(MenuScreen, NumbersAndSlidersStayWithinTheirLimits) {
  struct value_case {
    int type, min, max, value;
    const char* keys;
    int expected;
  };
  // The columns are type, minimum, maximum, start value, keys and result. A start outside the
  // range is pulled in with no key but Enter, 9 becoming 4. Three single steps take 5 to 8, and
  // <PAD3> from 5 stops at the minimum 1 instead of passing it. <S--> is Shift with the minus key
  // and counts down like the plain key, so 0 ends at -2.
  const value_case cases[] = {
      {S, 0, 4, 4, "<RIGHT><ENTER>", 4},
      {S, 0, 4, 4, "<PGDN><ENTER>", 0},
      {S, 0, 4, 2, "<LEFT><LEFT><ENTER>", 0},
      {S, 0, 16, 8, "<PGUP><ENTER>", 16},
      {S, 0, 4, 9, "<ENTER>", 4},
      {N, 1, 99, 5, "=<PAD+><PAD6><ENTER>", 8},
      {N, 1, 99, 5, "-<PAD-><ENTER>", 3},
      {N, 1, 99, 50, "<SPC><PAD9><BSPC><ENTER>", 60},
      {N, 1, 99, 5, "<PAD3><ENTER>", 1},
      {N, -5, 5, 0, "<S-->-<ENTER>", -2},
  };
  for (const value_case& c : cases) {
    item_list l{{c.type, "Value", c.value, c.min, c.max}};
    EXPECT_EQ(run_menu(c.keys, l.size(), l.data()), 0) << c.keys;
    EXPECT_EQ(l.value(0), c.expected) << c.keys << " from " << c.value;
  }
}

TEST_F(MenuScreen, SliderKnobSitsAtValueMinusMinimum) {
  item_list l{{S, "Level", 7, 5, 9}};
  EXPECT_EQ(run_menu("<ENTER>", l.size(), l.data()), 0);
  // The drawn line is still in saved_text after the menu has ended. The range 5 to 9 gives five
  // positions between the two end glyphs; value 7 is 7 - 5 = 2 positions in, so two track glyphs
  // stand before the knob \x86 and two after it.
  const std::string line = l.items[0].saved_text;
  EXPECT_EQ(line, std::string("Level\t\x83\x85\x85\x86\x85\x85\x84"));
  // A track too long for the saved line is shortened, still terminated.
  item_list wide{{S, "Wide", 300, 0, 1000}};
  EXPECT_EQ(run_menu("<ENTER>", wide.size(), wide.data()), 0);
  EXPECT_LT(std::strlen(wide.items[0].saved_text), sizeof wide.items[0].saved_text);
  // The shortening has to come out of the track: the closing end glyph must still be the last
  // character.
  EXPECT_EQ(wide.items[0].saved_text[std::strlen(wide.items[0].saved_text) - 1], '\x84');
}

TEST_F(MenuScreen, InputFields) {
  struct input_case {
    const char* name;
    const char* initial;
    int len;
    const char* keys;
    const char* expected;
  };
  // The first key decides what happens to the old text. A character replaces it all, while
  // Backspace or Left keeps it and cuts the last character, so "abc" with <BSPC>dz becomes "ab"
  // and then "abdz". The length does not count the terminating 0, and a new case must keep it at
  // 63 or less to fit item_list's buffers.
  const input_case cases[] = {
      {"typing replaces the whole text", "abc", 8, "x<ENTER>", "x"},
      {"backspace first cuts the last character", "abc", 8, "<BSPC><ENTER>", "ab"},
      {"backspace then typing appends", "abc", 8, "<BSPC>dz<ENTER>", "abdz"},
      {"left deletes as backspace", "abc", 8, "<LEFT><LEFT><ENTER>", "a"},
      {"typing stops at the field's length", "", 3, "abcdef<ENTER>", "abc"},
      {"shifted characters", "", 8, "Ab_<ENTER>", "Ab_"},
      {"a field of length 0 stores nothing", "", 0, "abc<ENTER>", ""},
      {"backspace on an empty field", "", 4, "<BSPC><BSPC>k<ENTER>", "k"},
  };
  for (const input_case& c : cases) {
    item_list l{{I, c.initial, 0, 0, 0, 0, c.len}};
    EXPECT_EQ(run_menu(c.keys, l.size(), l.data()), 0) << c.name;
    EXPECT_EQ(l.text(0), c.expected) << c.name;
  }
}

TEST_F(MenuScreen, InputFieldsKeepToTheAllowedCharacters) {
  // The string is read as pairs, the first and last character of each allowed range; a single
  // character is written twice, as in "__". The fixture's SetUp sets the pointer back to null
  // before the next test.
  Menu_allowed_chars = "azAZ09__--";
  item_list l{{I, "", 0, 0, 0, 0, 8}};
  EXPECT_EQ(run_menu("a.b c/-9<ENTER>", l.size(), l.data()), 0);
  EXPECT_EQ(l.text(0), "ab_c-9") << "a space becomes '_' when '_' is allowed";
  Menu_allowed_chars = "az";
  item_list m{{I, "", 0, 0, 0, 0, 8}};
  // With no '_' in the ranges the space is dropped instead of replaced.
  EXPECT_EQ(run_menu("a b<ENTER>", m.size(), m.data()), 0);
  EXPECT_EQ(m.text(0), "ab");
}

TEST_F(MenuScreen, InputMenuItemsEditOnEnterAndCancelOnEscape) {
  item_list l{
      {C, "Top"}, {IM, "slot one  ", 0, 0, 0, 0, 12}, {IM, "- empty slot -", 0, 0, 0, 0, 14}};
  // The first Enter starts the edit (trailing blanks cut), the second ends
  // the menu on the item.
  EXPECT_EQ(run_menu("<DOWN><ENTER><BSPC>X<ENTER>", l.size(), l.data()), 1);
  // "slot one" is left once the blanks are cut, Backspace makes it "slot on", and X is appended.
  EXPECT_EQ(l.text(1), "slot onX");
  // An empty slot's text goes at the edit's start.
  EXPECT_EQ(run_menu("<DOWN><DOWN><ENTER>new<ENTER>", l.size(), l.data()), 2);
  EXPECT_EQ(l.text(2), "new");
  // Escape cancels the edit only; moving away restores the text too.
  item_list m{{C, "Top"}, {IM, "keep", 0, 0, 0, 0, 12}};
  // A result of 0 shows that Escape ended only the edit: had it closed the menu, the result would
  // be -1 and <UP><ENTER> would not have been read.
  EXPECT_EQ(run_menu("<DOWN><ENTER>zz<ESC><UP><ENTER>", m.size(), m.data()), 0);
  EXPECT_EQ(m.text(1), "keep");
  EXPECT_EQ(run_menu("<DOWN><ENTER>zz<UP><ENTER>", m.size(), m.data()), 0);
  EXPECT_EQ(m.text(1), "keep");
  EXPECT_EQ(m.items[1].group, 0);
}

TEST_F(MenuScreen, CallbacksSeeEveryPassAndMayEndTheMenu) {
  // Static because a menu_callback is a plain function pointer, so the lambda can capture nothing.
  // The values are set again below because statics outlive one run of the test.
  static int passes, last_current;
  passes = 0;
  last_current = -9;
  auto counting = [](int, menu_item*, int* key, int citem) {
    passes++;
    last_current = citem;
    if (*key == KEY_X) *key = KEY_DOWN;  // a key replaced
    if (*key == KEY_Q) *key = MENU_KEY_CLOSE_NO_RESTORE;
  };
  item_list l = three_choices();
  // The callback sees the key before the menu acts on it: x becomes Down, which moves to item 1,
  // and the pass that reads Enter is then called with item 1 as current.
  EXPECT_EQ(run_menu("x<ENTER>", l.size(), l.data(), 0, counting), 1);
  EXPECT_GE(passes, 2);
  EXPECT_EQ(last_current, 1);
  EXPECT_EQ(run_menu("q", l.size(), l.data(), 0, counting), MENU_KEY_CLOSE_NO_RESTORE);
  auto close = [](int, menu_item*, int* key, int) { *key = MENU_KEY_CLOSE; };
  // The script is empty, but this callback sets a key in the first pass, so the guard never counts
  // an idle one.
  EXPECT_EQ(run_menu("", l.size(), l.data(), 0, close), MENU_KEY_CLOSE);
}

TEST_F(MenuScreen, ReorderModeMovesItems) {
  Menu_reorder_mode = 1;
  item_list l{{C, "One", 1}, {C, "Two", 2}, {C, "Three", 3}};
  // Shift+Down swaps "One" with "Two" and the current position goes along with the moved item,
  // hence the result 1. The value 1 travels with "One".
  EXPECT_EQ(run_menu("<S-DOWN><ENTER>", l.size(), l.data()), 1);
  EXPECT_EQ(l.text(0), "Two");
  EXPECT_EQ(l.text(1), "One");
  EXPECT_EQ(l.value(1), 1);
  // Shift+Down on the last item and Shift+Up on the first change nothing.
  EXPECT_EQ(run_menu("<S-DOWN><ENTER>", l.size(), l.data(), 2), 2);
  EXPECT_EQ(run_menu("<S-UP><ENTER>", l.size(), l.data(), 0), 0);
  EXPECT_EQ(l.text(0), "Two");
  EXPECT_EQ(l.text(2), "Three");
  Menu_reorder_mode = 0;
  // Without the mode, Shift+Down does not count as a plain Down either, so item 0 stays current.
  EXPECT_EQ(run_menu("<S-DOWN><ENTER>", l.size(), l.data()), 0) << "nothing without the mode";
  EXPECT_EQ(l.text(0), "Two");
}

// The scroll box's trace lines tell its offset.
std::string run_logged(const char* keys, int n, menu_item* items, int first, int* result) {
  // The raised threshold lets the trace lines through to stdout, where they are captured. The
  // capture must end before this returns, as gtest allows only one at a time.
  con_threshold.value = 2.0f;
  testing::internal::CaptureStdout();
  *result = run_menu(keys, n, items, first);
  std::string out = testing::internal::GetCapturedStdout();
  con_threshold.value = 0.0f;
  return out;
}

TEST_F(MenuScreen, TwentyItemsMakeAScrollBox) {
  std::vector<item_spec> specs;
  static const char* names[20] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9",
                                  "b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9"};
  item_list l{{C, names[0]},  {C, names[1]},  {C, names[2]},  {C, names[3]},  {C, names[4]},
              {C, names[5]},  {C, names[6]},  {C, names[7]},  {C, names[8]},  {C, names[9]},
              {C, names[10]}, {C, names[11]}, {C, names[12]}, {C, names[13]}, {C, names[14]},
              {C, names[15]}, {C, names[16]}, {C, names[17]}, {C, names[18]}, {C, names[19]}};
  std::string keys;
  // The box shows 15 rows. Items 0 to 14 fit at offset 0, so the fifteenth Down, to item 15, is
  // the first that has to scroll, to offset 1. Item 19 needs offset 5, showing items 5 to 19.
  for (int i = 0; i < 15; i++) keys += "<DOWN>";
  int r = 0;
  std::string log = run_logged((keys + "<ENTER>").c_str(), l.size(), l.data(), 0, &r);
  EXPECT_EQ(r, 15);
  EXPECT_NE(log.find("Hey, this is a scroll box!\n"), std::string::npos);
  EXPECT_NE(log.find("Scrolling! Choice=14\n"), std::string::npos);
  EXPECT_EQ(log.find("ScrollOffset=1\n"), log.rfind("ScrollOffset=")) << "one step, at item 15";
  // No wrap in a scroll box: past the last item and above the first.
  keys.clear();
  // Six more than the 19 steps to the last item; the extra ones must change nothing.
  for (int i = 0; i < 25; i++) keys += "<DOWN>";
  log = run_logged((keys + "<ENTER>").c_str(), l.size(), l.data(), 0, &r);
  EXPECT_EQ(r, 19);
  EXPECT_NE(log.find("ScrollOffset=5\n"), std::string::npos);
  EXPECT_EQ(run_menu("<UP><ENTER>", l.size(), l.data(), 0), 0);
  EXPECT_EQ(run_menu("<UP><UP><ENTER>", l.size(), l.data(), 3), 3)
      << "the start item is the top limit";
  // The tiny menu never scrolls.
  log = run_logged("<UP><ENTER>", l.size(), l.data(), 0, &r);
  // run_logged has no argument for the tiny menu, so its capture is repeated here.
  con_threshold.value = 2.0f;
  testing::internal::CaptureStdout();
  r = run_menu("<UP><ENTER>", l.size(), l.data(), 0, nullptr, nullptr, nullptr, 1);
  log = testing::internal::GetCapturedStdout();
  con_threshold.value = 0.0f;
  EXPECT_EQ(r, 19) << "wraps";
  EXPECT_EQ(log.find("scroll box"), std::string::npos);
}

// The title is text, never a format: "%n%s" is drawn as it stands.
TEST_F(MenuScreen, TitlesAreDrawnLiterally) {
  static std::vector<uint8_t> box;
  static int box_w, box_h;
  auto grab = [](int, menu_item*, int*, int) {
    // Only the first pass is kept; a later one would append a second picture and break the index y
    // * box_w + x used below.
    if (!box.empty()) return;
    const bitmap& bm = Current_canvas->bm;
    box_w = bm.w;
    box_h = bm.h;
    for (int y = 0; y < bm.h; y++)
      for (int x = 0; x < bm.w; x++)
        box.push_back(static_cast<uint8_t>(bitmap_get_pixel(&bm, x, y)));
  };
  box.clear();
  item_list l{{C, "100% sure"}};
  EXPECT_EQ(run_menu("<ENTER>", l.size(), l.data(), 0, grab, "%n%s%s", "50%d"), 0);
  ASSERT_FALSE(box.empty());
  // The same texts drawn into a blank canvas of the box's size.
  canvas* ref = canvas_create(box_w, box_h);
  ASSERT_NE(ref, nullptr);
  canvas* prev = canvas_select(ref);
  canvas_clear(0);
  canvas_set_font(Game_fonts[0]);
  int w, h, aw;
  font_string_size("%n%s%s", &w, &h, &aw);
  canvas_set_font_colors(0, -1);
  draw_string(FONT_CENTERED, 15, "%n%s%s");
  int ink = 0, same = 0;
  for (int y = 0; y < box_h; y++)
    for (int x = 0; x < box_w; x++) {
      const int c = bitmap_get_pixel(&ref->bm, x, y);
      // Only the pixels the text sets are compared, since the box has its background around the
      // letters where the reference canvas is blank.
      if (!c) continue;
      ink++;
      same += box[static_cast<size_t>(y) * box_w + x] == c;
    }
  // Without a minimum of ink, a text that drew nothing would pass the next check as 0 == 0.
  EXPECT_GT(ink, 20);
  EXPECT_EQ(same, ink);
  // The old canvas is selected again before the free, so that the current canvas never points at
  // freed memory.
  canvas_select(prev);
  canvas_free(ref);
}

TEST_F(MenuScreen, TheScreenUnderABoxComesBack) {
  bitmap& bm = Screen->cv.bm;
  // A diagonal pattern makes neighbouring pixels differ, so a box restored a column or a row out
  // of place would show in the comparison.
  for (int y = 0; y < bm.h; y++)
    for (int x = 0; x < bm.w; x++)
      bm.data[y * bm.row_size + x] = static_cast<uint8_t>((x + y) & 0x7f);
  std::vector<uint8_t> before(bm.data, bm.data + bm.row_size * bm.h);
  static bool drew;
  drew = false;
  auto look = [](int, menu_item*, int*, int) {
    const bitmap& s = Screen->cv.bm;
    // The pattern's value at (160, 100) is 260 & 0x7f = 4; anything else there means the menu has
    // drawn over it. Once true, drew stays true.
    drew = drew || s.data[100 * s.row_size + 160] != ((160 + 100) & 0x7f);
  };
  item_list l = three_choices();
  EXPECT_EQ(run_menu("<DOWN><ENTER>", l.size(), l.data(), 0, look, "Title"), 1);
  EXPECT_TRUE(drew) << "the box covered the middle of the screen";
  EXPECT_EQ(std::vector<uint8_t>(bm.data, bm.data + bm.row_size * bm.h), before);
  // A callback's -3 leaves the menu on the screen.
  auto close = [](int, menu_item*, int* key, int) { *key = MENU_KEY_CLOSE_NO_RESTORE; };
  // The check above has shown the screen to be whole again, so a difference after this run comes
  // from this menu alone.
  EXPECT_EQ(run_menu("", l.size(), l.data(), 0, close, "Title"), MENU_KEY_CLOSE_NO_RESTORE);
  EXPECT_NE(std::vector<uint8_t>(bm.data, bm.data + bm.row_size * bm.h), before);
}

TEST_F(MenuScreen, AMissingBoxPictureLeavesABlackBox) {
  static int inside = -1;
  auto look = [](int, menu_item*, int*, int) {
    // The -1 marks a pixel not yet taken, so only the first pass reads it.
    if (inside < 0) inside = bitmap_get_pixel(&Current_canvas->bm, 2, 40);
  };
  {
    fixture::DataDir empty;  // no "scores.pcx" there
    // Drops the background kept from earlier menus, so that this run has to look for the picture
    // and fail.
    menu_background_free();
    item_list l = three_choices();
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_menu("<ENTER>", l.size(), l.data(), 0, look), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("could not be read"), std::string::npos);
  }
  // The index of black is looked up in the palette, not taken to be 0.
  EXPECT_EQ(inside, palette_closest_color(0, 0, 0));
  menu_background_free();
}

}  // namespace
