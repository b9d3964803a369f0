/*
 * Plays a recorded demo from a copy of the whole file held in memory, putting the recorded objects
 * and player values into the live game tables. A start reads the header, saves the player's
 * callsign, cockpit mode and window views, and switches the main loop to the game; from then on
 * one call per real frame acts on the VCR state. Normal play compares the recorded clock with the
 * playback clock and then reads frames singly, skips ahead or blends poses between two of them.
 * Stopping puts the saved values back and jumps to the restart point, so code after a stop never
 * runs.
 */
#include "main/menus/demoplay.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "main/game/gamekeys.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/paleffect.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/demoread.h"
#include "main/render/cockpit.h"
#include "main/render/gauges.h"
#include "main/weapons/reactor.h"
#include "main/weapons/select.h"
#include "platform/findfile.h"
#include "platform/timer.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/fix.h"

// How play keeps time: 0 while undecided, 1 when recorded frames are read until they catch up with
// real time, 2 when real frames outpace the recorded ones and poses may be blended.
int Demo_sync_method;
// The playback clock, on the same scale as Demo_recorded_time: it grows by the real frame time and
// is set equal to the recorded time while the frame number is below 1.
fix Demo_played_time;
// While this is zero, sync method 2 still reads one recorded frame per real frame.
int Demo_interpolate;
int Demo_first_frame;
// Playback time at which the current blend starts; interpolate_frame gets the time passed since
// then.
fix Demo_interp_base;
// Length of the current blend, the divisor of the blend share.
fix Demo_interp_span;

namespace {

// Recorded frames passed in one call, so the speed of winding follows the real frame rate.
constexpr int REWIND_FRAMES = 10;
constexpr int FAST_FORWARD_FRAMES = 10;

// Saved by demo_start_playback and put back by demo_stop_playback, which therefore needs a start
// before it.
char Demo_saved_callsign[CALLSIGN_LEN + 1];
int Demo_saved_cockpit_mode;
int Demo_saved_window_views[2];

// Every match of "demos/*.dem": those of the device root, then those of the
// data directory unless it is the device root itself. visit returns true to
// stop.
template <typename Visit>
void walk_demo_files(Visit visit) {
  // An empty pattern is skipped. The second one is filled only for a different folder, as
  // otherwise a demo would be visited and counted twice.
  std::string patterns[2] = {"demos/*.dem", ""};
  if (Cfile_hog_dir_set &&
      !file_find_same_folder("demos", (std::string(Cfile_hog_dir) + "/demos").c_str()))
    patterns[1] = std::string(Cfile_hog_dir) + "/demos/*.dem";
  for (const std::string& pattern : patterns) {
    if (pattern.empty()) continue;
    find_file_result found;
    for (int r = file_find_first(pattern.c_str(), &found); r == 0; r = file_find_next(&found)) {
      if (visit(found.name)) {
        file_find_close();
        return;
      }
    }
    file_find_close();
  }
}

// A result of -1 also covers the end of the demo, so in normal play reaching the end stops
// playback.
void read_or_stop() {
  if (demo_read_frame() == -1) demo_stop_playback();
}

// The object table as it stood before a frame was read ahead: the poses
// kept over the frames a real frame passes, and the poses blended toward
// the next frame.
object Kept_objects[MAX_OBJECTS];
object Blended_objects[MAX_OBJECTS];

// Copies the slots up to the highest one in use and returns that index, which the caller needs to
// walk the copy. The clamp keeps at least slot 0 and stays within the table.
int objects_copy(object* to) {
  const int highest = std::clamp(Highest_object_index, 0, MAX_OBJECTS - 1);
  std::copy(Object_table, Object_table + highest + 1, to);
  return highest;
}

// Gives every object of the table read since the copy the pose it had
// in the copy, when the copy holds an object with its signature.
void objects_keep_poses(const object* copy, int highest) {
  for (int i = 0; i <= highest; i++) {
    if (copy[i].type == OBJECT_TYPE_NONE) continue;
    // Objects are matched by signature because an object may sit in another slot after a read, or
    // be gone.
    const int n = demo_find_object_by_signature(copy[i].signature);
    if (n < 0) continue;
    Object_table[n].orient = copy[i].orient;
    Object_table[n].pos = copy[i].pos;
  }
}

// Linear step in fixed point: from 10 to 20 with k at a quarter gives 12.5.
fix blend(fix from, fix to, fix k) { return from + fix_mul(to - from, k); }

// Moves obj's pose the share k of the way to next's.
void object_blend_toward(object* obj, const object& next, fix k) {
  const uint8_t r = obj->render_type;
  // These three render types keep their orientation and have just their position blended.
  if (r != RENDER_TYPE_FIREBALL && r != RENDER_TYPE_WEAPON && r != RENDER_TYPE_POWERUP) {
    vector forward = obj->orient.forward, right = obj->orient.right;
    vector f_next = next.orient.forward, r_next = next.orient.right;
    vec_scale(&forward, F1_0 - k);
    vec_scale(&f_next, k);
    vec_add_to(&forward, &f_next);
    // Nearly opposite directions cancel out around the halfway point. Too short a sum gives no
    // usable direction, so the old orientation stays.
    if (vec_normalize_quick(&forward) > F1_0 / 256) {
      vec_scale(&right, F1_0 - k);
      vec_scale(&r_next, k);
      vec_add_to(&right, &r_next);
      vec_normalize_quick(&right);
      // The blended forward and right vectors need not be at right angles, so the matrix is
      // rebuilt from them rather than filled in directly.
      vector_to_matrix(&obj->orient, &forward, nullptr, &right);
    }
  }
  obj->pos.x = blend(obj->pos.x, next.pos.x, k);
  obj->pos.y = blend(obj->pos.y, next.pos.y, k);
  obj->pos.z = blend(obj->pos.z, next.pos.z, k);
}

// Step 9 of the playback frame: reads the frames that fall within this
// real frame, keeping the poses shown, then shows the poses between the
// last shown and the next recorded frame.
void demo_interpolate_frames() {
  // The playback clock already includes this real frame, so played - frame is the moment of the
  // previous picture.
  const fix played = Demo_played_time, frame = Last_frame_time;
  // A new recorded frame is needed once less than one real frame is left before it. With played
  // 100, frame 30 and recorded 110, the span starts at 10; if the read gives a frame time of 40
  // and a recorded time of 150, the span is 50, the base 70, and the share shown is 30/50.
  if (Demo_recorded_time - played < frame) {
    Demo_interp_span = Demo_recorded_time - played;
    do {
      const int level = Current_level;
      const int highest = objects_copy(Kept_objects);
      read_or_stop();
      // Poses are not carried from one level into another: a further frame is read and the loop
      // ends with the base left as it was.
      if (level != Current_level) {
        read_or_stop();
        break;
      }
      objects_keep_poses(Kept_objects, highest);
      Demo_interp_span += Demo_frame_time;
      Demo_interp_base = played - frame;
    } while (Demo_recorded_time - played < frame);
  }
  interpolate_frame(played - Demo_interp_base, Demo_interp_span);
}

}  // namespace

