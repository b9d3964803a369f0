// The kit's second missions, each a mission file and a hog of its own in
// "missions/": "kvxannex.mn2" ("Kit Annex", two levels) names its extra
// tables with "zname", so "kvxannex.ham" begins with "MAHX" and a version;
// "kvxspur.mn2" ("Kit Spur", one level) names them with "xname", and
// "kvxspur.ham" has no signature. Both add the same records past the base
// sets: a twin bolt (weapon 62) that the warden fires, the warden (robot
// type 66) with its own model (166), joint poses (from 1145), object bitmap
// (422) and pointer (502). The annex's first level also has a replacement
// file "annex-1.hxm" (the drone, robot type 0, twice as strong, and the
// drone's model with a crest) and custom textures "annex-1.pog" (bricks for
// rock01, tiles for floor01 and one still pool for the four frames of
// water). Its second level uses the same textures and robots without them.
//
// Each level is a short mine: a start room that opens on a cistern (a water
// floor, the warden, drones and a hostage), a corridor with a drone and a
// door, the reactor room, and the exit door that the reactor's end opens,
// before a tunnel to the outside; the first level of each mission has an
// exit-data file ("annex-1.END", "spur-1.END") for the world outside.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gamedata_tables.h"
#include "kit.h"
#include "mine.h"

