// The autopilot's pilot: goals, routes through the mine, steering, fights.
//
// Each frame it picks a goal (a key it can reach, a hostage, the secret exit
// of a level that has one, the reactor or the boss, then the exit), plans a
// route to it over the segments (sides it can fly through, doors it has the
// keys for, grates it can blast, walls a switch or a passage opens), and
// steers along the route's openings, looking as far ahead as it can see.
// A robot in sight is fought first. Geometry is done in doubles.
#include "pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <vector>

#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/player.h"
#include "main/mine/fvi.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/weapons/powerup.h"
#include "main/weapons/reactor.h"
#include "main/weapons/select.h"

namespace {

struct V {
  double x = 0, y = 0, z = 0;
};
V of(const vector& v) { return {v.x / 65536.0, v.y / 65536.0, v.z / 65536.0}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(V a) { return std::sqrt(dot(a, a)); }
double clamp1(double v) { return std::clamp(v, -1.0, 1.0); }

V seg_centre(int s) {
  vector c;
  segment_center_point(&c, &Segment_table[s]);
  return of(c);
}
V side_centre(int s, int side) {
  vector c;
  side_center_point(&c, &Segment_table[s], side);
  return of(c);
}

object* ship() { return &Object_table[Player_records[Player_num].objnum]; }

// A line from the ship to p that a sphere of the radius can fly along.
bool clear_line(V p, double radius) {
  object* s = ship();
  const vector to{static_cast<fix>(p.x * 65536), static_cast<fix>(p.y * 65536),
                  static_cast<fix>(p.z * 65536)};
  fvi_request q{};
  q.p0 = &s->pos;
  q.p1 = &to;
  q.start_segment = s->segnum;
  q.radius = static_cast<fix>(radius * 65536);
  q.own_object = static_cast<int16_t>(object_number(s));
  q.flags = 0;
  fvi_result r{};
  return fvi_find_intersection(&q, &r) == FVI_HIT_NONE;
}

// ---- the route ---------------------------------------------------------------

enum step_kind { STEP_OPEN, STEP_DOOR, STEP_BLAST, STEP_SWITCH, STEP_WAIT };
struct step {
  int seg, side, kind;
};

// The wall holding trigger t, -1 none.
int wall_of_trigger(int t) {
  for (int w = 0; w < Num_walls; w++)
    if (Wall_table[w].trigger == t) return w;
  return -1;
}

// A trigger of one of the types that links (seg, side) or the same side
// seen from its neighbour: the wall that carries it, -1 none.
int opener_of(int seg, int side, uint8_t type_a, uint8_t type_b) {
  const int child = Segment_table[seg].children[side];
  for (int t = 0; t < Num_triggers; t++) {
    const trigger& tr = Trigger_table[t];
    if (tr.type != type_a && tr.type != type_b) continue;
    if (tr.flags & TRIGGER_FLAG_DISABLED) continue;
    for (int k = 0; k < tr.num_links; k++) {
      const bool here = tr.seg[k] == seg && tr.side[k] == side;
      const bool there =
          child >= 0 && tr.seg[k] == child && Segment_table[child].children[tr.side[k]] == seg;
      if (here || there) return wall_of_trigger(t);
    }
  }
  return -1;
}
// What opens a closed wall; what unlocks or opens a locked door.
int wall_opener(int seg, int side) {
  return opener_of(seg, side, TRIGGER_TYPE_OPEN_WALL, TRIGGER_TYPE_ILLUSORY_WALL);
}
int door_opener(int seg, int side) {
  return opener_of(seg, side, TRIGGER_TYPE_UNLOCK_DOOR, TRIGGER_TYPE_OPEN_DOOR);
}
// A switch sits on a side without a neighbour; a passage's trigger is
// crossed on the way.
bool is_switch(int w) {
  return Segment_table[Wall_table[w].segnum].children[Wall_table[w].sidenum] < 0;
}
// The opener of the blocked side, -1 none.
int opener(int seg, int side) {
  const int w = Segment_table[seg].sides[side].wall;
  if (w < 0) return -1;
  return Wall_table[w].type == WALL_TYPE_DOOR ? door_opener(seg, side) : wall_opener(seg, side);
}

uint32_t keys_held() { return Player_records[Player_num].flags & PLAYER_FLAG_ALL_KEYS; }

std::vector<int> Dist, From_side;

// A trigger crossed on the way opens a side only for a ship that reaches
// the crossing without it: one already planned to (the search goes out
// from the ship, nearest first).
bool crossing_on_this_side(int w) {
  const int seg = Wall_table[w].segnum;
  return seg >= 0 && seg < static_cast<int>(Dist.size()) &&
         Dist[static_cast<size_t>(seg)] < (1 << 30);
}

// How (seg, side) is passed and what it costs; -1 when it cannot be.
int side_kind(int seg, int side, int* cost) {
  const segment& sg = Segment_table[seg];
  if (sg.children[side] < 0) return -1;
  *cost = 10;
  const int w = sg.sides[side].wall;
  if (w < 0) return STEP_OPEN;
  const wall& wl = Wall_table[w];
  switch (wl.type) {
    case WALL_TYPE_OPEN:
    case WALL_TYPE_ILLUSION: return STEP_OPEN;
    case WALL_TYPE_BLASTABLE:
      if (wl.flags & WALL_FLAG_BLASTED) return STEP_OPEN;
      *cost = 60;
      return STEP_BLAST;
    case WALL_TYPE_DOOR: {
      if (wl.state == WALL_STATE_OPEN || wl.state == WALL_STATE_WAITING) return STEP_OPEN;
      if (wl.flags & WALL_FLAG_DOOR_LOCKED) {
        const int o = door_opener(seg, side);
        if (o < 0 || (!is_switch(o) && !crossing_on_this_side(o))) return -1;
        *cost = 30;
        return is_switch(o) ? STEP_SWITCH : STEP_WAIT;
      }
      const uint32_t need = wl.keys & (WALL_KEY_BLUE | WALL_KEY_RED | WALL_KEY_GOLD);
      if ((need & keys_held()) != need) return -1;
      *cost = 20;
      return STEP_DOOR;
    }
    case WALL_TYPE_CLOSED: {
      const int o = wall_opener(seg, side);
      if (o < 0 || (!is_switch(o) && !crossing_on_this_side(o))) return -1;
      *cost = 30;
      return is_switch(o) ? STEP_SWITCH : STEP_WAIT;
    }
    default: return -1;
  }
}

// Costs from the ship's segment to every segment; the route to `goal`.
void plan_from(int start) {
  const int n = Highest_segment_index + 1;
  Dist.assign(static_cast<size_t>(n), 1 << 30);
  From_side.assign(static_cast<size_t>(n), -1);
  using item = std::pair<int, int>;
  std::priority_queue<item, std::vector<item>, std::greater<item>> q;
  Dist[static_cast<size_t>(start)] = 0;
  q.push({0, start});
  while (!q.empty()) {
    auto [d, s] = q.top();
    q.pop();
    if (d != Dist[static_cast<size_t>(s)]) continue;
    for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++) {
      int cost = 0;
      if (side_kind(s, side, &cost) < 0) continue;
      const int c = Segment_table[s].children[side];
      if (d + cost < Dist[static_cast<size_t>(c)]) {
        Dist[static_cast<size_t>(c)] = d + cost;
        From_side[static_cast<size_t>(c)] = s * 8 + side;
        q.push({d + cost, c});
      }
    }
  }
}
bool reachable(int seg) {
  return seg >= 0 && seg < static_cast<int>(Dist.size()) &&
         Dist[static_cast<size_t>(seg)] < (1 << 30);
}
std::vector<step> route_to(int goal) {
  std::vector<step> r;
  if (!reachable(goal)) return r;
  for (int s = goal; From_side[static_cast<size_t>(s)] >= 0;) {
    const int f = From_side[static_cast<size_t>(s)];
    int cost = 0;
    r.push_back({f / 8, f % 8, side_kind(f / 8, f % 8, &cost)});
    s = f / 8;
  }
  std::reverse(r.begin(), r.end());
  return r;
}

// ---- goals -----------------------------------------------------------------

struct goal {
  int seg = -1;
  V point;
  int object = -1;  // an object to reach or to destroy
  bool attack = false;
  bool station = false;  // a fuel or repair station to stay in for a while
};

bool Secret_done = false;
const bool Trace = std::getenv("KVX_AUTOPILOT_TRACE") != nullptr;
int Frame = 0;
int Stuck_frames = 0, Unstick = 0, Seed = 0, Wait_frames = 0;
V Stuck_pos;
// Healing: on the way to a repair station (or in it) until the shields are
// full or the station has given what it holds.
bool Healing = false, Fueling = false;
bool Topped_up = false;  // filled up before the level's last fight
int Station_frames = 0;
bool Death_told = false;

bool Fuel_near = false;  // a fuel station can be reached

const player& me_player() { return Player_records[Player_num]; }
double shields() { return me_player().shields / 65536.0; }
double energy() { return me_player().energy / 65536.0; }

bool hostile(const object& o) {
  if (o.type != OBJECT_TYPE_ROBOT || (o.flags & (OBJECT_FLAG_EXPLODING | OBJECT_FLAG_SHOULD_DIE)))
    return false;
  return !Robot_info[o.id].companion;
}
bool is_boss(const object& o) { return hostile(o) && Robot_info[o.id].boss_flag; }

// The level's boss while it lives, -1 none.
int live_boss() {
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].segnum >= 0 && is_boss(Object_table[i])) return i;
  return -1;
}
// A place too near a live boss to go to before the pilot means to fight it.
bool near_boss(V p) {
  const int b = live_boss();
  return b >= 0 && len(of(Object_table[b].pos) - p) < 110;
}

