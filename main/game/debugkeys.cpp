/*
 * Turns key combinations into changes to the running game: switches in shared globals, edits to
 * the local player's record, a marked route to the exit, and frame capture. debug_keys does the
 * small changes in place and hands the longer ones to helpers. For capture,
 * movie_frame_capture_toggle prepares one large buffer, movie_frame_capture fills its next slot
 * after a rendered frame, and movie_frame_flush writes the slots out and empties the count. The
 * toggle has to run first, since the other two do nothing until the buffer exists.
 */
#include "main/game/debugkeys.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/gr.h"
#include "graphics/pcx.h"
#include "graphics/texmap.h"
#include "main/ai/aifire.h"
#include "main/ai/aipath.h"
#include "main/ai/awareness.h"
#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/game/cheats.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/briefing.h"
#include "main/menus/demo.h"
#include "main/menus/demoplay.h"
#include "main/menus/dialog.h"
#include "main/menus/menu.h"
#include "main/mine/flight.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/render/frame.h"
#include "main/render/gauges.h"
#include "main/weapons/powerup.h"
#include "main/weapons/reactor.h"
#include "main/weapons/select.h"
#include "platform/display.h"
#include "platform/key.h"
#include "support/console.h"
#include "support/fix.h"

int Debug_exit_path_level = -1;

int Movie_capture_on = 0;
int Movie_capture_count = 0;
int Movie_capture_file_number = 0;
// The menu edits this buffer in place. Its 52 bytes hold 50 typed characters, one separator and
// the terminator.
char Movie_capture_dir[MOVIE_CAPTURE_DIR_SIZE] = ".\\";

namespace {

constexpr int FRAME_BYTES = MOVIE_CAPTURE_W * MOVIE_CAPTURE_H;
// 240 s before the game clock wraps.
constexpr fix GAME_TIME_NEAR_WRAP = 0x7CB70000;
// Factors of about 0.95 and 1.053 in 16.16 fixed point. They are near reciprocals, so one step out
// and one step in bring the zoom back almost exactly.
constexpr fix ZOOM_OUT = 62259;
constexpr fix ZOOM_IN = 68985;
// Laser levels 0..5 on a slider that starts one below.
constexpr int LASER_SLIDER_TOP = 6;

// One block of 250 slots of 64,000 bytes, 16,000,000 in all. It is kept after the first capture,
// and null means that no capture has got as far as making it.
std::unique_ptr<uint8_t[]> Capture_buffer;
bitmap Capture_frame;
uint8_t Capture_palette[768];

player& me() { return Player_records[Player_num]; }

void cloak_on() {
  me().flags |= PLAYER_FLAG_CLOAKED;
  ai_refresh_player_position();
  // cloak_timeout_frame counts its 30 seconds from this stamp, so cloaking again while cloaked
  // starts the full time anew.
  me().cloak_time = GameTime;
}

void cloak_toggle() {
  if (me().flags & PLAYER_FLAG_CLOAKED) {
    me().flags &= ~PLAYER_FLAG_CLOAKED;
    console_print(LOG_DEBUG, "You are DE-cloaked!\n");
  } else {
    cloak_on();
    console_print(LOG_DEBUG, "You are cloaked!\n");
  }
}

// The ship's own control type tells which mode is on, so there is no separate flag that could
// disagree with it.
void free_flight_toggle() {
  slew_stop_motion();
  inputs_flush();
  object* ship = Local_player_object;
  if (ship->control_type == CONTROL_TYPE_FLYING) {
    slew_start(ship);
    // The bit is set and cleared outright, not flipped, because the P combination flips the same
    // bit. Leaving free flight therefore starts the robots again whatever P did meanwhile.
    Game_suspend_flags |= SUSPEND_ROBOTS;
  } else {
    player_object_reset_motion(ship);
    Game_suspend_flags &= ~SUSPEND_ROBOTS;
  }
}

void briefing_prompt() {
  char name[14] = "";
  menu_item item = {};
  item.type = MENU_ITEM_INPUT;
  item.text = name;
  item.text_len = 13;
  if (menu_run(nullptr, "Briefing to play?", 1, &item, nullptr) < 0) return;
  briefing_run(name, 1);
  cockpit_redraw_request();
}

}  // namespace

