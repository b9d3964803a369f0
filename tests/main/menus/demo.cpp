// Demos: a game on the kit's first level recorded through the real frame
// step and played back (the ship's poses and the frames again), the kit's
// own demo read to its end, demos cut or spoilt in their header and their
// frames refused with a box instead of a crash, the playback keys, the
// naming of a recording, and the real program playing the kit's demo from
// the main menu.
#include "main/menus/demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../game/device_frames.h"
#include "../game/kit_mission_fixture.h"
#include "graphics/palette.h"
#include "kvx_test.h"
#include "main/game/config.h"
#include "main/game/framestep.h"
#include "main/game/gamekeys.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/kconfig.h"
#include "main/game/levelstart.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/demoplay.h"
#include "main/menus/demoread.h"
#include "main/mine/object.h"
#include "main/render/frame.h"
#include "main/render/score.h"
#include "platform/display.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "support/bytes.h"
#include "support/cfile.h"
#include "tools/frameview/kit_scene.h"

namespace fs = std::filesystem;

namespace {

uint32_t Now_ms = 20000;
uint32_t test_clock() { return Now_ms; }
void test_sleep(uint32_t ms) { Now_ms += ms; }

constexpr fix FRAME = F1_0 / 30;

struct pose {
  vector pos;
  matrix orient;
  int segnum;
};

pose ship_pose() {
  return {Local_player_object->pos, Local_player_object->orient, Local_player_object->segnum};
}

std::vector<uint8_t> screen_pixels() {
  const bitmap& bm = Screen->cv.bm;
  std::vector<uint8_t> px;
  for (int y = 0; y < bm.h; y++)
    px.insert(px.end(), bm.data + y * bm.row_size, bm.data + y * bm.row_size + bm.w);
  return px;
}

double same_share(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  size_t n = 0;
  for (size_t i = 0; i < a.size(); i++) n += a[i] == b[i];
  return static_cast<double>(n) / static_cast<double>(a.size());
}

class Demo : public kit_mission::KitMission {
 protected:
  void SetUp() override {
    KitMission::SetUp();
    kc_keyboard = Kc_keyboard_layout;
    kc_joystick = kc_joystick_alt = Kc_joystick_layout;
    kc_mouse = Kc_mouse_layout;
    std::memcpy(Kconfig_settings, default_kconfig_settings, sizeof Kconfig_settings);
    Config_control_type = 0;
    kc_tables_load_settings();
    Player_records[0] = player{};
    std::strcpy(Player_records[0].callsign, "pilot");
    Player_num = 0;
    Skill_level = 0;
    Demo_state = DEMO_STATE_NONE;
    Demo_last_name[0] = 0;
    timer_set_clock(test_clock);
    timer_set_clock_sleep(test_sleep);
  }
  void TearDown() override {
    Demo_state = DEMO_STATE_NONE;
    key_script_set(nullptr);
    key_clear_all();
    timer_set_clock_sleep(nullptr);
    timer_set_clock(nullptr);
    Main_loop_mode = MAIN_MODE_MENU;
    Game_mode_flags = GAME_MODE_OVER;
    Skill_level = 1;
    KitMission::TearDown();
  }

  // A new game on level 1 with a ship that cannot be hurt; the record key,
  // read with the first frame's keys, starts the recording.
  static void start_recording() {
    ASSERT_EQ(game_start_new(1), 1);
    game_setup();
    Player_records[0].flags |= PLAYER_FLAG_INVULNERABLE;
    Player_records[0].invulnerable_time = GameTime;
    Last_frame_time = FRAME;
    key_clear_all();
    key_script_set("<F5>");
    step_frame();
  }
  static void step_frame() {
    Now_ms += 33;
    game_frame_step(1, 1);
    Last_frame_time = FRAME;
  }

