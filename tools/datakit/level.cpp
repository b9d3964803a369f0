// Level files, version 8 with game-data version 32 (".rl2"), little-endian:
//
// Header: signature "LVLP", version i32, mine offset i32, game-data offset
// i32, 7 unused bytes, the palette name as a line, reactor time i32, reactor
// strength i32, flickering lights (i32 count; segment i16, side i16, mask
// u32, timer fix, delay fix each), secret return segment i32 and its
// orientation as 9 fix (right, forward, up).
//
// Mine section (compact layout): a byte 0, vertex and segment counts i16,
// the vertices (3 fix each), per segment: a mask of the sides with a
// neighbour and the neighbours (i16), the 8 vertex numbers (i16), a mask of
// the sides with a wall and their wall numbers (a byte each), then for every
// side that is a surface or has a wall: the texture (u16, bit 15 when an
// overlay word follows), the overlay (i16), per corner u and v (i16, 1/2048)
// and light (u16, 1/32768). Then 8 bytes per segment: special, maker,
// station, ambient flags, static light (fix).
//
// Game-data section: signature 0x6705, version 32, the counts at their
// places among unused bytes, the level name as a line, the model names
// (i16 count, 13 bytes each); then from the object offset the objects, walls
// (24 bytes), triggers (52 bytes), the reactor's list (42 bytes), robot
// makers (20 bytes), the delta-light index (6 bytes each) and the delta
// lights (8 bytes each).
//
// First-generation levels (".rkl"), version 1 with game-data version 25,
// differ: the header has 4 unused bytes after the offsets and nothing more
// (no palette, reactor values, flickering lights or secret return); in the
// mine section a segment's special data (special byte, maker byte, station
// i16) follow its vertex numbers when bit 6 of its neighbour mask is set,
// then its static light as u16 (1/16 of the fix), and no 8-byte extras
// follow the segments; textures are the first game's numbers. In the
// game-data section there are no delta-light counts, the level name is
// NUL-ended, AI records carry two more i16, triggers are 54 bytes (a byte, the
// flags word i16, value fix, time fix, a byte, link count i16, 10 segments,
// 10 sides) and robot makers 16 bytes (one i32 of robot types, hit points,
// interval, segment i16, station i16).
#include <cmath>
#include <limits>
#include <map>

#include "kit.h"
#include "mine.h"