namespace kit {
namespace {

constexpr int BASE_WEAPONS = 62, BASE_ROBOTS = 66, BASE_JOINTS = 1145, BASE_MODELS = 166;
constexpr int BASE_OBJECT_BITMAPS = 422, BASE_OBJECT_BITMAP_PTRS = 502;
constexpr int WARDEN = BASE_ROBOTS, WARDEN_MODEL = BASE_MODELS;
constexpr int R_DRONE = 0, P_ENERGY = 1, P_SHIELD = 2, P_MISSILE_4 = 11;
constexpr int A_PLAIN = 0, B_STATION = 133;

// id what render look flash hitO hitW fire hitOs hitWs shots ammo matter bounce
// homing destructible persistent child flags energy reload strength speed
// mass drag thrust light lifetime blast size picture
const WeaponDef Twin_bolt = {BASE_WEAPONS,
                             "warden twin bolt",
                             1,
                             "laser4",
                             1,
                             58,
                             58,
                             66,
                             35,
                             30,
                             2,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             -1,
                             0,
                             0,
                             0.9,
                             9,
                             95,
                             1,
                             0,
                             0,
                             0.6,
                             5,
                             0,
                             1.4,
                             -1};

RobotDef warden() {
  RobotDef r = Robots[7];  // the gunner's senses and sounds
  r.name = "warden";
  r.model = "warden";
  r.weapon = BASE_WEAPONS;
  r.weapon2 = -1;
  r.contains_id = P_SHIELD;
  r.contains_count = 1;
  r.contains_prob = 16;
  r.score = 600;
  r.strength = 80;
  r.mass = 8;
  r.fire_wait = 0.9;
  r.turn_time = 0.8;
  r.max_speed = 25;
  r.circle = 35;
  r.rapidfire = 1;
  r.behaviour = 129;
  r.lightcast = 2;
  return r;
}

RobotDef crested_drone() {
  RobotDef r = Robots[R_DRONE];
  r.name = "crested drone";
  r.strength = 2 * Robots[R_DRONE].strength;
  r.score = 2 * Robots[R_DRONE].score;
  return r;
}

// A model header with its first texture set.
Bytes model_header(const BuiltModel& m, int first_texture) {
  Bytes h = m.header;
  h.put_i16_at(731, first_texture);
  return h;
}

void joints_out(Bytes& o, const std::vector<KitJoint>& joints) {
  for (const KitJoint& j : joints) {
    o.i16(j.sub);
    o.i16(j.p);
    o.i16(j.b);
    o.i16(j.h);
  }
}

std::vector<uint8_t> extra_tables(bool with_signature) {
  const BuiltModel& model = mission_models()[0];
  Bytes o;
  if (with_signature) {
    o.bytes("MAHX", 4);
    o.i32(1);
  }
  o.i32(1);
  weapon_record(o, Twin_bolt);
  std::vector<KitJoint> joints;
  o.i32(1);
  robot_record(o, warden(), WARDEN_MODEL, model, joints, BASE_JOINTS);
  o.i32(static_cast<int32_t>(joints.size()));
  joints_out(o, joints);
  o.i32(1);
  o.append(model_header(model, BASE_OBJECT_BITMAP_PTRS));
  o.append(model.code);
  o.i32(-1);  // dying model
  o.i32(-1);  // dead model
  o.i32(static_cast<int32_t>(model.textures.size()));
  for (const std::string& t : model.textures) o.u16(bitmap_ref(t));
  o.i32(static_cast<int32_t>(model.textures.size()));
  for (size_t i = 0; i < model.textures.size(); i++)
    o.i16(BASE_OBJECT_BITMAPS + static_cast<int>(i));
  return o.b;
}

std::vector<uint8_t> replacement_file() {
  const BuiltModel& model = mission_models()[1];
  const int drone_model = model_number("drone");
  Bytes o;
  o.bytes("HMX!", 4);
  o.i32(1);
  std::vector<KitJoint> joints;
  o.i32(1);
  o.i32(R_DRONE);
  robot_record(o, crested_drone(), drone_model, model, joints, 0);
  if (!joints.empty()) die("the crested drone has joints of its own");
  o.i32(0);  // joints
  o.i32(1);
  o.i32(drone_model);
  o.append(model_header(model, object_bitmap_tables().first_texture[drone_model]));
  o.append(model.code);
  o.i32(-1);
  o.i32(-1);
  o.i32(0);  // object bitmaps
  o.i32(0);  // object bitmap pointers
  return o.b;
}

// ---- Custom textures ----------------------------------------------------------

struct Custom {
  std::string replaces;  // the archive bitmap, "water#2" for a frame
  int picture;           // into the pictures below
};

double wobble(int x, int y, int seed) {
  return std::sin(x * 12.9898 + y * 78.233 + seed * 37.719) * 43758.5453 -
         std::floor(std::sin(x * 12.9898 + y * 78.233 + seed * 37.719) * 43758.5453);
}

Rgb shade(Rgb c, double f) {
  auto k = [f](int v) { return std::max(0, std::min(63, static_cast<int>(v * f + 0.5))); };
  return {k(c.r), k(c.g), k(c.b)};
}

// Red-brown bricks in courses of 8, every other course shifted by half a brick.
std::vector<Rgb> bricks() {
  std::vector<Rgb> px;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      const int course = y / 8, shift = course % 2 ? 8 : 0, brick = (x + shift) / 16;
      const bool mortar = y % 8 == 7 || (x + shift) % 16 == 15;
      const Rgb brick_colour = shade({46, 18, 10}, 0.8 + 0.3 * wobble(brick, course, 1));
      px.push_back(mortar ? Rgb{26, 24, 22} : shade(brick_colour, 0.92 + 0.1 * wobble(x, y, 2)));
    }
  return px;
}

// Blue-green tiles of 16 with dark grout.
std::vector<Rgb> tiles() {
  std::vector<Rgb> px;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      const bool grout = x % 16 == 0 || y % 16 == 0;
      const Rgb tile = shade({12, 34, 38}, 0.85 + 0.25 * wobble(x / 16, y / 16, 3));
      px.push_back(grout ? Rgb{6, 8, 10} : shade(tile, 0.95 + 0.08 * wobble(x, y, 4)));
    }
  return px;
}

// A still pool: deep blue with pale rings round its middle.
std::vector<Rgb> pool() {
  std::vector<Rgb> px;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      const double d = std::hypot(x - 31.5, y - 31.5);
      const double ring = 0.5 + 0.5 * std::cos(d * 0.55);
      px.push_back(shade({8, 20, 44}, 0.75 + 0.35 * ring));
    }
  return px;
}

