// The whole way in, as a player goes: kvx in a real window under Xvfb,
// driven with xdotool. The title, the pilot box with a callsign typed in,
// the main menu over its picture, Quit; each screenshot of the window is a
// frame the game presented, the main menu the one a headless run of the
// same keys draws, and the pilot and configuration files of the run read
// back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "main/game/config.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "support/args.h"
#include "support/cfile.h"

namespace fs = std::filesystem;

namespace {

using frame = std::vector<uint8_t>;

// The pixels of a binary PPM.
frame read_ppm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  frame pixels(static_cast<size_t>(w) * h * 3);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  return in ? pixels : frame{};
}

bool among(const std::vector<frame>& frames, const frame& f) {
  for (const frame& g : frames)
    if (g == f) return true;
  return false;
}

std::vector<frame> frames_of(const fs::path& dir, const std::string& prefix) {
  std::vector<frame> out;
  for (;;) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%06zu.ppm", prefix.c_str(), out.size());
    if (!fs::exists(dir / name)) return out;
    out.push_back(read_ppm(dir / name));
  }
}

// The run under Xvfb: the steps, a screenshot of the 176 x 220 window after
// each (shot-NAME.ppm).
constexpr const char* Script = R"(set -u
cd "$DIR"
# Settled: the game presents at most the input cursor's blink (two frames a
# second) of new frames.
frames() { ls xframe*.ppm 2>/dev/null | wc -l; }
settle() {
  for i in $(seq 60); do
    a=$(frames); sleep 1; b=$(frames)
    [ "$b" -gt 0 ] && [ $((b - a)) -le 2 ] && return 0
  done
  echo "the screen never settled"; exit 1
}
shot() { settle; import -window root -crop 176x220+0+0 +repage -depth 8 "shot-$1.ppm"; }
# No movies: the intro, and the main menu's idle movie in a slow run, would
# take the keys typed for the pilot box and the menu.
SDL_VIDEODRIVER=x11 SDL_VIDEO_WINDOW_POS=0,0 KVX_WINDOW_SCALE=1 KVX_NO_REDIRECT=1 KVX_ROOT="$DIR" \
  KVX_FRAME_DUMP="$DIR/xframe" SDL_AUDIODRIVER=dummy "$KVX" -hogdir "$DIR/data" -nomovies >kvx.log 2>&1 &
pid=$!
win=$(timeout 20 xdotool search --sync --name kvx | head -1) || { echo "no window"; exit 1; }
xdotool windowfocus --sync "$win" || true
shot box
xdotool type --delay 150 kvx
shot typed
xdotool key Return
settle
xdotool key Return
shot menu
xdotool key q
settle
xdotool key Return
for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $pid 2>/dev/null; then echo "kvx did not quit"; kill $pid; exit 1; fi
wait $pid
)";

TEST(Playthrough, TitlePilotMenuAndQuitInARealWindow) {
  using kvx_test::have_tool;
  if (!have_tool("xvfb-run") || !have_tool("xdotool") || !have_tool("import"))
    GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
  kvx_test::scratch_dir dir, reference;
  kvx_test::copy_kit_data(dir.path / "data");
  kvx_test::copy_kit_data(reference.path / "data");
  const int status = kvx_test::run_script_under_xvfb(dir, Script, 11);
  ASSERT_EQ(status, 0) << kvx_test::read_file(dir.file("run.log"))
                       << kvx_test::read_file(dir.file("kvx.log"));

  // The same keys, headless (Escape, which the main menu ignores, lets it
  // show its first item before "q" jumps to Quit).
  const std::string headless = "cd '" + reference.str() +
                               "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                               "KVX_NO_REDIRECT=1 KVX_ROOT='" + reference.str() +
                               "' KVX_KEYS='kvx<ENTER><ENTER><ESC>q<ENTER>' " + "KVX_FRAME_DUMP='" +
                               reference.file("frame") + "' '" KVX_BINARY_DIR "/kvx' -hogdir '" +
                               reference.file("data") + "' -nomovies >/dev/null 2>&1";
  ASSERT_EQ(std::system(headless.c_str()), 0);

  const std::vector<frame> presented = frames_of(dir.path, "xframe");
  const std::vector<frame> expected = frames_of(reference.path, "frame");
  ASSERT_GT(presented.size(), 64u);
  ASSERT_GT(expected.size(), 64u);
  const frame box = read_ppm(dir.path / "shot-box.ppm"),
              typed = read_ppm(dir.path / "shot-typed.ppm"),
              menu = read_ppm(dir.path / "shot-menu.ppm");
  ASSERT_EQ(box.size(), 176u * 220 * 3);
  ASSERT_EQ(typed.size(), box.size());
  ASSERT_EQ(menu.size(), box.size());
  // The window shows what the game presented.
  EXPECT_TRUE(among(presented, box)) << "pilot box";
  EXPECT_TRUE(among(presented, typed)) << "typed callsign";
  EXPECT_TRUE(among(presented, menu)) << "main menu";
  // The box stands over the title picture, the typed name changes it, and
  // the main menu is the one the headless run drew for the same keys.
  EXPECT_NE(box, typed);
  EXPECT_NE(typed, menu);
  EXPECT_TRUE(among(expected, menu)) << "the main menu as drawn headless";
  size_t title_frames = 0;
  for (const frame& f : expected) title_frames += f == box;
  EXPECT_EQ(title_frames, 0u) << "the pilot box is not the plain title";

  // The files of the run read back.
  cfile_set_hog_dir(dir.file("data").c_str());
  char arg0[] = "kvx";
  char* argv[] = {arg0};
  args_init(1, argv);
  ASSERT_EQ(config_read(), 0);
  EXPECT_STREQ(Config_last_player, "kvx");
  std::snprintf(Player_records[Player_num].callsign, CALLSIGN_LEN + 1, "%s", Config_last_player);
  Config_control_type = 3;
  EXPECT_EQ(player_file_read(), 0);
  EXPECT_EQ(Config_control_type, 0) << "the first control type was chosen";
  EXPECT_EQ(Highest_level_count, 1);
}

}  // namespace
