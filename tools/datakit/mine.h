// A level of the kit as data: the mine (vertices and segments with their
// sides), then what the game-data section holds (objects, walls, triggers,
// the reactor's list, robot makers, delta lights). MineBuilder makes such a
// level from boxes joined side to side; level_bytes writes it as a level
// file of version 8 with game-data version 32.
//
// Corners and sides follow the game's numbering. A box that is not turned
// has x to the right, y up and z forward (into the mine); its corners are
//   0 (+x +y -z)  1 (+x -y -z)  2 (-x -y -z)  3 (-x +y -z)
//   4 (+x +y +z)  5 (+x -y +z)  6 (-x -y +z)  7 (-x +y +z)
// and its sides LEFT (-x), TOP (+y), RIGHT (+x), BOTTOM (-y), BACK (+z,
// corners 4-7) and FRONT (-z, corners 0-3). Every segment keeps this
// orientation, so a segment grown behind another (through its BACK) takes
// that one's back corners 4-7 as its own corners 0-3, and every shared side
// lists the same four vertices in the opposite winding. Side normals point
// into the segment.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "models.h"

namespace kit {

enum SideName { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3, BACK = 4, FRONT = 5 };
constexpr int Opposite_side[6] = {RIGHT, BOTTOM, LEFT, TOP, FRONT, BACK};
constexpr int Side_corners[6][4] = {{7, 6, 2, 3}, {0, 4, 7, 3}, {0, 1, 5, 4},
                                    {2, 6, 5, 1}, {4, 5, 6, 7}, {3, 2, 1, 0}};

// Record values as the level stores them.
enum : int {
  OBJ_ROBOT = 2,
  OBJ_HOSTAGE = 3,
  OBJ_PLAYER = 4,
  OBJ_WEAPON = 5,
  OBJ_POWERUP = 7,
  OBJ_REACTOR = 9,
  OBJ_LIGHT = 13
};
enum : int {
  CT_NONE = 0,
  CT_AI = 1,
  CT_EXPLOSION = 2,
  CT_FLYING = 4,
  CT_WEAPON = 9,
  CT_POWERUP = 13,
  CT_LIGHT = 14,
  CT_REACTOR = 16
};
enum : int { MT_NONE = 0, MT_PHYSICS = 1, MT_SPIN = 3 };
enum : int {
  RT_NONE = 0,
  RT_MODEL = 1,
  RT_FIREBALL = 2,
  RT_HOSTAGE = 4,
  RT_POWERUP = 5,
  RT_MORPH = 6,
  RT_WEAPON_CLIP = 7
};
enum : int {
  WALL_NORMAL = 0,
  WALL_BLASTABLE = 1,
  WALL_DOOR = 2,
  WALL_ILLUSION = 3,
  WALL_OPEN = 4,
  WALL_CLOSED = 5,
  WALL_CLOAKED = 7
};
enum : int { WALL_DOOR_LOCKED = 0x08, WALL_DOOR_AUTO = 0x10 };
enum : int { KEY_NONE = 1, KEY_BLUE = 2, KEY_RED = 4, KEY_GOLD = 8 };
enum : int {
  TRIG_OPEN_DOOR = 0,
  TRIG_CLOSE_DOOR = 1,
  TRIG_ROBOT_MAKER = 2,
  TRIG_EXIT = 3,
  TRIG_SECRET_EXIT = 4,
  TRIG_ILLUSION_OFF = 5,
  TRIG_ILLUSION_ON = 6,
  TRIG_UNLOCK_DOOR = 7,
  TRIG_LOCK_DOOR = 8,
  TRIG_OPEN_WALL = 9,
  TRIG_CLOSE_WALL = 10,
  TRIG_ILLUSORY_WALL = 11,
  TRIG_LIGHTS_OFF = 12,
  TRIG_LIGHTS_ON = 13
};
enum : int { TRIG_NO_MESSAGE = 0x01, TRIG_ONE_SHOT = 0x02 };
enum : int { SEG_FUEL = 1, SEG_REPAIR = 2, SEG_REACTOR = 3, SEG_ROBOT_MAKER = 4 };
enum : int { AMBIENT_WATER = 0x01, AMBIENT_LAVA = 0x02 };

struct KSide {
  int texture = -1;  // base texture; -1 until painted
  int overlay = 0;   // overlay word: texture in the low 14 bits, quarter turns above
  int wall = -1;
  bool fit = false;  // the texture spans the side once (doors, switches) instead of tiling
  std::array<double, 4> u{}, v{}, light{};
};

struct KSegment {
  std::array<int, 8> vert{};
  std::array<int, 6> child{-1, -1, -1, -1, -1, -1};  // -1 a surface, -2 the outside
  std::array<KSide, 6> side{};
  int special = 0, maker = -1, station = 0, ambient = 0;
  double light = 0;  // the segment's static light
};

struct KWall {
  int seg = 0, side = 0;
  double hit_points = 100.0;
  int linked = -1, type = WALL_NORMAL, flags = 0, state = 0, trigger = -1, anim = -1,
      keys = KEY_NONE;
  int controlling = -1, cloak = 0;
};

struct KTrigger {
  int type = TRIG_OPEN_DOOR, flags = 0;
  double value = 0, time = -1.0 / 65536;   // a negative time never counts down
  std::vector<std::pair<int, int>> links;  // segment, side
};

// One object record with every union the level stores; the writer writes
// the parts its control, movement and render types select.
struct KObject {
  int type = 0, id = 0, control = CT_NONE, movement = MT_NONE, render = RT_NONE, flags = 0;
  int seg = 0;
  V3 pos{0, 0, 0};
  std::array<V3, 3> orient{V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}};  // right, up, forward
  double size = 0, shields = 0;
  int contained_type = -1, contained_id = 0, contained_count = 0;
  // Movement: physics, spin.
  V3 velocity{0, 0, 0}, thrust{0, 0, 0};
  double mass = 0, drag = 0, brakes = 0;
  V3 rot_velocity{0, 0, 0}, rot_thrust{0, 0, 0};
  int turn_roll = 0, physics_flags = 0;
  V3 spin{0, 0, 0};
  // Control: AI, explosion, weapon, powerup, light.
  int ai_behaviour = 0;
  std::array<int, 11> ai_flags{};
  int ai_hide_segment = -1, ai_path_start = -1, ai_path_length = 0, ai_path_index = 0;
  double spawn_time = 0, delete_time = 0;
  int delete_object = -1;
  int parent_type = 0, parent_object = -1, parent_signature = 0;
  int powerup_count = 1;
  double light_intensity = 0;
  // Render: model or morph, clip.
  int model = 0;
  std::array<std::array<int, 3>, 10> joints{};
  int submodel_flags = 0, texture_override = -1;
  int clip = 0;
  double frame_time = 0;
  int frame = 0;
};

