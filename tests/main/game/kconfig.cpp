// The binding tables: the default bindings, loading and storing the
// pilot's rows, the links and the neighbour searches, the names of bound
// values and the "kconfig.cod" dump compiled as C++.
#include "main/game/kconfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <queue>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "main/assets/text.h"
#include "main/game/config.h"
#include "platform/key.h"
#include "support/args.h"
#include "support/cfile.h"

namespace {

// Exercises the key and device binding tables through their globals: the defaults, loading and
// storing rows, the links between items, the printed names and the dump. The fixture puts the
// layouts, the default settings and control type 0 back before each test, so a test may overwrite
// bindings or break a link freely. Data runs from Kconfig_settings rows through
// kc_tables_load_settings into the item tables, and back through kc_tables_store_settings. The
// last test carries the same data further: it compiles the dump with g++, runs the result and
// compares its printed values with the tables in memory.
class Bindings : public ::testing::Test {
 protected:
  // Runs once for the suite, so the text stays loaded for the later tests; NamesOfBoundValues
  // compares against Game_text entries and needs it.
  static void SetUpTestSuite() {
    char arg0[] = "kvx";
    char* argv[] = {arg0};
    args_init(1, argv);
    cfile_set_hog_dir(KVX_DATA_DIR);
    game_text_load();
  }
  void SetUp() override {
    // These assignments copy whole tables, so changes made by a test stay in the working copies
    // and the layouts remain usable for the next SetUp.
    kc_keyboard = Kc_keyboard_layout;
    kc_joystick = kc_joystick_alt = Kc_joystick_layout;
    kc_mouse = Kc_mouse_layout;
    // Kconfig_settings is a plain array of rows, so sizeof covers every row, not just the one of
    // the current control type.
    std::memcpy(Kconfig_settings, default_kconfig_settings, sizeof Kconfig_settings);
    Config_control_type = 0;
  }
  void TearDown() override { Config_control_type = 0; }
};

// The items of the keyboard table whose label is the action's.
std::vector<int> keys_of(const char* action) {
  std::vector<int> items;
  // Scanning upwards gives the indices in ascending order; the default keys test relies on this to
  // tell an action's first key from its second.
  for (int i = 0; i < NUM_KEY_CONTROLS; i++)
    if (std::strcmp(kc_keyboard[i].text, action) == 0) items.push_back(i);
  return items;
}

// Looks actions up by label rather than by index, so a moved or renamed item shows up as a wrong
// count or a key on the wrong action.
TEST_F(Bindings, DefaultKeysAreThoseOfTheBindingTable) {
  const int N = KC_UNBOUND;
  struct action_keys {
    const char* action;
    int first, second;
  };
  const action_keys table[] = {
      {"Pitch forward", KEY_UP, KEY_PAD8},
      {"Pitch backward", KEY_DOWN, KEY_PAD2},
      {"Turn left", KEY_LEFT, KEY_PAD4},
      {"Turn right", KEY_RIGHT, KEY_PAD6},
      {"Slide on", KEY_LALT, N},
      {"Slide left", N, KEY_PAD1},
      {"Slide right", N, KEY_PAD3},
      {"Slide up", N, KEY_PADMINUS},
      {"Slide down", N, KEY_PADPLUS},
      {"Bank on", N, N},
      {"Bank left", KEY_Q, KEY_PAD7},
      {"Bank right", KEY_E, KEY_PAD9},
      {"Fire primary", KEY_LCTRL, KEY_RCTRL},
      {"Fire secondary", KEY_SPC, N},
      {"Fire flare", KEY_F, N},
      {"Accelerate", KEY_A, N},
      {"reverse", KEY_Z, N},
      {"Drop Bomb", KEY_B, N},
      {"REAR VIEW", KEY_R, N},
      {"Cruise Faster", N, N},
      {"Cruise Slower", N, N},
      {"Cruise Off", N, N},
      {"Automap", KEY_TAB, N},
      {"Afterburner", KEY_S, N},
      {"Cycle Primary", KEY_COMMA, N},
      {"Cycle Second", KEY_PERIOD, N},
      {"Headlight", KEY_H, N},
      {"Energy->Shield", KEY_T, N},
  };
  // SetUp copied only the layouts into the tables; the default keys get into the value fields with
  // this load of row 0.
  kc_tables_load_settings();
  std::set<int> seen;
  for (const action_keys& a : table) {
    const std::vector<int> items = keys_of(a.action);
    ASSERT_EQ(items.size(), 2u) << a.action;
    EXPECT_EQ(items[1], items[0] + 1) << a.action;
    EXPECT_EQ(kc_keyboard[items[0]].value, a.first) << a.action;
    EXPECT_EQ(kc_keyboard[items[1]].value, a.second) << a.action;
    // Both keys of an action must share a screen row as well as having adjacent indices.
    EXPECT_EQ(kc_keyboard[items[0]].y, kc_keyboard[items[1]].y) << a.action;
    seen.insert(items.begin(), items.end());
  }
  const std::vector<int> toggle = keys_of("Toggle Bomb");
  ASSERT_EQ(toggle, std::vector<int>{KC_TOGGLE_BOMB});
  EXPECT_EQ(kc_keyboard[KC_TOGGLE_BOMB].value, KC_UNBOUND);
  // Proves that no keyboard item is left unchecked: 28 actions with two items each give 56
  // distinct indices, and Toggle Bomb, which has a single item, makes 57.
  EXPECT_EQ(seen.size() + 1, static_cast<size_t>(NUM_KEY_CONTROLS));
  // The keyboard uses bytes 0 to 56 of its row; the spare bytes at the end are pinned as well.
  EXPECT_EQ(default_kconfig_settings[0][57], 255);
  EXPECT_EQ(default_kconfig_settings[0][58], 0);
  EXPECT_EQ(default_kconfig_settings[0][59], 0);

  // The device rows: the bound items, the invert boxes 0 in rows 1..6, the
  // rest unbound, and row 7 all zeros.
  struct bound {
    int row, item, value;
  };
  const bound rows[] = {{1, 0, 0},  {1, 1, 1},  {1, 13, 1}, {1, 15, 0}, {2, 0, 5},  {2, 1, 12},
                        {2, 6, 7},  {2, 7, 15}, {2, 8, 19}, {2, 9, 11}, {2, 11, 6}, {2, 12, 8},
                        {2, 13, 1}, {2, 15, 0}, {3, 0, 0},  {3, 1, 1},  {3, 4, 2},  {3, 6, 7},
                        {3, 7, 15}, {3, 8, 19}, {3, 9, 11}, {3, 13, 1}, {3, 15, 0}, {3, 26, 3},
                        {4, 0, 3},  {4, 1, 0},  {4, 2, 1},  {4, 3, 2},  {4, 13, 1}, {4, 15, 0},
                        {5, 0, 0},  {5, 1, 1},  {5, 13, 1}, {5, 15, 0}, {6, 0, 0},  {6, 1, 1},
                        {6, 4, 2}};
  for (int row = 1; row <= 6; row++)
    for (int item = 0; item < NUM_OTHER_CONTROLS; item++) {
      // Even items from 14 to 24 default to 0 and the others to unbound, then a matching entry in
      // rows overrides that. Item 15 is 0 in row 1 because it is listed there, but stays unbound
      // in row 6, which has no such entry.
      int want = item >= 14 && item <= 24 && item % 2 == 0 ? 0 : KC_UNBOUND;
      for (const bound& b : rows)
        if (b.row == row && b.item == item) want = b.value;
      EXPECT_EQ(default_kconfig_settings[row][item], want) << "row " << row << " item " << item;
    }
  for (int i = 0; i < MAX_CONTROLS; i++) EXPECT_EQ(default_kconfig_settings[7][i], 0);
}

// A stored byte the device cannot have is replaced on loading, and the replacement depends on the
// item's type: an invert box holding 7 becomes 0, while joystick axis 4, one past the last,
// becomes KC_UNBOUND.
TEST_F(Bindings, LoadingARowMakesEveryValueOneTheDeviceHas) {
  struct load_case {
    int control_type;
    int item;
    uint8_t stored, loaded;
  };
  const load_case cases[] = {
      {1, 14, 7, 0},             // an invert box is 0 or 1
      {1, 16, 1, 1},             //
      {2, KCD_TURN_AXIS, 3, 3},  // joystick axes 0..3
      {2, KCD_TURN_AXIS, 4, KC_UNBOUND},
      {3, KCD_FIRE_PRIMARY, 19, 19},  // joystick buttons pass
      {5, KCD_FIRE_PRIMARY, 31, 31},  // mouse button bits 0..31
      {5, KCD_FIRE_PRIMARY, 32, KC_UNBOUND},
      {6, KCD_PITCH_AXIS, 2, 2},  // mouse axes 0..2
      {6, KCD_PITCH_AXIS, 3, KC_UNBOUND},
      {7, KCD_SLIDE_LR_AXIS, 9, KC_UNBOUND},
  };
  for (const load_case& c : cases) {
    // Loading handles the device row of the current control type, so the type has to be set before
    // the call.
    Config_control_type = c.control_type;
    Kconfig_settings[c.control_type][c.item] = c.stored;
    kc_tables_load_settings();
    const kc_item* table = kc_device_table(c.control_type);
    EXPECT_EQ(table[c.item].value, c.loaded) << c.control_type << "/" << c.item;
    // The corrected value must also reach the settings row, otherwise the bad byte would still be
    // there for whatever reads the row next.
    EXPECT_EQ(Kconfig_settings[c.control_type][c.item], c.loaded) << "written back";
  }
  // Type 7 has a table of its own, separate from kc_joystick; type 0 is keyboard only and 8 is
  // past the last type, so both give null.
  EXPECT_EQ(kc_device_table(7), kc_joystick_alt.data());
  EXPECT_EQ(kc_device_table(0), nullptr);
  EXPECT_EQ(kc_device_table(8), nullptr);

  // A keyboard pilot touches no device table; storing writes both back.
  Config_control_type = 0;
  // The 9 is a marker: it survives only if a load under control type 0 leaves the joystick table
  // alone.
  kc_joystick[0].value = 9;
  Kconfig_settings[0][KC_ACCELERATE] = KEY_W;
  kc_tables_load_settings();
  EXPECT_EQ(kc_keyboard[KC_ACCELERATE].value, KEY_W);
  EXPECT_EQ(kc_joystick[0].value, 9);
  Config_control_type = 4;
  kc_keyboard[KC_REVERSE].value = KEY_X;
  kc_joystick[KCD_REVERSE].value = 11;
  kc_tables_store_settings();
  EXPECT_EQ(Kconfig_settings[0][KC_REVERSE], KEY_X);
  EXPECT_EQ(Kconfig_settings[4][KCD_REVERSE], 11);
  // Storing under type 4 must write row 4 and the keyboard row only; row 1 shows that another
  // device's row keeps its value.
  EXPECT_EQ(Kconfig_settings[1][KCD_REVERSE], KC_UNBOUND);
}

// Every item reached by following the links from item 0.
std::set<int> walk(const kc_item* t, int count) {
  // Item 0 counts as seen from the start, so links back to it do not queue it again.
  std::set<int> seen = {0};
  std::queue<int> next;
  next.push(0);
  while (!next.empty()) {
    const kc_item& it = t[next.front()];
    next.pop();
    for (int link : {it.u, it.d, it.l, it.r}) {
      EXPECT_TRUE(link >= 0 && link < count) << "item " << it.id << " links to " << link;
      // The range test keeps a bad link from indexing outside the table after the failure is
      // recorded. insert reports true only for a new item, so each is queued at most once and the
      // walk ends although the links form loops.
      if (link >= 0 && link < count && seen.insert(link).second) next.push(link);
    }
  }
  return seen;
}

// The links the searches give that the table does not have.
std::vector<std::string> search_differences(const kc_item* t, int count) {
  std::vector<std::string> out;
  // The letters follow the order of found and stored below, so one index d names the direction and
  // picks both links.
  const char* dirs = "udlr";
  for (int i = 0; i < count; i++) {
    const kc_item& it = t[i];
    const int found[4] = {
        kc_search_up(t, count, i, 320, 200), kc_search_down(t, count, i, 320, 200),
        kc_search_left(t, count, i, 320, 200), kc_search_right(t, count, i, 320, 200)};
    const int stored[4] = {it.u, it.d, it.l, it.r};
    for (int d = 0; d < 4; d++)
      if (found[d] != stored[d]) {
        std::ostringstream s;
        // Records the stored link, not the one found: "0l55" means that item 0 has 55 as its left
        // link and the search gave something else.
        s << i << dirs[d] << stored[d];
        out.push_back(s.str());
      }
  }
  return out;
}

TEST_F(Bindings, TheLinkWalkReachesEveryItemAndAgreesWithTheSearches) {
  // A walk as large as the table means that every item can be reached from item 0 by the links
  // alone.
  EXPECT_EQ(walk(kc_keyboard.data(), NUM_KEY_CONTROLS).size(),
            static_cast<size_t>(NUM_KEY_CONTROLS));
  EXPECT_EQ(walk(kc_joystick.data(), NUM_OTHER_CONTROLS).size(),
            static_cast<size_t>(NUM_OTHER_CONTROLS));
  EXPECT_EQ(walk(kc_mouse.data(), NUM_MOUSE_CONTROLS).size(),
            static_cast<size_t>(NUM_MOUSE_CONTROLS));

  // Toggle Bomb is reached from Energy->Shield; it and the second
  // Energy->Shield key lead back to item 0.
  EXPECT_EQ(kc_keyboard[KC_ENERGY_SHIELD].d, KC_TOGGLE_BOMB);
  EXPECT_EQ(kc_keyboard[KC_TOGGLE_BOMB].u, KC_ENERGY_SHIELD);
  EXPECT_EQ(kc_keyboard[KC_ENERGY_SHIELD + 1].r, 0);
  const kc_item& toggle = kc_keyboard[KC_TOGGLE_BOMB];
  EXPECT_EQ(toggle.d, 0);
  EXPECT_EQ(toggle.l, 0);
  EXPECT_EQ(toggle.r, 0);

  // The grid searches give the stored links but for the wrap-arounds the
  // layout sets by hand: the links of the corner items pass Toggle Bomb, and
  // its own lead back to the first item.
  EXPECT_EQ(search_differences(kc_keyboard.data(), NUM_KEY_CONTROLS),
            (std::vector<std::string>{"0l55", "25u54", "55r0", "56d0", "56l0"}));
  EXPECT_TRUE(search_differences(kc_joystick.data(), NUM_OTHER_CONTROLS).empty());
  EXPECT_EQ(search_differences(kc_mouse.data(), NUM_MOUSE_CONTROLS),
            (std::vector<std::string>{"13l25", "25r13"}));

  // An item alone on the grid finds itself; one whose box lies off the grid
  // too (no endless scan).
  kc_item lone[1] = {{0, 10, 10, 20, 8, -1, -1, -1, -1, "lone", BT_KEY, 255}};
  // With no other item to find, a search must come back to its starting index rather than report
  // -1.
  EXPECT_EQ(kc_search_up(lone, 1, 0, 320, 200), 0);
  EXPECT_EQ(kc_search_right(lone, 1, 0, 320, 200), 0);
  // An x of 400 is outside the 320 wide grid, so the search cannot count on meeting even the item
  // it started from.
  lone[0].x = 400;
  EXPECT_EQ(kc_search_down(lone, 1, 0, 320, 200), 0);
  // The two points differ only in x: at y 57, x 115 falls on item 3, while x 15 falls on no item
  // and gives -1.
  EXPECT_EQ(kc_find_item_at(kc_keyboard.data(), NUM_KEY_CONTROLS, 15 + 100, 57), 3);
  EXPECT_EQ(kc_find_item_at(kc_keyboard.data(), NUM_KEY_CONTROLS, 15, 57), -1);
}

// Covers both sides of each limit where names change: joystick button 27 has a text, 28 falls back
// to "BTN28". Axes beyond the named ones use the same "BTN" form, and an unbound value gives an
// empty string.
TEST_F(Bindings, NamesOfBoundValues) {
  struct name_case {
    uint8_t type, value;
    const char* name;
  };
  const name_case cases[] = {
      {BT_KEY, KEY_A, "A"},
      {BT_KEY, KEY_PAD8, Key_table[KEY_PAD8].name},
      {BT_KEY, KC_UNBOUND, ""},
      {BT_JOY_BUTTON, 0, Game_text[TXT_BUTTON_TRIGGER]},
      {BT_JOY_BUTTON, 4, "BTN4"},
      {BT_JOY_BUTTON, 19, Game_text[TXT_HAT_DOWN]},
      {BT_JOY_BUTTON, 27, Game_text[TXT_BUTTON_RIGHT]},
      {BT_JOY_BUTTON, 28, "BTN28"},
      {BT_JOY_BUTTON, 200, "BTN200"},
      {BT_JOY_AXIS, 3, Game_text[TXT_AXIS_UN]},
      {BT_JOY_AXIS, 4, "BTN4"},
      {BT_MOUSE_BUTTON, 2, Game_text[TXT_BUTTON_MIDDLE]},
      {BT_MOUSE_BUTTON, 3, "BTN3"},
      {BT_MOUSE_AXIS, 2, Game_text[TXT_AXIS_Z1]},
      {BT_MOUSE_AXIS, 7, "BTN7"},
      {BT_INVERT, 0, Game_text[TXT_INVERT_OFF]},
      {BT_INVERT, 1, Game_text[TXT_INVERT_ON]},
      {BT_INVERT, KC_UNBOUND, ""},
  };
  for (const name_case& c : cases) {
    kc_item it = {0, 0, 0, 10, 26, 0, 0, 0, 0, "x", c.type, c.value};
    char buffer[32];
    // The comparison uses the returned pointer, not the buffer, so it holds wherever the name is
    // kept.
    EXPECT_STREQ(kc_binding_name(&it, buffer, sizeof buffer), c.name)
        << int(c.type) << "/" << int(c.value);
  }
}

// What a program built from the dump prints of its arrays, one value a
// line.
constexpr const char* Dump_header = R"(#pragma once
typedef unsigned char ubyte;
enum { BT_KEY, BT_MOUSE_BUTTON, BT_MOUSE_AXIS, BT_JOY_BUTTON, BT_JOY_AXIS, BT_INVERT };
constexpr int CONTROL_MAX_TYPES = 8, MAX_CONTROLS = 60, NUM_KEY_CONTROLS = 57,
              NUM_OTHER_CONTROLS = 31;
struct kc_item {
  short id, x, y, w1, w2, u, d, l, r;
  const char* text;
  ubyte type, value;
};
)";
// Includes kconfig.h before the dump, which needs its types and sizes. The printing order,
// settings rows first and then keyboard, joystick and mouse, is the order in which the test reads
// the output. A null text prints as nothing, and the bar marks where a label containing spaces
// ends.
constexpr const char* Dump_printer = R"(#include <cstdio>
#include "kconfig.h"
#include "kconfig.cod"
static void print(const kc_item* t, int n) {
  for (int i = 0; i < n; i++)
    std::printf("%d %d %d %d %d %d %d %d %d %s|%d %d\n", t[i].id, t[i].x, t[i].y, t[i].w1,
                t[i].w2, t[i].u, t[i].d, t[i].l, t[i].r, t[i].text ? t[i].text : "", t[i].type,
                t[i].value);
}
int main() {
  for (auto& row : default_kconfig_settings)
    for (ubyte b : row) std::printf("%d\n", b);
  print(kc_keyboard, NUM_KEY_CONTROLS);
  print(kc_joystick, NUM_OTHER_CONTROLS);
  print(kc_mouse, NUM_OTHER_CONTROLS);
}
)";

