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
#include "main/game/gameseq.h"
#include "main/game/player.h"
#include "main/mine/fvi.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/weapons/powerup.h"
#include "main/weapons/reactor.h"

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

// A trigger that opens (seg, side): the wall that carries it, -1 none.
int opener_of(int seg, int side) {
  const int child = Segment_table[seg].children[side];
  for (int t = 0; t < Num_triggers; t++) {
    const trigger& tr = Trigger_table[t];
    if (tr.type != TRIGGER_TYPE_OPEN_WALL && tr.type != TRIGGER_TYPE_ILLUSORY_WALL) continue;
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

uint32_t keys_held() { return Player_records[Player_num].flags & PLAYER_FLAG_ALL_KEYS; }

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
      if (wl.flags & WALL_FLAG_DOOR_LOCKED) return -1;
      const uint32_t need = wl.keys & (WALL_KEY_BLUE | WALL_KEY_RED | WALL_KEY_GOLD);
      if ((need & keys_held()) != need) return -1;
      *cost = 20;
      return STEP_DOOR;
    }
    case WALL_TYPE_CLOSED: {
      const int opener = opener_of(seg, side);
      if (opener < 0) return -1;
      *cost = 30;
      const wall& o = Wall_table[opener];
      // A switch sits on a side without a neighbour; a passage's trigger is
      // crossed on the way.
      return Segment_table[o.segnum].children[o.sidenum] < 0 ? STEP_SWITCH : STEP_WAIT;
    }
    default: return -1;
  }
}

std::vector<int> Dist, From_side;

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
};

bool Secret_done = false;
const bool Trace = std::getenv("KVX_AUTOPILOT_TRACE") != nullptr;
int Trace_tick = 0;
int Stuck_frames = 0, Unstick = 0, Seed = 0, Wait_frames = 0;
V Stuck_pos;