// Modifiers are added into the key code, so a case matches one exact combination: R with and
// without shift are different cases. A code without a case does nothing.
void debug_keys(int key) {
  switch (key) {
    case KEY_PAD5: slew_stop_motion(); break;
    case KEY_MOD_DEL + KEY_1: debug_path_to_exit(); break;
    case KEY_MOD_DEL + KEY_0: weapon_status_log(); break;
    case KEY_MOD_DEL + KEY_R: Robots_may_fire = !Robots_may_fire; break;
    case KEY_MOD_DEL + KEY_Y: reactor_destroyed(nullptr); break;
    case KEY_MOD_DEL + KEY_P: Game_suspend_flags ^= SUSPEND_ROBOTS; break;
    case KEY_MOD_DEL + KEY_A: powerup_give_everything(200); break;
    case KEY_MOD_DEL + KEY_F: r_framerate.value = r_framerate.value != 0 ? 0.0f : 1.0f; break;
    case KEY_MOD_DEL + KEY_H: cloak_toggle(); break;
    // Shields are fixed point, so this is the smallest amount above zero, not one whole unit. The
    // shifted key sets the value just below zero.
    case KEY_MOD_DEL + KEY_K: me().shields = 1; break;
    case KEY_MOD_DEL + KEY_MOD_SHIFT + KEY_K: me().shields = -1; break;
    case KEY_MOD_DEL + KEY_L: Tmap_lighting_on = !Tmap_lighting_on; break;
    case KEY_MOD_DEL + KEY_X: me().lives++; break;
    case KEY_MOD_DEL + KEY_C:
      // The palette effect is taken off before the menu is shown and put back after it, so the two
      // calls must stay paired around cheat_menu.
      palette_effect_reset();
      cheat_menu();
      palette_effect_restore();
      break;
    case KEY_MOD_DEL + KEY_B: briefing_prompt(); break;
    case KEY_MOD_DEL + KEY_COMMA: Render_zoom = fix_mul(Render_zoom, ZOOM_OUT); break;
    case KEY_MOD_DEL + KEY_PERIOD: Render_zoom = fix_mul(Render_zoom, ZOOM_IN); break;
    case KEY_MOD_DEL + KEY_SPC: free_flight_toggle(); break;
    case KEY_MOD_DEL + KEY_F5: movie_frame_capture_toggle(); break;
    case KEY_MOD_DEL + KEY_MOD_SHIFT + KEY_R: robots_kill_all(); break;
    case KEY_MOD_DEL + KEY_MOD_SHIFT + KEY_A: powerup_give_everything(10); break;
    case KEY_MOD_DEL + KEY_MOD_SHIFT + KEY_BACKQUOTE: Viewer_object = Local_player_object; break;
    case KEY_MOD_DEL + KEY_MOD_SHIFT + KEY_B: cheat_level_done(); break;
    case KEY_MOD_DEL + KEY_MOD_ALT + KEY_F5:
      // Brings the reset in game_clock_advance within reach without hours of play; the log line
      // shows 31927 seconds.
      GameTime = GAME_TIME_NEAR_WRAP;
      console_print(LOG_DEBUG, "GameTime bashed to %d secs\n", f2i(GameTime));
      break;
    default: break;
  }
}

