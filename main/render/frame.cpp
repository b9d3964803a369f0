// The composition of each frame.
#include "main/render/frame.h"

#include <algorithm>
#include <cstdio>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "main/ai/ai.h"
#include "main/assets/gamefont.h"
#include "main/game/gametime.h"
#include "main/game/pause.h"
#include "main/game/player.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/menu.h"
#include "main/menus/options.h"
#include "main/mine/dynlight.h"
#include "main/mine/gameseg.h"
#include "main/mine/objdraw.h"
#include "main/render/cockpit.h"
#include "main/render/endlevel.h"
#include "main/render/gauges.h"
#include "main/render/hud.h"
#include "main/render/hudgauges.h"
#include "main/render/render.h"
#include "main/render/viewwin.h"
#include "main/weapons/fire.h"
#include "main/weapons/laser.h"
#include "platform/display.h"

// Builds the picture from frame_render down: the main view goes into the first game window canvas,
// the HUD and side windows follow, the result is copied to the page and the gauges are drawn
// there. render_scene works from Viewer_object, so showing the guided missile means swapping that
// global and putting it back. Demo_render_kind tells render_scene what to record and must be set
// before the view it describes. Switching between full cockpit and status bar abandons the current
// picture and asks for a new layout.
int Frames_rendered = 0;
vector View_position;
fix Render_zoom = RENDER_ZOOM_DEFAULT;
int Guided_forced_status_bar;
int Cockpit_view_choice[2];
int32_t Missile_view_signature = -1;
int Demo_render_kind = DEMO_VIEW_MAIN;
boxed_message Boxed_message;

// Indexed by the low three bits of a recorded kind, which drops the window bit: 0x16 gives 6, the
// "SHIP" row, and 0x11 gives 1, "GUIDED".
const demo_view_kind Demo_view_kinds[8] = {
    {0, 0, "PLAYER"},    {0, 1, "GUIDED"}, {0, 1, "MISSILE"}, {1, 3, "REAR"},
    {0, 2, "GUIDE-BOT"}, {0, 6, "MARKER"}, {0, 1, "SHIP"},    {0, 0, nullptr},
};

namespace {

constexpr fixang REAR_VIEW_HEADING = 0x7fff;
constexpr int SMALL_FONT = 8;
constexpr int BOX_FONT = 2;

// Fonts lie in pairs, the high-resolution one right after the low, so Game_fonts_hires must be 0
// or 1: SMALL_FONT gives entry 8 or 9.
font* game_font(int even_index) { return Game_fonts[even_index + Game_fonts_hires]; }

}  // namespace

// The signature tells the player's missile from a later object in the same slot. A stale pointer
// is left set, and cockpit_side_windows_draw takes that as the sign that the missile has just
// ended.
object* live_guided_missile() {
  object* m = Guided_missile_objects[Player_num];
  if (m && m->type == OBJECT_TYPE_WEAPON && m->id == GUIDED_MISSILE_ID &&
      m->signature == Guided_missile_signatures[Player_num])
    return m;
  return nullptr;
}

void render_scene(fix eye_offset, int window) {
  if (Endlevel_state != ENDLEVEL_NONE) {
    endlevel_render_frame(eye_offset);
    Frames_rendered++;
    return;
  }
  // A negative eye offset records nothing, so two views with offsets -e and +e are written once.
  // Just the main view opens a new demo frame; side views add their viewer to it.
  if (Demo_state == DEMO_STATE_RECORDING && eye_offset >= 0) {
    if (Demo_render_kind == DEMO_VIEW_MAIN)
      demo_record_start_frame(Frames_rendered, Last_frame_time);
    if (Demo_render_kind != DEMO_VIEW_NONE) demo_record_viewer_object(Viewer_object);
  }
  lighting_set_viewer(Viewer_object);
  render3d_frame_start();
  View_position = Viewer_object->pos;
  if (eye_offset != 0) vec_scale_add_to(&View_position, &Viewer_object->orient.right, eye_offset);
  int start = find_point_segment(&View_position, Viewer_object->segnum);
  // The eye may lie in no segment; the viewer's own then serves, since both the side clearance and
  // mine_render need a valid start.
  if (start == -1) start = Viewer_object->segnum;
  view_position_clear_of_sides(&View_position, start);
  matrix orient = Viewer_object->orient;
  // The turn is applied to a copy of the orientation, and just for the player's own ship, so a
  // view from a missile or robot is not reversed.
  if (Viewer_object == Local_player_object && Rear_view_active) {
    const angles turn = {0, 0, REAR_VIEW_HEADING};
    matrix m;
    angles_to_matrix(&m, &turn);
    matrix_multiply(&orient, &Viewer_object->orient, &m);
  }
  render3d_set_view(&View_position, &orient, Render_zoom);
  if (Clear_window == 1) canvas_clear(render_black_colour());
  mine_render(start, eye_offset, window);
  render3d_frame_end();
}

