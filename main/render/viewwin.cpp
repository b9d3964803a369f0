// Cockpit view windows.
#include "main/render/viewwin.h"

int Cockpit_window_kind[2];

// Records the window's kind; the windows are drawn with the cockpit's gauges.
void cockpit_view_window_render(int w, object*, int, int view_kind, const char*) {
  if (w == 0 || w == 1) Cockpit_window_kind[w] = view_kind;
}
