/*
 * Rebuilds game state from the bytes of a recorded demo: the header once, then events, each a code
 * byte followed by its fields. The frame reader empties the object lists, then takes events until
 * one starts the next frame or ends playback. Handlers read their fields first and test the shared
 * error flag before they act, so a failed read changes nothing but the flag. Demo_vcr_state
 * decides whether an event is applied, undone or merely read past. The header must be read first,
 * because it sets the clocks, the mission and the pending flag that the first level event needs.
 */
#include "main/menus/demoread.h"

#include <array>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "main/ai/ai.h"
#include "main/ai/boss.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/text.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/menus/demo.h"
#include "main/menus/demoplay.h"
#include "main/menus/menu.h"
#include "main/mine/segment.h"
#include "main/mine/soundobj.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/render/cockpit.h"
#include "main/render/gauges.h"
#include "main/render/hud.h"
#include "main/weapons/hostage.h"
#include "main/weapons/reactor.h"
#include "main/weapons/select.h"
#include "main/weapons/wallhit.h"
#include "platform/digi.h"
#include "support/console.h"

std::vector<uint8_t> Demo_in_bytes;
byte_reader Demo_in = byte_reader_over(nullptr, 0);
int Demo_file_length;
// 0 while the demo reads well, 255 after a failed read or an impossible value. The code here sets
// it but does not clear it, so one failure keeps ok() false.
int Demo_read_error;
int Demo_frame_number;
fix Demo_frame_time;
fix Demo_recorded_time;
int Demo_at_end;
// Bit n stands for player n. show_cloaked and show_uncloaked change it together with that player's
// cloak_time, and the two must stay in step.
int Demo_cloaked_players;
// 1 from a good header until a level event has loaded its level. While it is set, the level event
// carries a wall table that must be read with it.
int Demo_read_walls_pending;
// The cockpit mode in use when the letterbox came on, put back when it goes off.
int Demo_letterbox_saved_mode;
int Demo_rear_view_saved_mode;
// Keeps repeated countdown events from opening the reactor's doors again; loading a level clears
// it.
int Demo_reactor_doors_done;
fix Demo_pace_time;

