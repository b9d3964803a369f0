// The kit's level files read on their own, from the level file layout
// (not through the game's level reader): the main hog's entries, a level's
// mine and game data, a few geometry helpers, and a fixture that reads the
// kit's mission and its level list. The game-data tables come from the
// game's asset store, so that every texture, clip, wall animation and robot
// type a level names can be checked against what the game has.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "main/assets/asset_fixture.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "support/bytes.h"

namespace kit_level {

// The corner numbers of each side, as indexes into a segment's vert. Each row runs around the
// side, so entries 0 and 2, and 1 and 3, are its diagonals; point_inside takes its normals from
// them and needs that order.
inline constexpr int Side_corners[6][4] = {{7, 6, 2, 3}, {0, 4, 7, 3}, {0, 1, 5, 4},
                                           {2, 6, 5, 1}, {4, 5, 6, 7}, {3, 2, 1, 0}};
// The side facing each side, which shares no corner with it. The table is its own inverse: 0 gives
// 2 and 2 gives 0.
inline constexpr int Opposite[6] = {2, 3, 0, 1, 5, 4};

// Reads a whole archive into memory by name: three signature bytes, then for each entry a 13-byte
// name, a 4-byte length and that many bytes. If a name occurs twice, the later entry replaces the
// earlier one. Lookups are case-sensitive.
inline std::map<std::string, std::vector<uint8_t>> hog_entries(const std::string& path) {
  std::vector<uint8_t> bytes = fixture::read_file(path);
  std::map<std::string, std::vector<uint8_t>> out;
  byte_reader r = byte_reader_over(bytes);
  char sig[3];
  byte_read_bytes(&r, sig, 3);
  EXPECT_EQ(std::memcmp(sig, "KHF", 3), 0);
  while (byte_reader_ok(&r) && byte_reader_left(&r) > 0) {
    char name[13];
    byte_read_field_string(&r, 13, name, sizeof name);
    int32_t n = byte_read_s32(&r);
    // The length is checked against what is left before any copy, since assign works on raw
    // pointers. A bad length ends the loop and keeps the entries read so far.
    if (n < 0 || static_cast<size_t>(n) > byte_reader_left(&r)) break;
    out[name].assign(r.data + r.pos, r.data + r.pos + n);
    byte_skip(&r, static_cast<size_t>(n));
  }
  EXPECT_TRUE(byte_reader_ok(&r));
  return out;
}

// A wall of -1 means the side has none. The other fields stay 0 for an open side, because the file
// stores no texture data for it.
struct TSide {
  int texture = 0, overlay = 0, wall = -1;
  std::array<int, 4> u{}, v{}, light{};
};
struct TSegment {
  std::array<int, 6> child{};
  std::array<int, 8> vert{};
  std::array<TSide, 6> side{};
  int special = 0, maker = -1, station = 0, ambient = 0, light = 0;
};
// model is filled only for render kinds 1 and 6, and clip only for 2, 4, 5 and 7. Otherwise they
// are 0, which is also a valid number, so look at render first.
struct TObject {
  int type, id, control, movement, render, seg;
  vector pos;
  int contained_type, model, clip;
};
struct TWall {
  int seg, side, hit_points, linked, type, flags, state, trigger, anim, keys;
};
// All ten slots of both arrays are read whatever links says.
struct TTrigger {
  int type, flags, links;
  std::array<int, 10> seg, side;
};
struct TLevel {
  int version = 0, game_version = 0;
  std::string palette, name;
  std::vector<vector> verts;
  std::vector<TSegment> segs;
  std::vector<TObject> objects;
  std::vector<TWall> walls;
  std::vector<TTrigger> triggers;
  int reactor_links = 0;
  std::array<int, 10> reactor_seg{}, reactor_side{};
  std::vector<std::array<int, 3>> makers;       // type mask, segment, station
  std::vector<std::array<int, 4>> light_index;  // segment, side, count, first
  std::vector<std::array<int, 6>> deltas;       // segment, side, four amounts
  std::vector<std::array<int, 2>> flickers;
  int secret_return = -1;
  std::vector<std::string> model_names;
  bool whole = false;  // every byte read, none missing
};

// Returns the text up to a newline, without it. The reader is checked before the byte is added, so
// running out of data ends the line and adds no stray character.
inline std::string read_line(byte_reader* r) {
  std::string s;
  for (;;) {
    uint8_t c = byte_read_u8(r);
    if (!byte_reader_ok(r) || c == '\n') return s;
    s += static_cast<char>(c);
  }
}

// Reads a level in file order: header, mine data, game data. Record sizes depend on masks and
// kinds read just before, so one wrong size shifts everything after it. The position checks and
// the final whole flag show such a slip. The checks do not stop the parse, which seeks to the
// stated position and goes on.
inline TLevel parse_level(const std::vector<uint8_t>& bytes) {
  TLevel l;
  byte_reader r = byte_reader_over(bytes);
  byte_skip(&r, 4);
  l.version = byte_read_s32(&r);
  const int32_t mine_at = byte_read_s32(&r), game_at = byte_read_s32(&r);
  byte_skip(&r, 7);
  l.palette = read_line(&r);
  byte_skip(&r, 8);  // reactor time and strength
  int32_t flickers = byte_read_s32(&r);
  // The reader's state is tested along with the count, here and in the later list loops, so a huge
  // count in a damaged file stops at the end of the data.
  for (int i = 0; i < flickers && byte_reader_ok(&r); i++) {
    // Declarators in one statement are evaluated left to right, which keeps the reads in file
    // order. As function arguments their order would not be fixed.
    int seg = byte_read_s16(&r), side = byte_read_s16(&r);
    l.flickers.push_back({seg, side});
    byte_skip(&r, 12);
  }
  l.secret_return = byte_read_s32(&r);
  byte_skip(&r, 36);
  EXPECT_EQ(static_cast<int32_t>(r.pos), mine_at);

  byte_seek(&r, static_cast<size_t>(mine_at));
  byte_skip(&r, 1);
  const int nv = byte_read_s16(&r), ns = byte_read_s16(&r);
  for (int i = 0; i < nv && byte_reader_ok(&r); i++) {
    vector v;
    byte_read_vector(&r, &v);
    l.verts.push_back(v);
  }
  for (int s = 0; s < ns && byte_reader_ok(&r); s++) {
    TSegment seg;
    // Only sides whose bit is set have a child number in the file. A mask of 5 reads two numbers,
    // for sides 0 and 2, and gives the other four sides -1.
    int mask = byte_read_u8(&r);
    for (int k = 0; k < 6; k++)
      seg.child[static_cast<size_t>(k)] = (mask & (1 << k)) ? byte_read_s16(&r) : -1;
    for (int& v : seg.vert) v = byte_read_s16(&r);
    int walls = byte_read_u8(&r);
    for (int k = 0; k < 6; k++)
      if (walls & (1 << k)) {
        // Wall numbers are stored in a byte, with 255 standing for no wall; it becomes -1 so that
        // later tests need only one value.
        int w = byte_read_u8(&r);
        seg.side[static_cast<size_t>(k)].wall = w == 255 ? -1 : w;
      }
    for (int k = 0; k < 6; k++) {
      TSide& side = seg.side[static_cast<size_t>(k)];
      // A side that leads to another segment and has no wall stores no texture data. Both masks
      // must be decoded before this test, and reading on here would take the next side's bytes.
      if (seg.child[static_cast<size_t>(k)] != -1 && side.wall == -1) continue;
      // The top bit tells whether an overlay number follows. 0x8005 gives texture 5 and reads two
      // more bytes; 0x0005 gives texture 5 and overlay 0.
      int t = byte_read_u16(&r);
      side.texture = t & 0x7fff;
      side.overlay = (t & 0x8000) ? byte_read_u16(&r) : 0;
      for (int c = 0; c < 4; c++) {
        side.u[static_cast<size_t>(c)] = byte_read_s16(&r);
        side.v[static_cast<size_t>(c)] = byte_read_s16(&r);
        side.light[static_cast<size_t>(c)] = byte_read_u16(&r);
      }
    }
    l.segs.push_back(seg);
  }
  // These fields follow the last segment's geometry as a table of their own, so they need a second
  // pass over the finished list.
  for (TSegment& seg : l.segs) {
    seg.special = byte_read_u8(&r);
    seg.maker = byte_read_s8(&r);
    seg.station = byte_read_u8(&r);
    seg.ambient = byte_read_u8(&r);
    seg.light = byte_read_fix(&r);
  }
  EXPECT_EQ(static_cast<int32_t>(r.pos), game_at);

  byte_seek(&r, static_cast<size_t>(game_at));
  EXPECT_EQ(byte_read_u16(&r), 0x6705);
  l.game_version = byte_read_s16(&r);
  byte_skip(&r, 31);
  // Only the object list is sought by position. The lists after it are reached by reading straight
  // on, so their counts are all that is kept from here.
  const int32_t objects_at = byte_read_s32(&r), nobj = byte_read_s32(&r);
  byte_skip(&r, 8);
  const int32_t nwalls = byte_read_s32(&r);
  byte_skip(&r, 20);
  const int32_t ntrig = byte_read_s32(&r);
  byte_skip(&r, 32);
  const int32_t nmakers = byte_read_s32(&r);
  byte_skip(&r, 8);
  const int32_t nindex = byte_read_s32(&r);
  byte_skip(&r, 8);
  const int32_t ndeltas = byte_read_s32(&r);
  byte_skip(&r, 4);
  l.name = read_line(&r);
  int names = byte_read_s16(&r);
  for (int i = 0; i < names && byte_reader_ok(&r); i++) {
    char n[13];
    byte_read_field_string(&r, 13, n, sizeof n);
    l.model_names.push_back(n);
  }
  EXPECT_EQ(static_cast<int32_t>(r.pos), objects_at);
  byte_seek(&r, static_cast<size_t>(objects_at));
  for (int i = 0; i < nobj && byte_reader_ok(&r); i++) {
    TObject o{};
    o.type = byte_read_u8(&r);
    o.id = byte_read_u8(&r);
    o.control = byte_read_u8(&r);
    o.movement = byte_read_u8(&r);
    o.render = byte_read_u8(&r);
    byte_skip(&r, 1);
    o.seg = byte_read_s16(&r);
    byte_read_vector(&r, &o.pos);
    byte_skip(&r, 36 + 8 + 12);
    o.contained_type = byte_read_s8(&r);
    byte_skip(&r, 2);
    // Movement, control and render data follow in this order, each with a size set by its kind.
    // Movement 1 with control 1 skips 64 + 20 = 84 bytes before the render data. Kinds not listed
    // add nothing.
    if (o.movement == 1) byte_skip(&r, 64);
    if (o.movement == 3) byte_skip(&r, 12);
    const std::map<int, size_t> control_size = {{1, 20}, {2, 10}, {9, 8}, {13, 4}, {14, 4}};
    if (control_size.count(o.control)) byte_skip(&r, control_size.at(o.control));
    if (o.render == 1 || o.render == 6) {
      o.model = byte_read_s32(&r);
      byte_skip(&r, 60 + 8);
    } else if (o.render == 2 || o.render == 4 || o.render == 5 || o.render == 7) {
      o.clip = byte_read_s32(&r);
      byte_skip(&r, 5);
    }
    l.objects.push_back(o);
  }
  for (int i = 0; i < nwalls && byte_reader_ok(&r); i++) {
    TWall w{};
    w.seg = byte_read_s32(&r);
    w.side = byte_read_s32(&r);
    w.hit_points = byte_read_fix(&r);
    w.linked = byte_read_s32(&r);
    w.type = byte_read_u8(&r);
    w.flags = byte_read_u8(&r);
    w.state = byte_read_u8(&r);
    // Read as signed, so a stored 255 becomes -1; the same goes for anim.
    w.trigger = byte_read_s8(&r);
    w.anim = byte_read_s8(&r);
    w.keys = byte_read_u8(&r);
    byte_skip(&r, 2);
    l.walls.push_back(w);
  }
  for (int i = 0; i < ntrig && byte_reader_ok(&r); i++) {
    TTrigger t{};
    t.type = byte_read_u8(&r);
    t.flags = byte_read_u8(&r);
    t.links = byte_read_s8(&r);
    byte_skip(&r, 9);
    for (int& s : t.seg) s = byte_read_s16(&r);
    for (int& s : t.side) s = byte_read_s16(&r);
    l.triggers.push_back(t);
  }
  l.reactor_links = byte_read_s16(&r);
  for (int& s : l.reactor_seg) s = byte_read_s16(&r);
  for (int& s : l.reactor_side) s = byte_read_s16(&r);
  for (int i = 0; i < nmakers && byte_reader_ok(&r); i++) {
    int mask = byte_read_s32(&r);
    byte_skip(&r, 12);
    int seg = byte_read_s16(&r), station = byte_read_s16(&r);
    l.makers.push_back({mask, seg, station});
  }
  for (int i = 0; i < nindex && byte_reader_ok(&r); i++) {
    int seg = byte_read_s16(&r), side = byte_read_u8(&r), count = byte_read_u8(&r),
        first = byte_read_s16(&r);
    l.light_index.push_back({seg, side, count, first});
  }
  for (int i = 0; i < ndeltas && byte_reader_ok(&r); i++) {
    int seg = byte_read_s16(&r), side = byte_read_u8(&r);
    byte_skip(&r, 1);
    int a = byte_read_u8(&r), b = byte_read_u8(&r), c = byte_read_u8(&r), d = byte_read_u8(&r);
    l.deltas.push_back({seg, side, a, b, c, d});
  }
  // True only if no read ran past the end and no byte is left over, so a list read with the wrong
  // record size shows up here.
  l.whole = byte_reader_ok(&r) && byte_reader_left(&r) == 0;
  return l;
}

// Whether a point lies inside a segment by its side planes (normals from
// the diagonals, turned toward the segment's centre), in doubles.
inline bool point_inside(const TLevel& l, int s, const vector& p) {
  // Turns a segment's corner number into a position, from 16.16 fixed point to doubles: 65536
  // becomes 1.0.
  auto at = [&](int corner) {
    const vector& v = l.verts[static_cast<size_t>(
        l.segs[static_cast<size_t>(s)].vert[static_cast<size_t>(corner)])];
    return std::array<double, 3>{v.x / 65536.0, v.y / 65536.0, v.z / 65536.0};
  };
  std::array<double, 3> centre{};
  for (int c = 0; c < 8; c++)
    for (int i = 0; i < 3; i++) centre[static_cast<size_t>(i)] += at(c)[static_cast<size_t>(i)] / 8;
  const std::array<double, 3> q{p.x / 65536.0, p.y / 65536.0, p.z / 65536.0};
  for (int k = 0; k < 6; k++) {
    auto a = at(Side_corners[k][0]), b = at(Side_corners[k][1]), c = at(Side_corners[k][2]),
         d = at(Side_corners[k][3]);
    // The cross product of the two diagonals gives the normal. It uses all four corners, so it
    // also works for a side that is not quite flat. Its length does not matter, as only signs are
    // compared.
    std::array<double, 3> e{c[0] - a[0], c[1] - a[1], c[2] - a[2]},
        f{d[0] - b[0], d[1] - b[1], d[2] - b[2]};
    std::array<double, 3> n{e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2],
                            e[0] * f[1] - e[1] * f[0]};
    std::array<double, 3> mid{(a[0] + b[0] + c[0] + d[0]) / 4, (a[1] + b[1] + c[1] + d[1]) / 4,
                              (a[2] + b[2] + c[2] + d[2]) / 4};
    auto side_of = [&](const std::array<double, 3>& x) {
      return (x[0] - mid[0]) * n[0] + (x[1] - mid[1]) * n[1] + (x[2] - mid[2]) * n[2];
    };
    // side_of captures n by reference, so turning n here changes the next call. For a side at x =
    // 0 of a segment reaching to x = 20, n ends up pointing to +x: a point at x = 5 passes, one at
    // x = -5 fails, and one exactly on the plane counts as outside.
    if (side_of(centre) < 0) n = {-n[0], -n[1], -n[2]};
    if (side_of(q) <= 0) return false;
  }
  return true;
}