// Copies the record into nine menu items, runs the menu and copies the items back. The item
// numbers used for filling and for reading back must stay in step.
void cheat_menu() {
  player& p = me();
  char score[11];
  std::snprintf(score, sizeof score, "%d", static_cast<int>(p.score));
  menu_item m[9] = {};
  auto set = [&](int i, int type, const char* text, int value, int min = 0, int max = 0) {
    m[i].type = type;
    m[i].text = const_cast<char*>(text);
    m[i].value = value;
    m[i].min_value = min;
    m[i].max_value = max;
  };
  set(0, MENU_ITEM_CHECKBOX, "Invulnerability", (p.flags & PLAYER_FLAG_INVULNERABLE) != 0);
  set(1, MENU_ITEM_CHECKBOX, "Cloaked", (p.flags & PLAYER_FLAG_CLOAKED) != 0);
  set(2, MENU_ITEM_CHECKBOX, "All keys", 0);
  set(3, MENU_ITEM_SLIDER, "% Energy", f2i(p.energy), 0, 200);
  set(4, MENU_ITEM_SLIDER, "% Shields", f2i(p.shields), 0, 200);
  set(5, MENU_ITEM_TEXT, "Score:", 0);
  set(6, MENU_ITEM_INPUT, score, 0);
  // One less than the size of score, which leaves room for the terminator.
  m[6].text_len = 10;
  set(7, MENU_ITEM_SLIDER, "Laser Level", p.laser_level + 1, 0, LASER_SLIDER_TOP);
  set(8, MENU_ITEM_NUMBER, "Missiles", p.secondary_ammo[0], 0, 200);
  if (menu_run("Wimp Menu", nullptr, 9, m, nullptr) < 0) return;
  if (m[0].value) {
    p.flags |= PLAYER_FLAG_INVULNERABLE;
    // The stamp lies 1000 seconds ahead of the clock; invulnerability_timeout_frame measures the
    // elapsed time from it.
    p.invulnerable_time = GameTime + i2f(1000);
  } else {
    p.flags &= ~PLAYER_FLAG_INVULNERABLE;
  }
  // This runs whenever the box is ticked, so accepting the menu while already cloaked also
  // restarts the cloak's time.
  if (m[1].value)
    cloak_on();
  else
    p.flags &= ~PLAYER_FLAG_CLOAKED;
  // Works one way only: the box starts empty, and leaving it empty takes no keys away.
  if (m[2].value) p.flags |= PLAYER_FLAG_ALL_KEYS;
  // The sliders work in whole units, so accepting the menu drops fractions even when nothing was
  // moved: 57.5 is shown as 57 and stored as 57.
  p.energy = i2f(m[3].value);
  p.shields = i2f(m[4].value);
  // Text without digits gives 0. The clamp matters where long has 64 bits: 9999999999 is stored as
  // 2147483647 and not cut to its low 32 bits.
  p.score = static_cast<int32_t>(
      std::clamp(std::strtol(score, nullptr, 10), -0x7fffffffL - 1, 0x7fffffffL));
  // The slider's lowest place stands for "no laser" but the ship always
  // has level 0.
  p.laser_level = static_cast<uint8_t>(std::max(m[7].value - 1, 0));
  p.secondary_ammo[0] = static_cast<uint16_t>(m[8].value);
  gauges_reset_cache();
}

// Scans segments in index order and stops at the first open side, so with several exits the lowest
// segment number wins, not the nearest one.
void debug_path_to_exit() {
  for (int seg = 0; seg <= Highest_segment_index; seg++)
    for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++)
      if (Segment_table[seg].children[side] == SEGMENT_OUTSIDE) {
        console_print(LOG_DEBUG, "Exit at segment %i\n", seg);
        debug_path_show(seg);
        return;
      }
}