// The side carrying a trigger of the type, or -1.
int trigger_side(int type, int* seg) {
  for (int w = 0; w < Num_walls; w++) {
    const int t = Wall_table[w].trigger;
    if (t >= 0 && t < Num_triggers && Trigger_table[t].type == type) {
      *seg = Wall_table[w].segnum;
      return Wall_table[w].sidenum;
    }
  }
  return -1;
}

// The nearest station of the kind that can be reached, -1 none.
int nearest_station(int special) {
  int best = -1;
  for (int seg = 0; seg <= Highest_segment_index; seg++)
    if (Segment_extras[seg].special == special && reachable(seg) &&
        (best < 0 || Dist[static_cast<size_t>(seg)] < Dist[static_cast<size_t>(best)]))
      best = seg;
  return best;
}

goal choose_goal(bool passive) {
  goal best;
  int best_cost = 1 << 30;
  auto consider = [&](int seg, V point, int objnum, bool attack, int bias) {
    if (!reachable(seg)) return;
    const int cost = Dist[static_cast<size_t>(seg)] + bias;
    if (cost < best_cost) {
      best_cost = cost;
      best = {seg, point, objnum, attack, false};
    }
  };
  // Through the side of a trigger of that type: the segment beyond it.
  auto consider_trigger = [&](int type) {
    int seg = -1;
    const int side = trigger_side(type, &seg);
    if (side < 0) return;
    const int out = Segment_table[seg].children[side];
    consider(out, seg_centre(out), -1, false, 0);
  };
  auto station = [&](int seg) {
    goal g;
    g.seg = seg;
    g.point = seg_centre(seg);
    g.station = true;
    return g;
  };
  const player& p = me_player();
  if (passive) {
    for (int i = 0; i <= Highest_object_index; i++) {
      const object& o = Object_table[i];
      if (o.segnum >= 0 && hostile(o)) consider(o.segnum, of(o.pos), i, false, 0);
    }
    return best;
  }
  if (Reactor_destroyed) {
    consider_trigger(TRIGGER_TYPE_EXIT);
    if (best.seg >= 0) return best;
  }
  // Short of shields: the repair station, staying until they are full;
  // short of energy: the fuel station.
  const int boss = live_boss();
  const int repair = nearest_station(SEGMENT_SPECIAL_REPAIR);
  const double low = boss >= 0 ? 75 : 60;
  if (repair >= 0 && shields() < low && !Reactor_destroyed) Healing = true;
  if (shields() > 99 || repair < 0 || Station_frames > 600) Healing = false;
  // Energy first: the way to the repair station may need a switch shot.
  const int fuel = nearest_station(SEGMENT_SPECIAL_FUEL);
  Fuel_near = fuel >= 0;
  if (fuel >= 0 && energy() < 50 && Station_frames < 600) Fueling = true;
  if (energy() > 99 || fuel < 0 || Station_frames > 600) Fueling = false;
  if (Fueling) return station(fuel);
  if (Healing) return station(repair);

  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.segnum < 0 || near_boss(of(o.pos))) continue;
    if (o.type == OBJECT_TYPE_POWERUP) {
      // A key already held is not picked up again.
      const uint32_t flag = o.id == POWERUP_KEY_BLUE   ? PLAYER_FLAG_BLUE_KEY
                            : o.id == POWERUP_KEY_RED  ? PLAYER_FLAG_RED_KEY
                            : o.id == POWERUP_KEY_GOLD ? PLAYER_FLAG_GOLD_KEY
                                                       : 0;
      const bool key = flag && !(p.flags & flag);
      const bool needed = (o.id == 2 && shields() < 70) || (o.id == 1 && energy() < 50);
      if (key) consider(o.segnum, of(o.pos), i, false, 0);
      // Shields and energy when short of them: near ones first, far ones
      // when short of them badly.
      if (needed && reachable(o.segnum) &&
          (Dist[static_cast<size_t>(o.segnum)] < 120 || shields() < 40 || energy() < 20))
        consider(o.segnum, of(o.pos), i, false, 0);
    } else if (o.type == OBJECT_TYPE_HOSTAGE) {
      consider(o.segnum, of(o.pos), i, false, 0);
    }
  }
  if (!Secret_done && Current_level > 0) consider_trigger(TRIGGER_TYPE_SECRET_EXIT);
  if (best.seg >= 0) return best;
  // Before the reactor or the boss, whose end leaves no time to mend: full
  // shields where a station gives them.
  // (Once a life: the reactor's own shots would call it back every time.)
  if (!Topped_up) {
    if (fuel >= 0 && energy() < 80 && Station_frames < 600) return station(fuel);
    if (repair >= 0 && shields() < 90 && Station_frames < 600) {
      Healing = true;
      return station(repair);
    }
    Topped_up = true;
  }
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.segnum < 0) continue;
    const bool reactor = o.type == OBJECT_TYPE_REACTOR && !(o.flags & OBJECT_FLAG_EXPLODING);
    if (reactor || is_boss(o)) consider(o.segnum, of(o.pos), i, true, 0);
  }
  if (best.seg >= 0) return best;
  consider_trigger(TRIGGER_TYPE_EXIT);
  return best;
}

