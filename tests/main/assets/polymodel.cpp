// Polygon models: model files of every version and their faults, bounds,
// the simpler-model choice, drawing with texture lists and submodel masks.
#include "main/assets/polymodel.h"

#include <cstring>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "graphics/p3d_fixture.h"
#include "graphics/polyobj.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/game/hooks.h"
#include "main/mine/robot.h"

namespace {

using fixture::Bytes;

fix F(double d) { return static_cast<fix>(d * 65536.0); }

struct V {
  double x, y, z;
};

Bytes& vec(Bytes& b, V v) { return b.i32(F(v.x)).i32(F(v.y)).i32(F(v.z)); }

// ---- byte code ----------------------------------------------------------

void op_points(Bytes& b, const std::vector<V>& pts) {
  b.u16(MODEL_OP_POINTS).u16(static_cast<int>(pts.size()));
  for (V p : pts) vec(b, p);
}
void op_points_at(Bytes& b, int first, const std::vector<V>& pts) {
  b.u16(MODEL_OP_POINTS_AT).u16(static_cast<int>(pts.size())).u16(first).u16(0);
  for (V p : pts) vec(b, p);
}
// A textured polygon facing -z (towards an eye in front of the model).
void op_tpoly(Bytes& b, int texture, const std::vector<int>& idx) {
  const int n = static_cast<int>(idx.size());
  b.u16(MODEL_OP_TEXTURED_POLY).u16(n);
  vec(b, {0, 0, 0});
  vec(b, {0, 0, -1});
  b.u16(texture);
  for (int i : idx) b.u16(i);
  if ((n & 1) == 0) b.u16(0);
  static const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < n; k++) b.i32(F(uv[k % 4][0])).i32(F(uv[k % 4][1])).i32(F1_0);
}
void op_submodel(Bytes& b, int angle, V offset, int rel) {
  b.u16(MODEL_OP_SUBMODEL).u16(angle);
  vec(b, offset);
  b.u16(rel).u16(0);
}
void op_end(Bytes& b) { b.u16(0).u16(0); }

// Two submodels: the root's points (1,2,3) (-1,5,0) (4,-2,1) and a child at
// offset (10,0,0) with points (30,0,0) (2,1,-7) (-3,0,0), each with one
// textured triangle.
struct two_submodels {
  Bytes code;
  int sub1 = 0;
};
two_submodels two_submodel_code(int tex0 = 0, int tex1 = 1) {
  two_submodels m;
  Bytes& b = m.code;
  op_points(b, {{1, 2, 3}, {-1, 5, 0}, {4, -2, 1}});
  op_tpoly(b, tex0, {0, 1, 2});
  const size_t call = b.size();
  op_submodel(b, 1, {10, 0, 0}, 0);
  op_end(b);
  m.sub1 = static_cast<int>(b.size());
  b.poke(call + 16, 2, m.sub1 - static_cast<int>(call));
  op_points_at(b, 3, {{30, 0, 0}, {2, 1, -7}, {-3, 0, 0}});
  op_tpoly(b, tex1, {3, 4, 5});
  op_end(b);
  return m;
}

// ---- model files ----------------------------------------------------------

struct tof_file {
  int version = 8;
  Bytes chunks;

  // pad: bytes after the fields that the chunk's length still counts.
  tof_file& chunk(const char* id, const Bytes& body, int pad = 0) {
    chunks.str(id, 4)
        .i32(static_cast<int64_t>(body.size()) + pad)
        .append(body)
        .zeros(static_cast<size_t>(pad));
    return *this;
  }
  std::vector<uint8_t> bytes() const {
    Bytes f;
    f.str("TSPO", 4).u16(version).append(chunks);
    return f.b;
  }
};

Bytes ohdr(int n_models, double radius) {
  Bytes b;
  b.i32(n_models).i32(F(radius));
  vec(b, {-1, -1, -1});
  vec(b, {1, 1, 1});
  return b;
}
Bytes sobj(int n, int parent, V offset, int ptr) {
  Bytes b;
  b.u16(n).u16(parent);
  vec(b, {0, 1, 0});  // plane normal
  vec(b, {0, 0, 0});  // plane point
  vec(b, offset);
  b.i32(F(5)).i32(ptr);
  return b;
}
Bytes txtr(const std::vector<std::string>& names) {
  Bytes b;
  b.u16(static_cast<int>(names.size()));
  for (const std::string& s : names) b.str(s.c_str(), s.size() + 1);
  return b;
}
Bytes idta(const Bytes& code) { return code; }