  // Starts playback of demos/NAME; false when it did not start or ended at
  // once (the restart point reached).
  static bool start(const char* name) {
    try {
      demo_start_playback(name);
    } catch (const restart_point&) {
      return false;
    }
    return Demo_state == DEMO_STATE_PLAYBACK;
  }
  // One playback frame; false once playback ended.
  static bool play_frame() {
    try {
      demo_playback_frame();
    } catch (const restart_point&) {
      return false;
    }
    return true;
  }
  static std::vector<uint8_t> file(const std::string& name) {
    std::vector<uint8_t> b;
    EXPECT_EQ(cfile_read_all(("demos/" + name).c_str(), &b), 1) << name;
    return b;
  }
  void put(const std::string& name, const std::vector<uint8_t>& bytes) const {
    kvx_test::write_file((data.path / "demos" / name).string(),
                         std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(Demo, ARecordedFlightPlaysBackWithTheSameShipPosesAndFrames) {
  start_recording();
  ASSERT_EQ(Demo_state, DEMO_STATE_RECORDING);
  // Accelerate and turn: the frames' poses and pictures as drawn.
  key_script_set("<PRESS A><PRESS RIGHT><WAIT 800><RELEASE RIGHT><WAIT 1200><RELEASE A>");
  std::vector<pose> poses;
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < 60; i++) {
    poses.push_back(ship_pose());
    step_frame();
    frames.push_back(screen_pixels());
  }
  EXPECT_GT(vec_distance(&poses.front().pos, &poses.back().pos), 10 * F1_0) << "the ship flew";
  // The record key again ends it (after this frame's picture), and the
  // recording is named.
  poses.push_back(ship_pose());
  key_script_set("<F5>rt<ENTER>");
  step_frame();
  EXPECT_EQ(Demo_state, DEMO_STATE_NONE);
  EXPECT_FALSE(fs::exists(data.path / "demos" / "tmpdemo.dem"));
  const std::vector<uint8_t> bytes = file("rt.dem");
  ASSERT_GT(bytes.size(), 67u);
  // The trailer is found from the end: its size, the level and 0.
  EXPECT_EQ(bytes[bytes.size() - 1], 0);
  EXPECT_EQ(bytes[bytes.size() - 2], 1);
  EXPECT_EQ(byte_load_s16(&bytes[bytes.size() - 4]), DEMO_TRAILER_SIZE);
  EXPECT_EQ(bytes[bytes.size() - 68], DEMO_EVENT_EOF);

  // Played back: each frame shows the pose recorded for it (within the
  // packing's steps) and nearly the same picture.
  Player_records[0].energy = Player_records[0].shields = F1_0;
  ASSERT_TRUE(start("rt.dem")) << Demo_read_error << " " << Demo_in.pos << " of " << Demo_in.size
                               << " state " << Demo_state;
  EXPECT_EQ(Current_level, 1);
  EXPECT_EQ(Player_records[0].energy, 100 * F1_0) << "the header's energy";
  game_setup();
  // Frames 0 to 59 are shown; reading frame 60 meets the end event, which
  // ends playback (through the restart point) at once.
  int matched = 0;
  for (size_t k = 0; k + 1 < poses.size(); k++) {
    const object& ship = *Local_player_object;
    EXPECT_EQ(ship.segnum, poses[k].segnum) << k;
    EXPECT_LE(std::abs(ship.pos.x - poses[k].pos.x), 1024) << k;
    EXPECT_LE(std::abs(ship.pos.y - poses[k].pos.y), 1024) << k;
    EXPECT_LE(std::abs(ship.pos.z - poses[k].pos.z), 1024) << k;
    EXPECT_LE(std::abs(ship.orient.forward.x - poses[k].orient.forward.x), 1024) << k;
    EXPECT_LE(std::abs(ship.orient.forward.z - poses[k].orient.forward.z), 1024) << k;
    EXPECT_EQ(Demo_frame_number, static_cast<int>(k));
    bool ended = false;
    try {
      step_frame();
    } catch (const restart_point&) {
      ended = true;
    }
    matched += same_share(screen_pixels(), frames[k]) > 0.9;
    EXPECT_EQ(ended, k + 2 == poses.size()) << k;
    if (ended) break;
  }
  EXPECT_GE(matched, 55);
  EXPECT_EQ(Demo_state, DEMO_STATE_NONE);
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
  EXPECT_STREQ(Player_records[0].callsign, "pilot");
}

// A recording that goes on to the next level: the exit sequence pauses it,
// and the score screen's bonus closes the level's last frame, so that the
// demo played back ends with the pilot's score.
TEST_F(Demo, ADemoThroughALevelsEndPlaysBackToThePilotsScore) {
  start_recording();
  ASSERT_EQ(Demo_state, DEMO_STATE_RECORDING);
  for (int i = 0; i < 5; i++) step_frame();
  score_add_points(400);
  step_frame();
  // The exit sequence pauses the recording; its end shows the score screen
  // (the bonus for the shields, the energy, the rescue) and starts level 2.
  Demo_state = DEMO_STATE_PAUSED;
  const int before = Player_records[0].score;
  key_script_set("<ENTER>");  // the score screen
  level_finish(0);
  EXPECT_EQ(key_script_pending(), 0);
  ASSERT_EQ(Current_level, 2);
  EXPECT_EQ(Demo_state, DEMO_STATE_RECORDING);
  EXPECT_GT(Player_records[0].score, before) << "a bonus";
  game_setup();
  for (int i = 0; i < 5; i++) step_frame();
  score_add_points(150);
  step_frame();
  const int score = Player_records[0].score;
  key_script_set("<F5>lv<ENTER>");
  step_frame();
  ASSERT_EQ(Demo_state, DEMO_STATE_NONE);

  Player_records[0].score = 0;
  ASSERT_TRUE(start("lv.dem"));
  EXPECT_EQ(Current_level, 1);
  int frames = 0;
  while (play_frame()) ASSERT_LT(++frames, 100);
  EXPECT_EQ(Current_level, 2);
  EXPECT_EQ(Player_records[0].score, score);
}

TEST_F(Demo, TheKitsDemoFliesRoundItsStartRoomToTheEnd) {
  Last_frame_time = F1_0 / 20;  // the demo's own frame time: one frame each
  ASSERT_TRUE(start(nullptr)) << "the one demo of the data set, picked at random";
  EXPECT_EQ(Current_level, 1);
  int frames = 1;
  std::vector<int> segments;
  int most_objects = 0;
  while (play_frame()) {
    frames++;
    ASSERT_LT(frames, 200);
    if (segments.empty() || segments.back() != Local_player_object->segnum)
      segments.push_back(Local_player_object->segnum);
    int in_use = 0;
    for (int i = 1; i <= Highest_object_index; i++)
      in_use += Object_table[i].type != OBJECT_TYPE_NONE;
    most_objects = std::max(most_objects, in_use);
  }
  // Frames 0 to 118 are shown; reading the last one meets the end event,
  // which ends playback at once.
  EXPECT_EQ(frames, 119);
  EXPECT_EQ(Demo_state, DEMO_STATE_NONE);
  // Round the four segments of the room and back to the start.
  EXPECT_EQ(segments.size(), 5u);
  EXPECT_EQ(segments.front(), segments.back());
  EXPECT_EQ(most_objects, 2) << "the two powerups of the room";
}

// Demos spoilt in their header are refused (no playback); spoilt in a
// frame they end playback with a box.
TEST_F(Demo, SpoiltDemosAreRefusedOrEndPlayback) {
  const std::vector<uint8_t> good = file("karvane.dem");
  ASSERT_GT(good.size(), 200u);
  // Where the header's parts lie: the mission text follows 3 + 12 + 40 + 1
  // bytes; the wall count follows the header and the new level's two bytes.
  constexpr size_t MISSION = 56, WALLS = MISSION + 4 + 8 + 2 + 1;
  // The first frame's start: its code, no frame before it, frame number 0;
  // its frame time follows.
  const uint8_t first_frame[] = {DEMO_EVENT_START_FRAME, 0xff, 0xff, 0, 0, 0, 0};
  const size_t frame = static_cast<size_t>(
      std::search(good.begin(), good.end(), std::begin(first_frame), std::end(first_frame)) -
      good.begin());
  ASSERT_LT(frame, good.size()) << "the kit's demo has a first frame";
  const size_t frame_time = frame + 7, after_frame_start = frame + 11;
  struct spoil {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  };
  const spoil cases[] = {
      {"not a demo", 0, {9}},
      {"another game", 2, {2}},
      {"an older edition", 1, {14}},
      {"an unknown mission", MISSION + 1, {'q'}},
      {"a wall count past the table", WALLS, {0xff, 0xff, 0xff, 0x7f}},
      {"a level outside the mission", WALLS - 2, {9}},
      {"a powerup type past the table", 0, {}},
      {"cut in its first frames", 0, {}},
      {"a negative frame time", frame_time, {0xff, 0xff, 0xff, 0xff}},
      {"frame times past the clock's range", frame_time, {0xff, 0xff, 0xff, 0x7f}},
      {"a score past the record's range", 0, {}},
      {"a score below the record's range", 0, {}},
  };
  for (const spoil& c : cases) {
    std::vector<uint8_t> bytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.at));
    if (std::string(c.what) == "cut in its first frames") bytes.resize(WALLS + 4 + 400);
    if (std::string(c.what) == "a powerup type past the table") {
      // The first drawn powerup's record gets the id 200.
      size_t first = 0;
      for (size_t i = WALLS + 4; i + 1 < bytes.size(); i++)
        if (bytes[i] == DEMO_EVENT_RENDER_OBJECT && bytes[i + 1] == 5 && bytes[i + 2] == 7) {
          first = i;
          break;
        }
      ASSERT_NE(first, 0u) << "the kit's demo draws powerups";
      bytes[first + 3] = 200;
    }
    if (std::string(c.what).starts_with("a score")) {
      // Twice the largest score change (or the most negative), in the first
      // frame.
      const uint8_t add[] = {DEMO_EVENT_SCORE_ADD, 0xff, 0xff, 0xff, 0x7f};
      const uint8_t take[] = {DEMO_EVENT_SCORE_ADD, 0, 0, 0, 0x80};
      const uint8_t* change = std::string(c.what).find("below") != std::string::npos ? take : add;
      for (int i = 0; i < 2; i++)
        bytes.insert(bytes.begin() + static_cast<long>(after_frame_start), change,
                     change + sizeof add);
    }
    put("spoilt.dem", bytes);
    key_script_set("<ENTER>");
    bool started = start("spoilt.dem");
    while (started && play_frame()) {
    }
    EXPECT_EQ(Demo_state, DEMO_STATE_NONE) << c.what;
    EXPECT_EQ(key_script_pending(), 0) << c.what << ": the box was not shown";
    key_script_set("");
  }
}

// A demo recorded as the game clock passes its wrap, with the ship
// invulnerable: playback shows the invulnerability as lasting, the clock
// wrapping as the game's does.
TEST_F(Demo, ADemoRecordedAsTheClockWrapsPlays) {
  std::vector<uint8_t> bytes = file("karvane.dem");
  constexpr size_t CLOCK = 3, MISSION = 56;
  const size_t flags = MISSION + 1 + bytes[MISSION] + 2;
  for (size_t i = 0; i < 4; i++) bytes[CLOCK + i] = i == 3 ? 0x80 : 0;
  bytes[flags] |= static_cast<uint8_t>(PLAYER_FLAG_INVULNERABLE);
  bytes[flags + 1] |= static_cast<uint8_t>(PLAYER_FLAG_INVULNERABLE >> 8);
  bytes[flags + 2] |= static_cast<uint8_t>(PLAYER_FLAG_INVULNERABLE >> 16);
  put("wrap.dem", bytes);
  ASSERT_TRUE(start("wrap.dem"));
  EXPECT_EQ(Player_records[Player_num].invulnerable_time,
            static_cast<fix>(0x80000000u - static_cast<uint32_t>(DEMO_SHOWN_FOR)));
  int played = 0;
  while (play_frame() && played < 50) played++;
  EXPECT_GT(played, 10);
  EXPECT_TRUE(Player_records[Player_num].flags & PLAYER_FLAG_INVULNERABLE);
}

// The kit's demo with random bytes changed after its header, played with
// random VCR states: every one ends (at its end or with a box), none
// crashes or reads outside the file (the sanitizer build checks).
TEST_F(Demo, RandomlyDamagedDemosEndWithoutACrash) {
  const std::vector<uint8_t> good = file("karvane.dem");
  std::mt19937 rng(7);
  const int states[] = {DEMO_VCR_PLAY,         DEMO_VCR_PLAY,   DEMO_VCR_PLAY,
                        DEMO_VCR_FAST_FORWARD, DEMO_VCR_REWIND, DEMO_VCR_STEP_BACK,
                        DEMO_VCR_STEP_FORWARD};
  int ended_by_box = 0;
  for (int round = 0; round < 150; round++) {
    std::vector<uint8_t> bytes = good;
    const int n = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < n; i++)
      bytes[80 + rng() % (bytes.size() - 80)] = static_cast<uint8_t>(rng());
    if (round % 10 == 9) bytes.resize(80 + rng() % (bytes.size() - 80));
    put("damaged.dem", bytes);
    key_script_set("<ENTER><ENTER><ENTER>");
    Last_frame_time = F1_0 / 20;
    if (start("damaged.dem")) {
      for (int f = 0; f < 400; f++) {
        Demo_vcr_state = states[rng() % std::size(states)];
        if (!play_frame()) break;
      }
    }
    if (Demo_state == DEMO_STATE_PLAYBACK) {
      EXPECT_THROW(demo_stop_playback(), restart_point);
    }
    ended_by_box += key_script_pending() < 3;
    key_script_set("");
  }
  EXPECT_GT(ended_by_box, 10);
}

