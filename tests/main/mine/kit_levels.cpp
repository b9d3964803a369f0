// The kit's levels load through the game's readers with no warning and hold
// what a playable level needs; one of them is written again by the tests'
// own level writer and read back record for record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_fixture.h"
#include "kvx_test.h"
#include "level_builder.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/game/flicker.h"
#include "main/game/mission.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/lighting.h"
#include "main/mine/segment.h"
#include "main/mine/station.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "support/args.h"
#include "support/cfile.h"
#include "support/error.h"

namespace {

using kitfix::Kit_levels;

// Every warning raised since the test's SetUp piles up here, so a check that the list is empty
// covers all the levels read so far in that test and not just the last one.
std::vector<std::string> Warnings;

// The asset store is started once for the whole suite and shut down after its last test, while the
// warning list and the hook are set up afresh for each test.
class KitLevels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kitfix::start_asset_store(); }
  static void TearDownTestSuite() { piggy_shutdown(); }
  void SetUp() override {
    Warnings.clear();
    // The lambda captures nothing, which is why the list it fills lives at namespace scope. Each
    // text is copied into a string, so it need not outlive the call.
    set_warning_hook([](const char* t) { Warnings.emplace_back(t); });
  }
  void TearDown() override { clear_warning_hook(); }
};

// The segments the ship can reach from its start: through open sides and
// every wall but a closed one (doors open, grates break, illusions pass).
std::vector<bool> reachable_from_start() {
  // The flags are indexed by segment number and sized from the level loaded at this moment. The
  // result means nothing once another level has been read.
  std::vector<bool> seen(static_cast<size_t>(Highest_segment_index + 1), false);
  // Slot 0 is taken as the ship. check_playable checks that it holds the player before it calls
  // this.
  std::vector<int> todo{Object_table[0].segnum};
  // A segment is marked when it is pushed, not when it is popped. It therefore enters the work
  // list at most once, and the loop ends even where the mine's tunnels form rings.
  seen[static_cast<size_t>(todo[0])] = true;
  while (!todo.empty()) {
    const int s = todo.back();
    todo.pop_back();
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
      const int next = Segment_table[s].children[k], w = Segment_table[s].sides[k].wall;
      // The test for a negative child has to come first: such a side leads to no segment, and the
      // value would be a bad index into the flags.
      if (next < 0 || seen[static_cast<size_t>(next)]) continue;
      // Only the wall on the side being left is looked at. A closed wall that stands on the far
      // side of the same opening alone does not stop the walk.
      if (w >= 0 && Wall_table[w].type == WALL_TYPE_CLOSED) continue;
      seen[static_cast<size_t>(next)] = true;
      todo.push_back(next);
    }
  }
  return seen;
}