// The two-submodel model as a file of the given version.
tof_file two_submodel_file(int version, int pad = 0) {
  two_submodels m = two_submodel_code();
  tof_file f;
  f.version = version;
  f.chunk("OHDR", ohdr(2, 31), pad)
      .chunk("SOBJ", sobj(0, -1, {0, 0, 0}, 0), pad)
      .chunk("SOBJ", sobj(1, 0, {10, 0, 0}, m.sub1), pad)
      .chunk("TXTR", txtr({"one", "two"}), pad)
      .chunk("IDTA", idta(m.code));
  return f;
}

class PolyModel : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::fatal_to_stderr();
    game_hooks_register();  // the joint poses of a robot's model file
    polymodel_table_init();
    Num_robot_joints = 0;
  }
  void TearDown() override { polymodel_free_all(); }
  fixture::DataDir dir;
};

TEST_F(PolyModel, TheKitsExitTunnelFilesLoad) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  for (const char* name : {"exit01.tof", "exit01d.tof"}) {
    SCOPED_TRACE(name);
    const int n = polymodel_load(name, 3, 7, nullptr);
    const polygon_model& pm = Polygon_model_table[n];
    EXPECT_STREQ(Polygon_model_names[n], name);
    EXPECT_EQ(pm.n_models, 2);
    EXPECT_EQ(pm.n_textures, 3);
    EXPECT_EQ(pm.first_texture, 7);
    EXPECT_EQ(pm.simpler_model, 0);
    EXPECT_GT(pm.rad, F(20));
    EXPECT_EQ(pm.submodel_parents[1], 0);
    // The model's box holds each submodel's box moved by its offset.
    for (int s = 0; s < pm.n_models; s++) {
      EXPECT_LE(pm.mins.y, pm.submodel_mins[s].y + pm.submodel_offsets[s].y);
      EXPECT_GE(pm.maxs.y, pm.submodel_maxs[s].y + pm.submodel_offsets[s].y);
      EXPECT_LT(pm.submodel_mins[s].x, pm.submodel_maxs[s].x);
    }
  }
  EXPECT_EQ(Num_polygon_models, 2);
}

TEST_F(PolyModel, TheTextureCountMustMatchTheByteCode) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  EXPECT_EXIT(polymodel_load("exit01.tof", 2, 0, nullptr), ::testing::ExitedWithCode(1),
              "Model <exit01.tof> references 3 textures but specifies 2\\.");
  EXPECT_EXIT(polymodel_load("exit01.tof", 3, MAX_OBJ_BITMAPS - 2, nullptr),
              ::testing::ExitedWithCode(1), "outside the object bitmaps");
}

TEST_F(PolyModel, BoundsOfATwoSubmodelModel) {
  dir.write("two.tof", two_submodel_file(8).bytes());
  const polygon_model& pm = Polygon_model_table[polymodel_load("two.tof", 2, 0, nullptr)];
  auto expect_vec = [](const vector& v, V want) {
    EXPECT_EQ(v.x, F(want.x));
    EXPECT_EQ(v.y, F(want.y));
    EXPECT_EQ(v.z, F(want.z));
  };
  expect_vec(pm.submodel_mins[0], {-1, -2, 0});
  expect_vec(pm.submodel_maxs[0], {4, 5, 3});
  expect_vec(pm.submodel_mins[1], {-3, 0, -7});
  expect_vec(pm.submodel_maxs[1], {30, 1, 0});
  // The child's further points join the model's box at its offset; its
  // first point (30,0,0) + (10,0,0) counts only for its own box.
  expect_vec(pm.mins, {-1, -2, -7});
  expect_vec(pm.maxs, {12, 5, 3});
  expect_vec(pm.submodel_offsets[1], {10, 0, 0});
  EXPECT_EQ(pm.rad, F(31));
  EXPECT_EQ(pm.submodel_rads[1], F(5));
}

