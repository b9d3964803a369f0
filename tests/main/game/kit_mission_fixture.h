// The screen of the menu tests with the kit's data set started as a frame
// needs it and the kit's mission current: the base of tests that play the
// kit's levels (new games, level exits, deaths, the exit sequence).
#pragma once
#include <gtest/gtest.h>

#include "kvx_test.h"
#include "main/game/mission.h"
#include "main/menus/menu_fixture.h"
#include "platform/standins/wince.h"
#include "support/cfile.h"
#include "tools/frameview/kit_scene.h"

namespace kit_mission {

class KitMission : public menu_test::MenuScreen {
 protected:
  static void SetUpTestSuite() {
    MenuScreen::SetUpTestSuite();
    ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
    ASSERT_GT(mission_build_list(0), 0);
    ASSERT_EQ(mission_load(Builtin_mission_num), 1);
  }
  // The device root and the data folder are the test's own: the game
  // writes the high-score list in the one at a game's end, and the
  // configuration, pilots, saved games and demos in the other, a folder of
  // links to the kit's data set. Tests running at the same time share no
  // file they write.
  void SetUp() override {
    MenuScreen::SetUp();
    wince_set_device_root(device_root.str().c_str());
    kvx_test::link_kit_data(data.path);
    cfile_set_hog_dir(data.str().c_str());
  }
  void TearDown() override {
    cfile_set_hog_dir(KVX_DATA_DIR);
    wince_set_device_root(nullptr);
    MenuScreen::TearDown();
  }
  kvx_test::scratch_dir device_root, data;
};

}  // namespace kit_mission
