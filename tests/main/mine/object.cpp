// The object table: creation, deletion, the free list, the crowded-table
// cleanup, segment lists, attachments, markers and the saved-game record.
#include "main/mine/object.h"

#include <gtest/gtest.h>

#include <vector>

#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/mine/gameseg.h"
#include "main/weapons/collide.h"
#include "main/weapons/laser.h"
#include "mine_builder.h"
#include "object_fixture.h"

namespace {

using objfix::centre_of;

// Fixture for a four-segment corridor. SetUp ends with objects_init(), so each test starts with
// the ship alone in slot 0, and the inherited TearDown checks free list, counts and segment links
// afterwards. A test may therefore delete or move objects freely, but must leave the table
// consistent.
class Objects : public objfix::ObjectTableTest {
 protected:
  void SetUp() override {
    minebuild::corridor(4).install();
    // Model 1's radius of 3.0 is the size the ship is expected to have in slot 0, so the model
    // number and radius must be in place before objects_init() runs below.
    Player_ship->model_num = 1;
    Polygon_model_table[1].rad = i2f(3);
    Polygon_model_table[2].rad = i2f(5);
    Marker_model = 2;
    // The table is global and some tests set persistent or flags on single weapons; wiping it
    // keeps those settings out of the next test.
    for (weapon_info& w : Weapon_info) w = weapon_info{};
    Num_weapon_types = 40;
    Debris_object_limit = 15;
    Player_num = 0;
    // A clock that is not zero lets the creation_time checks tell a stamped field from one merely
    // left cleared.
    GameTime = i2f(7);
    objects_init();
  }
  // Creates an object of size 1.0 at the centre of segnum, so that the position and the segment
  // handed over agree. Returns the slot number, or -1 when object_create refuses.
  static int make(uint8_t type, int segnum = 0, uint8_t id = 0, uint8_t control = CONTROL_TYPE_NONE,
                  uint8_t render = RENDER_TYPE_NONE) {
    vector p = centre_of(segnum);
    return object_create(type, id, segnum, &p, nullptr, F1_0, control, MOVEMENT_TYPE_PHYSICS,
                         render);
  }
};

TEST_F(Objects, InitLeavesTheShipAloneInSegmentZero) {
  EXPECT_EQ(Objects_in_use, 1);
  EXPECT_EQ(Highest_object_index, 0);
  EXPECT_EQ(Object_table[0].type, OBJECT_TYPE_PLAYER);
  EXPECT_EQ(Object_table[0].signature, 0);
  EXPECT_EQ(Object_table[0].size, i2f(3));
  EXPECT_EQ(Object_table[0].control_type, CONTROL_TYPE_SLEW);
  EXPECT_EQ(Segment_table[0].objects, 0);
  EXPECT_EQ(Viewer_object, Local_player_object);
  // The collision pairs are filled and symmetric.
  EXPECT_EQ(Collision_pairs[OBJECT_TYPE_PLAYER][OBJECT_TYPE_ROBOT], 1);
  EXPECT_EQ(Collision_pairs[OBJECT_TYPE_DEBRIS][OBJECT_TYPE_WEAPON], 1);
  EXPECT_EQ(Collision_pairs[OBJECT_TYPE_DEBRIS][OBJECT_TYPE_ROBOT], 0);
  EXPECT_EQ(Collision_pairs[OBJECT_TYPE_FIREBALL][OBJECT_TYPE_PLAYER], 0);
  // A pair may be looked up with its types in either order, so both halves of the matrix must give
  // the same answer.
  for (int a = 0; a < MAX_OBJECT_TYPES; a++)
    for (int b = 0; b < MAX_OBJECT_TYPES; b++)
      ASSERT_EQ(Collision_pairs[a][b], Collision_pairs[b][a]);
}

TEST_F(Objects, FreeListHandsBackTheLastFreedFirstAndTheLowestAfterARebuild) {
  int a = make(OBJECT_TYPE_ROBOT), b = make(OBJECT_TYPE_ROBOT), c = make(OBJECT_TYPE_ROBOT);
  int d = make(OBJECT_TYPE_ROBOT);
  EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({1, 2, 3, 4}));
  // Signatures go up by one per creation: d was made three creations after a. They tell apart two
  // objects that used the same slot at different times.
  EXPECT_EQ(Object_table[d].signature, Object_table[a].signature + 3);
  // Freed slots come back like a stack. After 2 and then 1 are freed, the next creation gets 1,
  // and slot 2 stays free for the steps below.
  object_delete(b);
  object_delete(a);
  EXPECT_EQ(make(OBJECT_TYPE_ROBOT), a);
  // Freeing the highest walks down past the free slot 2 to 1... once 3 goes
  // too, the highest is 1.
  object_delete(d);
  EXPECT_EQ(Highest_object_index, 3);
  // Slots 0, 1 and 3 are in use here. Freeing 3 must not stop at 2, which is free already, so the
  // highest index drops by two.
  object_delete(c);
  EXPECT_EQ(Highest_object_index, 1);
  // After a rebuild the lowest free number comes first.
  make(OBJECT_TYPE_ROBOT);  // takes 3, the last freed
  // Slots 0, 1 and 3 are in use again, so the rebuilt list starts 2, 4, 5 and the two creations
  // below skip over 3.
  objects_rebuild_free_list();
  EXPECT_EQ(make(OBJECT_TYPE_ROBOT), 2);
  EXPECT_EQ(make(OBJECT_TYPE_ROBOT), 4);
}

