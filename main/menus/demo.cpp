/*
 * Records play into a demo file as a stream of events, each a code byte and its payload, and names
 * the finished file. demo_start_recording opens a temporary file and writes the header and first
 * level; the demo_record_ functions then build their events and pass them to demo_write, which
 * keeps the byte counts of the frame and of the file. When the space runs out or a write fails,
 * demo_write itself calls demo_stop_recording, which adds the trailer, closes the file and asks
 * for a name. The recording functions do not test Demo_state, so callers must do so.
 */
#include "main/menus/demo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "graphics/palette.h"
#include "main/ai/boss.h"
#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/demoread.h"
#include "main/menus/dialog.h"
#include "main/menus/menu.h"
#include "main/mine/gameseg.h"
#include "main/mine/morph.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "main/render/frame.h"
#include "main/weapons/reactor.h"
#include "main/weapons/select.h"
#include "platform/display.h"
#include "support/bytes.h"
#include "support/cfile.h"

int Demo_state = DEMO_STATE_NONE;
int Demo_vcr_state;
int Demo_game_mode;
int Demo_guided_view;
int Demo_recorded_window_kind[2];
int Demo_playback_view_kind[2];
object Demo_playback_viewers[2];

uint32_t Demo_bytes_written;
uint32_t Demo_size_limit;
// Bytes written since the current frame began; the next start-frame event stores it as the length
// of the frame before.
int16_t Demo_frame_bytes;
// 0 while all is well; 2 after a failure and during the trailer, when demo_write no longer tests
// its results.
int Demo_write_state;
int Demo_start_frame = -1;
char Demo_last_name[9];

namespace {

constexpr const char* TEMP_NAME = "demos/tmpdemo.dem";
constexpr int WINDOW_CODES = 32;

cfile* Demo_out_file;
// Set by the header so that the next new-level event also carries the state of the walls, then
// cleared.
int Demo_record_walls_pending;
// For each object the window code it was last recorded under as viewer this frame, plus 1; 0 means
// not recorded as a viewer.
uint8_t Demo_viewer_marks[MAX_OBJECTS];
uint8_t Demo_window_marks[WINDOW_CODES];
uint8_t Demo_drawn_marks[MAX_OBJECTS];

// Every recording operation but the guided view's keeps the game clock
// still while it writes.
struct clock_held {
  clock_held() { game_time_pause(); }
  ~clock_held() { game_time_resume(); }
  // A copy would resume the clock twice for a single pause.
  clock_held(const clock_held&) = delete;
  clock_held& operator=(const clock_held&) = delete;
};

// Rounds to the nearest whole unit by adding a half first: 1.5 gives 2, 1.25 gives 1.
int whole_units(fix value) { return static_cast<int>((value + F1_0 / 2) >> 16); }

void write_record(const byte_writer& w) {
  if (!w.bytes.empty()) demo_write(w.bytes.data(), 1, static_cast<int>(w.bytes.size()));
}

// One event of code and payload, the clock held.
template <typename Fill>
void record_event(uint8_t code, Fill fill) {
  // Taken before `fill` runs, so the values it reads and the write itself fall within the same
  // pause.
  const clock_held held;
  byte_writer w;
  byte_write_u8(&w, code);
  fill(w);
  write_record(w);
}

void record_code(uint8_t code) {
  record_event(code, [](byte_writer&) {});
}

// The length byte counts the closing zero: "abc" is stored as 4, a, b, c, 0. Cutting at 254
// characters keeps that length within a byte.
void write_text(byte_writer* w, const char* text) {
  const size_t n = std::min<size_t>(std::strlen(text), 254);
  byte_write_u8(w, static_cast<uint8_t>(n + 1));
  byte_write_bytes(w, text, n);
  byte_write_u8(w, 0);
}

void write_player_values(byte_writer* w, const player& p) {
  byte_write_u8(w, static_cast<uint8_t>(std::clamp(whole_units(p.energy), 0, 255)));
  byte_write_u8(w, static_cast<uint8_t>(std::clamp(whole_units(p.shields), 0, 255)));
  byte_write_u32(w, p.flags);
  byte_write_u8(w, Primary_weapon_selected);
  byte_write_u8(w, Secondary_weapon_selected);
}

// The number of entries follows the player's arrays, so a change of their size changes the layout
// of the header and the trailer.
void write_ammo(byte_writer* w, const player& p) {
  for (uint16_t a : p.primary_ammo) byte_write_u16(w, a);
  for (uint16_t a : p.secondary_ammo) byte_write_u16(w, a);
}

bool boss_cloaked() { return GameTime > Boss_cloak_began && GameTime < Boss_cloak_ends; }

bool model_drawn(const object* obj) {
  return obj->render_type == RENDER_TYPE_MODEL || obj->render_type == RENDER_TYPE_MORPH;
}

void write_wall_texture(uint8_t code, int segnum, int sidenum, int far_segnum, int far_sidenum,
                        int texture) {
  record_event(code, [&](byte_writer& w) {
    byte_write_s16(&w, static_cast<int16_t>(segnum));
    byte_write_u8(&w, static_cast<uint8_t>(sidenum));
    byte_write_s16(&w, static_cast<int16_t>(far_segnum));
    byte_write_u8(&w, static_cast<uint8_t>(far_sidenum));
    byte_write_s16(&w, static_cast<int16_t>(texture));
  });
}

void write_ammo_event(uint8_t code, int old_ammo, int new_ammo) {
  record_event(code, [&](byte_writer& w) {
    // A negative old count means there was none; the new count is then stored in both places.
    byte_write_s16(&w, static_cast<int16_t>(old_ammo < 0 ? new_ammo : old_ammo));
    byte_write_s16(&w, static_cast<int16_t>(new_ammo));
  });
}

// The byte of an energy, shield or afterburner value; a negative old value
// (none shown before) is 255, which no value reaches.
uint8_t value_byte(int v) { return v < 0 ? 255 : static_cast<uint8_t>(std::min(v, 254)); }

// An empty name passes, so the caller must test for one itself.
bool name_valid(const char* name) {
  for (const char* c = name; *c; c++)
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_') return false;
  return true;
}

// "run7" -> "run8", "abc" -> "abc1", kept to 8 characters.
void propose_next_name() {
  if (!Demo_last_name[0]) return;
  // Ends as the index of the first trailing digit: 3 for "run7", the full length for "abc".
  size_t digits = std::strlen(Demo_last_name);
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(Demo_last_name[digits - 1])))
    digits--;
  long n = 0;
  // The cap keeps the sum in range however many digits the name ends in.
  for (const char* c = Demo_last_name + digits; *c; c++)
    n = std::min(n * 10 + (*c - '0'), 99999999L);
  char next[32];
  std::snprintf(next, sizeof next, "%.*s%ld", static_cast<int>(digits), Demo_last_name, n + 1);
  // A name that grows past 8 characters loses its end: "abcdefg9" becomes "abcdefg10" and is kept
  // as "abcdefg1".
  const size_t len = std::min(std::strlen(next), sizeof Demo_last_name - 1);
  std::memcpy(Demo_last_name, next, len);
  Demo_last_name[len] = 0;
}