TEST_F(PolyModel, GunRecordsAre16BytesInVersion6And28Later) {
  for (int version : {6, 7, 8}) {
    SCOPED_TRACE(version);
    polymodel_free_all();
    Num_polygon_models = 0;
    tof_file f = two_submodel_file(version);
    Bytes guns;
    guns.i32(2);
    guns.u16(1).u16(1);
    vec(guns, {1, 2, 3});
    if (version >= 7) vec(guns, {0, 0, 1});
    guns.u16(0).u16(0);
    vec(guns, {4, 5, 6});
    if (version >= 7) vec(guns, {0, 0, 1});
    f.chunk("GUNS", guns);
    // Five frames of angles for each of the two submodels.
    Bytes anim;
    anim.u16(N_ANIM_STATES);
    for (int m = 0; m < 2; m++)
      for (int s = 0; s < N_ANIM_STATES; s++) anim.u16(100 * m + s).u16(0).u16(-(100 * m + s));
    f.chunk("ANIM", anim);
    dir.write("robot.tof", f.bytes());

    robot_info r{};
    Num_robot_joints = 0;
    polymodel_load("robot.tof", 2, 0, &r);
    ASSERT_EQ(r.n_guns, 2);
    EXPECT_EQ(r.gun_submodels[1], 1);
    EXPECT_EQ(r.gun_points[1].z, F(3));
    EXPECT_EQ(r.gun_submodels[0], 0);
    EXPECT_EQ(r.gun_points[0].x, F(4));
    EXPECT_EQ(r.gun_points[0].z, F(6));
    // Gun 1's arm is submodel 1; gun 0 sits on the root, and the body group
    // owns nothing else: five poses, one per state, all of submodel 1.
    EXPECT_EQ(Num_robot_joints, N_ANIM_STATES);
    for (int s = 0; s < N_ANIM_STATES; s++) {
      EXPECT_EQ(r.anim_states[1][s].n_joints, 1);
      EXPECT_EQ(r.anim_states[0][s].n_joints, 0);
      EXPECT_EQ(r.anim_states[2][s].n_joints, 0);
      const robot_joint& j = Robot_joints[r.anim_states[1][s].offset];
      EXPECT_EQ(j.jointnum, 1);
      EXPECT_EQ(j.pose.pitch, 100 + s);
      EXPECT_EQ(j.pose.heading, static_cast<fixang>(-(100 + s)));
    }
  }
}

TEST_F(PolyModel, WithoutARobotGunsAndAnimationsAreSkipped) {
  tof_file f = two_submodel_file(6);
  Bytes guns;
  guns.i32(1).u16(0).u16(0);
  vec(guns, {1, 2, 3});
  f.chunk("GUNS", guns)
      .chunk("ANIM", Bytes().u16(N_ANIM_STATES).zeros(60))
      .chunk("XTRA", Bytes().i32(7));
  dir.write("plain.tof", f.bytes());
  EXPECT_EQ(polymodel_load("plain.tof", 2, 0, nullptr), 0);
  EXPECT_EQ(Num_robot_joints, 0);
}

// From version 8 on the next chunk starts after the chunk's length; before,
// where its reading ended. A header chunk whose length also covers a
// second header shows the difference.
TEST_F(PolyModel, ChunksAdvanceByTheirLengthOnlyFromVersion8) {
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    polymodel_free_all();
    Num_polygon_models = 0;
    two_submodels m = two_submodel_code();
    Bytes outer = ohdr(2, 31);
    Bytes inner;
    inner.str("OHDR", 4).i32(32).append(ohdr(1, 9));
    tof_file f;
    f.version = version;
    f.chunk("OHDR", outer.append(inner))
        .chunk("SOBJ", sobj(0, -1, {0, 0, 0}, 0))
        .chunk("SOBJ", sobj(1, 0, {10, 0, 0}, m.sub1))
        .chunk("IDTA", m.code);
    dir.write("nested.tof", f.bytes());
    const polygon_model& pm = Polygon_model_table[polymodel_load("nested.tof", 2, 0, nullptr)];
    EXPECT_EQ(pm.n_models, version >= 8 ? 2 : 1);
    EXPECT_EQ(pm.rad, F(version >= 8 ? 31 : 9));
  }
  // A version 8 file whose chunks carry padding loads like one without.
  polymodel_free_all();
  Num_polygon_models = 0;
  dir.write("padded.tof", two_submodel_file(8, 3).bytes());
  EXPECT_EQ(Polygon_model_table[polymodel_load("padded.tof", 2, 0, nullptr)].n_models, 2);
}

struct bad_file {
  const char* what;
  std::vector<uint8_t> bytes;
  const char* message;
};