TEST_F(Objects, CreationSetsTheRecordAndRefindsTheSegment) {
  Weapon_info[8].persistent = 1;
  // Given segment 0, placed at segment 2's centre: found there.
  int w = make(OBJECT_TYPE_WEAPON, 0, 8, CONTROL_TYPE_WEAPON, RENDER_TYPE_MODEL);
  vector p = centre_of(2);
  // Puts the weapon out of step on purpose: it is listed in segment 0 while its position is in
  // segment 2. The object_update_segment() call further down brings the two together again.
  object_relink(w, 0);
  Object_table[w].pos = p;
  int moved = object_create(OBJECT_TYPE_WEAPON, 3, 0, &p, nullptr, F1_0, CONTROL_TYPE_WEAPON,
                            MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
  EXPECT_EQ(Object_table[moved].segnum, 2);
  // Weapon 3 keeps the cleared persistent value from SetUp, while weapon 8 had it set before its
  // creation. The physics flag thus follows the weapon's own table entry, not the object type.
  EXPECT_EQ(Object_table[moved].mtype.phys_info.flags & PHYSICS_FLAG_PERSISTENT, 0);
  object_update_segment(&Object_table[w]);

  const object& o = Object_table[w];
  EXPECT_EQ(o.mtype.phys_info.flags & PHYSICS_FLAG_PERSISTENT, PHYSICS_FLAG_PERSISTENT);
  EXPECT_EQ(o.ctype.laser_info.multiplier, F1_0);
  EXPECT_EQ(o.ctype.laser_info.last_hitobj, -1);
  EXPECT_EQ(o.ctype.laser_info.creation_time, i2f(7));
  EXPECT_EQ(o.rtype.pobj_info.tmap_override, -1);
  EXPECT_EQ(o.shields, i2f(20));
  EXPECT_EQ(o.contains_type, -1);
  EXPECT_EQ(o.lifeleft, OBJECT_LIFE_IMMORTAL);
  // make() passes no orientation, and a null one gives the identity matrix: right along x, up
  // along y, forward along z.
  EXPECT_EQ(o.orient.right.x, F1_0);
  EXPECT_EQ(o.orient.up.y, F1_0);
  EXPECT_EQ(o.orient.forward.z, F1_0);

  int pu = make(OBJECT_TYPE_POWERUP, 1, 2, CONTROL_TYPE_POWERUP, RENDER_TYPE_POWERUP);
  EXPECT_EQ(Object_table[pu].ctype.powerup_info.count, 1);
  EXPECT_EQ(Object_table[pu].ctype.powerup_info.creation_time, i2f(7));
  int fb = make(OBJECT_TYPE_FIREBALL, 1, 0, CONTROL_TYPE_EXPLOSION, RENDER_TYPE_FIREBALL);
  EXPECT_EQ(Object_table[fb].ctype.expl_info.attach_parent, -1);
  EXPECT_EQ(Object_table[fb].ctype.expl_info.next_attach, -1);

  // Outside the mine, or in no segment of it: refused.
  vector out = {i2f(500), 0, 0};
  // The two refusals have different causes: the first position lies outside the mine, the second
  // is segment 2's centre but comes with segment number -1. Neither may use up a slot, hence the
  // count taken beforehand.
  int in_use = Objects_in_use;
  EXPECT_EQ(object_create(OBJECT_TYPE_ROBOT, 0, 0, &out, nullptr, F1_0, 0, 0, 0), -1);
  EXPECT_EQ(object_create(OBJECT_TYPE_ROBOT, 0, -1, &p, nullptr, F1_0, 0, 0, 0), -1);
  EXPECT_EQ(Objects_in_use, in_use);
}

TEST_F(Objects, DebrisStopsAtTheDetailLimit) {
  Debris_object_limit = 2;
  EXPECT_NE(make(OBJECT_TYPE_DEBRIS), -1);
  int second = make(OBJECT_TYPE_DEBRIS);
  EXPECT_NE(second, -1);
  EXPECT_EQ(make(OBJECT_TYPE_DEBRIS), -1);
  // The limit applies to debris alive now, not to debris ever made: deleting one takes the count
  // from 2 to 1, and the next creation is accepted again.
  object_delete(second);
  EXPECT_EQ(Debris_object_count, 1);
  EXPECT_NE(make(OBJECT_TYPE_DEBRIS), -1);
}

TEST_F(Objects, ACrowdedTableFlagsItsVictimsInOrderAndRefusesTheLastSlot) {
  Debris_object_limit = 100;
  // With the ship in slot 0 this fills slots 0 to 339, or 340 objects. Robots are not candidates
  // for the cleanup, so only the tail added below can be flagged.
  for (int i = 1; i <= 339; i++) ASSERT_EQ(make(OBJECT_TYPE_ROBOT, i % 4), i);
  struct {
    uint8_t type, id;
    int16_t deletes;
  } tail[] = {
      {OBJECT_TYPE_WEAPON, 0, 0},    {OBJECT_TYPE_WEAPON, 9, 0}, {OBJECT_TYPE_FIREBALL, 0, 5},
      {OBJECT_TYPE_FIREBALL, 0, -1}, {OBJECT_TYPE_DEBRIS, 0, 0}, {OBJECT_TYPE_WEAPON, 3, 0},
      {OBJECT_TYPE_DEBRIS, 0, 0},    {OBJECT_TYPE_WEAPON, 9, 0},
  };
  for (auto& t : tail) {
    int n = make(t.type, 1, t.id, t.type == OBJECT_TYPE_FIREBALL ? CONTROL_TYPE_EXPLOSION : 0);
    // For the fireballs this value decides: the one in slot 342 still has object 5 to delete and
    // must be spared, while the one in 343 has -1 and may go.
    Object_table[n].ctype.expl_info.delete_objnum = t.deletes;
  }
  ASSERT_EQ(Objects_in_use, 348);
  // The next creation asks to come down to 340: 8 to free among the 8
  // candidates 340..347, each pass looking at fewer of them.
  int n = make(OBJECT_TYPE_ROBOT);
  // Flagging does not free a slot by itself; the victims stay in the table until they are deleted.
  // The new robot therefore takes slot 348 and not one of theirs.
  EXPECT_EQ(n, 348);
  std::vector<int> flagged;
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].flags & OBJECT_FLAG_SHOULD_DIE) flagged.push_back(i);
  // Eight were asked for but five are flagged: both debris (344, 346), the fireball with nothing
  // to delete (343), the first weapon 9 (341) and weapon 0 (340). Weapons 345 and 347 stand late
  // in the candidate list, beyond the reach of the shortened later passes.
  EXPECT_EQ(flagged, std::vector<int>({340, 341, 343, 344, 346}));
  EXPECT_NE(make(OBJECT_TYPE_ROBOT), -1);
  // 348 objects and the two robots made since give 350, the full table. From here on both
  // object_create and object_allocate_slot answer -1.
  EXPECT_EQ(Objects_in_use, MAX_OBJECTS);
  EXPECT_EQ(make(OBJECT_TYPE_ROBOT), -1);
  EXPECT_EQ(object_allocate_slot(), -1);
}

