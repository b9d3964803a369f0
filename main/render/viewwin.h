#pragma once
// Cockpit view windows: the small 3D views beside the main view.
#include "main/mine/object.h"

// Shows the viewer's view in cockpit window w (0 left, 1 right) with the
// label, or turns the window off (null viewer, kind 0) or to static (kind 7).
void cockpit_view_window_render(int w, object* viewer, int rear_view, int view_kind,
                                const char* label);
// Kind per window: 0 the selected weapon, 7 monitor static, else its view.
extern int Cockpit_window_kind[2];
