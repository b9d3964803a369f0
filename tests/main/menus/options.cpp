// The option menus driven by keys: each item's effect on its setting, the
// messages of refused values, the files the settings are kept in, and the
// game itself opening the options from its main menu.
#include "main/menus/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../game/screen_fixture.h"
#include "graphics/palette.h"
#include "kvx_test.h"
#include "main/game/config.h"
#include "main/game/gamekeys.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/detail.h"
#include "main/menus/songs.h"
#include "main/render/renderlist.h"
#include "platform/digi.h"
#include "platform/display.h"
#include "support/args.h"
#include "support/cfile.h"

namespace fs = std::filesystem;

namespace {

std::vector<int> Sounds_played;
void note_sound(int game_sound) { Sounds_played.push_back(game_sound); }

class Options : public screen_test::GameScreen {
 protected:
  void SetUp() override {
    GameScreen::SetUp();
    game_screen(SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT, 0);
    Auto_leveling = Show_reticle = Missile_view = Guided_in_main_view = Escort_hot_keys = 1;
    Headlight_on_pickup = 0;
    Automap_hires_always = 1;
    Menu_hires = 0;
    Config_digital_volume = Config_music_volume = Config_cd_music_volume = 8;
    Config_stereo_reverse = 0;
    Redbook_enabled = 1;
    Max_framerate = 80;
    gamma_set_level(0);
    Sounds_played.clear();
    sound_set_record_hooks(note_sound, nullptr);
  }
  void TearDown() override {
    sound_set_record_hooks(nullptr, nullptr);
    gamma_set_level(0);
    Menu_hires = 0;
    char arg0[] = "kvx";
    char* argv[] = {arg0};
    args_init(1, argv);
    GameScreen::TearDown();
  }
};

// The keys that move the highlight down n times.
std::string down(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += "<DOWN>";
  return s;
}

TEST_F(Options, EachToggleChangesItsOwnSetting) {
  int* const globals[] = {&Auto_leveling,       &Show_reticle,        &Missile_view,
                          &Headlight_on_pickup, &Guided_in_main_view, &Escort_hot_keys};
  for (int item = 0; item < 6; item++) {
    SetUp();
    int before[6];
    for (int i = 0; i < 6; i++) before[i] = *globals[i];
    keys((down(item) + "<SPC><ESC>").c_str());
    toggles_menu();
    for (int i = 0; i < 6; i++)
      EXPECT_EQ(*globals[i], i == item ? !before[i] : before[i])
          << "item " << item << ", global " << i;
  }
}

TEST_F(Options, TheHighResolutionAutomapNeedsHighResolutionMenus) {
  // Without them checking it tells why and stores nothing (the box takes
  // the Enter); with them it is stored. Shown as off without them.
  Automap_hires_always = 0;
  keys((down(6) + "<SPC><ESC><ENTER>").c_str());
  toggles_menu();
  EXPECT_EQ(Automap_hires_always, 0);
  Menu_hires = 1;
  keys((down(6) + "<SPC><ESC>").c_str());
  toggles_menu();
  EXPECT_EQ(Automap_hires_always, 1);
  Menu_hires = 0;
  keys((down(6) + "<ESC>").c_str());
  toggles_menu();
  EXPECT_EQ(Automap_hires_always, 1) << "an unchecked box that was shown off keeps the setting";
}

TEST_F(Options, SoundItems) {
  // The effects slider goes to the mixer at once and plays a sample per
  // change; the music slider; the swapped channels.
  keys("<LEFT><LEFT><ESC>");
  sound_menu();
  EXPECT_EQ(Config_digital_volume, 6);
  EXPECT_EQ(Digital_volume, 6 * 4096);
  EXPECT_EQ(Sounds_played, (std::vector<int>{26, 26}));
  keys("<DOWN><LEFT><ESC>");
  sound_menu();
  EXPECT_EQ(Config_music_volume, 7);
  EXPECT_EQ(Sounds_played.size(), 2u);
  keys((down(3) + "<SPC><ESC>").c_str());
  sound_menu();
  EXPECT_EQ(Config_stereo_reverse, 1);
}

TEST_F(Options, CdMusicThatCannotStartIsTold) {
  // No disc plays: the box says so and the checkbox goes back off; with
  // "-noredbook" the other text. Each box takes one Enter.
  for (bool noredbook : {false, true}) {
    char arg0[] = "kvx", arg1[] = "-noredbook";
    char* argv[] = {arg0, arg1};
    args_init(noredbook ? 2 : 1, argv);
    keys((down(2) + "<SPC><WAIT 50><ENTER><ESC>").c_str());
    sound_menu();
    EXPECT_EQ(Redbook_enabled, 0) << noredbook;
    EXPECT_EQ(Cd_track_playing, 0);
  }
}

TEST_F(Options, TheBrightnessFollowsTheSliderBeforeTheMenuCloses) {
  // The callback sets the gamma while the slider is current: the screen
  // is brighter before Escape, and leaving writes the configuration.
  keys((down(3) + "<RIGHT><RIGHT><RIGHT><ESC>").c_str());
  options_menu();
  EXPECT_EQ(gamma_get_level(), 3);
  std::string cfg = kvx_test::read_file(files.file("karvane.cfg"));
  EXPECT_NE(cfg.find("GammaLevel=3\n"), std::string::npos) << cfg;
  // The callback alone, as the menu calls it on every pass.
  menu_item items[13] = {};
  items[5].value = 7;
  options_menu_callback(13, items, nullptr, 4);
  EXPECT_EQ(gamma_get_level(), 3) << "another item is current";
  options_menu_callback(13, items, nullptr, 5);
  EXPECT_EQ(gamma_get_level(), 7);
}

TEST_F(Options, FrameRateCap) {
  struct {
    const char* typed;
    int cap;
    bool told;
  } cases[] = {{"40", 40, false}, {"1", 1, false},   {"80", 80, false},
               {"0", 80, true},   {"120", 80, true}, {"abc", 80, true}};
  bool first = true;
  for (const auto& c : cases) {
    Max_framerate = 30;
    // Down to the field (the menu opens there once it was chosen), type,
    // Enter; a message takes one more Enter; the menu comes back on the
    // field and Escape leaves.
    const std::string script =
        (first ? down(1) : "") + c.typed + "<ENTER>" + (c.told ? "<ENTER>" : "") + "<ESC>";
    first = false;
    keys(script.c_str());
    port_options_menu();
    EXPECT_EQ(Max_framerate, c.cap) << c.typed;
  }
}

TEST_F(Options, CustomResolutionNeedsBothSizes) {
  // The custom radio is the eighth; the field follows it.
  const int before = Requested_screen_mode;
  struct {
    const char* typed;
    int mode;
  } cases[] = {{"800", before},
               {"800x0", before},
               {"0x600", before},
               {"-5x600", before},
               {"800x600", screen_mode_make(800, 600)}};
  for (const auto& c : cases) {
    Requested_screen_mode = before;
    const std::string script = down(7) + "<SPC><DOWN>" + c.typed + "<ENTER>";
    keys(script.c_str());
    screen_resolution_menu();
    EXPECT_EQ(Requested_screen_mode, c.mode) << c.typed;
  }
  // A listed size; the display keeps 320 x 200 for every other mode.
  keys((down(1) + "<SPC><ENTER>").c_str());
  screen_resolution_menu();
  EXPECT_EQ(Requested_screen_mode, screen_mode_make(640, 480));
  ASSERT_NE(Render_canvas, nullptr);
  EXPECT_EQ(Render_canvas->bm.w, 320);
  Requested_screen_mode = before;
}

TEST_F(Options, ScreenModeIndexOnADisplayOfOneMode) {
  // Every index falls back to 0 where the display sets 320 x 200 only, with
  // or without high-resolution menus; -1 locks the choice.
  for (int hires : {0, 1})
    for (int index : {0, 1, 2, 3, 6, 7, -3}) {
      Menu_hires = hires;
      Screen_mode_index = 0;
      Screen_mode_choice = 5;
      Screen_mode_current = SCREEN_MODE_GAME;
      screen_mode_set_index(index);
      EXPECT_EQ(Screen_mode_index, 0) << index;
      EXPECT_EQ(Screen_mode_choice, 0);
      EXPECT_EQ(Screen_mode_current, -1);
    }
  Screen_mode_index = -1;
  Screen_mode_choice = 4;
  screen_mode_set_index(0);
  EXPECT_EQ(Screen_mode_index, -1);
  EXPECT_EQ(Screen_mode_choice, 4);
  // The menu: a mode without the cockpit is refused with a message.
  Screen_mode_index = 0;
  keys((down(2) + "<SPC><ENTER><ENTER>").c_str());
  screen_mode_menu();
  EXPECT_EQ(Screen_mode_index, 0);
  Screen_mode_index = -1;
  keys("<ENTER>");
  screen_mode_menu();
  Screen_mode_index = 0;
}

TEST_F(Options, TogglesAndScreenModeSurviveThePilotFile) {
  std::snprintf(Player_records[Player_num].callsign, CALLSIGN_LEN + 1, "%s", "opts");
  keys((down(0) + "<SPC>" + down(3) + "<SPC><ESC>").c_str());
  toggles_menu();
  ASSERT_EQ(Auto_leveling, 0);
  ASSERT_EQ(Headlight_on_pickup, 1);
  ASSERT_EQ(player_file_write(), 0);
  Auto_leveling = 1;
  Headlight_on_pickup = 0;
  Show_reticle = 0;
  ASSERT_EQ(player_file_read(), 0);
  EXPECT_EQ(Auto_leveling, 0);
  EXPECT_EQ(Headlight_on_pickup, 1);
  EXPECT_EQ(Show_reticle, 1);
  Player_records[Player_num].callsign[0] = 0;
}

TEST_F(Options, SoundSettingsSurviveTheConfiguration) {
  keys("<LEFT><DOWN><LEFT><LEFT><DOWN><DOWN><SPC><ESC>");
  sound_menu();
  ASSERT_EQ(config_write(), 0);
  Config_digital_volume = Config_music_volume = 8;
  Config_stereo_reverse = 0;
  config_read();
  EXPECT_EQ(Config_digital_volume, 7);
  EXPECT_EQ(Config_music_volume, 6);
  EXPECT_EQ(Config_stereo_reverse, 1);
}

// The game from its main menu, as a player: the options menu, the
// brightness two steps up, detail preset 1, the auto-levelling toggle off,
// back and Quit. The files keep all three, and a new run on the kept
// configuration shows the same pictures brighter.
TEST(OptionsInTheGame, ChangesMadeInTheMenusAreKept) {
  const std::string first_pilot = "kvx<ENTER><ENTER>";
  const std::string quit = "q<ENTER>";
  const std::string options =
      "<DOWN><DOWN><ENTER>"                   // Options
      "<DOWN><DOWN><DOWN><RIGHT><RIGHT>"      // brightness + 2
      "<DOWN><ENTER><UP><UP><UP><ENTER>"      // detail level 1
      "<DOWN><DOWN><DOWN><DOWN><ENTER><SPC>"  // toggles: auto-levelling
      "<ESC><ESC>";
  auto run = [](const kvx_test::scratch_dir& root, const std::string& keys) {
    const std::string cmd = "cd '" + root.str() + "' && KVX_NO_REDIRECT=1 KVX_ROOT='" + root.str() +
                            "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KVX_FRAME_DUMP='" +
                            root.file("f") + "' KVX_KEYS='" + keys +
                            "' timeout 60 '" KVX_BINARY_DIR "/kvx' -notitles -hogdir '" +
                            root.file("data") + "' >'" + root.file("log.txt") + "' 2>&1";
    return std::system(cmd.c_str());
  };
  kvx_test::scratch_dir changed, kept, fresh;
  for (const auto* d : {&changed, &kept, &fresh}) kvx_test::copy_kit_data(d->path / "data");
  ASSERT_EQ(run(changed, first_pilot + options + quit), 0)
      << kvx_test::read_file(changed.file("log.txt"));

  const std::string cfg = kvx_test::read_file(changed.file("data/karvane.cfg"));
  EXPECT_NE(cfg.find("GammaLevel=2\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("DetailLevel=1\n"), std::string::npos) << cfg;
  cfile_set_hog_dir(changed.file("data").c_str());
  std::snprintf(Player_records[Player_num].callsign, CALLSIGN_LEN + 1, "%s", "kvx");
  Auto_leveling = 1;
  EXPECT_EQ(player_file_read(), 0);
  EXPECT_EQ(Auto_leveling, 0);
  Auto_leveling = 1;
  Player_records[Player_num].callsign[0] = 0;
  cfile_set_hog_dir(KVX_DATA_DIR);

  // The same first run with and without the kept configuration.
  fs::copy_file(changed.file("data/karvane.cfg"), kept.file("data/karvane.cfg"));
  ASSERT_EQ(run(kept, first_pilot + quit), 0);
  ASSERT_EQ(run(fresh, first_pilot + quit), 0);
  int brighter = 0, compared = 0;
  for (int i = 0;; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "f%06d.ppm", i);
    const std::string a = kvx_test::read_file(kept.file(name)),
                      b = kvx_test::read_file(fresh.file(name));
    if (a.empty() || b.empty()) {
      EXPECT_EQ(a.empty(), b.empty()) << "the runs presented different numbers of frames: " << i;
      break;
    }
    ASSERT_EQ(a.size(), b.size());
    compared++;
    bool lighter = false;
    // Past the 15-byte header every channel is at least as bright.
    for (size_t k = 15; k < a.size(); k++) {
      ASSERT_GE(static_cast<uint8_t>(a[k]), static_cast<uint8_t>(b[k])) << name << " byte " << k;
      lighter |= a[k] != b[k];
    }
    brighter += lighter;
  }
  EXPECT_GT(compared, 20);
  EXPECT_GT(brighter, 5);
}

}  // namespace
