// Message boxes, the list box and the file selector over a scratch folder;
// pilot selection and new pilots.
#include "main/menus/dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "main/assets/asset_fixture.h"
#include "main/game/pilot.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/menus/demo.h"
#include "main/menus/menu_fixture.h"
#include "platform/standins/wince.h"

using fixture::DataDir;
using menu_test::MenuScreen;
namespace fs = std::filesystem;

namespace {

class Dialogs : public MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    cfile_set_hog_dir(dir.path().c_str());
    wince_set_device_root(dir.path().c_str());
    Player_records[Player_num].callsign[0] = 0;
    dir.copy_from_kit("scores.pcx");
  }
  void TearDown() override {
    wince_set_device_root(nullptr);
    MenuScreen::TearDown();
  }
  void touch(const std::string& name) const { dir.write(name, std::string("x")); }
  bool exists(const std::string& name) const { return fs::exists(dir.path() + "/" + name); }
  std::string choose(const char* script, const char* pattern = "*.plr", int allow_abort = 1,
                     int* result = nullptr) {
    keys(script);
    char name[FILE_SELECT_NAME_LEN + 1] = "unchanged";
    const int r = file_select("Title", pattern, name, allow_abort);
    if (result) *result = r;
    return r ? name : "";
  }
  DataDir dir;
};

TEST_F(Dialogs, MessageBoxesFormatWithABound) {
  keys("<DOWN><ENTER>");
  EXPECT_EQ(message_box(nullptr, 2, "Yes", "No", "%s %d", "question", 5), 1);
  keys("<ESC>");
  EXPECT_EQ(message_box("Title", 1, "OK", "%s", "text"), -1);
  const std::string huge(10000, 'w');
  keys("<ENTER>");
  EXPECT_EQ(message_box(nullptr, 1, "OK", "%s", huge.c_str()), 0);
  // Only five choices are shown.
  keys("<UP><ENTER>");
  EXPECT_EQ(message_box(nullptr, 7, "a", "b", "c", "d", "e", "f", "g", "%s", "seven"), 4);
}

TEST_F(Dialogs, ListBoxKeys) {
  std::vector<std::string> names;
  std::vector<const char*> items;
  for (int i = 0; i < 20; i++)
    names.push_back(std::string(1, static_cast<char>('a' + i)) + "entry");
  for (const std::string& n : names) items.push_back(n.c_str());
  struct list_case {
    const char* keys;
    int first, allow_abort, expected;
  };
  const list_case cases[] = {
      {"<ENTER>", 0, 1, 0},           {"<PGDN><ENTER>", 0, 1, 8},
      {"<END><ENTER>", 0, 1, 19},     {"<END><PGDN><ENTER>", 0, 1, 19},
      {"<HOME><UP><ENTER>", 5, 1, 0}, {"<DOWN><PAD2><PAD8><ENTER>", 0, 1, 1},
      {"<PGUP><ENTER>", 12, 1, 4},    {"k<ENTER>", 0, 1, 10},
      {"z<ENTER>", 3, 1, 3},          {"<ESC>", 0, 1, -1},
      {"<ESC><ENTER>", 2, 0, 2},      {"<ENTER>", 20, 1, 0},
      {"<ENTER>", -4, 1, 0},
  };
  for (const list_case& c : cases) {
    keys(c.keys);
    EXPECT_EQ(list_box("List", 20, items.data(), c.allow_abort, c.first, nullptr), c.expected)
        << c.keys;
  }
  EXPECT_EQ(list_box("Empty", 0, items.data(), 1, 0, nullptr), -1);
  static int seen;
  seen = 0;
  auto cb = [](int* citem, int*, const char**, int* key) {
    seen++;
    if (*key == KEY_X) *citem = 5;
    if (*key == KEY_Q) *key = -7;
    return 0;
  };
  keys("x<ENTER>");
  EXPECT_EQ(list_box_with_callback("List", 20, items.data(), 1, cb), 5);
  keys("q");
  EXPECT_EQ(list_box_with_callback("List", 20, items.data(), 1, cb), -7);
  EXPECT_GT(seen, 2);
}

TEST_F(Dialogs, PilotListIsSortedAndShowsOnlyPilotNames) {
  for (const char* f : {"zed.plr", "abe.plr", "mid.PLR", "$hid.plr", "toolongname.plr",
                        "bad name.plr", "dot.ted.plr", "other.txt"})
    touch(f);
  EXPECT_EQ(choose("<ENTER>"), std::string(Game_text[TXT_NEW_PILOT_ENTRY]).substr(0, 13));
  // "$hid" sorts first; its '$' is neither shown nor returned.
  EXPECT_EQ(choose("<DOWN><ENTER>"), "hid");
  EXPECT_EQ(choose("<DOWN><DOWN><ENTER>"), "abe");
  EXPECT_EQ(choose("<END><ENTER>"), "zed");
  EXPECT_EQ(choose("<END><UP><ENTER>"), "mid");
  EXPECT_EQ(choose("m<ENTER>"), "mid");
  int r = -1;
  EXPECT_EQ(choose("<ESC>", "*.plr", 1, &r), "");
  EXPECT_EQ(r, 0);
  EXPECT_EQ(choose("<ESC><DOWN><DOWN><ENTER>", "*.plr", 0), "abe") << "Escape only when allowed";
  // The list opens on the local pilot.
  std::snprintf(Player_records[Player_num].callsign, CALLSIGN_LEN + 1, "%s", "MID");
  EXPECT_EQ(choose("<ENTER>"), "mid");
}

TEST_F(Dialogs, OnlyTheNewPilotEntryIsChosenAtOnce) {
  EXPECT_EQ(choose(""), std::string(Game_text[TXT_NEW_PILOT_ENTRY]).substr(0, 13));
}