TEST_F(Objects, FreeSlotsReturnsTheCountAndWarnsWhenTooFewCanGo) {
  for (int i = 1; i <= 345; i++) make(OBJECT_TYPE_ROBOT);
  int w = make(OBJECT_TYPE_WEAPON, 2, 4);
  // 347 in use, keep 340: 7 asked, one candidate; once it is flagged
  // nothing is left open and the request is the answer.
  EXPECT_EQ(objects_free_slots(340), 7);
  EXPECT_TRUE(Object_table[w].flags & OBJECT_FLAG_SHOULD_DIE);
  // Fewer in use than asked to keep: nothing.
  EXPECT_EQ(objects_free_slots(349), 0);
}

TEST_F(Objects, DeletingAFreeOrStrangeSlotDoesNothing) {
  int a = make(OBJECT_TYPE_ROBOT);
  object_delete(a);
  int in_use = Objects_in_use;
  // A second delete of the same slot would enter it twice in the free list and later give one slot
  // to two objects. The values -1 and MAX_OBJECTS are the nearest ones outside the table.
  object_delete(a);
  object_delete(-1);
  object_delete(MAX_OBJECTS);
  EXPECT_EQ(Objects_in_use, in_use);
}

// Viewer_object is a plain pointer into the table. If it stayed on the deleted camera, the view
// would follow whatever object took that slot next.
TEST_F(Objects, DeletingTheViewerGivesTheViewBackToTheShip) {
  int cam = make(OBJECT_TYPE_CAMERA);
  Viewer_object = &Object_table[cam];
  object_delete(cam);
  EXPECT_EQ(Viewer_object, Local_player_object);
}

