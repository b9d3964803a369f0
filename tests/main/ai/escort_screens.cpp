// The guide-bot's screens by typed keys: the rename screen (a name with "%"
// kept as text, written to the pilot file; Escape keeps the old one) and
// the command screen (an order by its digit, the messages toggle, the
// screen's text with its font codes).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "main/ai/ai.h"
#include "main/assets/asset_fixture.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/menus/menu_fixture.h"
#include "main/mine/mine_builder.h"
#include "main/mine/object.h"
#include "main/mine/wall_fixture.h"
#include "support/strutil.h"

namespace {

using fixture::DataDir;
using menu_test::MenuScreen;

class EscortScreens : public MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    cfile_set_hog_dir(dir.path().c_str());
    std::snprintf(Player_records[Player_num].callsign, CALLSIGN_LEN + 1, "%s", "pilot");
    str_copy(Guidebot_name, sizeof Guidebot_name, "GUIDE-BOT");
    str_copy(Guidebot_name_saved, sizeof Guidebot_name_saved, "GUIDE-BOT");
    hud_messages_clear();
    saved_types_ = Num_robot_types;
    saved_type_ = Robot_info[0];
  }
  void TearDown() override {
    Num_robot_types = saved_types_;
    Robot_info[0] = saved_type_;
    str_copy(Guidebot_name, sizeof Guidebot_name, "GUIDE-BOT");
    str_copy(Guidebot_name_saved, sizeof Guidebot_name_saved, "GUIDE-BOT");
    Escort_messages_suppressed = 0;
    Escort_ordered_goal = ESCORT_GOAL_NONE;
    MenuScreen::TearDown();
  }
  // A corridor with the ship and a released guide-bot (a type of its own).
  void released_bot() {
    minebuild::corridor(4).install();
    objects_init();
    player_object_init();
    object_relink(0, 3);
    Local_player_object->pos = objfix::centre_of(3);
    Num_robot_types = std::max(Num_robot_types, 1);
    Robot_info[0] = robot_info{};
    Robot_info[0].companion = 1;
    const vector pos = objfix::centre_of(0);
    ASSERT_NE(object_create(OBJECT_TYPE_ROBOT, 0, 0, &pos, nullptr, 4 * F1_0, CONTROL_TYPE_AI,
                            MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE),
              -1);
    escort_level_init();
    Escort_last_message_time = 0;
    GameTime = 100 * F1_0;
    ASSERT_EQ(escort_may_talk(), 1);
  }
  DataDir dir;
  int saved_types_ = 0;
  robot_info saved_type_{};
};

TEST_F(EscortScreens, ARenameWithAPercentSignIsKeptAsTextAndWritten) {
  keys("5%d%s<ENTER>");
  escort_rename();
  EXPECT_STREQ(Guidebot_name, "5%d%s");
  EXPECT_STREQ(Guidebot_name_saved, "5%d%s");
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/pilot.plr"));
  // Nine characters at most, and terminated.
  keys("ABCDEFGHIJKL<ENTER>");
  escort_rename();
  EXPECT_STREQ(Guidebot_name, "ABCDEFGHI");
  // Escape keeps the name.
  keys("xyz<ESC>");
  escort_rename();
  EXPECT_STREQ(Guidebot_name, "ABCDEFGHI");
  // The name shows in the guide-bot's own messages as it stands.
  released_bot();
  str_copy(Guidebot_name, sizeof Guidebot_name, "5%d%s");
  escort_message("Hello");
  const std::vector<std::string> shown = wallfix::hud_messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("5%d%s:"), std::string::npos) << shown[0];
}

TEST_F(EscortScreens, TheCommandScreenOrdersByDigitAndTogglesMessages) {
  released_bot();
  keys("3");
  escort_command_menu();
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_SHIELD);
  EXPECT_EQ(Escort_last_key, -1);
  // The toggle: suppressed, said once more, then quiet.
  hud_messages_clear();
  GameTime += 5 * F1_0;
  keys("t");
  escort_command_menu();
  EXPECT_EQ(Escort_messages_suppressed, 1);
  std::vector<std::string> shown = wallfix::hud_messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Messages suppressed."), std::string::npos) << shown[0];
  GameTime += 5 * F1_0;
  keys("t");
  escort_command_menu();
  EXPECT_EQ(Escort_messages_suppressed, 0);
  shown = wallfix::hud_messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].find("Messages enabled."), std::string::npos) << shown[1];
  // Escape orders nothing; the ordered goal is dropped for the next one.
  keys("<ESC>");
  escort_command_menu();
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_NONE);
}

TEST_F(EscortScreens, TheScreensTextKeepsItsFontCodes) {
  char text[ESCORT_MENU_TEXT_SIZE];
  escort_menu_text(text, sizeof text, "red key", 0);
  const std::string t = text;
  EXPECT_EQ(t.rfind("Select Guide-Bot Command:\n\n0.  Next Goal: red key\x02"
                    "3\n\x84.  Find Energy",
                    0),
            0u)
      << t;
  size_t codes = 0;
  for (size_t at = t.find("\x02"
                          "3\n");
       at != std::string::npos; at = t.find("\x02"
                                            "3\n",
                                            at + 1))
    codes++;
  EXPECT_EQ(codes, 9u);
  EXPECT_EQ(t.find('#'), std::string::npos);
  EXPECT_NE(t.find("\n\nT.  Suppress Messages\n"), std::string::npos);
  escort_menu_text(text, sizeof text, "", 1);
  EXPECT_NE(std::string(text).find("T.  Enable Messages"), std::string::npos);
}

TEST_F(EscortScreens, NoCommandScreenWithoutAReleasedGuideBot) {
  minebuild::corridor(3).install();
  objects_init();
  player_object_init();
  escort_level_init();
  escort_command_menu();
  std::vector<std::string> shown = wallfix::hud_messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "No Guide-Bot present in mine!");
}

}  // namespace
