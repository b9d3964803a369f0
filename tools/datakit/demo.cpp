// The demo "demos/karvane.dem": the ship flies once round the start room of
// the kit mission's first level, the room's powerups drawn in every frame.
// Written from the demo file layout, little-endian:
//
// Header: u8 1, u8 version 15, u8 game type 3, i32 game time, i32 game
// mode, i32 score, 10 + 10 i16 ammunition, u8 laser level, the mission's
// base name as a text (u8 length with the NUL, the bytes, NUL), u8 energy,
// u8 shields, i32 player flags, u8 primary and u8 secondary weapon. Then
// the new-level event (28: u8 new level, u8 old level, i32 wall count and
// per wall u8 type, u8 flags, u8 state, i16 texture, i16 overlay of its
// side). Frames: u8 2, i16 size of the previous frame (from its code byte
// up to the byte before this one), i32 frame number, i32 frame time, then
// the frame's events: 3 the viewer (u8 window 0, object record), 4 a drawn
// object (object record), 14 a HUD text, 17/18 energy and shields (u8 old,
// u8 new). The end: u8 0, then the trailer: i16 size of the last frame,
// u8 0, u8 0, i16 0, i32 0, u8 energy, u8 shields, i32 flags, u8 primary,
// u8 secondary, 10 + 10 i16 ammunition, u8 laser level, i32 score, i16 63,
// u8 level, u8 0.
//
// Object record: u8 render type, u8 type, u8 id, u8 flags, i16 signature;
// nine i8 orientation bytes (right.x, up.x, forward.x, right.y, ... each
// the element >> 9) for models; i16 x 3 position - first vertex of the
// segment >> 10, i16 segment, i16 x 3 velocity >> 12; a powerup's u8
// movement type; the last position (3 x i32); u8 life left >> 12 (at most
// 255); physics movement: velocity and thrust (3 x i32 each); a model: the
// i32 texture override (a ship has no model number or joint angles); a
// powerup: i32 clip, i32 frame time, u8 frame.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "kit.h"
#include "mine.h"