std::vector<bad_file> bad_files() {
  std::vector<bad_file> v;
  auto patched = [](int version, auto edit) {
    tof_file f = two_submodel_file(version);
    edit(f);
    return f.bytes();
  };
  {
    std::vector<uint8_t> b = two_submodel_file(8).bytes();
    b[0] = 'X';
    v.push_back({"bad id", b, "Bad ID in model file <bad.tof>"});
  }
  v.push_back(
      {"version 5", two_submodel_file(5).bytes(), "Bad version \\(5\\) in model file <bad.tof>"});
  v.push_back(
      {"version 9", two_submodel_file(9).bytes(), "Bad version \\(9\\) in model file <bad.tof>"});
  v.push_back({"short file", {'T', 'S', 'P'}, "Bad ID in model file <bad.tof>"});
  {
    // The byte code's chunk claims more bytes than the file holds.
    std::vector<uint8_t> b = two_submodel_file(8).bytes();
    b.resize(b.size() - 8);
    v.push_back({"chunk past the end", b, "passes the end of the file"});
  }
  v.push_back({"negative chunk length",
               patched(8, [](tof_file& f) { f.chunks.str("XTRA", 4).i32(-8).zeros(8); }),
               "passes the end of the file"});
  v.push_back({"11 submodels", patched(8, [](tof_file& f) { f.chunk("OHDR", ohdr(11, 1)); }),
               "has 11 submodels"});
  v.push_back({"submodel 10",
               patched(8,
                       [](tof_file& f) {
                         f.chunk("SOBJ", sobj(10, 0, {0, 0, 0}, 0));
                       }),
               "has a submodel numbered 10"});
  v.push_back({"submodel cycle",
               patched(8,
                       [](tof_file& f) {
                         f.chunk("SOBJ", sobj(1, 1, {0, 0, 0}, 0));
                       }),
               "submodel 1 does not hang from the root"});
  v.push_back({"cut-short chunk",
               patched(8, [](tof_file& f) { f.chunk("OHDR", Bytes().i32(2).i32(0)); }),
               "is cut short"});
  v.push_back({"unterminated name",
               patched(8,
                       [](tof_file& f) {
                         Bytes t;
                         t.u16(1).str("abc", 3);
                         f.chunk("TXTR", t);
                       }),
               "is cut short"});
  v.push_back({"no byte code",
               [] {
                 tof_file f;
                 f.chunk("OHDR", ohdr(1, 1));
                 return f.bytes();
               }(),
               "has no byte code"});
  v.push_back({"submodel outside its code",
               patched(8,
                       [](tof_file& f) {
                         f.chunk("SOBJ", sobj(1, 0, {0, 0, 0}, 4000));
                       }),
               "invalid polygon model"});
  // The root's first light field (40 + 36 + 8), which every draw rewrites.
  v.push_back({"submodel in a light field",
               patched(8,
                       [](tof_file& f) {
                         f.chunk("SOBJ", sobj(1, 0, {0, 0, 0}, 84));
                       }),
               "invalid polygon model"});
  {
    // The child's stream begins with a polygon instead of its points.
    two_submodels m = two_submodel_code();
    tof_file f;
    f.chunk("OHDR", ohdr(2, 1))
        .chunk("SOBJ", sobj(0, -1, {0, 0, 0}, 0))
        .chunk("SOBJ", sobj(1, 0, {0, 0, 0}, 40));
    f.chunk("IDTA", m.code);
    v.push_back({"no points first", f.bytes(), "submodel 1 does not begin with its points"});
  }
  {
    // Its polygons use two textures, its rod a third the model lacks.
    Bytes code;
    op_points(code, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    op_tpoly(code, 1, {0, 1, 2});
    code.u16(MODEL_OP_ROD).u16(2);
    vec(code, {0, 1, 0}).i32(F1_0);
    vec(code, {0, -1, 0}).i32(F1_0);
    op_end(code);
    tof_file f;
    f.chunk("OHDR", ohdr(1, 1)).chunk("SOBJ", sobj(0, -1, {0, 0, 0}, 0)).chunk("IDTA", code);
    v.push_back({"rod texture past the model's", f.bytes(), "invalid polygon model"});
  }
  return v;
}

TEST_F(PolyModel, FaultyFilesAreRefused) {
  for (const bad_file& b : bad_files()) {
    SCOPED_TRACE(b.what);
    dir.write("bad.tof", b.bytes);
    EXPECT_EXIT(polymodel_load("bad.tof", 2, 0, nullptr), ::testing::ExitedWithCode(1), b.message);
  }
  EXPECT_EXIT(polymodel_load("missing.tof", 2, 0, nullptr), ::testing::ExitedWithCode(1),
              "Can't open file <missing.tof>");
}

TEST_F(PolyModel, RobotRecordsFromFilesAreBounded) {
  struct Case {
    const char* what;
    Bytes guns;
    int frames;
    const char* message;
  };
  Bytes nine;
  nine.i32(9);
  Bytes gun8;
  gun8.i32(1).u16(8).u16(0);
  vec(gun8, {0, 0, 0});
  vec(gun8, {0, 0, 1});
  Bytes on_sub5;
  on_sub5.i32(1).u16(0).u16(5);
  vec(on_sub5, {0, 0, 0});
  vec(on_sub5, {0, 0, 1});
  const Case cases[] = {{"nine guns", nine, 0, "has 9 guns"},
                        {"gun number 8", gun8, 0, "has a gun numbered 8"},
                        {"gun on a missing submodel", on_sub5, 0, "gun 0 is on submodel 5 of 2"},
                        {"six frames", Bytes().i32(0), 6, "has 6 animation frames"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tof_file f = two_submodel_file(8);
    f.chunk("GUNS", c.guns).chunk("ANIM", Bytes().u16(c.frames).zeros(72));
    dir.write("bad.tof", f.bytes());
    robot_info r{};
    EXPECT_EXIT(polymodel_load("bad.tof", 2, 0, &r), ::testing::ExitedWithCode(1), c.message);
  }
}

TEST_F(PolyModel, LoadingBeyondTheTableIsFatal) {
  dir.write("two.tof", two_submodel_file(8).bytes());
  Num_polygon_models = MAX_POLYGON_MODELS;
  EXPECT_EXIT(polymodel_load("two.tof", 2, 0, nullptr), ::testing::ExitedWithCode(1),
              "all 200 slots are used");
  Num_polygon_models = 0;
}

// Byte code from the game-data file is checked the same way: each
// submodel's stream on its own, and its textures against the model's count.
TEST_F(PolyModel, GameDataByteCodeIsCheckedPerSubmodel) {
  two_submodels m = two_submodel_code(0, 1);
  auto load = [&](int n_textures, int sub1, uint8_t parent1 = 0) {
    std::vector<uint8_t> file = m.code.b;
    dir.write("code.bin", file);
    polygon_model pm{};
    pm.n_models = 2;
    pm.n_textures = static_cast<uint8_t>(n_textures);
    pm.model_data_size = static_cast<int32_t>(file.size());
    pm.submodel_ptrs[1] = sub1;
    pm.submodel_parents[0] = SUBMODEL_NO_PARENT;
    pm.submodel_parents[1] = parent1;
    cfile* fp = cfile_open("code.bin", "rb");
    polymodel_read_data(&pm, fp);
    cfile_close(fp);
    polymodel_free(&pm);
  };
  load(2, m.sub1);
  EXPECT_EXIT(load(1, m.sub1), ::testing::ExitedWithCode(1), "invalid polygon model");
  EXPECT_EXIT(load(2, m.sub1 + 4), ::testing::ExitedWithCode(1), "invalid polygon model");
  EXPECT_EXIT(load(2, -4), ::testing::ExitedWithCode(1), "invalid polygon model");
  // The root's first triple holds its light at 40 + 36 + 8; stored as 1.0 it
  // reads as an end record, until a draw writes another light there.
  EXPECT_EXIT(load(2, 84), ::testing::ExitedWithCode(1), "invalid polygon model");
  // Parents are followed up to the root by the robots' joints: a loop or a
  // parent outside the model is refused here as for model files.
  EXPECT_EXIT(load(2, m.sub1, 1), ::testing::ExitedWithCode(1),
              "submodel 1 does not hang from the root");
  EXPECT_EXIT(load(2, m.sub1, 2), ::testing::ExitedWithCode(1),
              "submodel 1 does not hang from the root");
}

// ---- the simpler-model choice ---------------------------------------------

class SimplerModels : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved_scale = Simpler_model_threshold_scale;
    Simpler_model_threshold_scale = 5;
    Num_polygon_models = 4;
    for (int i = 0; i < 4; i++) Polygon_model_table[i] = polygon_model{};
    Polygon_model_table[0].rad = F(10);
    Polygon_model_table[0].simpler_model = 2;  // model 1
    Polygon_model_table[1].rad = F(8);
    Polygon_model_table[1].simpler_model = 3;  // model 2
    Polygon_model_table[2].rad = F(1);
  }
  void TearDown() override {
    Simpler_model_threshold_scale = Saved_scale;
    Num_polygon_models = 0;
  }
  int Saved_scale = 5;
};

