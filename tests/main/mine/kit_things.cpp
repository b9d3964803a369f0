// The kit's game data and levels carry every kind of wall, trigger, effect
// clip, station and robot maker that the walls, triggers, clips and makers
// know, and loading a level pages in what it shows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "graphics/palette.h"
#include "kit_fixture.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/texmerge.h"
#include "main/game/hooks.h"
#include "main/mine/level.h"
#include "main/mine/paging.h"
#include "main/mine/segment.h"
#include "main/mine/station.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "platform/digi.h"
#include "support/args.h"
#include "support/cfile.h"

namespace {

using kitfix::Kit_levels;

// The game data is loaded once and shared by all the tests here. The levels and the bitmap cache
// are shared too, so each test reads the level it needs and does not rely on what an earlier one
// left.
class KitThings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_hooks_register();
    kitfix::start_asset_store();
    texture_cache_init(10);
  }
  static void TearDownTestSuite() { piggy_shutdown(); }
  // A negative index means that the game sound has no sample in the loaded data.
  static bool sound_exists(int game_sound) { return sound_resolve_index(game_sound) >= 0; }
  // Walks from a submodel up through its parents to submodel 0, the root, which has depth 1. A gun
  // on submodel 5 with parent 2, whose parent is 0, gives depth 3. The bound on d ends the walk
  // even if the parents form a ring.
  static int depth_of(const polygon_model& pm, int sub) {
    int d = 1;
    while (sub != 0 && d <= MAX_SUBMODELS) {
      sub = pm.submodel_parents[sub];
      d++;
    }
    return d;
  }
};

TEST_F(KitThings, TheGameDataHasWhatWallsClipsAndMakersUse) {
  // Each flag is set as soon as one entry in the table meets its whole condition, so one good
  // example of each kind is enough.
  bool door = false, exploding = false, critical = false, one_shot = false, stopped = false;
  for (int i = 0; i < Num_wall_anims; i++) {
    const wall_anim& a = Wall_animations[i];
    // The three conditions must hold for the same animation; frames in one and sounds in another
    // do not count.
    door |= a.num_frames > 1 && sound_exists(a.open_sound) && sound_exists(a.close_sound);
    exploding |= (a.flags & WALL_ANIM_FLAG_EXPLODES) && a.num_frames > 0;
  }
  EXPECT_TRUE(door) << "a door animation with open and close sounds";
  EXPECT_TRUE(exploding) << "a blastable wall's exploding animation";
  for (int i = 0; i < Num_effects; i++) {
    const effect_clip& e = Effect_clips[i];
    // A negative number means that there is no such clip, so it is tested before being used as an
    // index. The same holds for destroyed_effect below.
    if (e.critical_clip >= 0)
      critical |= (Effect_clips[e.critical_clip].flags & EFFECT_CRITICAL) != 0;
    if (e.destroyed_effect >= 0)
      one_shot |=
          e.destroyed_texture >= 0 && Effect_clips[e.destroyed_effect].changing_wall_texture >= 0;
    stopped |= (e.flags & EFFECT_STOPPED) && e.vc.frame_time == 0;
  }
  EXPECT_TRUE(critical) << "a clip with its critical clip";
  EXPECT_TRUE(one_shot) << "a clip that breaks through a one-shot clip to a destroyed texture";
  EXPECT_TRUE(stopped) << "a stopped clip";
  // Fatal, because the next line reads this entry of the table.
  ASSERT_GT(Num_vclips, ROBOT_MAKER_CLIP);
  EXPECT_TRUE(sound_exists(Video_clips[ROBOT_MAKER_CLIP].sound))
      << "the materialisation clip's sound";
  // Lava and water sound where they flow, and as the mine's ambience.
  int flowing = 0;
  for (int t = 0; t < NumTextures; t++) {
    const texture_info& ti = Texture_info[t];
    // A liquid texture without an effect clip is passed over, as it has no clip to take a sound
    // from. The exact count below means that a new animated liquid texture in the kit needs that
    // number changed.
    if (!(ti.flags & (TEXTURE_VOLATILE | TEXTURE_WATER)) || ti.effect_clip < 0) continue;
    flowing++;
    EXPECT_TRUE(sound_exists(Effect_clips[ti.effect_clip].sound)) << "texture " << t;
  }
  EXPECT_EQ(flowing, 2);
  EXPECT_TRUE(sound_exists(222));
  EXPECT_TRUE(sound_exists(223));
  // A robot of three levels of submodels with a gun on a child submodel.
  bool three_levels = false;
  for (int r = 0; r < Num_robot_types; r++) {
    const robot_info& ri = Robot_info[r];
    const polygon_model& pm = Polygon_model_table[ri.model_num];
    for (int g = 0; g < ri.n_guns; g++) three_levels |= depth_of(pm, ri.gun_submodels[g]) == 3;
  }
  EXPECT_TRUE(three_levels);
}