int demo_count_files() {
  int n = 0;
  walk_demo_files([&](const char*) {
    n++;
    return false;
  });
  return n;
}

void demo_start_playback(const char* filename) {
  Demo_first_frame = 1;
  Demo_pace_time = 0;
  char name[FIND_FILE_NAME_SIZE] = "";
  int quiet = 0;
  if (filename) {
    std::snprintf(name, sizeof name, "%s", filename);
  } else {
    const int n = demo_count_files();
    if (n == 0) return;
    // The number counts down over a second walk: with 3 files and r at 2, two names are passed and
    // the third is taken.
    int r = rand_next() % n;
    walk_demo_files([&](const char* found) {
      if (r-- > 0) return false;
      std::snprintf(name, sizeof name, "%s", found);
      return true;
    });
    // The second walk can find fewer files than the first one counted, which leaves the name
    // empty.
    if (!name[0]) return;
    quiet = 1;
  }
  const std::string path = std::string("demos/") + name;
  if (!cfile_read_all(path.c_str(), &Demo_in_bytes)) {
    console_print(LOG_INFO, "Error reading '%s'\n", path.c_str());
    return;
  }
  Demo_in = byte_reader_over(Demo_in_bytes);
  Demo_read_error = 0;
  std::memcpy(Demo_saved_callsign, Player_records[Player_num].callsign, sizeof Demo_saved_callsign);
  Viewer_object = &Object_table[0];
  // The header is read at the play state, so that the events of its level
  // are applied.
  Demo_vcr_state = DEMO_VCR_PLAY;
  // A nonzero result means the header was refused; the data is dropped and Demo_state and the main
  // loop stay as they were.
  if (demo_read_header(quiet)) {
    Demo_in_bytes.clear();
    Demo_in = byte_reader_over(nullptr, 0);
    return;
  }
  Game_mode_flags = 0;
  Demo_state = DEMO_STATE_PLAYBACK;
  Demo_vcr_state = DEMO_VCR_PLAY;
  Demo_saved_cockpit_mode = Cockpit_mode;
  Demo_file_length = static_cast<int>(Demo_in_bytes.size());
  Demo_read_error = Demo_at_end = Demo_frame_number = Demo_cloaked_players = Demo_sync_method = 0;
  Main_loop_mode = MAIN_MODE_GAME;
  Demo_saved_window_views[0] = Cockpit_window_views[0];
  Demo_saved_window_views[1] = Cockpit_window_views[1];
  Cockpit_window_views[0] = Cockpit_window_views[1] = 0;
  // Two frames are played at once, as demo_goto_beginning also reads two after the header.
  demo_playback_frame();
  demo_playback_frame();
}