// ---- steering ---------------------------------------------------------------

// In the ship's frame: x right, y up, z forward.
V local(V p) {
  const object* s = ship();
  const V d = p - of(s->pos);
  return {dot(d, of(s->orient.right)), dot(d, of(s->orient.up)), dot(d, of(s->orient.forward))};
}
V velocity_local() {
  const object* s = ship();
  const V v = of(s->mtype.phys_info.velocity);
  return {dot(v, of(s->orient.right)), dot(v, of(s->orient.up)), dot(v, of(s->orient.forward))};
}

// Turns the nose to p; returns the angle off.
double aim(pilot_controls* c, V p) {
  const V d = local(p);
  const double yaw = std::atan2(d.x, d.z), pitch = std::atan2(d.y, std::hypot(d.x, d.z));
  c->turn = clamp1(yaw / 0.25);
  c->pitch = clamp1(pitch / 0.25);
  return std::acos(std::clamp(d.z / std::max(len(d), 1e-6), -1.0, 1.0));
}

// Flies to p at up to `speed`, stopping short by `stop`.
void fly_to(pilot_controls* c, V p, double speed, double stop) {
  const double off = aim(c, p);
  const V d = local(p), v = velocity_local();
  const double dist = len(d) - stop;
  const double want = std::clamp(dist * 1.2, 0.0, speed);
  if (off < 0.35) {
    c->thrust = v.z < want ? 1.0 : (v.z > want + 6 ? -0.6 : 0.0);
    c->slide_x = clamp1(d.x / 6.0 - v.x / 10.0);
    c->slide_y = clamp1(d.y / 6.0 - v.y / 10.0);
  } else {
    c->thrust = v.z > 4 ? -0.7 : (off < 0.8 ? 0.3 : 0.0);
  }
  if (dist < 0) c->thrust = v.z > -2 ? -0.5 : 0.0;
}

