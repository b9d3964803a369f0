// The kit's mission and levels, read here from the level file layout on
// their own (not through the game's level reader) and checked for
// consistency: neighbours share their corners, walls, links and triggers
// point at what exists, the exit tunnel ends at the only outside side, and
// every feature a level of the kit is meant to have is there. The game-data
// tables come from the game's asset store, so that every texture, clip,
// wall animation and robot type a level names is one the game has.
#include "kit_level_reader.h"

namespace {

using namespace kit_level;

TEST_F(KitLevels, MissionNamesThreeLevelsAndASecretLevelAndTheHogSizeReadsTheMissionFile) {
  EXPECT_EQ(Mission.rfind("name", 0), 0u);
  ASSERT_GE(Levels.size(), 3u);
  ASSERT_GE(Secrets.size(), 1u);
  for (const std::string& n : Levels) EXPECT_TRUE(Hog.count(n)) << n;
  // Each entry pairs a secret level's file with its base level, counted from 1, so a base of 1
  // stands for Levels[0] and the highest valid base equals Levels.size().
  for (const auto& s : Secrets) {
    EXPECT_TRUE(Hog.count(s.first)) << s.first;
    EXPECT_GE(s.second, 1);
    EXPECT_LE(s.second, static_cast<int>(Levels.size()));
  }
  const size_t size = fixture::read_file(std::string(KVX_DATA_DIR) + "/karvane2.hog").size();
  for (size_t built_in : {2292566u, 4292746u, 6132957u}) EXPECT_NE(size, built_in);
  // One of the full archive's sizes: the game reads "k2.mn2" without a warning.
  EXPECT_EQ(size, 7107354u);
}

TEST_F(KitLevels, EveryLevelReadsWholeAndNamesOnlyWhatTheGameDataHas) {
  for (const auto& [file, l] : all_levels()) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(l.whole);
    EXPECT_EQ(l.version, 8);
    EXPECT_EQ(l.game_version, 32);
    EXPECT_FALSE(l.name.empty());
    EXPECT_LE(l.name.size(), 35u);
    EXPECT_EQ(l.palette, "durozi.256");
    for (const TSegment& s : l.segs)
      for (int k = 0; k < 6; k++) {
        const TSide& side = s.side[static_cast<size_t>(k)];
        // An opening without a wall draws no surface, so its texture and light are not checked.
        // Solid sides are checked, and so are openings that carry a wall.
        if (s.child[static_cast<size_t>(k)] != -1 && side.wall == -1) continue;
        EXPECT_LT(side.texture, NumTextures);
        // The low 14 bits of the overlay hold the texture number, and the two bits above them must
        // be masked off first: 0x4005 names texture 5.
        EXPECT_LT(side.overlay & 0x3fff, NumTextures);
        for (int c = 0; c < 4; c++)
          EXPECT_GT(side.light[static_cast<size_t>(c)], 0) << "every side is lit";
      }
    // There is an upper bound alone because a negative animation number is legal for a wall that
    // has none; EveryLevelHasEveryFeature tells blastable walls with an animation by anim >= 0.
    for (const TWall& w : l.walls) EXPECT_LT(w.anim, Num_wall_anims);
    for (const TObject& o : l.objects) {
      if (o.type == 2) {
        EXPECT_LT(o.id, Num_robot_types);
      }
      if (o.type == 7) {
        EXPECT_LT(o.id, Num_powerup_types);
      }
      // The render kind decides which table the object draws from: 1 takes a polygon model, 4 and
      // 5 take a clip. The other kinds are not checked here.
      if (o.render == 1) {
        EXPECT_LT(o.model, Num_polygon_models);
      }
      if (o.render == 4 || o.render == 5) {
        EXPECT_LT(o.clip, Num_vclips);
      }
    }
  }
}