TEST_F(Objects, AttachmentChains) {
  int parent = make(OBJECT_TYPE_ROBOT);
  int e[3];
  for (int& x : e) {
    x = make(OBJECT_TYPE_FIREBALL, 0, 0, CONTROL_TYPE_EXPLOSION);
    object_attach(&Object_table[parent], &Object_table[x]);
  }
  // The last attached heads the list.
  auto chain = [&] {
    std::vector<int> out;
    // The limit of ten ends the walk if a broken link turns the chain into a loop, so that the
    // test fails instead of hanging.
    for (int n = Object_table[parent].attached_obj; n != -1 && out.size() < 10;
         n = Object_table[n].ctype.expl_info.next_attach)
      out.push_back(n);
    return out;
  };
  EXPECT_EQ(chain(), std::vector<int>({e[2], e[1], e[0]}));
  EXPECT_EQ(Object_table[e[1]].ctype.expl_info.attach_parent, parent);
  // Deleting the middle one takes it out of the list.
  object_delete(e[1]);
  // Both directions must be mended: e[2]'s next link now leads to e[0], and e[0]'s previous link,
  // checked below, leads back to e[2].
  EXPECT_EQ(chain(), std::vector<int>({e[2], e[0]}));
  EXPECT_EQ(Object_table[e[0]].ctype.expl_info.prev_attach, e[2]);
  // Deleting the parent detaches the rest.
  object_delete(parent);
  // The children must not keep links into a chain whose head is gone, since the parent's slot can
  // be given to an unrelated object.
  for (int x : {e[0], e[2]}) {
    EXPECT_FALSE(Object_table[x].flags & OBJECT_FLAG_ATTACHED);
    EXPECT_EQ(Object_table[x].ctype.expl_info.next_attach, -1);
    EXPECT_EQ(Object_table[x].ctype.expl_info.prev_attach, -1);
  }
}