// Moves towards p at up to `speed` whichever way the nose points (thrust
// and slides together), leaving the turning alone.
void move_toward(pilot_controls* c, V p, double speed) {
  const V d = local(p), v = velocity_local();
  const double dist = std::max(len(d), 1e-6);
  const double want = std::min(speed, dist * 1.2) / dist;
  c->thrust = clamp1((d.z * want - v.z) / 4.0);
  c->slide_x = clamp1((d.x * want - v.x) / 4.0);
  c->slide_y = clamp1((d.y * want - v.y) / 4.0);
}

// Shoots at p when the nose is on it. The laser wants energy (the other
// guns their ammo, which the game checks itself): the last few units are
// kept for switches (`reserve` off). Missiles burst, so not near.
void shoot_at(pilot_controls* c, V p, double size, bool missiles, bool reserve = true) {
  const double off = aim(c, p);
  const double d = len(local(p));
  const double tolerance = std::max(0.04, std::atan2(size * 0.8, std::max(d, 1.0)));
  if (off >= tolerance) return;
  c->fire_primary = Primary_weapon_selected != 0 || energy() >= (reserve && Fuel_near ? 6 : 0.5);
  const bool short_of_energy = !c->fire_primary;
  if ((missiles || short_of_energy) && d > 35 &&
      me_player().secondary_ammo[Secondary_weapon_selected] > 0)
    c->fire_secondary = true;
}