// Gives the recording the name: an old demo of the name steps aside first
// and comes back when the recording cannot take its place. 0 on success.
int take_name(const char* target) {
  char aside[40];
  std::snprintf(aside, sizeof aside, "%s.old", target);
  // An old copy left under the ".old" name could block the rename that follows.
  cfile_delete(aside);
  const bool had_old = cfile_rename(target, aside) == 0;
  if (cfile_rename(TEMP_NAME, target) != 0) {
    // The recording could not be moved, so the demo that stepped aside gets its name back.
    if (had_old) cfile_rename(aside, target);
    return 1;
  }
  if (had_old) cfile_delete(aside);
  return 0;
}

}  // namespace

// Adds to the byte counts first, even without a file, and then writes. Gives the number of items
// written, or -1 when there is no file or when this write ended the recording; in the latter case
// the file is already closed and the name menu has been shown.
int demo_write(const void* buffer, int size, int count) {
  const uint32_t bytes = static_cast<uint32_t>(size) * static_cast<uint32_t>(count);
  Demo_frame_bytes = static_cast<int16_t>(Demo_frame_bytes + static_cast<int16_t>(bytes));
  Demo_bytes_written += bytes;
  // Without a file (a recording state set by hand) there is nothing to end.
  if (!Demo_out_file) return -1;
  const int written = cfile_write(buffer, size, count, Demo_out_file);
  // The trailer is written in this state; without the return a failure there would call
  // demo_stop_recording from within itself.
  if (Demo_write_state == 2) return written;
  if (Demo_bytes_written > Demo_size_limit || written < count) {
    // Set before the call so that the recording is named as one written only in part.
    Demo_write_state = 2;
    demo_stop_recording();
    return -1;
  }
  return written;
}

