// Weapon wall hits: what each kind of weapon does on plain walls, lava,
// water and force fields, and breakable overlays blown up only at their
// opaque pixels, in every orientation and with texture coordinates of any
// sign, with and without an effect clip.
#include "main/weapons/wallhit.h"

#include <gtest/gtest.h>

#include "main/assets/gamedata.h"
#include "main/mine/trigger.h"
#include "main/weapons/laser.h"
#include "scenario.h"

namespace {

using scenario::Scenario;

// The middle of corridor(4), whose cubes are 0 to 3: the ship starts in segment 0, so it is never
// in the segment whose wall is hit.
constexpr int SEG = 1;
constexpr int SIDE = 0;  // the -x wall, the plane x = 0

// Indices into Texture_info in the kit's data. As an overlay, a number must fit in the low 14
// bits, since the top two hold the orientation.
constexpr int TEXTURE_PLAIN = 0;
constexpr int TEXTURE_FORCE_FIELD = 38;
constexpr int TEXTURE_LAVA = 39;
constexpr int TEXTURE_WATER = 40;
constexpr int TEXTURE_SCREEN = 41;  // breaks through an effect clip
constexpr int TEXTURE_GLASS = 43;
constexpr int TEXTURE_LAMP = 11;  // a strip lamp, see-through around it

// Fires single hits at one wall of a corridor. SetUp builds the mine anew for each test, but the
// game data is loaded once per program, so the effect clips that a hit changes are saved and put
// back here.
class WallHits : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    corridor(4);
    Viewer_object = Local_player_object;
    // Taken before any test body runs. Without the copy, a clip left playing or edited by one test
    // would still be so in the next.
    saved_effects.assign(Effect_clips, Effect_clips + Num_effects);
  }
  void TearDown() override {
    std::copy(saved_effects.begin(), saved_effects.end(), Effect_clips);
    Scenario::TearDown();
  }
  // A reference into the live mine: what a test assigns here is what the next hit reads.
  static side& wall_side() { return Segment_table[SEG].sides[SIDE]; }
  // The point of the wall at texture coordinates (u, v) of its corners.
  static vector point_at(double u, double v) {
    int16_t vn[4];
    side_vertex_numbers(vn, SEG, SIDE);
    // Bilinear weights for corners taken in the order (0,0), (1,0), (1,1), (0,1); they add up to
    // 1. For (0.5, 0.16) they are 0.42, 0.42, 0.08 and 0.08. Only vertices are read, so shifting
    // the corners' u and v does not move the point.
    const double w[4] = {(1 - u) * (1 - v), u * (1 - v), u * v, (1 - u) * v};
    double x = 0, y = 0, z = 0;
    for (int k = 0; k < 4; k++) {
      const vector& p = Mine_vertices[vn[k]];
      x += w[k] * p.x, y += w[k] * p.y, z += w[k] * p.z;
    }
    return {static_cast<fix>(x), static_cast<fix>(y), static_cast<fix>(z)};
  }
  // A weapon just in front of the wall flying into it.
  static object* incoming(int id, const vector& at, int parent = 0) {
    vector p = at;
    // Half a unit into the corridor: the wall is the plane x = 0 and the velocity below points
    // towards -x.
    p.x += F1_0 / 2;
    object* w = weapon(id, SEG, p, parent);
    // weapon() sets mass, lifetime and parent only; strength, speed and the flare's stick flag
    // have to be added here, or a flare would have nothing to make it stick.
    w->shields = Weapon_info[id].strength[scenario::SKILL];
    w->mtype.phys_info.velocity = {-50 * F1_0, 0, 0};
    if (id == WEAPON_ID_FLARE) w->mtype.phys_info.flags |= PHYSICS_FLAG_STICK;
    return w;
  }
  std::vector<effect_clip> saved_effects;
};