TEST_F(Dialogs, DeletingAPilotRemovesItsFileAndSavedGamesOnly) {
  for (const char* f :
       {"abe.plr", "abe.sg0", "abe.sg9", "abe.sga", "abex.sg0", "abe.txt", "bob.plr"})
    touch(f);
  // No: nothing changes.
  EXPECT_EQ(choose("<DOWN><C-D><DOWN><ENTER><ESC>"), "");
  EXPECT_TRUE(exists("abe.plr"));
  // Ctrl+D on the new-pilot entry does nothing.
  EXPECT_EQ(choose("<C-D><ESC>"), "");
  // Yes.
  EXPECT_EQ(choose("<DOWN><C-D><ENTER><DOWN><ENTER>"), "bob") << "the list is built again";
  EXPECT_FALSE(exists("abe.plr"));
  EXPECT_FALSE(exists("abe.sg0"));
  EXPECT_FALSE(exists("abe.sg9"));
  for (const char* kept : {"abe.sga", "abex.sg0", "abe.txt", "bob.plr"})
    EXPECT_TRUE(exists(kept)) << kept;
}

TEST_F(Dialogs, DeletingTheShownFileWhenItsNameIsHidden) {
  touch("$hid.plr");
  touch("hid.plr");
  EXPECT_EQ(choose("<DOWN><C-D><ENTER><ESC>"), "");
  EXPECT_FALSE(exists("$hid.plr"));
  EXPECT_TRUE(exists("hid.plr"));
}

TEST_F(Dialogs, DemoLists) {
  int r = -1;
  // No demos: a message, then 0.
  EXPECT_EQ(choose("<ENTER>", "demos/*.dem", 1, &r), "");
  EXPECT_EQ(r, 0);
  fs::create_directory(dir.path() + "/demos");
  touch("demos/b.dem");
  touch("demos/averyverylongname.dem");
  EXPECT_EQ(choose("<END><ENTER>", "demos/*.dem"), "b.dem")
      << "a name too long for the list is left out";
  // Deleting the last demo ends the list without a message.
  EXPECT_EQ(choose("<C-D><ENTER>", "demos/*.dem", 1, &r), "");
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(exists("demos/b.dem"));
  // Other patterns have their own message.
  EXPECT_EQ(choose("<ENTER>", "*.xyz", 1, &r), "");
}

TEST_F(Dialogs, EachDemoIsListedOnce) {
  fs::create_directory(dir.path() + "/demos");
  touch("demos/a.dem");
  touch("demos/b.dem");
  // The device root is the data directory here: one folder, listed once.
  EXPECT_EQ(demo_count_files(), 2);
  EXPECT_EQ(choose("<DOWN><ENTER>", "demos/*.dem"), "b.dem");
  EXPECT_EQ(choose("<END><UP><ENTER>", "demos/*.dem"), "a.dem");
  // A device root of its own adds its demos to those of the data directory.
  kvx_test::scratch_dir root;
  fs::create_directory(root.path / "demos");
  kvx_test::write_file(root.file("demos/c.dem"), "x");
  wince_set_device_root(root.str().c_str());
  EXPECT_EQ(demo_count_files(), 3);
  EXPECT_EQ(choose("<END><ENTER>", "demos/*.dem"), "c.dem");
  EXPECT_EQ(choose("<HOME><DOWN><ENTER>", "demos/*.dem"), "b.dem");
}

TEST_F(Dialogs, AtMostThreeHundredFiles) {
  fs::create_directory(dir.path() + "/demos");
  for (int i = 0; i < 320; i++) touch("demos/d" + std::to_string(1000 + i) + ".dem");
  // From the first entry, 300 entries away is the last: PgDn 37 times and
  // more stay on it.
  std::string script;
  for (int i = 0; i < 40; i++) script += "<PGDN>";
  const std::string last = choose((script + "<ENTER>").c_str(), "demos/*.dem");
  std::string up;
  for (int i = 0; i < 299; i++) up += "<UP>";
  const std::string first = choose(("<END>" + up + "<ENTER>").c_str(), "demos/*.dem");
  EXPECT_EQ(first, choose("<HOME><ENTER>", "demos/*.dem"));
  EXPECT_NE(first, last);
  EXPECT_LT(first, last);
}

TEST_F(Dialogs, NewPilotsAndPilotSelection) {
  // No pilot files and no last pilot: the selector can't be left without
  // creating one; Escape at the name does not leave either.
  keys("<ESC>kvx<ENTER><ENTER>");
  EXPECT_EQ(pilot_select(), 1);
  EXPECT_STREQ(Player_records[Player_num].callsign, "kvx");
  EXPECT_TRUE(exists("kvx.plr"));
  // An existing name is refused with a box and asked again.
  keys("<HOME><ENTER>kvx<ENTER><ENTER>new<ENTER><ENTER>");
  EXPECT_EQ(pilot_select(), 1);
  EXPECT_STREQ(Player_records[Player_num].callsign, "new");
  // Characters outside the callsign's are dropped.
  keys("a.b/c<ENTER><ENTER>");
  EXPECT_EQ(pilot_create_new(1), 1);
  EXPECT_STREQ(Player_records[Player_num].callsign, "abc");
  // Escape on the list keeps the current pilot.
  keys("<ESC>");
  EXPECT_EQ(pilot_select(), 1);
  EXPECT_STREQ(Player_records[Player_num].callsign, "abc");
  // A pilot file that cannot be read brings the list back.
  dir.write("broken.plr", std::string("XXXXjunk"));
  keys("<DOWN><ENTER><ENTER><ENTER>");  // broken, its box, then abc again
  EXPECT_EQ(pilot_select(), 1);
  EXPECT_STREQ(Player_records[Player_num].callsign, "abc");
}

}  // namespace