struct KMaker {
  uint32_t types[2] = {0, 0};
  double hit_points = 500.0, interval = 5.0;
  int seg = 0, station = 0;
};
struct KFlicker {
  int seg, side;
  uint32_t mask;
  double timer, delay;
};
struct KLightIndex {
  int seg, side, count, first;
};
struct KDeltaLight {
  int seg, side;
  std::array<int, 4> amount;
};  // 1/32 light units per corner

struct Level {
  std::string name;  // at most 35 characters
  std::string palette = "durozi.256";
  int reactor_time = 30, reactor_strength = -1;
  std::vector<V3> verts;
  std::vector<KSegment> segs;
  std::vector<KObject> objects;  // object 0 is the player
  std::vector<KWall> walls;
  std::vector<KTrigger> triggers;
  std::vector<std::pair<int, int>> reactor_links;  // at most 10
  std::vector<KMaker> makers;
  std::vector<KLightIndex> light_index;
  std::vector<KDeltaLight> deltas;
  std::vector<KFlicker> flickers;
  std::vector<std::string> model_names;  // 12 characters at most each
  int secret_return_seg = 0;
  std::array<V3, 3> secret_return_orient{V3{1, 0, 0}, V3{0, 1, 0},
                                         V3{0, 0, 1}};  // right, up, forward
};

