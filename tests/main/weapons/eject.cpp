// Weapon drops: what the drop keys throw out, what they keep, what they
// refuse, and nothing said or taken when the powerup cannot be made.
#include "main/weapons/eject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/assets/text.h"
#include "main/weapons/omega.h"
#include "main/weapons/select.h"
#include "pickup_fixture.h"

namespace {

using pickup::Pickup;

// Each test sets up player 0's weapon bits, ammunition and selected slot, calls primary_drop or
// secondary_drop, then reads the result from the object table and the recorded messages and
// sounds.
class Eject : public Pickup {
 protected:
  void SetUp() override {
    Pickup::SetUp();
    corridor(4);
    Local_player_object->size = 5 * F1_0;
    // The ship faces +z, so it is drifting backward at 10.0. A throw that forgot to add the ship's
    // own speed would come out about 10.0 too fast.
    Local_player_object->mtype.phys_info.velocity = {0, 0, -10 * F1_0};
    Primary_weapon_selected = 0;
    Secondary_weapon_selected = 0;
  }
  // The selected slots are globals that outlive the fixture, so they go back to 0 before the base
  // class takes the rest down.
  void TearDown() override {
    Primary_weapon_selected = 0;
    Secondary_weapon_selected = 0;
    Pickup::TearDown();
  }
  static player& me() { return Player_records[0]; }
  static std::string dropped(int text) { return std::string(Game_text[text]) + " dropped!"; }
  // The powerups lying in the mine.
  static std::vector<int> powerups() { return all(OBJECT_TYPE_POWERUP); }
  // Fills every free object slot; returns them for freeing.
  static std::vector<int> fill_table() {
    // Creation is repeated until object_create answers -1, which is the sign that no slot is left.
    // The caller has to hand the list to free_all before it expects a new object to be made.
    std::vector<int> taken;
    const vector pos = centre(3);
    for (;;) {
      const int n = object_create(OBJECT_TYPE_PROP, 0, 3, &pos, nullptr, F1_0, CONTROL_TYPE_NONE,
                                  MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
      if (n == -1) return taken;
      taken.push_back(n);
    }
  }
  static void free_all(const std::vector<int>& v) {
    for (int n : v) object_delete(n);
  }
};

TEST_F(Eject, APowerupIsThrownOutAheadWithTheShipsSpeedAndAShortDelay) {
  const object* ship = Local_player_object;
  for (int id : {POWERUP_ENERGY, POWERUP_SHIELD_BOOST, POWERUP_MISSILE_1, POWERUP_MISSILE_4,
                 POWERUP_VULCAN, POWERUP_LASER, POWERUP_KEY_RED}) {
    // The last argument seeds the throw. Holding it at 1234 keeps the random speed and lifetime
    // the same on every run, so the range checks below cannot fail by chance.
    const int n = powerup_eject(Local_player_object, id, 1234);
    ASSERT_NE(n, -1) << id;
    const object& o = Object_table[n];
    EXPECT_EQ(o.type, OBJECT_TYPE_POWERUP);
    EXPECT_EQ(o.id, id);
    EXPECT_EQ(o.segnum, ship->segnum);
    // The powerup starts one ship radius ahead of the centre, here 5.0 further along z, and in the
    // ship's own segment.
    EXPECT_EQ(o.pos.z, ship->pos.z + ship->size);  // the ship faces +z
    EXPECT_EQ(o.size, Powerup_info[id].size);
    EXPECT_EQ(o.control_type, CONTROL_TYPE_POWERUP);
    EXPECT_EQ(o.movement_type, MOVEMENT_TYPE_PHYSICS);
    EXPECT_EQ(o.mtype.phys_info.flags, PHYSICS_FLAG_BOUNCE);
    EXPECT_EQ(o.mtype.phys_info.drag, 0x200);
    EXPECT_EQ(o.mtype.phys_info.mass, F1_0);
    // The ship's -10.0 plus 20.0 ahead, within 10.0 either way.
    EXPECT_NEAR(f2fl(o.mtype.phys_info.velocity.z), 10.0, 10.0);
    EXPECT_LE(std::abs(o.mtype.phys_info.velocity.x), 10 * F1_0);
    // A sideways speed of exactly 0 would pass the bound above, so this shows that the scatter is
    // really applied.
    EXPECT_NE(o.mtype.phys_info.velocity.x, 0);
    EXPECT_EQ(o.rtype.vclip_info.clip_num, Powerup_info[id].vclip);
    EXPECT_EQ(o.rtype.vclip_info.frametime, Video_clips[Powerup_info[id].vclip].frame_time);
    EXPECT_TRUE(o.ctype.powerup_info.flags & POWERUP_FLAG_PLAYER_DROPPED);
    // Only energy, shields and the two concussion packs run out of time. The guns and the key in
    // the list must stay until someone takes them.
    const bool expires = id == POWERUP_ENERGY || id == POWERUP_SHIELD_BOOST ||
                         id == POWERUP_MISSILE_1 || id == POWERUP_MISSILE_4;
    if (expires) {
      EXPECT_GE(o.lifeleft, 192 * F1_0);
      EXPECT_LE(o.lifeleft, 224 * F1_0);
    } else {
      EXPECT_EQ(o.lifeleft, OBJECT_LIFE_IMMORTAL);
    }
  }
  // The same seed throws the same way.
  const object& a = Object_table[powerup_eject(Local_player_object, POWERUP_SHIELD_BOOST, 77)];
  // Both powerups stay in the table and no frame is run, so a keeps its full lifetime for the
  // multiplayer comparison below.
  const object& b = Object_table[powerup_eject(Local_player_object, POWERUP_SHIELD_BOOST, 77)];
  EXPECT_EQ(a.mtype.phys_info.velocity.x, b.mtype.phys_info.velocity.x);
  EXPECT_EQ(a.lifeleft, b.lifeleft);
  // In multiplayer keys lie still and boosts last half as long.
  Game_mode_flags = GAME_MODE_COOP | 0x04;
  // A z speed of 0 means that not even the ship's -10.0 is handed on to the key.
  const object& key = Object_table[powerup_eject(Local_player_object, POWERUP_KEY_BLUE, 5)];
  EXPECT_EQ(key.mtype.phys_info.velocity.z, 0);
  const object& shield = Object_table[powerup_eject(Local_player_object, POWERUP_SHIELD_BOOST, 77)];
  // Seed 77 draws the same lifetime as it did for a, so the half can be compared exactly rather
  // than as a range of 96 to 112 seconds.
  EXPECT_EQ(shield.lifeleft, a.lifeleft / 2);
  Game_mode_flags = 0;
  // An id past the table makes nothing.
  EXPECT_EQ(powerup_eject(Local_player_object, Num_powerup_types, 1), -1);
  EXPECT_EQ(powerup_eject(Local_player_object, -1, 1), -1);
}

TEST_F(Eject, TheVulcanGoesWithItsRoundsOrHalfWhenTheRailShares) {
  // Bit 0 is the laser. Owning both the vulcan and the rail matters here because they draw on one
  // count, kept under the vulcan's slot: of 1000 rounds, 500 go with the gun and 500 stay for the
  // rail.
  me().primary_weapon_flags = 1 | 1 << PRIMARY_SLOT_VULCAN | 1 << PRIMARY_SLOT_RAIL;
  me().primary_ammo[PRIMARY_SLOT_VULCAN] = 1000;
  Primary_weapon_selected = PRIMARY_SLOT_VULCAN;
  primary_drop();
  ASSERT_EQ(powerups().size(), 1u);
  const object& gun = Object_table[powerups()[0]];
  EXPECT_EQ(gun.id, POWERUP_VULCAN);
  EXPECT_EQ(gun.ctype.powerup_info.count, 500);
  EXPECT_EQ(me().primary_ammo[PRIMARY_SLOT_VULCAN], 500);
  EXPECT_EQ(me().primary_weapon_flags, 1 | 1 << PRIMARY_SLOT_RAIL);
  // The drop is said first; the next weapon's selection follows.
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().front(), dropped(TXT_LASER_CANNON + 1));
  ASSERT_FALSE(sounds().empty());
  EXPECT_EQ(sounds().front(), SOUND_WEAPON_DROPPED);
  // The rail alone takes all of them (an odd count too).
  me().primary_ammo[PRIMARY_SLOT_VULCAN] = 501;
  // Dropping the vulcan has already moved the selection, so the rail is chosen by hand. The first
  // gun still lies in the mine, which is why the new one is read from index 1.
  Primary_weapon_selected = PRIMARY_SLOT_RAIL;
  primary_drop();
  const object& rail = Object_table[powerups()[1]];
  EXPECT_EQ(rail.id, POWERUP_GAUSS);
  // The odd count tells the two rules apart: sharing would give 250 or 251, while the last gun to
  // use the rounds takes all 501.
  EXPECT_EQ(rail.ctype.powerup_info.count, 501);
  EXPECT_EQ(me().primary_ammo[PRIMARY_SLOT_VULCAN], 0);
  EXPECT_EQ(me().primary_weapon_flags, 1);
}

TEST_F(Eject, TheOmegaTakesItsChargeAndTheLaserStays) {
  // SetUp left slot 0 selected, so this first call asks for the laser and must be refused with one
  // message, no sound and no powerup.
  primary_drop();
  EXPECT_EQ(messages(), std::vector<std::string>{"You cannot drop your base weapon!"});
  EXPECT_TRUE(sounds().empty());
  EXPECT_TRUE(powerups().empty());
  me().primary_weapon_flags = 1 | 1 << PRIMARY_SLOT_OMEGA;
  // The powerup's count carries the charge as a fixed-point number. A third of full is 21845,
  // which could not be mistaken for a full or an empty charge.
  Omega_charge_level = F1_0 / 3;
  Primary_weapon_selected = PRIMARY_SLOT_OMEGA;
  primary_drop();
  ASSERT_EQ(powerups().size(), 1u);
  EXPECT_EQ(Object_table[powerups()[0]].id, POWERUP_OMEGA);
  EXPECT_EQ(Object_table[powerups()[0]].ctype.powerup_info.count, F1_0 / 3);
  EXPECT_EQ(me().primary_weapon_flags, 1);
  // The laser, the one weapon left, is selected after it.
  EXPECT_EQ(Primary_weapon_selected, PRIMARY_SLOT_LASER);
}

TEST_F(Eject, MinePacksGoByFourAndTheLastMissileClearsTheSlot) {
  // Slots 2 and 7 are dropped four at a time and refused below that, so 5 leaves 1 and 4 leaves 0.
  // Slots 0 and 1 go singly, so 6 leaves 5. An empty slot gets its own message, and a refusal
  // leaves the count alone.
  const struct {
    int slot, ammo;
    const char* message;  // null: dropped
    int left;
  } cases[] = {
      {0, 0, "No secondary weapon to drop!", 0},
      {2, 3, "You need at least 4 to drop!", 3},
      {7, 3, "You need at least 4 to drop!", 3},
      {2, 5, nullptr, 1},
      {7, 4, nullptr, 0},
      {0, 1, nullptr, 0},
      {1, 6, nullptr, 5},
  };
  for (const auto& c : cases) {
    // Feedback and powerups from the case before are removed, so the counts below belong to this
    // case alone.
    clear_feedback();
    for (int n : powerups()) object_delete(n);
    Secondary_weapon_selected = static_cast<uint8_t>(c.slot);
    me().secondary_ammo[c.slot] = static_cast<uint16_t>(c.ammo);
    me().secondary_weapon_flags = static_cast<uint16_t>(c.ammo ? 1 << c.slot : 0);
    secondary_drop();
    EXPECT_EQ(me().secondary_ammo[c.slot], c.left) << c.slot << " " << c.ammo;
    if (c.message) {
      EXPECT_EQ(messages(), std::vector<std::string>{c.message});
      EXPECT_TRUE(sounds().empty());
      EXPECT_TRUE(powerups().empty());
      continue;
    }
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().front(), dropped(TXT_CONCUSSION_MISSILE + c.slot));
    ASSERT_FALSE(sounds().empty());
    EXPECT_EQ(sounds().front(), SOUND_WEAPON_DROPPED);
    ASSERT_EQ(powerups().size(), 1u);
    EXPECT_EQ(Object_table[powerups()[0]].id, Secondary_slot_powerup_id[c.slot]);
    // The owned bit follows the count, not the pack size: with 5 mines the one left over keeps its
    // bit, although it is too few to drop again.
    EXPECT_EQ((me().secondary_weapon_flags >> c.slot) & 1, c.left > 0 ? 1 : 0);
  }
  // Dropping the last of one kind selects the next kind on board.
  for (int n : powerups()) object_delete(n);
  me().secondary_ammo[0] = 1;
  me().secondary_ammo[1] = 3;
  me().secondary_weapon_flags = 1 << 0 | 1 << 1;
  Secondary_weapon_selected = 0;
  secondary_drop();
  EXPECT_EQ(Secondary_weapon_selected, 1);
}

TEST_F(Eject, AFullObjectTableDropsNothingAndSaysNothing) {
  // The table is filled before either drop, so both have to notice the failed creation before they
  // touch flags, ammunition, messages or sounds.
  const std::vector<int> filler = fill_table();
  ASSERT_FALSE(filler.empty());
  me().primary_weapon_flags = 1 | 1 << PRIMARY_SLOT_VULCAN;
  me().primary_ammo[PRIMARY_SLOT_VULCAN] = 800;
  Primary_weapon_selected = PRIMARY_SLOT_VULCAN;
  primary_drop();
  me().secondary_ammo[0] = 3;
  me().secondary_weapon_flags = 1;
  secondary_drop();
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(me().primary_weapon_flags, 1 | 1 << PRIMARY_SLOT_VULCAN);
  EXPECT_EQ(me().primary_ammo[PRIMARY_SLOT_VULCAN], 800);
  EXPECT_EQ(me().secondary_ammo[0], 3);
  free_all(filler);
  // With room again the drop goes.
  secondary_drop();
  EXPECT_EQ(me().secondary_ammo[0], 2);
  // The sounds are not cleared after the failed attempts, so a single entry also confirms that
  // those made none.
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_WEAPON_DROPPED});
}

}  // namespace