std::vector<uint8_t> custom_textures() {
  const std::vector<std::vector<Rgb>> pictures = {bricks(), tiles(), pool()};
  const std::vector<Custom> customs = {{"rock01", 0},  {"floor01", 1}, {"water#0", 2},
                                       {"water#1", 2}, {"water#2", 2}, {"water#3", 2}};
  Bytes o;
  o.bytes("KPOG", 4);
  o.i32(1);
  o.i32(static_cast<int32_t>(customs.size()));
  for (const Custom& c : customs) o.u16(bitmap_ref(c.replaces));
  Bytes data;
  std::vector<int> offsets;
  std::vector<int> averages;
  for (const std::vector<Rgb>& pic : pictures) {
    offsets.push_back(static_cast<int>(data.size()));
    double r = 0, g = 0, b = 0;
    for (const Rgb& c : pic) {
      data.u8(quantise(c));
      r += c.r, g += c.g, b += c.b;
    }
    const double n = static_cast<double>(pic.size());
    averages.push_back(
        quantise({static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)}));
  }
  for (const Custom& c : customs) {
    const size_t hash = c.replaces.find('#');
    const std::string base = c.replaces.substr(0, hash);
    o.name(base, 8);
    o.u8(hash == std::string::npos ? 0 : 0x40 | std::stoi(c.replaces.substr(hash + 1)));
    o.u8(64);  // width
    o.u8(64);  // height
    o.u8(0);   // size extension
    o.u8(0);   // flags
    o.u8(averages[static_cast<size_t>(c.picture)]);
    o.i32(offsets[static_cast<size_t>(c.picture)]);
  }
  o.append(data);
  return o.b;
}

// ---- The levels -----------------------------------------------------------------

// Variant 0 is the annex's first level, 1 its second (and the spur's).
Level build(int variant, const std::string& name) {
  Level l;
  l.name = name;
  l.reactor_time = variant == 0 ? 50 : 40;
  MineBuilder b(l);
  const int rock = texture_number("rock01"), floor = texture_number("floor01"),
            ceiling = texture_number("ceil01"), water = texture_number("water#0"),
            accent = texture_number("metl04");
  b.theme(rock, floor, ceiling);

  // The start room, 30 x 24 x 30, opens on the cistern ahead: the warden
  // is the first thing one sees.
  const int start = b.box({-15, -12, -15}, {15, 12, 15});
  b.player_start(start, {0, 0, 1});
  b.light(start, TOP, 10);
  b.powerup(start, P_ENERGY, {-8, -8, 4});
  b.powerup(start, P_SHIELD, {8, -8, 4});

  // The cistern, 50 x 30 x 50, its floor water.
  int seg = b.grow(start, BACK, 10, Far{20, 6, {0, 0, 0}});
  const int cistern = b.grow(seg, BACK, 50);
  b.paint(cistern, BOTTOM, water);
  b.light(cistern, TOP, 10);
  b.light(cistern, LEFT, 11);
  b.light(cistern, RIGHT, 11);
  b.robot(cistern, R_DRONE, {-14, 4, 10});
  b.robot(cistern, R_DRONE, {0, 0, 0});
  KObject& guard = l.objects.back();  // the warden, in the drone's place
  const BuiltModel& warden_model = mission_models()[0];
  const RobotDef w = warden();
  guard.id = WARDEN;
  guard.model = WARDEN_MODEL;
  guard.size = warden_model.radius;
  guard.shields = w.strength;
  guard.mass = w.mass;
  guard.drag = w.drag;
  guard.ai_behaviour = B_STATION;
  b.hostage(cistern, {16, -6, 16});
  b.powerup(cistern, variant == 0 ? P_MISSILE_4 : P_SHIELD, {-16, -6, 16});
  // A corridor, 20 x 20, a drone and a door.
  seg = b.grow(cistern, BACK, 10, Far{-30, -10, {0, 0, 0}});
  seg = b.grow(seg, BACK, 20);
  b.light(seg, TOP, 11);
  b.robot(seg, R_DRONE);
  const int before_door = seg;
  seg = b.grow(seg, BACK, 20);
  b.door(before_door, BACK, A_PLAIN);
  b.light(seg, TOP, 11);
  seg = b.grow(seg, BACK, 20);

  // The reactor room, 40 x 40 x 40.
  seg = b.grow(seg, BACK, 10, Far{20, 20, {0, 0, 0}});
  const int reactor_room = b.grow(seg, BACK, 40);
  b.reactor(reactor_room);
  b.paint_segment(reactor_room, accent);
  b.light(reactor_room, TOP, 10);
  b.light(reactor_room, BOTTOM, 11);
  b.robot(reactor_room, R_DRONE, {12, 10, -12});
  if (variant == 1) b.robot(reactor_room, R_DRONE, {-12, 10, -12});
  b.powerup(reactor_room, P_SHIELD, {-14, -14, 14});
  seg = b.grow(reactor_room, BACK, 10, Far{-20, -20, {0, 0, 0}});
  seg = b.grow(seg, BACK, 20);
  b.light(seg, TOP, 11);

  // The exit door, opened by the reactor's end, and the tunnel out.
  const int exit_from = seg;
  seg = b.grow(seg, BACK, 20);
  const int exit_door = b.door(exit_from, BACK, A_PLAIN, KEY_NONE, WALL_DOOR_LOCKED);
  b.trigger_on(exit_door, b.trigger(TRIG_EXIT, {}));
  l.reactor_links.push_back({exit_from, BACK});
  for (int i = 0; i < 2; i++) {
    seg = b.grow(seg, BACK, 20);
    if (i == 0) b.light(seg, TOP, 11);
  }
  b.outside(seg, BACK);
  b.finish(0.2);
  return l;
}

