#pragma once
// The composition of each frame: the main 3D view rendered into the game
// window with the HUD over it, the cockpit's small views, the copy to the
// screen page, the gauges and the presentation; one 3D view of the current
// viewer; and the boxed message (the pause text).
#include <cstdint>

#include "graphics/gr.h"
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr fix RENDER_ZOOM_DEFAULT = 0x9000;
// Demo_render_kind values.
inline constexpr int DEMO_VIEW_MAIN = 0;
inline constexpr int DEMO_VIEW_GUIDED = 0x11;
inline constexpr int DEMO_VIEW_MISSILE = 0x12;
inline constexpr int DEMO_VIEW_SHIP = 0x16;
inline constexpr int DEMO_VIEW_NONE = -1;
// Kinds of view handed to the cockpit windows.
inline constexpr int VIEW_KIND_STATIC = 7;
// Rendering the HUD texts of the guided missile.
inline constexpr int GUIDED_MISSILE_ID = 37;

// +1 for every frame composed (and every exit-sequence view).
extern int Frames_rendered;
// The eye of the view being rendered.
extern vector View_position;
extern fix Render_zoom;
// The full cockpit was switched to the status bar for the guided missile.
extern int Guided_forced_status_bar;
// Per cockpit window: 0 nothing, 1 the guide robot, 2 the rear view
// (4, a marker's view, falls back to 0).
extern int Cockpit_view_choice[2];
// The remembered signature of Missile_view_object (main/weapons/fire.h),
// -1 until first seen.
extern int32_t Missile_view_signature;
// Written with each recorded viewer: DEMO_VIEW_*, window x 16 + 3 rear
// view, + 4 guide robot, + 5 marker.
extern int Demo_render_kind;

inline constexpr int BOXED_MESSAGE_LENGTH = 256;
// The one boxed message: its text's place and size and the screen area
// saved from under it (clipped to the canvas it was drawn on).
struct boxed_message {
  int x, y, w, h;                   // the text
  int save_x, save_y;               // where the saved area lies on the canvas
  bitmap* saved;                    // null when no box is up
  char text[BOXED_MESSAGE_LENGTH];  // the text shown
};
extern boxed_message Boxed_message;

// The local player's guided missile while it flies, else null.
object* live_guided_missile();
// Renders the current viewer's view into Current_canvas.
void render_scene(fix eye_offset, int window);
// The per-frame entry of the frame step.
void frame_render();
// Composes and presents one frame.
void frame_render_and_show();
void cockpit_side_windows_draw();
void guided_crosshair_draw();
// Shows the text centred in a box over the current page, saving what lies
// under the box first; a text wider than the page is clipped.
void boxed_message_show(const char* text);
// Puts back what the box covered.
void boxed_message_clear();
// The playback view tables, by the recorded kind 0..7.
struct demo_view_kind {
  int rear_view;
  int view_kind;
  const char* label;
};
extern const demo_view_kind Demo_view_kinds[8];
