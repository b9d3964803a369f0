// The kit's levels as a person flies them, read from the level files on
// their own. A walk from the player's start passes what a player can pass
// without knowing the mine: open sides, doors whose keys the ship holds,
// walls that can be shot away, and the walls and locked doors that a switch
// or a crossing has opened, or the reactor's end. It does not pass illusion
// walls or ghostly walls: those are hidden passages. On that walk each
// level gives up every key before the door that wants it, every hostage,
// the reactor (or the boss) and the exit; each key lies in light and shows
// before the ship has to blast its way to it; and a wall that can be shot
// away looks unlike the mine's plain walls. The secret exit may lie behind
// an illusion wall, for a player who looks: the wall must look unlike what
// lies around it, and its level's briefing must point at it.
#include <cmath>
#include <deque>

#include "graphics/palette.h"
#include "graphics/rle.h"
#include "kit_level_reader.h"

namespace {

using namespace kit_level;

enum { W_NORMAL = 0, W_BLASTABLE = 1, W_DOOR = 2, W_ILLUSION = 3, W_OPEN = 4, W_CLOSED = 5 };
enum { DOOR_LOCKED = 0x08 };
enum {
  T_OPEN_DOOR = 0,
  T_EXIT = 3,
  T_SECRET_EXIT = 4,
  T_UNLOCK_DOOR = 7,
  T_OPEN_WALL = 9,
  T_LIGHTS_OFF = 12,
  T_LIGHTS_ON = 13
};
enum { O_ROBOT = 2, O_HOSTAGE = 3, O_POWERUP = 7, O_REACTOR = 9 };
constexpr int Key_ids[] = {4, 5, 6};  // blue, red, gold keys
constexpr int key_bit(int id) { return 2 << (id - 4); }

using V = std::array<double, 3>;
V to_v(const vector& p) { return {p.x / 65536.0, p.y / 65536.0, p.z / 65536.0}; }
V corner(const TLevel& l, int s, int c) {
  return to_v(
      l.verts[static_cast<size_t>(l.segs[static_cast<size_t>(s)].vert[static_cast<size_t>(c)])]);
}
V centre(const TLevel& l, int s) {
  V m{};
  for (int c = 0; c < 8; c++)
    for (int i = 0; i < 3; i++)
      m[static_cast<size_t>(i)] += corner(l, s, c)[static_cast<size_t>(i)] / 8;
  return m;
}
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

const TSide& side_of(const TLevel& l, int s, int k) {
  return l.segs[static_cast<size_t>(s)].side[static_cast<size_t>(k)];
}
const TWall* wall_of(const TLevel& l, int s, int k) {
  const int w = side_of(l, s, k).wall;
  return w < 0 ? nullptr : &l.walls[static_cast<size_t>(w)];
}
bool is_boss(const TObject& o) {
  return o.type == O_ROBOT && o.id < Num_robot_types && Robot_info[o.id].boss_flag != 0;
}

// What the ship has gathered and set off so far.
struct State {
  int keys = 0;
  std::set<int> triggers;  // fired
  bool reactor_down = false;
};

struct Rules {
  bool blast = true;        // walls that can be shot away are passed
  std::set<int> illusions;  // illusion walls a player who looks flies through
};

// Whether a fired trigger of one of the types links the opening (seg, side),
// from either of its two sides.
bool opened_by(const TLevel& l, const State& st, int seg, int side,
               std::initializer_list<int> types) {
  const int c = l.segs[static_cast<size_t>(seg)].child[static_cast<size_t>(side)];
  const int back = c >= 0 ? connecting_side(l, seg, c) : -1;
  for (int t : st.triggers) {
    const TTrigger& tr = l.triggers[static_cast<size_t>(t)];
    if (std::find(types.begin(), types.end(), tr.type) == types.end()) continue;
    for (int i = 0; i < tr.links; i++) {
      const int ls = tr.seg[static_cast<size_t>(i)], lk = tr.side[static_cast<size_t>(i)];
      if ((ls == seg && lk == side) || (ls == c && lk == back)) return true;
    }
  }
  return false;
}
bool reactor_opens(const TLevel& l, const State& st, int seg, int side) {
  if (!st.reactor_down) return false;
  const int c = l.segs[static_cast<size_t>(seg)].child[static_cast<size_t>(side)];
  for (int i = 0; i < l.reactor_links; i++) {
    const int rs = l.reactor_seg[static_cast<size_t>(i)],
              rk = l.reactor_side[static_cast<size_t>(i)];
    if ((rs == seg && rk == side) || (c >= 0 && rs == c && rk == connecting_side(l, seg, c)))
      return true;
  }
  return false;
}

bool passable(const TLevel& l, const State& st, const Rules& rules, int seg, int side) {
  if (l.segs[static_cast<size_t>(seg)].child[static_cast<size_t>(side)] < 0) return false;
  const TWall* w = wall_of(l, seg, side);
  if (!w) return true;
  switch (w->type) {
    case W_OPEN: return true;
    case W_BLASTABLE: return rules.blast;
    case W_ILLUSION: return rules.illusions.count(side_of(l, seg, side).wall) != 0;
    case W_CLOSED:
      return opened_by(l, st, seg, side, {T_OPEN_WALL}) || reactor_opens(l, st, seg, side);
    case W_DOOR:
      if ((w->flags & DOOR_LOCKED) && !opened_by(l, st, seg, side, {T_UNLOCK_DOOR, T_OPEN_DOOR}) &&
          !reactor_opens(l, st, seg, side))
        return false;
      return (w->keys & 0x0e & ~st.keys) == 0 || opened_by(l, st, seg, side, {T_OPEN_DOOR});
    default: return false;  // ghostly walls and anything else
  }
}

// The segments reached from the player's start, and the order they are
// reached in (nearest first).
std::vector<bool> reach(const TLevel& l, const State& st, const Rules& rules,
                        std::vector<int>* in_order = nullptr) {
  std::vector<bool> seen(l.segs.size(), false);
  std::deque<int> todo{l.objects[0].seg};
  seen[static_cast<size_t>(todo.front())] = true;
  while (!todo.empty()) {
    const int s = todo.front();
    todo.pop_front();
    if (in_order) in_order->push_back(s);
    for (int k = 0; k < 6; k++) {
      const int c = l.segs[static_cast<size_t>(s)].child[static_cast<size_t>(k)];
      if (!passable(l, st, rules, s, k) || seen[static_cast<size_t>(c)]) continue;
      seen[static_cast<size_t>(c)] = true;
      todo.push_back(c);
    }
  }
  return seen;
}

// The walk in stages: each stage reaches what the ship can reach with what
// it holds, then takes the keys there, fires the switches and crossings
// there (a switch is shot, a crossing flown through) and destroys the
// reactor (or the boss) when it reached it. Segments are numbered in the
// order the walk first reaches them; a switch fires in the order of its
// segment, a crossing in that of the later of its two.
struct Walk {
  std::vector<int> stage;        // per segment: the stage that first reached it, -1 none
  std::vector<int> order;        // per segment: when the walk first reached it, -1 never
  std::vector<State> before;     // the state each stage started with
  std::map<int, int> key_stage;  // key id: the stage that took it
  std::map<int, int> fired_at;   // trigger: the order it fired in
  int reactor_stage = -1, exit_stage = -1, secret_stage = -1;
  State end;
};

Walk walk(const TLevel& l, const Rules& rules) {
  Walk w;
  w.stage.assign(l.segs.size(), -1);
  w.order.assign(l.segs.size(), -1);
  int next_order = 0;
  const bool boss = std::any_of(l.objects.begin(), l.objects.end(), is_boss);
  State st;
  for (int stage = 0;; stage++) {
    w.before.push_back(st);
    std::vector<int> in_order;
    const std::vector<bool> seen = reach(l, st, rules, &in_order);
    for (int s : in_order)
      if (w.stage[static_cast<size_t>(s)] < 0) {
        w.stage[static_cast<size_t>(s)] = stage;
        w.order[static_cast<size_t>(s)] = next_order++;
      }
    State next = st;
    for (const TObject& o : l.objects) {
      if (!seen[static_cast<size_t>(o.seg)]) continue;
      if (o.type == O_POWERUP && o.id >= 4 && o.id <= 6 && !(next.keys & key_bit(o.id))) {
        next.keys |= key_bit(o.id);
        w.key_stage[o.id] = stage;
      }
      if (!next.reactor_down && (boss ? is_boss(o) : o.type == O_REACTOR)) {
        next.reactor_down = true;
        w.reactor_stage = stage;
      }
    }
    for (const TWall& wall : l.walls) {
      if (wall.trigger < 0 || !seen[static_cast<size_t>(wall.seg)]) continue;
      const int c = l.segs[static_cast<size_t>(wall.seg)].child[static_cast<size_t>(wall.side)];
      if (c >= 0 && !passable(l, st, rules, wall.seg, wall.side)) continue;
      if (!next.triggers.insert(wall.trigger).second) continue;
      w.fired_at[wall.trigger] = std::max(w.order[static_cast<size_t>(wall.seg)],
                                          c >= 0 ? w.order[static_cast<size_t>(c)] : -1);
      const int type = l.triggers[static_cast<size_t>(wall.trigger)].type;
      if (type == T_EXIT && w.exit_stage < 0) w.exit_stage = stage;
      if (type == T_SECRET_EXIT && w.secret_stage < 0) w.secret_stage = stage;
    }
    const bool changed = next.keys != st.keys || next.triggers != st.triggers ||
                         next.reactor_down != st.reactor_down;
    st = next;
    if (!changed) break;
  }
  w.end = st;
  return w;
}

// The light of segment s when the walk first reaches it: its static light,
// less what the lamps switched off by then take from it. The game spreads
// a switched lamp's change over the segments around it: 16 / distance of
// the lamp's light within 80 units, at most 1.0 each, none below 0.
double light_when_reached(const TLevel& l, const Walk& w, int s) {
  std::vector<std::pair<int, int>> events;  // order, trigger
  for (auto [t, at] : w.fired_at) {
    const int type = l.triggers[static_cast<size_t>(t)].type;
    if ((type == T_LIGHTS_OFF || type == T_LIGHTS_ON) && at <= w.order[static_cast<size_t>(s)])
      events.push_back({at, t});
  }
  std::sort(events.begin(), events.end());
  std::map<std::pair<int, int>, bool> off;
  for (auto [at, t] : events) {
    const TTrigger& tr = l.triggers[static_cast<size_t>(t)];
    for (int i = 0; i < tr.links; i++)
      off[{tr.seg[static_cast<size_t>(i)], tr.side[static_cast<size_t>(i)]}] =
          tr.type == T_LIGHTS_OFF;
  }
  double light = l.segs[static_cast<size_t>(s)].light / 65536.0;
  for (auto [lamp, is_off] : off) {
    if (!is_off) continue;
    const TSide& side = side_of(l, lamp.first, lamp.second);
    const double amount =
        (Texture_info[side.overlay & 0x3fff].light + Texture_info[side.texture].light) / 65536.0;
    const V d = sub(centre(l, lamp.first), centre(l, s));
    const double dist = std::sqrt(dot(d, d));
    if (dist <= 80) light -= std::min(1.0, amount * (dist <= 1 ? 16 : 16 / dist));
  }
  return std::max(light, 0.0);
}

// ---- Textures as the kit wrote them --------------------------------------

// A texture's pixels (64 x 64 palette indices), expanded when run-length.
std::vector<uint8_t> texture_pixels(int t) {
  const bitmap_ref ref = Texture_bitmaps[t];
  piggy_make_bitmap_resident(ref);
  const bitmap& bm = Piggy_bitmaps[ref];
  std::vector<uint8_t> px(static_cast<size_t>(bm.w) * bm.h);
  bitmap raw{};
  raw.w = bm.w;
  raw.h = bm.h;
  raw.row_size = bm.w;
  raw.data = px.data();
  if (bm.flags & BITMAP_RLE)
    rle_expand_into(&bm, &raw);
  else
    for (int y = 0; y < bm.h; y++)
      std::memcpy(px.data() + static_cast<size_t>(y) * bm.w, bm.data + y * bm.row_size,
                  static_cast<size_t>(bm.w));
  return px;
}
bool see_through(int t) {
  return Piggy_bitmap_stored_flags[Texture_bitmaps[t]] & BITMAP_SUPER_TRANSPARENT;
}

// The share of the drawn pixels of texture a whose colour texture b never
// comes near (6-bit components, apart by more than `near` in sum).
double share_unlike(int a, int b, int near = 9) {
  std::set<int> theirs;
  for (uint8_t p : texture_pixels(b))
    if (p < 254) theirs.insert(p);
  int drawn = 0, unlike = 0;
  for (uint8_t p : texture_pixels(a)) {
    if (p >= 254) continue;
    drawn++;
    bool close = false;
    for (int q : theirs) {
      int d = 0;
      for (int i = 0; i < 3; i++) d += std::abs(Game_palette[p * 3 + i] - Game_palette[q * 3 + i]);
      if (d <= near) {
        close = true;
        break;
      }
    }
    unlike += !close;
  }
  return drawn ? static_cast<double>(unlike) / drawn : 0.0;
}

// The textures a side shows: the base and the overlay (0 for none).
std::pair<int, int> look(const TSide& s) { return {s.texture, s.overlay & 0x3fff}; }

// ---- Sight ---------------------------------------------------------------

// Whether one sees through the opening (seg, side): an open side, or a wall
// whose overlay has holes (glass, a grate).
bool window(const TLevel& l, int seg, int side) {
  if (l.segs[static_cast<size_t>(seg)].child[static_cast<size_t>(side)] < 0) return false;
  const TWall* w = wall_of(l, seg, side);
  if (!w || w->type == W_OPEN) return true;
  const int overlay = side_of(l, seg, side).overlay & 0x3fff;
  return overlay && see_through(overlay) && w->type != W_ILLUSION;
}

// Whether the straight line from point p in segment s to point q stays in
// the mine and passes only openings one sees through. The sides' planes are
// taken through their centres with their normals from the diagonals.
bool sight(const TLevel& l, int s, const V& p, const V& q) {
  const V d = sub(q, p);
  double t_in = 0;
  for (int steps = 0; steps < 64; steps++) {
    double t_out = 2;
    int out = -1;
    for (int k = 0; k < 6; k++) {
      V c[4];
      for (int i = 0; i < 4; i++) c[i] = corner(l, s, Side_corners[k][i]);
      const V e = sub(c[2], c[0]), f = sub(c[3], c[1]);
      V n{e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
      V mid{};
      for (const V& x : c)
        for (int i = 0; i < 3; i++) mid[static_cast<size_t>(i)] += x[static_cast<size_t>(i)] / 4;
      if (dot(sub(centre(l, s), mid), n) < 0) n = {-n[0], -n[1], -n[2]};
      const double dn = dot(d, n);
      if (dn >= 0) continue;
      const double t = dot(sub(mid, p), n) / dn;
      if (t > t_in - 1e-9 && t < t_out) {
        t_out = t;
        out = k;
      }
    }
    if (t_out >= 1) return true;  // q lies in s
    if (out < 0 || !window(l, s, out)) return false;
    t_in = t_out;
    s = l.segs[static_cast<size_t>(s)].child[static_cast<size_t>(out)];
  }
  return false;
}

// The briefing screen of a level: the text after "$S n" up to the next.
std::string briefing(const std::string& tex, int level) {
  const std::string mark = "$S " + std::to_string(level) + "\n";
  const size_t at = tex.find(mark);
  if (at == std::string::npos) return "";
  const size_t from = at + mark.size(), to = tex.find("$S ", from);
  return tex.substr(from, to == std::string::npos ? std::string::npos : to - from);
}
bool says(const std::string& text, std::initializer_list<const char*> words) {
  std::string lower;
  for (char c : text) lower += c == '\n' ? ' ' : static_cast<char>(std::tolower(c));
  return std::any_of(words.begin(), words.end(),
                     [&](const char* w) { return lower.find(w) != std::string::npos; });
}

// An illusion wall that a player who looks finds: it looks unlike every
// other side of its segment and unlike that side of the segments around it,
// and the briefing names something hidden and the way to it (up, down or a
// wall).
bool findable(const TLevel& l, const TWall& w, const std::string& brief) {
  const std::pair<int, int> mine = look(side_of(l, w.seg, w.side));
  for (int k = 0; k < 6; k++)
    if (k != w.side && look(side_of(l, w.seg, k)) == mine) return false;
  for (int c : l.segs[static_cast<size_t>(w.seg)].child)
    if (c >= 0 && l.segs[static_cast<size_t>(c)].child[static_cast<size_t>(w.side)] == -1 &&
        look(side_of(l, c, w.side)) == mine)
      return false;
  const bool way = w.side == 1   ? says(brief, {"above", "ceiling", "up "})
                   : w.side == 3 ? says(brief, {"below", "floor", "down "})
                                 : says(brief, {"wall"});
  return way && says(brief, {"hidden", "secret"});
}

class KitPlayer : public KitLevels {
 protected:
  static void SetUpTestSuite() {
    KitLevels::SetUpTestSuite();
    palette_load_file("durozi.256");
    const std::vector<uint8_t>& t = Hog.at("robot.tex");
    Robot_tex.assign(t.begin(), t.end());
  }
  static inline std::string Robot_tex;
};

TEST_F(KitPlayer, TheWalkTakesEveryKeyBeforeItsDoorEveryHostageTheReactorAndTheExit) {
  for (const auto& [file, l] : all_levels()) {
    SCOPED_TRACE(file);
    const Walk w = walk(l, Rules{});
    for (int id : Key_ids) {
      ASSERT_TRUE(w.key_stage.count(id)) << "key " << id << " is not reached";
      // Each door that wants it is passed, and not before the key is held.
      for (const TWall& wall : l.walls) {
        if (wall.type != W_DOOR || !(wall.keys & key_bit(id))) continue;
        const int c = l.segs[static_cast<size_t>(wall.seg)].child[static_cast<size_t>(wall.side)];
        ASSERT_GE(c, 0);
        const int near = std::min(w.stage[static_cast<size_t>(wall.seg)],
                                  w.stage[static_cast<size_t>(c)]),
                  far = std::max(w.stage[static_cast<size_t>(wall.seg)],
                                 w.stage[static_cast<size_t>(c)]);
        EXPECT_GE(near, 0) << "key " << id << ": its door is not reached";
        EXPECT_GT(far, w.key_stage.at(id)) << "key " << id << ": its door is passed before";
      }
    }
    for (const TObject& o : l.objects)
      if (o.type == O_HOSTAGE) {
        EXPECT_GE(w.stage[static_cast<size_t>(o.seg)], 0) << "a hostage";
      }
    EXPECT_GE(w.reactor_stage, 0) << "the reactor (or the boss) is not reached";
    EXPECT_GT(w.exit_stage, w.reactor_stage) << "the exit opens when the reactor goes";
    for (size_t s = 0; s < l.segs.size(); s++)
      if (std::count(l.segs[s].child.begin(), l.segs[s].child.end(), -2)) {
        EXPECT_GE(w.stage[s], 0) << "the tunnel's end";
      }
  }
}

TEST_F(KitPlayer, EveryKeyLiesInLightAndShowsBeforeTheShipMustBlastOrPassItsDoor) {
  for (const auto& [file, l] : all_levels()) {
    SCOPED_TRACE(file);
    const Walk w = walk(l, Rules{});
    for (const TObject& key : l.objects) {
      if (key.type != O_POWERUP || key.id < 4 || key.id > 6) continue;
      SCOPED_TRACE("key " + std::to_string(key.id));
      ASSERT_TRUE(w.key_stage.count(key.id));
      EXPECT_GE(light_when_reached(l, w, key.seg), 0.3) << "a dark segment";
      // Seen from a segment the ship reaches with what it held then,
      // without shooting a wall away: from the segment's centre or a point
      // halfway to one of its corners, within 150 units.
      const State& then = w.before[static_cast<size_t>(w.key_stage.at(key.id))];
      const std::vector<bool> plain = reach(l, then, Rules{false, {}});
      bool seen = false;
      for (size_t s = 0; s < l.segs.size() && !seen; s++) {
        if (!plain[s] || static_cast<int>(s) == key.seg) continue;
        const V m = centre(l, static_cast<int>(s));
        for (int c = -1; c < 8 && !seen; c++) {
          V p = m;
          if (c >= 0)
            for (int i = 0; i < 3; i++)
              p[static_cast<size_t>(i)] =
                  (m[static_cast<size_t>(i)] +
                   corner(l, static_cast<int>(s), c)[static_cast<size_t>(i)]) /
                  2;
          const V d = sub(to_v(key.pos), p);
          seen = dot(d, d) < 150.0 * 150.0 && sight(l, static_cast<int>(s), p, to_v(key.pos));
        }
      }
      EXPECT_TRUE(seen) << "no segment before it shows it";
    }
  }
}

TEST_F(KitPlayer, AWallThatCanBeShotAwayLooksUnlikeThePlainWalls) {
  // The plain walls: what the levels' bare surfaces show.
  std::set<int> plain, elsewhere;
  std::map<int, std::string> blastable;
  for (const auto& [file, l] : all_levels())
    for (size_t s = 0; s < l.segs.size(); s++)
      for (int k = 0; k < 6; k++) {
        const TSide& side = l.segs[s].side[static_cast<size_t>(k)];
        const bool surface = l.segs[s].child[static_cast<size_t>(k)] == -1;
        const TWall* w = side.wall >= 0 ? &l.walls[static_cast<size_t>(side.wall)] : nullptr;
        if (surface && !w) plain.insert(side.texture);
        if (w && w->type == W_BLASTABLE) {
          blastable[side.overlay & 0x3fff] = file;
        } else if (surface || w) {
          elsewhere.insert(side.texture);
          elsewhere.insert(side.overlay & 0x3fff);
        }
      }
  ASSERT_FALSE(blastable.empty());
  for (const auto& [t, file] : blastable) {
    SCOPED_TRACE(file + ": texture " + std::to_string(t));
    ASSERT_NE(t, 0) << "a blastable wall shows its grate as an overlay";
    EXPECT_FALSE(elsewhere.count(t)) << "a wall that cannot be shot away shows it too";
    EXPECT_TRUE(see_through(t)) << "one sees through it";
    for (int p : plain) EXPECT_GE(share_unlike(t, p), 0.2) << "it looks like plain texture " << p;
  }
}

TEST_F(KitPlayer, ASecretExitIsFoundByAPlayerWhoLooks) {
  for (const auto& [name, base] : Secrets) {
    SCOPED_TRACE(name);
    const TLevel l = parse_level(Hog.at(Levels[static_cast<size_t>(base - 1)]));
    const std::string brief = briefing(Robot_tex, base);
    Rules looking;
    for (size_t i = 0; i < l.walls.size(); i++)
      if (l.walls[i].type == W_ILLUSION && findable(l, l.walls[i], brief))
        looking.illusions.insert(static_cast<int>(i));
    EXPECT_LT(walk(l, Rules{}).secret_stage, 0) << "the secret exit is in plain sight";
    EXPECT_GE(walk(l, looking).secret_stage, 0)
        << "no secret exit behind a wall that looks odd and that the briefing points at";
  }
}

// A briefing's robot movie is named by the character right after "$R" (a
// space there names no movie and types what follows), and its keys go by
// the names the HUD gives them.
TEST_F(KitPlayer, BriefingsStartTheirRobotMoviesAndNameTheKeysAsTheHudDoes) {
  const std::vector<uint8_t> bytes =
      fixture::read_file(std::string(KVX_DATA_DIR) + "/robots-l.mvl");
  const std::string library(bytes.begin(), bytes.end());
  int movies = 0;
  for (size_t at = Robot_tex.find("$R"); at != std::string::npos;
       at = Robot_tex.find("$R", at + 2)) {
    ASSERT_LT(at + 2, Robot_tex.size());
    const std::string movie = std::string("rb") + Robot_tex[at + 2] + ".mve";
    EXPECT_NE(library.find(movie), std::string::npos)
        << "\"" << movie << "\" is not in robots-l.mvl";
    movies++;
  }
  EXPECT_GT(movies, 0);
  const std::vector<uint8_t> t = fixture::read_file(std::string(KVX_DATA_DIR) + "/karvane.tex");
  const std::string texts = "\n" + std::string(t.begin(), t.end());
  for (size_t at = Robot_tex.find("Keys:"); at != std::string::npos;
       at = Robot_tex.find("Keys:", at + 5)) {
    std::string word;
    for (size_t i = at + 5; i < Robot_tex.size() && Robot_tex[i] != '\n'; i++) {
      const char c = Robot_tex[i];
      if (std::isalpha(static_cast<unsigned char>(c))) {
        word += word.empty() ? static_cast<char>(std::toupper(c)) : c;
        continue;
      }
      if (!word.empty()) {
        EXPECT_NE(texts.find("\n" + word + "\n"), std::string::npos)
            << "the briefing's \"" << word << "\" key is not a key name of the HUD";
      }
      word.clear();
    }
  }
}

}  // namespace