bool hostile(const object& o) {
  if (o.type != OBJECT_TYPE_ROBOT || (o.flags & (OBJECT_FLAG_EXPLODING | OBJECT_FLAG_SHOULD_DIE)))
    return false;
  return !Robot_info[o.id].companion;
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

goal choose_goal(bool passive) {
  goal best;
  int best_cost = 1 << 30;
  auto consider = [&](int seg, V point, int objnum, bool attack, int bias) {
    if (!reachable(seg)) return;
    const int cost = Dist[static_cast<size_t>(seg)] + bias;
    if (cost < best_cost) {
      best_cost = cost;
      best = {seg, point, objnum, attack};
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
  const player& p = Player_records[Player_num];
  if (Reactor_destroyed) {
    consider_trigger(TRIGGER_TYPE_EXIT);
    if (best.seg >= 0) return best;
  }
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.segnum < 0) continue;
    if (passive) {
      if (hostile(o)) consider(o.segnum, of(o.pos), i, false, 0);
      continue;
    }
    if (o.type == OBJECT_TYPE_POWERUP) {
      // A key already held is not picked up again.
      const uint32_t flag = o.id == POWERUP_KEY_BLUE   ? PLAYER_FLAG_BLUE_KEY
                            : o.id == POWERUP_KEY_RED  ? PLAYER_FLAG_RED_KEY
                            : o.id == POWERUP_KEY_GOLD ? PLAYER_FLAG_GOLD_KEY
                                                       : 0;
      const bool key = flag && !(p.flags & flag);
      const bool needed =
          (o.id == 2 && p.shields < 60 * F1_0) || (o.id == 1 && p.energy < 40 * F1_0);
      if (key) consider(o.segnum, of(o.pos), i, false, 0);
      // Shields and energy when short of them and near.
      if (needed && reachable(o.segnum) && Dist[static_cast<size_t>(o.segnum)] < 120)
        consider(o.segnum, of(o.pos), i, false, 0);
    } else if (o.type == OBJECT_TYPE_HOSTAGE) {
      consider(o.segnum, of(o.pos), i, false, 0);
    }
  }
  if (passive) return best;
  // Short of energy or shields: a fuel or repair station that can be
  // reached.
  for (int seg = 0; seg <= Highest_segment_index; seg++) {
    const int special = Segment_extras[seg].special;
    if ((special == SEGMENT_SPECIAL_FUEL && p.energy < 15 * F1_0) ||
        (special == SEGMENT_SPECIAL_REPAIR && p.shields < 30 * F1_0))
      consider(seg, seg_centre(seg), -1, false, 0);
  }
  if (!Secret_done && Current_level > 0) consider_trigger(TRIGGER_TYPE_SECRET_EXIT);
  if (best.seg >= 0) return best;
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.segnum < 0) continue;
    const bool reactor = o.type == OBJECT_TYPE_REACTOR && !(o.flags & OBJECT_FLAG_EXPLODING);
    const bool boss = hostile(o) && Robot_info[o.id].boss_flag;
    if (reactor || boss) consider(o.segnum, of(o.pos), i, true, 0);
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

// Shoots at p when the nose is on it.
void shoot_at(pilot_controls* c, V p, double size, bool missiles) {
  const double off = aim(c, p);
  const double d = len(local(p));
  const double tolerance = std::max(0.04, std::atan2(size * 0.8, std::max(d, 1.0)));
  if (off < tolerance) {
    c->fire_primary = true;
    if (missiles && Player_records[Player_num].secondary_ammo[0] > 0) c->fire_secondary = true;
  }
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
    if (d < best_d && clear_line(of(o.pos), 0)) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

int Fight_frames = 0;

// Fights a robot: the nose on it, firing when on target (missiles at the
// strong ones), keeping a distance and sliding from side to side so that
// its shots go by.
void fight(pilot_controls* c, const object& o) {
  const V me = of(ship()->pos);
  const double d = len(of(o.pos) - me);
  const bool strong = o.type != OBJECT_TYPE_ROBOT || Robot_info[o.id].boss_flag ||
                      Robot_info[o.id].strength > 60 * F1_0;
  shoot_at(c, of(o.pos), o.size / 65536.0, strong);
  const V v = velocity_local();
  const double keep = Player_records[Player_num].shields < 40 * F1_0 ? 70 : 45;
  c->thrust = d < keep - 10 ? -0.8 : (v.z > 6 ? -0.5 : (d > keep + 25 ? 0.4 : 0.0));
  Fight_frames++;
  const int phase = (Fight_frames / 25 + Seed) % 4;
  c->slide_x = phase == 0 ? 0.8 : phase == 2 ? -0.8 : 0.0;
  c->slide_y = phase == 1 ? 0.6 : phase == 3 ? -0.6 : 0.0;
}

}  // namespace

void pilot_level_start(int seed) {
  Seed = seed;
  Stuck_frames = Unstick = 0;
  // The seed's pause at each level's start: the robots move on meanwhile,
  // and the game goes another way.
  Wait_frames = (seed * (Current_level + 5)) % 29;
  if (Current_level < 0) Secret_done = true;
}

void pilot_frame(pilot_controls* c, bool passive) {
  object* s = ship();
  if (Player_dying || s->type != OBJECT_TYPE_PLAYER || s->segnum < 0) return;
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
    if (len(me - Stuck_pos) < 3) Unstick = 15;
    Stuck_frames = 0;
    Stuck_pos = me;
  }

  if (!passive) {
    const int t = threat(110);
    if (t >= 0) {
      fight(c, Object_table[t]);
      return;
    }
  }

  const goal g = choose_goal(passive);
  if (Trace && Trace_tick++ % 30 == 0)
    std::printf(
        "trace level %d seg %d goal seg %d object %d (type %d id %d) at %.1f shields %d "
        "energy %d score %d\n",
        Current_level, s->segnum, g.seg, g.object, g.object >= 0 ? Object_table[g.object].type : -1,
        g.object >= 0 ? Object_table[g.object].id : -1, len(g.point - me),
        Player_records[Player_num].shields >> 16, Player_records[Player_num].energy >> 16,
        Player_records[Player_num].score);
  if (g.seg < 0) return;
  const std::vector<step> r = route_to(g.seg);
  // The openings ahead, then the goal itself.
  std::vector<V> points;
  int blocked = -1;
  for (size_t i = 0; i < r.size() && i < 6; i++) {
    points.push_back(side_centre(r[i].seg, r[i].side));
    if (r[i].kind != STEP_OPEN) {
      blocked = static_cast<int>(i);
      break;
    }
  }
  if (blocked < 0 && r.size() <= 6) points.push_back(g.point);

  if (blocked >= 0) {
    const step& b = r[static_cast<size_t>(blocked)];
    const V door = side_centre(b.seg, b.side);
    const double d = len(door - me);
    if (blocked == 0 || d < 40) {
      switch (b.kind) {
        case STEP_BLAST:
          if (d > 14 && !clear_line(door, 0)) break;
          fly_to(c, door, 10, 16);
          shoot_at(c, door, 8, false);
          return;
        case STEP_DOOR:
          fly_to(c, door, 12, 0);
          shoot_at(c, door, 8, false);
          return;
        case STEP_SWITCH: {
          const int w = opener_of(b.seg, b.side);
          const V sw = side_centre(Wall_table[w].segnum, Wall_table[w].sidenum);
          if (clear_line(sw, 0)) {
            fly_to(c, sw, 6, 25);
            shoot_at(c, sw, 6, false);
            return;
          }
          fly_to(c, seg_centre(Wall_table[w].segnum), 20, 0);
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
    if (d < 70 && clear_line(of(o.pos), 0)) {
      if (passive) return;
      fight(c, o);
      return;
    }
  }
  if (passive && g.object >= 0 && len(of(Object_table[g.object].pos) - me) < 30) {
    aim(c, of(Object_table[g.object].pos));
    return;
  }

  // The farthest point ahead that is in plain sight.
  V target = points.empty() ? g.point : points.front();
  for (int k = static_cast<int>(points.size()) - 1; k > 0; k--)
    if (clear_line(points[static_cast<size_t>(k)], 4)) {
      target = points[static_cast<size_t>(k)];
      break;
    }
  const bool last = points.size() <= 1;
  fly_to(c, target, last ? 18 : 35, 0);
}
