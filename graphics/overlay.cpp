// Cockpit window bounds and the texture overlay merge.
#include "graphics/overlay.h"

// Scans a mask for the box around its pixels of colour 255, and lays one texture over another in
// four orientations. The box starts with its minima at the far edges and its maxima at 0, so the
// first match pulls all four onto itself. The merges share one loop and differ only in how a
// destination position becomes an overlay index.
int mask_runs_find_bounds(const bitmap* mask, int* min_x, int* min_y, int* max_x, int* max_y) {
  int x0 = mask->w - 1, y0 = mask->h - 1, x1 = 0, y1 = 0;
  bool found = false;
  for (int y = 0; y < mask->h; y++)
    for (int x = 0; x < mask->w; x++)
      if (bitmap_get_pixel(mask, x, y) == 255) {
        found = true;
        if (x < x0) x0 = x;
        if (y < y0) y0 = y;
        if (x > x1) x1 = x;
        if (y > y1) y1 = y;
      }
  *min_x = x0;
  *min_y = y0;
  *max_x = x1;
  *max_y = y1;
  return found ? 1 : 0;
}

namespace {

template <class Pos>
void merge(const uint8_t* base, const uint8_t* overlay, uint8_t* dest, Pos pos) {
  for (int y = 0; y < TEXTURE_SIZE; y++)
    for (int x = 0; x < TEXTURE_SIZE; x++) {
      // Only the overlay is read at the turned position; base and dest share one index, so dest
      // may be base itself.
      const uint8_t c = overlay[pos(x, y)];
      dest[y * TEXTURE_SIZE + x] = c != 255 ? c : base[y * TEXTURE_SIZE + x];
    }
}

constexpr int at(int col, int row) { return row * TEXTURE_SIZE + col; }
constexpr int LAST = TEXTURE_SIZE - 1;

}  // namespace

void texture_merge_rot0(const uint8_t* base, const uint8_t* overlay, uint8_t* dest) {
  merge(base, overlay, dest, [](int x, int y) { return at(x, y); });
}

void texture_merge_rot90(const uint8_t* base, const uint8_t* overlay, uint8_t* dest) {
  // Destination (0, 0) reads overlay column 63, row 0 (index 63); destination (10, 0) reads index
  // 703.
  merge(base, overlay, dest, [](int x, int y) { return at(LAST - y, x); });
}

void texture_merge_rot180(const uint8_t* base, const uint8_t* overlay, uint8_t* dest) {
  merge(base, overlay, dest, [](int x, int y) { return at(LAST - x, LAST - y); });
}

void texture_merge_rot270(const uint8_t* base, const uint8_t* overlay, uint8_t* dest) {
  merge(base, overlay, dest, [](int x, int y) { return at(y, LAST - x); });
}