void guided_crosshair_draw() {
  canvas_set_color(hud_green_colour());
  const int w = Current_canvas->bm.w, h = Current_canvas->bm.h;
  const int x = w / 2, y = h / 2;
  const int s = std::max(w / 32, 5);
  // Without a usable aspect the pixels count as square, which also keeps the division below from
  // meeting zero. At width 320 the arm length s is 10; an aspect of 2.0 gives a vertical length of
  // 5.
  const fix aspect = Screen && Screen->aspect > 0 ? Screen->aspect : F1_0;
  const int len = static_cast<int>((static_cast<int64_t>(s) << 16) / aspect);
  draw_line_clipped(i2f(x - s / 2), i2f(y), i2f(x + s / 2), i2f(y));
  draw_line_clipped(i2f(x), i2f(y - len / 2), i2f(x), i2f(y + len / 2));
}

void cockpit_side_windows_draw() {
  if (Demo_state == DEMO_STATE_PLAYBACK) {
    for (int w = 0; w < 2; w++) {
      const int kind = Demo_recorded_window_kind[w];
      if (kind == 0) {
        cockpit_view_window_render(w, nullptr, 0, 0, nullptr);
        continue;
      }
      Demo_playback_view_kind[w] = kind;
      const demo_view_kind& k = Demo_view_kinds[kind & 7];
      if (kind == 3)
        cockpit_view_window_render(w, Local_player_object, 1, 3, "REAR");
      else
        cockpit_view_window_render(w, &Demo_playback_viewers[w], k.rear_view, k.view_kind, k.label);
    }
    // The recorded kinds are used up by one drawing, so a window with no new record is drawn empty
    // next time.
    Demo_playback_view_kind[0] = Demo_playback_view_kind[1] = 0;
    Demo_recorded_window_kind[0] = Demo_recorded_window_kind[1] = 0;
    return;
  }
  const int demo_state = Demo_state;
  bool right_taken = false;
  if (object* m = live_guided_missile()) {
    // The main view already shows the missile in the other case, so the window shows the ship;
    // that relies on Viewer_object having been put back.
    if (!Guided_in_main_view) {
      Demo_render_kind = DEMO_VIEW_GUIDED;
      cockpit_view_window_render(1, m, 0, 5, "GUIDED");
    } else {
      Demo_render_kind = DEMO_VIEW_SHIP;
      cockpit_view_window_render(1, Viewer_object, 0, 1, "SHIP");
    }
    right_taken = true;
  } else {
    // The pointer is set but its missile is gone: static is requested once, because the pointer is
    // cleared here.
    if (Guided_missile_objects[Player_num]) {
      if (!Guided_in_main_view)
        cockpit_view_window_render(1, nullptr, 0, VIEW_KIND_STATIC, nullptr);
      Guided_missile_objects[Player_num] = nullptr;
    }
    if (Missile_view_object) {
      // -1 means a missile not seen before, whose signature is now remembered. A later mismatch
      // shows that the slot holds another object.
      if (Missile_view_signature == -1) Missile_view_signature = Missile_view_object->signature;
      if (!Missile_view || Missile_view_object->type == OBJECT_TYPE_NONE ||
          Missile_view_object->signature != Missile_view_signature) {
        Missile_view_object = nullptr;
        Missile_view_signature = -1;
        Demo_render_kind = DEMO_VIEW_NONE;
        cockpit_view_window_render(1, nullptr, 0, VIEW_KIND_STATIC, nullptr);
      } else {
        Demo_render_kind = DEMO_VIEW_MISSILE;
        cockpit_view_window_render(1, Missile_view_object, 0, 1, "MISSILE");
        right_taken = true;
      }
    }
  }
  for (int w = 0; w < 2; w++) {
    if (w == 1 && right_taken) continue;
    switch (Cockpit_view_choice[w]) {
      case 0:
        Demo_render_kind = DEMO_VIEW_NONE;
        cockpit_view_window_render(w, nullptr, 0, 0, nullptr);
        break;
      case 1:
        if (object* robot = escort_find_object()) {
          // Window 0 gives 4 and window 1 gives 20; both have 4 in the low three bits, the
          // "GUIDE-BOT" row.
          Demo_render_kind = w * 16 + 4;
          cockpit_view_window_render(w, robot, 0, 2, "GUIDE-BOT");
        } else {
          cockpit_view_window_render(w, nullptr, 0, 0, nullptr);
          Cockpit_view_choice[w] = 0;
        }
        break;
      case 2:
        Demo_render_kind = w * 16 + 3;
        if (!Rear_view_active)
          cockpit_view_window_render(w, Local_player_object, 1, 3, "REAR");
        else
          cockpit_view_window_render(w, Local_player_object, 0, 3, "FRONT");
        break;
      case 4: Cockpit_view_choice[w] = 0; break;
      default: break;
    }
  }
  Demo_state = demo_state;
  // The next main view must find this value, or render_scene would not start a demo frame for it.
  Demo_render_kind = DEMO_VIEW_MAIN;
}