// Writes an object in the order playback reads it. Many fields are present only for certain types,
// and the reader has to take the same branches from the bytes it has already read, so each
// condition here is part of the file format.
void demo_write_object(byte_writer* w, const object* obj) {
  byte_write_u8(w, obj->render_type);
  byte_write_u8(w, obj->type);
  // An object that is not drawn takes just these two bytes; a camera is kept in full because it
  // can be a viewer.
  if (obj->render_type == RENDER_TYPE_NONE && obj->type != OBJECT_TYPE_CAMERA) return;
  byte_write_u8(w, obj->id);
  byte_write_u8(w, obj->flags);
  byte_write_u16(w, static_cast<uint16_t>(obj->signature & 0xffff));
  packed_position pp{};
  // With a segment outside the level nothing is packed, and the zeros of pp are written in its
  // place, so the record keeps its length.
  if (obj->segnum >= 0 && obj->segnum <= Highest_segment_index) object_pack_position(&pp, obj);
  // Only these objects store an orientation; the others go straight on to the position.
  if (model_drawn(obj) || obj->render_type == RENDER_TYPE_HOSTAGE ||
      obj->type == OBJECT_TYPE_CAMERA)
    for (int8_t b : pp.orient) byte_write_s8(w, b);
  for (int16_t v : pp.pos) byte_write_s16(w, v);
  byte_write_s16(w, pp.segment);
  for (int16_t v : pp.vel) byte_write_s16(w, v);
  const int control = demo_record_control_type(obj);
  int movement = demo_record_movement_type(obj);
  // A negative result means the reader cannot tell the control type from the object, so both types
  // and the size are written out.
  if (control < 0) {
    byte_write_u8(w, obj->control_type);
    byte_write_u8(w, obj->movement_type);
    byte_write_fix(w, obj->size);
  }
  if (obj->type == OBJECT_TYPE_POWERUP) byte_write_u8(w, obj->movement_type);
  // From here `movement` is the type the reader will assume, which may differ from the one the
  // object has now.
  if (movement < 0) movement = obj->movement_type;
  byte_write_vector(w, &obj->last_pos);
  // A weapon clip keeps its exact lifetime. Others store one byte in sixteenths of a second: 1 s
  // is 65536 >> 12 = 16, and anything from about 16 s up is held at 255.
  if (obj->type == OBJECT_TYPE_WEAPON && obj->render_type == RENDER_TYPE_WEAPON_CLIP)
    byte_write_fix(w, obj->lifeleft);
  else
    byte_write_u8(w, static_cast<uint8_t>(std::clamp(obj->lifeleft >> 12, 0, 255)));
  // The id is tested against the table size before Robot_info is read; the extra byte exists for
  // boss robots only.
  if (obj->type == OBJECT_TYPE_ROBOT && obj->id < MAX_ROBOT_TYPES && Robot_info[obj->id].boss_flag)
    byte_write_u8(w, boss_cloaked() ? 1 : 0);
  // Velocity and thrust only mean something for an object moved by physics
  // now; the reader expects them whenever the record's movement type says so.
  const bool physics = obj->movement_type == MOVEMENT_TYPE_PHYSICS;
  if (movement == MOVEMENT_TYPE_PHYSICS) {
    const vector none{};
    byte_write_vector(w, physics ? &obj->mtype.phys_info.velocity : &none);
    byte_write_vector(w, physics ? &obj->mtype.phys_info.thrust : &none);
  } else if (movement == MOVEMENT_TYPE_SPIN) {
    byte_write_vector(w, &obj->mtype.spin_rate.spin_rate);
  }
  // The implied type goes before the object's own, as it is the one the reader uses to decide
  // which fields follow.
  const int control_used = control < 0 ? obj->control_type : control;
  if (control_used == CONTROL_TYPE_EXPLOSION) {
    byte_write_fix(w, obj->ctype.expl_info.spawn_time);
    byte_write_fix(w, obj->ctype.expl_info.delete_time);
    byte_write_s16(w, obj->ctype.expl_info.delete_objnum);
  } else if (control_used == CONTROL_TYPE_LIGHT) {
    byte_write_fix(w, obj->ctype.light_info.intensity);
  }
  if (model_drawn(obj)) {
    const model_render& m = obj->rtype.pobj_info;
    // Robots, players and props leave out the model number and the submodel flags; every other
    // model stores both.
    if (obj->type != OBJECT_TYPE_ROBOT && obj->type != OBJECT_TYPE_PLAYER &&
        obj->type != OBJECT_TYPE_PROP) {
      byte_write_s32(w, m.model_num);
      byte_write_s32(w, m.subobj_flags);
    }
    // The number of angle sets is not stored. It comes from the model, which for a robot is looked
    // up by id and for a prop is the id itself, so playback needs the same models to stay in step.
    if (obj->type != OBJECT_TYPE_PLAYER && obj->type != OBJECT_TYPE_DEBRIS) {
      int model = m.model_num;
      if (obj->type == OBJECT_TYPE_ROBOT)
        model = obj->id < MAX_ROBOT_TYPES ? Robot_info[obj->id].model_num : -1;
      if (obj->type == OBJECT_TYPE_PROP) model = obj->id;
      const int n = demo_model_submodels(model);
      for (int i = 0; i < n; i++) byte_write_angles(w, &m.anim_angles[i]);
    }
    byte_write_s32(w, m.tmap_override);
  } else if (obj->render_type == RENDER_TYPE_FIREBALL || obj->render_type == RENDER_TYPE_HOSTAGE ||
             obj->render_type == RENDER_TYPE_POWERUP ||
             obj->render_type == RENDER_TYPE_WEAPON_CLIP) {
    byte_write_s32(w, obj->rtype.vclip_info.clip_num);
    byte_write_fix(w, obj->rtype.vclip_info.frametime);
    byte_write_s8(w, obj->rtype.vclip_info.framenum);
  }
}