// with_way: the reactor and an exit can be reached without opening a closed
// wall (the kit mission's reactor rooms lie behind walls that triggers open).
void check_playable(const char* name, bool with_way) {
  {
    SCOPED_TRACE(name);
    // A failed ASSERT returns from this function only, so the calling test goes on with its next
    // level.
    ASSERT_EQ(read_level_file(name), LEVEL_READ_OK);
    // The text after the check is evaluated only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(Warnings.empty()) << Warnings.front();
    EXPECT_EQ(Gamesave_current_version, LEVEL_FILE_VERSION);
    EXPECT_GT(Num_segments, 10);
    EXPECT_NE(Current_level_name[0], '\0');
    EXPECT_EQ(Object_table[0].type, OBJECT_TYPE_PLAYER);
    int reactors = 0, robots = 0, exits = 0, outside = 0;
    // Highest_object_index is the last slot in use, not a count, hence the "<=". Slots below it
    // may be free and are skipped by their type.
    for (int i = 0; i <= Highest_object_index; i++) {
      const object& o = Object_table[i];
      if (o.type == OBJECT_TYPE_NONE) continue;
      reactors += o.type == OBJECT_TYPE_REACTOR;
      robots += o.type == OBJECT_TYPE_ROBOT;
      // Every object lies inside its segment.
      segment_masks m;
      // Only the object's position is passed and its size is left out, so a body that reaches
      // through a side still passes as long as its centre is inside.
      get_seg_masks(&m, &o.pos, o.segnum, 0);
      EXPECT_EQ(m.center_mask, 0) << "object " << i;
    }
    EXPECT_EQ(reactors, 1);
    EXPECT_GT(robots, 0);
    // The reader keeps its own tally of robots; it has to agree with the number found by walking
    // the table.
    EXPECT_EQ(Level_robot_count, robots);
    for (int t = 0; t < Num_triggers; t++)
      exits += Trigger_table[t].type == TRIGGER_TYPE_EXIT ||
               Trigger_table[t].type == TRIGGER_TYPE_SECRET_EXIT;
    // A secret exit is enough here. The check of the ship's way further down is stricter and
    // counts only the normal exit.
    EXPECT_GT(exits, 0);
    for (int s = 0; s <= Highest_segment_index; s++)
      for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
        // This counts sides and not segments, so one segment with two sides to the outside would
        // give 2 and fail.
        outside += Segment_table[s].children[k] == SEGMENT_OUTSIDE;
        const side& sd = Segment_table[s].sides[k];
        // Sides without a neighbour and sides with a wall have a surface to light. A bare opening
        // is skipped, and so is a side to the outside that has no wall.
        if (Segment_table[s].children[k] == SEGMENT_NONE || sd.wall != -1) {
          int lit = 0;
          // One lit corner is enough: light values of 0, 0, 0 and 1 give a count of 1 and pass,
          // and only four dark corners fail.
          for (const uvl& c : sd.corners) lit += c.l > 0;
          EXPECT_GT(lit, 0) << "segment " << s << " side " << k << " is dark";
        }
      }
    EXPECT_EQ(outside, 1) << "the mine's only way out";
    // Every segment can be found from every other one.
    for (int s = 0; s <= Highest_segment_index; s++) {
      vector c;
      segment_center_point(&c, &Segment_table[s]);
      // The search is given segment 0 as its start for each centre, so it has to cope with
      // segments far from there. A centre that also lay inside another segment could come back
      // under that other number.
      EXPECT_EQ(find_point_segment(&c, 0), s);
    }
    if (!with_way) return;
    // The reactor and an exit lie on the ship's way.
    const std::vector<bool> reach = reachable_from_start();
    int reached_reactors = 0, reached_exits = 0;
    // The type is tested before the segment is used as an index, because a free slot can hold
    // segment -1, which the cast would turn into a huge number.
    for (int i = 0; i <= Highest_object_index; i++)
      reached_reactors += Object_table[i].type == OBJECT_TYPE_REACTOR &&
                          reach[static_cast<size_t>(Object_table[i].segnum)];
    for (int w = 0; w < Num_walls; w++) {
      // A trigger does not say where it is, so exits are found through the walls that name them. A
      // wall without a trigger has a negative number here, and the range is checked before the
      // table is read.
      const int t = Wall_table[w].trigger;
      reached_exits += t >= 0 && t < Num_triggers && Trigger_table[t].type == TRIGGER_TYPE_EXIT &&
                       reach[static_cast<size_t>(Wall_table[w].segnum)];
    }
    // It is enough that the ship reaches the segment the exit's wall belongs to; the walk does not
    // have to pass through that wall.
    EXPECT_EQ(reached_reactors, 1);
    EXPECT_GT(reached_exits, 0);
  }
}

TEST_F(KitLevels, EveryLevelLoadsWithoutWarningAndIsPlayable) {
  // The main mission's levels are checked without the reachability part, as their reactor rooms
  // open only by triggers.
  for (const char* name : Kit_levels) check_playable(name, false);
  // The second missions' levels, from their own hogs.
  for (auto [hog, levels] :
       {std::pair{"missions/kvxannex.hog", std::vector<const char*>{"annex-1.rl2", "annex-2.rl2"}},
        std::pair{"missions/kvxspur.hog", std::vector<const char*>{"spur-1.rl2"}}}) {
    // The hog has to be in use before its levels are read. If it cannot be opened, the test ends
    // here, as none of the checks below would mean anything.
    ASSERT_EQ(cfile_use_mission_hog(hog), 1);
    for (const char* name : levels) check_playable(name, true);
    // Ends the use of this hog before the next one is taken. A level that fails does not skip this
    // line, since a fatal failure in check_playable leaves only that function.
    cfile_use_mission_hog(nullptr);
  }
}

