// The binding screen driven by typed keys: moving by the links, binding a
// key (taken from its other item), Escape never bound, unbinding, the
// defaults, the next free joystick axis, the dump key, and the rows stored
// back.
#include "main/game/bindscreen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "kvx_test.h"
#include "main/game/config.h"
#include "main/menus/menu_fixture.h"
#include "platform/key.h"
#include "platform/standins/wince.h"

namespace {

class BindingScreen : public menu_test::MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    kc_keyboard = Kc_keyboard_layout;
    kc_joystick = kc_joystick_alt = Kc_joystick_layout;
    kc_mouse = Kc_mouse_layout;
    std::memcpy(Kconfig_settings, default_kconfig_settings, sizeof Kconfig_settings);
    Config_control_type = 0;
  }
  void TearDown() override {
    Config_control_type = 0;
    MenuScreen::TearDown();
  }
  // The keyboard's binding screen with those keys typed.
  static void keyboard(const char* script, const char* title = "KEYBOARD") {
    keys(script);
    controls_configure(0, title);
  }
  static uint8_t row0(int item) { return Kconfig_settings[0][item]; }
};

TEST_F(BindingScreen, ABoundKeyLeavesItsOtherItem) {
  // Right, right, down, down: from the first "Pitch forward" key to the
  // first "Fire flare" key, which takes A from "Accelerate".
  keyboard("<RIGHT><RIGHT><DOWN><DOWN><ENTER>a<ESC>");
  EXPECT_EQ(row0(KC_FIRE_FLARE), KEY_A);
  EXPECT_EQ(row0(KC_ACCELERATE), KC_UNBOUND);
  EXPECT_EQ(row0(KC_FIRE_FLARE + 1), KC_UNBOUND);
  EXPECT_EQ(row0(KC_PITCH_FORWARD), KEY_UP) << "the rest stays";
  // The pad's arrows move as well; Enter on the pad binds.
  keyboard("<PAD6><PADENTER>z<ESC>");
  EXPECT_EQ(row0(KC_PITCH_FORWARD + 1), KEY_Z);
  EXPECT_EQ(row0(KC_REVERSE), KC_UNBOUND);
}

TEST_F(BindingScreen, EscapeCancelsACaptureAndIsNeverBound) {
  keyboard("<ENTER><ESC><DOWN><ENTER><ESC><ESC>");
  EXPECT_EQ(row0(KC_PITCH_FORWARD), KEY_UP);
  EXPECT_EQ(row0(KC_PITCH_BACKWARD), KEY_DOWN);
  for (int i = 0; i < NUM_KEY_CONTROLS; i++) EXPECT_NE(row0(i), KEY_ESC);
  // A key typed with a modifier is no binding either: the capture waits on.
  keyboard("<ENTER><C-Q>q<ESC>");
  EXPECT_EQ(row0(KC_PITCH_FORWARD), KEY_Q);
  EXPECT_EQ(row0(KC_BANK_LEFT), KC_UNBOUND);
}

TEST_F(BindingScreen, DeleteUnbindsAndCtrlRRestoresTheDefaults) {
  keyboard("<DEL><DOWN><C-D><ESC>");
  EXPECT_EQ(row0(KC_PITCH_FORWARD), KC_UNBOUND);
  EXPECT_EQ(row0(KC_PITCH_BACKWARD), KC_UNBOUND);
  for (int i = 0; i < NUM_KEY_CONTROLS; i++) Kconfig_settings[0][i] = KC_UNBOUND;
  keyboard("<C-R><ESC>");
  for (int i = 0; i < NUM_KEY_CONTROLS; i++)
    EXPECT_EQ(row0(i), default_kconfig_settings[0][i]) << "item " << i;
  EXPECT_EQ(row0(KC_BANK_ON), KC_UNBOUND);
}

TEST_F(BindingScreen, DeviceTablesSpaceAxesAndDefaultsOfAnyControlType) {
  Config_control_type = 1;
  // Up from the first item reaches the turn axis (axis 0); Space skips axis
  // 1, which pitch has, to axis 2.
  keys("<UP><SPC><ESC>");
  controls_configure(1, "JOYSTICK");
  EXPECT_EQ(Kconfig_settings[1][KCD_TURN_AXIS], 2);
  EXPECT_EQ(Kconfig_settings[1][KCD_PITCH_AXIS], 1);
  // Enter on an invert box flips it.
  keys("<UP><RIGHT><ENTER><ESC>");
  controls_configure(1, "JOYSTICK");
  EXPECT_EQ(Kconfig_settings[1][KCD_TURN_AXIS + 1], 1);
  // A control type past the rows resets from the last row.
  Config_control_type = 12;
  keys("<C-R><ESC>");
  kc_joystick[0].value = 5;
  kc_binding_screen(kc_joystick.data(), NUM_OTHER_CONTROLS, "JOYSTICK");
  EXPECT_EQ(kc_joystick[0].value, default_kconfig_settings[CONTROL_MAX_TYPES - 1][0]);
  // The mouse table: its items, none of its empty slots.
  Config_control_type = 5;
  keys("<DEL><ESC>");
  controls_configure(2, "MOUSE");
  EXPECT_EQ(Kconfig_settings[5][KCD_FIRE_PRIMARY], KC_UNBOUND);
  EXPECT_EQ(Kconfig_settings[5][KCD_FIRE_SECONDARY], 1);
  // Table numbers beyond the four show nothing.
  keys("");
  controls_configure(4, "NONE");
}

TEST_F(BindingScreen, TheTitleIsShownFromACopy) {
  char title[] = "KEY\nBOARD";
  keyboard("<ESC>", title);
  EXPECT_STREQ(title, "KEY\nBOARD");
}

TEST_F(BindingScreen, DelF12WritesTheDump) {
  // Written in the device's root, as a name without a folder is there.
  kvx_test::scratch_dir dir;
  wince_set_device_root(dir.str().c_str());
  keyboard("<D-F12><ESC>");
  wince_set_device_root(nullptr);
  const std::string dump = kvx_test::read_file(dir.file("kconfig.cod"));
  EXPECT_EQ(dump.rfind("ubyte default_kconfig_settings[CONTROL_MAX_TYPES][MAX_CONTROLS] = {\n", 0),
            0u);
  EXPECT_NE(dump.find("\t{ 56,158,179, 83, 26, 54, 25, 55,  0,\"Toggle Bomb\", BT_KEY, 255 },\n"),
            std::string::npos)
      << dump;
}

}  // namespace
