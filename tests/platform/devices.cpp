// The joystick, mouse and CD services of a device that has none of them,
// and the control-type mapping of the pilot file.
#include <gtest/gtest.h>

#include "platform/cdaudio.h"
#include "platform/joy.h"
#include "platform/mouse.h"

namespace {

// Fill value for output parameters: a zero afterwards shows that the call stored it, which a
// variable starting at 0 could not.
constexpr int JUNK = 0x5a5a5a5a;

TEST(Joystick, ReportsNoJoystick) {
  EXPECT_EQ(joystick_init(), 0);
  EXPECT_EQ(Joystick_present, 0);
  int x = JUNK, y = JUNK;
  joystick_get_pos(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(joystick_get_buttons(), 0);
  for (int button = 0; button < 4; button++) {
    EXPECT_EQ(joystick_button_down_count(button), 0);
    EXPECT_EQ(joystick_button_down_time(button), 0);
    EXPECT_EQ(joystick_button_state(button), 0);
  }
}

TEST(Joystick, AxisScaleTruncatesTowardZero) {
  // The negative cases tell division by 256 from an arithmetic right shift by 8: -255 gives 0 and
  // -257 gives -1, where the shift would give -1 and -2.
  const int cases[][2] = {{-255, 0}, {-256, -1}, {-257, -1},    {255, 0},
                          {256, 1},  {0, 0},     {-65536, -256}};
  for (const auto& c : cases) EXPECT_EQ(joystick_axis_scale(c[0]), c[1]) << c[0];
}

TEST(Joystick, CalibrationRoundTrip) {
  // All twelve values differ, so a swapped array or a mixed-up axis shows in the comparison.
  const int min[4] = {-100, -200, -300, -400};
  const int cen[4] = {1, 2, 3, 4};
  const int max[4] = {100, 200, 300, 400};
  joystick_set_calibration(min, cen, max);
  int a[4], b[4], c[4];
  joystick_get_calibration(a, b, c);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(a[i], min[i]);
    EXPECT_EQ(b[i], cen[i]);
    EXPECT_EQ(c[i], max[i]);
    EXPECT_EQ(Joystick_calibration[i].unused, 0);
  }
}

TEST(Joystick, CalibrationPromptClearsThePendingFlag) {
  Joystick_calibration_pending = 1;
  int answer = joystick_calibrate_prompt();
  EXPECT_EQ(Joystick_calibration_pending, 0);
  EXPECT_TRUE(answer == 0 || answer == -1) << "the box's one choice, or Escape";
}

// The game's texts and box reach the joystick through its hooks; without
// them the line is empty and the box is left as with Escape.
TEST(Joystick, PromptAndStartLineComeFromTheGame) {
  // The checks up to the hook call need the hooks unset, so they must stay ahead of it.
  EXPECT_STREQ(joystick_start_line(), "");
  Joystick_calibration_pending = 1;
  EXPECT_EQ(joystick_calibrate_prompt(), -1);
  // The 0 from the second hook becomes the prompt's answer below, in place of the -1 returned
  // without hooks.
  joystick_set_game_hooks([] { return "starting"; }, [] { return 0; });
  EXPECT_STREQ(joystick_start_line(), "starting");
  Joystick_calibration_pending = 1;
  EXPECT_EQ(joystick_calibrate_prompt(), 0);
  EXPECT_EQ(Joystick_calibration_pending, 0);
  Joystick_present = 1;  // with a joystick no box is shown
  EXPECT_EQ(joystick_calibrate_prompt(), 1);
  // The flag and the hooks are global and outlive this test; left set, they would break the checks
  // above on a repeated run.
  Joystick_present = 0;
  joystick_set_game_hooks(nullptr, nullptr);
}

TEST(Mouse, ReportsNoButtonsAndNoMotion) {
  int x = JUNK, y = JUNK, z = JUNK;
  mouse_get_pos_stub(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Filled again because the call before left zeros, which would hide a call that writes nothing.
  x = y = JUNK;
  mouse_get_delta_stub(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  x = y = JUNK;
  mouse_get_delta_xyz_stub(&x, &y, &z);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 0);
  int readings[INPUT_READINGS];
  for (int& r : readings) r = JUNK;
  input_read_stub(readings);
  for (int r : readings) EXPECT_EQ(r, 0);
  for (int button = 0; button < 3; button++) {
    EXPECT_EQ(mouse_button_state_stub(button), 0);
    EXPECT_EQ(mouse_button_down_count_stub(button), 0);
    EXPECT_EQ(mouse_button_down_time_stub(button), 0);
  }
  // This stub hands its argument back, so a non-zero value is needed to tell it from the stubs
  // that return 0.
  EXPECT_EQ(input_value_stub(42), 42);
  Mouse_state.buttons = 3;
  Mouse_state.dx = 9;
  mouse_reset();
  EXPECT_EQ(Mouse_state.buttons, 0);
  EXPECT_EQ(Mouse_state.dx, 0);
}

TEST(CdAudio, NoDiscNoMusic) {
  // The no-disc results are not uniform: the track count and resume give -1, while the enabled
  // stub still gives 1.
  EXPECT_EQ(cdaudio_play_tracks(1, 10), 0);
  EXPECT_EQ(cdaudio_track_count(), -1);
  EXPECT_EQ(cdaudio_resume(), -1);
  EXPECT_EQ(cdaudio_current_track(), 0);
  EXPECT_EQ(cdaudio_disc_id(), 0);
  EXPECT_EQ(cdaudio_is_playing(), 0);
  EXPECT_EQ(cdaudio_enabled_stub(), 1);
  EXPECT_EQ(cdaudio_mixer_init_stub(), 0);
  EXPECT_EQ(music_play_file_stub("title.hmp", "melodic.bnk", "drum.bnk", 1), nullptr);
}

TEST(ControlType, PilotFileTypesMapToRadios) {
  // Indexed by control type: 1 to 4 and 7 share radio 1, 5 and 6 share radio 2.
  const int radio_of_type[] = {0, 1, 1, 1, 1, 2, 2, 1};
  for (int type = 0; type < 8; type++)
    EXPECT_EQ(control_type_radio(type), radio_of_type[type]) << type;
  // Types outside the table, on either side, fall back to radio 0.
  EXPECT_EQ(control_type_radio(-1), 0);
  EXPECT_EQ(control_type_radio(200), 0);
  // The way back yields one type per radio, so a round trip can change the type: 6 maps to radio
  // 2, which maps to 5.
  EXPECT_EQ(control_type_of_radio(0), 0);
  EXPECT_EQ(control_type_of_radio(1), 1);
  EXPECT_EQ(control_type_of_radio(2), 5);
}

}  // namespace
