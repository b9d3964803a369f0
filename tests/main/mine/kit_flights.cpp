// Ten thousand flights of the ship with random controls through the kit's
// levels: after every frame the ship's segment holds its position, the
// segments it passed follow each other through sides it may fly through
// (or across an edge of such sides), and the
// straight line of its frame, followed through the double-precision model
// of the mine, crosses no side it may not pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fvi_reference.h"
#include "kit_fixture.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/text.h"
#include "main/game/controls.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/objpass.h"
#include "main/mine/physics.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/weapons/collide.h"
#include "support/args.h"
#include "support/cfile.h"

namespace {

class KitFlights : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kitfix::start_asset_store();
    game_text_load();
  }
  static void TearDownTestSuite() {
    game_text_free();
    piggy_shutdown();
  }
};

// The sides' pass flags when a frame starts: the ship's own frame may
// close a door behind it (a trigger) after it flew through.
int Pass_flags[MAX_SEGMENTS][MAX_SIDES_PER_SEGMENT];

void take_pass_flags() {
  for (int s = 0; s <= Highest_segment_index; s++)
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
      Pass_flags[s][k] = side_pass_flags(&Segment_table[s], k);
}

// Whether a or b has a side leading to the other that could be flown
// through.
bool flyable_between(int a, int b) {
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    if (Segment_table[a].children[k] == b && (Pass_flags[a][k] & PASS_FLAG_FLY)) return true;
    if (Segment_table[b].children[k] == a && (Pass_flags[b][k] & PASS_FLAG_FLY)) return true;
  }
  return false;
}

fix random_duration(std::mt19937& rng, fix frame) {
  switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0: return 0;
    case 1: return frame;
    case 2: return -frame;
    default: return static_cast<fix>(std::uniform_real_distribution<double>(-1, 1)(rng) * frame);
  }
}

// A line through the edge of four segments passes from one to the one
// diagonally across: both through a neighbour they share.
bool flyable_across_edge(int a, int b) {
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    const int c = Segment_table[a].children[k];
    if (c >= 0 && flyable_between(a, c) && flyable_between(c, b)) return true;
  }
  return false;
}