TEST_F(Objects, AGuidedMissileIsLetGoOnlyByTheSamePlayerObject) {
  // Player 2's ship, and a missile of it; then a missile whose parent slot
  // now holds another object, and one whose parent is a robot.
  int ship = make(OBJECT_TYPE_PLAYER, 1, 2);
  // Makes a guided missile with the given parent and registers it as player 2's. Each call sets
  // the pointer anew, so every case below starts from a registered missile.
  auto missile = [&](int parent, int32_t signature) {
    int m = make(OBJECT_TYPE_WEAPON, 1, WEAPON_ID_GUIDED_MISSILE, CONTROL_TYPE_WEAPON);
    Object_table[m].ctype.laser_info.parent_num = static_cast<int16_t>(parent);
    Object_table[m].ctype.laser_info.parent_signature = signature;
    Guided_missile_objects[2] = &Object_table[m];
    return m;
  };
  object_delete(missile(ship, Object_table[ship].signature));
  EXPECT_EQ(Guided_missile_objects[2], nullptr);

  // The slot number still matches, but the signature does not, as happens when the parent died and
  // its slot was used again. The pointer is then left alone.
  int stale = missile(ship, Object_table[ship].signature + 100);
  object_delete(stale);
  EXPECT_NE(Guided_missile_objects[2], nullptr);

  // This robot has id 2 like the ship, and its signature is right. Only its type differs, which
  // shows that the parent must really be a player object.
  int robot = make(OBJECT_TYPE_ROBOT, 1, 2);
  object_delete(missile(robot, Object_table[robot].signature));
  EXPECT_NE(Guided_missile_objects[2], nullptr);

  // A parent number of -1 means there is no parent, and it must not be used as an index into the
  // table.
  object_delete(missile(-1, 0));
  EXPECT_NE(Guided_missile_objects[2], nullptr);
  // The earlier cases leave this global pointing at a freed slot, so it is cleared before other
  // tests can see it.
  Guided_missile_objects[2] = nullptr;
}

TEST_F(Objects, SegmentListsFollowMovesAndFixObjectSegs) {
  int a = make(OBJECT_TYPE_ROBOT, 1), b = make(OBJECT_TYPE_ROBOT, 1);
  // New objects go in at the head of the segment's list: b, made last, comes first and links to a.
  // When a moves to segment 3, b becomes the only entry and its next link is -1.
  EXPECT_EQ(Segment_table[1].objects, b);
  EXPECT_EQ(Object_table[b].next, a);
  Object_table[a].pos = centre_of(3);
  EXPECT_EQ(object_update_segment(&Object_table[a]), 1);
  EXPECT_EQ(Object_table[a].segnum, 3);
  EXPECT_EQ(Object_table[b].next, -1);
  // An object outside the mine goes to its segment's centre.
  Object_table[b].pos = {i2f(900), 0, 0};
  // The result is 0 because no segment contains the position. The object keeps segment number 1,
  // and that is what fix_object_segs() uses to bring it back.
  EXPECT_EQ(object_update_segment(&Object_table[b]), 0);
  fix_object_segs();
  EXPECT_EQ(Object_table[b].segnum, 1);
  vector c1 = centre_of(1);
  EXPECT_EQ(vec_distance(&Object_table[b].pos, &c1), 0);
}

TEST_F(Objects, ClearingTransientObjectsKeepsMinesUnlessAsked) {
  // Only weapon 20 carries the keep flag. Weapons 16 and 38 have no flags at all, so they survive
  // the first call by their ids and go when the argument is 1; weapon 20 survives both calls.
  Weapon_info[20].flags = WEAPON_FLAG_KEEP;
  int fireball = make(OBJECT_TYPE_FIREBALL), debris = make(OBJECT_TYPE_DEBRIS);
  int exploding = make(OBJECT_TYPE_ROBOT);
  Object_table[exploding].flags |= OBJECT_FLAG_EXPLODING;
  int robot = make(OBJECT_TYPE_ROBOT), laser = make(OBJECT_TYPE_WEAPON, 0, 2);
  int kept = make(OBJECT_TYPE_WEAPON, 0, 20), mine = make(OBJECT_TYPE_WEAPON, 0, 16);
  int smart_mine = make(OBJECT_TYPE_WEAPON, 0, 38);
  objects_clear_transient(0);
  // These slots are free as soon as the call returns, rather than flagged to die later. The
  // exploding robot is among them, while the ordinary robot stays.
  for (int n : {fireball, debris, exploding, laser})
    EXPECT_EQ(Object_table[n].type, OBJECT_TYPE_NONE) << n;
  for (int n : {robot, kept, mine, smart_mine})
    EXPECT_NE(Object_table[n].type, OBJECT_TYPE_NONE) << n;
  objects_clear_transient(1);
  EXPECT_EQ(Object_table[mine].type, OBJECT_TYPE_NONE);
  EXPECT_EQ(Object_table[smart_mine].type, OBJECT_TYPE_NONE);
  EXPECT_NE(Object_table[kept].type, OBJECT_TYPE_NONE);
}