TEST_F(WallHits, WhichPixelOfAnOverlayAHitFalls) {
  // With U = u * w and V = v * h, orientations 0 to 3 give (row, column) as (V, U), (U, w-1-V),
  // (h-1-V, w-1-U) and (h-1-U, V), each wrapped into the bitmap. Third row: U 16, V 32 give 63-32
  // = 31 and 63-16 = 47. A turned bitmap that is not square needs the wrap: 64 by 32 at u 0.75 has
  // U 48, which is row 16.
  struct row {
    double u, v;
    int w, h, orientation, row, column;
  } rows[] = {
      {0.25, 0.5, 64, 64, 0, 32, 16},  {0.25, 0.5, 64, 64, 1, 16, 31},
      {0.25, 0.5, 64, 64, 2, 31, 47},  {0.25, 0.5, 64, 64, 3, 47, 32},
      {-0.25, 0.5, 64, 64, 0, 32, 48}, {-0.25, -0.75, 64, 64, 2, 47, 15},
      {3.25, 2.5, 64, 64, 0, 32, 16},  {-7.25, 0.5, 64, 64, 3, 15, 32},
      {0.5, 0.25, 64, 32, 0, 8, 32},   {0.75, 0.5, 64, 32, 1, 16, 47},
      {0.75, 0.5, 64, 32, 3, 15, 16},  {0.5, 0.75, 32, 64, 2, 15, 15},
      {0.5, 0.75, 32, 64, 1, 16, 15},  {0.5, 0.75, 32, 64, 3, 47, 16},
  };
  for (const row& r : rows) {
    int got_row = -1, got_column = -1;
    // 65536 is 1.0 in fixed point. The -1 starting values cannot pass for a pixel, so an output
    // left unwritten shows up.
    overlay_pixel_at(static_cast<fix>(r.u * 65536), static_cast<fix>(r.v * 65536), r.w, r.h,
                     r.orientation, &got_row, &got_column);
    EXPECT_EQ(got_row, r.row) << r.u << " " << r.v << " orientation " << r.orientation;
    EXPECT_EQ(got_column, r.column) << r.u << " " << r.v << " orientation " << r.orientation;
  }
}

TEST_F(WallHits, AnOverlayBreaksOnlyWhereItIsOpaqueInEveryOrientation) {
  // (0.5, 0.16) lies above the horizontal lamp, inside it when turned by a
  // quarter; (0.05, 0.05) is clear and (0.5, 0.5) the lamp in every turn.
  struct row {
    double u, v;
    int orientation;
    bool breaks;
  } rows[] = {
      {0.5, 0.16, 0, false},  {0.5, 0.16, 1, true},   {0.5, 0.16, 2, false},
      {0.5, 0.16, 3, true},   {0.05, 0.05, 0, false}, {0.05, 0.05, 1, false},
      {0.05, 0.05, 2, false}, {0.05, 0.05, 3, false}, {0.5, 0.5, 0, true},
      {0.5, 0.5, 1, true},    {0.5, 0.5, 2, true},    {0.5, 0.5, 3, true},
  };
  // The first pass shifts by nothing, the second moves u by -1.0 and v by -2.0. Whole numbers of
  // tiles leave the pixel the same and only change the sign.
  for (int shift = 0; shift < 2; shift++) {
    // Shifted by -1.0 the same pixels are hit: u runs negative.
    for (int c = 0; c < 4; c++) {
      wall_side().corners[c].u -= shift * F1_0;
      wall_side().corners[c].v -= shift * 2 * F1_0;
    }
    for (const row& r : rows) {
      // Set again for every row, because the forced hit at the end of the row before has replaced
      // the overlay.
      wall_side().texture = TEXTURE_PLAIN;
      wall_side().overlay = static_cast<uint16_t>(TEXTURE_LAMP | r.orientation << 14);
      const vector p = point_at(r.u, r.v);
      EXPECT_EQ(blast_wall_texture(&Segment_table[SEG], SIDE, &p, Local_player_object, 0),
                r.breaks ? 1 : 0)
          << r.u << " " << r.v << " orientation " << r.orientation << " shift " << shift;
      const int destroyed = Texture_info[TEXTURE_LAMP].destroyed_texture;
      // Only the texture number changes; the two orientation bits survive the break. The lamp in
      // orientation 1 is 11 + 16384 = 16395 before the hit.
      EXPECT_EQ(wall_side().overlay, (r.breaks ? destroyed : TEXTURE_LAMP) | r.orientation << 14);
      // Forced, it breaks anyway.
      wall_side().overlay = static_cast<uint16_t>(TEXTURE_LAMP | r.orientation << 14);
      EXPECT_EQ(blast_wall_texture(&Segment_table[SEG], SIDE, &p, nullptr, 1), 1);
    }
  }
  // Glass is a pane over holes: it breaks wherever it is hit.
  wall_side().overlay = TEXTURE_GLASS;
  const vector p = point_at(0.5, 0.5);
  EXPECT_EQ(blast_wall_texture(&Segment_table[SEG], SIDE, &p, Local_player_object, 0), 1);
  EXPECT_EQ(wall_side().overlay, Texture_info[TEXTURE_GLASS].destroyed_texture);
  // The broken texture is no target itself, so a second hit at the same point reports nothing.
  EXPECT_EQ(blast_wall_texture(&Segment_table[SEG], SIDE, &p, Local_player_object, 0), 0);
}