TEST_F(KitLevels, NeighboursShareTheirCornersAndObjectsLieInTheirSegments) {
  for (const auto& [file, l] : all_levels()) {
    SCOPED_TRACE(file);
    const int n = static_cast<int>(l.segs.size());
    for (int s = 0; s < n; s++)
      for (int k = 0; k < 6; k++) {
        const TSegment& seg = l.segs[static_cast<size_t>(s)];
        // This has to stop the test rather than just record a failure, since the numbers index
        // l.verts in the geometry checks that follow.
        for (int v : seg.vert) ASSERT_LT(v, static_cast<int>(l.verts.size()));
        const int c = seg.child[static_cast<size_t>(k)];
        // A child is a segment number, -1 for a solid side, or -2 for the outside of the mine, so
        // these bounds cover every legal value before it is used as an index.
        ASSERT_GE(c, -2);
        ASSERT_LT(c, n);
        if (c < 0) continue;
        // This finds the side of c that leads back to s. A negative result means the link runs one
        // way, and it must stop the test because back indexes Side_corners next.
        const int back = connecting_side(l, s, c);
        ASSERT_GE(back, 0) << "segment " << s << " side " << k;
        // The same four vertices, wound the other way round.
        std::array<int, 4> a, b;
        for (int i = 0; i < 4; i++) {
          a[static_cast<size_t>(i)] = seg.vert[static_cast<size_t>(Side_corners[k][i])];
          b[static_cast<size_t>(i)] =
              l.segs[static_cast<size_t>(c)].vert[static_cast<size_t>(Side_corners[back][i])];
        }
        bool reversed = false;
        // Seen from the neighbour the corners run in the opposite direction, from an unknown
        // starting corner, so all four starts are tried. With r = 1, b must equal a[1], a[0],
        // a[3], a[2]. Adding 4 keeps the index from going negative, as for r = 0 and i = 3, which
        // gives 1.
        for (int r = 0; r < 4; r++) {
          bool ok = true;
          for (int i = 0; i < 4; i++)
            ok &= b[static_cast<size_t>(i)] == a[static_cast<size_t>((r - i + 4) % 4)];
          reversed |= ok;
        }
        EXPECT_TRUE(reversed) << "segment " << s << " side " << k << " and segment " << c;
      }
    ASSERT_FALSE(l.objects.empty());
    EXPECT_EQ(l.objects[0].type, 4) << "object 0 is the player";
    for (size_t o = 0; o < l.objects.size(); o++) {
      // The segment number is checked before point_inside uses it, and an object outside its
      // segment's volume is then reported by its index.
      ASSERT_GE(l.objects[o].seg, 0);
      ASSERT_LT(l.objects[o].seg, n);
      EXPECT_TRUE(point_inside(l, l.objects[o].seg, l.objects[o].pos)) << "object " << o;
    }
  }
}

TEST_F(KitLevels, WallsLinksAndTriggersPointAtWhatExists) {
  for (const auto& [file, l] : all_levels()) {
    SCOPED_TRACE(file);
    const int n = static_cast<int>(l.segs.size()), nw = static_cast<int>(l.walls.size());
    for (int w = 0; w < nw; w++) {
      const TWall& wall = l.walls[static_cast<size_t>(w)];
      ASSERT_GE(wall.seg, 0);
      ASSERT_LT(wall.seg, n);
      ASSERT_GE(wall.side, 0);
      ASSERT_LT(wall.side, 6);
      // The reference must hold both ways: the side the wall names has to name this wall back. Two
      // walls claiming the same side therefore fail for at least one of them.
      EXPECT_EQ(l.segs[static_cast<size_t>(wall.seg)].side[static_cast<size_t>(wall.side)].wall, w);
      if (wall.linked != -1) {
        ASSERT_GE(wall.linked, 0);
        ASSERT_LT(wall.linked, nw);
        EXPECT_EQ(l.walls[static_cast<size_t>(wall.linked)].linked, w) << "wall " << w;
      }
      // A wall without a trigger has a negative number here, so just the upper end is checked.
      EXPECT_LT(wall.trigger, static_cast<int>(l.triggers.size()));
      const int c = l.segs[static_cast<size_t>(wall.seg)].child[static_cast<size_t>(wall.side)];
      // An opening between two segments has a side in each, and both must carry a wall of the same
      // type, so that it behaves alike from either direction. A wall on a solid side, such as a
      // switch, has no far side to compare.
      if (c >= 0) {
        const int far = l.segs[static_cast<size_t>(c)]
                            .side[static_cast<size_t>(connecting_side(l, wall.seg, c))]
                            .wall;
        ASSERT_GE(far, 0) << "wall " << w << " has a far wall";
        EXPECT_EQ(l.walls[static_cast<size_t>(far)].type, wall.type);
      }
    }
    for (const TTrigger& t : l.triggers) {
      ASSERT_GE(t.links, 0);
      ASSERT_LE(t.links, 10);
      for (int i = 0; i < t.links; i++) {
        const int s = t.seg[static_cast<size_t>(i)], k = t.side[static_cast<size_t>(i)];
        ASSERT_GE(s, 0);
        ASSERT_LT(s, n);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 6);
        const TSide& side = l.segs[static_cast<size_t>(s)].side[static_cast<size_t>(k)];
        // What a link must point at depends on the trigger type: a robot maker needs its segment,
        // a light switch needs an overlay that gives light, and the remaining types act on a wall.
        // A trigger with no links passes without entering this loop.
        if (t.type == 2) {
          EXPECT_EQ(l.segs[static_cast<size_t>(s)].special, 4) << "a robot maker";
        } else if (t.type == 12 || t.type == 13) {
          EXPECT_GT(Texture_info[side.overlay & 0x3fff].light, 0) << "a light";
        } else {
          EXPECT_GE(side.wall, 0) << "a wall";
        }
      }
    }
    for (int i = 0; i < l.reactor_links; i++)
      EXPECT_GE(l.segs[static_cast<size_t>(l.reactor_seg[static_cast<size_t>(i)])]
                    .side[static_cast<size_t>(l.reactor_side[static_cast<size_t>(i)])]
                    .wall,
                0);
    for (const auto& m : l.makers) EXPECT_EQ(l.segs[static_cast<size_t>(m[1])].special, 4);
    for (const auto& f : l.flickers)
      EXPECT_GT(
          Texture_info[l.segs[static_cast<size_t>(f[0])].side[static_cast<size_t>(f[1])].overlay &
                       0x3fff]
              .light,
          0);
    // An entry holds segment, side, number of deltas and first delta. The run must end inside the
    // table: first 3 with number 2 uses deltas 3 and 4, so the table needs at least 5.
    for (const auto& i : l.light_index) {
      EXPECT_GE(i[2], 1);
      EXPECT_LE(i[3] + i[2], static_cast<int>(l.deltas.size()));
    }
    for (const auto& d : l.deltas) EXPECT_LT(d[0], n);
  }
}