namespace {

constexpr int COCKPIT_MODES = 5;
// The length of a text is one byte, so 255 is the longest and a buffer of this size holds it.
constexpr int TEXT_SIZE = 256;
// As the old value of an energy, shield or afterburner event it means that none was recorded;
// going backward then leaves the field as it is.
constexpr uint8_t NO_OLD_VALUE = 255;

// The object table record read last in this frame, the candidate parent for an attached explosion.
// Null at the start of a frame and after a full record read outside the table.
const object* Demo_last_read_object;

// A failed read still returns a value, so callers must test ok() before they use it as an index or
// store it.
uint8_t rd_u8() {
  const uint8_t v = byte_read_u8(&Demo_in);
  if (!byte_reader_ok(&Demo_in)) Demo_read_error = 255;
  return v;
}
int8_t rd_s8() { return static_cast<int8_t>(rd_u8()); }
int16_t rd_s16() {
  const int16_t v = byte_read_s16(&Demo_in);
  if (!byte_reader_ok(&Demo_in)) Demo_read_error = 255;
  return v;
}
int32_t rd_s32() {
  const int32_t v = byte_read_s32(&Demo_in);
  if (!byte_reader_ok(&Demo_in)) Demo_read_error = 255;
  return v;
}
void rd_vector(vector* v) {
  v->x = rd_s32();
  v->y = rd_s32();
  v->z = rd_s32();
}
void rd_angles(angles* a) {
  a->pitch = rd_s16();
  a->bank = rd_s16();
  a->heading = rd_s16();
}
// A text of at most 255 bytes with its terminator, always terminated.
void rd_text(char out[TEXT_SIZE]) {
  // The length counts the terminator: "ship" is stored with n = 5 and out[4] is set to 0, whatever
  // byte was read there. An empty text with n = 0 gets its terminator at out[0].
  const int n = rd_u8();
  byte_read_bytes(&Demo_in, out, static_cast<size_t>(n));
  if (!byte_reader_ok(&Demo_in)) Demo_read_error = 255;
  out[n > 0 ? n - 1 : 0] = 0;
}
void corrupt() { Demo_read_error = 255; }

// A paused demo is neither forward nor backward, so handlers that test these two leave the state
// alone while paused.
bool forward() {
  return Demo_vcr_state == DEMO_VCR_PLAY || Demo_vcr_state == DEMO_VCR_FAST_FORWARD ||
         Demo_vcr_state == DEMO_VCR_STEP_FORWARD;
}
bool backward() {
  return Demo_vcr_state == DEMO_VCR_REWIND || Demo_vcr_state == DEMO_VCR_STEP_BACK;
}
bool paused() { return Demo_vcr_state == DEMO_VCR_PAUSE; }
bool ok() { return Demo_read_error == 0; }

player& local_player() { return Player_records[Player_num]; }

bool segment_valid(int s) { return s >= 0 && s <= Highest_segment_index; }
bool side_valid(int s) { return s >= 0 && s < MAX_SIDES_PER_SEGMENT; }

// A box of one to three text lines, no title.
void demo_box(const char* a, const char* b = nullptr, const char* c = nullptr) {
  menu_item items[3]{};
  const char* lines[3] = {a, b, c};
  // Null lines are skipped, so n is the number of lines really given and the items stay packed
  // from the front.
  int n = 0;
  for (const char* l : lines) {
    if (!l) continue;
    items[n].type = MENU_ITEM_TEXT;
    items[n++].text = const_cast<char*>(l);
  }
  menu_run(nullptr, nullptr, n, items, nullptr);
}

void demo_box_two(int first, int second, const char* line = nullptr) {
  const std::string text = std::string(Game_text[first]) + " " + Game_text[second];
  demo_box(text.c_str(), line);
}

// The game text's "%s" takes the name; the text itself is never a format.
void mission_missing_box(const char* name) {
  const char* t = Game_text[TXT_MISSION_NOT_FOUND];
  std::string text = t;
  // A game text without "%s" is shown unchanged, without the name.
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  demo_box(text.c_str());
}

// Sets the time and the mask bit but not the player's cloaked flag, which the caller must set. For
// pnum 2 the mask gains 1 << 2 = 4.
void show_cloaked(int pnum) {
  Player_records[pnum].cloak_time = demo_shown_since(GameTime);
  Demo_cloaked_players |= 1 << pnum;
}
void show_uncloaked(int pnum) {
  Player_records[pnum].cloak_time = 0;
  Demo_cloaked_players &= ~(1 << pnum);
}

// The values of the record that the renderer's tables are indexed by.
bool object_fits(const object* o) {
  // OBJECT_TYPE_NONE is let through by name, since it marks an empty record and is not used as an
  // index into the type tables.
  if (o->type >= MAX_OBJECT_TYPES && o->type != OBJECT_TYPE_NONE) return false;
  if (o->render_type > RENDER_TYPE_WEAPON_CLIP) return false;
  if (o->type == OBJECT_TYPE_ROBOT && o->id >= Num_robot_types) return false;
  if (o->type == OBJECT_TYPE_POWERUP && o->id >= Num_powerup_types) return false;
  if (o->type == OBJECT_TYPE_WEAPON && o->id >= Num_weapon_types) return false;
  if (o->render_type == RENDER_TYPE_MODEL || o->render_type == RENDER_TYPE_MORPH) {
    const model_render& m = o->rtype.pobj_info;
    if (m.model_num < 0 || m.model_num >= Num_polygon_models) return false;
    // -1 stands for no override; other values must be real texture numbers.
    if (m.tmap_override != -1 && (m.tmap_override < 0 || m.tmap_override >= NumTextures))
      return false;
  }
  if (o->render_type == RENDER_TYPE_FIREBALL || o->render_type == RENDER_TYPE_HOSTAGE ||
      o->render_type == RENDER_TYPE_POWERUP || o->render_type == RENDER_TYPE_WEAPON_CLIP) {
    const clip_render& c = o->rtype.vclip_info;
    // The clip number has to be checked before the frame number, because the next line uses it to
    // look up the clip's frame count.
    if (c.clip_num < 0 || c.clip_num >= Num_vclips) return false;
    if (c.framenum < 0 || c.framenum >= Video_clips[c.clip_num].num_frames) return false;
  }
  return true;
}

// Reads the compact pose in stream order: nine orientation bytes if present, three position
// shorts, the segment, three velocity shorts. The caller must pass the same with_orientation
// choice the recording used, or the fields after it shift by nine bytes.
void read_position(object* o, bool with_orientation) {
  int8_t orient[9] = {};
  if (with_orientation)
    for (int8_t& b : orient) b = rd_s8();
  int16_t pos[3], vel[3];
  for (int16_t& v : pos) v = rd_s16();
  const int16_t seg = rd_s16();
  for (int16_t& v : vel) v = rd_s16();
  if (with_orientation) {
    matrix& m = o->orient;
    // The nine bytes go by component, not by vector: the x of right, up and forward, then their y,
    // then their z. Each is scaled by 512, so 64 becomes 32768 and -128 becomes -65536.
    fix* elements[9] = {&m.right.x,   &m.up.x,    &m.forward.x, &m.right.y,  &m.up.y,
                        &m.forward.y, &m.right.z, &m.up.z,      &m.forward.z};
    for (int i = 0; i < 9; i++) *elements[i] = static_cast<fix>(orient[i]) * (1 << 9);
  }
  // A segment outside the mine is kept (the object is then not linked);
  // its position counts from segment 0.
  const vector& corner = Mine_vertices[Segment_table[segment_valid(seg) ? seg : 0].verts[0]];
  // Positions are offsets from the segment's first vertex in steps of 1024: a stored 3 puts the
  // object 3072 past corner.x. The short keeps its sign, so the object may lie on either side of
  // that vertex.
  o->pos.x = corner.x + static_cast<fix>(pos[0]) * (1 << 10);
  o->pos.y = corner.y + static_cast<fix>(pos[1]) * (1 << 10);
  o->pos.z = corner.z + static_cast<fix>(pos[2]) * (1 << 10);
  // The number is stored unchecked here. link_read_object takes it out again and decides whether
  // the object goes into a segment's list.
  o->segnum = seg;
  o->mtype.phys_info.velocity = {static_cast<fix>(vel[0]) * (1 << 12),
                                 static_cast<fix>(vel[1]) * (1 << 12),
                                 static_cast<fix>(vel[2]) * (1 << 12)};
}

void model_size(object* o, int model) {
  o->rtype.pobj_info.model_num = model;
  o->rtype.pobj_info.subobj_flags = 0;
  // A model number outside the table gives size 0 instead of reading past the table; the record
  // itself is rejected later.
  o->size = model >= 0 && model < Num_polygon_models ? Polygon_model_table[model].rad : 0;
}

// The slot of a record read into the object table, -1 for a scratch record.
int table_slot(const object* o) {
  const auto at = reinterpret_cast<uintptr_t>(o),
             first = reinterpret_cast<uintptr_t>(&Object_table[0]);
  // The addresses are compared as integers because ordering pointers into different objects is not
  // defined in C++, and a scratch record lies outside the table.
  if (at < first || at >= first + sizeof Object_table) return -1;
  return static_cast<int>((at - first) / sizeof(object));
}

// Finds the parent from the order of the records: an attached explosion follows its parent, or
// another explosion with the same parent. With a ship in slot 5 and fireballs in 6 and 7, slot 6
// takes 5, and slot 7 sees an attached explosion in 6 and takes that one's attach_parent. It must
// run before Demo_last_read_object moves on to this record.
void attach_to_previous(object* o) {
  const object* prev = Demo_last_read_object;
  if (!(o->flags & OBJECT_FLAG_ATTACHED)) return;
  const int n = table_slot(o);
  if (!prev || n < 0) {
    // Without a parent the flag has to go, or the object would claim an attachment that does not
    // exist.
    o->flags &= static_cast<uint8_t>(~OBJECT_FLAG_ATTACHED);
    return;
  }
  // A non-null previous object is in the table, because demo_read_object stores only such records,
  // so the slot found here is not -1.
  object* parent = &Object_table[table_slot(prev)];
  // attach_parent belongs to the explosion data, so it may be read only when the previous object's
  // control type says that data is in use.
  if (prev->control_type == CONTROL_TYPE_EXPLOSION) {
    const int p = prev->ctype.expl_info.attach_parent;
    if ((prev->flags & OBJECT_FLAG_ATTACHED) && p >= 0 && p < MAX_OBJECTS)
      parent = &Object_table[p];
    else
      parent = nullptr;
  }
  if (!parent) {
    o->flags &= static_cast<uint8_t>(~OBJECT_FLAG_ATTACHED);
    return;
  }
  object_attach(parent, o);
}

// Puts a freshly read object into its segment's list. With bound_zero an object outside the mine
// goes to segment 0, as the viewer needs a place; without it the object stays unlinked with segnum
// -1.
void link_read_object(int objnum, bool bound_zero) {
  object& o = Object_table[objnum];
  int s = o.segnum;
  o.next = o.prev = -1;
  // The segment is cleared before linking, so the object counts as unlinked until
  // object_link_to_segment has put it in a list.
  o.segnum = -1;
  if (!segment_valid(s)) {
    if (!bound_zero) return;
    s = 0;
  }
  if (o.type != OBJECT_TYPE_NONE) object_link_to_segment(objnum, s);
}

void read_render_object(bool morph) {
  const int n = object_allocate_slot();
  object scratch;
  // With the table full the record is still read, into a scratch object. Skipping it would leave
  // its bytes to be taken for event codes.
  object* o = n >= 0 ? &Object_table[n] : &scratch;
  demo_read_object(o);
  // A morphing object is shown as a plain model. The change must come after the read, since the
  // recorded render type decides which fields the record has.
  if (morph) o->render_type = RENDER_TYPE_MODEL;
  if (!ok() || n < 0) return;
  // While paused the segment lists were not emptied for this frame, so linking again would add to
  // the old lists.
  if (!paused()) link_read_object(n, false);
}

// The code holds both the window and its kind: 3 is window 0 with kind 3, and 19 is window 1 with
// kind 19 & 15 = 3.
void set_window_viewer(int code, const object* record) {
  const int w = code < 16 ? 0 : 1;
  Demo_playback_viewers[w] = *record;
  if (!segment_valid(Demo_playback_viewers[w].segnum)) Demo_playback_viewers[w].segnum = 0;
  Demo_recorded_window_kind[w] = code & 15;
}

void read_viewer() {
  const int code = rd_u8();
  if (!ok()) return;
  // Kind 0 is the main view and is read straight into the viewer's object. Other kinds go through
  // a local record, so a failed read leaves the window's viewer as it was.
  if ((code & 15) == 0) {
    demo_read_object(Viewer_object);
    if (ok() && !paused()) link_read_object(object_number(Viewer_object), true);
  } else {
    object record;
    demo_read_object(&record);
    if (ok() && !paused()) set_window_viewer(code, &record);
  }
}

// Forward: gains and losses of cloak and invulnerability shown from new;
// backward the same from old.
void apply_flags(uint32_t value) {
  player& p = local_player();
  // Both states share one value, old in the high half and new in the low: 0x00020003 means flags 2
  // before and 3 after.
  const uint32_t old_flags = value >> 16, new_flags = value & 0xffff;
  // In a single step back an old half of 0xffff means no earlier flags were recorded. The new
  // flags are then stored and the cloak and invulnerability times stay untouched.
  const bool back = Demo_vcr_state == DEMO_VCR_REWIND ||
                    (Demo_vcr_state == DEMO_VCR_STEP_BACK && old_flags != 0xffff);
  const uint32_t from = back ? new_flags : old_flags, to = back ? old_flags : new_flags;
  // The times change only where a flag differs between from and to, so an event that repeats a
  // flag does not restart its effect.
  if (back || forward()) {
    if ((to & PLAYER_FLAG_CLOAKED) && !(from & PLAYER_FLAG_CLOAKED)) show_cloaked(Player_num);
    if (!(to & PLAYER_FLAG_CLOAKED) && (from & PLAYER_FLAG_CLOAKED)) show_uncloaked(Player_num);
    if ((to & PLAYER_FLAG_INVULNERABLE) && !(from & PLAYER_FLAG_INVULNERABLE))
      p.invulnerable_time = demo_shown_since(GameTime);
    if (!(to & PLAYER_FLAG_INVULNERABLE) && (from & PLAYER_FLAG_INVULNERABLE))
      p.invulnerable_time = 0;
  }
  p.flags = back ? old_flags : new_flags;
  gauges_invalidate_primary_box();
}

// The shift turns a recorded byte into a fixed-point value. Energy 100 with shift 16 becomes
// 6553600, and a fuel byte of 128 with shift 9 becomes 65536. Paused, the target keeps its value.
void apply_value(fix* target, int old_value, int new_value, int shift) {
  if (forward())
    *target = static_cast<fix>(new_value) << shift;
  else if (backward() && old_value != NO_OLD_VALUE)
    *target = static_cast<fix>(old_value) << shift;
}

bool texture_valid(int t) { return t >= 0 && t < NumTextures; }

void wall_texture_event(bool overlay) {
  // The initializers of one declaration run from left to right, so the fields are read in stream
  // order. The same reads as arguments of one call would have no fixed order.
  const int seg = rd_s16(), sidenum = rd_u8(), far_seg = rd_s16(), far_side = rd_u8(),
            texture = rd_s16();
  // Going backward the textures are left alone here; a door gets its first frame back from its
  // start event instead.
  if (!ok() || !forward()) return;
  // The top two bits of an overlay are not part of the texture number, so they are masked off for
  // the check but kept in the stored value.
  if (!texture_valid(overlay ? texture & 0x3fff : texture)) return corrupt();
  const int pairs[2][2] = {{seg, sidenum}, {far_seg, far_side}};
  for (const auto& pr : pairs) {
    // A side outside the mine is passed over without failing the demo, so a wall with no valid far
    // side still gets its near texture.
    if (!segment_valid(pr[0]) || !side_valid(pr[1])) continue;
    side& s = Segment_table[pr[0]].sides[pr[1]];
    if (overlay)
      s.overlay = static_cast<uint16_t>(texture);
    else
      s.texture = static_cast<int16_t>(texture);
  }
}

// The first or last frame of the door animation of the side's wall goes on
// it and on the connected side.
void door_frame(int segnum, int sidenum, bool last) {
  // The checks follow the chain of lookups, side to wall to animation to frame, so no number is
  // used as an index before it is tested.
  if (!segment_valid(segnum) || !side_valid(sidenum)) return;
  segment* seg = &Segment_table[segnum];
  const int w = seg->sides[sidenum].wall;
  if (w < 0 || w >= Num_walls) return;
  const int anim = Wall_table[w].clip_num;
  if (anim < 0 || anim >= Num_wall_anims) return;
  const wall_anim& a = Wall_animations[anim];
  if (a.num_frames <= 0 || a.num_frames > WALL_ANIM_MAX_FRAMES) return;
  const int16_t texture = a.frames[last ? a.num_frames - 1 : 0];
  auto put = [&](side& s) {
    // Bit 16 of the animation's flags selects the base texture; without it the frame goes on the
    // overlay.
    if (a.flags & 16)
      s.texture = texture;
    else
      s.overlay = static_cast<uint16_t>(texture);
  };
  put(seg->sides[sidenum]);
  const int child = seg->children[sidenum];
  if (segment_valid(child)) {
    // The neighbor's matching side must be looked up, since a shared side need not have the same
    // number in both segments.
    const int cs = find_connecting_side(seg, &Segment_table[child]);
    if (side_valid(cs)) put(Segment_table[child].sides[cs]);
  }
}

void cloaking_wall_event() {
  const int front = rd_u8(), back = rd_u8(), type = rd_u8(), state = rd_u8();
  const int8_t cloak = rd_s8();
  int16_t light[4];
  for (int16_t& l : light) l = rd_s16();
  if (!ok()) return;
  // The wall numbers are read as unsigned bytes and cannot be negative, so only the upper bound
  // needs a test.
  if (front >= Num_walls || back >= Num_walls || type > WALL_TYPE_CLOAKED) return corrupt();
  for (int w : {front, back}) {
    wall& wl = Wall_table[w];
    wl.type = static_cast<uint8_t>(type);
    wl.state = static_cast<uint8_t>(state);
    wl.cloak_value = cloak;
    // The wall's type, state and cloak value are already set at this point; only the corner lights
    // need a valid side.
    if (!segment_valid(wl.segnum) || !side_valid(wl.sidenum)) continue;
    uvl* corners = Segment_table[wl.segnum].sides[wl.sidenum].corners;
    // Both walls take the same four lights, each scaled by 256: a stored 100 becomes 25600.
    for (int i = 0; i < 4; i++) corners[i].l = static_cast<fix>(light[i]) * (1 << 8);
  }
}

// -1 when the frame must end (a level outside the mission).
int new_level_event() {
  const int new_level = rd_s8(), old_level = rd_s8();
  int32_t count = 0;
  struct wall_entry {
    uint8_t type, flags, state;
    int16_t texture, overlay;
  };
  // The storage stays from call to call, but only the first count entries, filled just below, are
  // used.
  static std::array<wall_entry, MAX_WALLS> walls;
  // The table is read before the pause test further down, because its bytes must leave the stream
  // even when nothing is applied.
  if (Demo_read_walls_pending && ok()) {
    count = rd_s32();
    if (count < 0 || count > MAX_WALLS) {
      corrupt();
      return 0;
    }
    for (int i = 0; i < count; i++) {
      wall_entry& e = walls[static_cast<size_t>(i)];
      e.type = rd_u8();
      e.flags = rd_u8();
      e.state = rd_u8();
      e.texture = rd_s16();
      e.overlay = rd_s16();
    }
  }
  if (!ok() || paused()) return 0;
  // The game clock stands still while the level loads. Each return after this point has to resume
  // it.
  game_time_pause();
  if (!backward())
    for (player& p : Player_records) {
      p.flags &= ~PLAYER_FLAG_CLOAKED;
      p.cloak_time = 0;
    }
  // Stepping back over this event leaves the new level, so the one before it is loaded.
  const int level = backward() ? old_level : new_level;
  // Level 0 does not exist and levels below it are allowed down to the lowest secret one. With a
  // lowest of -3 and a last of 20, -3 to -1 and 1 to 20 pass.
  if (level == 0 || level < Mission_lowest_secret_level || level > Mission_last_level) {
    game_time_resume();
    demo_level_outside_mission_box();
    return -1;
  }
  level_load_by_number(level, 1);
  Demo_reactor_doors_done = 0;
  if (Demo_read_walls_pending) {
    // Applied after the load, which would otherwise overwrite the recorded walls. The loaded level
    // may have fewer walls than the table, so the smaller count ends the loop.
    for (int i = 0; i < count && i < Num_walls; i++) {
      const wall_entry& e = walls[static_cast<size_t>(i)];
      wall& w = Wall_table[i];
      // An entry with an unknown wall type is skipped whole, and the wall stays as the level
      // loaded it.
      if (e.type > WALL_TYPE_CLOAKED) continue;
      w.type = e.type;
      w.flags = e.flags;
      w.state = e.state;
      if (!segment_valid(w.segnum) || !side_valid(w.sidenum)) continue;
      side& s = Segment_table[w.segnum].sides[w.sidenum];
      if (texture_valid(e.texture)) s.texture = e.texture;
      if (texture_valid(e.overlay & 0x3fff)) s.overlay = static_cast<uint16_t>(e.overlay);
    }
    // Later level events have no wall table, so leaving this set would make them read four bytes
    // of the next events as a count.
    Demo_read_walls_pending = 0;
  }
  Viewer_object = Local_player_object;
  palette_effects_clear();
  game_time_resume();
  return 0;
}

void trigger_event() {
  const int seg = rd_s32(), sidenum = rd_s32(), objnum = rd_s32(), shot = rd_s32();
  demo_log("EVENT TRIGGER! shot=%d\n", shot);
  if (!ok() || paused() || !segment_valid(seg) || !side_valid(sidenum)) return;
  segment* s = &Segment_table[seg];
  const int w = s->sides[sidenum].wall;
  if (w >= 0 && w < Num_walls) {
    const int t = Wall_table[w].trigger;
    // A secret exit's trigger is followed by one more byte and an int. A nonzero int means the
    // trigger must not fire.
    if (t >= 0 && t < Num_triggers && Trigger_table[t].type == TRIGGER_TYPE_SECRET_EXIT) {
      rd_u8();
      const int gone = rd_s32();
      if (!ok() || gone) return;
    }
  }
  fire_side_trigger(s, sidenum, objnum, shot);
}

void cockpit_event_letterbox(bool on) {
  if (on) {
    Demo_letterbox_saved_mode = Cockpit_mode;
    cockpit_set_mode(COCKPIT_LETTERBOX);
  } else {
    cockpit_set_mode(Demo_letterbox_saved_mode);
  }
}

void cockpit_event_rear_view(bool on) {
  if (on) {
    Demo_rear_view_saved_mode = Cockpit_mode;
    // Only the full cockpit has a rear view mode to switch to; in the other modes the view changes
    // through the flag alone.
    if (Cockpit_mode == COCKPIT_FULL) cockpit_set_mode(COCKPIT_REAR_VIEW);
    Rear_view_active = 1;
  } else {
    // If the rear view was already on when the mode was saved, restoring it would leave the rear
    // view cockpit up, so the full cockpit takes its place.
    if (Demo_rear_view_saved_mode == COCKPIT_REAR_VIEW) Demo_rear_view_saved_mode = COCKPIT_FULL;
    cockpit_set_mode(Demo_rear_view_saved_mode);
    Rear_view_active = 0;
  }
}

// Applies one event; -1 ends the frame at the end event or a level outside
// the mission, 1 at the next frame's start, 0 goes on.
int read_event(int code) {
  player& p = local_player();
  switch (code) {
    case DEMO_EVENT_EOF:
      // Steps back over the end code just read, so that the next read meets the end again instead
      // of running past the data.
      demo_seek_by(-1);
      Demo_at_end = 1;
      // The start event leaves the number one short, and no further start follows the last frame.
      // If that start held 41 the number was 40, and becomes 41 here.
      Demo_frame_number++;
      return -1;
    case DEMO_EVENT_START_FRAME: {
      rd_s16();
      Demo_frame_number = rd_s32();
      Demo_frame_time = rd_s32();
      if (!ok()) return 0;
      // A frame's time is never negative, and the recorded time never passes
      // the clock's range: a demo that says otherwise is not one.
      if (Demo_frame_time < 0 ||
          (Demo_vcr_state == DEMO_VCR_PLAY && Demo_recorded_time > INT32_MAX - Demo_frame_time)) {
        corrupt();
        return 0;
      }
      // Only normal play moves the recorded clock, so winding and stepping do not upset the
      // pacing.
      if (Demo_vcr_state == DEMO_VCR_PLAY) Demo_recorded_time += Demo_frame_time;
      // The start of the next frame has been read, so the frame just finished is the one before
      // it: a stored 41 leaves 40.
      Demo_frame_number--;
      return 1;
    }
    case DEMO_EVENT_VIEWER_OBJECT: read_viewer(); return 0;
    case DEMO_EVENT_RENDER_OBJECT: read_render_object(false); return 0;
    case DEMO_EVENT_MORPH_FRAME: read_render_object(true); return 0;
    case DEMO_EVENT_SOUND: {
      const int sound = rd_s32();
      // Sounds are heard only in normal play; in the other states their fields are read and
      // dropped.
      if (ok() && Demo_vcr_state == DEMO_VCR_PLAY) sound_play(sound, F1_0);
      return 0;
    }
    case DEMO_EVENT_SOUND_3D_ONCE:
    case DEMO_EVENT_SOUND_3D: {
      const int sound = rd_s32();
      const fix pan = rd_s32(), volume = rd_s32();
      if (ok() && Demo_vcr_state == DEMO_VCR_PLAY) sound_play_panned(sound, pan, volume);
      return 0;
    }
    case DEMO_EVENT_WALL_HIT: {
      const int seg = rd_s32(), sidenum = rd_s32();
      const fix damage = rd_s32();
      const int pnum = rd_s32();
      if (ok() && !paused()) wall_handle_hit(seg, sidenum, damage, pnum, &Object_table[0]);
      return 0;
    }
    case DEMO_EVENT_TRIGGER: trigger_event(); return 0;
    case DEMO_EVENT_HOSTAGE_RESCUED: {
      const int n = rd_s32();
      if (ok() && !paused()) hostage_rescued(n);
      return 0;
    }
    case DEMO_EVENT_WALL_TOGGLE: {
      const int seg = rd_s32(), sidenum = rd_s32();
      if (ok() && !paused()) wall_toggle(seg, sidenum);
      return 0;
    }
    case DEMO_EVENT_HUD_MESSAGE: {
      char text[TEXT_SIZE];
      rd_text(text);
      // The text goes in as an argument, so a percent sign in a recorded message is not taken as a
      // format.
      if (ok()) hud_message_add("%s", text);
      return 0;
    }
    case DEMO_EVENT_REACTOR_COUNTDOWN: {
      const int seconds = rd_s32();
      if (!ok()) return 0;
      Reactor_seconds_left = seconds;
      Reactor_destroyed = 1;
      if (!Demo_reactor_doors_done) {
        // The doors are set once per level; further countdown events only update the seconds.
        demo_open_reactor_doors();
        Demo_reactor_doors_done = 1;
      }
      return 0;
    }
    case DEMO_EVENT_PALETTE_EFFECT: {
      const int r = rd_s16(), g = rd_s16(), b = rd_s16();
      if (!ok()) return 0;
      Palette_effect_red = r;
      Palette_effect_green = g;
      Palette_effect_blue = b;
      return 0;
    }
    case DEMO_EVENT_PLAYER_ENERGY:
    case DEMO_EVENT_PLAYER_SHIELDS: {
      const int old_value = rd_u8(), new_value = rd_u8();
      if (ok())
        apply_value(code == DEMO_EVENT_PLAYER_ENERGY ? &p.energy : &p.shields, old_value, new_value,
                    16);
      return 0;
    }
    case DEMO_EVENT_PLAYER_AFTERBURNER: {
      const int old_value = rd_u8(), new_value = rd_u8();
      if (ok()) apply_value(&Afterburner_fuel, old_value, new_value, 9);
      return 0;
    }
    case DEMO_EVENT_PLAYER_FLAGS: {
      const uint32_t value = static_cast<uint32_t>(rd_s32());
      if (ok()) apply_flags(value);
      return 0;
    }
    case DEMO_EVENT_PLAYER_WEAPON: {
      const int secondary = rd_u8(), new_slot = rd_u8(), old_slot = rd_u8();
      if (!ok() || paused()) return 0;
      const int slot = backward() ? old_slot : new_slot;
      if (slot >= MAX_PRIMARY_WEAPONS) {
        corrupt();
        return 0;
      }
      (secondary ? Secondary_weapon_selected : Primary_weapon_selected) =
          static_cast<uint8_t>(slot);
      return 0;
    }
    case DEMO_EVENT_WALL_BLAST: {
      const int seg = rd_s16(), sidenum = rd_u8();
      vector point;
      rd_vector(&point);
      if (!ok() || paused() || !segment_valid(seg) || !side_valid(sidenum)) return 0;
      // blast_wall_texture takes the shot that hit the wall, and the recording has none. A zeroed
      // weapon with a player as parent type stands in for it during this call.
      object shot{};
      shot.type = OBJECT_TYPE_WEAPON;
      shot.ctype.laser_info.parent_type = OBJECT_TYPE_PLAYER;
      blast_wall_texture(&Segment_table[seg], sidenum, &point, &shot, 0);
      return 0;
    }
    case DEMO_EVENT_HOMING_DISTANCE:
      rd_s16();
      // The recorded distance is dropped. demo_read_frame sets -F1_0 before each frame, so 0 only
      // tells that the frame had this event.
      p.homing_object_dist = 0;
      return 0;
    case DEMO_EVENT_LETTERBOX: cockpit_event_letterbox(!backward()); return 0;
    // Backward the two letterbox events trade places: undoing the restore brings the letterbox
    // back, and undoing the letterbox restores the cockpit. The rear view pair works the same way.
    case DEMO_EVENT_RESTORE_COCKPIT: cockpit_event_letterbox(backward()); return 0;
    case DEMO_EVENT_REAR_VIEW: cockpit_event_rear_view(!backward()); return 0;
    case DEMO_EVENT_RESTORE_REAR_VIEW: cockpit_event_rear_view(backward()); return 0;
    case DEMO_EVENT_WALL_BASE_TEXTURE: wall_texture_event(false); return 0;
    case DEMO_EVENT_WALL_OVERLAY_TEXTURE: wall_texture_event(true); return 0;
    case DEMO_EVENT_NEW_LEVEL: return new_level_event();
    case DEMO_EVENT_PLAYER_CLOAK:
    case DEMO_EVENT_PLAYER_DECLOAK: {
      const int pnum = rd_u8();
      if (!ok()) return 0;
      if (pnum >= MAX_PLAYERS) {
        corrupt();
        return 0;
      }
      // A cloak event played forward and a decloak event played backward both give a gain; the
      // other two cases are losses.
      const bool gain = (code == DEMO_EVENT_PLAYER_CLOAK) != backward();
      if (gain) {
        Player_records[pnum].flags |= PLAYER_FLAG_CLOAKED;
        show_cloaked(pnum);
      } else {
        Player_records[pnum].flags &= ~PLAYER_FLAG_CLOAKED;
        show_uncloaked(pnum);
      }
      return 0;
    }
    case DEMO_EVENT_PLAYER_TALLY: {
      const int pnum = rd_u8();
      if (!ok()) return 0;
      if (pnum >= MAX_PLAYERS) {
        corrupt();
        return 0;
      }
      Player_records[pnum].net_killed_total =
          static_cast<int16_t>(Player_records[pnum].net_killed_total + (backward() ? -1 : 1));
      return 0;
    }
    case DEMO_EVENT_SCORE_ADD: {
      const int32_t points = rd_s32();
      if (!ok()) return 0;
      // A score the player's record cannot hold makes the demo unreadable.
      const int64_t score = int64_t{p.score} + (backward() ? -int64_t{points} : int64_t{points});
      // The sum is made in 64 bits so that it cannot wrap before the test: 2147483600 + 100 =
      // 2147483700 is above the 32-bit limit and fails the demo.
      if (score < INT32_MIN || score > INT32_MAX) {
        corrupt();
        return 0;
      }
      p.score = static_cast<int32_t>(score);
      return 0;
    }
    case DEMO_EVENT_PRIMARY_AMMO:
    case DEMO_EVENT_SECONDARY_AMMO: {
      const int old_ammo = rd_s16(), new_ammo = rd_s16();
      if (!ok() || paused()) return 0;
      const bool primary = code == DEMO_EVENT_PRIMARY_AMMO;
      // The event does not say which weapon it is for. It applies to the selected one, so a weapon
      // change must be applied before the ammo that goes with it.
      const int slot = primary ? Primary_weapon_selected : Secondary_weapon_selected;
      if (slot >= MAX_PRIMARY_WEAPONS) return 0;
      (primary ? p.primary_ammo : p.secondary_ammo)[slot] =
          static_cast<uint16_t>(backward() ? old_ammo : new_ammo);
      return 0;
    }
    case DEMO_EVENT_DOOR_START: {
      const int seg = rd_s16(), sidenum = rd_u8();
      // Matters only backward, where the door returns to its first frame; forward, the texture
      // events carry the door's look.
      if (ok() && backward()) door_frame(seg, sidenum, false);
      return 0;
    }
    case DEMO_EVENT_LASER_LEVEL: {
      const int old_level = rd_u8(), new_level = rd_u8();
      if (!ok() || paused()) return 0;
      const int level = backward() ? old_level : new_level;
      if (level > DEMO_LASER_LEVEL_TOP) {
        corrupt();
        return 0;
      }
      p.laser_level = static_cast<uint8_t>(level);
      gauges_invalidate_primary_box();
      return 0;
    }
    case DEMO_EVENT_CLOAKING_WALL: cloaking_wall_event(); return 0;
    case DEMO_EVENT_COCKPIT_CHANGE: {
      const int mode = rd_s32();
      if (!ok()) return 0;
      if (mode < 0 || mode >= COCKPIT_MODES) {
        corrupt();
        return 0;
      }
      cockpit_set_mode(mode);
      return 0;
    }
    // Undoing the start closes the guided view and undoing the end opens it again.
    case DEMO_EVENT_GUIDED_START: Demo_guided_view = backward() ? 0 : 1; return 0;
    case DEMO_EVENT_GUIDED_END: Demo_guided_view = backward() ? 1 : 0; return 0;
    case DEMO_EVENT_SECRET_LEVEL_DESTROYED: rd_s32(); return 0;
    case DEMO_EVENT_LINK_SOUND_TO_OBJECT: {
      const int sound = rd_s32(), signature = rd_s32();
      const fix volume = rd_s32(), distance = rd_s32();
      const int loop_start = rd_s32(), loop_end = rd_s32();
      if (!ok()) return 0;
      // The recording names objects by signature because the table is filled anew for each frame,
      // so slots can differ. The object's record must therefore come earlier in the frame than its
      // sound.
      const int n = demo_find_object_by_signature(signature);
      if (n >= 0) sound_link_to_object(sound, n, 1, volume, distance, loop_start, loop_end);
      return 0;
    }
    case DEMO_EVENT_KILL_SOUND_OBJECT: {
      const int n = demo_find_object_by_signature(rd_s32());
      if (ok() && n >= 0) sound_kill_for_object(n);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

void demo_level_outside_mission_box() {
  demo_box(Game_text[TXT_DEMO_WAS_RECORDED], Game_text[TXT_DEMO_ON_A_LEVEL],
           Game_text[TXT_DEMO_NOT_IN_MISSION]);
}

// The control type that follows from the object's type alone, or -1 when the record has to carry
// it. It must agree with the switch in demo_read_object, or the reader would look for a byte that
// is not there or miss one that is.
int demo_record_control_type(const object* obj) {
  switch (obj->type) {
    case OBJECT_TYPE_ROBOT: return CONTROL_TYPE_AI;
    case OBJECT_TYPE_HOSTAGE:
    case OBJECT_TYPE_POWERUP: return CONTROL_TYPE_POWERUP;
    case OBJECT_TYPE_PLAYER:
    case OBJECT_TYPE_PROP: return CONTROL_TYPE_NONE;
    default: return -1;
  }
}

// The same rule for the movement type. A powerup gives -1 here though its control type is known,
// so its record holds just the movement byte. Robot 65 is the one robot that does not move by
// physics.
int demo_record_movement_type(const object* obj) {
  switch (obj->type) {
    case OBJECT_TYPE_ROBOT: return obj->id == 65 ? MOVEMENT_TYPE_NONE : MOVEMENT_TYPE_PHYSICS;
    case OBJECT_TYPE_HOSTAGE:
    case OBJECT_TYPE_PROP: return MOVEMENT_TYPE_NONE;
    case OBJECT_TYPE_PLAYER: return MOVEMENT_TYPE_PHYSICS;
    default: return -1;
  }
}

// The number of joint angle sets in a model's record, held between 0 and MAX_SUBMODELS_PER_OBJECT
// so that the loop over anim_angles stays inside the array.
int demo_model_submodels(int model_num) {
  if (model_num < 0 || model_num >= Num_polygon_models) return 0;
  const int n = Polygon_model_table[model_num].n_models;
  return n < 0 ? 0 : n > MAX_SUBMODELS_PER_OBJECT ? MAX_SUBMODELS_PER_OBJECT : n;
}

void demo_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  console_debug_v(format, args);
  va_end(args);
}

void demo_seek_by(long delta) {
  const long target = static_cast<long>(Demo_in.pos) + delta;
  // A target equal to the size is allowed and leaves the reader at the end. Beyond either end the
  // position stays and the read fails.
  if (target < 0 || target > static_cast<long>(Demo_in.size)) {
    Demo_read_error = 255;
    return;
  }
  byte_seek(&Demo_in, static_cast<size_t>(target));
}

// Returns 0 when playback can start and 1 when it cannot. With quiet set, the boxes for an old
// version, bad fields or a missing mission are held back.
int demo_read_header(int quiet) {
  player& p = local_player();
  const int code = rd_u8();
  if (code != DEMO_EVENT_START_DEMO || !ok()) {
    demo_box_two(TXT_DEMO_WAS_RECORDED, TXT_DEMO_IN_UNREADABLE_FORM);
    return 1;
  }
  const int version = rd_u8(), game_type = rd_u8();
  if (game_type != DEMO_GAME_TYPE || !ok()) {
    demo_box_two(TXT_DEMO_WAS_RECORDED, TXT_DEMO_FOR_OTHER_GAME,
                 game_type < DEMO_GAME_TYPE ? "    In Karvane: Brindlemoss"
                                            : "   In Unknown Karvane version");
    return 1;
  }
  if (version < DEMO_VERSION) {
    if (!quiet) demo_box_two(TXT_DEMO_WAS_RECORDED, TXT_DEMO_WITH_OLDER_EDITION);
    return 1;
  }
  const fix game_time = rd_s32();
  const int game_mode = rd_s32();
  const int32_t score = rd_s32();
  uint16_t ammo[MAX_PRIMARY_WEAPONS + MAX_SECONDARY_WEAPONS];
  // One run of numbers holds both kinds of ammo, the primary weapons first, so secondary weapon i
  // is found at MAX_PRIMARY_WEAPONS + i.
  for (uint16_t& a : ammo) a = static_cast<uint16_t>(rd_s16());
  const int laser = rd_u8();
  char mission[TEXT_SIZE];
  rd_text(mission);
  const int energy = rd_u8(), shields = rd_u8();
  const uint32_t flags = static_cast<uint32_t>(rd_s32());
  const int primary = rd_u8(), secondary = rd_u8();
  if (!ok() || laser > DEMO_LASER_LEVEL_TOP || primary >= MAX_PRIMARY_WEAPONS ||
      secondary >= MAX_SECONDARY_WEAPONS) {
    if (!quiet) demo_box_two(TXT_DEMO_WAS_RECORDED, TXT_DEMO_IN_UNREADABLE_FORM);
    return 1;
  }
  // Game state changes only from here on, after the fields have been read and checked. A missing
  // mission is found later, when the time, score, ammo and laser level are already set.
  GameTime = game_time;
  // The boss cloak gets an empty interval at the demo's clock, so that times from the game before
  // do not count against the new time.
  Boss_cloak_began = Boss_cloak_ends = GameTime;
  Demo_pace_time = 0;
  Demo_game_mode = game_mode;
  p.score = score;
  for (int i = 0; i < MAX_PRIMARY_WEAPONS; i++) p.primary_ammo[i] = ammo[i];
  for (int i = 0; i < MAX_SECONDARY_WEAPONS; i++)
    p.secondary_ammo[i] = ammo[MAX_PRIMARY_WEAPONS + i];
  if (p.laser_level != laser) {
    p.laser_level = static_cast<uint8_t>(laser);
    gauges_invalidate_primary_box();
  }
  if (!mission_load_by_name(mission)) {
    if (!quiet) mission_missing_box(mission);
    return 1;
  }
  // Recorded and played time start from zero together, since pacing sets one against the other.
  Demo_recorded_time = 0;
  Demo_played_time = 0;
  p.flags = flags;
  Primary_weapon_selected = static_cast<uint8_t>(primary);
  Secondary_weapon_selected = static_cast<uint8_t>(secondary);
  // Cleared before the local player's own bit is set below; the other way round that bit would be
  // lost.
  Demo_cloaked_players = 0;
  if (flags & PLAYER_FLAG_CLOAKED) show_cloaked(Player_num);
  if (flags & PLAYER_FLAG_INVULNERABLE) p.invulnerable_time = demo_shown_since(GameTime);
  p.energy = i2f(energy);
  p.shields = i2f(shields);
  Demo_read_walls_pending = 1;
  return 0;
}

void demo_read_object(object* o) {
  *o = object{};
  o->render_type = rd_u8();
  o->type = rd_u8();
  // 0 is a valid object and segment number, so the links need -1 to mean none.
  o->next = o->prev = o->segnum = -1;
  o->attached_obj = -1;
  // An object that is not drawn has a record of just two bytes. A camera is the exception, because
  // its pose is needed as a view.
  if (o->render_type == RENDER_TYPE_NONE && o->type != OBJECT_TYPE_CAMERA) return;
  o->id = rd_u8();
  o->flags = rd_u8();
  // The cast keeps signatures above 32767 positive: 40000 is read as -25536 and becomes 40000
  // again, which the search by signature relies on.
  o->signature = static_cast<uint16_t>(rd_s16());
  const bool model = o->render_type == RENDER_TYPE_MODEL || o->render_type == RENDER_TYPE_MORPH;
  read_position(o, model || o->render_type == RENDER_TYPE_HOSTAGE || o->type == OBJECT_TYPE_CAMERA);
  if (!ok()) return;
  // The types the renderer indexes its tables by are checked before they
  // are used to pick fields.
  if ((o->type >= MAX_OBJECT_TYPES && o->type != OBJECT_TYPE_NONE) ||
      (o->type == OBJECT_TYPE_ROBOT && o->id >= Num_robot_types) ||
      (o->type == OBJECT_TYPE_POWERUP && o->id >= Num_powerup_types)) {
    corrupt();
    return;
  }
  int model_num = -1;
  switch (o->type) {
    case OBJECT_TYPE_ROBOT: {
      const robot_info& ri = Robot_info[o->id];
      o->control_type = CONTROL_TYPE_AI;
      o->movement_type = o->id == 65 ? MOVEMENT_TYPE_NONE : MOVEMENT_TYPE_PHYSICS;
      model_size(o, ri.model_num);
      model_num = ri.model_num;
      // Taken from the robot's type as a start; a boss's record has its own value, which replaces
      // it below.
      o->ctype.ai_info.flags[AI_FLAG_CLOAKED] = ri.cloak_type ? 1 : 0;
      break;
    }
    case OBJECT_TYPE_HOSTAGE:
      o->control_type = CONTROL_TYPE_POWERUP;
      o->movement_type = MOVEMENT_TYPE_NONE;
      o->size = 5 * F1_0;
      break;
    case OBJECT_TYPE_PLAYER:
      o->control_type = CONTROL_TYPE_NONE;
      o->movement_type = MOVEMENT_TYPE_PHYSICS;
      model_size(o, Player_ship->model_num);
      model_num = Player_ship->model_num;
      break;
    case OBJECT_TYPE_POWERUP:
      o->control_type = CONTROL_TYPE_POWERUP;
      // Only the movement type is read, since a powerup's control type and size follow from its
      // type and id.
      o->movement_type = rd_u8();
      o->size = Powerup_info[o->id].size;
      break;
    case OBJECT_TYPE_PROP:
      o->control_type = CONTROL_TYPE_NONE;
      o->movement_type = MOVEMENT_TYPE_NONE;
      model_size(o, o->id);
      model_num = o->id;
      break;
    default:
      o->control_type = rd_u8();
      o->movement_type = rd_u8();
      o->size = rd_s32();
      break;
  }
  const vector velocity = o->mtype.phys_info.velocity;
  rd_vector(&o->last_pos);
  // A weapon drawn as a clip has its full life time in four bytes. Other objects have one byte in
  // steps of 4096, so 16 gives 65536.
  if (o->type == OBJECT_TYPE_WEAPON && o->render_type == RENDER_TYPE_WEAPON_CLIP)
    o->lifeleft = rd_s32();
  else
    o->lifeleft = static_cast<fix>(rd_u8()) << 12;
  if (o->type == OBJECT_TYPE_ROBOT && Robot_info[o->id].boss_flag)
    o->ctype.ai_info.flags[AI_FLAG_CLOAKED] = rd_s8();
  // The full velocity replaces the rougher one from read_position. Objects that neither spin nor
  // move by physics keep the rough one.
  if (o->movement_type == MOVEMENT_TYPE_PHYSICS) {
    rd_vector(&o->mtype.phys_info.velocity);
    rd_vector(&o->mtype.phys_info.thrust);
  } else if (o->movement_type == MOVEMENT_TYPE_SPIN) {
    rd_vector(&o->mtype.spin_rate.spin_rate);
  } else {
    o->mtype.phys_info.velocity = velocity;
  }
  if (o->control_type == CONTROL_TYPE_EXPLOSION) {
    explosion_control& e = o->ctype.expl_info;
    e.spawn_time = rd_s32();
    e.delete_time = rd_s32();
    e.delete_objnum = rd_s16();
    // The links have to be empty before attaching, which may fill them in.
    e.attach_parent = e.prev_attach = e.next_attach = -1;
    if (ok()) attach_to_previous(o);
  } else if (o->control_type == CONTROL_TYPE_LIGHT) {
    o->ctype.light_info.intensity = rd_s32();
  }
  if (model) {
    model_render& m = o->rtype.pobj_info;
    // For these three types the model follows from the id or the player's ship, so the record does
    // not hold it.
    if (o->type != OBJECT_TYPE_ROBOT && o->type != OBJECT_TYPE_PLAYER &&
        o->type != OBJECT_TYPE_PROP) {
      m.model_num = rd_s32();
      m.subobj_flags = rd_s32();
      model_num = m.model_num;
    }
    if (o->type != OBJECT_TYPE_PLAYER && o->type != OBJECT_TYPE_DEBRIS) {
      // The model decides how many angle sets come next, so a wrong number would shift everything
      // read after it.
      if (model_num < 0 || model_num >= Num_polygon_models) {
        corrupt();
        return;
      }
      const int n = demo_model_submodels(model_num);
      for (int i = 0; i < n; i++) rd_angles(&m.anim_angles[i]);
    }
    m.tmap_override = rd_s32();
  } else if (o->render_type == RENDER_TYPE_FIREBALL || o->render_type == RENDER_TYPE_HOSTAGE ||
             o->render_type == RENDER_TYPE_POWERUP || o->render_type == RENDER_TYPE_WEAPON_CLIP) {
    clip_render& c = o->rtype.vclip_info;
    c.clip_num = rd_s32();
    c.frametime = rd_s32();
    c.framenum = rd_s8();
  }
  if (!ok()) return;
  // The last test covers values that came after the early type check, such as clip and frame
  // numbers, and the weapon id that check leaves out.
  if (!object_fits(o)) {
    corrupt();
    return;
  }
  Demo_last_read_object = table_slot(o) >= 0 ? o : nullptr;
}

int demo_read_frame() {
  // While paused the objects stay linked where they are; otherwise each list is emptied, as the
  // slots it names are about to be filled again.
  if (!paused())
    for (int i = 0; i <= Highest_segment_index; i++) Segment_table[i].objects = -1;
  objects_reset_from(1);
  Demo_last_read_object = nullptr;
  local_player().homing_object_dist = -F1_0;
  for (;;) {
    const int code = rd_u8();
    if (!ok()) break;
    const int result = read_event(code);
    // Handlers report bad data through the error flag and may still return 0, so the flag is
    // tested before the result.
    if (!ok()) break;
    if (result != 0) return result;
  }
  // Reached only after a read error; the end of the demo and a level outside the mission return
  // from the loop without this box.
  demo_box(Game_text[TXT_DEMO_NOT_READ], Game_text[TXT_DEMO_NOT_IN_MISSION]);
  return -1;
}

int demo_find_object_by_signature(int32_t signature) {
  // Empty slots are skipped, as one may still hold the signature of the object that used it last.
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type != OBJECT_TYPE_NONE && Object_table[i].signature == signature)
      return i;
  return -1;
}

// Puts the last animation frame on the linked walls at once, so the doors look open without
// playing the animation. A damaged link count cannot run past the arrays, because
// MAX_WALLS_PER_LINK also ends the loop.
void demo_open_reactor_doors() {
  const int n = Reactor_triggers.num_links;
  for (int i = 0; i < n && i < MAX_WALLS_PER_LINK; i++)
    door_frame(Reactor_triggers.seg[i], Reactor_triggers.side[i], true);
}