// Consumes exactly size lines, leaving the stream at the start of the next table. The first items
// of them must match t, with 255 as value whatever is bound in memory; the remaining ones must be
// zero-filled entries.
void expect_table(std::istream& in, const kc_item* t, int size, int items) {
  for (int i = 0; i < size; i++) {
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << "item " << i;
    const kc_item& it = t[i];
    std::ostringstream want;
    if (i < items)
      want << it.id << ' ' << it.x << ' ' << it.y << ' ' << it.w1 << ' ' << it.w2 << ' ' << it.u
           << ' ' << it.d << ' ' << it.l << ' ' << it.r << ' ' << it.text << '|' << int(it.type)
           << " 255";
    else
      want << "0 0 0 0 0 0 0 0 0 |0 0";
    EXPECT_EQ(line, want.str());
  }
}

TEST_F(Bindings, TheDumpCompilesAndHoldsTheTables) {
  // The test needs a compiler at run time, so a machine without g++ skips it instead of failing.
  if (kvx_test::run_command("command -v g++ >/dev/null").status != 0) GTEST_SKIP() << "no g++";
  kvx_test::scratch_dir dir;
  // Puts values that differ from the defaults into the settings, to show that the dump writes the
  // current rows. The live Accelerate binding is changed too, yet expect_table still wants 255 for
  // it.
  Kconfig_settings[3][5] = 0xAB;
  Kconfig_settings[0][KC_ACCELERATE] = KEY_W;
  kc_keyboard[KC_ACCELERATE].value = KEY_W;
  // The links are searched again first: a -1 is found and stored.
  kc_keyboard[KC_TURN_LEFT].d = -1;
  // The dump has to be written before the expected lines are built, because it also repairs links
  // in the live tables that those lines are read from.
  ASSERT_EQ(kc_write_dump(dir.file("kconfig.cod").c_str(), 320, 200), 0);
  EXPECT_EQ(kc_keyboard[KC_TURN_LEFT].d, KC_TURN_RIGHT);
  kvx_test::write_file(dir.file("kconfig.h"), Dump_header);
  kvx_test::write_file(dir.file("print.cpp"), Dump_printer);
  std::string build = "cd '";
  build += dir.str();
  // Changing to the scratch directory lets the quoted includes find their files, -Werror makes a
  // mere warning in the dump fail the test, and 2>&1 brings the compiler's messages into the
  // failure text.
  build += "' && g++ -std=c++17 -Wall -Werror -o print print.cpp 2>&1";
  const kvx_test::command_result built = kvx_test::run_command(build);
  ASSERT_EQ(built.status, 0) << built.out << kvx_test::read_file(dir.file("kconfig.cod"));
  const kvx_test::command_result run = kvx_test::run_command(dir.file("print"));
  ASSERT_EQ(run.status, 0);
  std::istringstream in(run.out);
  for (auto& row : Kconfig_settings)
    for (uint8_t b : row) {
      // If the output ends early, the extraction leaves v at -1, which equals no byte, so missing
      // values cannot pass.
      int v = -1;
      in >> v;
      EXPECT_EQ(v, b);
    }
  // Extraction stops before the newline that follows the last number; without skipping it, the
  // first getline would return an empty line.
  in.ignore(1);
  expect_table(in, kc_keyboard.data(), NUM_KEY_CONTROLS, NUM_KEY_CONTROLS);
  expect_table(in, kc_joystick.data(), NUM_OTHER_CONTROLS, NUM_OTHER_CONTROLS);
  // The mouse array is printed at the full device size, although only NUM_MOUSE_CONTROLS items are
  // in use, so this call checks the zero-filled tail.
  expect_table(in, kc_mouse.data(), NUM_OTHER_CONTROLS, NUM_MOUSE_CONTROLS);
  std::string rest;
  // Output left over here would mean that the dump's tables and the expected sizes disagree.
  EXPECT_FALSE(std::getline(in, rest)) << rest;

  EXPECT_EQ(kc_write_dump(dir.file("no/such/kconfig.cod").c_str(), 320, 200), -1);
  // On a disk that fills, or one that fails at the close, the earlier dump
  // stays whole and nothing is left beside it.
  const std::string earlier = kvx_test::read_file(dir.file("kconfig.cod"));
  for (cfile_fault_kind fault : {CFILE_FAULT_FULL, CFILE_FAULT_CLOSE}) {
    cfile_set_write_fault(fault, 64, "kconfig");
    EXPECT_EQ(kc_write_dump(dir.file("kconfig.cod").c_str(), 320, 200), -1);
    // The fault is global state, so it is cleared before the checks and cannot affect later
    // writes.
    cfile_set_write_fault(CFILE_FAULT_NONE);
    EXPECT_EQ(kvx_test::read_file(dir.file("kconfig.cod")), earlier);
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      EXPECT_EQ(e.path().filename().string().find("kconfig.cod."), std::string::npos) << e.path();
  }
}

}  // namespace
