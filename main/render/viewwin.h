#pragma once
// Cockpit view windows: the small 3D views (rear view, a missile, the
// guided missile, the guide robot, a marker) that the frame composition
// shows in the two cockpit windows in place of the weapons. In the full
// cockpit and the status bar a view fills the window's box; in the
// full-screen mode it is a small box at the bottom centre of the screen.
#include "main/mine/object.h"

// Kind per window: 0 the selected weapon, 7 monitor static, else its view.
extern int Cockpit_window_kind[2];

// Per window in the full-screen mode: the view's rectangle (page
// coordinates), whether it is shown (drawn in the last frame and not ended
// since) and whether it was drawn over the border around the game window.
struct cockpit_view_rect {
  int x, y, w, h;
  int full_screen_shown;
  int over_border;
};
extern cockpit_view_rect Cockpit_view_rects[2];

// Window w (0 left, 1 right) shows the viewer's view with the label
// (null: none) and, for the guided missile (kind 5), the centre cross. With
// no viewer the view ends: the window goes to the kind given (0 its weapon
// at once, 7 static first), unless it shows its weapon or static already.
void cockpit_view_window_render(int w, object* viewer, int rear_view, int view_kind,
                                const char* label);