TEST_F(KitLevels, TheExitTunnelEndsAtTheOnlyOutsideSide) {
  for (const auto& [file, l] : all_levels()) {
    SCOPED_TRACE(file);
    int outside = 0;
    for (const TSegment& s : l.segs)
      outside += static_cast<int>(std::count(s.child.begin(), s.child.end(), -2));
    EXPECT_EQ(outside, 1);
    // From the exit door the tunnel runs straight: in through one side, out
    // through the opposite one, until it leaves the mine.
    int exits = 0;
    for (const TWall& w : l.walls) {
      // Type 3 is the exit trigger. The test for a negative trigger comes first so that a wall
      // without one does not index the table.
      if (w.trigger < 0 || l.triggers[static_cast<size_t>(w.trigger)].type != 3) continue;
      EXPECT_EQ(w.type, 2) << "the exit is a door";
      const int first = l.segs[static_cast<size_t>(w.seg)].child[static_cast<size_t>(w.side)];
      if (first < 0 || connecting_side(l, first, w.seg) < 0) continue;
      int prev = w.seg, seg = first, count = 0, next = 0;
      for (;;) {
        // The side that leads back to the previous segment is the one the tunnel came in by, and
        // its opposite is the way out. For a door followed by segments A, B and C, count is 3 when
        // C's far side gives -2.
        const int back = connecting_side(l, prev, seg);
        ASSERT_GE(back, 0);
        count++;
        next = l.segs[static_cast<size_t>(seg)].child[static_cast<size_t>(Opposite[back])];
        // Segments joined in a ring would give a next segment forever, so the count ends the walk;
        // next is then not -2 and the door is not counted.
        if (next < 0 || count > 100) break;
        prev = seg;
        seg = next;
      }
      // A walk that stops at a solid side has next at -1 and does not count. One good exit door is
      // enough, because a trigger on the door's inner face would send the walk back into the mine.
      if (next == -2 && count >= 3) exits++;
    }
    EXPECT_GE(exits, 1) << "an exit door leads through three segments or more to the outside";
  }
}

