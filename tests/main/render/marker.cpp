// Markers: typing a message, dropping and replacing marker objects, the
// slots' bounds, the guide robot's memorial, the automap's marker keys and
// deleting a marker through its question.
#include "main/render/marker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/menu_fixture.h"
#include "main/mine/mine_builder.h"
#include "main/mine/object.h"
#include "main/mine/object_fixture.h"
#include "main/render/automap.h"
#include "main/render/hud.h"
#include "platform/key.h"

namespace {

using menu_test::MenuScreen;

class Markers : public MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    minebuild::corridor(4).install();
    objects_init();
    player_object_init();
    object_relink(0, 2);
    Local_player_object->pos = objfix::centre_of(2);
    Game_mode_flags = 0;
    Player_num = 0;
    automap_reset_level();
    Marker_input_active = 0;
    Marker_highlighted = -1;
    Marker_last_used = 0;
    hud_messages_clear();
  }
  void TearDown() override {
    Game_mode_flags = 0;
    Player_num = 0;
    MenuScreen::TearDown();
  }
  static void type_a(int n) {
    for (int i = 0; i < n; i++) marker_input_key(KEY_A);
  }
  static int markers_in_mine() {
    int n = 0;
    for (int i = 0; i <= Highest_object_index; i++) n += Object_table[i].type == OBJECT_TYPE_MARKER;
    return n;
  }
};

TEST_F(Markers, TypingAndEnterDropAMarkerWithItsMessageAtTheShip) {
  marker_input_begin();
  ASSERT_EQ(Marker_input_active, 1);
  EXPECT_EQ(Marker_input_index, 0);
  marker_input_key(KEY_BSPC);  // nothing to remove
  EXPECT_EQ(Marker_input_length, 0);
  marker_input_key(KEY_H);
  marker_input_key(KEY_I);
  marker_input_key(KEY_X);
  marker_input_key(KEY_LEFT);
  marker_input_key(KEY_MOD_SHIFT + KEY_1);
  EXPECT_STREQ(Marker_input, "hi!");
  marker_input_key(KEY_ENTER);
  EXPECT_EQ(Marker_input_active, 0);
  EXPECT_STREQ(Marker_slots.message[0], "hi!");
  const int o = Marker_slots.object[0];
  ASSERT_GE(o, 0);
  EXPECT_EQ(Object_table[o].type, OBJECT_TYPE_MARKER);
  EXPECT_EQ(Object_table[o].id, 0);
  EXPECT_EQ(Object_table[o].segnum, 2);
  EXPECT_EQ(Marker_slots.position[0].z, Local_player_object->pos.z);
  // The next marker takes the next free slot; Escape drops nothing.
  marker_input_begin();
  EXPECT_EQ(Marker_input_index, 1);
  marker_input_key(KEY_ESC);
  EXPECT_EQ(Marker_input_active, 0);
  EXPECT_EQ(Marker_slots.object[1], -1);
  EXPECT_EQ(markers_in_mine(), 1);
}

TEST_F(Markers, TheMessageHoldsThirtyEightCharactersAndEnterWithNoneDropsAnEmptyOne) {
  marker_input_begin();
  type_a(40);
  EXPECT_EQ(Marker_input_length, MARKER_INPUT_MAX);
  EXPECT_EQ(std::strlen(Marker_input), 38u);
  marker_input_key(KEY_ENTER);
  EXPECT_EQ(std::strlen(Marker_slots.message[0]), 38u);
  marker_input_begin();
  marker_input_key(KEY_ENTER);
  EXPECT_GE(Marker_slots.object[1], 0);
  EXPECT_STREQ(Marker_slots.message[1], "");
}

TEST_F(Markers, NineMarkersAloneLeaveNoFreeSlot) {
  for (int i = 0; i < MARKERS_PER_PLAYER; i++) {
    marker_input_begin();
    ASSERT_EQ(Marker_input_index, i);
    marker_input_key(KEY_ENTER);
  }
  EXPECT_EQ(markers_in_mine(), 9);
  marker_input_begin();
  EXPECT_EQ(Marker_input_active, 0);
  ASSERT_EQ(Hud_message_ring.count, 1);
  EXPECT_STREQ(Hud_message_ring.slots[Hud_message_ring.first], "No free marker slots");
  // Dropping a marker again replaces its object.
  const int before = Marker_slots.object[4];
  marker_drop(4);
  EXPECT_EQ(markers_in_mine(), 9);
  EXPECT_EQ(Object_table[before].type == OBJECT_TYPE_MARKER, before == Marker_slots.object[4]);
}