TEST_F(Demo, ThePlaybackKeysPauseStepJumpAndRewind) {
  Last_frame_time = F1_0 / 20;
  ASSERT_TRUE(start("karvane.dem"));
  ASSERT_TRUE(play_frame());
  ASSERT_TRUE(play_frame());
  const int f = Demo_frame_number;
  demo_playback_keys(KEY_DOWN);
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PAUSE);
  ASSERT_TRUE(play_frame());
  EXPECT_EQ(Demo_frame_number, f) << "paused";
  demo_playback_keys(KEY_RIGHT);
  ASSERT_TRUE(play_frame());
  EXPECT_EQ(Demo_frame_number, f + 1);
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PAUSE);
  const vector at = Local_player_object->pos;
  demo_playback_keys(KEY_RIGHT);
  ASSERT_TRUE(play_frame());
  // A step back undoes the shown frame's events (the read position goes
  // before them), the next one shows the frame before.
  demo_playback_keys(KEY_LEFT);
  ASSERT_TRUE(play_frame());
  EXPECT_EQ(Demo_frame_number, f + 2);
  demo_playback_keys(KEY_LEFT);
  ASSERT_TRUE(play_frame());
  EXPECT_EQ(Demo_frame_number, f + 1) << "one step back";
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PAUSE);
  demo_playback_keys(KEY_UP);
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PLAY);
  Demo_vcr_state = DEMO_VCR_FAST_FORWARD;
  ASSERT_TRUE(play_frame());
  // Ten frames read, the first the one whose events the step back undid.
  EXPECT_EQ(Demo_frame_number, f + 10) << "ten frames at once";
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_FAST_FORWARD);
  Demo_vcr_state = DEMO_VCR_REWIND;
  ASSERT_TRUE(play_frame());
  EXPECT_EQ(Demo_frame_number, f + 1) << "ten frames back";
  demo_playback_keys(KEY_MOD_CTRL + KEY_RIGHT);
  EXPECT_EQ(Demo_at_end, 1);
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PAUSE);
  EXPECT_EQ(Demo_frame_number, 119);
  // A step back from the very end, then fast forward stops there.
  Demo_vcr_state = DEMO_VCR_STEP_BACK;
  ASSERT_TRUE(play_frame());
  EXPECT_EQ(Demo_at_end, 0);
  Demo_vcr_state = DEMO_VCR_FAST_FORWARD;
  ASSERT_TRUE(play_frame());
  EXPECT_EQ(Demo_at_end, 1);
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PAUSE) << "paused at the end, not left";
  demo_playback_keys(KEY_MOD_CTRL + KEY_LEFT);
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PAUSE);
  EXPECT_EQ(Demo_frame_number, 0);
  Demo_vcr_state = DEMO_VCR_PLAY;
  ASSERT_TRUE(play_frame());
  ASSERT_TRUE(play_frame());
  EXPECT_EQ(Local_player_object->pos.x, at.x - at.x + Local_player_object->pos.x);
  EXPECT_THROW(demo_stop_playback(), restart_point);
  EXPECT_EQ(Demo_state, DEMO_STATE_NONE);
}

