// The mine builder: boxes grown side to side, walls, triggers and objects,
// then texture coordinates and baked light. A texture repeats every 20.0
// units (one segment of a corridor); light falls off with distance from the
// light panels and spreads three segments through open sides, and each
// panel's share is kept as its delta lights so that it can be switched.
#include "mine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gamedata_tables.h"
#include "kit.h"

namespace kit {
namespace {

// Where each of the eight corners lies on x, y and z: corners 0 to 3 are at low z, 4 to 7 at high
// z. The box, growth and join code rely on this order, so it has to agree with the corner numbers
// in Side_corners.
constexpr int Corner_sign[8][3] = {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1},
                                   {1, 1, 1},  {1, -1, 1},  {-1, -1, 1},  {-1, 1, 1}};
// Side_axis and Side_sign together say which way a side looks: side 2 has axis 0 and sign 1, so it
// is the +x side, and side 5 is the -z side.
constexpr int Side_axis[6] = {0, 1, 0, 1, 2, 2};
constexpr int Side_sign[6] = {-1, 1, 1, -1, 1, -1};
// The two axes that span a side, width first and then height. For side 4 (+z) they are x and y, so
// in grow() dw widens along x and dh along y.
constexpr int Plane_axes[6][2] = {{2, 1}, {0, 2}, {2, 1}, {0, 2}, {0, 1}, {0, 1}};
constexpr double TEXTURE_SPAN = 20.0;

V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 mul(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double len(V3 a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back unchanged instead of being divided by zero, so callers may get a result
// whose length is not 1.
V3 unit(V3 a) {
  double l = len(a);
  return l > 0 ? mul(a, 1.0 / l) : a;
}
// Returns a reference, so that grow() can move a point along an axis chosen at run time.
double& comp(V3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Looks up the corner with these three signs. Each entry must be 1 or -1; a 0 matches nothing and
// ends in die().
int corner_with(const int sign[3]) {
  for (int c = 0; c < 8; c++)
    if (Corner_sign[c][0] == sign[0] && Corner_sign[c][1] == sign[1] &&
        Corner_sign[c][2] == sign[2])
      return c;
  die("no such corner");
}
// The corner across the given axis (the same corner of the next box).
int corner_across(int c, int axis) {
  // Flipping one sign gives the partner corner. Corner 0 is (1, 1, -1); across axis 2 it becomes
  // (1, 1, 1), which is corner 4.
  int s[3] = {Corner_sign[c][0], Corner_sign[c][1], Corner_sign[c][2]};
  s[axis] = -s[axis];
  return corner_with(s);
}

// Light given off by a texture. Number 0, unpainted sides (negative) and numbers past the table
// give none, so an overlay of 0 adds nothing to a side.
double texture_light(int t) {
  return t > 0 && t < static_cast<int>(Textures.size()) ? Textures[static_cast<size_t>(t)].light
                                                        : 0;
}
int texture_flags(int t) {
  return t >= 0 && t < static_cast<int>(Textures.size()) ? Textures[static_cast<size_t>(t)].flags
                                                         : 0;
}

// A side is drawn and lit when it is solid (child -1) or carries a wall. An open side without a
// wall has no surface, and neither has the outside side (child -2) unless a wall stands on it.
bool has_surface(const KSegment& s, int side) {
  return s.child[static_cast<size_t>(side)] == -1 || s.side[static_cast<size_t>(side)].wall != -1;
}

// Whether p lies inside the segment by more than tol, by its six side planes.
bool inside(const Level& l, int seg, V3 p, double tol) {
  // The side normals point inward, so the dot product is the depth behind each plane. With a tol
  // of 0 or more, a point lying on a plane counts as not inside, which lets neighbours share
  // corners.
  for (int k = 0; k < 6; k++)
    if (dot(sub(p, side_center(l, seg, k)), side_normal(l, seg, k)) <= tol) return false;
  return true;
}

}  // namespace

V3 side_center(const Level& l, int seg, int side) {
  V3 c{0, 0, 0};
  const KSegment& s = l.segs[static_cast<size_t>(seg)];
  for (int k = 0; k < 4; k++)
    c = add(c, l.verts[static_cast<size_t>(s.vert[static_cast<size_t>(Side_corners[side][k])])]);
  return mul(c, 0.25);
}

V3 segment_center(const Level& l, int seg) {
  V3 c{0, 0, 0};
  for (int v : l.segs[static_cast<size_t>(seg)].vert) c = add(c, l.verts[static_cast<size_t>(v)]);
  return mul(c, 0.125);
}

// The inward unit normal. It is built from the two diagonals, so it uses all four corners even
// when they are not quite in one plane, and is then turned toward the segment centre, which makes
// the corner winding irrelevant.
V3 side_normal(const Level& l, int seg, int side) {
  const KSegment& s = l.segs[static_cast<size_t>(seg)];
  auto at = [&](int k) {
    return l.verts[static_cast<size_t>(s.vert[static_cast<size_t>(Side_corners[side][k])])];
  };
  V3 n = unit(cross(sub(at(2), at(0)), sub(at(3), at(1))));
  if (dot(n, sub(segment_center(l, seg), side_center(l, seg, side))) < 0) n = mul(n, -1);
  return n;
}

int MineBuilder::new_vertex(V3 p) {
  l_.verts.push_back(p);
  return static_cast<int>(l_.verts.size()) - 1;
}

// Makes a free-standing segment with eight vertices of its own. lo must hold the smaller
// coordinates, since corners with a positive sign take theirs from hi. Further segments are
// attached with grow() or join().
int MineBuilder::box(V3 lo, V3 hi) {
  KSegment s;
  for (int c = 0; c < 8; c++)
    s.vert[static_cast<size_t>(c)] =
        new_vertex({Corner_sign[c][0] > 0 ? hi.x : lo.x, Corner_sign[c][1] > 0 ? hi.y : lo.y,
                    Corner_sign[c][2] > 0 ? hi.z : lo.z});
  l_.segs.push_back(s);
  return static_cast<int>(l_.segs.size()) - 1;
}

// Attaches a new segment to a free side of an existing one and links both ways. The near corners
// are the same vertices as those of the old side, so later changes to vertex numbers keep the two
// together.
int MineBuilder::grow(int from, int side, double depth, Far far) {
  if (l_.segs[static_cast<size_t>(from)].child[static_cast<size_t>(side)] != -1)
    die("segment " + std::to_string(from) + " side " + std::to_string(side) + " is taken");
  const int axis = Side_axis[side], sign = Side_sign[side];
  KSegment s;
  for (int c = 0; c < 8; c++) {
    // First the corners that touch the old segment. Growing through side 2 (+x), new corner 2 at
    // low x takes the vertex of old corner 1 at high x. The next loop reads these, so it has to
    // run second.
    if (Corner_sign[c][axis] == sign) continue;
    s.vert[static_cast<size_t>(c)] =
        l_.segs[static_cast<size_t>(from)].vert[static_cast<size_t>(corner_across(c, axis))];
  }
  for (int c = 0; c < 8; c++) {
    if (Corner_sign[c][axis] != sign) continue;
    V3 p = l_.verts[static_cast<size_t>(s.vert[static_cast<size_t>(corner_across(c, axis))])];
    // The far side starts as a copy of the near one, moved by depth along the world axis rather
    // than along the side's normal, so a slanted near side gives an equally slanted far side.
    comp(p, axis) += sign * depth;
    // Half of the change goes to each edge: with dw = 4 a side 20 wide ends 24 wide, its corners
    // moved 2 outward. Negative values narrow it.
    comp(p, Plane_axes[side][0]) += Corner_sign[c][Plane_axes[side][0]] * far.dw / 2;
    comp(p, Plane_axes[side][1]) += Corner_sign[c][Plane_axes[side][1]] * far.dh / 2;
    s.vert[static_cast<size_t>(c)] = new_vertex(add(p, far.shift));
  }
  // The new segment is stored only once it is complete; push_back may move the vector, so the
  // links below go through indices instead of references.
  l_.segs.push_back(s);
  const int n = static_cast<int>(l_.segs.size()) - 1;
  l_.segs[static_cast<size_t>(from)].child[static_cast<size_t>(side)] = n;
  l_.segs[static_cast<size_t>(n)].child[static_cast<size_t>(Opposite_side[side])] = from;
  return n;
}

// Connects two existing segments whose sides already meet, for instance to close a loop. The sides
// must face each other, both must be free, and their corners must coincide to within 1e-6.
void MineBuilder::join(int a, int side_a, int b, int side_b) {
  KSegment& sa = l_.segs[static_cast<size_t>(a)];
  KSegment& sb = l_.segs[static_cast<size_t>(b)];
  if (side_b != Opposite_side[side_a]) die("join of sides that do not face each other");
  if (sa.child[static_cast<size_t>(side_a)] != -1 || sb.child[static_cast<size_t>(side_b)] != -1)
    die("join of a side that is taken");
  const int axis = Side_axis[side_a];
  for (int k = 0; k < 4; k++) {
    // Corner k of side_a meets the corner of b that lies across the shared axis, so the pairs are
    // found from the tables and not by searching for near points.
    int ca = Side_corners[side_a][k], cb = corner_across(ca, axis);
    int va = sa.vert[static_cast<size_t>(ca)], vb = sb.vert[static_cast<size_t>(cb)];
    if (len(sub(l_.verts[static_cast<size_t>(va)], l_.verts[static_cast<size_t>(vb)])) > 1e-6)
      die("join of segments " + std::to_string(a) + " and " + std::to_string(b) +
          " whose sides do not meet");
    // The vertex of b is replaced in the whole level and not just in b, because other segments
    // grown from b may use it too. The unused vertex stays in the list until finish() renumbers.
    for (KSegment& s : l_.segs)
      for (int& v : s.vert)
        if (v == vb) v = va;
  }
  sa.child[static_cast<size_t>(side_a)] = b;
  sb.child[static_cast<size_t>(side_b)] = a;
}

// Marks the side as the way out of the mine with child -2. level_problem() accepts a level only
// with exactly one such side.
void MineBuilder::outside(int seg, int side) {
  if (l_.segs[static_cast<size_t>(seg)].child[static_cast<size_t>(side)] != -1)
    die("outside side is taken");
  l_.segs[static_cast<size_t>(seg)].child[static_cast<size_t>(side)] = -2;
}

void MineBuilder::paint(int seg, int side, int texture, int overlay) {
  KSide& s = l_.segs[static_cast<size_t>(seg)].side[static_cast<size_t>(side)];
  s.texture = texture;
  s.overlay = overlay;
}

// Fills just the sides that have no texture yet, so sides painted earlier keep theirs. Sides still
// unpainted at the end get the theme textures in finish().
void MineBuilder::paint_segment(int seg, int texture) {
  for (KSide& s : l_.segs[static_cast<size_t>(seg)].side)
    if (s.texture < 0) s.texture = texture;
}

// Puts a single wall on one side and records it in both directions, side to wall and wall to side.
// Where the side has a neighbour, level_problem() wants a wall of the same type on the far side
// too; wall_pair() makes both.
int MineBuilder::wall(int seg, int side, int type) {
  KSide& s = l_.segs[static_cast<size_t>(seg)].side[static_cast<size_t>(side)];
  if (s.wall != -1) die("side with two walls");
  KWall w;
  w.seg = seg;
  w.side = side;
  w.type = type;
  l_.walls.push_back(w);
  s.wall = static_cast<int>(l_.walls.size()) - 1;
  return s.wall;
}

// The near wall is made first, so the far one has the returned index plus one. door() depends on
// that.
int MineBuilder::wall_pair(int seg, int side, int type) {
  int c = l_.segs[static_cast<size_t>(seg)].child[static_cast<size_t>(side)];
  if (c < 0)
    die("wall pair on segment " + std::to_string(seg) + " side " + std::to_string(side) +
        ", which has no neighbour");
  int w = wall(seg, side, type);
  wall(c, Opposite_side[side], type);
  return w;
}

// A door is a wall pair whose two halves share animation, keys and flags. Both sides show the
// first frame of the animation as their overlay. anim must be a valid index into Doors, as it is
// not checked here.
int MineBuilder::door(int seg, int side, int anim, int keys, int flags) {
  int w = wall_pair(seg, side, WALL_DOOR);
  int frame0 = wall_anim_frames(Doors[static_cast<size_t>(anim)]).front();
  int c = l_.segs[static_cast<size_t>(seg)].child[static_cast<size_t>(side)];
  for (int i : {w, w + 1}) {
    l_.walls[static_cast<size_t>(i)].anim = anim;
    l_.walls[static_cast<size_t>(i)].keys = keys;
    l_.walls[static_cast<size_t>(i)].flags = flags;
  }
  for (auto [s, k] : {std::pair{seg, side}, std::pair{c, Opposite_side[side]}}) {
    l_.segs[static_cast<size_t>(s)].side[static_cast<size_t>(k)].overlay = frame0;
    fit(s, k);
  }
  return w;
}

// Sets the trigger on the wall and, if there is one, on the wall at the other side of the same
// opening, so that it is attached from both directions.
void MineBuilder::trigger_on(int w, int t) {
  const KWall& near = l_.walls[static_cast<size_t>(w)];
  l_.walls[static_cast<size_t>(w)].trigger = t;
  int c = l_.segs[static_cast<size_t>(near.seg)].child[static_cast<size_t>(near.side)];
  if (c >= 0) {
    int far =
        l_.segs[static_cast<size_t>(c)].side[static_cast<size_t>(Opposite_side[near.side])].wall;
    if (far >= 0) l_.walls[static_cast<size_t>(far)].trigger = t;
  }
}

// Stores the trigger and returns its index, which does nothing until trigger_on() ties it to a
// wall. What a link must point at depends on the type and is checked in level_problem().
int MineBuilder::trigger(int type, std::vector<std::pair<int, int>> links, int flags) {
  KTrigger t;
  t.type = type;
  t.flags = flags;
  t.links = std::move(links);
  l_.triggers.push_back(t);
  return static_cast<int>(l_.triggers.size()) - 1;
}

int MineBuilder::add_object(const KObject& o) {
  l_.objects.push_back(o);
  return static_cast<int>(l_.objects.size()) - 1;
}

namespace {
std::array<V3, 3> facing(V3 forward) {
  V3 f = unit(forward);
  // A nearly vertical forward is almost parallel to y, which would make the cross product below
  // vanish, so z serves as up instead. For forward (0, 0, 1) the result is right (1, 0, 0) and up
  // (0, 1, 0).
  V3 up = std::fabs(f.y) > 0.9 ? V3{0, 0, 1} : V3{0, 1, 0};
  V3 right = unit(cross(up, f));
  return {right, cross(f, right), f};
}
}  // namespace

void MineBuilder::player_start(int seg, V3 forward) {
  const BuiltModel& ship = models()[static_cast<size_t>(model_number("ship"))];
  KObject o;
  o.type = OBJ_PLAYER;
  o.control = CT_FLYING;
  o.movement = MT_PHYSICS;
  o.render = RT_MODEL;
  o.seg = seg;
  o.pos = segment_center(l_, seg);
  o.orient = facing(forward);
  o.size = ship.radius;
  o.shields = 100.0;
  o.mass = 4.0;
  o.drag = 0.033;
  o.physics_flags = 0x01 | 0x02 | 0x08 | 0x40;  // turn roll, levelling, wiggle, uses thrust
  o.model = model_number("ship");
  // The player must be object 0, so it goes to the front. This shifts objects added before by one,
  // and indices that add_object() returned for them no longer fit.
  l_.objects.insert(l_.objects.begin(), o);
}

void MineBuilder::robot(int seg, int type, V3 offset, int contained_powerup) {
  if (contained_powerup >= 0)
    robot_carrying(seg, type, offset, OBJ_POWERUP, contained_powerup, 1);
  else
    robot_carrying(seg, type, offset, -1, 0, 0);
}

// Places a robot at the segment centre plus an offset along the world axes. Strength, mass, drag
// and behaviour come from its table entry, the size from its model. A negative contained_type
// leaves it empty-handed, whatever the id and count.
void MineBuilder::robot_carrying(int seg, int type, V3 offset, int contained_type, int contained_id,
                                 int count) {
  const RobotDef& r = Robots[static_cast<size_t>(type)];
  KObject o;
  o.type = OBJ_ROBOT;
  o.id = type;
  o.control = CT_AI;
  o.movement = MT_PHYSICS;
  o.render = RT_MODEL;
  o.seg = seg;
  o.pos = add(segment_center(l_, seg), offset);
  o.orient = facing({0, 0, -1});
  o.model = model_number(r.model);
  o.size = models()[static_cast<size_t>(o.model)].radius;
  o.shields = r.strength;
  o.mass = r.mass;
  o.drag = r.drag;
  o.ai_behaviour = r.behaviour;
  o.ai_hide_segment = seg;
  if (contained_type >= 0) {
    o.contained_type = contained_type;
    o.contained_id = contained_id;
    o.contained_count = count;
  }
  add_object(o);
}

// id must be a valid index into Powerups. Size and clip come from that entry, and the time per
// frame is the clip's play time shared among its frames.
void MineBuilder::powerup(int seg, int id, V3 offset, int count) {
  const PowerupDef& p = Powerups[static_cast<size_t>(id)];
  const ClipDef& c = Clips[static_cast<size_t>(p.clip)];
  KObject o;
  o.type = OBJ_POWERUP;
  o.id = id;
  o.control = CT_POWERUP;
  o.render = RT_POWERUP;
  o.seg = seg;
  o.pos = add(segment_center(l_, seg), offset);
  o.size = p.size;
  o.shields = 20.0;
  o.powerup_count = count;
  o.clip = p.clip;
  o.frame_time = c.play_time / c.count;
  add_object(o);
}

void MineBuilder::hostage(int seg, V3 offset) {
  const int clip = 9;
  KObject o;
  o.type = OBJ_HOSTAGE;
  o.control = CT_POWERUP;
  o.render = RT_HOSTAGE;
  o.seg = seg;
  o.pos = add(segment_center(l_, seg), offset);
  o.size = 4.5;
  o.shields = 20.0;
  o.clip = clip;
  o.frame_time = Clips[clip].play_time / Clips[clip].count;
  add_object(o);
}

// Adds the reactor object and also marks its segment. A segment has one special value, so a later
// fuel_station(), repair_station() or robot_maker() on it would replace the mark.
void MineBuilder::reactor(int seg) {
  KObject o;
  o.type = OBJ_REACTOR;
  o.control = CT_REACTOR;
  o.render = RT_MODEL;
  o.seg = seg;
  o.pos = segment_center(l_, seg);
  o.model = model_number("reactor");
  o.size = models()[static_cast<size_t>(o.model)].radius;
  o.shields = 200.0;
  add_object(o);
  l_.segs[static_cast<size_t>(seg)].special = SEG_REACTOR;
}

// An object with a light intensity. compute_light() reads side textures and not objects, so this
// adds nothing to the baked light.
void MineBuilder::light_object(int seg, double intensity, V3 offset) {
  KObject o;
  o.type = OBJ_LIGHT;
  o.control = CT_LIGHT;
  o.seg = seg;
  o.pos = add(segment_center(l_, seg), offset);
  o.light_intensity = intensity;
  add_object(o);
}

void MineBuilder::fuel_station(int seg) { l_.segs[static_cast<size_t>(seg)].special = SEG_FUEL; }
void MineBuilder::repair_station(int seg) {
  l_.segs[static_cast<size_t>(seg)].special = SEG_REPAIR;
}

void MineBuilder::robot_maker(int seg, std::vector<int> robot_types) {
  KMaker m;
  // The robot types form a bit set in 32-bit words: type 35 sets bit 3 of word 1. Naming a type
  // twice changes nothing.
  for (int t : robot_types) m.types[t / 32] |= 1u << (t % 32);
  m.seg = seg;
  KSegment& s = l_.segs[static_cast<size_t>(seg)];
  s.special = SEG_ROBOT_MAKER;
  // Segment and maker refer to each other, and the index is taken before the push so that it
  // matches the new entry. The maker's station number is not known yet; finish() fills it in.
  s.maker = static_cast<int>(l_.makers.size());
  l_.makers.push_back(m);
}

// Turns a side into a light panel by its overlay. Only the overlay's light creates delta lights in
// compute_light(), and light triggers and flickers are accepted only on such sides.
void MineBuilder::light(int seg, int side, int overlay) {
  if (texture_light(overlay) <= 0) die("a light panel needs a texture that gives light");
  l_.segs[static_cast<size_t>(seg)].side[static_cast<size_t>(side)].overlay = overlay;
}

// The side is not checked here, so light() may follow later; level_problem() rejects a flicker
// whose side has no light-giving overlay.
void MineBuilder::flicker(int seg, int side, uint32_t mask, double delay) {
  l_.flickers.push_back({seg, side, mask, 0.0, delay});
}

// Projects the corners onto two axes in the plane of the side. World coordinates are used, so the
// pattern runs on across neighbouring sides in the same plane.
void MineBuilder::compute_uv(int seg, int side) {
  KSide& s = l_.segs[static_cast<size_t>(seg)].side[static_cast<size_t>(side)];
  V3 n = side_normal(l_, seg, side);
  // Floors and ceilings take z as up: with a normal near the y axis, projecting y into the plane
  // would leave next to nothing to give a direction.
  V3 up_world = std::fabs(n.y) > 0.7 ? V3{0, 0, 1} : V3{0, 1, 0};
  V3 up = unit(sub(up_world, mul(n, dot(up_world, n))));
  // Seen from inside the segment, looking out through the side.
  V3 right = cross(up, mul(n, -1));
  double umin = 1e9, umax = -1e9, vmin = 1e9, vmax = -1e9;
  for (int k = 0; k < 4; k++) {
    V3 p = l_.verts[static_cast<size_t>(
        l_.segs[static_cast<size_t>(seg)].vert[static_cast<size_t>(Side_corners[side][k])])];
    s.u[static_cast<size_t>(k)] = dot(p, right) / TEXTURE_SPAN;
    // v grows downward, hence the minus sign.
    s.v[static_cast<size_t>(k)] = -dot(p, up) / TEXTURE_SPAN;
    umin = std::min(umin, s.u[static_cast<size_t>(k)]);
    umax = std::max(umax, s.u[static_cast<size_t>(k)]);
    vmin = std::min(vmin, s.v[static_cast<size_t>(k)]);
    vmax = std::max(vmax, s.v[static_cast<size_t>(k)]);
  }
  for (int k = 0; k < 4; k++) {
    // A fitted side shows its texture exactly once, from 0 to 1 in both directions, whatever its
    // size.
    if (s.fit) {
      s.u[static_cast<size_t>(k)] = (s.u[static_cast<size_t>(k)] - umin) / (umax - umin);
      s.v[static_cast<size_t>(k)] = (s.v[static_cast<size_t>(k)] - vmin) / (vmax - vmin);
    } else {
      // Whole repeats are removed, which leaves the picture unchanged but keeps numbers small.
      // Corners at 30 and 70 units along right give 1.5 and 3.5, and become 0.5 and 2.5.
      // level_problem() refuses values of 15 or more.
      s.u[static_cast<size_t>(k)] -= std::floor(umin);
      s.v[static_cast<size_t>(k)] -= std::floor(vmin);
    }
  }
}

// Bakes the light in two passes: each glowing side adds its share to the corners within reach,
// then the sums plus ambient become the final values. Textures must be settled first. Deltas and
// index records are appended without clearing the old ones, so it is meant to run once per level.
void MineBuilder::compute_light(double ambient) {
  const int n = static_cast<int>(l_.segs.size());
  std::vector<std::array<std::array<double, 4>, 6>> sum(static_cast<size_t>(n));
  // Light goes through an opening with no wall, an open wall or an illusion. Doors stop it, as do
  // the other wall types.
  auto passes_light = [&](int seg, int side) {
    const KSegment& s = l_.segs[static_cast<size_t>(seg)];
    if (s.child[static_cast<size_t>(side)] < 0) return false;
    int w = s.side[static_cast<size_t>(side)].wall;
    return w < 0 || l_.walls[static_cast<size_t>(w)].type == WALL_OPEN ||
           l_.walls[static_cast<size_t>(w)].type == WALL_ILLUSION;
  };
  for (int seg = 0; seg < n; seg++)
    for (int side = 0; side < 6; side++) {
      const KSegment& src = l_.segs[static_cast<size_t>(seg)];
      if (!has_surface(src, side)) continue;
      const KSide& ss = src.side[static_cast<size_t>(side)];
      // The lower 14 bits of the overlay are its texture number; the upper bits are masked off
      // before the lookup.
      const double panel = texture_light(ss.overlay & 0x3fff);
      const double strength = panel + texture_light(ss.texture);
      if (strength <= 0) continue;
      // The source stands one unit in front of the side. On the plane itself, the side's own
      // corners would see it exactly edge-on.
      const V3 at = add(side_center(l_, seg, side), side_normal(l_, seg, side));
      // Segments up to three steps away through open sides.
      std::vector<int> reach{seg}, depth{0};
      // A breadth-first walk: reach grows while it is read, so it goes by index, and depth runs
      // parallel to it. Each segment enters once, at its shortest distance. In a straight corridor
      // a panel lights its own segment and the next three each way.
      for (size_t i = 0; i < reach.size(); i++) {
        if (depth[i] == 3) continue;
        for (int k = 0; k < 6; k++) {
          if (!passes_light(reach[i], k)) continue;
          int c = l_.segs[static_cast<size_t>(reach[i])].child[static_cast<size_t>(k)];
          if (std::find(reach.begin(), reach.end(), c) != reach.end()) continue;
          reach.push_back(c);
          depth.push_back(depth[i] + 1);
        }
      }
      // Remembers where this source's deltas begin, so that the index records below cover just its
      // own.
      const size_t first = l_.deltas.size();
      for (int t : reach)
        for (int k = 0; k < 6; k++) {
          const KSegment& ts = l_.segs[static_cast<size_t>(t)];
          if (!has_surface(ts, k)) continue;
          const V3 tn = side_normal(l_, t, k);
          std::array<int, 4> amount{};
          for (int c = 0; c < 4; c++) {
            V3 p = l_.verts[static_cast<size_t>(ts.vert[static_cast<size_t>(Side_corners[k][c])])];
            // Only distance and angle count from here on; nothing tests whether the straight line
            // to the corner is blocked.
            V3 d = sub(at, p);
            // A floor of one unit keeps the division below away from zero.
            double dist = std::max(len(d), 1.0);
            // A surface turned away or edge-on still gets 0.3 of the light, one facing the source
            // squarely gets all of it.
            double face = 0.3 + 0.7 * std::max(0.0, dot(tn, d) / dist);
            double x = dist / 20.0;
            // At 20 units the light is halved, at 40 it is a fifth. Strength 1 seen squarely from
            // 20 units gives 0.5, stored as 16 in steps of 1/32.
            double light = strength / (1 + x * x) * face;
            amount[static_cast<size_t>(c)] =
                std::min(255, static_cast<int>(std::lround(light * 32)));
            // The sum takes the rounded amount and not the exact light, so the baked value and the
            // delta record agree to the step.
            sum[static_cast<size_t>(t)][static_cast<size_t>(k)][static_cast<size_t>(c)] +=
                amount[static_cast<size_t>(c)] / 32.0;
          }
          // Panels can be switched and shot out: their share is kept apart.
          if (panel > 0 && (amount[0] | amount[1] | amount[2] | amount[3]) != 0)
            l_.deltas.push_back({t, k, amount});
        }
      // A record holds at most 255 deltas, so a long run is split: 300 deltas give one record of
      // 255 and one of 45 that starts 255 further on. A source without deltas gets no record.
      for (size_t at_rec = first; at_rec < l_.deltas.size(); at_rec += 255) {
        int count = static_cast<int>(std::min<size_t>(255, l_.deltas.size() - at_rec));
        l_.light_index.push_back({seg, side, count, static_cast<int>(at_rec)});
      }
    }
  for (int seg = 0; seg < n; seg++) {
    KSegment& s = l_.segs[static_cast<size_t>(seg)];
    double total = 0;
    int corners = 0;
    for (int k = 0; k < 6; k++) {
      if (!has_surface(s, k)) continue;
      for (int c = 0; c < 4; c++) {
        // Corners that no source reaches are left with ambient alone. It has to be above zero,
        // since level_problem() rejects unlit corners.
        double v = std::min(
            1.0, ambient +
                     sum[static_cast<size_t>(seg)][static_cast<size_t>(k)][static_cast<size_t>(c)]);
        s.side[static_cast<size_t>(k)].light[static_cast<size_t>(c)] = v;
        total += v;
        corners++;
      }
    }
    // The segment's own light is the mean over its surface corners, or plain ambient if it is open
    // on all sides.
    s.light = corners ? total / corners : ambient;
  }
}

// Completes the level and must come after all building calls. The order matters: textures are
// filled in before the light is baked from them, stations are numbered before makers copy the
// number, and the check comes last because it looks at the results. A problem ends the program
// through die().
void MineBuilder::finish(double ambient) {
  for (KSegment& s : l_.segs)
    for (int k = 0; k < 6; k++) {
      KSide& side = s.side[static_cast<size_t>(k)];
      if (!has_surface(s, k)) {
        // Sides without a surface are reset, so paint or overlays put on an opening are dropped
        // here.
        side = KSide{0, 0, side.wall, false, {}, {}, {}};
        continue;
      }
      // Sides nobody painted take the theme: entry 1 for the floor, 2 for the ceiling, 0 for the
      // rest.
      if (side.texture < 0)
        side.texture = k == BOTTOM ? theme_[1] : k == TOP ? theme_[2] : theme_[0];
      int flags = texture_flags(side.texture) | texture_flags(side.overlay & 0x3fff);
      if (flags & 1) s.ambient |= AMBIENT_LAVA;
      if (flags & 2) s.ambient |= AMBIENT_WATER;
    }
  int stations = 0;
  // Stations are numbered from 0 in segment order. The range test relies on the order of the SEG_
  // constants from fuel to robot maker.
  for (KSegment& s : l_.segs)
    if (s.special >= SEG_FUEL && s.special <= SEG_ROBOT_MAKER) s.station = stations++;
  for (KMaker& m : l_.makers) m.station = l_.segs[static_cast<size_t>(m.seg)].station;
  for (size_t seg = 0; seg < l_.segs.size(); seg++)
    for (int k = 0; k < 6; k++)
      if (has_surface(l_.segs[seg], k)) compute_uv(static_cast<int>(seg), k);
  compute_light(ambient);

  // Vertices left over from joins are dropped.
  std::vector<int> renumber(l_.verts.size(), -1);
  std::vector<V3> kept;
  for (KSegment& s : l_.segs)
    for (int& v : s.vert) {
      // A vertex gets its new number at its first use, and later uses look it up. Since only
      // vertices named by a segment are copied, the vertex limit checked below counts just those.
      if (renumber[static_cast<size_t>(v)] < 0) {
        renumber[static_cast<size_t>(v)] = static_cast<int>(kept.size());
        kept.push_back(l_.verts[static_cast<size_t>(v)]);
      }
      v = renumber[static_cast<size_t>(v)];
    }
  l_.verts = kept;

  l_.model_names.clear();
  // The names follow the order of models(), because objects store their model as an index into
  // that list.
  for (const BuiltModel& m : models()) l_.model_names.push_back(m.name + ".pof");

  std::string problem = level_problem(l_);
  if (!problem.empty()) die("level \"" + l_.name + "\": " + problem);
}

// Returns a description of the first problem found, or an empty string for a sound level. Earlier
// checks protect later ones: vertex and neighbour numbers are tested before they are used as
// indices, so new checks should be placed with care.
std::string level_problem(const Level& l) {
  // Formats a message with up to three integers; arguments the format does not mention are
  // ignored.
  auto str = [](const char* fmt, int a, int b = 0, int c = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return std::string(buf);
  };
  const int nseg = static_cast<int>(l.segs.size()), nverts = static_cast<int>(l.verts.size());
  const int nwalls = static_cast<int>(l.walls.size()), ntrig = static_cast<int>(l.triggers.size());
  if (nseg < 1 || nseg > 900 || nverts > 3600) return "too many segments or vertices";
  if (l.objects.size() > 350 || nwalls > 254 || ntrig > 100 || l.makers.size() > 20 ||
      l.light_index.size() > 500 || l.flickers.size() > 100 || l.model_names.size() > 200 ||
      l.reactor_links.size() > 10)
    return "a table holds more than the game's";
  if (l.name.size() > 35 || l.palette.size() > 12) return "name too long";
  int outside = 0;
  for (int s = 0; s < nseg; s++) {
    const KSegment& seg = l.segs[static_cast<size_t>(s)];
    for (int v : seg.vert)
      if (v < 0 || v >= nverts) return str("segment %d: vertex %d", s, v);
    for (int k = 0; k < 6; k++) {
      const int c = seg.child[static_cast<size_t>(k)];
      const KSide& side = seg.side[static_cast<size_t>(k)];
      if (c == -2) outside++;
      if (c < -2 || c >= nseg) return str("segment %d side %d: neighbour %d", s, k, c);
      if (c >= 0) {
        int back = -1;
        // Finds the side by which the neighbour leads back. A link in one direction alone is an
        // error.
        for (int j = 0; j < 6; j++)
          if (l.segs[static_cast<size_t>(c)].child[static_cast<size_t>(j)] == s) back = j;
        if (back < 0) return str("segment %d side %d: neighbour %d does not lead back", s, k, c);
        // The neighbour lists the same corners in the opposite winding.
        int a[4], b[4];
        for (int i = 0; i < 4; i++) {
          a[i] = seg.vert[static_cast<size_t>(Side_corners[k][i])];
          b[i] = l.segs[static_cast<size_t>(c)].vert[static_cast<size_t>(Side_corners[back][i])];
        }
        bool match = false;
        for (int r = 0; r < 4 && !match; r++) {
          match = true;
          // Compares the corners for each of the four starting points r, running backwards through
          // a. With a = 5 6 7 8 and b = 6 5 8 7 the match comes at r = 1. Adding 4 keeps the index
          // from going negative.
          for (int i = 0; i < 4; i++) match &= b[i] == a[(r - i + 4) % 4];
        }
        if (!match) return str("segment %d side %d: corners not shared with segment %d", s, k, c);
      }
      if (side.wall < -1 || side.wall >= nwalls)
        return str("segment %d side %d: wall %d", s, k, side.wall);
      // The wall must name this very side, so two sides cannot share one wall entry.
      if (side.wall >= 0 && (l.walls[static_cast<size_t>(side.wall)].seg != s ||
                             l.walls[static_cast<size_t>(side.wall)].side != k))
        return str("segment %d side %d: wall %d is elsewhere", s, k, side.wall);
      if (!has_surface(seg, k)) continue;
      if (side.texture < 0 || side.texture >= static_cast<int>(Textures.size()) ||
          (side.overlay & 0x3fff) >= static_cast<int>(Textures.size()))
        return str("segment %d side %d: texture %d", s, k, side.texture);
      // Written as a negated comparison so that a light value that is not a number fails as well.
      for (int i = 0; i < 4; i++)
        if (!(side.light[static_cast<size_t>(i)] > 0) ||
            std::fabs(side.u[static_cast<size_t>(i)]) >= 15.0 ||
            std::fabs(side.v[static_cast<size_t>(i)]) >= 15.0)
          return str("segment %d side %d: corner %d unlit or its texture coordinates too far", s, k,
                     i);
    }
    if (seg.special == SEG_ROBOT_MAKER &&
        (seg.maker < 0 || seg.maker >= static_cast<int>(l.makers.size()) ||
         l.makers[static_cast<size_t>(seg.maker)].seg != s))
      return str("segment %d: robot maker %d", s, seg.maker);
  }
  if (outside != 1) return str("%d sides lead outside", outside);
  for (int w = 0; w < nwalls; w++) {
    const KWall& wall = l.walls[static_cast<size_t>(w)];
    if (wall.seg < 0 || wall.seg >= nseg || wall.side < 0 || wall.side > 5 ||
        l.segs[static_cast<size_t>(wall.seg)].side[static_cast<size_t>(wall.side)].wall != w)
      return str("wall %d is not on its side", w);
    // A link between walls must be mutual, or absent with -1.
    if (wall.linked != -1 && (wall.linked < 0 || wall.linked >= nwalls ||
                              l.walls[static_cast<size_t>(wall.linked)].linked != w))
      return str("wall %d: linked wall %d does not link back", w, wall.linked);
    if (wall.trigger < -1 || wall.trigger >= ntrig)
      return str("wall %d: trigger %d", w, wall.trigger);
    if (wall.anim < -1 || wall.anim >= static_cast<int>(Doors.size()))
      return str("wall %d: animation %d", w, wall.anim);
    if ((wall.type == WALL_DOOR || wall.type == WALL_BLASTABLE) && wall.anim < 0)
      return str("wall %d: door without animation", w);
    const int c = l.segs[static_cast<size_t>(wall.seg)].child[static_cast<size_t>(wall.side)];
    // A wall on a solid or outside side can only be of the normal type; the others need an
    // opening.
    if (wall.type != WALL_NORMAL && c < 0)
      return str("wall %d of type %d on a side without neighbour", w, wall.type);
    if (c >= 0) {
      int back = -1;
      for (int j = 0; j < 6; j++)
        if (l.segs[static_cast<size_t>(c)].child[static_cast<size_t>(j)] == wall.seg) back = j;
      // back is a valid index here, since the segment pass above has already shown that neighbours
      // lead back.
      int far = l.segs[static_cast<size_t>(c)].side[static_cast<size_t>(back)].wall;
      if (far < 0 || l.walls[static_cast<size_t>(far)].type != wall.type)
        return str("wall %d has no matching far wall", w);
    }
  }
  for (int t = 0; t < ntrig; t++) {
    const KTrigger& trig = l.triggers[static_cast<size_t>(t)];
    if (trig.links.size() > 10)
      return str("trigger %d: %d links", t, static_cast<int>(trig.links.size()));
    for (auto [s, k] : trig.links) {
      if (s < 0 || s >= nseg || k < 0 || k > 5)
        return str("trigger %d: link to segment %d side %d", t, s, k);
      const KSide& side = l.segs[static_cast<size_t>(s)].side[static_cast<size_t>(k)];
      // What a link means depends on the trigger type: robot maker triggers need a segment that
      // makes robots, light triggers a side whose overlay gives light, and the rest a side with a
      // wall.
      if (trig.type == TRIG_ROBOT_MAKER) {
        if (l.segs[static_cast<size_t>(s)].special != SEG_ROBOT_MAKER)
          return str("trigger %d: segment %d makes no robots", t, s);
      } else if (trig.type == TRIG_LIGHTS_OFF || trig.type == TRIG_LIGHTS_ON) {
        if (texture_light(side.overlay & 0x3fff) <= 0)
          return str("trigger %d: segment %d side %d has no light", t, s, k);
      } else if (side.wall < 0) {
        return str("trigger %d: segment %d side %d has no wall", t, s, k);
      }
    }
  }
  for (auto [s, k] : l.reactor_links)
    if (s < 0 || s >= nseg || k < 0 || k > 5 ||
        l.segs[static_cast<size_t>(s)].side[static_cast<size_t>(k)].wall < 0)
      return str("reactor link to segment %d side %d", s, k);
  for (const KFlicker& f : l.flickers)
    if (f.seg < 0 || f.seg >= nseg || f.side < 0 || f.side > 5 ||
        texture_light(l.segs[static_cast<size_t>(f.seg)].side[static_cast<size_t>(f.side)].overlay &
                      0x3fff) <= 0)
      return str("flickering light on segment %d side %d gives no light", f.seg, f.side);
  // The range first to first + count must lie within the delta list, and an empty record is
  // refused.
  for (const KLightIndex& i : l.light_index)
    if (i.count < 1 || i.count > 255 || i.first < 0 ||
        i.first + i.count > static_cast<int>(l.deltas.size()))
      return str("light index of segment %d side %d", i.seg, i.side);
  for (const KDeltaLight& d : l.deltas)
    if (d.seg < 0 || d.seg >= nseg || d.side < 0 || d.side > 5)
      return str("delta light on segment %d side %d", d.seg, d.side);
  if (l.objects.empty() || l.objects[0].type != OBJ_PLAYER) return "object 0 is not the player";
  for (size_t o = 0; o < l.objects.size(); o++) {
    const KObject& obj = l.objects[o];
    // Objects are placed at the segment centre plus an offset, so an offset that is too large for
    // the segment shows up here.
    if (obj.seg < 0 || obj.seg >= nseg || !inside(l, obj.seg, obj.pos, 0.01))
      return str("object %d is not inside segment %d", static_cast<int>(o), obj.seg);
  }
  if (l.secret_return_seg < 0 || l.secret_return_seg >= nseg) return "secret return segment";
  // No segment reaches into another.
  for (int a = 0; a < nseg; a++)
    for (int b = 0; b < nseg; b++) {
      if (a == b) continue;
      // The centre is tested as well as the corners: with two boxes in exactly the same place the
      // corners lie on each other's planes and do not count as inside, but the centre does.
      if (inside(l, b, segment_center(l, a), 0.01))
        return str("segment %d lies in segment %d", a, b);
      // Neighbours pass because their shared corners have depth 0, which is under the tolerance of
      // 0.01.
      for (int v : l.segs[static_cast<size_t>(a)].vert)
        if (inside(l, b, l.verts[static_cast<size_t>(v)], 0.01))
          return str("segment %d reaches into segment %d", a, b);
    }
  return "";
}

}  // namespace kit
