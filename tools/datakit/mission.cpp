// The kit's mission "k2.mn2": three levels and a secret level, each a mine
// laid out as one route from the start to the exit tunnel. Along the route
// the player meets, in this order: a start room of four segments, a plain
// door that closes behind, a junction with a fuel and a repair station
// behind a locked door that a switch unlocks, a chamber seen through glass
// and entered through a blastable grate (the blue key), the blue door with
// an illusion wall above it (a hidden room that shows its way out, with a
// switch that hides it again and a nook behind a ghostly wall; on level 1
// the secret exit), a bend with flickering lights and a ramp, a lava room
// (the red key), the red door, an automatic door, a water room whose lights
// go out as one enters and whose robot maker wakes (the gold key in its far
// mouth), the gold door, a shaft down, a door of two leaves that a switch
// also opens, a wall that fades out ahead and back in behind, the reactor room with a status
// light that turns to alarm and a force field switched off by a screen (the
// field comes back as an image), and the exit door, which opens when the
// reactor blows, before a tunnel of four segments to the outside. The levels differ in
// their sizes, the side the route bends to, which of lava and water comes
// first, textures, robots and light. Special robots: on level 2 the
// guide-bot waits in a cage off the start room behind a blastable grate;
// levels 1 and the secret level have a thief at the bend; the last level's
// boss stands in a hall of three big cubes off the foot of the shaft.
#include <string>

#include "gamedata_tables.h"
#include "kit.h"
#include "mine.h"

namespace kit {
namespace {

// Powerup ids, robot types and wall animations used here.
enum {
  P_ENERGY = 1,
  P_SHIELD = 2,
  P_LASER = 3,
  P_KEY_BLUE = 4,
  P_KEY_RED = 5,
  P_KEY_GOLD = 6,
  P_MISSILE_1 = 10,
  P_MISSILE_4 = 11,
  P_QUAD = 12,
  P_VULCAN = 13,
  P_HOMING_1 = 18,
  P_VULCAN_AMMO = 22
};
// Type 7 is the game's door opener.
enum {
  R_DRONE = 0,
  R_HULK = 1,
  R_CLAW = 2,
  R_SNIPER = 3,
  R_GUIDE = 4,
  R_THIEF = 5,
  R_BOSS = 6,
  R_GUNNER = 7,
  R_BOMBER = 8,
  R_GRABBER = 9
};
// Behaviours of placed robots.
enum {
  B_STILL = 128,
  B_NORMAL = 129,
  B_HIDE = 130,
  B_RUN_FROM = 131,
  B_SNIPE = 132,
  B_STATION = 133,
  B_PATROL = 134
};
enum { A_PLAIN = 0, A_WIDE = 1, A_BLUE = 2, A_RED = 3, A_GOLD = 4, A_GRATE = 5 };

struct Plan {
  std::string file, name;
  int wall, floor, ceiling, accent;  // textures
  double ambient;
  double start_w, start_h, start_d;  // the start room
  int lateral;                       // LEFT or RIGHT: where the route bends
  bool lava_first;
  double big_w, big_h, big_d;  // the lava and water rooms
  double ramp;                 // rise of the ramp after the bend
  double reactor_size;
  int bend_run;  // corridor segments between the two bends
  bool secret_exit;
  int reactor_time;
  int guard;                          // robot type guarding the rooms
  bool guide_cage, thief, boss_hall;  // the special robots' places
};

// Grows segments from a cursor: the last segment and the side to grow from.
struct Route {
  MineBuilder& b;
  Level& l;
  int seg;
  int dir;