int debug_path_show(int goal) {
  if (Debug_exit_path_level == Current_level) return 0;
  // Set before the search, so a failed attempt also counts as this level's one try.
  Debug_exit_path_level = Current_level;
  object* ship = Local_player_object;
  // The path is built at the free end of the shared point pool. Nothing is reserved until the
  // count is added to Point_segs_next_free below.
  const int start = Point_segs_next_free;
  int16_t count = 0;
  const int room = std::min(MAX_PATH_POINTS, MAX_POINT_SEGS - start);
  // The room test comes first, so path_build is not called with a pointer at or past the end of
  // the pool.
  if (room <= 0 || path_build(ship, ship->segnum, goal, &Point_segs[start], &count,
                              DEBUG_PATH_DEPTH, 0, 0, -1, room) == -1) {
    console_print(LOG_DEBUG, "Unable to form path of length %i for myself\n", DEBUG_PATH_DEPTH);
    return 0;
  }
  Point_segs_next_free += count;
  // With fewer than 60 points left over, the marking is given up and the whole pool is reset,
  // which also drops the path just built.
  if (Point_segs_next_free + DEBUG_PATH_POOL_MARGIN > MAX_POINT_SEGS) {
    console_print(LOG_INFO, "Can't create path.  Not enough point_segs.\n");
    path_reset_all();
    return 0;
  }
  const powerup_info& info = Powerup_info[POWERUP_ENERGY];
  // Point 0 is where the path starts, at the ship, so the markers begin with point 1.
  for (int i = 1; i < count; i++) {
    const path_point& pt = Point_segs[start + i];
    console_print(LOG_DEBUG, "%3i ", static_cast<int>(pt.segnum));
    const int objnum =
        object_create(OBJECT_TYPE_POWERUP, POWERUP_ENERGY, pt.segnum, &pt.point, nullptr, info.size,
                      CONTROL_TYPE_POWERUP, MOVEMENT_TYPE_NONE, RENDER_TYPE_POWERUP);
    // Markers already placed stay in the mine, and the answer is still 1.
    if (objnum == -1) return 1;
    object& obj = Object_table[objnum];
    clip_render& c = obj.rtype.vclip_info;
    c.clip_num = info.vclip;
    c.frametime =
        info.vclip >= 0 && info.vclip < Num_vclips ? Video_clips[info.vclip].frame_time : 0;
    c.framenum = 0;
    // Each marker lives 100 seconds plus a random extra; a draw of 0x4000 adds exactly one second.
    // The markers therefore do not all vanish together.
    obj.lifeleft = i2f(100) + rand_next() * 4;
  }
  console_print(LOG_DEBUG, "\n");
  return 1;
}

namespace {

// Playback shows the recorded frames while they are captured, and poses
// between them otherwise.
void demo_interpolate_while_capturing(bool capturing) {
  if (Demo_state == DEMO_STATE_PLAYBACK) Demo_interpolate = capturing ? 0 : 1;
}

}  // namespace

void movie_frame_capture_toggle() {
  if (Movie_capture_on) {
    Movie_capture_on = 0;
    movie_frame_flush();
    demo_interpolate_while_capturing(false);
    return;
  }
  // Raised before the questions are asked, so each failing exit below has to lower it again.
  Movie_capture_on = 1;
  menu_item item = {};
  item.type = MENU_ITEM_INPUT;
  item.text = Movie_capture_dir;
  item.text_len = MOVIE_CAPTURE_DIR_LEN;
  if (menu_run(nullptr, "Directory for movie frames?", 1, &item, nullptr) < 0) {
    Movie_capture_on = 0;
    return;
  }
  // Trailing blanks are cut before the separator is checked: "C:\movies  " becomes "C:\movies\".
  // The cast keeps isspace defined for characters above 127.
  size_t n = std::strlen(Movie_capture_dir);
  while (n > 0 && std::isspace(static_cast<unsigned char>(Movie_capture_dir[n - 1]))) n--;
  Movie_capture_dir[n] = 0;
  // The test for an empty name must come first, or the index would be -1. After 50 typed
  // characters the separator lands at index 50 and the terminator at 51, the last byte.
  if (n == 0 || (Movie_capture_dir[n - 1] != '\\' && Movie_capture_dir[n - 1] != ':')) {
    Movie_capture_dir[n] = '\\';
    Movie_capture_dir[n + 1] = 0;
  }
  // The buffer of an earlier capture is used again. Its count is already 0, because
  // movie_frame_flush leaves it so on success and on failure.
  if (Capture_buffer) {
    demo_interpolate_while_capturing(true);
    return;
  }
  Capture_buffer.reset(new (std::nothrow)
                           uint8_t[static_cast<size_t>(FRAME_BYTES) * MOVIE_CAPTURE_FRAMES]);
  if (!Capture_buffer) {
    Movie_capture_on = 0;
    return;
  }
  Movie_capture_count = 0;
  Capture_frame = bitmap{};
  Capture_frame.w = MOVIE_CAPTURE_W;
  Capture_frame.h = MOVIE_CAPTURE_H;
  Capture_frame.type = BITMAP_LINEAR;
  Capture_frame.row_size = MOVIE_CAPTURE_W;
  screen_palette_read(Capture_palette);
  demo_interpolate_while_capturing(true);
}