// The nearest hostile robot in sight within range, -1 none.
int threat(double range) {
  int best = -1;
  double best_d = range;
  const V me = of(ship()->pos);
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (!hostile(o) || o.segnum < 0) continue;
    const double d = len(of(o.pos) - me);
    if (d < best_d && clear_line(of(o.pos), 1.5)) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

int Fight_frames = 0;

// Fights a robot: the nose on it, firing when on target (missiles at the
// strong ones). Short of shields with a way back to `retreat`, it backs off
// that way; otherwise it keeps a distance and slides from side to side so
// that the robot's shots go by.
void fight(pilot_controls* c, const object& o, const V* retreat) {
  const V me = of(ship()->pos);
  const double d = len(of(o.pos) - me);
  const bool boss = is_boss(o);
  const bool strong = o.type != OBJECT_TYPE_ROBOT || boss || Robot_info[o.id].strength >= 50 * F1_0;
  shoot_at(c, of(o.pos), o.size / 65536.0, strong);
  Fight_frames++;
  if (retreat && shields() < 35) {
    move_toward(c, *retreat, 30);
    return;
  }
  const V v = velocity_local();
  // The reactor from near, where no edge of its room's mouth takes the
  // shots.
  const double size = o.size / 65536.0;
  const double keep = boss                            ? 75
                      : o.type == OBJECT_TYPE_REACTOR ? size + 20
                      : shields() < 40                ? 70
                                                      : 45;
  c->thrust = d < keep - 10 ? -0.8 : (v.z > 6 ? -0.5 : (d > keep + 25 ? 0.4 : 0.0));
  const int phase = (Fight_frames / 25 + Seed) % 4;
  const double side = boss ? 1.0 : 0.8;
  c->slide_x = phase == 0 ? side : phase == 2 ? -side : 0.0;
  c->slide_y = phase == 1 ? 0.6 : phase == 3 ? -0.6 : 0.0;
}

// The points to fly through on the way along r to the goal: the openings
// ahead up to the first that is not open, then the goal itself. `blocked`
// is that step's index, -1 none.
std::vector<V> route_points(const std::vector<step>& r, const goal& g, int* blocked) {
  std::vector<V> points;
  *blocked = -1;
  for (size_t i = 0; i < r.size() && i < 6; i++) {
    points.push_back(side_centre(r[i].seg, r[i].side));
    if (r[i].kind != STEP_OPEN) {
      *blocked = static_cast<int>(i);
      break;
    }
  }
  if (*blocked < 0 && r.size() <= 6) points.push_back(g.point);
  return points;
}

// The farthest point ahead that is in plain sight.
V lookahead(const std::vector<V>& points, V fallback) {
  if (points.empty()) return fallback;
  for (int k = static_cast<int>(points.size()) - 1; k > 0; k--)
    if (clear_line(points[static_cast<size_t>(k)], 4)) return points[static_cast<size_t>(k)];
  return points.front();
}

const int Trace_every = Trace && std::atoi(std::getenv("KVX_AUTOPILOT_TRACE")) > 1 ? 1 : 30;
void trace(const char* what, const goal& g) {
  if (!Trace || Frame % Trace_every != 0) return;
  const object* s = ship();
  std::printf(
      "trace level %d seg %d %s goal seg %d object %d (type %d id %d) at %.1f shields %.0f "
      "energy %.0f score %d size %.0f\n",
      Current_level, s->segnum, what, g.seg, g.object,
      g.object >= 0 ? Object_table[g.object].type : -1,
      g.object >= 0 ? Object_table[g.object].id : -1, len(g.point - of(s->pos)), shields(),
      energy(), me_player().score, g.object >= 0 ? Object_table[g.object].size / 65536.0 : 0);
}

// ---- the boss --------------------------------------------------------------

// The boss's shots hurt: the pilot looks in on it for a moment, shooting,
// and goes back out of its sight before its shots arrive, to where it last
// could not be seen.
V Cover;
bool Cover_set = false;
int Peek_frames = 0, Hide_frames = 0;

// A shot of the boss's on its way near the ship.
bool boss_shot_near(int boss) {
  const V me = of(ship()->pos);
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.type != OBJECT_TYPE_WEAPON || o.segnum < 0 || o.ctype.laser_info.parent_num != boss)
      continue;
    if (len(of(o.pos) - me) < 90) return true;
  }
  return false;
}