void frame_render_and_show() {
  canvas_select(&Game_window_canvases[0]);
  object* guided = Guided_in_main_view ? live_guided_missile() : nullptr;
  if (guided) {
    // The guided view is not drawn with the full cockpit. The flag remembers that the status bar
    // was forced, so that the player's own choice of it is not undone later.
    if (Cockpit_mode == COCKPIT_FULL) {
      Guided_forced_status_bar = 1;
      Cockpit_relayout_pending = 1;
      Cockpit_mode = COCKPIT_STATUS_BAR;
      return;
    }
    object* viewer = Viewer_object;
    Viewer_object = guided;
    rendered_window_begin(0, guided, 0, 0);
    render_scene(0, 0);
    wake_up_rendered_objects(guided, 0);
    // Put back before the side windows are drawn, as the "SHIP" window reads Viewer_object.
    Viewer_object = viewer;
    canvas_set_font(game_font(SMALL_FONT));
    canvas_set_font_colors(palette_closest_color(54, 0, 0), -1);
    const char* title = "Guided Missile View";
    int tw, th, aw;
    font_string_size(title, &tw, &th, &aw);
    draw_string((Current_canvas->bm.w - tw) / 2, 3, title);
    guided_crosshair_draw();
    hud_messages_draw();
  } else {
    if (Guided_forced_status_bar) {
      Guided_forced_status_bar = 0;
      Cockpit_mode = COCKPIT_FULL;
      Cockpit_relayout_pending = 1;
      return;
    }
    rendered_window_begin(0, Viewer_object, Rear_view_active, 0);
    render_scene(0, 0);
  }
  canvas_select(&Game_window_canvases[0]);
  if (!guided) hud_draw_texts();
  cockpit_side_windows_draw();
  canvas* page = current_page_canvas();
  if (Game_paused && Boxed_message.text[0] && page && Render_canvas) {
    // The box goes into the render buffer, so that it is part of what is
    // copied to the page below.
    const bitmap saved = page->bm;
    // boxed_message_show draws on the current page, so the page is pointed at the render buffer
    // for that call. Data and row size must change together, and the smaller dimensions keep the
    // clipping inside the buffer.
    page->bm.data = Render_canvas->bm.data;
    page->bm.row_size = Render_canvas->bm.row_size;
    page->bm.w = std::min(page->bm.w, Render_canvas->bm.w);
    page->bm.h = std::min(page->bm.h, Render_canvas->bm.h);
    boxed_message_show(Boxed_message.text);
    page->bm = saved;
  }
  if (Screen_flags & SCREEN_FLAG_DOUBLE_BUFFER)
    Current_page ^= 1;
  else
    Current_page = 0;
  // Fetched again because Current_page may just have changed; the copy and the gauges must go to
  // the same page.
  page = current_page_canvas();
  if (page) {
    bitmap_blit_rect_clipped(Game_window_width, Game_window_height, Game_window_left,
                             Game_window_top, 0, 0, &Game_window_canvases[0].bm, &page->bm);
    if (Screen_flags & SCREEN_FLAG_DOUBLE_BUFFER) canvas_show_page(page);
  }
  if (Cockpit_mode == COCKPIT_FULL || Cockpit_mode == COCKPIT_STATUS_BAR) {
    // The gauges choose between score and kills by the game mode, so during playback they are lent
    // the recorded game's mode.
    if (Demo_state == DEMO_STATE_PLAYBACK) Game_mode_flags = Demo_game_mode;
    gauges_draw_cockpit();
    if (Demo_state == DEMO_STATE_PLAYBACK) Game_mode_flags = 0;
  }
  screen_update();
}

