// The program's start-up, run as the real executable: its streams go to the
// device root's "stdout.txt" and "stderr.txt".
#include "main/game/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "device_frames.h"
#include "graphics/gr.h"
#include "graphics/pcx.h"
#include "kvx_test.h"
#include "main/assets/text.h"
#include "main/game/config.h"
#include "main/game/player.h"
#include "platform/display.h"
#include "support/args.h"
#include "support/cfile.h"

using kvx_test::hog_entry_bytes;
using kvx_test::read_file;
using kvx_test::scratch_dir;
using kvx_test::write_file;
namespace fs = std::filesystem;

namespace {

// The keys of a first run: a new pilot "kvx" with the first control type,
// then Quit from the main menu.
const std::string First_run_keys = "kvx<ENTER><ENTER>q<ENTER>";

using run_result = kvx_test::command_result;

// Runs kvx headless with the device root set; env is put in front of the
// command (after the SDL drivers, so that it can choose others). What reached
// the pipe (the streams that were not redirected) is in `out`; stopped after
// 120 s.
run_result run_kvx(const scratch_dir& root, const std::string& args, const std::string& env = "") {
  return kvx_test::run_command("cd '" + root.str() + "' && env -u KVX_NO_REDIRECT KVX_ROOT='" +
                                   root.str() + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                   env + " '" KVX_BINARY_DIR "/kvx' " + args + " 2>&1",
                               120);
}

const std::string No_hog_warning =
    "Warning: Could not find a valid hog file (karvane2.hog or v2udid.hog)\nPossible locations "
    "are:\n\tCurrent directory\nOr use the -hogdir option to specify an alternate location.\n";
const std::string No_text_warning = "Warning: Cannot open file KARVANE.TEX or KARVANE.TXB\n";
// With game texts but no other data start-up ends at the palette, after
// the devices.
const std::string No_palette_error =
    "\nError: Can open neither palette file <default.256> nor default palette file "
    "<durozi.256>.\n\n";

// Without game texts start-up ends right after them, naming the folder.
std::string no_texts_error(const std::string& folder) {
  return "\nError: The game texts could not be read (karvane.tex or karvane.txb): the data "
         "directory is " +
         folder + "\n";
}

// A text file of 649 texts "t0" .. "t648".
void write_texts(const scratch_dir& dir) {
  std::string texts;
  for (int i = 0; i < GAME_TEXT_COUNT; i++) {
    char line[16];
    std::snprintf(line, sizeof line, "t%d\n", i);
    texts += line;
  }
  write_file(dir.file("karvane.tex"), texts);
}

TEST(Startup, WithoutDataWarnsAndEndsAtTheTexts) {
  scratch_dir root;
  run_result r = run_kvx(root, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      read_file(root.file("stdout.txt")),
      No_hog_warning + No_text_warning + no_texts_error(fs::canonical(KVX_BINARY_DIR).string()));
  EXPECT_FALSE(fs::exists(root.path / "stderr.txt"));  // empty: deleted
}

TEST(Startup, DataDirectoryIsTheExecutablesFolder) {
  scratch_dir root;
  run_result r = run_kvx(root, "-VERBOSE");
  EXPECT_EQ(r.status, 1);
  std::string out = read_file(root.file("stdout.txt"));
  EXPECT_NE(out.find("Data directory: " + fs::canonical(KVX_BINARY_DIR).string() + "\n"),
            std::string::npos)
      << out;
}

TEST(Startup, OptionFileNamesTheHogDirectory) {
  scratch_dir root, data;
  write_file(data.file("karvane2.hog"),
             "KHF" + hog_entry_bytes("a.txt", "abc") + hog_entry_bytes("b.txt", "de"));
  std::string texts;
  for (int i = 0; i < 649; i++) texts += kvx_test::numbered("t", i) + "\n";
  write_file(data.file("karvane.tex"), texts);
  write_file(root.file("kvx.ini"), "-hogdir " + data.str() + "\r\n-verbose\r\n");
  run_result r = run_kvx(root, "");
  EXPECT_EQ(r.status, 1);
  std::string out = read_file(root.file("stdout.txt"));
  EXPECT_NE(out.find("Data directory: " + data.str() + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Main hog: karvane2.hog (2 files)\n"), std::string::npos) << out;
  // The texts are loaded before the joystick start-up logs one of them.
  EXPECT_NE(out.find("\nt607"), std::string::npos) << out;
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

TEST(Startup, DemoHogIsTheSecondChoice) {
  scratch_dir root;
  write_file(root.file("V2UDID.HOG"), "KHF" + hog_entry_bytes("a.txt", "abc"));
  run_result r = run_kvx(root, "-hogdir . -verbose");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(read_file(root.file("stdout.txt")).find("Main hog: v2udid.hog (1 files)\n"),
            std::string::npos);
}

TEST(Startup, FatalErrorEndsWithItsMessageAndStatus1) {
  scratch_dir root;
  std::string entries;
  for (int i = 0; i < 301; i++) entries += hog_entry_bytes(kvx_test::numbered("f", i), "x");
  write_file(root.file("karvane2.hog"), "KHF" + entries);
  run_result r = run_kvx(root, "-hogdir .");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(root.file("stdout.txt")), "\nError: HOGFILE is limited to 300 files.\n\n");
  EXPECT_FALSE(fs::exists(root.path / "stderr.txt"));
}

TEST(Startup, OpensTheDisplayAndPassesTheScanlineChoice) {
  // Without gx.dll the display says so, which shows that start-up opened it.
  scratch_dir root;
  write_file(root.file("karvane2.hog"), "KHF" + hog_entry_bytes("a.txt", "abc"));
  write_texts(root);
  run_result r = run_kvx(root, "-hogdir . -tmap xyz -nosound", "KVX_NO_GAPI=1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(root.file("stdout.txt")), std::string("\n\n") +
                                                    "unknown tmap requested, using c tmap\n"
                                                    "gx.dll is missing: presenting through SDL\n" +
                                                    No_palette_error);
  EXPECT_EQ(read_file(root.file("stderr.txt")),
            "MessageBox: tqmBrakkmoorzy: GAPI (GX.DLL) wasn't found.Using GDI driver.\n");
}

TEST(Startup, StreamsCanStayOnTheTerminal) {
  scratch_dir root;
  run_result r = run_kvx(root, "", "KVX_NO_REDIRECT=1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, No_hog_warning + No_text_warning +
                       no_texts_error(fs::canonical(KVX_BINARY_DIR).string()));
  EXPECT_FALSE(fs::exists(root.path / "stdout.txt"));
}

TEST(Startup, OptionsOfTheStartUpAreLogged) {
  // Without a data set start-up goes as far as the palette: every option
  // read before it shows in the log.
  struct option_case {
    const char* args;
    std::vector<std::string> logged, not_logged;
  } cases[] = {
      {"",
       {"Rear_view_leave_time=0x1000 (0.062500 sec)\n", "Double-buffering disabled...\n",
        "automap using 640x480 ...\n"},
       {"Using "}},
      {"-rearviewtime 0.5", {"Rear_view_leave_time=0x8000 (0.500000 sec)\n"}, {}},
      {"-rearviewtime 1e30", {"Rear_view_leave_time=0x7fffffff"}, {}},
      {"-rearviewtime -1e30", {"Rear_view_leave_time=0x80000000"}, {}},
      {"-rearviewtime nan", {"Rear_view_leave_time=0x1000"}, {}},
      // A value option given last has no value.
      {"-rearviewtime", {"Rear_view_leave_time=0x1000"}, {}},
      {"-xcontrol 5", {"automap using 640x480"}, {}},
      {"-tmap", {"automap using 640x480"}, {"unknown tmap"}},
      {"-320x200", {"Using 320x200 ...\nDouble-buffering disabled...\n"}, {}},
      {"-automap800x600", {"automap using 800x600 ...\n"}, {}},
      {"-automap800x600 -automap_gameres", {"automap using 800x600 ...\n"}, {"game resolution"}},
      {"-automap_gameres -automap800x600", {"automap using game resolution ...\n"}, {}},
      {"-automap_gameres", {"automap using game resolution ...\n"}, {}},
      {"-nojoystick", {"Joystick disabled\n"}, {"Initialising joystick"}},
      {"-joypolled -joybios",
       {"t602\nInitialising joystick\nPolled joystick reads\nBIOS joystick reads\n"},
       {"Slow joystick"}},
  };
  for (const option_case& c : cases) {
    scratch_dir root;
    std::string texts;
    for (int i = 0; i < GAME_TEXT_COUNT; i++) texts += kvx_test::numbered("t", i) + "\n";
    for (auto [n, t] : {std::pair{607, "Initialising joystick\\n"},
                        {608, "Slow joystick reads\\n"},
                        {609, "Polled joystick reads\\n"},
                        {610, "BIOS joystick reads\\n"},
                        {611, "Joystick disabled\\n"}})
      texts.replace(texts.find(kvx_test::numbered("t", n) + "\n"), std::to_string(n).size() + 1, t);
    write_file(root.file("karvane.tex"), texts);
    run_result r = run_kvx(root, std::string("-hogdir . -verbose ") + c.args);
    std::string out = read_file(root.file("stdout.txt"));
    EXPECT_EQ(r.status, 1) << c.args;
    for (const std::string& text : c.logged)
      EXPECT_NE(out.find(text), std::string::npos) << c.args << "\n" << out;
    for (const std::string& text : c.not_logged)
      EXPECT_EQ(out.find(text), std::string::npos) << c.args << "\n" << out;
  }
}

TEST(StartupOptions, FrameRateAndRearViewTime) {
  struct option_case {
    std::vector<const char*> args;
    int framerate;
    fix rear_view_time;
  } cases[] = {{{}, 80, 0x1000},
               {{"-maxfps", "1"}, 1, 0x1000},
               {{"-maxfps", "80"}, 80, 0x1000},
               {{"-maxfps", "0"}, 80, 0x1000},
               {{"-maxfps", "81"}, 80, 0x1000},
               {{"-maxfps", "fast"}, 80, 0x1000},
               {{"-maxfps"}, 80, 0x1000},
               {{"-rearviewtime", "0.25"}, 80, 0x4000},
               {{"-rearviewtime", "40000"}, 80, 0x7fffffff},
               {{"-rearviewtime", "-0.5", "-maxfps", "30"}, 30, -0x8000}};
  for (const option_case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("kvx")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    args_init(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(max_framerate_option(80), c.framerate) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(rear_view_time_option(0x1000), c.rear_view_time) << (c.args.empty() ? "" : c.args[1]);
  }
}

TEST(StartupOptions, AutodemoKeepsTheLastPilotInTheConfiguration) {
  // No pilot is chosen in autodemo mode; the callsign the configuration
  // writes back is still the last pilot's.
  Autodemo = 1;
  std::snprintf(Config_last_player, sizeof Config_last_player, "%s", "ace");
  std::snprintf(Player_records[Player_num].callsign, CALLSIGN_LEN + 1, "%s", "other");
  uint8_t palette[768] = {};
  pilot_select_at_start(palette);
  EXPECT_STREQ(Player_records[Player_num].callsign, "ace");
  Autodemo = 0;
}

TEST(Startup, HelpPrintsTheHelpFileAndTheOptionsAndStartsNothing) {
  const std::string lines = "First help line\n;a comment\nLast line\n";
  std::string scrambled;
  for (char ch : lines)
    scrambled += ch == '\n' ? ch : static_cast<char>(text_scramble_byte(static_cast<uint8_t>(ch)));
  struct help_case {
    const char* file;
    std::string bytes;
    const char* option;
  } cases[] = {{"help.tex", lines, "-help"}, {"help.txb", scrambled, "?"}, {nullptr, "", "-h"}};
  for (const help_case& c : cases) {
    scratch_dir root;
    if (c.file) write_file(root.file(c.file), c.bytes);
    run_result r = run_kvx(root, std::string("-hogdir . ") + c.option, "KVX_NO_GAPI=1");
    EXPECT_EQ(r.status, 0) << c.option;
    std::string out = read_file(root.file("stdout.txt"));
    const std::string head =
        c.file ? "First help line\nLast line\n" : "Warning: Cannot load help text file.\n";
    EXPECT_NE(out.find(head + " KVX Options:\n\n  -noredundancy   Do not send messages"),
              std::string::npos)
        << c.option << "\n"
        << out;
    EXPECT_NE(
        out.find("  -rearviewtime t time holding rearview key to use toggle mode (default 0.0625 "
                 "seconds)\n\n"
                 "KVX System Options:\n\n\n Help:\n\n  -help, -h, -?, ? View this help screen\n\n"),
        std::string::npos)
        << out;
    // Neither the joystick nor the display were started.
    EXPECT_EQ(out.find("joystick"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(root.path / "stderr.txt")) << read_file(root.file("stderr.txt"));
  }
}

TEST(Startup, EnvironmentSettingsAreTakenStrictly) {
  // The settings are words of a shell command; ROOT stands for the device
  // root. On the kit's data set
  // start-up opens the window and shows frames; without data it ends at the
  // palette, after the display library and the sound.
  struct setting_case {
    const char* env;
    bool on_kit;
    bool redirected;
    std::vector<std::string> logged, not_logged;
  } cases[] = {
      {"KVX_NO_GAPI=1", false, true, {"gx.dll is missing"}, {"KVX_NO_GAPI"}},
      {"KVX_NO_GAPI=0", false, true, {}, {"gx.dll is missing", "KVX_NO_GAPI"}},
      {"KVX_NO_GAPI=", false, true, {}, {"gx.dll is missing", "KVX_NO_GAPI"}},
      {"KVX_NO_GAPI=yes",
       false,
       true,
       {"KVX_NO_GAPI=yes: not 0 or 1; using 0\n"},
       {"gx.dll is missing"}},
      {"KVX_NO_REDIRECT=1", false, false, {}, {"KVX_NO_REDIRECT"}},
      {"KVX_NO_REDIRECT=0", false, true, {}, {"KVX_NO_REDIRECT"}},
      {"KVX_NO_REDIRECT=", false, true, {}, {"KVX_NO_REDIRECT"}},
      {"KVX_NO_REDIRECT=yes", false, true, {"KVX_NO_REDIRECT=yes: not 0 or 1; using 0\n"}, {}},
      {"KVX_WINDOW_SCALE=abc",
       true,
       true,
       {"KVX_WINDOW_SCALE=abc: not a whole number from 1 to 8; using 3\n"},
       {}},
      {"KVX_WINDOW_SCALE=2", true, true, {}, {"KVX_WINDOW_SCALE"}},
      {"KVX_FRAME_DUMP=ROOT/none/f",
       true,
       true,
       {"KVX_FRAME_DUMP=ROOT/none/f: not a prefix in an existing folder (ROOT/none); using no "
        "frame dumps\n"},
       {}},
      {"KVX_FRAME_DUMP=ROOT/f", true, true, {}, {"KVX_FRAME_DUMP"}},
      // Neither a display nor a video driver: headless, not SDL's text modes.
      {"SDL_VIDEODRIVER= DISPLAY=",
       true,
       true,
       {"No display (DISPLAY is not set): running headless on SDL's dummy video driver\n"},
       {}},
      {"DISPLAY=", false, true, {}, {"No display"}},
      // No sound device: the sound start-up's one warning, on one line.
      {"SDL_AUDIODRIVER=none",
       false,
       true,
       {"\n\nWarning: Error: Couldn't open audio: No available audio device\n\nError: "},
       {"Warning: \n"}},
  };
  auto with_root = [](std::string text, const std::string& root) {
    for (size_t at; (at = text.find("ROOT")) != std::string::npos;) text.replace(at, 4, root);
    return text;
  };
  for (const setting_case& c : cases) {
    scratch_dir root;
    const std::string env = with_root(c.env, root.str());
    if (c.on_kit)
      kvx_test::copy_kit_data(root.path / "data");
    else
      write_texts(root);  // start-up then goes on to the display and sound
    run_result r =
        run_kvx(root, "-hogdir '" + (c.on_kit ? root.file("data") : root.str()) + "' -notitles",
                env + (c.on_kit ? " KVX_KEYS='" + First_run_keys + "'" : ""));
    EXPECT_EQ(r.status, c.on_kit ? 0 : 1) << env;
    EXPECT_EQ(fs::exists(root.path / "stdout.txt"), c.redirected) << env;
    // A refused KVX_NO_REDIRECT is told on the terminal, before the streams move.
    const std::string log = r.out + read_file(root.file("stdout.txt"));
    for (const std::string& text : c.logged)
      EXPECT_NE(log.find(with_root(text, root.str())), std::string::npos) << env << "\n" << log;
    for (const std::string& text : c.not_logged)
      EXPECT_EQ(log.find(text), std::string::npos) << env << "\n" << log;
  }
}

TEST(Startup, KeyScriptIsTakenStrictly) {
  // A refused script types nothing: the pilot box still waits when the run
  // is stopped after three seconds (status 124). SDL turns the stop signal
  // into a quit event, so the game exits and its log is written.
  struct {
    std::string keys;
    int status;
    const char* logged;
  } cases[] = {
      {"kvx<NOPE>", 124, "KVX_KEYS=kvx<NOPE>: not a key script; using none\n"},
      {First_run_keys, 0, ""},
  };
  for (const auto& c : cases) {
    scratch_dir root;
    kvx_test::copy_kit_data(root.path / "data");
    run_result r = run_kvx(root, "-hogdir '" + root.file("data") + "' -notitles",
                           "KVX_NO_REDIRECT=1 KVX_KEYS='" + c.keys + "' timeout 3");
    EXPECT_EQ(r.status, c.status) << c.keys << "\n" << r.out;
    if (*c.logged) {
      EXPECT_NE(r.out.find(c.logged), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out.find("KVX_KEYS"), std::string::npos) << r.out;
    }
  }
}

TEST(Startup, HelpOfTheKitsDataSetPrintsWithoutAWarning) {
  // The plain file's lines but the comments, then the option list; the
  // scrambled twin alone prints the same.
  const std::string plain = read_file(KVX_DATA_DIR "/help.tex");
  ASSERT_NE(plain.find("Usage: kvx [options]\n"), std::string::npos);
  std::string shown;
  for (size_t at = 0; at < plain.size();) {
    const size_t end = plain.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "the last line has no line end";
    EXPECT_LE(end - at, 98u) << "a help line longer than the game reads: "
                             << plain.substr(at, end - at);
    if (plain[at] != ';') shown += plain.substr(at, end + 1 - at);
    at = end + 1;
  }
  ASSERT_NE(shown.size(), plain.size()) << "the kit's help text has a comment line";
  std::string printed[2];
  for (int twin = 0; twin < 2; twin++) {
    scratch_dir root, data;
    const char* name = twin ? "help.txb" : "help.tex";
    fs::copy_file(fs::path(KVX_DATA_DIR) / name, data.path / name);
    run_result r = run_kvx(root, "-hogdir '" + data.str() + "' -help");
    EXPECT_EQ(r.status, 0);
    const std::string out = read_file(root.file("stdout.txt"));
    // Without a main hog and game texts only those two warnings come.
    const std::string head = No_hog_warning + No_text_warning;
    ASSERT_EQ(out.compare(0, head.size(), head), 0) << out;
    printed[twin] = out.substr(head.size());
    EXPECT_EQ(printed[twin].find("Warning"), std::string::npos) << name << "\n" << out;
    EXPECT_EQ(printed[twin].compare(0, shown.size() + 14, shown + " KVX Options:\n"), 0)
        << name << "\n"
        << out;
  }
  EXPECT_EQ(printed[0], printed[1]);
}

using device_frames::all_black;

// The picture as the device shows it, empty when it cannot be read or is
// not 320 x 200.
device_frames::frame expected_picture_frame(const char* name) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  bitmap bm;
  bitmap_clear_data_ptr(&bm);
  uint8_t palette[768];
  device_frames::frame frame;
  if (pcx_load(name, &bm, BITMAP_LINEAR, palette) == PCX_ERROR_NONE && bm.w == 320 && bm.h == 200)
    frame = device_frames::shown_on_device(bm.data, bm.row_size, palette);
  bitmap_free_data(&bm);
  return frame;
}

// The title picture of the kit's data set as the device shows it.
device_frames::frame expected_title_frame() { return expected_picture_frame("karvane.pcx"); }

std::vector<device_frames::frame> read_frames(const scratch_dir& root) {
  return device_frames::read_frames(root.path);
}

// Runs kvx on a copy of the kit's data set (the game writes its pilot and
// configuration files there) in root/data, with every frame dumped into the
// root; returns the log.
std::string run_on_kit(const scratch_dir& root, const std::string& args) {
  kvx_test::copy_kit_data(root.path / "data");
  const std::string env =
      "KVX_KEYS='" + First_run_keys + "' KVX_FRAME_DUMP='" + root.file("frame") + "'";
  run_result r = run_kvx(root, "-hogdir '" + root.file("data") + "' -notitles -debug " + args, env);
  EXPECT_EQ(r.status, 0) << args;
  return read_file(root.file("stdout.txt"));
}

TEST(Startup, KitDataSetStartsAndShowsTheTitlePicture) {
  scratch_dir root;
  const std::string out = run_on_kit(root, "");
  // The steps in their order.
  size_t at = 0;
  for (const char* step :
       {"Main hog: karvane2.hog", "Rear_view_leave_time=0x1000", "Double-buffering disabled...\n",
        "Initializing palette system...\n", "Initializing font system...\n",
        "\nShowing loading screen...", "\nDoing bm_init...\nDoing bm_init...", "HamOk=1 SndOk=1",
        "\nInitializing 3d system...", "\nInitializing texture caching system...",
        "\nRunning game...\n"}) {
    const size_t found = out.find(step, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << out;
    at = found;
  }
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(root.path / "stderr.txt")) << read_file(root.file("stderr.txt"));

  // The screen starts black, the picture fades in over 32 steps, stays, and
  // fades out to black at the end.
  const std::vector<uint16_t> title = expected_title_frame();
  ASSERT_FALSE(title.empty());
  ASSERT_FALSE(all_black(title));
  const auto frames = read_frames(root);
  ASSERT_GT(frames.size(), 64u);
  EXPECT_TRUE(all_black(frames.front()));
  EXPECT_TRUE(all_black(frames.back()));
  size_t shown = 0;
  while (shown < frames.size() && frames[shown] != title) shown++;
  ASSERT_LT(shown, frames.size()) << "the title picture was never presented";
  EXPECT_GE(shown, 32u);
  const auto& step = frames[shown / 2];
  EXPECT_FALSE(all_black(step));
  EXPECT_NE(step, title);
  // The pilot box comes over the picture as it was before the data was
  // loaded: "Loading..." near the bottom is gone.
  size_t box = shown;
  while (box < frames.size() && frames[box] == title) box++;
  ASSERT_LT(box, frames.size());
  const size_t band = static_cast<size_t>(DEVICE_WIDTH) * 185;
  EXPECT_TRUE(std::equal(frames[box].begin() + band, frames[box].end(), title.begin() + band))
      << "the bottom of the picture under the pilot box changed";
  // The first run made a pilot and wrote the configuration.
  EXPECT_TRUE(fs::exists(root.path / "data" / "kvx.plr"));
  EXPECT_NE(read_file(root.file("data/karvane.cfg")).find("LastPlayer=kvx\n"), std::string::npos);
}

TEST(Startup, TheClosingPictureUnlessNoTitles) {
  // The intro movie plays first and the closing picture waits for a key;
  // "-notitles" leaves both out. Both runs make the pilot (Escape skips the
  // intro) and quit from the main menu.
  // The closing picture as the device shows it at full brightness.
  const device_frames::frame stars = expected_picture_frame("stars.pcx");
  ASSERT_FALSE(stars.empty());
  for (const char* args : {"", "-notitles"}) {
    scratch_dir root;
    kvx_test::copy_kit_data(root.path / "data");
    fs::copy_file(root.path / "data" / "stars.pcx", root.path / "data" / "orderk2.pcx");
    const bool titles = !*args;
    const std::string env = "KVX_KEYS='" + std::string(titles ? "<ESC>" : "") + First_run_keys +
                            (titles ? "<ENTER>" : "") + "' KVX_FRAME_DUMP='" + root.file("frame") +
                            "'";
    run_result r = run_kvx(root, "-hogdir '" + root.file("data") + "' " + args, env);
    EXPECT_EQ(r.status, 0) << args;
    const auto frames = read_frames(root);
    bool shown = false;
    for (const auto& f : frames) shown |= f == stars;
    EXPECT_EQ(shown, titles) << args;
    ASSERT_FALSE(frames.empty());
    // The movie's first frame comes before the title picture fades in from
    // black.
    EXPECT_EQ(all_black(frames.front()), !titles) << args;
    EXPECT_TRUE(all_black(frames.back())) << args;
  }
}

TEST(Startup, NorunEndsOnceTheGameDataIsLoaded) {
  scratch_dir root;
  const std::string out = run_on_kit(root, "-norun");
  EXPECT_NE(out.find("HamOk=1 SndOk=1"), std::string::npos) << out;
  EXPECT_EQ(out.find("Initializing 3d system"), std::string::npos) << out;
  // The picture was not faded out.
  const auto frames = read_frames(root);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back(), expected_title_frame());
}

}  // namespace