void demo_stop_playback() {
  Demo_in_bytes.clear();
  Demo_in = byte_reader_over(nullptr, 0);
  Demo_state = DEMO_STATE_NONE;
  std::memcpy(Player_records[Player_num].callsign, Demo_saved_callsign, sizeof Demo_saved_callsign);
  Player_records[Player_num].callsign[CALLSIGN_LEN] = 0;
  Cockpit_mode = Demo_saved_cockpit_mode;
  Cockpit_window_views[0] = Demo_saved_window_views[0];
  Cockpit_window_views[1] = Demo_saved_window_views[1];
  Game_mode_flags = GAME_MODE_OVER;
  Main_loop_mode = MAIN_MODE_MENU;
  restart_point_jump();
}

// Matches real time to recorded time before a frame is read. When real frames are longer, recorded
// frames are read until their clock reaches Demo_pace_time; when they are shorter, the difference
// is slept away, and equal lengths need neither. The first frame of a playback is exempt.
void demo_pace_frame(fix recorded_frame_time) {
  Demo_pace_time += Last_frame_time;
  if (!Demo_first_frame) {
    if (recorded_frame_time < Last_frame_time) {
      while (Demo_pace_time > Demo_recorded_time) read_or_stop();
    } else if (const fix wait = std::min(recorded_frame_time, FRAME_TIME_MAX) - Last_frame_time;
               wait > 0) {
      // No recorded frame lasts longer than the clock lets a frame last: a
      // damaged demo's frame time never stalls playback.
      game_time_pause();
      timer_sleep(wait);
      game_time_resume();
    }
  }
  Demo_first_frame = 0;
}

// Moves back n frames. Between reads the position lies just past a frame's start header, whose
// last ten bytes are the size of the frame before it (2), the frame number (4) and the frame time
// (4). Each round steps back, reads that frame so that its contents take effect, which moves
// forward again, and steps back once more.
void demo_back_frames(int n) {
  for (int i = 0; i < n; i++) {
    demo_seek_by(-10);
    int16_t size = byte_read_s16(&Demo_in);
    // After the size is read the position is 8 short of where it began, so this lands exactly one
    // frame back: from 1000 with a size of 200, 990 becomes 992 and then 800.
    demo_seek_by(8 - size);
    // At the end of the demo the last frame has just been shown, so it is stepped over without
    // being read again.
    if (Demo_at_end) {
      Demo_at_end = 0;
    } else {
      if (demo_read_frame() == -1) demo_stop_playback();
      Demo_at_end = 0;
    }
    demo_seek_by(-10);
    size = byte_read_s16(&Demo_in);
    demo_seek_by(8 - size);
    if (Demo_read_error || !byte_reader_ok(&Demo_in)) demo_stop_playback();
  }
}

