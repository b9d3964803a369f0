// Shapes of the kit's polygon models and their compilation into byte code.
// Records: 0 end, 1 points, 2 flat polygon, 3 textured polygon, 4 sort by a
// plane, 6 submodel, 7 points from a start index; every record a multiple of
// 4 bytes (the end record is padded).
#include "models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace kit {
namespace {

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double len(V3 a) { return std::sqrt(dot(a, a)); }
V3 unit(V3 a) {
  double l = len(a);
  return l > 0 ? a * (1 / l) : V3{0, 0, 1};
}

int rgb15(int r, int g, int b) { return (r & 31) << 10 | (g & 31) << 5 | (b & 31); }

struct Poly {
  std::vector<int> pts;  // indices into the submodel's own points
  int tex = -1;          // texture index, or -1 for a flat colour
  int colour = 0;        // 15-bit colour of a flat polygon
};

struct Sub {
  int parent = -1;
  V3 offset{0, 0, 0};
  std::vector<V3> pts;
  std::vector<Poly> polys;
  bool split = false;  // draw the polygons in two halves ordered by a plane
  V3 split_normal{1, 0, 0};
  V3 split_point{0, 0, 0};
  V3 plane_normal{0, 0, 1};
  V3 plane_point{0, 0, 0};  // a point of the plane between this submodel and its parent
};

struct Shape {
  std::string name;
  std::vector<Sub> subs;
  std::vector<std::string> textures;
  std::vector<V3> guns;
  std::vector<int> gun_subs;
};

// A box from lo to hi whose front end (+z) is scaled by taper in x and y.
void add_box(Sub& s, V3 lo, V3 hi, double taper, int tex, int colour) {
  int base = static_cast<int>(s.pts.size());
  V3 c = (lo + hi) * 0.5;
  for (int i = 0; i < 8; i++) {
    double x = (i & 1) ? hi.x : lo.x, y = (i & 2) ? hi.y : lo.y, z = (i & 4) ? hi.z : lo.z;
    if (i & 4) {
      x = c.x + (x - c.x) * taper;
      y = c.y + (y - c.y) * taper;
    }
    s.pts.push_back({x, y, z});
  }
  static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    Poly p;
    for (int k : f) p.pts.push_back(base + k);
    p.tex = tex;
    p.colour = colour;
    s.polys.push_back(p);
  }
}

// An octahedron (diamond) of radius r around c.
void add_diamond(Sub& s, V3 c, double r, double rz, int tex, int colour) {
  int base = static_cast<int>(s.pts.size());
  V3 p[6] = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, rz}, {0, 0, -rz}};
  for (V3 v : p) s.pts.push_back(c + v);
  static const int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                  {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  for (const auto& f : faces) {
    Poly q;
    for (int k : f) q.pts.push_back(base + k);
    q.tex = tex;
    q.colour = colour;
    s.polys.push_back(q);
  }
}

// Orders every polygon's points so that (p1 - p0) x (p2 - p1) points away
// from the centre of its submodel's shape, and returns the outward normals.
V3 centre_of(const Sub& s, const Poly& p) {
  V3 c{0, 0, 0};
  for (int i : p.pts) c = c + s.pts[static_cast<size_t>(i)];
  return c * (1.0 / p.pts.size());
}
V3 poly_normal(const Sub& s, const Poly& p) {
  V3 a = s.pts[static_cast<size_t>(p.pts[0])], b = s.pts[static_cast<size_t>(p.pts[1])],
     c = s.pts[static_cast<size_t>(p.pts[2])];
  return unit(cross(b - a, c - b));
}
void orient(Sub& s, V3 body_centre, Poly& p) {
  V3 n = poly_normal(s, p);
  if (dot(n, centre_of(s, p) - body_centre) < 0) std::reverse(p.pts.begin(), p.pts.end());
}

// A stream is a list of nodes; sort and submodel nodes carry sub-streams,
// which are written after the end record of the stream that holds them.
struct Node {
  enum Kind { POLY, SUBMODEL, SORT } kind = POLY;
  explicit Node(Kind k) : kind(k) {}
  const Poly* poly = nullptr;
  int child = -1;
  V3 normal{0, 0, 0}, point{0, 0, 0};
  std::vector<Node> front, back;
};