TEST_F(KitThings, TheLevelsCarryEveryKindOfWallTriggerClipStationAndMaker) {
  // The sets and counts gather over all the levels and are checked after the loop, so a kind may
  // appear in just one of them.
  std::set<int> wall_types, trigger_types, stations, clips;
  int linked = 0, automatic = 0, locked = 0, keyed = 0, maker_triggers = 0;
  for (const char* name : Kit_levels) {
    SCOPED_TRACE(name);
    ASSERT_EQ(read_level_file(name), LEVEL_READ_OK);
    for (int i = 0; i < Num_walls; i++) {
      const wall& w = Wall_table[i];
      wall_types.insert(w.type);
      linked += w.linked_wall != -1;
      automatic += (w.flags & WALL_FLAG_DOOR_AUTO) != 0;
      locked += (w.flags & WALL_FLAG_DOOR_LOCKED) != 0;
      keyed += w.keys != WALL_KEY_NONE;
    }
    for (int t = 0; t < Num_triggers; t++) {
      trigger_types.insert(Trigger_table[t].type);
      maker_triggers += Trigger_table[t].type == TRIGGER_TYPE_ROBOT_MAKER;
    }
    for (int s = 0; s < Num_stations; s++) stations.insert(Station_table[s].type);
    // Both the base texture and the overlay of each side are looked up. Number 0 is passed over,
    // which for an overlay means there is none, and the upper bound keeps the lookup inside
    // Texture_info.
    for (int s = 0; s <= Highest_segment_index; s++)
      for (const side& sd : Segment_table[s].sides)
        for (int t : {static_cast<int>(sd.texture), side_overlay_texture(&sd)})
          if (t > 0 && t < NumTextures && Texture_info[t].effect_clip >= 0)
            clips.insert(Texture_info[t].effect_clip);
  }
  // Comparing whole sets fails both when a kind is missing and when a level holds a value that is
  // not listed.
  EXPECT_EQ(wall_types, (std::set<int>{WALL_TYPE_NORMAL, WALL_TYPE_BLASTABLE, WALL_TYPE_DOOR,
                                       WALL_TYPE_ILLUSION, WALL_TYPE_OPEN, WALL_TYPE_CLOSED,
                                       WALL_TYPE_CLOAKED}));
  std::set<int> every_trigger;
  // This relies on the trigger types being consecutive numbers from the first to the last named
  // here; a type added after the last one would need a new upper end.
  for (int t = TRIGGER_TYPE_OPEN_DOOR; t <= TRIGGER_TYPE_LIGHTS_ON; t++) every_trigger.insert(t);
  EXPECT_EQ(trigger_types, every_trigger);
  EXPECT_EQ(stations, (std::set<int>{SEGMENT_SPECIAL_FUEL, SEGMENT_SPECIAL_REPAIR,
                                     SEGMENT_SPECIAL_REACTOR, SEGMENT_SPECIAL_ROBOT_MAKER}));
  EXPECT_GT(linked, 0);
  EXPECT_GT(automatic, 0);
  EXPECT_GT(locked, 0);
  EXPECT_GT(keyed, 0);
  EXPECT_GE(maker_triggers, 4);
  // Every clip that animates a wall texture shows on some side, but the
  // critical and one-shot clips, which only stand in for others.
  for (int i = 0; i < Num_effects; i++) {
    const effect_clip& e = Effect_clips[i];
    // A clip stands in for others if it is flagged critical or if another clip names it as what
    // plays on its destruction. The second can only be found by searching all the clips for its
    // number.
    bool stands_in = (e.flags & EFFECT_CRITICAL) != 0;
    for (int j = 0; j < Num_effects; j++) stands_in |= Effect_clips[j].destroyed_effect == i;
    if (e.changing_wall_texture >= 0 && !stands_in) {
      EXPECT_TRUE(clips.count(i)) << "effect clip " << i;
    }
  }
}