// Writes the opening event with the player's state, then the first level event with the walls.
void demo_write_header() {
  {
    // The inner block ends this pause before demo_record_new_level makes its own.
    const clock_held held;
    const player& p = Player_records[Player_num];
    byte_writer w;
    byte_write_u8(&w, DEMO_EVENT_START_DEMO);
    byte_write_u8(&w, DEMO_VERSION);
    byte_write_u8(&w, DEMO_GAME_TYPE);
    byte_write_fix(&w, GameTime);
    // The mode flags are kept only for a multiplayer game; any other mode is stored as 0.
    byte_write_s32(&w, Game_mode_flags & GAME_MODE_MULTI ? Game_mode_flags : 0);
    byte_write_s32(&w, p.score);
    write_ammo(&w, p);
    byte_write_u8(&w, p.laser_level);
    write_text(&w, Mission_current_file);
    write_player_values(&w, p);
    write_record(w);
  }
  // Start-frame events count their frames from this number.
  Demo_start_frame = Frames_rendered;
  // Must be set before the level event below, which writes the walls only when it finds this flag.
  Demo_record_walls_pending = 1;
  demo_record_new_level(Current_level);
}

void demo_start_recording() {
  const long free_space = disk_free_space();
  if (free_space < static_cast<long>(DEMO_FREE_SPACE_MIN)) {
    message_box(nullptr, 1, Game_text[TXT_OK], "%s", Game_text[TXT_NO_SPACE_FOR_DEMO]);
    return;
  }
  // Measured once, at the start. Part of the free space is held back because the trailer is still
  // written after the limit has been passed.
  Demo_size_limit = static_cast<uint32_t>(free_space - DEMO_FREE_SPACE_KEPT);
  Demo_bytes_written = 0;
  Demo_write_state = 0;
  Demo_frame_bytes = 0;
  // Set before the header is written: if that write fails, demo_stop_recording does its work only
  // in a recording or paused state.
  Demo_state = DEMO_STATE_RECORDING;
  Demo_out_file = cfile_open_disk(TEMP_NAME, "wb");
  // The first failure may mean that the folder does not exist, so it is made and the file is tried
  // once more.
  if (!Demo_out_file) {
    cfile_mkdir("demos");
    Demo_out_file = cfile_open_disk(TEMP_NAME, "wb");
  }
  if (!Demo_out_file) {
    Demo_state = DEMO_STATE_NONE;
    message_box(nullptr, 1, Game_text[TXT_OK], "%s", "Cannot open demo temp file");
    return;
  }
  demo_write_header();
}

void demo_record_new_level(int level) {
  record_event(DEMO_EVENT_NEW_LEVEL, [&](byte_writer& w) {
    // A level goes into one byte, a negative one as its two's complement: -1 is stored as 255.
    byte_write_u8(&w, static_cast<uint8_t>(level));
    byte_write_u8(&w, static_cast<uint8_t>(Current_level));
    if (!Demo_record_walls_pending) return;
    // The clamped count is both written and used for the loop, so the entries always match the
    // number before them.
    const int n = std::clamp(Num_walls, 0, MAX_WALLS);
    byte_write_s32(&w, n);
    for (int i = 0; i < n; i++) {
      const wall& wl = Wall_table[i];
      byte_write_u8(&w, wl.type);
      byte_write_u8(&w, wl.flags);
      byte_write_u8(&w, wl.state);
      // A wall that is not on a valid side still writes two zero textures, so each entry stays 7
      // bytes long.
      const bool placed = wl.segnum >= 0 && wl.segnum <= Highest_segment_index && wl.sidenum >= 0 &&
                          wl.sidenum < MAX_SIDES_PER_SEGMENT;
      const side* s = placed ? &Segment_table[wl.segnum].sides[wl.sidenum] : nullptr;
      byte_write_s16(&w, s ? s->texture : 0);
      byte_write_s16(&w, static_cast<int16_t>(s ? s->overlay : 0));
    }
  });
  Demo_record_walls_pending = 0;
}

