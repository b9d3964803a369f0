// Flying, as a player goes. Headless, with a key script: through the pilot
// box and the new-game menus into the kit's first level, whose mine is
// drawn as the renderer draws it from the player start, then back to the
// main menu and out. In a real window under Xvfb, driven with xdotool: the
// frames come no faster than the cap of "-maxfps 30", F3 changes the
// cockpit (two screenshots differ), and Escape with "yes" leaves to the
// main menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "device_frames.h"
#include "kvx_test.h"
#include "tools/frameview/kit_scene.h"

namespace fs = std::filesystem;

namespace {

// The kit's first level seen from its player start in the full-screen
// cockpit (a new pilot's), as the device shows it.
device_frames::frame start_view() {
  static kitscene::headless_screen headless;
  Screen = &headless.scr;
  if (!kitscene::start(KVX_DATA_DIR) || !kitscene::load_level("k2kit-1.rl2")) return {};
  frame_render_and_show();
  return device_frames::shown_on_device(headless.scr.cv.bm.data, headless.scr.cv.bm.row_size,
                                        Game_palette);
}

TEST(Flight, ANewGameFliesInTheKitsFirstLevel) {
  // The mine drawn here is a picture of many colours, with few black pixels.
  const device_frames::frame view = start_view();
  ASSERT_FALSE(view.empty());
  ASSERT_GE(device_frames::colour_count(view), 32u);
  ASSERT_LT(std::count(view.begin(), view.end(), 0), static_cast<long>(view.size() / 10));
  // A new pilot, its control type, New game (the kit has one mission) and
  // the difficulty; four seconds of flight; Escape and "yes" leave to the
  // main menu, Quit ends the program.
  kvx_test::scratch_dir root;
  const std::string keys =
      "kvx<ENTER><ENTER><ENTER><ENTER><WAIT 4000><ESC><WAIT 500><ENTER><WAIT 500>q<ENTER>";
  const kvx_test::command_result r = kvx_test::run_kvx_on_kit(root, keys);
  ASSERT_EQ(r.status, 0) << r.out << kvx_test::read_file(root.file("stdout.txt"));
  const auto frames = device_frames::read_frames(root.path);
  // The flight: frames with the colours of the start view, nearly all (the
  // ship bobs, lights flicker, the HUD covers a little).
  size_t first = frames.size(), last = 0, flying = 0;
  double best = 0;
  for (size_t f = 0; f < frames.size(); f++) {
    const double share = device_frames::colours_alike(frames[f], view);
    best = std::max(best, share);
    if (share < 0.6) continue;
    flying++;
    first = std::min(first, f);
    last = f;
  }
  ASSERT_GE(flying, 10u) << "the mine was not drawn: at best " << best
                         << " of the start view's colours";
  // Back in the main menu: a menu frame of before the game comes again.
  bool menu_again = false;
  for (size_t f = last + 1; f < frames.size() && !menu_again; f++)
    for (size_t g = 0; g < first && !menu_again; g++)
      menu_again = !device_frames::all_black(frames[f]) && frames[f] == frames[g];
  EXPECT_TRUE(menu_again);
  EXPECT_TRUE(device_frames::all_black(frames.back()));
}

constexpr const char* Script = R"SH(set -u
cd "$DIR"
frames() { ls xframe*.ppm 2>/dev/null | wc -l; }
settle() {
  for i in $(seq 60); do
    a=$(frames); sleep 1; b=$(frames)
    [ "$b" -gt 0 ] && [ $((b - a)) -le 2 ] && return 0
  done
  echo "the screen never settled"; exit 1
}
shot() { import -window root -crop 176x220+0+0 +repage -depth 8 "shot-$1.ppm"; }
# Invulnerable: a hit's palette flash shows the frame once more, which would
# count as a frame.
SDL_VIDEODRIVER=x11 SDL_VIDEO_WINDOW_POS=0,0 KVX_WINDOW_SCALE=1 KVX_NO_REDIRECT=1 KVX_ROOT="$DIR" \
  KVX_FRAME_DUMP="$DIR/xframe" SDL_AUDIODRIVER=dummy "$KVX" -hogdir "$DIR/data" -maxfps 30 \
  -nomovies -noscreens -invulnerability >kvx.log 2>&1 &
pid=$!
win=$(timeout 20 xdotool search --sync --name kvx | head -1) || { echo "no window"; exit 1; }
xdotool windowfocus --sync "$win" || true
settle
xdotool type --delay 150 kvx
settle
# The callsign, the control type, New game (the kit has one mission); the
# difficulty starts the level, whose frames come without end.
for k in 1 2 3; do xdotool key Return; settle; done
xdotool key Return
# The level's frames come without end, where a menu's stop: 100 of them,
# more than the palette fades on the way could show.
a=$(frames)
for i in $(seq 600); do [ $(($(frames) - a)) -ge 100 ] && break; sleep 0.1; done
if [ $(($(frames) - a)) -lt 100 ]; then
  echo "no level" >rate.txt
else
  # The frames of a measured time (which holds the time between the two
  # counts).
  t0=$(date +%s%N); a=$(frames); sleep 3; b=$(frames); t1=$(date +%s%N)
  echo "$((b - a)) frames in $(((t1 - t0) / 1000000)) ms" >rate.txt
  shot cockpit
  xdotool key F3
  # The status bar takes the cockpit's place once the key is read.
  for i in $(seq 60); do
    sleep 0.5
    shot statusbar
    cmp -s shot-cockpit.ppm shot-statusbar.ppm || break
  done
  # Escape asks whether to leave (the box stops the frames); yes.
  xdotool key Escape
  settle
  xdotool key Return
  settle
fi
xdotool key q
settle
xdotool key Return
for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $pid 2>/dev/null; then echo "kvx did not quit"; kill $pid; exit 1; fi
wait $pid
)SH";

TEST(Flight, FramesAtTheCapAndF3InARealWindow) {
  using kvx_test::have_tool;
  if (!have_tool("xvfb-run") || !have_tool("xdotool") || !have_tool("import"))
    GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
  kvx_test::scratch_dir dir;
  kvx_test::copy_kit_data(dir.path / "data");
  const int status = kvx_test::run_script_under_xvfb(dir, Script, 13);
  ASSERT_EQ(status, 0) << kvx_test::read_file(dir.file("run.log"))
                       << kvx_test::read_file(dir.file("kvx.log"));
  const std::string rate = kvx_test::read_file(dir.file("rate.txt"));
  ASSERT_EQ(rate.find("no level"), std::string::npos) << rate;
  // Never more than 30 frames a second (one more for where the time was cut).
  // How near the game comes to the cap depends on the machine's load: the
  // cap's wait, no longer than the cap asks, is KitFlight's (framestep.cpp),
  // under a test clock.
  int frames = 0, ms = 0;
  ASSERT_EQ(std::sscanf(rate.c_str(), "%d frames in %d ms", &frames, &ms), 2) << rate;
  EXPECT_LE(frames, 30 * ms / 1000 + 1) << rate;
  const std::string cockpit = kvx_test::read_file(dir.file("shot-cockpit.ppm"));
  const std::string status_bar = kvx_test::read_file(dir.file("shot-statusbar.ppm"));
  ASSERT_FALSE(cockpit.empty());
  ASSERT_EQ(cockpit.size(), status_bar.size());
  EXPECT_NE(cockpit, status_bar);
}

}  // namespace