struct Blob {
  Bytes b;
  std::map<int, int> sub_at;  // submodel -> offset of its stream in the blob
};

struct Compiler {
  const Shape* shape = nullptr;
  std::vector<int> sub_base;

  void poly(Bytes& out, const Sub& s, int base, const Poly& p) {
    V3 n = poly_normal(s, p);
    V3 a = s.pts[static_cast<size_t>(p.pts[0])];
    int nv = static_cast<int>(p.pts.size());
    out.u16(p.tex < 0 ? 2 : 3);
    out.u16(nv);
    out.vec(a.x, a.y, a.z);
    out.vec(n.x, n.y, n.z);
    out.u16(p.tex < 0 ? p.colour : p.tex);
    for (int i : p.pts) out.u16(base + i);
    if ((nv & 1) == 0) out.u16(0);
    if (p.tex >= 0) {
      static const double uv4[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      static const double uv3[3][2] = {{0.5, 0}, {1, 1}, {0, 1}};
      for (int k = 0; k < nv; k++) {
        const double* uv = nv == 4 ? uv4[k] : uv3[k % 3];
        out.fix(uv[0]);
        out.fix(uv[1]);
        out.fix(1.0);
      }
    }
  }

  // Writes the records of the nodes (after an optional prefix), the end
  // record, then every sub-stream, patching the offsets.
  Blob stream(const Bytes& prefix, const std::vector<Node>& nodes, const Sub& s, int base) {
    Blob out;
    out.b = prefix;
    struct Patch {
      size_t record, field;
      Blob blob;
    };
    std::vector<Patch> later;
    for (const Node& n : nodes) {
      size_t at = out.b.size();
      if (n.kind == Node::POLY) {
        poly(out.b, s, base, *n.poly);
      } else if (n.kind == Node::SORT) {
        out.b.u16(4);
        out.b.u16(0);
        out.b.vec(n.normal.x, n.normal.y, n.normal.z);
        out.b.vec(n.point.x, n.point.y, n.point.z);
        out.b.u16(0);
        out.b.u16(0);
        later.push_back({at, 28, stream({}, n.front, s, base)});
        later.push_back({at, 30, stream({}, n.back, s, base)});
      } else {
        V3 o = shape->subs[static_cast<size_t>(n.child)].offset;
        out.b.u16(6);
        out.b.u16(n.child);
        out.b.vec(o.x, o.y, o.z);
        out.b.u16(0);
        out.b.u16(0);
        later.push_back({at, 16, submodel(n.child)});
      }
    }
    out.b.u16(0);
    out.b.u16(0);  // the end record, padded to 4 bytes
    for (Patch& p : later) {
      size_t pos = out.b.size();
      if (pos - p.record > 32767) die("model stream too long: " + shape->name);
      out.b.put_i16_at(p.record + p.field, static_cast<int>(pos - p.record));
      for (auto [sub, off] : p.blob.sub_at) out.sub_at[sub] = off + static_cast<int>(pos);
      out.b.append(p.blob.b);
    }
    return out;
  }

  Blob submodel(int i) {
    const Sub& s = shape->subs[static_cast<size_t>(i)];
    int base = sub_base[static_cast<size_t>(i)];
    Bytes prefix;
    if (base == 0) {
      prefix.u16(1);
      prefix.u16(static_cast<int>(s.pts.size()));
    } else {
      prefix.u16(7);
      prefix.u16(static_cast<int>(s.pts.size()));
      prefix.u16(base);
      prefix.u16(0);
    }
    for (V3 p : s.pts) prefix.vec(p.x, p.y, p.z);
    std::vector<Node> body;
    if (s.split) {
      Node sort(Node::SORT);
      sort.normal = s.split_normal;
      sort.point = s.split_point;
      for (const Poly& p : s.polys) {
        Node pn(Node::POLY);
        pn.poly = &p;
        (dot(centre_of(s, p) - s.split_point, s.split_normal) > 0 ? sort.front : sort.back)
            .push_back(pn);
      }
      body.push_back(sort);
    } else {
      for (const Poly& p : s.polys) {
        Node pn(Node::POLY);
        pn.poly = &p;
        body.push_back(pn);
      }
    }
    // Each child lies beyond a plane facing away from its parent: drawn
    // after the parent when seen from its side, before it otherwise.
    std::vector<Node> nodes = body;
    for (size_t c = shape->subs.size(); c-- > 0;) {
      const Sub& ch = shape->subs[c];
      if (ch.parent != i) continue;
      Node sort(Node::SORT);
      sort.normal = ch.plane_normal;
      sort.point = ch.plane_point;
      Node call(Node::SUBMODEL);
      call.child = static_cast<int>(c);
      sort.front.push_back(call);
      sort.back = nodes;
      nodes = {sort};
    }
    Blob b = stream(prefix, nodes, s, base);
    b.sub_at[i] = 0;
    return b;
  }
};

BuiltModel compile(Shape& sh) {
  for (Sub& s : sh.subs) {
    V3 c{0, 0, 0};
    for (V3 p : s.pts) c = c + p;
    c = c * (1.0 / s.pts.size());
    for (Poly& p : s.polys) orient(s, c, p);
  }
  BuiltModel m;
  m.name = sh.name;
  m.textures = sh.textures;
  m.submodels = static_cast<int>(sh.subs.size());
  m.gun_points = sh.guns;
  m.gun_submodels = sh.gun_subs;
  if (m.submodels > 10) die("model with more than 10 submodels: " + sh.name);
  Compiler cc;
  cc.shape = &sh;
  int base = 0;
  for (const Sub& s : sh.subs) {
    cc.sub_base.push_back(base);
    base += static_cast<int>(s.pts.size());
  }
  Blob all = cc.submodel(0);
  m.code = all.b;
  std::vector<int> sub_offset(sh.subs.size(), 0);
  for (auto [sub, off] : all.sub_at) sub_offset[static_cast<size_t>(sub)] = off;

  // Bounds, radii and the world offset of each submodel.
  std::vector<V3> world(sh.subs.size());
  for (size_t i = 0; i < sh.subs.size(); i++)
    world[i] = sh.subs[i].parent < 0
                   ? V3{0, 0, 0}
                   : world[static_cast<size_t>(sh.subs[i].parent)] + sh.subs[i].offset;
  Bytes& h = m.header;
  h.i32(m.submodels);
  h.i32(static_cast<int32_t>(m.code.size()));
  h.i32(0);
  for (int i = 0; i < 10; i++) h.i32(i < m.submodels ? sub_offset[static_cast<size_t>(i)] : 0);
  for (int i = 0; i < 10; i++) {
    V3 o = i < m.submodels ? sh.subs[static_cast<size_t>(i)].offset : V3{0, 0, 0};
    h.vec(o.x, o.y, o.z);
  }
  for (int i = 0; i < 10; i++) {
    V3 n = i < m.submodels ? sh.subs[static_cast<size_t>(i)].plane_normal : V3{0, 0, 1};
    h.vec(n.x, n.y, n.z);
  }
  for (int i = 0; i < 10; i++) {
    V3 p = i < m.submodels ? sh.subs[static_cast<size_t>(i)].plane_point : V3{0, 0, 0};
    h.vec(p.x, p.y, p.z);
  }
  V3 mn{1e9, 1e9, 1e9}, mx{-1e9, -1e9, -1e9};
  std::vector<V3> smin(10, V3{0, 0, 0}), smax(10, V3{0, 0, 0});
  double model_r = 0;
  for (int i = 0; i < 10; i++) {
    double r = 0;
    if (i < m.submodels) {
      const Sub& s = sh.subs[static_cast<size_t>(i)];
      smin[static_cast<size_t>(i)] = smax[static_cast<size_t>(i)] = s.pts[0];
      for (V3 p : s.pts) {
        r = std::max(r, len(p));
        V3& a = smin[static_cast<size_t>(i)];
        V3& b = smax[static_cast<size_t>(i)];
        a = {std::min(a.x, p.x), std::min(a.y, p.y), std::min(a.z, p.z)};
        b = {std::max(b.x, p.x), std::max(b.y, p.y), std::max(b.z, p.z)};
        V3 w = p + world[static_cast<size_t>(i)];
        mn = {std::min(mn.x, w.x), std::min(mn.y, w.y), std::min(mn.z, w.z)};
        mx = {std::max(mx.x, w.x), std::max(mx.y, w.y), std::max(mx.z, w.z)};
        model_r = std::max(model_r, len(w));
      }
    }
    h.fix(r);
  }
  for (int i = 0; i < 10; i++)
    h.u8(i < m.submodels
             ? (sh.subs[static_cast<size_t>(i)].parent < 0 ? 0xff
                                                           : sh.subs[static_cast<size_t>(i)].parent)
             : 0);
  for (int i = 0; i < 10; i++)
    h.vec(smin[static_cast<size_t>(i)].x, smin[static_cast<size_t>(i)].y,
          smin[static_cast<size_t>(i)].z);
  for (int i = 0; i < 10; i++)
    h.vec(smax[static_cast<size_t>(i)].x, smax[static_cast<size_t>(i)].y,
          smax[static_cast<size_t>(i)].z);
  h.vec(mn.x, mn.y, mn.z);
  h.vec(mx.x, mx.y, mx.z);
  h.fix(model_r);
  m.radius = model_r;
  m.min = mn;
  m.max = mx;
  for (int i = 0; i < m.submodels; i++) {
    const Sub& s = sh.subs[static_cast<size_t>(i)];
    BuiltSub b;
    b.parent = s.parent;
    b.offset = s.offset;
    b.normal = s.plane_normal;
    b.point = s.plane_point;
    for (V3 p : s.pts) b.radius = std::max(b.radius, len(p));
    b.code_offset = sub_offset[static_cast<size_t>(i)];
    b.min = smin[static_cast<size_t>(i)];
    b.max = smax[static_cast<size_t>(i)];
    m.subs.push_back(b);
  }
  h.u8(static_cast<int>(sh.textures.size()));
  h.u16(0);  // first texture: filled by the game-data writer
  h.u8(0);   // no simpler model
  if (h.size() != 734) die("model header size");
  return m;
}

// ---- the shapes ----------------------------------------------------------

Shape ship() {
  Shape s{"ship", {}, {"shipskin", "glowsk"}, {}, {}};
  Sub body;
  add_box(body, {-3.5, -1.0, -4.0}, {-0.2, 1.0, 3.0}, 0.5, 0, 0);  // left half
  add_box(body, {0.2, -1.0, -4.0}, {3.5, 1.0, 3.0}, 0.5, 0, 0);    // right half
  body.polys[0].tex = 1;                                           // the engine ends glow
  body.polys[6].tex = 1;
  body.split = true;
  body.split_normal = {1, 0, 0};
  s.subs.push_back(body);
  // Lasers 0-3, missiles 4 and 5, the centre gun 6 at the nose, 7 under the
  // middle (bombs, big missiles).
  s.guns = {{3.0, -0.5, 2.5}, {-3.0, -0.5, 2.5}, {1.0, -0.8, 3.0}, {-1.0, -0.8, 3.0},
            {0.5, -1.0, 2.0}, {-0.5, -1.0, 2.0}, {0, -0.6, 3.0},   {0, -1.0, 0}};
  s.gun_subs.assign(8, 0);
  return s;
}

// A robot: a body with `arms` arms, each carrying a gun at its end; with
// `barrels` each arm carries a barrel of its own (a third level of
// submodels) and the gun sits at the barrel's end.
Shape robot(const std::string& name, const std::string& skin, double size, int arms, int colour,
            bool barrels = false) {
  Shape s{name, {}, {skin}, {}, {}};
  Sub body;
  add_box(body, {-size, -size * 0.8, -size}, {size, size * 0.8, size}, 0.7, 0, 0);
  body.polys[1].tex = -1;  // a flat-coloured face (the robot's "eye" plate)
  body.polys[1].colour = colour;
  s.subs.push_back(body);
  for (int a = 0; a < arms; a++) {
    Sub arm;
    arm.parent = 0;
    double side = a == 0 ? 1 : -1;
    arm.offset = {side * size * 1.3, -size * 0.2, 0};
    arm.plane_point = {side * size * 1.02, 0, 0};
    arm.plane_normal = {side, 0, 0};
    add_box(arm, {-size * 0.25, -size * 0.25, -size * 0.6}, {size * 0.25, size * 0.25, size * 0.9},
            0.6, 0, 0);
    s.subs.push_back(arm);
    const int arm_sub = static_cast<int>(s.subs.size()) - 1;
    if (!barrels) {
      s.guns.push_back({0, 0, size * 0.9});
      s.gun_subs.push_back(arm_sub);
      continue;
    }
    Sub barrel;
    barrel.parent = arm_sub;
    barrel.offset = {0, 0, size * 0.9};
    barrel.plane_point = {0, 0, size * 0.92};
    barrel.plane_normal = {0, 0, 1};
    add_box(barrel, {-size * 0.1, -size * 0.1, 0.05 * size}, {size * 0.1, size * 0.1, size * 0.7},
            0.5, 0, 0);
    s.subs.push_back(barrel);
    s.guns.push_back({0, 0, size * 0.7});
    s.gun_subs.push_back(arm_sub + 1);
  }
  if (arms == 0) {
    s.guns.push_back({0, 0, size});
    s.gun_subs.push_back(0);
  }
  return s;
}

// What stays of a robot once destroyed: its body crushed flat, the eye
// plate dark.
Shape wreck(const std::string& name, const std::string& skin, double size) {
  Shape s{name, {}, {skin}, {}, {}};
  Sub body;
  add_box(body, {-size * 1.2, -size * 0.8, -size}, {size * 1.2, -size * 0.3, size}, 0.5, 0, 0);
  body.polys[1].tex = -1;
  body.polys[1].colour = rgb15(4, 4, 4);
  s.subs.push_back(body);
  return s;
}

Shape reactor(bool destroyed) {
  Shape s{destroyed ? "reactorx" : "reactor", {}, {"reactsk", "glowsk"}, {}, {}};
  Sub core;
  double h = destroyed ? 1.5 : 5.0;
  add_box(core, {-5, -5, -5}, {5, -5 + 2 * h, 5}, destroyed ? 0.8 : 0.6, 0, 0);
  if (!destroyed)
    add_diamond(core, {0, 7.5, 0}, 2.0, 1.4, 1, 0);
  else
    core.polys[3].tex = -1, core.polys[3].colour = rgb15(6, 4, 4);
  if (!destroyed) {
    core.split = true;
    core.split_normal = {0, 1, 0};
    core.split_point = {0, 5, 0};  // the top of the block parts block and crystal
  }
  s.subs.push_back(core);
  if (!destroyed) {
    s.guns = {{5.2, 0, 0}, {-5.2, 0, 0}, {0, 0, 5.2}, {0, 0, -5.2}};
    s.gun_subs.assign(4, 0);
  }
  return s;
}

Shape missile(const std::string& name, double length, int colour) {
  Shape s{name, {}, {"missilsk"}, {}, {}};
  Sub b;
  add_box(b, {-0.25, -0.25, -length / 2}, {0.25, 0.25, length / 2}, 0.3, 0, 0);
  b.polys[0].tex = -1;  // the exhaust end is flat coloured
  b.polys[0].colour = colour;
  s.subs.push_back(b);
  return s;
}

Shape diamond_shape(const std::string& name, double r, int colour, bool textured) {
  Shape s{name, {}, {}, {}, {}};
  if (textured) s.textures = {"glowsk"};
  Sub b;
  add_diamond(b, {0, 0, 0}, r, r * 1.4, textured ? 0 : -1, colour);
  s.subs.push_back(b);
  return s;
}

// The exit tunnel on the planet's surface: a bunker whose front face is the
// tunnel mouth, with a beacon tower on its roof (its own submodel). The
// textures are the tunnel's picture files: steel plates, panels, and the
// mouth with its lights (lit or broken).
Shape exit_tunnel() {
  Shape s{"exit01.tof", {}, {"steel1", "rbot061", "rbot062"}, {}, {}};
  Sub bunker;
  add_box(bunker, {-20, -10, -20}, {20, 10, 20}, 0.8, 0, 0);
  bunker.polys[1].tex = 2;  // the mouth
  bunker.polys[3].tex = 1;  // the roof
  s.subs.push_back(bunker);
  Sub tower;
  tower.parent = 0;
  tower.offset = {0, 14, 0};
  tower.plane_point = {0, 10, 0};
  tower.plane_normal = {0, 1, 0};
  add_box(tower, {-3, -4, -3}, {3, 4, 3}, 0.5, 1, 0);
  tower.polys[3].tex = 2;  // the beacon
  s.subs.push_back(tower);
  return s;
}

// The tunnel after the reactor went up: the bunker caved in, a block of
// rubble on the roof, the mouth's lights broken.
Shape exit_tunnel_destroyed() {
  Shape s{"exit01d.tof", {}, {"steel1", "rbot061", "rbot063"}, {}, {}};
  Sub ruin;
  add_box(ruin, {-20, -10, -20}, {20, 2, 20}, 0.6, 0, 0);
  ruin.polys[1].tex = 2;
  ruin.polys[3].tex = 1;
  s.subs.push_back(ruin);
  Sub rubble;
  rubble.parent = 0;
  rubble.offset = {8, 5, -6};
  rubble.plane_point = {0, 2, 0};  // the caved-in roof
  rubble.plane_normal = {0, 1, 0};
  add_diamond(rubble, {0, 0, 0}, 4.0, 3.0, 1, 0);
  s.subs.push_back(rubble);
  return s;
}

// The drone as a mission's replacement file has it: the same body under a
// crest, its eye plate green.
Shape crested_drone() {
  Shape s = robot("drone", "robskin1", 2.5, 0, rgb15(4, 31, 8));
  Sub& body = s.subs[0];
  add_diamond(body, {0, 2.0 + 1.5, 0}, 1.2, 1.0, 0, 0);
  body.split = true;
  body.split_normal = {0, 1, 0};
  body.split_point = {0, 2.0, 0};  // the top of the body parts it from the crest
  return s;
}

std::vector<BuiltModel> All;
std::map<std::string, int> Numbers;
std::vector<BuiltModel> File_models;
std::vector<BuiltModel> Mission_models;

void build() {
  std::vector<Shape> shapes;
  shapes.push_back(ship());
  shapes.push_back(robot("drone", "robskin1", 2.5, 0, rgb15(31, 4, 4)));
  shapes.push_back(robot("hulk", "robskin2", 4.0, 2, rgb15(4, 31, 4)));
  shapes.push_back(robot("claw", "robskin3", 3.0, 2, rgb15(31, 31, 0)));
  shapes.push_back(robot("sniper", "robskin1", 2.8, 1, rgb15(31, 0, 31)));
  shapes.push_back(robot("guide", "robskin2", 2.0, 0, rgb15(0, 20, 31)));
  shapes.push_back(robot("thief", "robskin3", 2.2, 0, rgb15(20, 20, 20)));
  shapes.push_back(robot("boss", "robskin1", 9.0, 2, rgb15(31, 16, 0)));
  shapes.push_back(robot("gunner", "robskin2", 3.2, 1, rgb15(0, 31, 31), true));
  shapes.push_back(reactor(false));
  shapes.push_back(reactor(true));
  shapes.push_back(missile("missile", 2.0, rgb15(31, 20, 0)));
  shapes.push_back(missile("megamsl", 3.0, rgb15(31, 4, 0)));
  shapes.push_back(missile("smartmsl", 2.4, rgb15(4, 31, 4)));
  shapes.push_back(diamond_shape("mine", 1.0, rgb15(31, 8, 8), true));
  shapes.push_back(diamond_shape("marker", 1.5, rgb15(8, 31, 8), false));
  // The hulk as it breaks up (scorched, the eye out) and the gunner's wreck.
  shapes.push_back(robot("hulkd", "robskin3", 4.0, 2, rgb15(6, 6, 4)));
  shapes.push_back(wreck("gunnerx", "robskin2", 3.2));
  for (Shape& s : shapes) {
    Numbers[s.name] = static_cast<int>(All.size());
    All.push_back(compile(s));
  }
}

}  // namespace

const std::vector<BuiltModel>& models() {
  if (All.empty()) build();
  return All;
}

const std::vector<BuiltModel>& file_models() {
  if (File_models.empty()) {
    Shape tunnel = exit_tunnel(), ruin = exit_tunnel_destroyed();
    File_models.push_back(compile(tunnel));
    File_models.push_back(compile(ruin));
  }
  return File_models;
}

const std::vector<BuiltModel>& mission_models() {
  if (Mission_models.empty()) {
    Shape warden = robot("warden", "reactsk", 3.6, 2, rgb15(0, 31, 24), true);
    Shape drone = crested_drone();
    Mission_models.push_back(compile(warden));
    Mission_models.push_back(compile(drone));
  }
  return Mission_models;
}

int model_number(const std::string& name) {
  models();
  auto it = Numbers.find(name);
  if (it == Numbers.end()) die("no model named " + name);
  return it->second;
}

}  // namespace kit