  int step(double depth = 20, Far far = {}) { return seg = b.grow(seg, dir, depth, far); }
  int corridor(int n, int light_every = 2) {
    for (int i = 0; i < n; i++) {
      step();
      if (light_every && i % light_every == 0) b.light(seg, TOP, 11);
    }
    return seg;
  }
  // A door on the side just crossed: grows the segment behind it first.
  int door(int anim, int keys = KEY_NONE, int flags = 0) {
    int from = seg;
    step();
    return b.door(from, dir, anim, keys, flags);
  }
  // A room w x h x d entered and left through 20 x 20 flares; returns the
  // room, the cursor ends on the flare out.
  int room(double w, double h, double d, int* flare_in = nullptr) {
    step(10, Far{w - 20, h - 20, {0, 0, 0}});
    if (flare_in) *flare_in = seg;
    int r = step(d);
    step(10, Far{20 - w, 20 - h, {0, 0, 0}});
    return r;
  }
  // A corner: one segment, then the route leaves it through `side`.
  void turn(int side) {
    step();
    dir = side;
  }
};

Level build(const Plan& p) {
  Level l;
  l.name = p.name;
  l.reactor_time = p.reactor_time;
  MineBuilder b(l);
  b.theme(p.wall, p.floor, p.ceiling);
  // A robot placed with a behaviour of its own (its home is its segment).
  auto robot = [&](int seg, int type, int behaviour, V3 offset = {0, 0, 0}) {
    b.robot(seg, type, offset);
    l.objects.back().ai_behaviour = behaviour;
  };
  const int side_a = p.lateral, side_b = Opposite_side[p.lateral];
  const int glass = texture_number("glass"), ffield = texture_number("ffield#0");
  const int lava = texture_number("lava#0"), water = texture_number("water#0"),
            screen = texture_number("screen#0");
  const int lever = texture_number("switch#0"), alert = texture_number("alert#0");
  // A switch plate on a solid side, its wall carrying a trigger.
  auto wall_switch = [&](int seg, int side, int trig) {
    int w = b.wall(seg, side, WALL_NORMAL);
    b.paint(seg, side, p.wall, lever);
    b.fit(seg, side);
    b.trigger_on(w, trig);
  };
  // A fly-through trigger on the opening of seg's side.
  auto crossing = [&](int seg, int side, int trig) {
    b.trigger_on(b.wall_pair(seg, side, WALL_OPEN), trig);
  };

  // The start room of four segments in a square; the ship starts in a near
  // one and faces the way out, which leaves from the far one beside it.
  const double hw = p.start_w / 2, hh = p.start_h / 2, hd = p.start_d / 2;
  const bool right = side_a == RIGHT;
  int near_a = b.box({right ? 0 : -hw, -hh, -hd}, {right ? hw : 0, hh, 0});
  int near_b = b.grow(near_a, side_b, hw);
  int far_a = b.grow(near_a, BACK, hd), far_b = b.grow(near_b, BACK, hd);
  b.join(far_a, side_b, far_b, side_a);
  b.player_start(near_a, {0, 0, 1});
  for (int cell : {near_a, far_b}) b.light(cell, TOP, 10);
  for (int cell : {near_b, far_a}) b.light(cell, TOP, 11);
  b.powerup(near_b, P_ENERGY, {0, -hh / 2, 0});
  b.powerup(far_b, P_SHIELD, {0, -hh / 2, 0});
  b.light_object(far_b, 4.0, {0, hh / 2, 0});
  // The guide-bot waits in a cage beside the start room until its grate is
  // shot away.
  if (p.guide_cage) {
    int cage = b.grow(near_b, side_b, 16);
    b.light(cage, TOP, 11);
    int w = b.wall_pair(near_b, side_b, WALL_BLASTABLE);
    for (int k : {w, w + 1}) {
      l.walls[static_cast<size_t>(k)].anim = A_GRATE;
      const KWall& wall = l.walls[static_cast<size_t>(k)];
      b.paint(wall.seg, wall.side, p.wall, wall_anim_frames(Doors[A_GRATE]).front());
      b.fit(wall.seg, wall.side);
    }
    robot(cage, R_GUIDE, B_NORMAL);
  }
  Route r{b, l, far_a, BACK};
  r.step(10, Far{20 - hw, 20 - p.start_h, {right ? -hw / 2 + 10 : hw / 2 - 10, 0, 0}});
  r.corridor(2);
  b.robot(r.seg, R_DRONE);
  const int first_door = r.door(A_PLAIN);
  const std::pair<int, int> first_door_side{l.walls[static_cast<size_t>(first_door)].seg, r.dir};

  // The junction: the start room's door closes behind; a fuel station and a
  // repair station off to one side behind a locked door that a switch on
  // the junction's other wall unlocks.
  const int behind_door = r.seg;
  int junction = r.step();
  crossing(behind_door, r.dir, b.trigger(TRIG_CLOSE_DOOR, {first_door_side}, TRIG_ONE_SHOT));
  b.light(junction, TOP, 10);
  robot(junction, R_BOMBER, B_NORMAL, {0, 5, 0});
  int alcove = b.grow(junction, side_b, 10, Far{10, 4, {0, 2, 0}});
  int fuel = b.grow(alcove, side_b, 30);
  b.door(alcove, side_b, A_PLAIN, KEY_NONE, WALL_DOOR_LOCKED);
  wall_switch(junction, side_a,
              b.trigger(TRIG_UNLOCK_DOOR, {{alcove, side_b}, {fuel, Opposite_side[side_b]}}));
  b.fuel_station(fuel);
  b.paint_segment(fuel, p.accent);
  b.light(fuel, TOP, 10);
  int repair = b.grow(fuel, side_b, 20);
  b.repair_station(repair);
  b.paint_segment(repair, p.accent);
  b.light(repair, TOP, 11);
  b.light(repair, side_b, 11);
  // Leaving for the repair station locks the start room for good.
  crossing(fuel, side_b,
           b.trigger(TRIG_LOCK_DOOR, {first_door_side}, TRIG_ONE_SHOT | TRIG_NO_MESSAGE));
  // A ship that starts there again (after its loss) unlocks it on its way
  // out, so that it is not shut in.
  crossing(far_a, BACK, b.trigger(TRIG_UNLOCK_DOOR, {first_door_side}, TRIG_NO_MESSAGE));

  // The chamber beside the route: glass on the first side, a grate on the
  // second; the blue key lies in it, a hostage in its far half.
  int c0 = r.step(), c1 = r.step();
  int k0 = b.grow(c0, side_a, 20), k1 = b.grow(k0, BACK, 20);
  b.join(c1, side_a, k1, side_b);
  int g = b.wall_pair(c0, side_a, WALL_CLOSED);
  b.paint(c0, side_a, p.wall, glass);
  b.paint(k0, side_b, p.wall, glass);
  b.fit(c0, side_a);
  b.fit(k0, side_b);
  (void)g;
  int grate = b.wall_pair(c1, side_a, WALL_BLASTABLE);
  for (int w : {grate, grate + 1}) {
    l.walls[static_cast<size_t>(w)].anim = A_GRATE;
    const KWall& wall = l.walls[static_cast<size_t>(w)];
    b.paint(wall.seg, wall.side, p.wall, wall_anim_frames(Doors[A_GRATE]).front());
    b.fit(wall.seg, wall.side);
  }
  b.light(k0, side_a, 11);
  b.light(k1, side_a, 11);
  b.powerup(k0, P_KEY_BLUE);
  b.hostage(k1);
  b.robot(k1, R_CLAW, {0, -4, 0});
  robot(k0, R_GRABBER, B_STILL, {0, -4, 0});
  b.light(c0, TOP, 11);

  // The blue door; above the corridor behind it an illusion wall hides a
  // room of weapons. It shows as a plate of the accent set in the ceiling,
  // so that a player who looks finds it.
  r.door(A_BLUE, KEY_BLUE);
  int hidden_way = r.seg;
  int h0 = b.grow(hidden_way, TOP, 20), h1 = b.grow(h0, BACK, 20, Far{10, 4, {0, 2, 0}});
  b.wall_pair(hidden_way, TOP, WALL_ILLUSION);
  b.paint(hidden_way, TOP, p.accent);
  b.paint(h0, BOTTOM, p.accent);
  b.light(h1, TOP, 10);
  // Coming in shows the way out; a switch hides it again. Beside the room
  // a nook shows through a ghostly wall.
  const std::vector<std::pair<int, int>> illusion{{hidden_way, TOP}, {h0, BOTTOM}};
  crossing(h0, BACK, b.trigger(TRIG_ILLUSION_OFF, illusion, TRIG_ONE_SHOT));
  wall_switch(h1, side_b, b.trigger(TRIG_ILLUSION_ON, illusion));
  b.grow(h1, side_a, 8);
  for (int w = b.wall_pair(h1, side_a, WALL_CLOAKED), k = 0; k < 2; k++)
    l.walls[static_cast<size_t>(w + k)].cloak = 20;
  b.powerup(h1, P_MISSILE_4, {-4, 0, 0});
  b.powerup(h1, P_VULCAN, {4, 0, 0});
  b.powerup(h1, P_VULCAN_AMMO, {0, 0, 6});
  if (p.secret_exit) {
    int gate = b.grow(h1, BACK, 20, Far{-10, -4, {0, -2, 0}});
    b.light(gate, TOP, 11);
    int w = b.wall_pair(h1, BACK, WALL_OPEN);
    b.trigger_on(w, b.trigger(TRIG_SECRET_EXIT, {}));
    l.secret_return_seg = h1;
    l.secret_return_orient = {V3{-1, 0, 0}, V3{0, 1, 0}, V3{0, 0, -1}};
  }

  // The bend, with flickering lights and a ramp.
  r.corridor(1);
  r.turn(side_a);
  b.light(r.seg, TOP, 10);
  for (int i = 0; i < p.bend_run; i++) {
    r.step(20, i == 1 ? Far{0, 0, {0, p.ramp, 0}} : Far{});
    b.light(r.seg, TOP, 11);
    if (i % 2 == 0) b.flicker(r.seg, TOP, i == 0 ? 0xfff0ff0fu : 0xaaaaffffu, 0.1);
  }
  robot(r.seg, R_DRONE, B_HIDE);
  if (p.thief) robot(r.seg, R_THIEF, B_NORMAL, {0, 4, 0});
  r.turn(BACK);
  b.light(r.seg, TOP, 10);
  r.corridor(1);

  // The two big rooms: lava (red key) and water (gold key, robot maker,
  // lights that go out).
  int red_room = -1, gold_room = -1;
  for (int pass = 0; pass < 2; pass++) {
    const bool lava_room = (pass == 0) == p.lava_first;
    if (lava_room) {
      red_room = r.room(p.big_w, p.big_h, p.big_d);
      b.paint(red_room, BOTTOM, lava);
      b.light(red_room, TOP, 10);
      b.light(red_room, side_a, 11);
      b.powerup(red_room, P_KEY_RED, {0, p.big_h / 4, 0});
      b.hostage(red_room, {p.big_w / 3, p.big_h / 4, p.big_d / 3});
      b.robot(red_room, p.guard, {-p.big_w / 4, 0, 0}, P_SHIELD);
      l.objects.back().ai_behaviour = p.guard == R_GUNNER ? B_STILL : B_STATION;
      robot(red_room, R_DRONE, B_STILL, {p.big_w / 4, 0, -p.big_d / 4});
      b.powerup(red_room, P_LASER, {-p.big_w / 3, p.big_h / 4, p.big_d / 3});
    } else {
      r.door(A_PLAIN, KEY_NONE, WALL_DOOR_AUTO);
      int before = r.seg, flare_in = -1;
      gold_room = r.room(p.big_w, p.big_h, p.big_d, &flare_in);
      b.paint(gold_room, BOTTOM, water);
      b.light(gold_room, TOP, 10);
      b.light(gold_room, side_b, 10);
      // The gold key waits in the room's far mouth, where the lights are
      // on again once one gets there.
      b.powerup(r.seg, P_KEY_GOLD);
      robot(gold_room, R_SNIPER, B_SNIPE, {p.big_w / 4, p.big_h / 4, 0});
      b.powerup(gold_room, P_HOMING_1, {-p.big_w / 4, -p.big_h / 4, -p.big_d / 4});
      // Lights off when one comes in, on again when one leaves.
      std::vector<std::pair<int, int>> lamps{{gold_room, TOP}, {gold_room, side_b}};
      b.trigger_on(b.wall_pair(before, r.dir, WALL_OPEN),
                   b.trigger(TRIG_LIGHTS_OFF, lamps, TRIG_ONE_SHOT));
      b.trigger_on(b.wall_pair(gold_room, r.dir, WALL_OPEN),
                   b.trigger(TRIG_LIGHTS_ON, lamps, TRIG_ONE_SHOT));
      // The robot maker in a bay off the room's side.
      int bay = b.grow(gold_room, side_a, 10, Far{30 - p.big_d, 24 - p.big_h, {0, 0, 0}});
      int maker = b.grow(bay, side_a, 24);
      b.paint_segment(maker, p.accent);
      b.light(maker, TOP, 11);
      b.robot_maker(maker, {R_DRONE, R_CLAW, R_BOMBER});
      b.trigger_on(b.wall_pair(flare_in, r.dir, WALL_OPEN),
                   b.trigger(TRIG_ROBOT_MAKER, {{maker, 0}}));
    }
    r.corridor(1);
    if (lava_room) r.door(A_RED, KEY_RED);
  }

  // The gold door, a shaft down, then a door of two leaves.
  r.door(A_GOLD, KEY_GOLD);
  r.turn(BOTTOM);
  r.corridor(p.bend_run - 1, 1);
  robot(r.seg, R_DRONE, B_RUN_FROM);
  // The boss's hall off the foot of the shaft: a flare out to three
  // big cubes in a row.
  if (p.boss_hall) {
    int hall = b.grow(r.seg, side_b, 10, Far{20, 20, {0, 0, 0}});
    b.light(hall, TOP, 11);
    int boss_seg = -1;
    for (int i = 0; i < 3; i++) {
      hall = b.grow(hall, side_b, 40);
      b.paint_segment(hall, p.accent);
      b.light(hall, TOP, 10);
      b.light(hall, BOTTOM, 11);
      if (i == 1) boss_seg = hall;
    }
    robot(boss_seg, R_BOSS, B_NORMAL);
    b.powerup(hall, P_SHIELD);
  }
  r.turn(BACK);
  b.light(r.seg, TOP, 10);
  r.corridor(1, 1);
  const int before_leaves = r.seg;
  int a0 = r.step(), a1 = b.grow(a0, side_a, 20);
  int b0 = r.step(), b1 = b.grow(a1, BACK, 20);
  b.join(b0, side_a, b1, side_b);
  int w0 = b.door(a0, r.dir, A_WIDE, KEY_NONE, WALL_DOOR_AUTO);
  int w1 = b.door(a1, r.dir, A_WIDE, KEY_NONE, WALL_DOOR_AUTO);
  for (auto [x, y] : {std::pair{w0, w1}, std::pair{w0 + 1, w1 + 1}}) {
    l.walls[static_cast<size_t>(x)].linked = y;
    l.walls[static_cast<size_t>(y)].linked = x;
  }
  b.light(a1, TOP, 11);
  b.light(b1, TOP, 11);
  b.powerup(b1, P_SHIELD);
  robot(a1, R_DRONE, B_PATROL);
  wall_switch(before_leaves, side_a, b.trigger(TRIG_OPEN_DOOR, {{a0, r.dir}, {a1, r.dir}}));

  // A wall across the way that fades out as one comes near and fades back
  // in behind.
  const int fade_before = r.seg;
  const int fade_near = r.step();
  const int fade_far = r.step();
  b.paint(fade_near, r.dir, p.wall);
  b.paint(fade_far, Opposite_side[r.dir], p.wall);
  b.wall_pair(fade_near, r.dir, WALL_CLOSED);
  // Each way through opens it (not once only): a ship lost beyond it comes
  // back from the start.
  crossing(fade_before, r.dir, b.trigger(TRIG_OPEN_WALL, {{fade_near, r.dir}}));
  r.step();
  crossing(fade_far, r.dir, b.trigger(TRIG_CLOSE_WALL, {{fade_near, r.dir}}, TRIG_ONE_SHOT));
  b.light(fade_near, TOP, 11);

  // The reactor room; its way out is closed by a force field that a screen
  // on the room's wall switches off.
  int reactor_room = r.room(p.reactor_size, p.reactor_size, p.reactor_size);
  b.reactor(reactor_room);
  b.paint_segment(reactor_room, p.accent);
  b.light(reactor_room, TOP, 10);
  b.light(reactor_room, BOTTOM, 11);
  b.light(reactor_room, side_a, alert);
  // A gunner leaves a wreck that no ship gets by: gunners hold still where
  // they stand, in the rooms, so that none dies in a way it would shut.
  b.robot(reactor_room, R_GUNNER, {p.reactor_size / 3, p.reactor_size / 4, -p.reactor_size / 3},
          P_VULCAN);
  l.objects.back().ai_behaviour = B_STILL;
  b.robot(reactor_room, p.guard, {-p.reactor_size / 3, -p.reactor_size / 4, -p.reactor_size / 3});
  if (p.guard == R_GUNNER) l.objects.back().ai_behaviour = B_STILL;
  int before_field = r.seg;
  r.step();
  int field = b.wall_pair(before_field, r.dir, WALL_CLOSED);
  b.paint(before_field, r.dir, ffield);
  b.paint(r.seg, Opposite_side[r.dir], ffield);
  int switch_side = side_b;
  b.wall(reactor_room, switch_side, WALL_NORMAL);
  b.paint(reactor_room, switch_side, p.accent, screen);
  b.fit(reactor_room, switch_side);
  b.trigger_on(
      l.segs[static_cast<size_t>(reactor_room)].side[static_cast<size_t>(switch_side)].wall,
      b.trigger(TRIG_OPEN_WALL, {{before_field, r.dir}}, TRIG_ONE_SHOT));
  (void)field;
  b.light(r.seg, TOP, 11);
  // Past the field it comes back as an image one can fly through.
  const int field_after = r.seg, field_dir = r.dir;

  // Round a last bend to the exit door, which the reactor's end opens, and
  // the tunnel to the outside.
  r.corridor(1);
  crossing(field_after, field_dir,
           b.trigger(TRIG_ILLUSORY_WALL, {{before_field, field_dir}}, TRIG_ONE_SHOT));
  r.turn(side_b);
  b.light(r.seg, TOP, 10);
  // The last guard breaks open into two drones.
  b.robot_carrying(r.seg, R_HULK, {0, 0, 0}, OBJ_ROBOT, R_DRONE, 2);
  r.corridor(1);
  int exit_door = r.door(A_PLAIN, KEY_NONE, WALL_DOOR_LOCKED);
  int exit_seg = l.walls[static_cast<size_t>(exit_door)].seg;
  b.trigger_on(exit_door, b.trigger(TRIG_EXIT, {}));
  l.reactor_links.push_back({exit_seg, r.dir});
  for (int i = 0; i < 3; i++) {
    r.step();
    if (i % 2 == 0) b.light(r.seg, TOP, 11);
  }
  b.outside(r.seg, r.dir);

  b.finish(p.ambient);
  return l;
}

// Mission file lines end in a bare line feed.
std::vector<uint8_t> text_bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

const Plan* kit_plans() {
  //            file           name                           wall floor ceil accent ambient
  static const Plan plans[] = {
      {"k2kit-1.rl2",
       "Kit Mine 1: Ore Works",
       0,
       7,
       8,
       3,
       0.2,
       40,
       24,
       40,
       RIGHT,
       true,
       60,
       30,
       60,
       8,
       40,
       3,
       true,
       45,
       R_HULK,
       false,
       true,
       false},
      {"k2kit-2.rl2",
       "Kit Mine 2: Cold Wells",
       4,
       5,
       8,
       1,
       0.16,
       30,
       30,
       50,
       LEFT,
       false,
       50,
       40,
       70,
       12,
       36,
       4,
       false,
       40,
       R_CLAW,
       true,
       false,
       false},
      {"k2kit-3.rl2",
       "Kit Mine 3: The Deep Core",
       2,
       7,
       5,
       3,
       0.14,
       50,
       20,
       30,
       RIGHT,
       false,
       70,
       30,
       50,
       16,
       44,
       5,
       false,
       35,
       R_GUNNER,
       false,
       false,
       true},
      {"k2kit-s.rl2",
       "Kit Secret: Hidden Vault",
       1,
       6,
       8,
       0,
       0.22,
       30,
       20,
       30,
       LEFT,
       true,
       40,
       26,
       40,
       6,
       36,
       2,
       false,
       30,
       R_SNIPER,
       false,
       true,
       false},
  };
  return plans;
}

}  // namespace

Level mission_level(int index) { return build(kit_plans()[index]); }

bool write_mission(const std::string&) {
  const Plan* plans = kit_plans();
  std::string mn2 = "name = Kit Mines\ntype = normal\nnum_levels = 3\n";
  for (int i = 0; i < 3; i++) mn2 += plans[i].file + "\n";
  mn2 += "num_secrets = 1\n" + plans[3].file + ",1\n";
  hog_add("k2.mn2", text_bytes(mn2));
  for (int i = 0; i < 4; i++) hog_add(plans[i].file, level_bytes(build(plans[i])));
  return true;
}

}  // namespace kit