TEST_F(KitFlights, RandomFlightsStayInTheMineAndPassNoClosedSide) {
  const fix frame_times[] = {F1_0 / 150, F1_0 / 60, F1_0 / 30, F1_0 / 12, F1_0 / 5};
  std::mt19937 rng(2017);
  int flights = 0, crossings = 0, wall_contacts = 0;
  fviref::Pass_flags_snapshot = Pass_flags;
  for (const char* name : kitfix::Kit_levels) {
    SCOPED_TRACE(name);
    ASSERT_EQ(read_level_file(name), LEVEL_READ_OK);
    // No mission is loaded: the exits, secret ones too, lead nowhere.
    Current_level = 0;
    for (int t = 0; t < Num_triggers; t++)
      if (Trigger_table[t].type == TRIGGER_TYPE_SECRET_EXIT)
        Trigger_table[t].type = TRIGGER_TYPE_EXIT;
    collision_table_init();
    Player_num = 0;
    object* ship = Local_player_object;
    Player_records[0].objnum = 0;
    // Lava and crashes do not end a flight.
    Player_records[0].flags = PLAYER_FLAG_INVULNERABLE | PLAYER_FLAG_AFTERBURNER;
    ship->control_type = CONTROL_TYPE_FLYING;
    // Flights start at the centres of segments the ship fits in.
    std::vector<int> roomy;
    for (int s = 0; s <= Highest_segment_index; s++) {
      const fviref::D3 c = fviref::segment_centre(s);
      double clear = 1e30;
      for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
        if (!(side_pass_flags(&Segment_table[s], k) & PASS_FLAG_FLY))
          for (const fviref::Face& face : fviref::side_faces(s, k))
            clear = std::min(clear, fviref::point_face_distance(face, c));
      if (clear > f2fl(ship->size)) roomy.push_back(s);
    }
    ASSERT_GT(roomy.size(), Highest_segment_index / 2u);
    std::uniform_int_distribution<size_t> pick(0, roomy.size() - 1);
    for (int f = 0; f < 2500; f++, flights++) {
      const int start = roomy[pick(rng)];
      vector centre;
      segment_center_point(&centre, &Segment_table[start]);
      object_relink(0, start);
      ship->pos = centre;
      const angles a = {static_cast<fixang>(rng()), static_cast<fixang>(rng()),
                        static_cast<fixang>(rng())};
      angles_to_matrix(&ship->orient, &a);
      player_object_reset_ship();
      ship->mtype.phys_info.flags |= PHYSICS_FLAG_LEVELLING;
      Player_records[0].energy = Player_records[0].shields = 100 * F1_0;
      Afterburner_fuel = F1_0;
      for (int step = 0; step < 25; step++) {
        Last_frame_time = frame_times[std::uniform_int_distribution<int>(0, 4)(rng)];
        GameTime += Last_frame_time;
        control_state& c = Current_controls;
        c = control_state{};
        c.forward_thrust_time = step % 4 ? Last_frame_time : random_duration(rng, Last_frame_time);
        c.sideways_thrust_time = random_duration(rng, Last_frame_time);
        c.vertical_thrust_time = random_duration(rng, Last_frame_time);
        c.pitch_time = random_duration(rng, Last_frame_time);
        c.heading_time = random_duration(rng, Last_frame_time);
        c.bank_time = random_duration(rng, Last_frame_time);
        c.afterburner_state = rng() % 3 == 0;

        const int prev_seg = ship->segnum;
        const vector prev_pos = ship->pos;
        Physics_segment_count = 0;
        walls_per_frame();
        take_pass_flags();
        object_do_frame(ship);

        SCOPED_TRACE(testing::Message() << "flight " << f << " frame " << step << " from segment "
                                        << prev_seg << " to " << ship->segnum);
        ASSERT_GE(ship->segnum, 0);
        segment_masks m;
        get_seg_masks(&m, &ship->pos, ship->segnum, 0);
        ASSERT_EQ(m.center_mask, 0) << "outside its segment";
        if (Physics_segment_count > 0) {
          ASSERT_EQ(Physics_segment_list[0], prev_seg);
          // A ship pushed back from a side it got through ends where it
          // started; it fires no trigger then.
          for (int i = 0; ship->segnum != prev_seg && i + 1 < Physics_segment_count; i++) {
            const int s0 = Physics_segment_list[i], s1 = Physics_segment_list[i + 1];
            ASSERT_TRUE(s0 == s1 || flyable_between(s0, s1) || flyable_across_edge(s0, s1))
                << s0 << " -> " << s1;
          }
          // A ship stopped (by the reactor it bumped) creeps away from the
          // centre of the reactor's segment, maybe into the next one.
          const int last = Physics_segment_list[Physics_segment_count - 1];
          const bool crept = Segment_extras[last].special == SEGMENT_SPECIAL_REACTOR &&
                             flyable_between(last, ship->segnum);
          ASSERT_TRUE(ship->segnum == prev_seg || ship->segnum == last || crept);
        } else {
          ASSERT_EQ(ship->segnum, prev_seg);
        }
        crossings += ship->segnum != prev_seg;
        const fviref::Hit h = fviref::ray(fviref::d3(prev_pos), fviref::d3(ship->pos), prev_seg);
        if (h.kind == fviref::REF_WALL) {
          // Ending on the side's plane, within the containment test's
          // tolerance, is no pass.
          double behind = 0;
          for (const fviref::Face& face : fviref::side_faces(h.seg, h.side))
            behind = std::min(behind, fviref::dot(face.normal, fviref::d3(ship->pos) - face.p[0]));
          wall_contacts += behind < -0.005;
          ASSERT_GT(behind, -0.005) << "crossed side " << h.side << " of segment " << h.seg
                                    << " (pass flags " << Pass_flags[h.seg][h.side] << ")";
        }
      }
    }
  }
  fviref::Pass_flags_snapshot = nullptr;
  EXPECT_EQ(flights, 10000);
  EXPECT_GT(crossings, 10000) << "the flights go places";
  EXPECT_EQ(wall_contacts, 0);
}

}  // namespace