void demo_record_start_frame(int frame_number, fix frame_time) {
  // The marks hold for one frame; without clearing them an object would be recorded in one frame
  // and then left out of the later ones.
  std::memset(Demo_viewer_marks, 0, sizeof Demo_viewer_marks);
  std::memset(Demo_drawn_marks, 0, sizeof Demo_drawn_marks);
  std::memset(Demo_window_marks, 0, sizeof Demo_window_marks);
  const clock_held held;
  const uint8_t code = DEMO_EVENT_START_FRAME;
  demo_write(&code, 1, 1);
  byte_writer w;
  // The code byte just written is already in the count and is taken off again. After a frame of 50
  // bytes the count is 51 here and 50 is stored.
  byte_write_s16(&w, static_cast<int16_t>(Demo_frame_bytes - 1));
  write_record(w);
  // The new frame starts with the code and the two-byte length, 3 bytes in all; the frame number
  // and time below are added by demo_write.
  Demo_frame_bytes = 3;
  w.bytes.clear();
  byte_write_s32(&w, frame_number - Demo_start_frame);
  byte_write_fix(&w, frame_time);
  write_record(w);
}

void demo_record_viewer_object(const object* viewer) {
  const int n = object_number(viewer);
  const int code = Demo_render_kind;
  if (n < 0 || n >= MAX_OBJECTS || code < 0 || code >= WINDOW_CODES) return;
  // A window takes one viewer a frame, and an object is not written twice for the same window. The
  // same object may still be the viewer of several windows.
  if (Demo_viewer_marks[n] == code + 1 || Demo_window_marks[code]) return;
  // One is added so that window code 0 differs from an unmarked object.
  Demo_viewer_marks[n] = static_cast<uint8_t>(code + 1);
  Demo_window_marks[code] = 1;
  record_event(DEMO_EVENT_VIEWER_OBJECT, [&](byte_writer& w) {
    byte_write_u8(&w, static_cast<uint8_t>(code));
    demo_write_object(&w, viewer);
  });
}

void demo_record_render_object(const object* obj) {
  const int n = object_number(obj);
  // Each object is written once a frame, however many windows draw it, and not at all once it has
  // been recorded as a viewer, since that event holds the same data.
  if (n < 0 || n >= MAX_OBJECTS || Demo_viewer_marks[n] || Demo_drawn_marks[n]) return;
  Demo_drawn_marks[n] = 1;
  record_event(DEMO_EVENT_RENDER_OBJECT, [&](byte_writer& w) { demo_write_object(&w, obj); });
}

// Neither reads nor sets the marks of the frame, so a morphing object may also have a viewer or
// render event. A slot without an object writes nothing.
void demo_record_morph_frame(int slot) {
  if (slot < 0 || slot >= MAX_MORPH_SLOTS) return;
  const object* obj = Morph_slots[slot].obj;
  if (!obj) return;
  record_event(DEMO_EVENT_MORPH_FRAME, [&](byte_writer& w) { demo_write_object(&w, obj); });
}

void demo_record_sound(int game_sound) {
  record_event(DEMO_EVENT_SOUND, [&](byte_writer& w) { byte_write_s32(&w, game_sound); });
}

void demo_record_sound_3d(int game_sound, fix pan, fix volume) {
  record_event(DEMO_EVENT_SOUND_3D, [&](byte_writer& w) {
    byte_write_s32(&w, game_sound);
    byte_write_fix(&w, pan);
    byte_write_fix(&w, volume);
  });
}

// The object is named by its signature, not by its number; the number is only checked, as it
// indexes the object table.
void demo_record_link_sound_to_object(int game_sound, int objnum, fix max_volume, fix max_distance,
                                      int loop_start, int loop_end) {
  if (objnum < 0 || objnum >= MAX_OBJECTS) return;
  record_event(DEMO_EVENT_LINK_SOUND_TO_OBJECT, [&](byte_writer& w) {
    byte_write_s32(&w, game_sound);
    byte_write_s32(&w, Object_table[objnum].signature);
    byte_write_fix(&w, max_volume);
    byte_write_fix(&w, max_distance);
    byte_write_s32(&w, loop_start);
    byte_write_s32(&w, loop_end);
  });
}