// The level file: header, mine section, game-data section. Ends the kit on a
// level that no reader could take (counts past the game's tables, numbers
// that do not fit their fields).
std::vector<uint8_t> level_bytes(const Level& level);
// The level as a first-generation level file (version 1, game-data version
// 25; the layout in level.cpp), its texture numbers (base and overlay)
// rewritten to the first game's through the table. Ends the kit on a number
// the table lacks or on what that layout cannot hold.
std::vector<uint8_t> first_gen_level_bytes(const Level& level, const std::map<int, int>& textures);
// The kit mission's levels as write_mission builds them: 0..2 the normal
// levels, 3 the secret level.
Level mission_level(int index);
// The annex mission's levels: 0 its first, 1 its second.
Level annex_level(int index);

// Geometry helpers shared by the builder and its checks.
V3 side_center(const Level& l, int seg, int side);
V3 segment_center(const Level& l, int seg);
// Unit normal of a side, pointing into its segment (from its diagonals).
V3 side_normal(const Level& l, int seg, int side);

// The far face of a grown box: its size change along the side's two in-plane
// axes (LEFT/RIGHT: z and y; TOP/BOTTOM: x and z; BACK/FRONT: x and y),
// spread evenly to both edges, and a shift of the whole face.
struct Far {
  double dw = 0, dh = 0;
  V3 shift{0, 0, 0};
};

class MineBuilder {
 public:
  explicit MineBuilder(Level& level) : l_(level) {}
  // The first segment, an upright box between two corners.
  int box(V3 lo, V3 hi);
  // A new segment on side `side` of `from`, reaching `depth` further along
  // that side's axis, its far face changed by `far`.
  int grow(int from, int side, double depth, Far far = {});
  // Joins two sides that lie on the same four points (loops, rooms of
  // several segments): b takes a's vertices. Ends the kit when they differ.
  void join(int a, int side_a, int b, int side_b);
  void outside(int seg, int side);  // the mine's one exit to the outside

  void paint(int seg, int side, int texture, int overlay = 0);
  void paint_segment(int seg, int texture);  // every side not yet painted
  // Default textures for sides left unpainted at finish: walls, floor, ceiling.
  void theme(int wall, int floor, int ceiling) { theme_ = {wall, floor, ceiling}; }
  void fit(int seg, int side) {
    l_.segs[static_cast<size_t>(seg)].side[static_cast<size_t>(side)].fit = true;
  }

  // A wall on one side; wall_pair puts one on both sides of an opening and
  // returns the near one (the far one follows it).
  int wall(int seg, int side, int type);
  int wall_pair(int seg, int side, int type);
  // A door of wall animation `anim` on both sides of an opening, its overlay
  // the animation's first frame.
  int door(int seg, int side, int anim, int keys = KEY_NONE, int flags = 0);
  // Both walls of an opening, and of the far side, carry trigger t.
  void trigger_on(int wall, int t);
  int trigger(int type, std::vector<std::pair<int, int>> links, int flags = 0);

  int add_object(const KObject& o);
  void player_start(int seg, V3 forward);
  void robot(int seg, int type, V3 offset = {0, 0, 0}, int contained_powerup = -1);
  // A robot that leaves count objects of (OBJ_POWERUP or OBJ_ROBOT, id).
  void robot_carrying(int seg, int type, V3 offset, int contained_type, int contained_id,
                      int count);
  void powerup(int seg, int id, V3 offset = {0, 0, 0}, int count = 1);
  void hostage(int seg, V3 offset = {0, 0, 0});
  void reactor(int seg);
  void light_object(int seg, double intensity, V3 offset = {0, 0, 0});
  void fuel_station(int seg);
  void repair_station(int seg);
  void robot_maker(int seg, std::vector<int> robot_types);
  // A light panel (overlay with light) on a side; flicker makes it blink.
  void light(int seg, int side, int overlay);
  void flicker(int seg, int side, uint32_t mask, double delay);

  // Texture coordinates, corner lights, delta lights, stations, segment
  // light and ambient flags, then the consistency checks. Ends the kit on a
  // mine that contradicts itself.
  void finish(double ambient);

 private:
  int new_vertex(V3 p);
  void compute_uv(int seg, int side);
  void compute_light(double ambient);
  void check() const;

  Level& l_;
  std::array<int, 3> theme_{0, 7, 8};
};

// Consistency of a finished level: neighbours share their corners in the
// opposite winding, walls and their links and triggers point at what
// exists, one outside side, counts within the game's tables. Returns the
// first problem found, empty when there is none.
std::string level_problem(const Level& level);

}  // namespace kit