namespace kit {
namespace {

constexpr int LEVEL_VERSION = 8;
constexpr int GAME_DATA_VERSION = 32;
constexpr int FIRST_GEN_LEVEL_VERSION = 1;
constexpr int FIRST_GEN_GAME_DATA_VERSION = 25;

// What a file of one generation stores: the level's texture numbers go
// through `textures` (null: as they are).
struct Format {
  bool first_gen = false;
  const std::map<int, int>* textures = nullptr;
  int texture(int t, const char* what) const {
    if (!textures) return t;
    const int rotation = t & 0xc000;
    const auto it = textures->find(t & 0x3fff);
    if (it == textures->end())
      die(std::string("no first-generation number for ") + what + " " + std::to_string(t));
    return rotation | it->second;
  }
};

int checked(double v, int lo, int hi, const char* what) {
  double r = std::round(v);
  if (!(r >= lo && r <= hi)) die(std::string("level value out of range: ") + what);
  return static_cast<int>(r);
}

void line(Bytes& b, const std::string& s) {
  b.bytes(s.data(), s.size());
  b.u8('\n');
}

void vec(Bytes& b, V3 v) { b.vec(v.x, v.y, v.z); }

void mine_section(Bytes& b, const Level& l, const Format& f) {
  b.u8(0);
  b.i16(checked(static_cast<double>(l.verts.size()), 0, 3600, "vertex count"));
  b.i16(checked(static_cast<double>(l.segs.size()), 0, 900, "segment count"));
  for (V3 v : l.verts) vec(b, v);
  for (const KSegment& s : l.segs) {
    int children = 0, walls = 0;
    for (int k = 0; k < 6; k++) {
      if (s.child[static_cast<size_t>(k)] != -1) children |= 1 << k;
      if (s.side[static_cast<size_t>(k)].wall != -1) walls |= 1 << k;
    }
    const bool special = f.first_gen && (s.special != 0 || s.maker != -1 || s.station != 0);
    b.u8(children | (special ? 0x40 : 0));
    for (int k = 0; k < 6; k++)
      if (children & (1 << k)) b.i16(s.child[static_cast<size_t>(k)]);
    for (int v : s.vert) b.i16(v);
    if (special) {
      b.u8(s.special);
      b.i8(checked(s.maker, -1, 127, "robot maker number"));
      b.i16(checked(s.station, 0, 255, "station number"));
    }
    if (f.first_gen) b.u16(checked(s.light * 4096, 0, 65535, "segment light"));
    b.u8(walls);
    for (int k = 0; k < 6; k++)
      if (walls & (1 << k))
        b.u8(checked(s.side[static_cast<size_t>(k)].wall, 0, 254, "wall number"));
    for (int k = 0; k < 6; k++) {
      const KSide& side = s.side[static_cast<size_t>(k)];
      if (s.child[static_cast<size_t>(k)] != -1 && side.wall == -1) continue;
      const int texture = checked(f.texture(side.texture, "texture"), 0, 0x7fff, "texture");
      if (side.overlay != 0) {
        b.u16(texture | 0x8000);
        b.u16(checked(f.texture(side.overlay, "overlay"), 0, 0xffff, "overlay"));
      } else {
        b.u16(texture);
      }
      for (int c = 0; c < 4; c++) {
        b.i16(checked(side.u[static_cast<size_t>(c)] * 2048, -32768, 32767, "texture u"));
        b.i16(checked(side.v[static_cast<size_t>(c)] * 2048, -32768, 32767, "texture v"));
        b.u16(checked(side.light[static_cast<size_t>(c)] * 32768, 0, 65535, "corner light"));
      }
    }
  }
  if (f.first_gen) return;
  for (const KSegment& s : l.segs) {
    b.u8(s.special);
    b.i8(checked(s.maker, -1, 127, "robot maker number"));
    b.u8(checked(s.station, 0, 255, "station number"));
    b.u8(s.ambient);
    b.fix(s.light);
  }
}

void object_record(Bytes& b, const KObject& o, const Format& f) {
  b.u8(o.type);
  b.u8(o.id);
  b.u8(o.control);
  b.u8(o.movement);
  b.u8(o.render);
  b.u8(o.flags);
  b.i16(o.seg);
  vec(b, o.pos);
  for (V3 r : o.orient) vec(b, r);
  b.fix(o.size);
  b.fix(o.shields);
  vec(b, o.pos);  // last position
  b.i8(o.contained_type);
  b.i8(o.contained_id);
  b.i8(o.contained_count);
  if (o.movement == MT_PHYSICS) {
    vec(b, o.velocity);
    vec(b, o.thrust);
    b.fix(o.mass);
    b.fix(o.drag);
    b.fix(o.brakes);
    vec(b, o.rot_velocity);
    vec(b, o.rot_thrust);
    b.i16(o.turn_roll);
    b.i16(o.physics_flags);
  } else if (o.movement == MT_SPIN) {
    vec(b, o.spin);
  }
  switch (o.control) {
    case CT_AI:
      b.u8(o.ai_behaviour);
      for (int f : o.ai_flags) b.u8(f);
      b.i16(o.ai_hide_segment);
      b.i16(o.ai_path_start);
      b.i16(o.ai_path_length);
      b.i16(o.ai_path_index);
      if (f.first_gen) b.zeros(4);
      break;
    case CT_EXPLOSION:
      b.fix(o.spawn_time);
      b.fix(o.delete_time);
      b.i16(o.delete_object);
      break;
    case CT_WEAPON:
      b.i16(o.parent_type);
      b.i16(o.parent_object);
      b.i32(o.parent_signature);
      break;
    case CT_POWERUP: b.i32(o.powerup_count); break;
    case CT_LIGHT: b.fix(o.light_intensity); break;
    default: break;
  }
  switch (o.render) {
    case RT_MODEL:
    case RT_MORPH:
      b.i32(o.model);
      for (const auto& a : o.joints)
        for (int v : a) b.i16(v);
      b.i32(o.submodel_flags);
      b.i32(o.texture_override);
      break;
    case RT_FIREBALL:
    case RT_HOSTAGE:
    case RT_POWERUP:
    case RT_WEAPON_CLIP:
      b.i32(o.clip);
      b.fix(o.frame_time);
      b.u8(o.frame);
      break;
    default: break;
  }
}

// The flags word of a first-generation trigger of a type.
int first_gen_trigger_flags(int type) {
  switch (type) {
    case TRIG_OPEN_DOOR: return 0x01;
    case TRIG_EXIT: return 0x08;
    case TRIG_ROBOT_MAKER: return 0x40;
    case TRIG_ILLUSION_OFF: return 0x80;
    case TRIG_SECRET_EXIT: return 0x100;
    case TRIG_ILLUSION_ON: return 0x200;
    case TRIG_UNLOCK_DOOR: return 0x400;
    case TRIG_OPEN_WALL: return 0x800;
    case TRIG_CLOSE_WALL: return 0x1000;
    case TRIG_ILLUSORY_WALL: return 0x2000;
    default: die("trigger type " + std::to_string(type) + " has no first-generation form");
  }
}

void links(Bytes& b, const std::vector<std::pair<int, int>>& l) {
  if (l.size() > 10) die("more than 10 links");
  for (size_t i = 0; i < 10; i++) b.i16(i < l.size() ? l[i].first : 0);
  for (size_t i = 0; i < 10; i++) b.i16(i < l.size() ? l[i].second : 0);
}

void game_data_section(Bytes& b, const Level& l, size_t section_start, const Format& f) {
  b.i16(0x6705);
  b.i16(f.first_gen ? FIRST_GEN_GAME_DATA_VERSION : GAME_DATA_VERSION);
  b.zeros(31);
  const size_t object_offset_at = b.size();
  b.i32(0);  // object offset, filled in below
  b.i32(static_cast<int32_t>(l.objects.size()));
  b.zeros(8);
  b.i32(static_cast<int32_t>(l.walls.size()));
  b.zeros(20);
  b.i32(static_cast<int32_t>(l.triggers.size()));
  b.zeros(24);
  b.i32(0);
  b.zeros(4);
  b.i32(static_cast<int32_t>(l.makers.size()));
  b.zeros(4);
  if (f.first_gen) {
    b.bytes(l.name.data(), l.name.size());
    b.u8(0);
  } else {
    b.zeros(4);
    b.i32(static_cast<int32_t>(l.light_index.size()));
    b.zeros(8);
    b.i32(static_cast<int32_t>(l.deltas.size()));
    b.zeros(4);
    line(b, l.name);
  }
  b.i16(static_cast<int>(l.model_names.size()));
  for (const std::string& m : l.model_names) {
    if (m.empty() || m.size() > 12) die("model name must have 1 to 12 characters: " + m);
    b.name(m, 13);
  }
  b.put_i32_at(object_offset_at, static_cast<int32_t>(section_start + b.size()));
  for (const KObject& o : l.objects) object_record(b, o, f);
  for (const KWall& w : l.walls) {
    b.i32(w.seg);
    b.i32(w.side);
    b.fix(w.hit_points);
    b.i32(w.linked);
    b.u8(w.type);
    b.u8(w.flags);
    b.u8(w.state);
    b.i8(w.trigger);
    b.i8(w.anim);
    b.u8(w.keys);
    b.i8(w.controlling);
    b.i8(w.cloak);
  }
  for (const KTrigger& t : l.triggers) {
    if (f.first_gen) {
      b.u8(0);
      b.i16(first_gen_trigger_flags(t.type));
      b.fix(t.value);
      b.fix(t.time);
      b.u8(0);
      b.i16(static_cast<int>(t.links.size()));
      links(b, t.links);
      continue;
    }
    b.u8(t.type);
    b.u8(t.flags);
    b.i8(static_cast<int>(t.links.size()));
    b.u8(0);
    b.fix(t.value);
    b.fix(t.time);
    links(b, t.links);
  }
  b.i16(static_cast<int>(l.reactor_links.size()));
  links(b, l.reactor_links);
  for (const KMaker& m : l.makers) {
    if (f.first_gen) {
      if (m.types[1]) die("a first-generation robot maker makes robot types 0 to 31 only");
      b.i32(static_cast<int32_t>(m.types[0]));
      b.fix(m.hit_points);
      b.fix(m.interval);
      b.i16(m.seg);
      b.i16(m.station);
      continue;
    }
    b.i32(static_cast<int32_t>(m.types[0]));
    b.i32(static_cast<int32_t>(m.types[1]));
    b.fix(m.hit_points);
    b.fix(m.interval);
    b.i16(m.seg);
    b.i16(m.station);
  }
  if (f.first_gen) return;
  for (const KLightIndex& i : l.light_index) {
    b.i16(i.seg);
    b.u8(i.side);
    b.u8(checked(i.count, 1, 255, "delta-light count"));
    b.i16(checked(i.first, 0, 32767, "first delta light"));
  }
  for (const KDeltaLight& d : l.deltas) {
    b.i16(d.seg);
    b.u8(d.side);
    b.u8(0);
    for (int a : d.amount) b.u8(checked(a, 0, 255, "delta-light amount"));
  }
}

std::vector<uint8_t> level_file(const Level& l, const Format& f) {
  std::string problem = level_problem(l);
  if (!problem.empty()) die("level \"" + l.name + "\": " + problem);
  Bytes b;
  if (f.first_gen) {
    if (!l.flickers.empty()) die("a first-generation level has no flickering lights");
    b.bytes("LVLP", 4);
    b.i32(FIRST_GEN_LEVEL_VERSION);
    b.i32(0);
    b.i32(0);
    b.zeros(4);
    b.put_i32_at(8, static_cast<int32_t>(b.size()));
    mine_section(b, l, f);
    const size_t game_data = b.size();
    b.put_i32_at(12, static_cast<int32_t>(game_data));
    Bytes g;
    game_data_section(g, l, game_data, f);
    b.append(g);
    return b.b;
  }
  b.bytes("LVLP", 4);
  b.i32(LEVEL_VERSION);
  const size_t offsets_at = b.size();
  b.i32(0);
  b.i32(0);
  b.zeros(7);
  line(b, l.palette);
  b.i32(l.reactor_time);
  b.i32(l.reactor_strength);
  b.i32(static_cast<int32_t>(l.flickers.size()));
  for (const KFlicker& f : l.flickers) {
    b.i16(f.seg);
    b.i16(f.side);
    b.i32(static_cast<int32_t>(f.mask));
    b.fix(f.timer);
    b.fix(f.delay);
  }
  b.i32(l.secret_return_seg);
  vec(b, l.secret_return_orient[0]);
  vec(b, l.secret_return_orient[2]);
  vec(b, l.secret_return_orient[1]);

  b.put_i32_at(offsets_at, static_cast<int32_t>(b.size()));
  mine_section(b, l, f);
  const size_t game_data = b.size();
  b.put_i32_at(offsets_at + 4, static_cast<int32_t>(game_data));
  Bytes g;
  game_data_section(g, l, game_data, f);
  b.append(g);
  return b.b;
}

}  // namespace

std::vector<uint8_t> level_bytes(const Level& l) { return level_file(l, Format{}); }

std::vector<uint8_t> first_gen_level_bytes(const Level& l, const std::map<int, int>& textures) {
  return level_file(l, Format{true, &textures});
}

}  // namespace kit