void demo_record_wall_hit(int segnum, int sidenum, fix damage, int playernum) {
  record_event(DEMO_EVENT_WALL_HIT, [&](byte_writer& w) {
    byte_write_s32(&w, segnum);
    byte_write_s32(&w, sidenum);
    byte_write_fix(&w, damage);
    byte_write_s32(&w, playernum);
  });
}

void demo_record_trigger(int segnum, int sidenum, int objnum, int shot) {
  record_event(DEMO_EVENT_TRIGGER, [&](byte_writer& w) {
    byte_write_s32(&w, segnum);
    byte_write_s32(&w, sidenum);
    byte_write_s32(&w, objnum);
    byte_write_s32(&w, shot);
  });
}

void demo_record_secret_level_destroyed(int destroyed) {
  record_event(DEMO_EVENT_SECRET_LEVEL_DESTROYED,
               [&](byte_writer& w) { byte_write_s32(&w, destroyed); });
}

void demo_record_wall_toggle(int segnum, int sidenum) {
  record_event(DEMO_EVENT_WALL_TOGGLE, [&](byte_writer& w) {
    byte_write_s32(&w, segnum);
    byte_write_s32(&w, sidenum);
  });
}

void demo_record_hud_message(const char* text) {
  record_event(DEMO_EVENT_HUD_MESSAGE, [&](byte_writer& w) { write_text(&w, text); });
}

void demo_record_reactor_countdown() {
  record_event(DEMO_EVENT_REACTOR_COUNTDOWN,
               [](byte_writer& w) { byte_write_s32(&w, Reactor_seconds_left); });
}

void demo_record_palette_effect(int16_t red, int16_t green, int16_t blue) {
  record_event(DEMO_EVENT_PALETTE_EFFECT, [&](byte_writer& w) {
    byte_write_s16(&w, red);
    byte_write_s16(&w, green);
    byte_write_s16(&w, blue);
  });
}

void demo_record_player_energy(int old_energy, int new_energy) {
  record_event(DEMO_EVENT_PLAYER_ENERGY, [&](byte_writer& w) {
    byte_write_u8(&w, value_byte(old_energy));
    byte_write_u8(&w, value_byte(new_energy));
  });
}

void demo_record_player_shields(int old_shields, int new_shields) {
  record_event(DEMO_EVENT_PLAYER_SHIELDS, [&](byte_writer& w) {
    byte_write_u8(&w, value_byte(old_shields));
    byte_write_u8(&w, value_byte(new_shields));
  });
}

// The shift turns full fuel of 1.0 into 65536 >> 9 = 128. A negative old value becomes the 255
// mark for none, a negative new one becomes 0.
void demo_record_player_afterburner(fix old_fuel, fix new_fuel) {
  record_event(DEMO_EVENT_PLAYER_AFTERBURNER, [&](byte_writer& w) {
    byte_write_u8(&w, value_byte(old_fuel < 0 ? -1 : old_fuel >> 9));
    byte_write_u8(&w, value_byte(new_fuel < 0 ? 0 : new_fuel >> 9));
  });
}

// Packs the low 16 bits of both values into one word, the old ones on top: old 1 and new 3 give
// 0x00010003. Higher flags are not kept.
void demo_record_player_flags(int old_flags, int new_flags) {
  record_event(DEMO_EVENT_PLAYER_FLAGS, [&](byte_writer& w) {
    byte_write_u32(
        &w, static_cast<uint32_t>(old_flags) << 16 | (static_cast<uint32_t>(new_flags) & 0xffff));
  });
}

void demo_record_player_weapon(int secondary, int slot) {
  record_event(DEMO_EVENT_PLAYER_WEAPON, [&](byte_writer& w) {
    byte_write_u8(&w, static_cast<uint8_t>(secondary));
    byte_write_u8(&w, static_cast<uint8_t>(slot));
    // The selection in force at the time of the call, taken from the group that `secondary` names.
    byte_write_u8(&w, secondary ? Secondary_weapon_selected : Primary_weapon_selected);
  });
}

void demo_record_wall_blast(int segnum, int sidenum, const vector* point) {
  record_event(DEMO_EVENT_WALL_BLAST, [&](byte_writer& w) {
    byte_write_s16(&w, static_cast<int16_t>(segnum));
    byte_write_u8(&w, static_cast<uint8_t>(sidenum));
    byte_write_vector(&w, point);
  });
}