// The nearest shot of the boss's that can be shot down on its way within
// range, -1 none.
int boss_shot_to_stop(int boss, double range) {
  const V me = of(ship()->pos);
  int best = -1;
  double best_d = range;
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.type != OBJECT_TYPE_WEAPON || o.segnum < 0 || o.ctype.laser_info.parent_num != boss ||
        o.id >= Num_weapon_types || !Weapon_info[o.id].destructible)
      continue;
    const double d = len(of(o.pos) - me);
    if (d < best_d && clear_line(of(o.pos), 0)) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// True when it gave the frame's controls.
bool boss_tactics(pilot_controls* c, const goal& g, const std::vector<step>& r) {
  const int b = live_boss();
  if (b < 0 || g.station) {
    Cover_set = false;
    return false;
  }
  const object& boss = Object_table[b];
  const V me = of(ship()->pos), at = of(boss.pos);
  // Its missiles are shot down on their way, backing off to gain time.
  if (const int m = boss_shot_to_stop(b, 110); m >= 0) {
    shoot_at(c, of(Object_table[m].pos), 3, false, false);
    if (Cover_set)
      move_toward(c, Cover, 40);
    else
      c->thrust = -1;
    return true;
  }
  const bool seen = len(at - me) < 220 && clear_line(at, 0);
  if (Trace && Trace_every == 1) {
    std::printf(
        "trace   boss %d at %.1f seen %d cloaked %d shields %.1f boss shields %.0f peek %d hide "
        "%d:",
        b, len(at - me), seen, boss.ctype.ai_info.flags[6], shields(), boss.shields / 65536.0,
        Peek_frames, Hide_frames);
    for (int i = 0; i <= Highest_object_index; i++) {
      const object& o = Object_table[i];
      if ((o.type == OBJECT_TYPE_WEAPON || o.type == OBJECT_TYPE_ROBOT) && o.segnum >= 0 &&
          len(of(o.pos) - me) < 100)
        std::printf(" %s%d(%d)@%.0f", o.type == OBJECT_TYPE_WEAPON ? "w" : "r", i, o.id,
                    len(of(o.pos) - me));
    }
    std::printf("\n");
  }
  if (!seen) {
    Cover = me;
    Cover_set = true;
    Peek_frames = 0;
    if (Hide_frames > 0) {
      // Out of sight: wait there a moment, the nose towards the boss.
      Hide_frames--;
      aim(c, at);
      move_toward(c, Cover, 4);
      return true;
    }
    (void)r;
    return false;
  }
  if (Hide_frames > 0 && Cover_set) {
    Hide_frames--;
    shoot_at(c, at, boss.size / 65536.0, true);
    move_toward(c, Cover, 40);
    return true;
  }
  if (++Peek_frames > 24 || (Peek_frames > 4 && boss_shot_near(b))) {
    Peek_frames = 0;
    Hide_frames = 40;
  }
  // Its spawn first when they are near.
  const int t = threat(50);
  fight(c, t >= 0 ? Object_table[t] : boss, nullptr);
  return true;
}