void demo_playback_frame() {
  // Cloak and invulnerability times are renewed from the current clock even while paused, before
  // the early return below.
  for (int n = 0; n < MAX_PLAYERS; n++)
    if (Demo_cloaked_players & (1 << n)) Player_records[n].cloak_time = demo_shown_since(GameTime);
  player& p = Player_records[Player_num];
  if (p.flags & PLAYER_FLAG_INVULNERABLE) p.invulnerable_time = demo_shown_since(GameTime);
  if (Demo_vcr_state == DEMO_VCR_PAUSE) return;
  if (Demo_vcr_state == DEMO_VCR_PLAY) demo_pace_frame(Demo_frame_time);
  // Cleared before the read, so a countdown or palette effect lasts only as long as the frames
  // read go on supplying it.
  Reactor_destroyed = 0;
  Reactor_seconds_left = -1;
  Palette_effect_red = Palette_effect_green = Palette_effect_blue = 0;

  switch (Demo_vcr_state) {
    case DEMO_VCR_REWIND:
    case DEMO_VCR_STEP_BACK: {
      const int f = Demo_frame_number;
      const int level = Current_level;
      if (f == 0) return;
      if (Demo_vcr_state == DEMO_VCR_REWIND && f < REWIND_FRAMES) {
        demo_goto_beginning();
        return;
      }
      // The end mark has no frame number or time after its size field. Moving 11 on, the length of
      // a full start header, lets the fixed offsets of demo_back_frames find that size.
      if (Demo_at_end) demo_seek_by(11);
      const bool rewind = Demo_vcr_state == DEMO_VCR_REWIND;
      demo_back_frames(rewind ? REWIND_FRAMES : 1);
      if (level != Current_level) demo_open_reactor_doors();
      if (rewind) return;
      // A single step that crosses into another level goes one frame further back; the step
      // forward likewise reads a second frame.
      if (level != Current_level) demo_back_frames(1);
      Demo_vcr_state = DEMO_VCR_PAUSE;
      return;
    }
    case DEMO_VCR_FAST_FORWARD:
      if (!Demo_at_end) {
        for (int i = 0; i < FAST_FORWARD_FRAMES; i++) {
          if (demo_read_frame() == -1) {
            // A failed read is harmless at the end of the demo, where winding just pauses;
            // elsewhere it stops playback.
            if (!Demo_at_end) demo_stop_playback();
            break;
          }
          // Returning after the tenth frame keeps the fast-forward state for the next call;
          // leaving the loop early falls through to the pause.
          if (i == FAST_FORWARD_FRAMES - 1) return;
        }
      }
      Demo_vcr_state = DEMO_VCR_PAUSE;
      return;
    case DEMO_VCR_STEP_FORWARD:
      if (!Demo_at_end) {
        const int level = Current_level;
        if (demo_read_frame() == -1) {
          if (!Demo_at_end) demo_stop_playback();
        } else if (level != Current_level && demo_read_frame() == -1 && !Demo_at_end) {
          demo_stop_playback();
        }
      }
      Demo_vcr_state = DEMO_VCR_PAUSE;
      return;
    default: break;
  }

  const int f = Demo_frame_number;
  if (f < 1)
    Demo_played_time = Demo_recorded_time;
  else
    Demo_played_time += Last_frame_time;
  const fix played = Demo_played_time;
  // The method is chosen once, after more than 10 frames. With 1.0 s played, a recorded time of
  // 1.3 s exceeds 1.2 and picks blending, 0.9 s picks catching up, and 1.1 s leaves it open for
  // the next call.
  if (Demo_sync_method == 0 && f > 10) {
    if (fix_mul(played, F1_0 + F1_0 / 5) < Demo_recorded_time) {
      Demo_sync_method = 2;
      // The playback clock jumps to the recorded one plus this real frame, so the first blend
      // begins at the frame now shown.
      Demo_played_time = Demo_recorded_time + Last_frame_time;
      Demo_interp_base = Demo_recorded_time;
      Demo_interp_span = Demo_frame_time;
    } else if (Demo_recorded_time < played) {
      Demo_sync_method = 1;
    }
  }
  if (Demo_sync_method == 2 && Demo_interpolate) {
    demo_interpolate_frames();
    return;
  }
  read_or_stop();
  if (Demo_sync_method == 1)
    while (Demo_recorded_time < Demo_played_time) read_or_stop();
}

// Shows the poses at the share elapsed/span between the current table and the next recorded frame,
// then returns to the same place in the file. The share is held within 0 to 1, and a span of zero
// or less counts as 1.
void interpolate_frame(fix elapsed, fix span) {
  fix k = span > 0 ? fix_div(elapsed, span) : F1_0;
  if (k > F1_0) k = F1_0;
  if (k < 0) k = 0;
  const int highest = objects_copy(Blended_objects);
  // Looking ahead and coming back run in the pause state; play is set again only once the position
  // is restored.
  Demo_vcr_state = DEMO_VCR_PAUSE;
  if (demo_read_frame() == -1) demo_stop_playback();
  for (int i = 0; i <= highest; i++) {
    object& o = Blended_objects[i];
    if (o.type == OBJECT_TYPE_NONE) continue;
    const int n = demo_find_object_by_signature(o.signature);
    if (n >= 0) object_blend_toward(&o, Object_table[n], k);
  }
  // One read ahead, two frames back and one read forward end where the call began, with the
  // current frame read anew. The blended poses are copied in last because these reads overwrite
  // the table.
  demo_back_frames(1);
  demo_back_frames(1);
  if (demo_read_frame() == -1) demo_stop_playback();
  Demo_vcr_state = DEMO_VCR_PLAY;
  std::copy(Blended_objects, Blended_objects + highest + 1, Object_table);
  Highest_object_index = highest;
}