void frame_render() {
  screen_mode_set(SCREEN_MODE_GAME);
  cockpit_picture_refresh(0);
  homing_warning_beep();
  if (Render_method == 0) frame_render_and_show();
  // Game time stands still during the fade, so its length does not count as play.
  game_time_pause();
  screen_palette_fade_in(Game_palette, 32);
  game_time_resume();
  Frames_rendered++;
}

void boxed_message_show(const char* text) {
  canvas* cv = canvas_select(current_page_canvas());
  canvas_set_font(game_font(BOX_FONT));
  int tw, th, aw;
  font_string_size(text, &tw, &th, &aw);
  const int sw = Screen ? Screen->width : cv->bm.w, sh = Screen ? Screen->height : cv->bm.h;
  const int x = (sw - tw) / 2, y = (sh - th) / 2;
  // On a paused frame the box is shown again over a newly rendered picture, so the earlier saved
  // area is out of date and is dropped, not put back.
  if (Boxed_message.saved) {
    bitmap_free(Boxed_message.saved);
    Boxed_message.saved = nullptr;
  }
  // The margin is split between both sides. A 100 x 20 text on a 320 x 200 screen with m = 30
  // starts at 110,90; the box runs from 95,75 to 224,124, which is 130 x 50.
  const int m = Menu_hires ? 60 : 30;
  Boxed_message.x = x;
  Boxed_message.y = y;
  Boxed_message.w = tw;
  Boxed_message.h = th;
  // frame_render_and_show passes the stored text itself, and snprintf must not copy a buffer onto
  // itself. Other texts are cut to 255 characters.
  if (text != Boxed_message.text) {
    std::snprintf(Boxed_message.text, sizeof Boxed_message.text, "%s", text);
    text = Boxed_message.text;
  }
  // The box clipped to the canvas: that part is saved and put back.
  const int left = std::max(x - m / 2, 0), top = std::max(y - m / 2, 0);
  const int right = std::min(x + tw + m / 2 - 1, cv->bm.w - 1),
            bottom = std::min(y + th + m / 2 - 1, cv->bm.h - 1);
  if (right < left || bottom < top) return;
  Boxed_message.save_x = left;
  Boxed_message.save_y = top;
  Boxed_message.saved = bitmap_create(right - left + 1, bottom - top + 1);
  // If the allocation fails the box is still drawn, but boxed_message_clear then has nothing to
  // put back.
  if (Boxed_message.saved)
    bitmap_blit_rect(right - left + 1, bottom - top + 1, 0, 0, left, top, &cv->bm,
                     Boxed_message.saved);
  menu_draw_box(left, top, right, bottom);
  canvas_set_font_colors(palette_closest_color(62, 62, 62), -1);
  draw_string(x, y, text);
}

// The null saved pointer makes a second call harmless. The text stays stored;
// frame_render_and_show draws it again just while the game is paused.
void boxed_message_clear() {
  if (!Boxed_message.saved) return;
  canvas_select(current_page_canvas());
  bitmap_draw_clipped(Boxed_message.save_x, Boxed_message.save_y, Boxed_message.saved);
  bitmap_free(Boxed_message.saved);
  Boxed_message.saved = nullptr;
}