TEST_F(SimplerModels, EachStepNeedsAFurtherMultipleOfTheRadius) {
  struct Case {
    double depth;
    int drawn;
  };
  // 10 x 5 x 1 = 50 for the first step, 8 x 5 x 2 = 80 for the second,
  // 1 x 5 x 3 = 15 would allow a third, but model 2 has none.
  const Case cases[] = {{10, 0}, {50, 0}, {50.001, 1}, {80, 1}, {80.001, 2}, {1e4, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(polymodel_simpler_choice(0, F(c.depth)), c.drawn) << c.depth;
  Simpler_model_threshold_scale = 50;
  EXPECT_EQ(polymodel_simpler_choice(0, F(500)), 0);
  EXPECT_EQ(polymodel_simpler_choice(0, F(501)), 1);
}

TEST_F(SimplerModels, ChainsThatNameNothingOrLoopEnd) {
  Polygon_model_table[2].simpler_model = 9;  // past the models in use
  EXPECT_EQ(polymodel_simpler_choice(0, F(1e4)), 2);
  // Radius 0 and a cycle: every step passes the test.
  Polygon_model_table[0].rad = 0;
  Polygon_model_table[1].rad = 0;
  Polygon_model_table[1].simpler_model = 1;  // back to model 0
  const int drawn = polymodel_simpler_choice(0, F(1));
  EXPECT_TRUE(drawn == 0 || drawn == 1);
  Polygon_model_table[3].simpler_model = 4;  // itself
  EXPECT_EQ(polymodel_simpler_choice(3, F(1e4)), 3);
  // A huge radius and scale do not overflow the threshold.
  Polygon_model_table[0].rad = F(30000);
  Simpler_model_threshold_scale = 50;
  EXPECT_EQ(polymodel_simpler_choice(0, F(32000)), 0);
}

// ---- drawing ----------------------------------------------------------------

// Model 0 (texture colour 10) has model 1 (colour 20) as its simpler model;
// each is a 2 x 2 square facing the eye.
class DrawModels : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::fatal_to_stderr();
    piggy_tables_init();
    p3d::fade_table_identity();
    p3d::reset_mapper_state();
    polymodel_table_init();
    for (uint8_t color : {10, 20}) {
      pixels_.push_back(std::vector<uint8_t>(64 * 64, color));
      bitmap bm{};
      bm.w = bm.h = bm.row_size = 64;
      bm.data = pixels_.back().data();
      refs_.push_back(piggy_add_bitmap(&bm, color == 10 ? "ten" : "twenty"));
      Piggy_bitmap_offsets[refs_.back()] = 0;
    }
    Num_object_bitmaps = 2;
    for (int i = 0; i < 2; i++) {
      Object_bitmaps[i] = refs_[static_cast<size_t>(i)];
      Object_bitmap_ptrs[i] = static_cast<int16_t>(i);
    }
    for (int i = 0; i < 2; i++) {
      Bytes code;
      op_points(code, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
      op_tpoly(code, 0, {3, 2, 1, 0});
      op_end(code);
      dir.write("square.bin", code.b);
      polygon_model& pm = Polygon_model_table[i];
      pm = polygon_model{};
      pm.n_models = 1;
      pm.n_textures = 1;
      pm.first_texture = static_cast<uint16_t>(i);
      pm.rad = F(1.5);
      pm.model_data_size = static_cast<int32_t>(code.size());
      pm.submodel_maxs[0] = {F(1), F(1), 0};
      pm.submodel_mins[0] = {F(-1), F(-1), 0};
      cfile* fp = cfile_open("square.bin", "rb");
      polymodel_read_data(&pm, fp);
      cfile_close(fp);
    }
    Polygon_model_table[0].simpler_model = 2;
    Num_polygon_models = 2;
    Simpler_model_threshold_scale = 5;
  }
  void TearDown() override {
    polymodel_free_all();
    Num_polygon_models = 0;
    Num_object_bitmaps = 0;
  }
  // The centre pixel after drawing model 0 at depth z.
  int centre_after(double z, uint32_t mask, const bitmap_ref* alt = nullptr, int n_alt = 0) {
    p3d::guarded_canvas cv(64, 64, 0);
    cv.begin();
    render3d_set_view(&Zero_vector, &Identity_matrix, F1_0);
    const vector pos{0, 0, F(z)};
    polymodel_draw(&pos, &Identity_matrix, nullptr, 0, mask, F1_0, nullptr, alt, n_alt);
    render3d_frame_end();
    EXPECT_EQ(cv.border_damage(), 0);
    EXPECT_EQ(Instance_depth, 0);
    return cv.at(32, 32);
  }
  fixture::DataDir dir;
  std::vector<std::vector<uint8_t>> pixels_;
  std::vector<bitmap_ref> refs_;
};

TEST_F(DrawModels, FarModelsAreDrawnSimplerUnlessMasked) {
  EXPECT_EQ(centre_after(4, 0), 10);
  EXPECT_EQ(centre_after(7.6, 0), 20);  // beyond 1.5 x 5
  // A submodel mask draws the model itself, about its box's centre.
  EXPECT_EQ(centre_after(7.6, 1), 10);
  // Bits beyond the submodel count draw nothing.
  EXPECT_EQ(centre_after(4, 2), 0);
  // An alternate texture list replaces the model's own textures.
  const bitmap_ref alt[1] = {refs_[1]};
  EXPECT_EQ(centre_after(4, 0, alt, 1), 20);
  // Textures past the list's length stay the model's own.
  EXPECT_EQ(centre_after(4, 0, alt, 0), 10);
}

// A submodel drawn alone is moved by minus the centre of its box, whose
// corners come unchecked from the game-data file: at the ends of the fix
// range the centre has no 32-bit negation, and the model only moves out of
// sight.
TEST_F(DrawModels, SubmodelsDrawnAloneMoveByMinusTheirBoxCentre) {
  polygon_model& pm = Polygon_model_table[0];
  pm.submodel_mins[0] = {F(-1), F(-1), 0};
  pm.submodel_maxs[0] = {F(3), F(1), 0};
  p3d::guarded_canvas cv(64, 64, 0);
  cv.begin();
  render3d_set_view(&Zero_vector, &Identity_matrix, F1_0);
  const vector pos{0, 0, F(4)};
  polymodel_draw(&pos, &Identity_matrix, nullptr, 0, 1, F1_0, nullptr, nullptr, 0);
  render3d_frame_end();
  // The square of -1..1 now spans -2..0: only the left half is covered.
  EXPECT_EQ(cv.at(20, 32), 10);
  EXPECT_EQ(cv.at(44, 32), 0);
  constexpr fix lo = INT32_MIN, hi = INT32_MAX;
  const vector corners[][2] = {
      {{lo, lo, lo}, {lo, lo, lo}}, {{hi, hi, hi}, {hi, hi, hi}}, {{lo, hi, lo}, {hi, lo, lo}}};
  for (const auto& box : corners) {
    pm.submodel_mins[0] = box[0];
    pm.submodel_maxs[0] = box[1];
    EXPECT_EQ(centre_after(4, 1), 0);
  }
}

TEST_F(DrawModels, TexturesOutsideTheTablesDrawThePlaceholder) {
  Object_bitmap_ptrs[0] = -7;
  EXPECT_EQ(centre_after(4, 0), Piggy_bitmaps[0].data[32 * 64 + 32]);
  const bitmap_ref alt[1] = {MAX_BITMAP_FILES + 3};
  Object_bitmap_ptrs[0] = 0;
  EXPECT_EQ(centre_after(4, 0, alt, 1), Piggy_bitmaps[0].data[32 * 64 + 32]);
  EXPECT_EXIT(polymodel_draw(&Zero_vector, nullptr, nullptr, 5, 0, F1_0, nullptr, nullptr, 0),
              ::testing::ExitedWithCode(1), "Polygon model 5 does not exist");
}

TEST_F(DrawModels, APictureFillsTheCurrentCanvasOnBlack) {
  p3d::guarded_canvas cv(64, 48, 99);
  canvas_select(&cv.cv);
  const angles turn{0, 0, 0};
  polymodel_draw_picture(0, &turn);
  EXPECT_EQ(Current_canvas, &cv.cv);
  EXPECT_EQ(cv.at(32, 24), 10);
  const int black = palette_closest_color(0, 0, 0);
  EXPECT_EQ(cv.at(0, 0), black);
  EXPECT_EQ(cv.at(63, 47), black);
  EXPECT_EQ(cv.border_damage(), 0);
}

}  // namespace