// Goes back to the start of the data and reads the header again, in the play state as at the start
// of playback; any failure stops playback.
void demo_goto_beginning() {
  byte_seek(&Demo_in, 0);
  Demo_vcr_state = DEMO_VCR_PLAY;
  Demo_read_error = 0;
  if (demo_read_header(0) || demo_read_frame() == -1 || demo_read_frame() == -1)
    demo_stop_playback();
  Demo_vcr_state = DEMO_VCR_PAUSE;
  Demo_at_end = 0;
}

void demo_goto_end() {
  const size_t size = Demo_in.size;
  // The fixed offsets from the end used below would reach before the data in a shorter file.
  if (size < 4 + DEMO_TRAILER_SIZE) demo_stop_playback();
  // The level is a signed byte, and 0 is no level. It is checked before it is used to load one.
  const int level = static_cast<int8_t>(Demo_in.data[size - 2]);
  if (level == 0 || level < Mission_lowest_secret_level || level > Mission_last_level) {
    demo_level_outside_mission_box();
    demo_stop_playback();
  }
  if (level != Current_level) level_load_by_number(level, 1);
  // The trailer's length stands 4 bytes before the end and is counted back from there. In a file
  // of 1000 bytes with a trailer of 63, the length is at 996 and the trailer starts at 933 with
  // the last frame's size.
  const int trailer = byte_load_s16(Demo_in.data + size - 4);
  byte_seek(&Demo_in, size - 2);
  demo_seek_by(-(trailer + 2));
  const int16_t last_size = byte_read_s16(&Demo_in);
  const size_t after_size = Demo_in.pos;
  const uint8_t cloaked = byte_read_u8(&Demo_in);
  if (Demo_game_mode & GAME_MODE_MULTI) Demo_cloaked_players = cloaked;
  byte_skip(&Demo_in, 7);
  player& p = Player_records[Player_num];
  const int energy = byte_read_u8(&Demo_in), shields = byte_read_u8(&Demo_in);
  const uint32_t flags = byte_read_u32(&Demo_in);
  const int primary = byte_read_u8(&Demo_in), secondary = byte_read_u8(&Demo_in);
  uint16_t ammo[MAX_PRIMARY_WEAPONS + MAX_SECONDARY_WEAPONS];
  for (uint16_t& a : ammo) a = byte_read_u16(&Demo_in);
  const int laser = byte_read_u8(&Demo_in);
  const int32_t score = byte_read_s32(&Demo_in);
  // The player's values are held in locals until this check passes, so a short trailer or a weapon
  // or laser number out of range changes none of them.
  if (Demo_read_error || !byte_reader_ok(&Demo_in) || primary >= MAX_PRIMARY_WEAPONS ||
      secondary >= MAX_SECONDARY_WEAPONS || laser > DEMO_LASER_LEVEL_TOP)
    demo_stop_playback();
  p.energy = i2f(energy);
  p.shields = i2f(shields);
  p.flags = flags;
  if (flags & PLAYER_FLAG_CLOAKED) {
    p.cloak_time = demo_shown_since(GameTime);
    Demo_cloaked_players |= 1 << Player_num;
  }
  if (flags & PLAYER_FLAG_INVULNERABLE) p.invulnerable_time = demo_shown_since(GameTime);
  Primary_weapon_selected = static_cast<uint8_t>(primary);
  Secondary_weapon_selected = static_cast<uint8_t>(secondary);
  for (int i = 0; i < MAX_PRIMARY_WEAPONS; i++) p.primary_ammo[i] = ammo[i];
  for (int i = 0; i < MAX_SECONDARY_WEAPONS; i++)
    p.secondary_ammo[i] = ammo[MAX_PRIMARY_WEAPONS + i];
  if (p.laser_level != laser) {
    p.laser_level = static_cast<uint8_t>(laser);
    gauges_invalidate_primary_box();
  }
  p.score = score;
  byte_seek(&Demo_in, after_size);
  // Frame sizes run from one start code to the next, so going back by the size from just after the
  // end's size field lands just after the last frame's own, on its frame number.
  demo_seek_by(-last_size);
  Demo_frame_number = byte_read_s32(&Demo_in) - 1;
  byte_read_s32(&Demo_in);
  if (Demo_read_error || !byte_reader_ok(&Demo_in)) demo_stop_playback();
  Demo_vcr_state = DEMO_VCR_PLAY;
  // The result is ignored, since reading the last frame is expected to run into the end. It is
  // read in the play state, and the pause follows.
  demo_read_frame();
  Demo_vcr_state = DEMO_VCR_PAUSE;
}