TEST_F(Objects, AMarkerSpinsAboutItsUpVectorAndNeverExpires) {
  vector p = centre_of(2);
  // The rows are right, up and forward, so up points along x here. A spin axis fixed to the
  // world's y would fail the checks below.
  matrix m = {{0, F1_0, 0}, {F1_0, 0, 0}, {0, 0, -F1_0}};
  int n = marker_object_create(&p, 2, &m, 4);
  ASSERT_NE(n, -1);
  const object& o = Object_table[n];
  EXPECT_EQ(o.type, OBJECT_TYPE_MARKER);
  EXPECT_EQ(o.id, 4);
  // The size comes from the marker model's radius: SetUp makes Marker_model 2, and model 2 has
  // radius 5.0.
  EXPECT_EQ(o.size, i2f(5));
  EXPECT_EQ(o.movement_type, MOVEMENT_TYPE_NONE);
  EXPECT_EQ(o.rtype.pobj_info.model_num, 2);
  EXPECT_EQ(o.lifeleft, OBJECT_LIFE_MARKER);
  // The rate is half the up vector: (1, 0, 0) gives x = 0.5 and y = 0. It is stored even though
  // the movement type is none.
  EXPECT_EQ(o.mtype.spin_rate.spin_rate.x, F1_0 / 2);
  EXPECT_EQ(o.mtype.spin_rate.spin_rate.y, 0);
}

// ---- The saved-game record ----------------------------------------------

int32_t le32_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24);
}
// The cast to 16 bits restores the sign: the bytes F9 FF make 0xFFF9, which reads as -7.
int16_t le16_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

// Pins the saved layout byte by byte. The fields get values that differ from each other, so two
// that changed places would show up; moving a field or changing its width breaks the reading of
// existing saves.
TEST_F(Objects, TheSavedRecordHasItsFieldsAtTheirOffsets) {
  object o{};
  o.signature = 0x11223344;
  o.type = OBJECT_TYPE_WEAPON;
  o.id = 37;
  o.next = -1;
  o.prev = 12;
  o.control_type = CONTROL_TYPE_WEAPON;
  o.movement_type = MOVEMENT_TYPE_PHYSICS;
  o.render_type = RENDER_TYPE_MODEL;
  o.flags = OBJECT_FLAG_SILENT;
  o.segnum = 321;
  o.attached_obj = 9;
  o.pos = {1, 2, 3};
  o.orient.forward.z = 0x777;
  o.size = 0x5555;
  o.matcen_creator = -3;
  o.lifeleft = 0x123456;
  o.mtype.phys_info.velocity = {10, 20, 30};
  o.mtype.phys_info.flags = 0x2aa;
  o.mtype.phys_info.turnroll = -7;
  o.ctype.laser_info.parent_signature = 0x0badf00d;
  o.ctype.laser_info.multiplier = 0x18000;
  o.rtype.pobj_info.model_num = 14;
  o.rtype.pobj_info.anim_angles[9] = {1, 2, 3};
  o.rtype.pobj_info.tmap_override = 44;
  byte_writer w;
  object_save(&w, &o);
  const std::vector<uint8_t>& b = w.bytes;
  // Stops the test on a wrong length, because the reads below index the vector without a bounds
  // check.
  ASSERT_EQ(b.size(), 264u);
  EXPECT_EQ(le32_at(b, 0), 0x11223344);
  EXPECT_EQ(b[4], OBJECT_TYPE_WEAPON);
  EXPECT_EQ(b[5], 37);
  EXPECT_EQ(le16_at(b, 8), 12);
  EXPECT_EQ(b[12], RENDER_TYPE_MODEL);
  EXPECT_EQ(b[13], OBJECT_FLAG_SILENT);
  EXPECT_EQ(le16_at(b, 14), 321);
  EXPECT_EQ(le16_at(b, 16), 9);
  // The position starts at 18, right after the attachment at 16, so z is at 18 + 8 = 26. The nine
  // orientation values start at 30, which puts the last one, forward.z, at 30 + 32 = 62.
  EXPECT_EQ(le32_at(b, 26), 3);
  EXPECT_EQ(le32_at(b, 62), 0x777);
  EXPECT_EQ(le32_at(b, 66), 0x5555);
  EXPECT_EQ(static_cast<int8_t>(b[89]), -3);
  EXPECT_EQ(le32_at(b, 90), 0x123456);
  EXPECT_EQ(le32_at(b, 98), 20);
  EXPECT_EQ(le16_at(b, 154), -7);
  EXPECT_EQ(le16_at(b, 156), 0x2aa);
  EXPECT_EQ(le32_at(b, 162), 0x0badf00d);
  EXPECT_EQ(le32_at(b, 174), 0x18000);
  EXPECT_EQ(le32_at(b, 188), 14);
  // The angles follow the model number at 192, six bytes for each of the ten sets. Set 9 starts at
  // 192 + 54 = 246, and its third angle is at 250.
  EXPECT_EQ(le16_at(b, 250), 3);
  EXPECT_EQ(le32_at(b, 256), 44);
}