// ---- the kit's models through the bitmap cache -----------------------------

TEST(KitModels, DrawingPagesInEveryTextureOfTheModel) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  fixture::set_args({});
  fixture::fatal_to_stderr();
  polymodel_table_init();
  ASSERT_EQ(piggy_startup(), 1);
  p3d::reset_mapper_state();
  for (int n = 0; n < Num_polygon_models; n++) {
    SCOPED_TRACE(n);
    const polygon_model& pm = Polygon_model_table[n];
    piggy_flush_bitmap_cache();
    p3d::guarded_canvas cv(160, 100, 255);
    cv.begin();
    render3d_set_view(&Zero_vector, &Identity_matrix, F1_0);
    const vector pos{0, 0, 2 * pm.rad + F1_0};
    polymodel_draw(&pos, &Identity_matrix, nullptr, n, 0, F1_0, nullptr, nullptr, 0);
    render3d_frame_end();
    EXPECT_EQ(cv.border_damage(), 0);
    int drawn = 0;
    for (int y = 0; y < cv.h; y++)
      for (int x = 0; x < cv.w; x++) drawn += cv.at(x, y) != 255;
    EXPECT_GT(drawn, 0);
    for (int i = 0; i < pm.n_textures; i++) {
      const bitmap_ref ref = Object_bitmaps[Object_bitmap_ptrs[pm.first_texture + i]];
      EXPECT_EQ(Polymodel_texture_refs[i], ref);
      EXPECT_FALSE(Piggy_bitmaps[ref].flags & BITMAP_PAGED_OUT) << i;
    }
  }
  piggy_shutdown();
}

