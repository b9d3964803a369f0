// The polygon-model interpreter, driven by byte code from a small assembler:
// drawing order, light, glow, submodels and rods, and the load-time check
// that refuses malformed streams.
#include "graphics/polyobj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "p3d_fixture.h"
#include "support/error.h"

using namespace p3d;

namespace {

// Writes model byte code record by record (little-endian, as in files).
struct model_asm {
  std::vector<uint8_t> b;
  int here() const { return static_cast<int>(b.size()); }
  void u16(int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  void i32(int32_t v) {
    for (int k = 0; k < 4; k++)
      b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
  }
  void vec(double x, double y, double z) {
    i32(to_fix(x));
    i32(to_fix(y));
    i32(to_fix(z));
  }
  void patch16(int at, int v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void end() { u16(MODEL_OP_END); }
  void points(const std::vector<std::array<double, 3>>& p) {
    u16(MODEL_OP_POINTS);
    u16(static_cast<int>(p.size()));
    for (const auto& v : p) vec(v[0], v[1], v[2]);
  }
  void points_at(int first, const std::vector<std::array<double, 3>>& p) {
    u16(MODEL_OP_POINTS_AT);
    u16(static_cast<int>(p.size()));
    u16(first);
    u16(0);
    for (const auto& v : p) vec(v[0], v[1], v[2]);
  }
  void poly_head(int op, int n, std::array<double, 3> pt, std::array<double, 3> nrm, int word) {
    u16(op);
    u16(n);
    vec(pt[0], pt[1], pt[2]);
    vec(nrm[0], nrm[1], nrm[2]);
    u16(word);
  }
  void indices(const std::vector<int>& idx) {
    for (int i : idx) u16(i);
    if (idx.size() % 2 == 0) u16(0);
  }
  void flat_poly(std::array<double, 3> pt, std::array<double, 3> nrm, int color,
                 const std::vector<int>& idx) {
    poly_head(MODEL_OP_FLAT_POLY, static_cast<int>(idx.size()), pt, nrm, color);
    indices(idx);
  }
  // Returns the offset of the first triple's light field (each further
  // triple's is 12 bytes on).
  int tmap_poly(std::array<double, 3> pt, std::array<double, 3> nrm, int texture,
                const std::vector<int>& idx, int32_t stored_light = 0x7777) {
    poly_head(MODEL_OP_TEXTURED_POLY, static_cast<int>(idx.size()), pt, nrm, texture);
    indices(idx);
    const int first_light = here() + 8;
    for (size_t i = 0; i < idx.size(); i++) {
      i32(to_fix(i & 1 ? 1.0 : 0.0));
      i32(to_fix(i & 2 ? 1.0 : 0.0));
      i32(stored_light);
    }
    return first_light;
  }
  void patch32(int at, int32_t v) {
    patch16(at, static_cast<int>(static_cast<uint32_t>(v) & 0xffff));
    patch16(at + 2, static_cast<int>(static_cast<uint32_t>(v) >> 16));
  }
  // Returns the record's offset; the sub-streams are patched in later.
  int sort_normal(std::array<double, 3> nrm, std::array<double, 3> pt) {
    const int at = here();
    u16(MODEL_OP_SORT_NORMAL);
    u16(0);
    vec(nrm[0], nrm[1], nrm[2]);
    vec(pt[0], pt[1], pt[2]);
    u16(0);
    u16(0);
    return at;
  }
  void set_front(int rec, int target) { patch16(rec + 28, target - rec); }
  void set_back(int rec, int target) { patch16(rec + 30, target - rec); }
  int submodel(int angle, std::array<double, 3> offset) {
    const int at = here();
    u16(MODEL_OP_SUBMODEL);
    u16(angle);
    vec(offset[0], offset[1], offset[2]);
    u16(0);
    u16(0);
    return at;
  }
  void set_sub(int rec, int target) { patch16(rec + 16, target - rec); }
  void rod(int texture, std::array<double, 3> top, int32_t bottom_w, std::array<double, 3> bottom,
           int32_t top_w) {
    u16(MODEL_OP_ROD);
    u16(texture);
    vec(top[0], top[1], top[2]);
    i32(bottom_w);
    vec(bottom[0], bottom[1], bottom[2]);
    i32(top_w);
  }
  void glow(int index) {
    u16(MODEL_OP_GLOW);
    u16(index);
  }
};

// A square of four points at depth z, left or right of the axis.
std::vector<std::array<double, 3>> square(double cx, double z) {
  return {{cx - 0.5, 0.5, z}, {cx + 0.5, 0.5, z}, {cx + 0.5, -0.5, z}, {cx - 0.5, -0.5, z}};
}

struct drawn {
  char kind;  // 'f' flat, 't' textured
  fix first_sx;
  int color;
  std::vector<point3d> pts;
};
std::vector<drawn> Drawn;
void capture_flat(int n, const fix* sp) {
  Drawn.push_back({'f', sp[0], Current_canvas->color, {}});
  (void)n;
}
void capture_tmap(bitmap*, int n, point3d** pts) {
  drawn d{'t', pts[0]->sx, 0, {}};
  for (int i = 0; i < n; i++) d.pts.push_back(*pts[i]);
  Drawn.push_back(d);
}

point3d Points[MODEL_INTERP_MAX_POINTS];

class Interp : public ::testing::Test {
 protected:
  guarded_canvas c{320, 200};
  coord_texture tex{0};
  bitmap* textures[4] = {&tex.bm, &tex.bm, &tex.bm, &tex.bm};
  void SetUp() override {
    reset_mapper_state();
    fade_table_light_rows();
    c.begin();
    render3d_set_view(&Zero_vector, &Identity_matrix, F1_0);
    render3d_set_hooks(capture_tmap, capture_flat, nullptr);
    model_interp_set_points(Points);
    Drawn.clear();
  }
  void TearDown() override {
    render3d_set_hooks(nullptr, nullptr, nullptr);
    render3d_frame_end();
  }
  void draw(model_asm& m, fix light = F1_0, const fix* glow = nullptr,
            const angles* anim = nullptr) {
    model_interp_scan(m.b.data(), m.here(), 4);
    model_interp_draw(m.b.data(), textures, anim, light, glow);
    EXPECT_EQ(Instance_depth, 0);
  }
};

// Two polygons behind each other split by a plane z = 5 whose normal
// points at the eye: its front side is toward the eye, so the back
// sub-stream (the far polygon) is drawn first. Seen from behind, the
// order turns round.
TEST_F(Interp, SortNormalDrawsTheFarSideFirst) {
  for (const double eye_z : {0.0, 20.0}) {
    model_asm m;
    m.points(square(-1, 4));
    m.points_at(4, square(1, 6));
    const int sn = m.sort_normal({0, 0, -1}, {0, 0, 5});
    m.end();
    const int front = m.here();
    m.flat_poly({0, 0, 4}, {0, 0, eye_z ? 1.0 : -1.0}, 0x7fff,
                eye_z ? std::vector{3, 2, 1, 0} : std::vector{0, 1, 2, 3});
    m.end();
    const int back = m.here();
    m.flat_poly({0, 0, 6}, {0, 0, eye_z ? 1.0 : -1.0}, 0x7fff,
                eye_z ? std::vector{7, 6, 5, 4} : std::vector{4, 5, 6, 7});
    m.end();
    m.set_front(sn, front);
    m.set_back(sn, back);
    Drawn.clear();
    if (eye_z) {
      // From behind: the eye at z = 20 looking back toward -z.
      const vector eye = {0, 0, to_fix(eye_z)};
      matrix back_view = {{-F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, -F1_0}};
      render3d_set_view(&eye, &back_view, F1_0);
    }
    draw(m);
    ASSERT_EQ(Drawn.size(), 2u) << eye_z;
    // The near polygon is on the left of the screen from either side.
    EXPECT_LT(Drawn[1].first_sx, Drawn[0].first_sx) << "eye at " << eye_z;
  }
}

TEST_F(Interp, FlatPolygonFadeLevels) {
  const struct {
    fix light;
    int level;
  } cases[] = {{F1_0, 32}, {F1_0 / 2, 16}, {-F1_0, 0}, {2 * F1_0, 32}};
  for (const auto& k : cases) {
    model_asm m;
    m.points(square(0, 5));
    m.flat_poly({0, 0, 5}, {0, 0, -1}, 0x1234, {0, 1, 2, 3});
    m.end();
    Drawn.clear();
    draw(m, k.light);
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0].color, k.level) << k.light;
  }
}

TEST_F(Interp, TexturedLightFollowsTheNormal) {
  model_asm m;
  m.points(square(0, 5));
  m.tmap_poly({0, 0, 5}, {0, 0, -1}, 1, {0, 1, 2, 3});  // faces the eye
  m.tmap_poly({1, 0, 5}, {-1, 0, 0}, 1, {0, 1, 2, 3});  // seen edge-on
  m.tmap_poly({0, 0, 5}, {0, 0, 1}, 1, {0, 1, 2, 3});   // faces away
  m.end();
  draw(m, F1_0 / 2);
  ASSERT_EQ(Drawn.size(), 2u);
  EXPECT_EQ(Drawn[0].pts[0].l, F1_0 / 2);
  EXPECT_EQ(Drawn[1].pts[0].l, F1_0 / 8);
  // The light was written into the stored triples of the drawn polygons.
  const int first_l = 4 + 48 + 30 + 2 * 5 + 8;
  EXPECT_EQ(m.b[first_l] | (m.b[first_l + 1] << 8) | (m.b[first_l + 2] << 16), F1_0 / 2);
  EXPECT_EQ(m.b[m.here() - 2 - 4] | (m.b[m.here() - 2 - 3] << 8), 0x7777);
}

TEST_F(Interp, GlowOutlivesAPolygonFacingAwayButNotASubStream) {
  const fix glow[MODEL_INTERP_MAX_GLOWS] = {0x3333, 0x5555};
  model_asm m;
  m.points(square(0, 5));
  m.glow(1);
  m.tmap_poly({0, 0, 5}, {0, 0, 1}, 0, {0, 1, 2, 3});   // away: glow kept
  m.tmap_poly({0, 0, 5}, {0, 0, -1}, 0, {0, 1, 2, 3});  // glows
  m.tmap_poly({0, 0, 5}, {0, 0, -1}, 0, {0, 1, 2, 3});  // back to the normal's light
  m.glow(0);
  const int sub = m.submodel(0, {0, 0, 0});
  m.end();
  const int sub_stream = m.here();
  m.tmap_poly({0, 0, 5}, {0, 0, -1}, 0, {0, 1, 2, 3});
  m.end();
  m.set_sub(sub, sub_stream);
  draw(m, F1_0, glow);
  ASSERT_EQ(Drawn.size(), 3u);
  EXPECT_EQ(Drawn[0].pts[0].l, 0x5555);
  EXPECT_EQ(Drawn[1].pts[0].l, F1_0);
  EXPECT_EQ(Drawn[2].pts[0].l, F1_0);
  // Without glow values the records are ignored.
  Drawn.clear();
  draw(m, F1_0, nullptr);
  ASSERT_EQ(Drawn.size(), 3u);
  EXPECT_EQ(Drawn[0].pts[0].l, F1_0);
}

TEST_F(Interp, SubmodelsArePlacedByOffsetAndAngles) {
  model_asm m;
  const int sub = m.submodel(1, {2, 0, 0});
  m.end();
  const int s = m.here();
  m.points(square(0, 5));
  m.tmap_poly({0, 0, 5}, {0, 0, -1}, 0, {0, 1, 2, 3});
  m.end();
  m.set_sub(sub, s);
  draw(m);
  ASSERT_EQ(Drawn.size(), 1u);
  EXPECT_EQ(Drawn[0].pts[0].x, fix_mul(to_fix(1.5), Render3d_window_scale.x));
  // With angles: submodel 1 turned half round about the vertical axis, so
  // the square moves behind the eye and is not drawn.
  const angles anim[2] = {{0, 0, 0}, {0, 0, static_cast<fixang>(0x8000)}};
  Drawn.clear();
  draw(m, F1_0, nullptr, anim);
  EXPECT_EQ(Drawn.size(), 0u);
}

TEST_F(Interp, RodWidthsAreSixteenBitFields) {
  model_asm m;
  m.rod(2, {0, 1, 5}, 0x7fff4000, {0, -1, 5}, 0x12344000);
  m.end();
  draw(m);
  ASSERT_EQ(Drawn.size(), 1u);
  ASSERT_EQ(Drawn[0].pts.size(), 4u);
  const double width = std::fabs(Drawn[0].pts[0].x - Drawn[0].pts[1].x) / 65536.0;
  EXPECT_NEAR(width, 2 * 0.25 * 0.75, 0.01);
  EXPECT_EQ(Drawn[0].pts[0].l, F1_0);
}

TEST_F(Interp, MorphingDrawsFansFromTheMorphPoints) {
  model_asm m;
  m.points(square(100, 5));  // stored points are ignored
  m.tmap_poly({0, 0, 5}, {0, 0, -1}, 0, {0, 1, 2, 3});
  m.glow(0);
  m.end();
  model_interp_scan(m.b.data(), m.here(), 4);
  const vector morph[4] = {{to_fix(-0.5), to_fix(0.5), to_fix(5)},
                           {to_fix(0.5), to_fix(0.5), to_fix(5)},
                           {to_fix(0.5), to_fix(-0.5), to_fix(5)},
                           {to_fix(-0.5), to_fix(-0.5), to_fix(5)}};
  model_interp_draw_morphing(m.b.data(), textures, nullptr, F1_0, morph);
  ASSERT_EQ(Drawn.size(), 2u);  // triangles (0, 1, 2) and (0, 2, 3)
  EXPECT_EQ(Drawn[0].pts.size(), 3u);
  EXPECT_EQ(Drawn[1].pts[2].x, fix_mul(to_fix(-0.5), Render3d_window_scale.x));
  // Each corner keeps its own stored u and v: vertex 2 (0, 1), vertex 3 (1, 1).
  EXPECT_EQ(Drawn[1].pts[1].u, 0);
  EXPECT_EQ(Drawn[1].pts[1].v, F1_0);
  EXPECT_EQ(Drawn[1].pts[2].u, F1_0);
  EXPECT_EQ(Drawn[1].pts[2].v, F1_0);
}

// --- Load-time check -----------------------------------------------------

TEST(InterpScan, HighestTexture) {
  model_asm m;
  m.points(square(0, 5));
  for (int t : {0, 3, 1}) m.tmap_poly({0, 0, 5}, {0, 0, -1}, t, {0, 1, 2});
  m.end();
  model_interp_scan(m.b.data(), m.here());
  EXPECT_EQ(Interp_highest_texture, 3);
  model_asm flat;
  flat.points(square(0, 5));
  flat.flat_poly({0, 0, 5}, {0, 0, -1}, 1, {0, 1, 2});
  flat.end();
  model_interp_scan(flat.b.data(), flat.here());
  EXPECT_EQ(Interp_highest_texture, -1);
}

using InterpScanDeathTest = ::testing::Test;

TEST(InterpScanDeathTest, MalformedStreamsAreRefused) {
  struct bad_case {
    const char* name;
    model_asm m;
    int texture_count = -1;
    int open_instances = 1;
  };
  std::vector<bad_case> cases;
  auto add = [&cases](const char* name, auto build, int textures = -1, int open_instances = 1) {
    bad_case k{name, {}, textures, open_instances};
    build(k.m);
    cases.push_back(std::move(k));
  };
  add("unknown opcode", [](model_asm& m) {
    m.u16(9);
    m.u16(0);
    m.end();
  });
  add("no end", [](model_asm& m) { m.points(square(0, 5)); });
  add("truncated points", [](model_asm& m) {
    m.points(square(0, 5));
    m.b.resize(m.b.size() - 6);
  });
  add("too many vertices", [](model_asm& m) {
    m.points(square(0, 5));
    m.flat_poly({0, 0, 5}, {0, 0, -1}, 1, std::vector<int>(MODEL_INTERP_MAX_VERTICES + 1, 0));
    m.end();
  });
  add("point index past the buffer", [](model_asm& m) {
    m.flat_poly({0, 0, 5}, {0, 0, -1}, 1, {0, 1, MODEL_INTERP_MAX_POINTS});
    m.end();
  });
  add("points past the buffer", [](model_asm& m) {
    m.points_at(MODEL_INTERP_MAX_POINTS - 2, square(0, 5));
    m.end();
  });
  add(
      "texture past the list",
      [](model_asm& m) {
        m.points(square(0, 5));
        m.tmap_poly({0, 0, 5}, {0, 0, -1}, 4, {0, 1, 2});
        m.end();
      },
      4);
  add(
      "rod texture past the list",
      [](model_asm& m) {
        m.rod(7, {0, 1, 5}, F1_0, {0, -1, 5}, F1_0);
        m.end();
      },
      4);
  add("glow index past the array", [](model_asm& m) {
    m.glow(MODEL_INTERP_MAX_GLOWS);
    m.end();
  });
  add("angle index past the submodels", [](model_asm& m) {
    const int s = m.submodel(MODEL_INTERP_MAX_SUBMODELS, {0, 0, 0});
    m.end();
    m.set_sub(s, m.here());
    m.end();
  });
  add("offset out of range", [](model_asm& m) {
    const int s = m.sort_normal({0, 0, 1}, {0, 0, 0});
    m.end();
    m.set_front(s, m.here());
    m.set_back(s, m.here() + 400);
    m.end();
  });
  add("negative offset before the data", [](model_asm& m) {
    const int s = m.submodel(0, {0, 0, 0});
    m.end();
    m.patch16(s + 16, -40);
  });
  add("cycle", [](model_asm& m) {
    m.points(square(0, 5));
    const int s = m.sort_normal({0, 0, 1}, {0, 0, 0});
    m.end();
    m.set_front(s, 0);  // the front sub-stream is the whole model again
    m.set_back(s, m.here() - 2);
  });
  add("nesting deeper than the instance stack", [](model_asm& m) {
    std::vector<int> recs;
    for (int i = 0; i < INSTANCE_STACK_DEPTH; i++) {
      recs.push_back(m.submodel(0, {0, 0, 1}));
      m.end();
    }
    for (size_t i = 0; i + 1 < recs.size(); i++) m.set_sub(recs[i], recs[i + 1]);
    m.set_sub(recs.back(), m.here());
    m.end();
  });
  // Sort-normal records whose two sub-streams are the same next record:
  // shallow, but 2^40 visits if each were walked again.
  add("shared sub-streams that multiply", [](model_asm& m) {
    std::vector<int> recs;
    for (int i = 0; i < 40; i++) {
      recs.push_back(m.sort_normal({0, 0, 1}, {0, 0, 0}));
      m.end();
    }
    for (size_t i = 0; i + 1 < recs.size(); i++) {
      m.set_front(recs[i], recs[i + 1]);
      m.set_back(recs[i], recs[i + 1]);
    }
    m.set_front(recs.back(), m.here());
    m.set_back(recs.back(), m.here());
    m.end();
  });
  // Four submodel levels fit beside the object's own instance, not beside
  // a second one (a submodel drawn alone about its centre).
  add(
      "nesting deeper than the stack left open",
      [](model_asm& m) {
        std::vector<int> recs;
        for (int i = 0; i < INSTANCE_STACK_DEPTH - 1; i++) {
          recs.push_back(m.submodel(0, {0, 0, 1}));
          m.end();
        }
        for (size_t i = 0; i + 1 < recs.size(); i++) m.set_sub(recs[i], recs[i + 1]);
        m.set_sub(recs.back(), m.here());
        m.end();
      },
      -1, 2);
  error_init([](const char* m) { std::fprintf(stderr, "%s\n", m); }, nullptr);
  for (bad_case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EXIT(model_interp_scan(k.m.b.data(), k.m.here(), k.texture_count, k.open_instances),
                ::testing::ExitedWithCode(1), "invalid polygon model");
  }
}

// Streams in which another record, or a second reading of the same bytes,
// overlaps the light fields that drawing writes into a textured polygon's
// triples. Each is well formed as it is stored, so only the overlap can
// refuse it: once drawn, the light would become a point count, an opcode or
// a vertex count, and the next pass over the stream would run off the data.
struct overlap_case {
  const char* name;
  model_asm m;
  std::vector<int32_t> entries;  // streams drawn alone
};

std::vector<overlap_case> overlap_cases() {
  std::vector<overlap_case> cases;
  // A triangle whose first triple's light is 0 (an end record) and whose
  // v is 2^16, so that the two bytes before the light read as a points
  // record: its count is the light's low half.
  auto triangle = [](model_asm& m) {
    m.points(square(0, 5));
    const int light = m.tmap_poly({0, 0, 5}, {0, 0, -1}, 0, {0, 1, 2}, 0);
    m.patch32(light - 4, 0x10000);
    return light;
  };
  {
    overlap_case k{"a submodel record pointing into a triple", {}, {}};
    const int light = triangle(k.m);
    const int s = k.m.submodel(0, {0, 0, 0});
    k.m.end();
    k.m.set_sub(s, light);
    cases.push_back(std::move(k));
  }
  {
    overlap_case k{"a sort-normal half reading a light as a point count", {}, {}};
    const int light = triangle(k.m);
    const int s = k.m.sort_normal({0, 0, -1}, {0, 0, 5});
    k.m.end();
    k.m.set_front(s, light - 2);
    k.m.set_back(s, k.m.here() - 2);
    cases.push_back(std::move(k));
  }
  {
    // The light of a four-sided polygon's first triple is the vertex count
    // of a textured polygon of one vertex, all zeros, laid over the rest of
    // its triples and two end records.
    overlap_case k{"a polygon whose own count is a light field", {}, {}};
    k.m.points(square(0, 5));
    const int light = k.m.tmap_poly({0, 0, 5}, {0, 0, -1}, 0, {0, 1, 2, 3}, 0);
    k.m.patch32(light - 4, MODEL_OP_TEXTURED_POLY << 16);
    k.m.patch32(light, 1);
    for (int i = 1; i < 4; i++)
      for (int f = 0; f < 3; f++) k.m.patch32(light - 8 + 12 * i + 4 * f, 0);
    const int s = k.m.sort_normal({0, 0, -1}, {0, 0, 5});
    k.m.end();
    k.m.end();
    k.m.end();
    k.m.set_front(s, light - 2);
    k.m.set_back(s, k.m.here() - 2);
    cases.push_back(std::move(k));
  }
  {
    overlap_case k{"a point read from a light field", {}, {}};
    k.m.points(square(0, 5));
    const int light = k.m.tmap_poly({0, 0, 5}, {0, 0, -1}, 0, {0, 1, 2}, 0);
    k.m.patch32(light - 4, 0x10001);  // a points record of one point
    const int s = k.m.sort_normal({0, 0, -1}, {0, 0, 5});
    k.m.end();
    k.m.set_front(s, light - 4);
    k.m.set_back(s, k.m.here() - 2);
    cases.push_back(std::move(k));
  }
  {
    // The whole stream is sound; a submodel drawn alone begins in a triple.
    overlap_case k{"a submodel's own stream beginning in a triple", {}, {}};
    const int light = triangle(k.m);
    k.m.end();
    k.m.end();
    k.entries = {light - 2};
    cases.push_back(std::move(k));
  }
  {
    // A submodel drawn alone begins with a textured polygon of one vertex
    // whose opcode and count are the last light field of the model's
    // triangle, the rest of it zeros after the model's end.
    overlap_case k{"a polygon starting in another's light field", {}, {}};
    k.m.points(square(0, 5));
    const int light = k.m.tmap_poly({0, 0, 5}, {0, 0, -1}, 0, {0, 1, 2}, 0);
    k.m.end();
    k.m.patch32(light + 24, MODEL_OP_TEXTURED_POLY | 1 << 16);
    k.m.b.resize(k.m.b.size() + 42, 0);
    k.entries = {light + 24};
    cases.push_back(std::move(k));
  }
  return cases;
}

TEST(InterpScanDeathTest, StreamsOverlappingTheLightsADrawWritesAreRefused) {
  error_init([](const char* m) { std::fprintf(stderr, "%s\n", m); }, nullptr);
  for (overlap_case& k : overlap_cases()) {
    SCOPED_TRACE(k.name);
    if (k.entries.empty()) {
      EXPECT_EXIT(model_interp_scan(k.m.b.data(), k.m.here()), ::testing::ExitedWithCode(1),
                  "invalid polygon model");
    } else {
      // Each stream is sound on its own: only the model as a whole overlaps.
      model_interp_scan(k.m.b.data(), k.m.here());
      model_interp_scan(k.m.b.data() + k.entries[0], k.m.here() - k.entries[0]);
    }
    EXPECT_EXIT(model_interp_scan_model(k.m.b.data(), k.m.here(), k.entries.data(),
                                        static_cast<int>(k.entries.size())),
                ::testing::ExitedWithCode(1), "invalid polygon model");
  }
}

// Records met more than once, read the same way each time, and light fields
// that no other record reads are sound: such models pass, and drawing them
// from every side leaves every byte but the lights as it was.
TEST_F(Interp, SharedRecordsAndLightsReadByNothingElsePass) {
  model_asm m;
  m.points(square(0, 5));
  const int s = m.sort_normal({0, 0, -1}, {0, 0, 5});
  const int sub = m.submodel(1, {0, 0, 0});
  m.end();
  const int shared = m.here();
  const int light = m.tmap_poly({0, 0, 5}, {0, 0, -1}, 1, {0, 1, 2, 3}, 0);
  m.end();
  m.set_front(s, shared);
  m.set_back(s, shared);
  m.set_sub(sub, shared);
  const int32_t entries[] = {shared, shared};
  model_interp_scan_model(m.b.data(), m.here(), entries, 2, 4);
  EXPECT_EQ(Interp_highest_texture, 1);
  const std::vector<uint8_t> stored = m.b;
  for (double heading : {0.0, 0.3, 0.5, 0.7}) {
    const angles a = {0, 0, static_cast<fixang>(heading * 65536)};
    matrix orient;
    angles_to_matrix(&orient, &a);
    const vector eye = {0, 0, 0};
    render3d_set_view(&eye, &orient, F1_0);
    model_interp_draw(m.b.data(), textures, nullptr, F1_0, nullptr);
  }
  EXPECT_FALSE(Drawn.empty());
  for (int i = 0; i < m.here(); i++) {
    const bool in_light = i >= light && (i - light) % 12 < 4 && i < light + 48;
    if (!in_light) {
      EXPECT_EQ(m.b[i], stored[i]) << "byte " << i;
    }
  }
  EXPECT_NE(m.b, stored);  // the lights were written
}

// The deepest nesting the stack allows (the object's own push plus four
// submodel levels) passes the check and draws.
TEST_F(Interp, NestingUpToTheStackIsAccepted) {
  model_asm m;
  std::vector<int> recs;
  for (int i = 0; i < INSTANCE_STACK_DEPTH - 1; i++) {
    recs.push_back(m.submodel(0, {0, 0, 1}));
    m.end();
  }
  for (size_t i = 0; i + 1 < recs.size(); i++) m.set_sub(recs[i], recs[i + 1]);
  m.set_sub(recs.back(), m.here());
  m.points(square(0, 1));
  m.flat_poly({0, 0, 1}, {0, 0, -1}, 1, {0, 1, 2, 3});
  m.end();
  model_interp_scan(m.b.data(), m.here(), 0);
  render3d_instance_push(&Zero_vector, nullptr);
  model_interp_draw(m.b.data(), textures, nullptr, F1_0, nullptr);
  render3d_instance_pop();
  ASSERT_EQ(Drawn.size(), 1u);
  EXPECT_EQ(Instance_depth, 0);
}

}  // namespace