void demo_record_homing_distance(fix distance) {
  // Only whole units are kept; the fraction is dropped.
  record_event(DEMO_EVENT_HOMING_DISTANCE,
               [&](byte_writer& w) { byte_write_s16(&w, static_cast<int16_t>(distance >> 16)); });
}

void demo_record_letterbox() { record_code(DEMO_EVENT_LETTERBOX); }
void demo_record_restore_cockpit() { record_code(DEMO_EVENT_RESTORE_COCKPIT); }
void demo_record_rear_view() { record_code(DEMO_EVENT_REAR_VIEW); }
void demo_record_restore_rear_view() { record_code(DEMO_EVENT_RESTORE_REAR_VIEW); }

void demo_record_wall_base_texture(int segnum, int sidenum, int far_segnum, int far_sidenum,
                                   int texture) {
  write_wall_texture(DEMO_EVENT_WALL_BASE_TEXTURE, segnum, sidenum, far_segnum, far_sidenum,
                     texture);
}

void demo_record_wall_overlay_texture(int segnum, int sidenum, int far_segnum, int far_sidenum,
                                      int texture) {
  write_wall_texture(DEMO_EVENT_WALL_OVERLAY_TEXTURE, segnum, sidenum, far_segnum, far_sidenum,
                     texture);
}

void demo_record_score_add(int32_t points) {
  record_event(DEMO_EVENT_SCORE_ADD, [&](byte_writer& w) { byte_write_s32(&w, points); });
}

void demo_record_primary_ammo(int old_ammo, int new_ammo) {
  write_ammo_event(DEMO_EVENT_PRIMARY_AMMO, old_ammo, new_ammo);
}

void demo_record_secondary_ammo(int old_ammo, int new_ammo) {
  write_ammo_event(DEMO_EVENT_SECONDARY_AMMO, old_ammo, new_ammo);
}

void demo_record_door_start(int segnum, int sidenum) {
  record_event(DEMO_EVENT_DOOR_START, [&](byte_writer& w) {
    byte_write_s16(&w, static_cast<int16_t>(segnum));
    byte_write_u8(&w, static_cast<uint8_t>(sidenum));
  });
}

void demo_record_laser_level(int old_level, int new_level) {
  record_event(DEMO_EVENT_LASER_LEVEL, [&](byte_writer& w) {
    byte_write_u8(&w, static_cast<uint8_t>(old_level));
    byte_write_u8(&w, static_cast<uint8_t>(new_level));
  });
}

void demo_record_cloaking_wall(int front_wall, int back_wall, uint8_t type, uint8_t state,
                               int8_t cloak_value, const fix light[4]) {
  record_event(DEMO_EVENT_CLOAKING_WALL, [&](byte_writer& w) {
    byte_write_u8(&w, static_cast<uint8_t>(front_wall));
    byte_write_u8(&w, static_cast<uint8_t>(back_wall));
    byte_write_u8(&w, type);
    byte_write_u8(&w, state);
    byte_write_s8(&w, cloak_value);
    // Each light value keeps 8 bits of fraction to fit 16 bits: 1.0 becomes 256, 0.5 becomes 128.
    for (int i = 0; i < 4; i++) byte_write_s16(&w, static_cast<int16_t>(light[i] >> 8));
  });
}

void demo_record_cockpit_change(int mode) {
  record_event(DEMO_EVENT_COCKPIT_CHANGE, [&](byte_writer& w) { byte_write_s32(&w, mode); });
}

// The guided view's two events leave the clock running.
void demo_record_guided_start() {
  const uint8_t code = DEMO_EVENT_GUIDED_START;
  demo_write(&code, 1, 1);
}

void demo_record_guided_end() {
  const uint8_t code = DEMO_EVENT_GUIDED_END;
  demo_write(&code, 1, 1);
}