TEST_F(KitLevels, EveryLevelHasEveryFeature) {
  for (const auto& [file, l] : all_levels()) {
    SCOPED_TRACE(file);
    std::set<std::string> have;
    for (const TWall& w : l.walls) {
      const TSide& side = l.segs[static_cast<size_t>(w.seg)].side[static_cast<size_t>(w.side)];
      // Keys value 1 marks a door that needs no key. The 0x18 mask also rules out the locked flag
      // 0x08 and the automatic flag 0x10, so a plain door is one that opens without either.
      if (w.type == 2 && w.keys == 1 && !(w.flags & 0x18)) have.insert("plain door");
      if (w.type == 2 && w.keys == 2) have.insert("blue door");
      if (w.type == 2 && w.keys == 4) have.insert("red door");
      if (w.type == 2 && w.keys == 8) have.insert("gold door");
      if (w.type == 2 && (w.flags & 0x10)) have.insert("automatic door");
      if (w.type == 2 && w.linked >= 0) have.insert("two-leaf door");
      if (w.type == 3) have.insert("illusion wall");
      if (w.type == 1 && w.anim >= 0) have.insert("blastable wall");
      // Force fields and glass share the closed wall type 5. The base texture's flag tells the
      // first, and an overlay with a texture to show once destroyed tells the second.
      if (w.type == 5 && (Texture_info[side.texture].flags & 4)) have.insert("force field");
      if (w.type == 5 && side.overlay && Texture_info[side.overlay & 0x3fff].destroyed_texture >= 0)
        have.insert("glass");
      if (w.trigger >= 0) {
        const TTrigger& t = l.triggers[static_cast<size_t>(w.trigger)];
        if (t.type == 3) have.insert("exit trigger");
        if (t.type == 2) have.insert("robot maker trigger");
        if (t.type == 9) have.insert("force field switch");
        // The switch counts when a lamp it links also has an entry in the light index, matched by
        // segment and side; a linked lamp without one does not give this feature.
        if (t.type == 12 || t.type == 13)
          for (int i = 0; i < t.links; i++)
            for (const auto& x : l.light_index)
              if (x[0] == t.seg[static_cast<size_t>(i)] && x[1] == t.side[static_cast<size_t>(i)])
                have.insert("switched delta lights");
      }
    }
    for (size_t s = 0; s < l.segs.size(); s++) {
      const TSegment& seg = l.segs[s];
      if (seg.special == 1) have.insert("fuel station");
      if (seg.special == 4 && seg.maker >= 0) have.insert("robot maker");
      for (int k = 0; k < 6; k++) {
        if (seg.child[static_cast<size_t>(k)] != -1 && seg.side[static_cast<size_t>(k)].wall == -1)
          continue;
        if (Texture_info[seg.side[static_cast<size_t>(k)].texture].flags & 1) have.insert("lava");
        if (Texture_info[seg.side[static_cast<size_t>(k)].texture].flags & 2) have.insert("water");
      }
      // Neighbours go into a set, so two sides leading to the same segment count once, and a
      // junction needs three different ones.
      std::set<int> out;
      for (int c : seg.child)
        if (c >= 0) out.insert(c);
      if (out.size() >= 3) have.insert("junction");
    }
    if (!l.flickers.empty()) have.insert("flickering lights");
    for (const TObject& o : l.objects) {
      // The reactor object has to stand in a segment marked special 3 to count.
      if (o.type == 9 && l.segs[static_cast<size_t>(o.seg)].special == 3) have.insert("reactor");
      if (o.type == 2) have.insert("robots");
      if (o.type == 3) have.insert("hostages");
      if (o.type == 7 && o.id >= 4 && o.id <= 6) have.insert("key " + std::to_string(o.id));
      if (o.type == 7 && (o.id < 4 || o.id > 6)) have.insert("powerups");
    }
    for (const char* f : {"plain door",
                          "blue door",
                          "red door",
                          "gold door",
                          "automatic door",
                          "two-leaf door",
                          "illusion wall",
                          "blastable wall",
                          "force field",
                          "glass",
                          "exit trigger",
                          "robot maker trigger",
                          "force field switch",
                          "switched delta lights",
                          "fuel station",
                          "robot maker",
                          "lava",
                          "water",
                          "junction",
                          "flickering lights",
                          "reactor",
                          "robots",
                          "hostages",
                          "key 4",
                          "key 5",
                          "key 6",
                          "powerups"})
      EXPECT_TRUE(have.count(f)) << f;
  }
}

TEST_F(KitLevels, TheSecretLevelIsReachedFromItsBaseLevelAndReturnsThere) {
  for (const auto& [name, base] : Secrets) {
    // The base level number starts at 1 and the list at 0, hence the subtraction.
    TLevel l = parse_level(Hog.at(Levels[static_cast<size_t>(base - 1)]));
    bool secret_exit = false;
    for (const TWall& w : l.walls)
      secret_exit |= w.trigger >= 0 && l.triggers[static_cast<size_t>(w.trigger)].type == 4;
    EXPECT_TRUE(secret_exit) << name;
    // Segment 0 is refused as well as negative numbers, so the return point must be a segment from
    // 1 up to the last.
    EXPECT_GT(l.secret_return, 0);
    EXPECT_LT(l.secret_return, static_cast<int>(l.segs.size()));
  }
}

}  // namespace
