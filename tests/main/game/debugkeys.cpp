// The debug keys: each switch's effect, free flight on and off, the exit
// path marked once a level, the player menu, and frame capture written in
// batches of numbered pictures.
#include "main/game/debugkeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "graphics/pcx.h"
#include "graphics/texmap.h"
#include "kvx_test.h"
#include "main/ai/ai_fixture.h"
#include "main/ai/aifire.h"
#include "main/ai/aipath.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/menu_fixture.h"
#include "main/mine/object.h"
#include "main/render/frame.h"
#include "main/weapons/powerup.h"
#include "platform/key.h"
#include "support/cfile.h"

namespace fs = std::filesystem;

namespace {

class DebugKeys : public aifix::Harness {
 protected:
  // The switches under test are globals, so both SetUp and TearDown write the normal values. The
  // mine has to be built after the base harness is up and before the ship's control type is set.
  void SetUp() override {
    Harness::SetUp();
    mine(minebuild::corridor(5));
    Local_player_object->control_type = CONTROL_TYPE_FLYING;
    Game_suspend_flags = 0;
    Render_zoom = 0x9000;
    Tmap_lighting_on = 1;
    r_framerate.value = 0;
    Debug_exit_path_level = -1;
    Current_level = 1;
  }
  void TearDown() override {
    Game_suspend_flags = 0;
    Render_zoom = 0x9000;
    Tmap_lighting_on = 1;
    r_framerate.value = 0;
    // EachSwitch points the viewer at an object on its own stack. Putting the ship back here keeps
    // that pointer from outliving the object.
    Viewer_object = Local_player_object;
    Harness::TearDown();
  }
  static player& p() { return Player_records[Player_num]; }
  static int powerups() {
    int n = 0;
    for (int i = 0; i <= Highest_object_index; i++)
      n += Object_table[i].type == OBJECT_TYPE_POWERUP && Object_table[i].id == POWERUP_ENERGY;
    return n;
  }
};

TEST_F(DebugKeys, EachSwitch) {
  struct key_case {
    int key;
    // Asked both before and after the real key press, so it must be false in the state SetUp
    // leaves and read the globals afresh on each call.
    std::function<bool()> effect;
  };
  // The cloak case compares with this value although an earlier case changes GameTime. It relies
  // on SetUp giving the clock the same start each time.
  const fix time = GameTime;
  // A viewer other than the ship, without which the case that returns the view to the ship would
  // already be true before its key.
  object other{};
  // The shield cases expect raw fix values of 1 and -1, the smallest steps on either side of zero,
  // and not whole shield points.
  const key_case cases[] = {
      {KEY_MOD_DEL + KEY_R, [] { return Robots_may_fire == 0; }},
      {KEY_MOD_DEL + KEY_P, [] { return Game_suspend_flags == SUSPEND_ROBOTS; }},
      {KEY_MOD_DEL + KEY_F, [] { return r_framerate.value == 1.0f; }},
      {KEY_MOD_DEL + KEY_K, [] { return p().shields == 1; }},
      {KEY_MOD_DEL + KEY_MOD_SHIFT + KEY_K, [] { return p().shields == -1; }},
      {KEY_MOD_DEL + KEY_L, [] { return Tmap_lighting_on == 0; }},
      {KEY_MOD_DEL + KEY_X, [] { return p().lives == 4; }},
      {KEY_MOD_DEL + KEY_COMMA, [] { return Render_zoom == fix_mul(0x9000, 62259); }},
      {KEY_MOD_DEL + KEY_PERIOD, [] { return Render_zoom == fix_mul(0x9000, 68985); }},
      {KEY_MOD_DEL + KEY_MOD_ALT + KEY_F5, [] { return GameTime == 0x7CB70000; }},
      {KEY_MOD_DEL + KEY_MOD_SHIFT + KEY_BACKQUOTE,
       [] { return Viewer_object == Local_player_object; }},
      {KEY_MOD_DEL + KEY_H,
       [time] { return (p().flags & PLAYER_FLAG_CLOAKED) && p().cloak_time == time; }},
  };
  for (const key_case& c : cases) {
    SetUp();
    p().lives = 3;
    Viewer_object = &other;
    // The key without DEL does none of it.
    debug_keys(c.key & ~KEY_MOD_DEL);
    // Removing only the DEL bit leaves Shift and Alt in the code, so this also shows that those
    // modifiers alone do not trigger the switch.
    EXPECT_FALSE(c.effect()) << std::hex << c.key;
    debug_keys(c.key);
    EXPECT_TRUE(c.effect()) << std::hex << c.key;
    EXPECT_EQ(Cheats_used, 0) << "a debug key marked the game as cheated";
    // Pairs with the SetUp at the top of the loop. The further SetUp after the loop leaves a live
    // harness for the fixture's own TearDown to take apart.
    TearDown();
  }
  // The switches go back on a second press.
  SetUp();
  // Only the keys that toggle are listed. Others, such as the extra life or the zoom steps, add up
  // on a second press instead of going back.
  for (int key : {KEY_R, KEY_P, KEY_F, KEY_L, KEY_H}) {
    debug_keys(KEY_MOD_DEL + key);
    debug_keys(KEY_MOD_DEL + key);
  }
  EXPECT_EQ(Robots_may_fire, 1);
  EXPECT_EQ(Game_suspend_flags, 0);
  EXPECT_EQ(r_framerate.value, 0.0f);
  EXPECT_EQ(Tmap_lighting_on, 1);
  EXPECT_EQ(p().flags & PLAYER_FLAG_CLOAKED, 0u);
}

TEST_F(DebugKeys, FreeFlightTwiceFliesNormallyAgainAtRest) {
  Local_player_object->mtype.phys_info.velocity = {F1_0, 0, 0};
  debug_keys(KEY_MOD_DEL + KEY_SPC);
  EXPECT_EQ(Local_player_object->control_type, CONTROL_TYPE_SLEW);
  EXPECT_EQ(Game_suspend_flags & SUSPEND_ROBOTS, SUSPEND_ROBOTS);
  // Gives the ship speed during free flight, so the rest checked below must come from switching
  // back and not from switching on.
  Local_player_object->mtype.phys_info.velocity = {0, F1_0, 0};
  debug_keys(KEY_MOD_DEL + KEY_SPC);
  EXPECT_EQ(Local_player_object->control_type, CONTROL_TYPE_FLYING);
  EXPECT_EQ(Local_player_object->movement_type, MOVEMENT_TYPE_PHYSICS);
  const vector& v = Local_player_object->mtype.phys_info.velocity;
  // The OR is zero only if all three parts are. A sum could hide opposite speeds that cancel.
  EXPECT_EQ(v.x | v.y | v.z, 0);
  EXPECT_EQ(Game_suspend_flags & SUSPEND_ROBOTS, 0);
}

TEST_F(DebugKeys, TheExitPathIsMarkedOnceALevel) {
  // The last segment's back side leads out of the mine.
  Segment_table[4].children[5] = SEGMENT_OUTSIDE;
  debug_keys(KEY_MOD_DEL + KEY_1);
  // One energy powerup in each segment after the ship's.
  const int marked = powerups();
  // The corridor has segments 0 to 4; leaving out the ship's own one gives 4.
  EXPECT_EQ(marked, 4);
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == OBJECT_TYPE_POWERUP) {
      EXPECT_GE(Object_table[i].lifeleft, 100 * F1_0);
      EXPECT_LE(Object_table[i].lifeleft, 102 * F1_0);
    }
  // The level was recorded by the first press, so this one must add nothing, even though a path
  // still exists.
  debug_keys(KEY_MOD_DEL + KEY_1);
  EXPECT_EQ(powerups(), marked);
  Current_level = 2;
  // Called directly with the last segment as its goal. It reports success with 1 and adds four
  // more powerups to those of level 1, making 8.
  EXPECT_EQ(debug_path_show(4), 1);
  EXPECT_EQ(powerups(), 2 * marked);
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == OBJECT_TYPE_POWERUP) object_delete(i);
  // No side out: nothing.
  Segment_table[4].children[5] = -1;
  Current_level = 3;
  debug_path_to_exit();
  EXPECT_EQ(powerups(), 0);
  // The failed search leaves the record at level 2, put there by debug_path_show. Level 3 is not
  // marked as done, so a later press there can try again.
  EXPECT_EQ(Debug_exit_path_level, 2);
}