TEST_F(WallHits, APanelWithAnEffectClipBreaksIntoItsNextClip) {
  const int ec = Texture_info[TEXTURE_SCREEN].effect_clip;
  ASSERT_GE(ec, 0);
  const int next = Effect_clips[ec].destroyed_effect;
  ASSERT_GE(next, 0);
  // Cleared first, so that the SEG found after the hit can only have been written by it.
  Effect_clips[next].segment = -1;
  wall_side().overlay = static_cast<uint16_t>(TEXTURE_SCREEN | 2 << 14);
  const vector p = point_at(0.5, 0.5);
  const int fireballs = count(OBJECT_TYPE_FIREBALL);
  EXPECT_EQ(blast_wall_texture(&Segment_table[SEG], SIDE, &p, Local_player_object, 0), 1);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), fireballs + 1);
  EXPECT_EQ(wall_side().overlay, Effect_clips[next].changing_wall_texture | 2 << 14);
  EXPECT_EQ(Effect_clips[next].segment, SEG);
  EXPECT_TRUE(Effect_clips[next].flags & EFFECT_ONE_SHOT);
  // A one-shot clip already playing is no target.
  wall_side().overlay = static_cast<uint16_t>(Effect_clips[next].changing_wall_texture);
  EXPECT_EQ(blast_wall_texture(&Segment_table[SEG], SIDE, &p, Local_player_object, 0), 0);
  // Without a destroyed clip there is no blast, only the change.
  std::copy(saved_effects.begin(), saved_effects.end(), Effect_clips);
  Effect_clips[ec].destroyed_vclip = -1;
  Effect_clips[ec].destroyed_effect = -1;
  wall_side().overlay = TEXTURE_SCREEN;
  EXPECT_EQ(blast_wall_texture(&Segment_table[SEG], SIDE, &p, Local_player_object, 0), 1);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), fireballs + 1);
  // Object ids are stored as a byte, in which a missing clip's -1 would read 255; this catches a
  // fireball made from one.
  for (int i : all(OBJECT_TYPE_FIREBALL)) EXPECT_LT(Object_table[i].id, Num_vclips);
  EXPECT_EQ(wall_side().overlay, Effect_clips[ec].destroyed_texture);
}

TEST_F(WallHits, ATriggeredSideBreaksOnlyForTheShip) {
  // The side needs a wall to carry a trigger: the wall names trigger 0, and Num_triggers makes
  // that entry count.
  const int w = minebuild::add_wall(SEG, SIDE, WALL_TYPE_NORMAL);
  Wall_table[w].trigger = 0;
  Num_triggers = 1;
  Trigger_table[0] = trigger{};
  object* r = robot(scenario::KIT_DRONE, 2, centre(2));
  // The lamp is opaque here in every orientation, so a refusal below comes from the trigger and
  // not from a clear pixel.
  const vector p = point_at(0.5, 0.5);
  wall_side().overlay = TEXTURE_LAMP;
  object* rw = incoming(4, p, object_number(r));
  EXPECT_EQ(blast_wall_texture(&Segment_table[SEG], SIDE, &p, rw, 0), 0);
  object* sw = incoming(1, p);
  EXPECT_EQ(blast_wall_texture(&Segment_table[SEG], SIDE, &p, sw, 0), 1);
  // A side with no wall has no trigger to ask about.
  wall_side().wall = -1;
  // The ship's shot has just broken the lamp, so it is put back before the robot's shot tries
  // again.
  wall_side().overlay = TEXTURE_LAMP;
  EXPECT_EQ(blast_wall_texture(&Segment_table[SEG], SIDE, &p, rw, 0), 1);
}