// Steers along the route to g; true when it gave the frame's controls.
void steer(pilot_controls* c, const goal& g, const std::vector<step>& r, bool passive);

}  // namespace

void pilot_level_start(int seed) {
  Seed = seed;
  Stuck_frames = Unstick = 0;
  Healing = Fueling = Topped_up = false;
  Station_frames = 0;
  // The seed's pause at each level's start: the robots move on meanwhile,
  // and the game goes another way.
  Wait_frames = (seed * (Current_level + 5)) % 29;
  if (Current_level < 0) Secret_done = true;
}

void pilot_frame(pilot_controls* c, bool passive) {
  object* s = ship();
  Frame++;
  if (Player_dying || s->type != OBJECT_TYPE_PLAYER || s->segnum < 0) {
    if (Trace && Player_dying && !Death_told) {
      const int k = me_player().killer_objnum;
      std::printf("trace death level %d seg %d killer %d (type %d id %d)\n", Current_level,
                  s->segnum, k, k >= 0 ? Object_table[k].type : -1,
                  k >= 0 ? Object_table[k].id : -1);
    }
    Death_told = Player_dying != 0;
    Healing = Topped_up = false;
    return;
  }
  Death_told = false;
  const V me = of(s->pos);
  if (Wait_frames > 0) {
    Wait_frames--;
    return;
  }
  plan_from(s->segnum);

  // Out of a corner: back off and slide for a moment.
  if (Unstick > 0) {
    Unstick--;
    c->thrust = -1;
    c->slide_x = ((Seed + Unstick / 10) % 2) ? 1 : -1;
    c->slide_y = 0.5;
    return;
  }
  if (++Stuck_frames >= 90) {
    if (len(me - Stuck_pos) < 3 && Station_frames == 0) Unstick = 15;
    Stuck_frames = 0;
    Stuck_pos = me;
  }

  const goal g = choose_goal(passive);
  const std::vector<step> r = g.seg >= 0 ? route_to(g.seg) : std::vector<step>{};
  if (g.station && s->segnum == g.seg)
    Station_frames++;
  else if (!g.station)
    Station_frames = 0;

  if (!passive && boss_tactics(c, g, r)) return;
  if (!passive) {
    const int t = threat(110);
    if (t >= 0) {
      trace("fight", g);
      int blocked = -1;
      const std::vector<V> points = route_points(r, g, &blocked);
      const V back = lookahead(points, g.point);
      fight(c, Object_table[t], g.station && !points.empty() ? &back : nullptr);
      if (Trace && Trace_every == 1) {
        const object& o = Object_table[t];
        std::printf(
            "trace   fighting %d (id %d) at %.1f cloaked %d controls %.1f %.1f %.1f %.1f %.1f "
            "%d%d\n",
            t, o.id, len(of(o.pos) - me), o.ctype.ai_info.flags[6], c->pitch, c->turn, c->slide_x,
            c->slide_y, c->thrust, c->fire_primary, c->fire_secondary);
      }
      return;
    }
  }
  trace(g.station ? "station" : "goal", g);
  if (Trace && Frame % Trace_every == 0) {
    std::printf("trace   route");
    for (size_t i = 0; i < r.size() && i < 8; i++) {
      std::printf(" %d/%d:%d", r[i].seg, r[i].side, r[i].kind);
      const int w = Segment_table[r[i].seg].sides[r[i].side].wall;
      if (w >= 0)
        std::printf("[w%d t%d s%d f%x]", w, Wall_table[w].type, Wall_table[w].state,
                    Wall_table[w].flags);
    }
    for (int i = 0; i <= Highest_object_index; i++) {
      const object& o = Object_table[i];
      if (o.segnum >= 0 && i != Player_records[Player_num].objnum &&
          len(of(o.pos) - of(s->pos)) < 40)
        std::printf(" o%d:t%d/%d@%.0f,s%d,sz%.0f,sh%.0f,ct%d,f%x,dy%d", i, o.type, o.id,
                    len(of(o.pos) - of(s->pos)), o.segnum, o.size / 65536.0, o.shields / 65536.0,
                    o.control_type, o.flags,
                    o.type == OBJECT_TYPE_ROBOT ? o.ctype.ai_info.dying_start_time : 0);
    }
    std::printf(" fuel %d repair %d target shields %.0f\n", nearest_station(SEGMENT_SPECIAL_FUEL),
                nearest_station(SEGMENT_SPECIAL_REPAIR),
                g.object >= 0 ? Object_table[g.object].shields / 65536.0 : -1);
  }
  if (g.seg < 0) return;
  steer(c, g, r, passive);
}