// Returns the side of segment to, not of from, whose child is from. With several such sides the
// lowest wins; with none it is -1.
inline int connecting_side(const TLevel& l, int from, int to) {
  for (int k = 0; k < 6; k++)
    if (l.segs[static_cast<size_t>(to)].child[static_cast<size_t>(k)] == from) return k;
  return -1;
}

// The archive, mission text and level names are loaded once and shared by all tests of the suite,
// so tests should treat them as read-only.
class KitLevels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The data folder is set before piggy_startup, which loads the assets.
    cfile_set_hog_dir(KVX_DATA_DIR);
    fixture::set_args({});
    polymodel_table_init();
    ASSERT_EQ(piggy_startup(), 1);
    Hog = hog_entries(std::string(KVX_DATA_DIR) + "/karvane2.hog");
    // Tested with count first, because the lookup by [] below would add an empty entry for a
    // missing name.
    ASSERT_TRUE(Hog.count("k2.mn2"));
    const std::vector<uint8_t>& m = Hog["k2.mn2"];
    Mission.assign(m.begin(), m.end());
    // Level lines follow "num_levels", secret lines (name,base) "num_secrets".
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < Mission.size()) {
      size_t end = Mission.find('\n', at);
      // With no final newline, end is npos; substr then stops at the end of the text and the next
      // line ends the loop.
      lines.push_back(Mission.substr(at, end - at));
      at = end == std::string::npos ? Mission.size() : end + 1;
    }
    for (size_t i = 0; i < lines.size(); i++) {
      if (lines[i].rfind("num_levels", 0) == 0) {
        // For "num_levels = 3" the number after the equals sign is 3, and the next three lines are
        // the level names.
        int n = std::stoi(lines[i].substr(lines[i].find('=') + 1));
        for (int k = 1; k <= n; k++) Levels.push_back(lines[i + static_cast<size_t>(k)]);
      }
      if (lines[i].rfind("num_secrets", 0) == 0) {
        int n = std::stoi(lines[i].substr(lines[i].find('=') + 1));
        for (int k = 1; k <= n; k++) {
          const std::string& s = lines[i + static_cast<size_t>(k)];
          // A line "a.lvl,4" becomes the pair "a.lvl" and 4.
          Secrets.push_back({s.substr(0, s.find(',')), std::stoi(s.substr(s.find(',') + 1))});
        }
      }
    }
  }
  static void TearDownTestSuite() { piggy_shutdown(); }

  // Parses every level anew on each call, the normal ones first and then the secret ones. A level
  // the mission names but the archive lacks makes at() throw, which fails the test.
  std::vector<std::pair<std::string, TLevel>> all_levels() const {
    std::vector<std::pair<std::string, TLevel>> out;
    for (const std::string& n : Levels) out.push_back({n, parse_level(Hog.at(n))});
    for (const auto& s : Secrets) out.push_back({s.first, parse_level(Hog.at(s.first))});
    return out;
  }

  static inline std::map<std::string, std::vector<uint8_t>> Hog;
  static inline std::string Mission;
  static inline std::vector<std::string> Levels;
  static inline std::vector<std::pair<std::string, int>> Secrets;
};

}  // namespace kit_level