TEST_F(KitLevels, TheBuiltInMissionLoadsWithEveryLevel) {
  // The kit's main hog is none of the sizes that select a built-in mission
  // of fixed level tables (whose levels the kit does not have): the
  // built-in mission is read from the kit's "k2.mn2".
  const int fixed_tables[] = {2292566, 4292746, 6132957};
  const int size = cfile_size_by_name("karvane2.hog");
  for (int s : fixed_tables) EXPECT_NE(size, s);
  // The list has to be built first: it sets Builtin_mission_num, and mission_load takes a position
  // in that list.
  ASSERT_GE(mission_build_list(0), 1);
  EXPECT_TRUE(Warnings.empty()) << Warnings.front();
  ASSERT_EQ(Builtin_mission_num, 0);
  ASSERT_EQ(mission_load(Builtin_mission_num), 1);
  EXPECT_STREQ(Mission_current_file, "k2");
  EXPECT_GE(Mission_last_level, 3);
  // Secret levels are numbered downwards from -1, so a lowest number of -1 or less means that
  // there is at least one.
  EXPECT_LE(Mission_lowest_secret_level, -1);
  // Level n is entry n - 1 of the table, so levels 1 to Mission_last_level are exactly the first
  // Mission_last_level names.
  std::vector<std::string> levels(Mission_level_files, Mission_level_files + Mission_last_level);
  // Negating the lowest number gives the count: with -2 as the lowest, s runs over 1 and 2 and
  // reads entries 0 and 1.
  for (int s = 1; s <= -Mission_lowest_secret_level; s++) {
    levels.emplace_back(Mission_secret_level_files[s - 1]);
    // A secret level hangs on a normal one, so its base has to be a level number from 1 up to the
    // last.
    EXPECT_GE(Secret_level_base_levels[s - 1], 1);
    EXPECT_LE(Secret_level_base_levels[s - 1], Mission_last_level);
  }
  // A level that fails is named and the loop goes on, so one run shows all the levels that cannot
  // be read.
  for (const std::string& level : levels)
    EXPECT_EQ(read_level_file(level.c_str()), LEVEL_READ_OK) << level;
  EXPECT_TRUE(Warnings.empty()) << Warnings.front();
}

// The kit's level read, then written by the tests' writer from the tables
// and read again: every record kind comes back field for field.
levelbuild::Level level_from_tables(minebuild::Mine* m) {
  // The result comes in two parts that belong together: the mine's geometry goes into *m, and all
  // the other records are returned. The level's segment numbers make sense only with that mine.
  m->verts.assign(Mine_vertices, Mine_vertices + Num_vertices);
  // Each segment starts from an empty record, so a mine object that was used before leaves nothing
  // behind.
  m->segs.assign(static_cast<size_t>(Num_segments), minebuild::Seg{});
  for (int s = 0; s < Num_segments; s++) {
    minebuild::Seg& out = m->segs[static_cast<size_t>(s)];
    const segment& seg = Segment_table[s];
    for (int c = 0; c < 8; c++) out.v[static_cast<size_t>(c)] = seg.verts[c];
    for (int k = 0; k < 6; k++) {
      out.children[static_cast<size_t>(k)] = seg.children[k];
      // Only the texture, overlay, wall and corners of a side are carried over. Its type and
      // normals are not, so after the second read they are what the reader made of the geometry.
      minebuild::SideData& d = out.sides[static_cast<size_t>(k)];
      d.texture = seg.sides[k].texture;
      d.overlay = seg.sides[k].overlay;
      d.wall = seg.sides[k].wall;
      for (int c = 0; c < 4; c++) d.corners[static_cast<size_t>(c)] = seg.sides[k].corners[c];
    }
    out.extra = Segment_extras[s];
    // Cleared so that the flags compared after the second read come from the reader's own
    // computing and not from this copy.
    out.extra.ambient = 0;
  }
  levelbuild::Level lv;
  lv.palette = Current_level_palette;
  lv.reactor_time = Reactor_explosion_time;
  lv.reactor_strength = Reactor_strength;
  lv.flickers.assign(Flickering_lights, Flickering_lights + Num_flickering_lights);
  lv.secret_segment = Secret_return_segment;
  lv.secret_orient = Secret_return_orient;
  lv.name = Current_level_name;
  for (int i = 0; i < Num_level_model_names; i++) lv.model_names.emplace_back(Level_model_names[i]);
  // Free slots below the highest are copied too. Leaving them out would move the later objects to
  // other numbers, and the comparison goes slot by slot.
  for (int i = 0; i <= Highest_object_index; i++) lv.objects.push_back(Object_table[i]);
  lv.walls.assign(Wall_table, Wall_table + Num_walls);
  for (int i = 0; i < Num_triggers; i++) lv.triggers.push_back({Trigger_table[i], 0});
  lv.reactor = Reactor_triggers;
  lv.makers.assign(Robot_maker_table, Robot_maker_table + Num_robot_makers);
  lv.dl_indices.assign(Dl_indices, Dl_indices + Num_dl_indices);
  lv.delta_lights.assign(Delta_light_table, Delta_light_table + Num_delta_lights);
  return lv;
}