TEST_F(Objects, EveryKindOfRecordComesBackAsItWasSaved) {
  std::vector<object> kinds;
  object robot{};
  robot.type = OBJECT_TYPE_ROBOT;
  robot.control_type = CONTROL_TYPE_AI;
  robot.render_type = RENDER_TYPE_MODEL;
  robot.ctype.ai_info.behavior = 0x81;
  robot.ctype.ai_info.flags[10] = -5;
  robot.ctype.ai_info.path_index = 7;
  robot.ctype.ai_info.threat_signature = 99;
  robot.ctype.ai_info.dying_start_time = 0x10000;
  robot.rtype.pobj_info.subobj_flags = 6;
  kinds.push_back(robot);
  object fireball{};
  fireball.type = OBJECT_TYPE_FIREBALL;
  fireball.control_type = CONTROL_TYPE_EXPLOSION;
  fireball.render_type = RENDER_TYPE_FIREBALL;
  fireball.ctype.expl_info = {1, 2, 3, 4, 5, 6};
  fireball.rtype.vclip_info = {8, 0x4000, 3};
  kinds.push_back(fireball);
  object powerup{};
  powerup.type = OBJECT_TYPE_POWERUP;
  powerup.control_type = CONTROL_TYPE_POWERUP;
  powerup.render_type = RENDER_TYPE_POWERUP;
  powerup.ctype.powerup_info = {3, 0x20000, 1};
  kinds.push_back(powerup);
  object light{};
  light.type = OBJECT_TYPE_LIGHT;
  light.control_type = CONTROL_TYPE_LIGHT;
  light.ctype.light_info.intensity = i2f(8);
  kinds.push_back(light);
  vector p = centre_of(1);
  kinds.push_back(Object_table[marker_object_create(&p, 1, nullptr, 1)]);
  byte_writer w;
  // The records are written back to back into one stream. If restoring one kind read a byte too
  // many or too few, the following records would be shifted and the final check for zero bytes
  // left would fail.
  for (const object& o : kinds) object_save(&w, &o);
  byte_reader r = byte_reader_over(w.bytes);
  for (const object& o : kinds) {
    object back;
    object_restore(&r, &back);
    // Saving the restored object again and comparing bytes checks the stored fields alone,
    // whichever variant of the record the object's types select.
    byte_writer again;
    object_save(&again, &back);
    byte_writer first;
    object_save(&first, &o);
    EXPECT_EQ(again.bytes, first.bytes) << int{o.type};
  }
  EXPECT_TRUE(byte_reader_ok(&r));
  EXPECT_EQ(byte_reader_left(&r), 0u);
  object cut;
  // A hundred bytes are less than one 264-byte record, so the read runs out partway. The failure
  // shows in the reader's state, which a caller has to check after restoring.
  byte_reader short_read = byte_reader_over(w.bytes.data(), 100);
  object_restore(&short_read, &cut);
  EXPECT_FALSE(byte_reader_ok(&short_read));
}

}  // namespace