class DebugMenus : public menu_test::MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    // Starts from a blank player so that the menu's results can be compared with exact numbers,
    // and the flags begin all off.
    p() = player{};
    p().energy = p().shields = 100 * F1_0;
    p().laser_level = 2;
    p().score = 1234;
    p().secondary_ammo[0] = 5;
    GameTime = 50 * F1_0;
  }
  static player& p() { return Player_records[Player_num]; }
};

TEST_F(DebugMenus, TheWimpMenuEditsThePlayer) {
  // Invulnerable, all keys, energy one less, score typed anew, the laser
  // slider at its lowest place, Enter.
  keys("<SPC><DOWN><DOWN><SPC><DOWN><LEFT><DOWN><DOWN>555<DOWN><LEFT><LEFT><LEFT><LEFT><ENTER>");
  // The keys are queued before the call because the menu reads them while it runs. The cursor
  // passes cloak and shields untouched, which is why those two are checked for no change.
  cheat_menu();
  EXPECT_TRUE(p().flags & PLAYER_FLAG_INVULNERABLE);
  EXPECT_EQ(p().invulnerable_time, GameTime + 1000 * F1_0);
  EXPECT_EQ(p().flags & PLAYER_FLAG_ALL_KEYS, PLAYER_FLAG_ALL_KEYS);
  EXPECT_FALSE(p().flags & PLAYER_FLAG_CLOAKED);
  EXPECT_EQ(p().energy, 99 * F1_0);
  EXPECT_EQ(p().shields, 100 * F1_0);
  EXPECT_EQ(p().score, 555);
  EXPECT_EQ(p().laser_level, 0) << "the slider's lowest place is no laser level of its own";
  EXPECT_EQ(p().secondary_ammo[0], 5);
  // Escape changes nothing.
  const player before = p();
  keys("<SPC><DOWN><LEFT><ESC>");
  cheat_menu();
  // Space would have turned invulnerability off and Left would have acted on the next row. Equal
  // bytes show that edits reach the player only when the menu is accepted.
  EXPECT_EQ(std::memcmp(&before, &p(), sizeof before), 0);
  // A score keeps its sign; one past the score's range stops at its end.
  keys("<DOWN><DOWN><DOWN><DOWN><DOWN>-42<ENTER>");
  cheat_menu();
  EXPECT_EQ(p().score, -42);
  keys("<DOWN><DOWN><DOWN><DOWN><DOWN>9999999999<ENTER>");
  cheat_menu();
  // 9999999999 does not fit a 32-bit score, whose largest value is 2147483647.
  EXPECT_EQ(p().score, 0x7fffffff);
  // The laser slider's top is the last super laser level.
  keys(
      "<DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><"
      "ENTER>");
  cheat_menu();
  EXPECT_EQ(p().laser_level, 5);
}