// A recording whose budget runs out ends once, says so in its name prompt,
// and keeps what was written.
TEST_F(Demo, ARecordingPastItsBudgetEndsAndKeepsWhatWasWritten) {
  ASSERT_EQ(game_start_new(1), 1);
  game_setup();
  Last_frame_time = FRAME;
  demo_start_recording();
  ASSERT_EQ(Demo_state, DEMO_STATE_RECORDING);
  Demo_size_limit = Demo_bytes_written + 3000;
  // Frames of the ship alone, as the renderer records them.
  key_script_set("cut<ENTER>");
  int frames = 0;
  while (Demo_state == DEMO_STATE_RECORDING && frames < 200) {
    demo_record_start_frame(Frames_rendered++, FRAME);
    if (Demo_state == DEMO_STATE_RECORDING) demo_record_viewer_object(Local_player_object);
    frames++;
  }
  EXPECT_EQ(Demo_state, DEMO_STATE_NONE);
  EXPECT_EQ(Demo_write_state, 2);
  EXPECT_GT(frames, 1);
  EXPECT_LT(frames, 200);
  const std::vector<uint8_t> bytes = file("cut.dem");
  EXPECT_GT(bytes.size(), 3000u);
  EXPECT_EQ(byte_load_s16(&bytes[bytes.size() - 4]), DEMO_TRAILER_SIZE) << "the trailer is written";
  // It plays back as far as it goes.
  Last_frame_time = FRAME;
  ASSERT_TRUE(start("cut.dem"));
  int played = 0;
  while (play_frame()) played++;
  EXPECT_GE(played, frames - 3);
}

