// The game-data file "karvane2.ham", version 3: "HAM!", the version, then
// the tables in the game's order (textures, sound maps, video clips, effect
// clips, wall animations, robots, joints, weapons, powerups, polygon models,
// gauges, object bitmaps, the ship, cockpits, first multiplayer bitmap,
// reactors, marker model) and the low-memory bitmap substitution table.
#include <cmath>
#include <map>

#include "gamedata_tables.h"
#include "kit.h"
#include "models.h"
#include "sounds.h"

namespace kit {
namespace {

// Length of the substitution table that closes the file. The table is written in full with no
// count in front, and bitmap numbers index it, so they must stay below this.
constexpr int MAX_BITMAP_FILES = 2620;
constexpr int GAUGE_COUNT = 72;

// Writes a clip record of constant size: there are always 30 frame slots, and those past count
// hold 0. The time per frame is play_time / count, so 10 frames over 0.5 give 0.05 each, and count
// must be at least 1. Effects begin with the same record.
void vclip(Bytes& o, const char* frames, int count, double play_time, int flags, int sound,
           double light) {
  if (count > 30) die("clip with more than 30 frames");
  o.fix(play_time);
  o.i32(count);
  o.fix(play_time / count);
  o.i32(flags);
  o.i16(sound);
  for (int i = 0; i < 30; i++)
    o.u16(i < count ? bitmap_ref(std::string(frames) + "#" + std::to_string(i)) : 0);
  o.fix(light);
}

// With v = 10 and step = 0.15 this writes 7, 8.5, 10, 11.5 and 13. A negative step makes the value
// fall as skill rises, which suits waiting and turning times.
void five(Bytes& o, double v, double step) {  // per skill level 0..4, level 2 = v
  for (int s = 0; s < 5; s++) o.fix(v * (1.0 + step * (s - 2)));
}

}  // namespace

// Appends one 480-byte record to o and this robot's poses to joints. m has to be the model that
// model_num stands for, because the guns, their submodels and the joint chains are all taken from
// it.
void robot_record(Bytes& o, const RobotDef& r, int model_num, const BuiltModel& m,
                  std::vector<KitJoint>& joints, int joint_base) {
  int guns = static_cast<int>(m.gun_points.size());
  if (guns > 8) die("robot with more than 8 guns");
  // o may already hold earlier records, so the size check at the end measures from here.
  size_t at = o.size();
  o.i32(model_num);
  for (int g = 0; g < 8; g++) {
    V3 p = g < guns ? m.gun_points[static_cast<size_t>(g)] : V3{0, 0, 0};
    o.vec(p.x, p.y, p.z);
  }
  for (int g = 0; g < 8; g++) o.u8(g < guns ? m.gun_submodels[static_cast<size_t>(g)] : 0);
  o.i16(r.exp1_clip);
  o.i16(r.exp1_sound);
  o.i16(r.exp2_clip);
  o.i16(r.exp2_sound);
  o.i8(r.weapon);
  o.i8(r.weapon2);
  o.i8(guns);
  o.i8(r.contains_id);
  o.i8(r.contains_count);
  o.i8(r.contains_prob);
  o.i8(r.contains_type);
  o.i8(r.kamikaze);
  o.i16(r.score);
  o.i8(r.badass);
  o.i8(r.drain);
  o.fix(0);  // reserved for the AI
  o.fix(r.strength);
  o.fix(r.mass);
  o.fix(r.drag);
  // A fov of 0.5 gives 0.7, 0.6, 0.5, 0.4 and 0.3. The step is absolute, unlike the proportional
  // steps of five().
  for (int s = 0; s < 5; s++) o.fix(r.fov - 0.1 * (s - 2));  // a cosine: wider at higher skill
  five(o, r.fire_wait, -0.15);
  five(o, r.fire_wait * 2, -0.15);
  five(o, r.turn_time, -0.1);
  five(o, r.max_speed, 0.1);
  five(o, r.circle, -0.1);
  for (int s = 0; s < 5; s++) o.u8(r.rapidfire + (s >= 3 ? 1 : 0));
  // A robot that doesn't evade (0) stays at 0 on every level, whereas rapidfire gains its extra
  // shot at levels 3 and 4 even from 0.
  for (int s = 0; s < 5; s++) o.u8(r.evade + (s >= 3 && r.evade > 0 ? 1 : 0));
  o.i8(r.cloak);
  o.i8(r.attack);
  o.u8(r.see_sound);
  o.u8(r.attack_sound);
  o.u8(r.claw_sound);
  o.u8(255);  // taunt sound: none
  o.i8(r.boss);
  o.i8(r.companion);
  o.i8(0);  // smart blobs on death
  o.i8(0);  // energy blobs when hit
  o.i8(r.thief);
  o.i8(r.pursuit);
  o.i8(r.lightcast);
  o.i8(r.death_roll);
  o.u8(0);  // flags
  o.zeros(3);
  o.u8(r.death_roll ? 31 : 0);
  o.u8(0);  // glow
  o.u8(r.behaviour);
  o.u8(r.aim);
  // Animation states: each gun group turns the submodels from its gun's up
  // to the body (ascending), the body group (index = gun count) keeps
  // still.
  static const int pitch[5] = {0, -0x400, -0x800, 0x200, 0x600};
  // Nine groups of five states are written whatever the gun count. The body group and the groups
  // after it own no submodels, so their entries are count 0, offset 0.
  for (int g = 0; g < 9; g++) {
    std::vector<int> owned;
    // Climbs from the gun's submodel through its parents and stops before submodel 0, the root.
    // Inserting at the front puts parents first: a gun on 3, whose parent is 1 under 0, gives {1,
    // 3}.
    if (g < guns)
      for (int sub = m.gun_submodels[static_cast<size_t>(g)]; sub > 0;
           sub = m.subs[static_cast<size_t>(sub)].parent)
        owned.insert(owned.begin(), sub);
    for (int s = 0; s < 5; s++) {
      o.i16(static_cast<int>(owned.size()));
      // The offset must be taken before this state's poses are pushed, since it names the first of
      // them. With joint_base 0 and two owned submodels, the first gun's states start at 0, 2, 4,
      // 6 and 8, and the next gun's at 10.
      o.i16(owned.empty() ? 0 : joint_base + static_cast<int>(joints.size()));
      for (int sub : owned) joints.push_back({sub, pitch[s], 0, 0});
    }
  }
  o.i32(0);
  // Stops the kit when a field is added, dropped or written with another width, as every later
  // record would then be read from the wrong place.
  if (o.size() - at != 480) die("robot record size");
}

void weapon_record(Bytes& o, const WeaponDef& w) {
  size_t at = o.size();
  // render decides how look is read: 1 as a bitmap name, 2 as a model name, 3 as a clip number in
  // text. The fields of the kinds not chosen keep -1, or 0 for the bitmap.
  int model = w.render == 2 ? model_number(w.look) : -1;
  int clip = w.render == 3 ? std::atoi(w.look) : -1;
  int blob = w.render == 1 ? bitmap_ref(w.look) : 0;
  int pic = 0, pic_hi = 0;
  if (w.picture_slot >= 0) {
    // Slot 3 becomes "wpri3" and slot 13 "wsec3"; the second picture has the same name with an "h"
    // added. A slot of -1 leaves both references 0.
    std::string n = (w.picture_slot < 10 ? "wpri" : "wsec") + std::to_string(w.picture_slot % 10);
    pic = bitmap_ref(n);
    pic_hi = bitmap_ref(n + "h");
  }
  o.i8(w.render);
  o.u8(w.persistent);
  o.i16(model);
  o.i16(-1);  // inner model
  o.i8(w.flash_clip);
  o.i8(w.hit_object_clip);
  o.i16(w.fire_sound);
  o.i8(w.hit_wall_clip);
  o.u8(w.shots);
  o.i16(w.hit_object_sound);
  o.i8(w.ammo);
  o.i8(clip);
  o.i16(w.hit_wall_sound);
  o.u8(w.destructible);
  o.u8(w.matter);
  o.u8(w.bounce);
  o.u8(w.homing);
  o.u8(w.shots > 1 ? 112 : 128);  // speed variance
  o.u8(w.flags);
  o.u8(w.blast_radius > 0 ? 4 : 0);         // flash strength
  o.u8(w.render == 2 && w.homing ? 8 : 0);  // trail size
  o.i8(w.child);
  o.fix(w.energy);
  o.fix(w.reload);
  o.fix(1.0);  // multiplayer damage scale
  o.u16(blob);
  o.fix(w.size);
  o.fix(w.flash_clip >= 0 ? 1.5 : 0);     // muzzle flash size
  o.fix(w.blast_radius > 0 ? 4.0 : 1.0);  // hit explosion size
  // Damage changes by 15% of the table value per skill level and speed by 5%: a strength of 20
  // becomes 14, 17, 20, 23 and 26.
  five(o, w.strength, 0.15);
  five(o, w.speed, 0.05);
  o.fix(w.mass);
  o.fix(w.drag);
  o.fix(w.thrust);
  o.fix(w.render == 2 ? 10.0 : 1.0);  // length to width
  o.fix(w.light);
  o.fix(w.lifetime);
  o.fix(w.blast_radius);
  o.u16(pic);
  o.u16(pic_hi);
  if (o.size() - at != 125) die("weapon record size");
}

// Lists each bitmap once, in order of first use, but gives every model texture its own pointer.
// Models with textures {x, y} and {y, z} give bitmaps x, y, z, pointers 0, 1, 1, 2 and first
// textures 0, 2. A model's textures are thus a consecutive run of pointers.
ObjectBitmapTables object_bitmap_tables() {
  ObjectBitmapTables t;
  for (const BuiltModel& m : models()) {
    t.first_texture.push_back(static_cast<int>(t.ptrs.size()));
    for (const std::string& tex : m.textures) {
      size_t k = 0;
      while (k < t.bitmaps.size() && t.bitmaps[k] != tex) k++;
      if (k == t.bitmaps.size()) t.bitmaps.push_back(tex);
      t.ptrs.push_back(static_cast<int>(k));
    }
  }
  return t;
}

// Builds the whole file in memory and writes it to disk only at the end, returning the result of
// that write. The tables carry no tags, only counts where their size varies, so their order and
// field widths are the format itself.
bool write_game_data(const std::string& dir) {
  const auto& mods = models();
  Bytes o;
  o.bytes("HAM!", 4);
  o.i32(3);

  // 1. Textures.
  o.i32(static_cast<int32_t>(Textures.size()));
  // All bitmap references come first and the property records follow in a second pass; both run in
  // table order, so one index serves both.
  for (const TextureDef& t : Textures) o.u16(bitmap_ref(t.bitmap));
  for (const TextureDef& t : Textures) {
    o.u8(t.flags);
    o.zeros(3);
    o.fix(t.light);
    o.fix(t.damage);
    o.i16(t.effect);
    o.i16(t.destroyed);
    o.i16(t.slide_u);
    o.i16(t.slide_v);
  }

  // 2. Sound maps.
  uint8_t map[254], alt[254];
  sound_maps(map, alt);
  o.i32(254);
  o.bytes(map, 254);
  o.bytes(alt, 254);

  // 3. Video clips.
  o.i32(static_cast<int32_t>(Clips.size()));
  for (const ClipDef& c : Clips)
    vclip(o, c.frames, c.count, c.play_time, c.flags, c.sound, c.light);

  // 4. Effect clips.
  o.i32(static_cast<int32_t>(Effects.size()));
  for (const EffectDef& e : Effects) {
    // An effect's embedded clip has no flags, sound or light of its own; the effect's sound is
    // written near the end of its record.
    vclip(o, e.frames, e.count, e.play_time, 0, -1, 0);
    o.fix(0);  // time left
    o.i32(0);  // current frame
    o.i16(e.texture);
    o.i16(e.object_bitmap);
    o.i32(e.flags);
    o.i32(e.critical);
    // This is an index into the texture table above, not a bitmap number; -1 stands for no
    // destroyed look.
    o.i32(e.destroyed_bitmap ? texture_number(e.destroyed_bitmap) : -1);
    o.i32(e.destroyed_clip);
    o.i32(e.destroyed_effect);
    o.fix(e.destroyed_size);
    o.i32(e.sound);
    o.i32(-1);  // segment
    o.i32(-1);  // side
  }

  // 5. Wall animations.
  o.i32(static_cast<int32_t>(Doors.size()));
  for (const DoorDef& d : Doors) {
    std::vector<int> frames = wall_anim_frames(d);
    o.fix(d.play_time);
    o.i16(static_cast<int>(frames.size()));
    for (int i = 0; i < 50; i++)
      o.i16(i < static_cast<int>(frames.size()) ? frames[static_cast<size_t>(i)] : 0);
    o.i16(d.open_sound);
    o.i16(d.close_sound);
    o.i16(d.flags);
    o.name(d.file, 13);
    o.u8(0);
  }

  // 6. Robots, with their joint poses (7) collected on the way.
  std::vector<KitJoint> joints;
  o.i32(static_cast<int32_t>(Robots.size()));
  // All robots share one joints vector, so each robot's offsets continue where the last one's
  // ended. The base is 0 because these poses open the joint table, which can be written only after
  // this loop.
  for (const RobotDef& r : Robots)
    robot_record(o, r, model_number(r.model), mods[static_cast<size_t>(model_number(r.model))],
                 joints, 0);
  o.i32(static_cast<int32_t>(joints.size()));
  for (const KitJoint& j : joints) {
    o.i16(j.sub);
    o.i16(j.p);
    o.i16(j.b);
    o.i16(j.h);
  }

  // 8. Weapons.
  o.i32(static_cast<int32_t>(Weapons.size()));
  for (size_t i = 0; i < Weapons.size(); i++) {
    // The record doesn't store the id, so a weapon is known only by its position, which must equal
    // its id.
    if (Weapons[i].id != static_cast<int>(i)) die("weapon table out of order");
    weapon_record(o, Weapons[i]);
  }

  // 9. Powerups.
  o.i32(static_cast<int32_t>(Powerups.size()));
  for (const PowerupDef& p : Powerups) {
    o.i32(p.clip);
    o.i32(p.sound);
    o.fix(p.size);
    o.fix(p.light);
  }

  // 10. Polygon models, their byte code, dying and dead models. Model
  // textures go to the object bitmap tables (12).
  const ObjectBitmapTables tables = object_bitmap_tables();
  const std::vector<std::string>& object_bitmaps = tables.bitmaps;
  const std::vector<int>& object_ptrs = tables.ptrs;
  const std::vector<int>& first_texture = tables.first_texture;
  o.i32(static_cast<int32_t>(mods.size()));
  for (size_t i = 0; i < mods.size(); i++) {
    // The header is copied because the model's first pointer number is known only once the
    // textures of all models are gathered; it is patched in at byte 731.
    Bytes h = mods[i].header;
    h.put_i16_at(731, first_texture[i]);
    o.append(h);
  }
  for (const BuiltModel& m : mods) o.append(m.code);
  // A row whose wanted entry is null doesn't end the search; without a usable row the result is
  // -1.
  auto fate = [](const std::string& name, bool dead) {
    for (const ModelFateDef& f : Model_fates) {
      const char* to = dead ? f.dead : f.dying;
      if (name == f.model && to) return model_number(to);
    }
    return -1;
  };
  for (const BuiltModel& m : mods) o.i32(fate(m.name, false));  // dying models
  for (const BuiltModel& m : mods) o.i32(fate(m.name, true));   // dead models

  // 11. Gauges.
  o.i32(GAUGE_COUNT);
  char name[16];
  for (int g = 0; g < GAUGE_COUNT; g++) {
    std::snprintf(name, sizeof name, "gau%02d", g);
    o.u16(bitmap_ref(name));
  }
  for (int g = 0; g < GAUGE_COUNT; g++) {
    std::snprintf(name, sizeof name, "gau%02dh", g);
    o.u16(bitmap_ref(name));
  }

  // 12. Object bitmaps.
  o.i32(static_cast<int32_t>(object_ptrs.size()));
  // One count covers both tables, so the bitmap list is padded with 0 to the pointer count. It
  // can't be longer, as each new bitmap also adds a pointer: 4 pointers to 3 bitmaps leave one
  // padded entry.
  for (size_t i = 0; i < object_ptrs.size(); i++)
    o.u16(i < object_bitmaps.size() ? bitmap_ref(object_bitmaps[i]) : 0);
  for (int p : object_ptrs) o.i16(p);

  // 13. The player's ship.
  {
    const BuiltModel& m = mods[static_cast<size_t>(model_number("ship"))];
    o.i32(model_number("ship"));
    o.i32(4);        // explosion clip
    o.fix(4.0);      // mass
    o.fix(0.033);    // drag
    o.fix(7.8);      // maximum thrust
    o.fix(7.8 / 2);  // reverse thrust
    o.fix(0.2);      // brakes
    o.fix(0.5);      // wiggle
    o.fix(0.14);     // maximum rotational thrust
    // All eight gun points are read without regard to a count, so the ship model must have at
    // least eight.
    for (int g = 0; g < 8; g++)
      o.vec(m.gun_points[static_cast<size_t>(g)].x, m.gun_points[static_cast<size_t>(g)].y,
            m.gun_points[static_cast<size_t>(g)].z);
  }

  // 14. Cockpits: low resolution, then high.
  static const char* cockpits[] = {"cockpit",  "rearview", "status",
                                   "cockpith", "rearvieh", "statush"};
  o.i32(6);
  for (const char* c : cockpits) o.u16(bitmap_ref(c));

  // 15. First multiplayer bitmap (kept, never read).
  o.i32(0);

  // 16. Reactors.
  {
    const BuiltModel& m = mods[static_cast<size_t>(model_number("reactor"))];
    int guns = static_cast<int>(m.gun_points.size());
    o.i32(1);
    o.i32(model_number("reactor"));
    o.i32(guns);
    for (int g = 0; g < 8; g++) {
      V3 p = g < guns ? m.gun_points[static_cast<size_t>(g)] : V3{0, 0, 0};
      o.vec(p.x, p.y, p.z);
    }
    // Each gun's direction is its position scaled to length 1: (3, 0, 4) becomes (0.6, 0, 0.8).
    // Unused slots take (0, 0, 1) here instead of zeros, because a zero vector would divide by 0.
    for (int g = 0; g < 8; g++) {
      V3 p = g < guns ? m.gun_points[static_cast<size_t>(g)] : V3{0, 0, 1};
      double l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      o.vec(p.x / l, p.y / l, p.z / l);
    }
  }

  // 17. The marker model.
  o.i32(model_number("marker"));

  // The low-memory substitution table.
  std::vector<int> subst(MAX_BITMAP_FILES);
  // Every bitmap first stands for itself, so only the listed ones change: if number 12 is replaced
  // by 5, entry 12 holds 5.
  for (int i = 0; i < MAX_BITMAP_FILES; i++) subst[static_cast<size_t>(i)] = i;
  for (auto [from, to] : Substitutes) subst[static_cast<size_t>(bitmap_ref(from))] = bitmap_ref(to);
  for (int s : subst) o.u16(s);

  return write_file(dir, "karvane2.ham", o.b);
}

}  // namespace kit