TEST_F(DebugMenus, CaptureWritesBatchesOf250NumberedOn) {
  kvx_test::scratch_dir out;
  canvas frame_canvas{};
  std::vector<uint8_t> pixels(320 * 200);
  frame_canvas.bm.w = 320;
  frame_canvas.bm.h = 200;
  frame_canvas.bm.row_size = 320;
  frame_canvas.bm.data = pixels.data();
  // Names are in the data folder. The folder as typed, with white space
  // after it; the separator is added.
  cfile_set_hog_dir(out.str().c_str());
  fs::create_directory(out.path / "shots");
  std::snprintf(Movie_capture_dir, sizeof Movie_capture_dir, "%s", "shots  ");
  // Switching capture on asks for the folder, and this Enter accepts the text already in the
  // field.
  keys("<ENTER>");
  movie_frame_capture_toggle();
  ASSERT_EQ(Movie_capture_on, 1);
  EXPECT_EQ(std::string(Movie_capture_dir), "shots\\");
  auto files = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(out.path / "shots"))
      n += e.path().extension() == ".pcx";
    return n;
  };
  // The file number runs on from one capture to the next, so the checks count from its value here
  // instead of assuming zero.
  const int first = Movie_capture_file_number;
  for (int i = 0; i < 600; i++) {
    // Stamps the low byte of the frame number into the first pixel, so a file read back can be
    // matched to its frame: 300 gives 44.
    pixels[0] = static_cast<uint8_t>(i);
    canvas_select(&frame_canvas);
    movie_frame_capture();
    // Index 249 is the 250th frame. The full batch must be on disk by the time that call returns.
    if (i == 249) {
      EXPECT_EQ(files(), 250);
    }
    if (i == 499) {
      EXPECT_EQ(files(), 500);
    }
  }
  canvas_select(nullptr);
  EXPECT_EQ(files(), 500);
  // 600 frames are two full batches of 250 and 100 still in memory. Switching capture off has to
  // write those, or they would be lost.
  EXPECT_EQ(Movie_capture_count, 100);
  movie_frame_capture_toggle();
  EXPECT_EQ(Movie_capture_on, 0);
  EXPECT_EQ(files(), 600);
  EXPECT_EQ(Movie_capture_file_number, first + 600);
  // Frame 300 read back.
  char name[64];
  std::snprintf(name, sizeof name, "shots/frm%04d.pcx", first + 300);
  bitmap bm;
  uint8_t palette[768];
  ASSERT_EQ(pcx_load(name, &bm, BITMAP_LINEAR, palette), 0);
  EXPECT_EQ(bm.w, 320);
  EXPECT_EQ(bm.h, 200);
  EXPECT_EQ(bm.data[0], 300 & 0xff);
  // pcx_load allocated the pixels and the caller owns them. The same bitmap is loaded again
  // further down, so they must be freed first.
  bitmap_free_data(&bm);
  if (kvx_test::have_tool("identify")) {
    const auto r = kvx_test::run_command("identify -format '%w %h' '" + out.file(name) + "'");
    EXPECT_EQ(r.out, "320 200");
  }
  // A canvas smaller than a frame gives its pixels and black around them;
  // a folder typed to the field's end still gets its separator.
  std::snprintf(Movie_capture_dir, sizeof Movie_capture_dir, "%s", std::string(50, 'a').c_str());
  keys("<ENTER>");
  movie_frame_capture_toggle();
  ASSERT_EQ(Movie_capture_on, 1);
  EXPECT_EQ(std::string(Movie_capture_dir), std::string(50, 'a') + "\\");
  // No folder with the long name exists, so the field is changed once its separator has been
  // checked. The new folder still counts because the frame is not written until capture is
  // switched off.
  std::snprintf(Movie_capture_dir, sizeof Movie_capture_dir, "%s", "shots\\");
  std::vector<uint8_t> small(100 * 50, 9);
  canvas small_canvas{};
  small_canvas.bm.w = 100;
  small_canvas.bm.h = 50;
  small_canvas.bm.row_size = 100;
  small_canvas.bm.data = small.data();
  canvas_select(&small_canvas);
  movie_frame_capture();
  canvas_select(nullptr);
  movie_frame_capture_toggle();
  std::snprintf(name, sizeof name, "shots/frm%04d.pcx", first + 600);
  ASSERT_EQ(pcx_load(name, &bm, BITMAP_LINEAR, palette), 0);
  // Column 99 of row 49 is the small canvas's last pixel. The next two checks look one column
  // right and one row down, where the black begins.
  EXPECT_EQ(bm.data[99 + 49 * 320], 9);
  EXPECT_EQ(bm.data[100 + 49 * 320], 0);
  EXPECT_EQ(bm.data[99 + 50 * 320], 0);
  bitmap_free_data(&bm);
  // Escape at the folder leaves capture off and keeps the numbers.
  keys("<ESC>");
  movie_frame_capture_toggle();
  EXPECT_EQ(Movie_capture_on, 0);
  EXPECT_EQ(Movie_capture_file_number, first + 601);
  // The folder and the data directory are globals, and the scratch directory goes away with this
  // test, so both are put back.
  std::snprintf(Movie_capture_dir, sizeof Movie_capture_dir, ".\\");
  cfile_set_hog_dir(KVX_DATA_DIR);
}

