// The kit's cockpit pictures: where each one's colour-255 window lies and
// how high the status bar is. The art code draws the pictures from this
// table; tests read it to know the windows the game must find.
#pragma once

namespace kit {

struct Cockpit_window {
  int x0, y0, x1, y1;  // inclusive
};

struct Cockpit_set {
  int width, height;          // the full and rear-view pictures' size
  Cockpit_window full, rear;  // the 3D view's window in each
  int status_bar_height;      // the status bar: as wide as the screen
};

// Low resolution (320 x 200) and high resolution (640 x 480). Both windows
// end above the status bar's top row, so the cockpit key can go from the
// full cockpit to the status bar at the same window height; the full
// cockpit's ends above its gauges (the energy bars from row 130, 314).
inline constexpr Cockpit_set Cockpit_sets[2] = {
    {320, 200, {6, 0, 313, 127}, {16, 8, 303, 143}, 50},
    {640, 480, {12, 0, 627, 271}, {32, 16, 607, 287}, 104},
};

// The status bar's weapon boxes (drawn over by the gauges), low-resolution
// coordinates, doubled for the high resolution.
inline constexpr Cockpit_window Status_bar_boxes[2] = {{34, 3, 89, 46}, {169, 3, 224, 46}};

}  // namespace kit