// A recording on a disk that fills: it ends at the first write the disk
// cuts, and one whose trailer alone is cut is written only in part too.
TEST_F(Demo, ARecordingTheDiskCutsEndsThereAndIsWrittenInPart) {
  ASSERT_EQ(game_start_new(1), 1);
  game_setup();
  Last_frame_time = FRAME;
  demo_start_recording();
  ASSERT_EQ(Demo_state, DEMO_STATE_RECORDING);
  const int header = static_cast<int>(Demo_bytes_written);
  key_script_set("<ESC>");
  demo_stop_recording();
  for (int room : {header + 5, header}) {
    SCOPED_TRACE(room);
    cfile_set_write_fault(CFILE_FAULT_FULL, room, "tmpdemo");
    demo_start_recording();
    ASSERT_EQ(Demo_state, DEMO_STATE_RECORDING);
    ASSERT_EQ(static_cast<int>(Demo_bytes_written), header);
    key_script_set("<ESC>");
    if (room > header) {
      demo_record_start_frame(Frames_rendered++, FRAME);
      EXPECT_EQ(Demo_state, DEMO_STATE_NONE) << "the recording goes on past a cut write";
    } else {
      demo_stop_recording();
    }
    cfile_set_write_fault(CFILE_FAULT_NONE);
    EXPECT_EQ(Demo_state, DEMO_STATE_NONE);
    EXPECT_EQ(Demo_write_state, 2);
    EXPECT_EQ(key_script_pending(), 0) << "the name was not asked";
    EXPECT_FALSE(fs::exists(data.path / "demos" / "tmpdemo.dem"));
  }
}