// The 250th frame's flush on a full disk: capture stops, the player is
// told, the game clock runs again and the failed frame's number comes next.
TEST_F(DebugMenus, AFrameThatCannotBeWrittenStopsTheCapture) {
  kvx_test::scratch_dir out;
  std::vector<uint8_t> pixels(320 * 200, 3);
  canvas frame_canvas{};
  bitmap_init(&frame_canvas.bm, BITMAP_LINEAR, 0, 0, 320, 200, 320, pixels.data());
  cfile_set_hog_dir(out.str().c_str());
  std::snprintf(Movie_capture_dir, sizeof Movie_capture_dir, "%s", ".\\");
  keys("<ENTER>");
  movie_frame_capture_toggle();
  ASSERT_EQ(Movie_capture_on, 1);
  const int first = Movie_capture_file_number;
  cfile_set_write_fault(CFILE_FAULT_FULL, 64);
  // Queued for the message about the failed write. It must still be unread until then, and the
  // check that no keys are pending shows that the message came up and was answered.
  keys("<ENTER>");
  canvas_select(&frame_canvas);
  // The frames before the last are only kept in memory, so the disk fault has no effect until the
  // final call fills the batch.
  for (int i = 0; i < MOVIE_CAPTURE_FRAMES; i++) movie_frame_capture();
  canvas_select(nullptr);
  cfile_set_write_fault(CFILE_FAULT_NONE);
  EXPECT_EQ(key_script_pending(), 0) << "the failure was not told";
  EXPECT_EQ(Movie_capture_on, 0);
  // The frames that could not be written are dropped, so a later capture starts with an empty
  // batch.
  EXPECT_EQ(Movie_capture_count, 0);
  EXPECT_EQ(Movie_capture_file_number, first);
  // Writing a batch pauses the game clock. A depth of 0 shows that the failure path undoes that
  // pause as well.
  EXPECT_EQ(Game_time_pause_depth, 0);
  EXPECT_FALSE(fs::exists(out.path / "frm0000.pcx"));
  cfile_set_hog_dir(KVX_DATA_DIR);
}

}  // namespace