TEST_F(KitLevels, RoundTripOfEveryRecordKind) {
  ASSERT_EQ(read_level_file("k2kit-1.rl2"), LEVEL_READ_OK);
  // The kit's first level has every kind of record.
  EXPECT_GT(Num_walls, 0);
  EXPECT_GT(Num_triggers, 0);
  EXPECT_GT(Reactor_triggers.num_links, 0);
  EXPECT_GT(Num_robot_makers, 0);
  // The reactor's segment counts as a station too, so a level needs a second one to show that
  // other kinds are there.
  EXPECT_GT(Num_stations, 1);
  EXPECT_GT(Num_dl_indices, 0);
  EXPECT_GT(Num_delta_lights, 0);
  EXPECT_GT(Num_flickering_lights, 0);
  minebuild::Mine m;
  levelbuild::Level lv = level_from_tables(&m);
  // What the reader set up and the writer writes again as it was read.
  const std::vector<object> objects(Object_table, Object_table + Highest_object_index + 1);
  const std::vector<wall> walls(Wall_table, Wall_table + Num_walls);
  const std::vector<trigger> triggers(Trigger_table, Trigger_table + Num_triggers);
  const std::vector<segment> segments(Segment_table, Segment_table + Num_segments);
  const std::vector<segment_extra> extras(Segment_extras, Segment_extras + Num_segments);
  const std::vector<station> stations(Station_table, Station_table + Num_stations);
  const std::vector<robot_maker> makers(Robot_maker_table, Robot_maker_table + Num_robot_makers);
  const std::vector<dl_index> index(Dl_indices, Dl_indices + Num_dl_indices);
  const std::vector<delta_light> deltas(Delta_light_table, Delta_light_table + Num_delta_lights);
  const reactor_trigger_list reactor = Reactor_triggers;
  kvx_test::scratch_dir dir;
  std::vector<uint8_t> bytes = levelbuild::level_bytes(m, lv);
  kvx_test::write_file(dir.file("again.rl2"), std::string(bytes.begin(), bytes.end()));
  // The reader looks for files in the hog directory, so that is pointed at the scratch directory
  // for this one read.
  cfile_set_hog_dir(dir.str().c_str());
  int result = read_level_file("again.rl2");
  // Put back before the result is checked, because a failing ASSERT would leave the test at once
  // and later tests would look for the kit's files in the wrong place.
  cfile_set_hog_dir(KVX_DATA_DIR);
  ASSERT_EQ(result, LEVEL_READ_OK);
  EXPECT_TRUE(Warnings.empty()) << Warnings.front();

  // This and the other count checks below are fatal because the loops run to the new count and
  // index the old copies with it; a larger count would run past their end.
  ASSERT_EQ(Num_segments, static_cast<int>(segments.size()));
  for (int s = 0; s < Num_segments; s++) {
    const segment& a = segments[static_cast<size_t>(s)];
    const segment& b = Segment_table[s];
    for (int k = 0; k < 6; k++) {
      EXPECT_EQ(a.children[k], b.children[k]);
      // The side's type was not handed to the writer, so equality here means that the reader
      // derived the same type from the same vertices.
      EXPECT_EQ(a.sides[k].type, b.sides[k].type);
      EXPECT_EQ(a.sides[k].wall, b.sides[k].wall);
      EXPECT_EQ(a.sides[k].texture, b.sides[k].texture);
      EXPECT_EQ(a.sides[k].overlay, b.sides[k].overlay);
      for (int c = 0; c < 4; c++) {
        EXPECT_EQ(a.sides[k].corners[c].u, b.sides[k].corners[c].u);
        EXPECT_EQ(a.sides[k].corners[c].v, b.sides[k].corners[c].v);
        EXPECT_EQ(a.sides[k].corners[c].l, b.sides[k].corners[c].l);
      }
      // A side has two normals, one for each of the triangles it can be split into. They too are
      // worked out by the reader.
      for (int f = 0; f < 2; f++) EXPECT_EQ(a.sides[k].normals[f].x, b.sides[k].normals[f].x);
    }
    for (int c = 0; c < 8; c++) EXPECT_EQ(a.verts[c], b.verts[c]);
    const segment_extra& ea = extras[static_cast<size_t>(s)];
    const segment_extra& eb = Segment_extras[s];
    EXPECT_EQ(ea.special, eb.special);
    EXPECT_EQ(ea.maker, eb.maker);
    EXPECT_EQ(ea.station, eb.station);
    EXPECT_EQ(ea.ambient, eb.ambient);
    EXPECT_EQ(ea.static_light, eb.static_light);
  }
  ASSERT_EQ(Highest_object_index + 1, static_cast<int>(objects.size()));
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& a = objects[static_cast<size_t>(i)];
    const object& b = Object_table[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.signature, b.signature);
    EXPECT_EQ(a.control_type, b.control_type);
    EXPECT_EQ(a.movement_type, b.movement_type);
    EXPECT_EQ(a.render_type, b.render_type);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.segnum, b.segnum);
    EXPECT_EQ(a.pos.x, b.pos.x);
    EXPECT_EQ(a.pos.z, b.pos.z);
    EXPECT_EQ(a.orient.forward.y, b.orient.forward.y);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.shields, b.shields);
    EXPECT_EQ(a.contains_type, b.contains_type);
    EXPECT_EQ(a.contains_id, b.contains_id);
    EXPECT_EQ(a.contains_count, b.contains_count);
    // ctype holds a different record for each control type, so only the one that belongs to this
    // object's type may be compared.
    if (a.control_type == CONTROL_TYPE_AI) {
      EXPECT_EQ(a.ctype.ai_info.behavior, b.ctype.ai_info.behavior);
      EXPECT_EQ(a.ctype.ai_info.hide_segment, b.ctype.ai_info.hide_segment);
      EXPECT_EQ(a.ctype.ai_info.path_length, b.ctype.ai_info.path_length);
    }
    if (a.control_type == CONTROL_TYPE_POWERUP) {
      EXPECT_EQ(a.ctype.powerup_info.count, b.ctype.powerup_info.count);
    }
    // What rtype holds depends on how the object is drawn. A model has its own record, whatever
    // else is drawn is compared as a clip, and an object that is not drawn has nothing to compare.
    if (a.render_type == RENDER_TYPE_MODEL) {
      EXPECT_EQ(a.rtype.pobj_info.model_num, b.rtype.pobj_info.model_num);
      EXPECT_EQ(a.rtype.pobj_info.tmap_override, b.rtype.pobj_info.tmap_override);
    } else if (a.render_type != RENDER_TYPE_NONE) {
      EXPECT_EQ(a.rtype.vclip_info.clip_num, b.rtype.vclip_info.clip_num);
    }
  }
  ASSERT_EQ(Num_walls, static_cast<int>(walls.size()));
  for (int i = 0; i < Num_walls; i++) {
    const wall& a = walls[static_cast<size_t>(i)];
    const wall& b = Wall_table[i];
    EXPECT_EQ(a.segnum, b.segnum);
    EXPECT_EQ(a.sidenum, b.sidenum);
    EXPECT_EQ(a.hit_points, b.hit_points);
    EXPECT_EQ(a.linked_wall, b.linked_wall);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.trigger, b.trigger);
    EXPECT_EQ(a.clip_num, b.clip_num);
    EXPECT_EQ(a.keys, b.keys);
    // The controlling trigger is worked out while reading, from the triggers' links, so this also
    // shows that walls and triggers still match by number.
    EXPECT_EQ(a.controlling_trigger, b.controlling_trigger);
    EXPECT_EQ(a.cloak_value, b.cloak_value);
  }
  ASSERT_EQ(Num_triggers, static_cast<int>(triggers.size()));
  for (int i = 0; i < Num_triggers; i++) {
    const trigger& a = triggers[static_cast<size_t>(i)];
    const trigger& b = Trigger_table[i];
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.num_links, b.num_links);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.time, b.time);
    // Only the first num_links entries belong to the list; what lies after them is not compared.
    for (int l = 0; l < a.num_links; l++) {
      EXPECT_EQ(a.seg[l], b.seg[l]);
      EXPECT_EQ(a.side[l], b.side[l]);
    }
  }
  EXPECT_EQ(reactor.num_links, Reactor_triggers.num_links);
  for (int l = 0; l < reactor.num_links; l++) EXPECT_EQ(reactor.seg[l], Reactor_triggers.seg[l]);
  // level_from_tables hands over no stations. The table is built again from the segments'
  // specials, and equality shows that the order and the segments came out the same.
  ASSERT_EQ(Num_stations, static_cast<int>(stations.size()));
  for (int i = 0; i < Num_stations; i++) {
    EXPECT_EQ(stations[static_cast<size_t>(i)].type, Station_table[i].type);
    EXPECT_EQ(stations[static_cast<size_t>(i)].segnum, Station_table[i].segnum);
  }
  ASSERT_EQ(Num_robot_makers, static_cast<int>(makers.size()));
  for (int i = 0; i < Num_robot_makers; i++) {
    const robot_maker& a = makers[static_cast<size_t>(i)];
    const robot_maker& b = Robot_maker_table[i];
    EXPECT_EQ(a.robot_flags[0], b.robot_flags[0]);
    EXPECT_EQ(a.robot_flags[1], b.robot_flags[1]);
    EXPECT_EQ(a.hit_points, b.hit_points);
    EXPECT_EQ(a.interval, b.interval);
    EXPECT_EQ(a.segnum, b.segnum);
    // This is the number of the maker's station, so it stays right only if the stations were built
    // in the same order.
    EXPECT_EQ(a.fuelcen_num, b.fuelcen_num);
  }
  ASSERT_EQ(Num_dl_indices, static_cast<int>(index.size()));
  for (int i = 0; i < Num_dl_indices; i++) {
    EXPECT_EQ(index[static_cast<size_t>(i)].segnum, Dl_indices[i].segnum);
    EXPECT_EQ(index[static_cast<size_t>(i)].sidenum, Dl_indices[i].sidenum);
    EXPECT_EQ(index[static_cast<size_t>(i)].count, Dl_indices[i].count);
    // The index and count mark the run of entries in Delta_light_table that belongs to this side,
    // so a shift of that table would leave them pointing at another side's lights.
    EXPECT_EQ(index[static_cast<size_t>(i)].index, Dl_indices[i].index);
  }
  ASSERT_EQ(Num_delta_lights, static_cast<int>(deltas.size()));
  for (int i = 0; i < Num_delta_lights; i++) {
    EXPECT_EQ(deltas[static_cast<size_t>(i)].segnum, Delta_light_table[i].segnum);
    EXPECT_EQ(deltas[static_cast<size_t>(i)].sidenum, Delta_light_table[i].sidenum);
    for (int c = 0; c < 4; c++)
      EXPECT_EQ(deltas[static_cast<size_t>(i)].vert_light[c], Delta_light_table[i].vert_light[c]);
  }
}

}  // namespace
