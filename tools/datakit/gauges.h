// The kit's gauge art as the gauges expect it: the pictures that are drawn
// whole into off-screen canvases (each exactly its canvas's size), the rows
// of the afterburner pictures that empty first, the weapon windows cut into
// the cockpit pictures, and the largest weapon-box picture. The art code
// draws from this table; the game keeps the same numbers in its gauges, and
// a test holds the two and the written pictures together.
#pragma once
#include <array>
#include <cstddef>

namespace kit {

struct Gauge_size {
  int picture;     // gauge picture number
  int w[2], h[2];  // low, high resolution
};
inline constexpr Gauge_size Gauge_canvas_pictures[6] = {
    {21, {64, 133}, {8, 21}},  // left energy bar
    {22, {64, 133}, {8, 21}},  // right energy bar
    {23, {19, 38}, {22, 55}},  // number panel
    {20, {12, 21}, {32, 65}},  // afterburner
    {36, {16, 32}, {29, 60}},  // status-bar energy
    {71, {16, 33}, {13, 29}},  // status-bar afterburner
};

struct Gauge_run {
  int first, last, count;  // count rows of the span first..last
};
// The afterburner canvases' rows from the top: the picture's ink of each row
// lies within its span (the gauge blacks the span out as the charge falls).
inline constexpr Gauge_run Afterburner_runs_low[] = {
    {3, 11, 6}, {2, 11, 1}, {2, 10, 6}, {1, 10, 3}, {1, 9, 4}, {0, 9, 2}, {0, 8, 4},
    {1, 8, 1},  {2, 8, 1},  {3, 8, 1},  {4, 8, 1},  {5, 8, 1}, {6, 7, 1}};
inline constexpr Gauge_run Afterburner_runs_high[] = {
    {5, 20, 2}, {5, 19, 10}, {4, 19, 2},  {4, 18, 12}, {3, 18, 6},
    {3, 17, 8}, {1, 17, 4},  {1, 16, 8},  {3, 16, 2},  {5, 16, 2},
    {7, 16, 2}, {9, 15, 2},  {10, 14, 3}, {11, 13, 1}, {12, 13, 1}};

// The full cockpit's weapon windows (page coordinates, inclusive): rounded
// corners whose rows from the top are given (each repeated `repeat` times,
// the bottom mirrors them), the middle rows one span.
struct Gauge_window {
  int left, top, right, bottom;
  std::array<std::array<int, 2>, 4> corner;
  int repeat;
  std::array<int, 2> middle;
};
inline constexpr Gauge_window Cockpit_weapon_windows[2][2] = {
    {{63, 151, 121, 193, {{{8, 51}, {6, 53}, {5, 54}, {3, 55}}}, 1, {2, 56}},
     {202, 151, 263, 193, {{{6, 53}, {4, 55}, {3, 56}, {2, 57}}}, 1, {1, 58}}},
    {{121, 364, 242, 470, {{{16, 103}, {12, 107}, {10, 109}, {6, 111}}}, 2, {4, 113}},
     {404, 363, 529, 469, {{{12, 107}, {8, 111}, {6, 113}, {4, 115}}}, 2, {2, 117}}},
};
// The span of a window's row (0 = its top row).
inline constexpr std::array<int, 2> window_span(const Gauge_window& w, int row) {
  const int rows = w.bottom - w.top + 1;
  const int from_edge = row < rows / 2 ? row : rows - 1 - row;
  return from_edge < 4 * w.repeat ? w.corner[static_cast<size_t>(from_edge / w.repeat)] : w.middle;
}

// Weapon-box pictures fit between a box's picture position and its name.
inline constexpr int Weapon_picture_w[2] = {22, 44};
inline constexpr int Weapon_picture_h[2] = {18, 36};

}  // namespace kit