void movie_frame_capture() {
  if (!Capture_buffer || !Current_canvas || Movie_capture_count >= MOVIE_CAPTURE_FRAMES) return;
  uint8_t* out = Capture_buffer.get() + static_cast<size_t>(Movie_capture_count) * FRAME_BYTES;
  // Colour 0 fills whatever the row copies do not reach. A canvas that is not linear leaves the
  // whole slot blank, yet it still counts as a frame.
  std::memset(out, 0, FRAME_BYTES);
  const bitmap& bm = Current_canvas->bm;
  const int w = std::min<int>(bm.w, MOVIE_CAPTURE_W), h = std::min<int>(bm.h, MOVIE_CAPTURE_H);
  if (bm.type == BITMAP_LINEAR && bm.data)
    for (int y = 0; y < h; y++)
      std::memcpy(out + y * MOVIE_CAPTURE_W, bm.data + static_cast<ptrdiff_t>(y) * bm.row_size, w);
  // Capture stays on after a full buffer is written, so a long recording goes on in batches of 250
  // with continuous file numbers.
  if (++Movie_capture_count == MOVIE_CAPTURE_FRAMES) movie_frame_flush();
}

void movie_frame_flush() {
  if (!Capture_buffer) return;
  game_time_pause();
  console_print(LOG_DEBUG, "Flushing movie buffer...");
  for (int i = 0; i < Movie_capture_count; i++) {
    // The folder takes up to 51 characters and "frm", ".pcx" and the terminator 8 more, which
    // leaves 9 of the 68 bytes for the number's digits.
    char name[MOVIE_CAPTURE_DIR_SIZE + 16];
    std::snprintf(name, sizeof name, "%sfrm%04d.pcx", Movie_capture_dir, Movie_capture_file_number);
    Capture_frame.data = Capture_buffer.get() + static_cast<size_t>(i) * FRAME_BYTES;
    if (const int rc = pcx_save(name, &Capture_frame, Capture_palette); rc != PCX_ERROR_NONE) {
      // The frames not written are dropped and capture stops; the next
      // capture begins at the frame that failed.
      Movie_capture_count = 0;
      Movie_capture_on = 0;
      console_print(LOG_DEBUG, "failed\n");
      message_box(nullptr, 1, Game_text[TXT_OK], "'%s': %s", name, pcx_error_text(rc));
      game_time_resume();
      return;
    }
    Movie_capture_file_number++;
    // Seven backspaces step back over the seven characters of "%3d/%3d", so each report overwrites
    // the last; the padded "done" covers them too.
    if (i % 5 == 0) console_print(LOG_DEBUG, "%3d/%3d\b\b\b\b\b\b\b", i, Movie_capture_count);
  }
  Movie_capture_count = 0;
  console_print(LOG_DEBUG, "done   \n");
  game_time_resume();
}
