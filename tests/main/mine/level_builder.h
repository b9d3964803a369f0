// The tests' own writer of level files, from the file layouts: a header, a
// mine section (compact layout or the first game's shareware layout) from a
// test mine, and a game-data section, for every level and game-data version
// the reader knows.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "main/game/flicker.h"
#include "main/mine/lighting.h"
#include "main/mine/object.h"
#include "main/mine/station.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "mine_builder.h"

namespace levelbuild {

// A growing little-endian buffer: multi-byte values go in lowest byte first whatever the host's
// byte order. Values are appended in call order, and put32 goes back to fill in an offset that was
// not known when its place was written.
struct Bytes {
  std::vector<uint8_t> b;
  // Keeps the low 8 bits, so a field holding -1 is written as 0xff. The wall and object writers
  // rely on this for their "none" values.
  void u8(int v) { b.push_back(static_cast<uint8_t>(v)); }
  // Takes signed and unsigned 16-bit values alike and drops higher bits without notice: -200 is
  // written as 38 ff.
  void i16(int v) {
    u8(v & 0xff);
    u8((v >> 8) & 0xff);
  }
  // The 64-bit parameter lets a signed value and an unsigned mask such as 0xf0f0f0f0 both arrive
  // unchanged; the low 32 bits are written.
  void i32(int64_t v) {
    for (int i = 0; i < 4; i++) u8(static_cast<int>((static_cast<uint64_t>(v) >> (8 * i)) & 0xff));
  }
  void vec(const vector& v) {
    i32(v.x);
    i32(v.y);
    i32(v.z);
  }
  void text(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
  void zeros(size_t n) { b.insert(b.end(), n, 0); }
  size_t size() const { return b.size(); }
  // Overwrites four bytes that must already exist, since the index is not checked and the buffer
  // does not grow. Callers first reserve the place with i32(0).
  void put32(size_t at, int64_t v) {
    for (int i = 0; i < 4; i++)
      b[at + static_cast<size_t>(i)] =
          static_cast<uint8_t>((static_cast<uint64_t>(v) >> (8 * i)) & 0xff);
  }
};

// Holds a trigger in both its newer and older forms. write_game_data picks one by game-data
// version and does not convert between them, so a test that covers several versions must set both.
struct Trigger {
  trigger t{};
  int flags_word = 0;  // the type of versions 30 and before, as their flags word
};

// Describes a level apart from its mine geometry. List counts in the file are taken from the
// vectors' sizes, so they agree with the records unless model_count_word overrides one.
struct Level {
  int version = 8;
  int game_version = 32;
  bool shareware = false;  // the ".skl" layout
  std::string palette = "groupa.256";
  int reactor_time = 45;
  int reactor_strength = 300;
  std::vector<flickering_light> flickers;
  int secret_segment = 0;
  matrix secret_orient = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
  std::string name = "Test level";
  std::vector<std::string> model_names;
  int model_count_word = -1;  // when not -1, written in place of the count (and no names)
  std::vector<object> objects;
  std::vector<wall> walls;
  std::vector<Trigger> triggers;
  reactor_trigger_list reactor{};
  std::vector<robot_maker> makers;
  std::vector<dl_index> dl_indices;
  std::vector<delta_light> delta_lights;
};

// Writes a common part, then up to three blocks chosen by the movement, control and render types,
// in that order. The record has no length field, so its size follows from those type bytes and
// from g, the game-data version.
inline void write_object(Bytes& o, const object& obj, int g) {
  o.u8(obj.type);
  o.u8(obj.id);
  o.u8(obj.control_type);
  o.u8(obj.movement_type);
  o.u8(obj.render_type);
  o.u8(obj.flags);
  o.i16(obj.segnum);
  o.vec(obj.pos);
  o.vec(obj.orient.right);
  o.vec(obj.orient.up);
  o.vec(obj.orient.forward);
  o.i32(obj.size);
  o.i32(obj.shields);
  o.vec(obj.last_pos);
  o.u8(obj.contains_type);
  o.u8(obj.contains_id);
  o.u8(obj.contains_count);
  if (obj.movement_type == MOVEMENT_TYPE_PHYSICS) {
    const movement_physics& p = obj.mtype.phys_info;
    o.vec(p.velocity);
    o.vec(p.thrust);
    o.i32(p.mass);
    o.i32(p.drag);
    o.i32(p.brakes);
    o.vec(p.rotvel);
    o.vec(p.rotthrust);
    o.i16(p.turnroll);
    o.i16(p.flags);
  } else if (obj.movement_type == MOVEMENT_TYPE_SPIN) {
    o.vec(obj.mtype.spin_rate.spin_rate);
  }
  switch (obj.control_type) {
    case CONTROL_TYPE_AI: {
      const object_ai_control& ai = obj.ctype.ai_info;
      o.u8(ai.behavior);
      for (int8_t f : ai.flags) o.u8(f);
      o.i16(ai.hide_segment);
      o.i16(ai.path_start);
      o.i16(ai.path_length);
      o.i16(ai.path_index);
      // Up to version 25 the AI block is four bytes longer. These two words are not taken from the
      // object; without them everything after would sit four bytes too early.
      if (g <= 25) {
        o.i16(0x1234);
        o.i16(0x5678);
      }
      break;
    }
    case CONTROL_TYPE_EXPLOSION:
      o.i32(obj.ctype.expl_info.spawn_time);
      o.i32(obj.ctype.expl_info.delete_time);
      o.i16(obj.ctype.expl_info.delete_objnum);
      break;
    case CONTROL_TYPE_WEAPON:
      o.i16(obj.ctype.laser_info.parent_type);
      o.i16(obj.ctype.laser_info.parent_num);
      o.i32(obj.ctype.laser_info.parent_signature);
      break;
    case CONTROL_TYPE_POWERUP:
      // Before version 25 the count is not stored at all, so a powerup's count is lost there.
      // Version 25 itself has both this field and the two extra AI words.
      if (g >= 25) o.i32(obj.ctype.powerup_info.count);
      break;
    case CONTROL_TYPE_LIGHT: o.i32(obj.ctype.light_info.intensity); break;
    default: break;
  }
  switch (obj.render_type) {
    case RENDER_TYPE_MODEL:
    case RENDER_TYPE_MORPH:
      o.i32(obj.rtype.pobj_info.model_num);
      // Every entry of the angle array is written, whether the model uses it or not, which keeps
      // the block's length constant.
      for (const angles& a : obj.rtype.pobj_info.anim_angles) {
        o.i16(a.pitch);
        o.i16(a.bank);
        o.i16(a.heading);
      }
      o.i32(obj.rtype.pobj_info.subobj_flags);
      o.i32(obj.rtype.pobj_info.tmap_override);
      break;
    case RENDER_TYPE_FIREBALL:
    case RENDER_TYPE_HOSTAGE:
    case RENDER_TYPE_POWERUP:
    case RENDER_TYPE_WEAPON_CLIP:
      o.i32(obj.rtype.vclip_info.clip_num);
      o.i32(obj.rtype.vclip_info.frametime);
      o.u8(obj.rtype.vclip_info.framenum);
      break;
    default: break;
  }
}

// Writes the counts, the vertices, one variable-length block per segment and, above version 5, a
// table of segment extras. The level version decides the order and presence of fields, while
// lv.shareware decides their widths and whether masks are written.
inline void write_mine(Bytes& o, const minebuild::Mine& m, const Level& lv) {
  const int v = lv.version;
  const bool compact = !lv.shareware;
  o.u8(0);
  if (compact) {
    o.i16(static_cast<int>(m.verts.size()));
    o.i16(static_cast<int>(m.segs.size()));
  } else {
    o.i32(static_cast<int>(m.verts.size()));
    o.i32(static_cast<int>(m.segs.size()));
  }
  for (const vector& p : m.verts) o.vec(p);
  for (const minebuild::Seg& s : m.segs) {
    // Special data has three fates: inside the segment block for version 5 and for 1 and below, in
    // the closing table above 5, and not written at all for versions 2 to 4.
    const bool special_in_block = v == 5 || v <= 1;
    // Bits 0 to 5 mark the sides that have a child and bit 6 marks special data. A segment with
    // children on sides 4 and 5 gets 0x30, or 0x70 if special data is present too.
    int mask = 0;
    for (int k = 0; k < 6; k++)
      if (s.children[static_cast<size_t>(k)] != -1) mask |= 1 << k;
    if (special_in_block && s.extra.special != 0) mask |= 0x40;
    // The shareware layout has no mask byte, so every field must be present. With all bits set,
    // missing children are written as -1 instead of being left out.
    if (!compact) mask = 0x7f;
    if (compact) o.u8(mask);
    auto children = [&] {
      for (int k = 0; k < 6; k++)
        if (mask & (1 << k)) o.i16(s.children[static_cast<size_t>(k)]);
    };
    auto vertex_numbers = [&] {
      for (int16_t n : s.v) o.i16(n);
    };
    auto special = [&] {
      if (mask & 0x40) {
        o.u8(s.extra.special);
        o.u8(s.extra.maker);
        o.i16(s.extra.station);
      }
    };
    // Version 5 has the reverse order of the other versions: special, vertices, children. The
    // lambdas keep each field group the same and only the order of calls changes.
    if (v == 5) {
      special();
      vertex_numbers();
      children();
    } else {
      children();
      vertex_numbers();
      if (v <= 1) special();
    }
    // Light is cut to 16 bits by dropping its low four: 0x5555 is stored as 0x555 and can come
    // back only as 0x5550. Later versions store all 32 bits in the closing table.
    if (v <= 5) o.i16(s.extra.static_light >> 4);
    // One bit per side with a wall. In the compact layout a wall on side 5 alone gives 0x20
    // followed by a single wall number; the shareware layout writes six bytes, with 255 for no
    // wall.
    int wall_mask = 0;
    for (int k = 0; k < 6; k++)
      if (s.sides[static_cast<size_t>(k)].wall != -1) wall_mask |= 1 << k;
    if (compact) {
      o.u8(wall_mask);
      for (int k = 0; k < 6; k++)
        if (wall_mask & (1 << k)) o.u8(s.sides[static_cast<size_t>(k)].wall);
    } else {
      for (int k = 0; k < 6; k++)
        o.u8(s.sides[static_cast<size_t>(k)].wall == -1 ? 255
                                                        : s.sides[static_cast<size_t>(k)].wall);
    }
    for (int k = 0; k < 6; k++) {
      const minebuild::SideData& d = s.sides[static_cast<size_t>(k)];
      // An open passage, with a child but no wall, has no surface record. Nothing marks the gap:
      // it follows from the children and wall numbers written earlier. A door side has both, so it
      // is written.
      if (s.children[static_cast<size_t>(k)] != -1 && d.wall == -1) continue;
      if (compact) {
        // The top bit says that an overlay word follows, so the texture number must stay below
        // 0x8000. Texture 10 with overlay 0x400c gives 0x800a, 0x400c; without an overlay it gives
        // 0x000a alone.
        o.i16(d.texture | (d.overlay ? 0x8000 : 0));
        if (d.overlay) o.i16(d.overlay);
      } else {
        o.i16(d.texture);
        o.i16(d.overlay);
      }
      for (const uvl& c : d.corners) {
        // Scaling down to 16 bits loses the remainder: only u and v in multiples of 32 and even l
        // values survive unchanged.
        o.i16(c.u / 32);
        o.i16(c.v / 32);
        o.i16(c.l / 2);
      }
    }
  }
  // This table starts after the last segment block, with eight bytes per segment. The station
  // number takes one byte here but two inside the older blocks, and ambient is stored only here.
  if (v > 5)
    for (const minebuild::Seg& s : m.segs) {
      o.u8(s.extra.special);
      o.u8(s.extra.maker);
      o.u8(s.extra.station);
      o.u8(s.extra.ambient);
      o.i32(s.extra.static_light);
    }
}

// Writes a header of counts, the level name and model names, then the records in fixed order. The
// zero runs hold each count at its place, so changing one run's length moves all later counts.
inline void write_game_data(Bytes& o, const Level& lv) {
  const int g = lv.game_version;
  o.i16(0x6705);
  o.i16(g);
  o.zeros(31);
  size_t object_offset_at = o.size();
  o.i32(0);
  o.i32(static_cast<int>(lv.objects.size()));
  o.zeros(8);
  o.i32(static_cast<int>(lv.walls.size()));
  o.zeros(20);
  o.i32(static_cast<int>(lv.triggers.size()));
  o.zeros(24);
  o.i32(42);
  o.zeros(4);
  o.i32(static_cast<int>(lv.makers.size()));
  o.zeros(4);
  // From version 29 the header is 24 bytes longer, to hold the counts of the two dynamic-light
  // lists.
  if (g >= 29) {
    o.zeros(4);
    o.i32(static_cast<int>(lv.dl_indices.size()));
    o.zeros(8);
    o.i32(static_cast<int>(lv.delta_lights.size()));
    o.zeros(4);
  }
  // The name ends with a newline from version 31 and with a zero byte before that, so it must not
  // contain its own terminator.
  if (g >= 31) {
    o.text(lv.name + "\n");
  } else {
    o.text(lv.name);
    o.u8(0);
  }
  if (lv.model_count_word != -1) {
    o.i16(lv.model_count_word);
  } else {
    o.i16(static_cast<int>(lv.model_names.size()));
    for (const std::string& n : lv.model_names) {
      // Each name takes exactly 13 bytes, cut or padded with zeros: "MODEL3.POF" gets three zeros,
      // while a name of 13 or more characters has no terminator.
      std::string f = n.substr(0, 13);
      f.resize(13, '\0');
      o.text(f);
    }
  }
  // The offset counts from the start of the whole buffer, mine included. It can be filled in only
  // now because the names before it vary in length.
  o.put32(object_offset_at, static_cast<int64_t>(o.size()));
  for (const object& obj : lv.objects) write_object(o, obj, g);
  for (const wall& w : lv.walls) {
    o.i32(w.segnum);
    o.i32(w.sidenum);
    o.i32(w.hit_points);
    o.i32(w.linked_wall);
    o.u8(w.type);
    o.u8(w.flags);
    o.u8(w.state);
    o.u8(w.trigger);
    o.u8(w.clip_num);
    o.u8(w.keys);
    o.u8(w.controlling_trigger);
    o.u8(w.cloak_value);
  }
  for (const Trigger& tr : lv.triggers) {
    const trigger& t = tr.t;
    if (g >= 31) {
      o.u8(t.type);
      o.u8(t.flags);
      o.u8(t.num_links);
      o.u8(0);
      o.i32(t.value);
      o.i32(t.time);
    } else if (g == 30) {
      o.i16(tr.flags_word);
      o.u8(t.num_links);
      o.u8(0);
      o.i32(t.value);
      o.i32(t.time);
    } else {
      o.u8(0x77);
      o.i16(tr.flags_word);
      o.i32(t.value);
      o.i32(t.time);
      o.u8(0x77);
      // The link count is in the low byte only; the high byte is filler. One link gives 0x3301,
      // written as 01 33.
      o.i16(t.num_links | 0x3300);
    }
    // All link slots are written whatever num_links says, segments first and then sides, so the
    // record length does not depend on the count.
    for (int16_t s : t.seg) o.i16(s);
    for (int16_t s : t.side) o.i16(s);
  }
  o.i16(lv.reactor.num_links);
  for (int16_t s : lv.reactor.seg) o.i16(s);
  for (int16_t s : lv.reactor.side) o.i16(s);
  for (const robot_maker& m : lv.makers) {
    o.i32(m.robot_flags[0]);
    // Before version 27 a maker has one robot word, and the second is dropped.
    if (g >= 27) o.i32(m.robot_flags[1]);
    o.i32(m.hit_points);
    o.i32(m.interval);
    o.i16(m.segnum);
    o.i16(m.fuelcen_num);
  }
  for (const dl_index& d : lv.dl_indices) {
    o.i16(d.segnum);
    o.u8(d.sidenum);
    o.u8(d.count);
    o.i16(d.index);
  }
  for (const delta_light& d : lv.delta_lights) {
    o.i16(d.segnum);
    o.u8(d.sidenum);
    o.u8(d.dummy);
    for (uint8_t l : d.vert_light) o.u8(l);
  }
}

// The whole file.
inline std::vector<uint8_t> level_bytes(const minebuild::Mine& m, const Level& lv) {
  Bytes o;
  const int v = lv.version;
  o.text("LVLP");
  o.i32(v);
  // Remembers where the two section offsets go: the mine's here and the game data's four bytes
  // later. Both are filled in just before their section is written.
  size_t offsets_at = o.size();
  o.i32(0);
  o.i32(0);
  // Versions 8 and up have seven extra bytes, versions below 5 have four, and versions 5 to 7 have
  // none.
  if (v >= 8) o.zeros(7);
  if (v < 5) o.zeros(4);
  if (v >= 2) o.text(lv.palette + "\n");
  if (v >= 3) o.i32(lv.reactor_time);
  if (v >= 4) o.i32(lv.reactor_strength);
  if (v >= 7) {
    o.i32(static_cast<int>(lv.flickers.size()));
    for (const flickering_light& f : lv.flickers) {
      o.i16(f.segnum);
      o.i16(f.sidenum);
      o.i32(f.mask);
      o.i32(f.timer);
      o.i32(f.delay);
    }
  }
  if (v >= 6) {
    o.i32(lv.secret_segment);
    o.vec(lv.secret_orient.right);
    o.vec(lv.secret_orient.forward);
    o.vec(lv.secret_orient.up);
  }
  o.put32(offsets_at, static_cast<int64_t>(o.size()));
  write_mine(o, m, lv);
  o.put32(offsets_at + 4, static_cast<int64_t>(o.size()));
  write_game_data(o, lv);
  return o.b;
}

// A placed object of the type with the record's usual parts.
inline object placed(uint8_t type, uint8_t id, int segnum, const vector& pos) {
  object o{};
  o.type = type;
  o.id = id;
  o.segnum = static_cast<int16_t>(segnum);
  o.pos = o.last_pos = pos;
  o.orient = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
  o.size = i2f(3);
  o.shields = i2f(20);
  o.contains_type = -1;
  switch (type) {
    case OBJECT_TYPE_PLAYER:
      o.control_type = CONTROL_TYPE_FLYING;
      o.movement_type = MOVEMENT_TYPE_PHYSICS;
      o.render_type = RENDER_TYPE_MODEL;
      break;
    case OBJECT_TYPE_ROBOT:
      o.control_type = CONTROL_TYPE_AI;
      o.movement_type = MOVEMENT_TYPE_PHYSICS;
      o.render_type = RENDER_TYPE_MODEL;
      o.ctype.ai_info.behavior = 0x80;
      o.ctype.ai_info.hide_segment = static_cast<int16_t>(segnum);
      o.ctype.ai_info.path_start = -1;
      break;
    case OBJECT_TYPE_POWERUP:
    case OBJECT_TYPE_HOSTAGE:
      o.control_type = CONTROL_TYPE_POWERUP;
      // Hostages share the powerup control type, so their record also carries a count from version
      // 25 on.
      o.render_type = type == OBJECT_TYPE_POWERUP ? RENDER_TYPE_POWERUP : RENDER_TYPE_HOSTAGE;
      o.ctype.powerup_info.count = 1;
      break;
    case OBJECT_TYPE_REACTOR:
      o.control_type = CONTROL_TYPE_REACTOR;
      o.render_type = RENDER_TYPE_MODEL;
      break;
    // Other types keep zero for control, movement and render; the caller sets what the record
    // needs.
    default: break;
  }
  return o;
}

// Gives a wall with no link, trigger, clip or controlling trigger, each marked -1. Its flags,
// state and cloak value are zero.
inline wall make_wall(int segnum, int sidenum, uint8_t type) {
  wall w{};
  w.segnum = segnum;
  w.sidenum = sidenum;
  w.hit_points = i2f(100);
  w.linked_wall = -1;
  w.type = type;
  w.trigger = -1;
  w.clip_num = -1;
  w.keys = WALL_KEY_NONE;
  w.controlling_trigger = -1;
  return w;
}

}  // namespace levelbuild
