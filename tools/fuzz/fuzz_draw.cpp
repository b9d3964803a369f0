/*
 * Walks the loaded model and bitmap tables, draws their entries into a small guarded canvas and
 * checks the guard bytes after drawing. The game data must be loaded and draw_init called first,
 * since models pass through the 3D pipeline it sets up. Both walks share the current canvas and
 * move it off their own local one when they finish.
 */
#include "fuzz_draw.h"

#include <algorithm>

#include "fuzz_support.h"
#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"

namespace fuzz {

namespace {
constexpr int W = 40, H = 30;

// The views of a model: front, side, from above at an angle, back, and one
// askew for its picture.
const angles Views[] = {
    {0, 0, static_cast<fixang>(0x8000)},
    {0, 0, 0x4000},
    {static_cast<fixang>(-0x1800), 0, static_cast<fixang>(0xa000)},
    {0, 0, 0},
    {0x1234, 0x2345, 0x3456},
};

// Joint angles for every submodel and the two glow values.
const angles Joints[MAX_SUBMODELS] = {
    {0x100, 0, 0},  {0, 0x800, 0},  {0, 0, 0x1000}, {0x2000, 0, 0}, {0, 0x3000, 0},
    {0, 0, 0x4000}, {0x5000, 0, 0}, {0, 0x6000, 0}, {0, 0, 0x7000}, {0x1111, 0x2222, 0x3333}};
const fix Glow[2] = {F1_0 / 2, F1_0};
}  // namespace

void draw_init() {
  static bool done = false;
  if (done) return;
  done = true;
  render3d_init();
  palette_load_file("durozi.256");
}

void draw_models(int first) {
  guarded_canvas cv(W, H);
  for (int n = first; n < Num_polygon_models; n++) {
    const polygon_model& pm = Polygon_model_table[n];
    // 1.7 radii away but at least one unit, so a model with a zero radius is not placed at the
    // eye.
    const fix distance = std::max(fix_mul(pm.rad, fl2f(1.7)), F1_0);
    // One bit per submodel: 3 submodels give binary 111. A count out of range falls back to bit 0
    // instead of shifting too far.
    const uint32_t all =
        pm.n_models >= 1 && pm.n_models <= MAX_SUBMODELS ? (1u << pm.n_models) - 1 : 1;
    for (int round = 0; round < 2; round++)
      for (int v = 0; v < 4; v++) {
        // Whole from every side; all parts alone, and one part alone, from
        // one side each.
        const uint32_t masks[2] = {0, v == 1 ? all : 1u << ((v + round) % MAX_SUBMODELS)};
        // Views 1 and 2 get a second draw with masks[1]: all bits for view 1, and for view 2 bit
        // 2, then bit 3 in the next round.
        for (int k = 0; k < (v == 1 || v == 2 ? 2 : 1); k++) {
          cv.clear(0);
          canvas_select(cv.get());
          render3d_frame_start();
          render3d_set_view(&Zero_vector, &Identity_matrix, 0x9000);
          const vector pos{0, 0, distance};
          matrix orient;
          angles_to_matrix(&orient, &Views[v]);
          // Flips with the round, so each view is drawn with joints and glow in one round and
          // without them in the other.
          const bool lit = (v + round) % 2 == 0;
          polymodel_draw(&pos, &orient, lit ? Joints : nullptr, n, masks[k], F1_0,
                         lit ? Glow : nullptr, nullptr, 0);
          render3d_frame_end();
          require(Instance_depth == 0, "a model left an instance open");
          require(cv.intact(), "a model drew outside its canvas");
        }
      }
    cv.clear(0);
    canvas_select(cv.get());
    polymodel_draw_picture(n, &Views[4]);
    require(cv.intact(), "a model's picture went outside its canvas");
  }
  canvas_select(nullptr);
}

namespace {
void draw_bitmaps_where(bool replaced_only) {
  guarded_canvas cv(W, H);
  canvas_select(cv.get());
  const int end =
      replaced_only ? std::max(Piggy_bitmap_count, Extra_bitmap_next) : Piggy_bitmap_count;
  for (int i = 0; i < end && i < MAX_BITMAP_FILES; i++) {
    if (replaced_only && (Piggy_bitmap_offsets[i] != 0 || !Piggy_bitmaps[i].data)) continue;
    piggy_make_bitmap_resident(static_cast<bitmap_ref>(i));
    const bitmap* bm = &Piggy_bitmaps[i];
    bitmap_draw_clipped(-3, -2, bm);
    // At most 5 by 7 pixels fit here, which exercises the right and bottom edges.
    bitmap_draw_masked_clipped(W - 5, H - 7, bm);
    require(cv.intact(), "a bitmap drew outside its canvas");
  }
  canvas_select(nullptr);
}
}  // namespace

void draw_bitmaps() { draw_bitmaps_where(false); }
void draw_replaced_bitmaps() { draw_bitmaps_where(true); }

}  // namespace fuzz