TEST_F(WallHits, WhatEachWeaponDoesOnEachSurface) {
  // BOUNCES and STICKS are checked alike, as not dying; the fireball count is what differs between
  // them in these rows.
  enum outcome { DIES, BOUNCES, STICKS };
  struct row {
    int texture, weapon;
    outcome what;
    int fireballs;
  } rows[] = {
      {TEXTURE_PLAIN, 1, DIES, 1},
      {TEXTURE_PLAIN, WEAPON_ID_VULCAN, DIES, 1},
      {TEXTURE_PLAIN, WEAPON_ID_CONCUSSION_MISSILE, DIES, 1},
      {TEXTURE_PLAIN, WEAPON_ID_FLARE, STICKS, 1},
      {TEXTURE_LAVA, 1, DIES, 1},
      {TEXTURE_LAVA, WEAPON_ID_CONCUSSION_MISSILE, DIES, 1},
      {TEXTURE_WATER, 1, DIES, 1},
      {TEXTURE_WATER, WEAPON_ID_VULCAN, DIES, 1},
      {TEXTURE_WATER, WEAPON_ID_CONCUSSION_MISSILE, DIES, 1},
      {TEXTURE_FORCE_FIELD, 1, BOUNCES, 0},
      {TEXTURE_FORCE_FIELD, WEAPON_ID_FLARE, BOUNCES, 0},
      {TEXTURE_FORCE_FIELD, WEAPON_ID_VULCAN, DIES, 1},
  };
  for (const row& r : rows) {
    wall_side().texture = static_cast<int16_t>(r.texture);
    wall_side().overlay = 0;
    const vector p = point_at(0.5, 0.5);
    object* w = incoming(r.weapon, p);
    // Counted afresh per row, since no frames run and the fireballs of earlier rows are still in
    // the table.
    const int fireballs = count(OBJECT_TYPE_FIREBALL);
    weapon_wall_collision(w, 50 * F1_0, SEG, SIDE, &p);
    // The hit only marks the weapon as dying. It stays in its slot until the object_delete below,
    // which also removes those that survive.
    const bool dies = w->flags & OBJECT_FLAG_SHOULD_DIE;
    EXPECT_EQ(dies, r.what == DIES) << "texture " << r.texture << " weapon " << r.weapon;
    EXPECT_EQ(count(OBJECT_TYPE_FIREBALL) - fireballs, r.fireballs)
        << "texture " << r.texture << " weapon " << r.weapon;
    object_delete(object_number(w));
  }
}

TEST_F(WallHits, AShotInLavaBlastsAroundItself) {
  wall_side().texture = TEXTURE_LAVA;
  object* r = robot(scenario::KIT_DRONE, SEG, centre(SEG));
  // Far more than the blast can take, so the loss can be read off the shields with the robot still
  // alive.
  r->shields = 1000 * F1_0;
  const vector p = point_at(0.5, 0.5);
  object* w = incoming(1, p);
  weapon_wall_collision(w, 50 * F1_0, SEG, SIDE, &p);
  // Strength / 4 + 10.0 within the radius + 30.0, less with distance.
  const fix most = w->shields / 4 + 10 * F1_0;
  const fix taken = 1000 * F1_0 - r->shields;
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, most);
  EXPECT_GT(taken, most / 2);
}

TEST_F(WallHits, AStillWeaponAndAGuidedMissileHittingSquarely) {
  const vector p = point_at(0.5, 0.5);
  object* still = incoming(1, p);
  // Both the velocity and the hit speed passed below are zero, and such a weapon outlives the
  // contact.
  still->mtype.phys_info.velocity = {};
  weapon_wall_collision(still, 0, SEG, SIDE, &p);
  EXPECT_FALSE(still->flags & OBJECT_FLAG_SHOULD_DIE);
  object* g = incoming(WEAPON_ID_GUIDED_MISSILE, p);
  // Set by hand so the test can see it taken away: hitting head on, the missile loses its bounce
  // and dies.
  g->mtype.phys_info.flags |= PHYSICS_FLAG_BOUNCE;
  g->orient.forward = {-F1_0, 0, 0};  // straight into the wall
  weapon_wall_collision(g, 50 * F1_0, SEG, SIDE, &p);
  EXPECT_FALSE(g->mtype.phys_info.flags & PHYSICS_FLAG_BOUNCE);
  EXPECT_TRUE(g->flags & OBJECT_FLAG_SHOULD_DIE);
}

}  // namespace