TEST_F(Markers, AMarkerObjectGoneFromTheMineIsNotDeletedAgainThroughItsSlot) {
  marker_drop(0);
  const int o = Marker_slots.object[0];
  object_delete(o);
  const vector pos = objfix::centre_of(1);
  const int other = object_create(OBJECT_TYPE_HOSTAGE, 0, 1, &pos, nullptr, F1_0, CONTROL_TYPE_NONE,
                                  MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
  ASSERT_EQ(other, o);  // the slot's number now names a hostage
  marker_drop(0);
  EXPECT_EQ(Object_table[other].type, OBJECT_TYPE_HOSTAGE);
  EXPECT_EQ(markers_in_mine(), 1);
}

TEST_F(Markers, SlotsStayWithinThePlayersMarkersAndTheTable) {
  EXPECT_EQ(marker_slot(-1), -1);
  EXPECT_EQ(marker_slot(8), 8);
  EXPECT_EQ(marker_slot(9), -1);
  marker_drop(9);  // outside the player's markers: nothing
  EXPECT_EQ(markers_in_mine(), 0);
  Player_num = 4;  // alone in a seat whose nine slots pass the table's end
  EXPECT_EQ(marker_slot(3), 11);
  EXPECT_EQ(marker_slot(8), -1);
  Game_mode_flags = GAME_MODE_MULTI;
  Player_num = 7;
  EXPECT_EQ(markers_per_player(), 2);
  EXPECT_EQ(marker_slot(0), 14);
  EXPECT_EQ(marker_slot(1), 15);
  EXPECT_EQ(marker_slot(2), -1);
  // Full in a multiplayer game: the index not filled last is typed again.
  Player_num = 0;
  for (int i = 0; i < 2; i++) {
    marker_input_begin();
    marker_input_key(KEY_ENTER);
  }
  EXPECT_EQ(Marker_last_used, 1);
  marker_input_begin();
  EXPECT_EQ(Marker_input_active, 1);
  EXPECT_EQ(Marker_input_index, 0);
}

TEST_F(Markers, TheGuideRobotsMemorialIsOneMarkerAtItsLastPlace) {
  object bot = *Local_player_object;
  bot.segnum = 1;
  bot.pos = objfix::centre_of(1);
  marker_drop_guide_bot_rip(&bot, "GUIDE-BOT");
  bot.segnum = 3;
  bot.pos = objfix::centre_of(3);
  marker_drop_guide_bot_rip(&bot, "SPARKY");
  EXPECT_EQ(markers_in_mine(), 1);
  const int o = Marker_slots.object[MARKER_SLOT_GUIDE_BOT];
  ASSERT_GE(o, 0);
  EXPECT_EQ(Object_table[o].segnum, 3);
  EXPECT_EQ(Object_table[o].id, MARKER_SLOT_GUIDE_BOT);
  EXPECT_STREQ(Marker_slots.message[MARKER_SLOT_GUIDE_BOT], "RIP: SPARKY");
  // A new level empties every slot.
  automap_reset_level();
  for (int s = 0; s < MARKER_SLOT_COUNT; s++) EXPECT_EQ(Marker_slots.object[s], -1);
}

TEST_F(Markers, AutomapKeysSelectExistingMarkersAndSizeTheNumbers) {
  marker_drop(2);
  automap_marker_key(KEY_1);
  EXPECT_EQ(Marker_highlighted, -1);
  automap_marker_key(KEY_3);
  EXPECT_EQ(Marker_highlighted, 2);
  automap_marker_key(KEY_0);
  EXPECT_EQ(Marker_highlighted, 2);
  Marker_digit_size = 1.0f;
  automap_marker_key(KEY_COMMA);
  automap_marker_key(KEY_COMMA);
  EXPECT_FLOAT_EQ(Marker_digit_size, 0.5f);
  Marker_digit_size = 29.5f;
  automap_marker_key(KEY_PERIOD);
  automap_marker_key(KEY_PERIOD);
  EXPECT_FLOAT_EQ(Marker_digit_size, 30.0f);
  Marker_digit_size = 2.0f;
}

TEST_F(Markers, DeletingAsksAndTheSecondAnswerKeepsTheMarker) {
  automap_marker_delete();  // none selected: no question
  marker_drop(2);
  Marker_highlighted = 2;
  keys("<DOWN><ENTER>");
  automap_marker_delete();
  EXPECT_GE(Marker_slots.object[2], 0);
  EXPECT_EQ(Marker_highlighted, 2);
  keys("<ENTER>");
  automap_marker_delete();
  EXPECT_EQ(Marker_slots.object[2], -1);
  EXPECT_EQ(Marker_highlighted, -1);
  EXPECT_EQ(markers_in_mine(), 0);
  // The slot is typed into again.
  marker_input_begin();
  EXPECT_EQ(Marker_input_index, 0);
  marker_input_key(KEY_ENTER);
  marker_input_begin();
  marker_input_key(KEY_ENTER);
  marker_input_begin();
  EXPECT_EQ(Marker_input_index, 2);
}

}  // namespace