std::vector<uint8_t> text_bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The world outside: the kit's third terrain and first satellite (pictures
// of the data folder). Every level of a mission without its own uses its
// first level's.
std::vector<uint8_t> exit_data(const std::string& mission) {
  return text_bytes("; The world outside " + mission +
                    "'s exits\n"
                    "ground3.bbm   ; terrain texture\n"
                    "height3.bbm   ; terrain heights, 17 x 17\n"
                    "5,8   ; exit grid point: column, row\n"
                    "  -15   ; exit heading, degrees\n"
                    "planet1.bbm   ; satellite\n"
                    "60,20   ; satellite heading, pitch\n"
                    "250\n"
                    "30,5   ; station heading, pitch\n");
}

}  // namespace

Level annex_level(int index) {
  return build(index, index == 0 ? "Annex 1: Brick Cisterns" : "Annex 2: The Dry Cistern");
}

bool write_annex_missions(const std::string& dir) {
  const std::string folder = dir + "/missions";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "kvx-datakit: cannot create %s: %s\n", folder.c_str(),
                 ec.message().c_str());
    return false;
  }
  const std::vector<HogFile> annex = {
      {"annex-1.rl2", level_bytes(annex_level(0))}, {"annex-2.rl2", level_bytes(annex_level(1))},
      {"kvxannex.ham", extra_tables(true)},         {"annex-1.hxm", replacement_file()},
      {"annex-1.pog", custom_textures()},           {"annex-1.END", exit_data("the Kit Annex")}};
  const std::vector<HogFile> spur = {
      {"spur-1.rl2", level_bytes(build(1, "Spur 1: The Long Cistern"))},
      {"kvxspur.ham", extra_tables(false)},
      {"spur-1.END", exit_data("the Kit Spur")}};
  const std::string annex_mn2 =
      "zname = Kit Annex\ntype = normal\nnum_levels = 2\nannex-1.rl2\nannex-2.rl2\n";
  const std::string spur_mn2 = "xname = Kit Spur\ntype = normal\nnum_levels = 1\nspur-1.rl2\n";
  return write_file(folder, "kvxannex.mn2", text_bytes(annex_mn2)) &&
         write_file(folder, "kvxannex.hog", hog_bytes(annex)) &&
         write_file(folder, "kvxspur.mn2", text_bytes(spur_mn2)) &&
         write_file(folder, "kvxspur.hog", hog_bytes(spur));
}

}  // namespace kit