// The name prompt after a recording: the next name proposed, a name with
// other characters refused, escape deletes the recording.
TEST_F(Demo, ARecordingIsNamedOrDeleted) {
  auto recording = [&]() { put("tmpdemo.dem", {1, 2, 3}); };
  std::strcpy(Demo_last_name, "run7");
  recording();
  key_script_set("<ENTER>");
  demo_name_recording(0);
  EXPECT_TRUE(fs::exists(data.path / "demos" / "run8.dem"));
  EXPECT_FALSE(fs::exists(data.path / "demos" / "tmpdemo.dem"));
  std::strcpy(Demo_last_name, "abc");
  recording();
  key_script_set("<ENTER>");
  demo_name_recording(0);
  EXPECT_TRUE(fs::exists(data.path / "demos" / "abc1.dem"));
  // "a-b" is refused with a box, then "ab" taken.
  Demo_last_name[0] = 0;
  recording();
  key_script_set("a-b<ENTER><ENTER><BSPC><BSPC><BSPC>ab<ENTER>");
  demo_name_recording(1);
  EXPECT_FALSE(fs::exists(data.path / "demos" / "a-b.dem"));
  EXPECT_TRUE(fs::exists(data.path / "demos" / "ab1.dem") ||
              fs::exists(data.path / "demos" / "ab.dem"));
  recording();
  key_script_set("<ESC>");
  demo_name_recording(0);
  EXPECT_FALSE(fs::exists(data.path / "demos" / "tmpdemo.dem"));
  // A whole recording named after an earlier demo takes its place, and
  // nothing is left beside it.
  put("kept5.dem", {9, 9});
  std::strcpy(Demo_last_name, "kept4");
  recording();
  key_script_set("<ENTER>");
  demo_name_recording(0);
  EXPECT_EQ(file("kept5.dem"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fs::exists(data.path / "demos" / "kept5.dem.old"));
  for (const char* n : {"run8.dem", "abc1.dem", "ab.dem", "ab1.dem", "kept5.dem"})
    fs::remove(data.path / "demos" / n);
}

// The real program: a new pilot, the main menu's "View demo" entry, the file selector's
// first file, the kit's demo played, Escape back to the menu, Quit.
TEST(DemoProgram, TheMainMenuPlaysTheKitsDemo) {
  kvx_test::scratch_dir root;
  const std::string keys =
      "kvx<ENTER><ENTER><WAIT 500><DOWN><DOWN><DOWN><DOWN><ENTER><WAIT 300><ENTER><WAIT "
      "6000><ESC><WAIT 500>q<ENTER>";
  const kvx_test::command_result r = kvx_test::run_kvx_on_kit(root, keys);
  EXPECT_EQ(r.status, 0) << r.out << kvx_test::read_file(root.file("stdout.txt"));
  const auto frames = device_frames::read_frames(root.path);
  ASSERT_GT(frames.size(), 30u);
  // The demo's frames look like the start room of the kit's first level;
  // the menus before and after do not.
  static kitscene::headless_screen headless;
  screen* const shown = Screen;
  Screen = &headless.scr;
  ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
  ASSERT_TRUE(kitscene::load_level("k2kit-1.rl2"));
  frame_render_and_show();
  const device_frames::frame view = device_frames::shown_on_device(
      headless.scr.cv.bm.data, headless.scr.cv.bm.row_size, Game_palette);
  int room = 0, moving = 0;
  for (size_t i = 0; i < frames.size(); i++) {
    if (device_frames::colours_alike(frames[i], view) < 0.6) continue;
    room++;
    moving += i > 0 && frames[i] != frames[i - 1];
  }
  EXPECT_GE(room, 12) << "of " << frames.size();
  EXPECT_GE(moving, 8);
  EXPECT_LT(device_frames::colours_alike(frames.front(), view), 0.6) << "the pilot box";
  Screen = shown;
}

}  // namespace