namespace kit {
namespace {

constexpr int FRAMES_PER_LEG = 30;
constexpr int TURN_FRAMES = 10;
constexpr double FRAME_TIME = 1.0 / 20;
constexpr int LEVEL = 1;
constexpr int ENERGY = 100, SHIELDS = 100;
constexpr int MISSILES = 4;

int32_t fixed(double v) { return static_cast<int32_t>(std::lround(v * 65536.0)); }

V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 lerp(V3 a, V3 b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 unit(V3 a) {
  const double n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return n > 0 ? V3{a.x / n, a.y / n, a.z / n} : V3{0, 0, 1};
}

int orient_byte(double element) {
  const int32_t v = fixed(element);
  if (v > 0xffff) return 127;
  if (v < -0xffff) return -127;
  return v >> 9;
}

void player_values(Bytes& b) {
  b.u8(ENERGY);
  b.u8(SHIELDS);
  b.i32(0);  // flags
  b.u8(0);   // laser
  b.u8(0);   // concussion missile
}

void ammo(Bytes& b) {
  for (int i = 0; i < 10; i++) b.i16(0);
  for (int i = 0; i < 10; i++) b.i16(i == 0 ? MISSILES : 0);
}

void text(Bytes& b, const std::string& s) {
  b.u8(static_cast<int>(s.size()) + 1);
  b.bytes(s.data(), s.size());
  b.u8(0);
}

// The position block: offsets from the segment's first vertex, the segment,
// the velocity.
void position(Bytes& b, const Level& l, int seg, V3 pos, V3 vel) {
  const V3 corner = l.verts[static_cast<size_t>(l.segs[static_cast<size_t>(seg)].vert[0])];
  const V3 d = sub(pos, corner);
  b.i16(fixed(d.x) >> 10);
  b.i16(fixed(d.y) >> 10);
  b.i16(fixed(d.z) >> 10);
  b.i16(seg);
  b.i16(fixed(vel.x) >> 12);
  b.i16(fixed(vel.y) >> 12);
  b.i16(fixed(vel.z) >> 12);
}

void ship_record(Bytes& b, const Level& l, int seg, V3 pos, V3 forward, V3 vel) {
  const V3 up{0, 1, 0};
  const V3 right = unit(cross(up, forward));
  const V3 real_up = cross(forward, right);
  b.u8(RT_MODEL);
  b.u8(OBJ_PLAYER);
  b.u8(0);   // id
  b.u8(0);   // flags
  b.i16(0);  // signature
  const double m[9] = {right.x,   real_up.x, forward.x, right.y,  real_up.y,
                       forward.y, right.z,   real_up.z, forward.z};
  for (double e : m) b.i8(orient_byte(e));
  position(b, l, seg, pos, vel);
  b.vec(pos.x, pos.y, pos.z);  // last position
  b.u8(255);                   // immortal
  b.vec(vel.x, vel.y, vel.z);  // velocity
  b.vec(0, 0, 0);              // thrust
  b.i32(-1);                   // texture override
}

void powerup_record(Bytes& b, const Level& l, const KObject& o, int signature) {
  b.u8(RT_POWERUP);
  b.u8(OBJ_POWERUP);
  b.u8(o.id);
  b.u8(0);
  b.i16(signature);
  position(b, l, o.seg, o.pos, {0, 0, 0});
  b.u8(MT_NONE);
  b.vec(o.pos.x, o.pos.y, o.pos.z);
  b.u8(255);
  b.i32(o.clip);
  b.fix(FRAME_TIME);
  b.u8(0);
}

// The start room's four segments in flying order: a loop from the start
// segment through its three neighbours back to it.
std::vector<int> room_loop(const Level& l) {
  const int start = l.objects.at(0).seg;
  std::vector<int> loop{start};
  while (loop.size() < 4) {
    const KSegment& s = l.segs[static_cast<size_t>(loop.back())];
    int next = -1;
    for (int c : s.child) {
      if (c < 0 || std::find(loop.begin(), loop.end(), c) != loop.end()) continue;
      // The next one must touch a segment of the room not yet flown, or
      // close the loop to the start.
      const KSegment& cs = l.segs[static_cast<size_t>(c)];
      const bool closes =
          loop.size() == 3 && std::find(cs.child.begin(), cs.child.end(), start) != cs.child.end();
      if (loop.size() < 3 || closes) {
        next = c;
        break;
      }
    }
    if (next < 0) die("demo: the start room of level 1 is not a loop of four segments");
    loop.push_back(next);
  }
  return loop;
}

}  // namespace

bool write_demo(const std::string& dir) {
  const Level l = mission_level(0);
  const std::vector<int> loop = room_loop(l);
  std::vector<size_t> powerups;
  for (size_t i = 0; i < l.objects.size(); i++) {
    const KObject& o = l.objects[i];
    if (o.type == OBJ_POWERUP && std::find(loop.begin(), loop.end(), o.seg) != loop.end())
      powerups.push_back(i);
  }

  Bytes b;
  b.u8(1);
  b.u8(15);
  b.u8(3);
  b.i32(0);  // game time
  b.i32(0);  // single player
  b.i32(0);  // score
  ammo(b);
  b.u8(0);  // laser level
  text(b, "k2");
  player_values(b);
  b.u8(28);
  b.u8(LEVEL);
  b.u8(LEVEL);
  b.i32(static_cast<int32_t>(l.walls.size()));
  for (const KWall& w : l.walls) {
    const KSide& s = l.segs[static_cast<size_t>(w.seg)].side[static_cast<size_t>(w.side)];
    b.u8(w.type);
    b.u8(w.flags);
    b.u8(w.state);
    b.i16(s.texture);
    b.i16(s.overlay);
  }

  size_t frame_start = b.b.size();  // the size field counts from here
  int frame = 0;
  V3 heading = unit(sub(segment_center(l, loop[1]), segment_center(l, loop[0])));
  for (size_t leg = 0; leg < loop.size(); leg++) {
    const int from = loop[leg], to = loop[(leg + 1) % loop.size()];
    const V3 a = segment_center(l, from), c = segment_center(l, to);
    const V3 dir = unit(sub(c, a));
    const V3 vel{(c.x - a.x) / (FRAMES_PER_LEG * FRAME_TIME),
                 (c.y - a.y) / (FRAMES_PER_LEG * FRAME_TIME),
                 (c.z - a.z) / (FRAMES_PER_LEG * FRAME_TIME)};
    const V3 turned_from = heading;
    for (int i = 0; i < FRAMES_PER_LEG; i++, frame++) {
      const int size = static_cast<int>(b.b.size() - frame_start);
      frame_start = b.b.size();
      b.u8(2);
      b.i16(frame == 0 ? -1 : size);
      b.i32(frame);
      b.fix(FRAME_TIME);
      // Each half of a leg lies in one of the two boxes; their shared side
      // is half way.
      const double t = static_cast<double>(i) / FRAMES_PER_LEG;
      heading =
          unit(lerp(turned_from, dir, std::min(1.0, static_cast<double>(i + 1) / TURN_FRAMES)));
      b.u8(3);
      b.u8(0);
      ship_record(b, l, t < 0.5 ? from : to, lerp(a, c, t), heading, vel);
      for (size_t k = 0; k < powerups.size(); k++) {
        b.u8(4);
        powerup_record(b, l, l.objects[powerups[k]], static_cast<int>(powerups[k]));
      }
      if (frame == 0) {
        b.u8(17);
        b.u8(255);
        b.u8(ENERGY);
        b.u8(18);
        b.u8(255);
        b.u8(SHIELDS);
      }
      if (frame == 2) {
        b.u8(14);
        text(b, "Kit demo: the start room");
      }
    }
  }
  const int last_size = static_cast<int>(b.b.size() - frame_start);
  b.u8(0);
  const size_t trailer = b.b.size();
  b.i16(last_size);
  b.u8(0);
  b.u8(0);
  b.i16(0);
  b.i32(0);
  player_values(b);
  ammo(b);
  b.u8(0);   // laser level
  b.i32(0);  // score
  if (b.b.size() - trailer != 63) die("demo: the trailer is not 63 bytes");
  b.i16(63);
  b.u8(LEVEL);
  b.u8(0);

  std::error_code ec;
  std::filesystem::create_directories(dir + "/demos", ec);
  return write_file(dir, "demos/karvane.dem", b.b);
}

}  // namespace kit