// Ends a running or paused recording and does nothing in any other state. Writes the trailer,
// closes the file and then runs the name menu, so it returns only after the player has answered.
void demo_stop_recording() {
  if (Demo_state != DEMO_STATE_RECORDING && Demo_state != DEMO_STATE_PAUSED) return;
  // Without a file there is no trailer to write and nothing to name.
  if (!Demo_out_file) {
    Demo_state = DEMO_STATE_NONE;
    return;
  }
  const player& p = Player_records[Player_num];
  byte_writer w;
  byte_write_u8(&w, DEMO_EVENT_EOF);
  byte_write_s16(&w, static_cast<int16_t>(Demo_frame_bytes - 1));
  // These eight zero bytes carry no value here but hold their places in the trailer.
  byte_write_u8(&w, 0);
  byte_write_u8(&w, 0);
  byte_write_s16(&w, 0);
  byte_write_s32(&w, 0);
  write_player_values(&w, p);
  write_ammo(&w, p);
  byte_write_u8(&w, p.laser_level);
  byte_write_s32(&w, p.score);
  // The size stands four bytes before the end of the file, before the level and a last zero byte,
  // so a reader can find it from the end and step back to the trailer.
  byte_write_s16(&w, DEMO_TRAILER_SIZE);
  byte_write_u8(&w, static_cast<uint8_t>(Current_level));
  byte_write_u8(&w, 0);
  // The ending's own writes are not tested again.
  int state = Demo_write_state;
  // Keeps demo_write from testing the limit again and from calling this function a second time
  // while the trailer goes out.
  Demo_write_state = 2;
  // A trailer not written whole, or a file that does not close, is a
  // recording written only in part.
  if (demo_write(w.bytes.data(), 1, static_cast<int>(w.bytes.size())) !=
      static_cast<int>(w.bytes.size()))
    state = 2;
  Demo_write_state = state;
  // The close counts as well, because buffered data may fail to reach the disk only then.
  if (Demo_out_file && cfile_close(Demo_out_file) != 0) state = Demo_write_state = 2;
  // Cleared before the menu runs, so a demo_write from then on finds no closed file to write to.
  Demo_out_file = nullptr;
  Demo_state = DEMO_STATE_NONE;
  screen_palette_set(Game_palette);
  demo_name_recording(state == 2);
}

// Asks until the recording has a usable name or is given up. `failed` adds a warning line and
// forbids taking the name of an existing demo.
void demo_name_recording(int failed) {
  // Done once, outside the loop, so a refused name comes back as the player typed it.
  propose_next_name();
  for (;;) {
    menu_item items[2]{};
    int n = 0;
    if (failed) {
      items[n].type = MENU_ITEM_TEXT;
      items[n++].text = const_cast<char*>(Game_text[TXT_DEMO_NOT_WRITTEN_IN_FULL]);
    }
    items[n].type = MENU_ITEM_INPUT;
    // Eight characters and the closing zero fill Demo_last_name, which the menu edits in place.
    items[n].text_len = 8;
    items[n++].text = Demo_last_name;
    // The allowed characters are shared by all menus, so the old set is put back as soon as this
    // one returns.
    const char* allowed = Menu_allowed_chars;
    Menu_allowed_chars = "azAZ09__--";
    const int choice = menu_run(nullptr, Game_text[TXT_NAME_THE_DEMO], n, items, nullptr);
    Menu_allowed_chars = allowed;
    if (choice == -1) {
      // Leaving the menu throws the recording away.
      cfile_delete(TEMP_NAME);
      return;
    }
    // An empty name just shows the menu again, without a message.
    if (!Demo_last_name[0]) continue;
    if (!name_valid(Demo_last_name)) {
      message_box_with_callback(nullptr, nullptr, 1, Game_text[TXT_OK_DEMO_NAME], "%s",
                                Game_text[TXT_DEMO_NAME_CHARACTERS]);
      continue;
    }
    char target[32];
    std::snprintf(target, sizeof target, "demos/%s.dem", Demo_last_name);
    // A recording written only in part never takes the place of a demo.
    if (failed && cfile_exist(target) == 1) {
      message_box(nullptr, 1, Game_text[TXT_OK], "%s\n%s", Game_text[TXT_DEMO_NOT_WRITTEN_IN_FULL],
                  Game_text[TXT_DEMO_NAME_TAKEN]);
      continue;
    }
    if (take_name(target) != 0) {
      message_box(nullptr, 1, Game_text[TXT_OK], "%s\n'%s'", Game_text[TXT_DEMO_NOT_WRITTEN],
                  target);
      // The recording could not be given its name, so the temporary file is removed; take_name has
      // already tried to put an older demo back.
      cfile_delete(TEMP_NAME);
    }
    return;
  }
}

// A percentage only during playback: while recording it gives the bytes written so far, and
// otherwise 0.
int demo_percent_done() {
  // The product is formed in 64 bits, as position * 100 would overflow 32 bits beyond about 21
  // million bytes; the length is tested first to avoid a division by zero.
  if (Demo_state == DEMO_STATE_PLAYBACK && Demo_file_length > 0)
    return static_cast<int>(static_cast<int64_t>(Demo_in.pos) * 100 / Demo_file_length);
  if (Demo_state == DEMO_STATE_RECORDING) return static_cast<int>(Demo_bytes_written);
  return 0;
}