TEST_F(KitThings, ReloadingALevelsTexturesPagesInWhatItShows) {
  Palette_faded_out = 0;  // no display here to clear
  for (const char* name : Kit_levels) {
    SCOPED_TRACE(name);
    ASSERT_EQ(read_level_file(name), LEVEL_READ_OK);
    // Works on the level just read, so it has to come after the read in each turn of the loop.
    piggy_reload_level_textures();
    auto resident = [](bitmap_ref ref) { return !(Piggy_bitmaps[ref].flags & BITMAP_PAGED_OUT); };
    for (int s = 0; s <= Highest_segment_index; s++)
      for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
        const side& sd = Segment_table[s].sides[k];
        const int child = Segment_table[s].children[k];
        // Only sides with no neighbour and no overlay are checked here, where the base texture
        // alone is what the player sees.
        if (child == SEGMENT_NONE && sd.overlay == 0) {
          EXPECT_TRUE(resident(Texture_bitmaps[sd.texture])) << "segment " << s << " side " << k;
        }
      }
    for (int i = 0; i <= Highest_object_index; i++) {
      const object& o = Object_table[i];
      if (o.type != OBJECT_TYPE_ROBOT) continue;
      // A robot's textures go through two tables: the model gives a run in Object_bitmap_ptrs, and
      // each entry there is an index into Object_bitmaps.
      const polygon_model& pm = Polygon_model_table[o.rtype.pobj_info.model_num];
      for (int t = 0; t < pm.n_textures; t++)
        EXPECT_TRUE(resident(Object_bitmaps[Object_bitmap_ptrs[pm.first_texture + t]]))
            << "robot " << i;
    }
    // Checked in each level, whether or not it has a robot maker.
    for (int f = 0; f < Video_clips[ROBOT_MAKER_CLIP].num_frames; f++)
      EXPECT_TRUE(resident(Video_clips[ROBOT_MAKER_CLIP].frames[f]));
  }
}

TEST_F(KitThings, SidesOutsideOrOpenPageInNothing) {
  ASSERT_EQ(read_level_file(Kit_levels[0]), LEVEL_READ_OK);
  for (int s = 0; s <= Highest_segment_index; s++)
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
      const side& sd = Segment_table[s].sides[k];
      const int child = Segment_table[s].children[k];
      // What passes this filter is an opening with a neighbour and no wall, or a side to the
      // outside, with or without a wall.
      if (child == SEGMENT_NONE || (child >= 0 && sd.wall != -1)) continue;
      // Emptying the cache before each side means that a bitmap found in memory afterwards can
      // only have come from this one call, not from another side with the same texture.
      piggy_flush_bitmap_cache();
      page_in_side(s, k);
      EXPECT_TRUE(Piggy_bitmaps[Texture_bitmaps[sd.texture]].flags & BITMAP_PAGED_OUT)
          << "segment " << s << " side " << k;
    }
}

}  // namespace
