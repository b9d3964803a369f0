// Flying, as a player goes: kvx in a real window under Xvfb, driven with
// xdotool through the pilot box and the new-game menus into a level. There
// the frames come at the cap of "-maxfps 30", F3 changes the cockpit (two
// screenshots differ), and Escape with "yes" leaves to the main menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kvx_test.h"

namespace fs = std::filesystem;

namespace {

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
SDL_VIDEODRIVER=x11 SDL_VIDEO_WINDOW_POS=0,0 KVX_WINDOW_SCALE=1 KVX_NO_REDIRECT=1 KVX_ROOT="$DIR" \
  KVX_FRAME_DUMP="$DIR/xframe" SDL_AUDIODRIVER=dummy "$KVX" -hogdir "$DIR/data" -maxfps 30 >kvx.log 2>&1 &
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
sleep 2
a=$(frames); sleep 3; b=$(frames)
echo "rate $(( (b - a) / 3 ))" >rate.txt
if [ $((b - a)) -lt 45 ]; then
  echo "no level" >>rate.txt
else
  shot cockpit
  xdotool key F3
  sleep 1
  shot statusbar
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
  // 30 frames a second, give or take the measuring.
  const int fps = std::atoi(rate.c_str() + 5);
  EXPECT_GE(fps, 25) << rate;
  EXPECT_LE(fps, 31) << rate;
  const std::string cockpit = kvx_test::read_file(dir.file("shot-cockpit.ppm"));
  const std::string status_bar = kvx_test::read_file(dir.file("shot-statusbar.ppm"));
  ASSERT_FALSE(cockpit.empty());
  ASSERT_EQ(cockpit.size(), status_bar.size());
  EXPECT_NE(cockpit, status_bar);
}

}  // namespace