// ---- joint poses from a model's animation frames -----------------------------

TEST(RobotJoints, GunsOwnTheirArmUpToTheRootAndTheBodyTheRest) {
  // Submodels: 0 root, 1 and 3 hang from 0, 2 hangs from 1.
  polygon_model pm{};
  pm.n_models = 4;
  pm.submodel_parents[0] = SUBMODEL_NO_PARENT;
  pm.submodel_parents[1] = 0;
  pm.submodel_parents[2] = 1;
  pm.submodel_parents[3] = 0;
  angles angs[N_ANIM_STATES][MAX_SUBMODELS] = {};
  for (int s = 0; s < N_ANIM_STATES; s++)
    for (int m = 0; m < MAX_SUBMODELS; m++) angs[s][m] = {static_cast<fixang>(10 * s + m), 0, 0};
  struct Case {
    const char* what;
    int n_guns;
    int gun_sub;
    std::vector<std::vector<int>> groups;  // submodels of each joint group
  };
  const Case cases[] = {
      {"no guns", 0, 0, {{1, 2, 3}}},
      {"a gun at the end of an arm", 1, 2, {{1, 2}, {3}}},
      {"a gun on the root", 1, 0, {{}, {1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    robot_info r{};
    r.n_guns = static_cast<int8_t>(c.n_guns);
    r.gun_submodels[0] = static_cast<uint8_t>(c.gun_sub);
    Num_robot_joints = 7;
    robot_set_joint_angles(&r, &pm, angs);
    int total = 0;
    for (int g = 0; g <= c.n_guns; g++) {
      const std::vector<int>& subs = c.groups[static_cast<size_t>(g)];
      for (int s = 0; s < N_ANIM_STATES; s++) {
        const joint_list& list = r.anim_states[g][s];
        ASSERT_EQ(list.n_joints, static_cast<int>(subs.size())) << g << " " << s;
        for (size_t k = 0; k < subs.size(); k++) {
          const robot_joint& j = Robot_joints[list.offset + static_cast<int>(k)];
          EXPECT_EQ(j.jointnum, subs[k]);
          EXPECT_EQ(j.pose.pitch, 10 * s + subs[k]);
        }
        total += list.n_joints;
      }
    }
    EXPECT_EQ(Num_robot_joints, 7 + total);
  }
  fixture::fatal_to_stderr();
  robot_info r{};
  Num_robot_joints = MAX_ROBOT_JOINTS - 4;
  EXPECT_EXIT(robot_set_joint_angles(&r, &pm, angs), ::testing::ExitedWithCode(1),
              "Too many robot joint poses");
  Num_robot_joints = 0;
}

// ---- damaged model files -------------------------------------------------------

// Loads a model file as a robot's and draws it whole and in parts; exits
// with 0 when it stayed inside its canvas.
[[noreturn]] void load_and_draw(const char* name) {
  piggy_tables_init();
  robot_info r{};
  const int n = polymodel_load(name, 3, 0, &r);
  p3d::guarded_canvas cv(64, 64, 0);
  cv.begin();
  render3d_set_view(&Zero_vector, &Identity_matrix, F1_0);
  const vector pos{0, 0, 3 * Polygon_model_table[n].rad + F1_0};
  for (uint32_t mask : {0u, 1u, 3u})
    polymodel_draw(&pos, &Identity_matrix, nullptr, n, mask, F1_0, nullptr, nullptr, 0);
  render3d_frame_end();
  std::fprintf(stderr, "model drawn\n");
  std::exit(cv.border_damage() == 0 ? 0 : 3);
}

// Random damage to the kit's model files: each damaged file either loads and
// draws, or ends the program with a message; it never reads or writes out
// of bounds (which the sanitizer build turns into another exit).
TEST_F(PolyModel, DamagedFilesLoadAndDrawOrEndWithAMessage) {
  std::vector<uint8_t> original = fixture::read_file(std::string(KVX_DATA_DIR) + "/exit01.tof");
  ASSERT_GT(original.size(), 100u);
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xffffff;
  };
  auto loads_or_exits_1 = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) <= 1; };
  for (int round = 0; round < 60; round++) {
    std::vector<uint8_t> damaged = original;
    if (round % 5 == 4) {
      damaged.resize(next() % damaged.size());
    } else {
      const int hits = 1 + static_cast<int>(next() % 6);
      for (int k = 0; k < hits; k++)
        damaged[next() % damaged.size()] = static_cast<uint8_t>(next());
    }
    dir.write("damaged.tof", damaged);
    SCOPED_TRACE(round);
    // A sanitizer's report also ends with status 1, but carries neither text.
    EXPECT_EXIT(load_and_draw("damaged.tof"), loads_or_exits_1, "Error: |model drawn");
  }
}