namespace {

void steer(pilot_controls* c, const goal& g, const std::vector<step>& r, bool passive) {
  const object* s = ship();
  const V me = of(s->pos);
  // In the station: hold still in its middle while it gives.
  if (g.station && s->segnum == g.seg) {
    fly_to(c, g.point, 4, 0);
    return;
  }
  int blocked = -1;
  const std::vector<V> points = route_points(r, g, &blocked);
  if (blocked >= 0) {
    const step& b = r[static_cast<size_t>(blocked)];
    const V door = side_centre(b.seg, b.side);
    const double d = len(door - me);
    if (blocked == 0 || d < 40) {
      switch (b.kind) {
        case STEP_BLAST:
          if (d > 14 && !clear_line(door, 0)) break;
          fly_to(c, door, 10, 16);
          shoot_at(c, door, 8, false, false);
          return;
        case STEP_DOOR: fly_to(c, door, 12, 0); return;
        case STEP_SWITCH: {
          const int w = opener(b.seg, b.side);
          if (w < 0) break;
          // From the middle of the switch's segment, the nose on it.
          const int at = Wall_table[w].segnum;
          const V sw = side_centre(at, Wall_table[w].sidenum), mid = seg_centre(at);
          if (s->segnum == at || (len(mid - me) < 12 && clear_line(sw, 0))) {
            move_toward(c, mid, 4);
            shoot_at(c, sw, 6, false, false);
            return;
          }
          goal to_switch;
          to_switch.seg = at;
          to_switch.point = mid;
          const std::vector<step> rs = route_to(at);
          int bs = -1;
          const std::vector<V> ps = route_points(rs, to_switch, &bs);
          fly_to(c, lookahead(ps, mid), 20, 0);
          return;
        }
        case STEP_WAIT: fly_to(c, door, 8, 6); return;
        default: break;
      }
    }
  }

  if (g.attack && g.object >= 0) {
    const object& o = Object_table[g.object];
    const double d = len(of(o.pos) - me);
    const bool reactor = o.type == OBJECT_TYPE_REACTOR;
    // The reactor is shot from inside its room.
    if (d < (reactor ? o.size / 65536.0 + 35 : 90) && clear_line(of(o.pos), 3)) {
      if (passive) return;
      fight(c, o, nullptr);
      return;
    }
  }
  if (passive && g.object >= 0 && len(of(Object_table[g.object].pos) - me) < 30) {
    aim(c, of(Object_table[g.object].pos));
    return;
  }
  const V target = lookahead(points, g.point);
  const bool last = points.size() <= 1;
  fly_to(c, target, last ? 18 : 35, g.station && last ? 0 : 0);
}

}  // namespace
