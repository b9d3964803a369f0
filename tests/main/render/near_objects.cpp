// Objects drawn very near the eye: the flash of a shot bursting at the
// ship sits on the ship's surface, half the view away or less, and is drawn
// as a camera-facing square the object's size across. Each pixel of it shows
// the kit's bitmap at the place a double-precision model of the projection
// gives (but where the bitmap is clear), and the bitmap has texels enough
// that they stay small on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/render3d.h"
#include "graphics/rle.h"
#include "kvx_test.h"
#include "main/mine/vclip.h"
#include "main/render/frame.h"
#include "main/weapons/fireball.h"
#include "tools/frameview/kit_scene.h"

namespace {

// The clip and size of a ship's hit (the game's collision code).
constexpr int SHIP_HIT_CLIP = 1;
constexpr fix SHIP_HIT_SIZE = 5 * F1_0;

std::vector<uint8_t> texels_of(const bitmap& bm) {
  std::vector<uint8_t> px(static_cast<size_t>(bm.w * bm.h), 255);
  for (int y = 0; y < bm.h; y++) {
    const uint8_t* row = bm.data + static_cast<ptrdiff_t>(y) * bm.row_size;
    if (bm.flags & BITMAP_RLE) {
      std::fill(Rle_row_buffer, Rle_row_buffer + bm.w, uint8_t{255});
      if (!rle_row_start(&bm, y)) continue;
      row = Rle_row_buffer;
    }
    std::copy(row, row + bm.w, px.begin() + static_cast<ptrdiff_t>(y * bm.w));
  }
  return px;
}

// The viewer's view alone (no HUD), as the scene renders it.
std::vector<uint8_t> view() {
  static std::vector<uint8_t> px(320 * 200);
  static canvas cv{};
  canvas_init(&cv, px.data(), BITMAP_LINEAR, 320, 200);
  canvas_select(&cv);
  render_scene(0, 0);
  canvas_select(&Screen->cv);
  return px;
}

TEST(NearObjects, AShipsHitFlashFillsTheViewWithItsBitmapInSmallTexels) {
  static kitscene::headless_screen scr;
  Screen = &scr.scr;
  ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
  ASSERT_TRUE(kitscene::load_level("k2kit-1.rl2"));
  const kitscene::pose at = kitscene::camera_path(1)[0];
  const fix ship_size = Local_player_object->size;
  ASSERT_GT(ship_size, 0);
  const vclip& clip = Video_clips[SHIP_HIT_CLIP];
  for (int frame = 0; frame < clip.num_frames; frame++) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // Hit from straight ahead.
    kitscene::place(at);
    objects_reset_from(1);
    vector point = at.pos;
    vec_scale_add_to(&point, &at.orient.forward, ship_size);
    const int n = explosion_create(at.segnum, &point, SHIP_HIT_SIZE, SHIP_HIT_CLIP);
    ASSERT_GE(n, 0);
    object& o = Object_table[n];
    const int last = clip.num_frames - 1;
    o.lifeleft = static_cast<fix>(static_cast<int64_t>(clip.play_time) * (last - frame) / last + 1);
    ASSERT_EQ(vclip_frame_for_time(SHIP_HIT_CLIP, o.lifeleft), frame);
    const std::vector<uint8_t> shown = view();
    bitmap& bm = Piggy_bitmaps[clip.frames[frame]];
    ASSERT_FALSE(bm.flags & BITMAP_PAGED_OUT);
    const std::vector<uint8_t> texels = texels_of(bm);

    // The model: the point straight ahead at the ship's size, a square of
    // the object's size (the longer side of the bitmap), projected.
    const double z = ship_size / 65536.0 * (Render3d_matrix_scale.z / 65536.0),
                 half = SHIP_HIT_SIZE / 65536.0;
    const double hw = Render3d_half_width / 65536.0, hh = Render3d_half_height / 65536.0;
    const double half_w = half * (bm.h < bm.w ? 1.0 : double(bm.w) / bm.h) * hw / z *
                          (Render3d_matrix_scale.x / 65536.0);
    const double half_h = half * (bm.h < bm.w ? double(bm.h) / bm.w : 1.0) * hh / z *
                          (Render3d_matrix_scale.y / 65536.0);
    const double left = hw - half_w, top = hh - half_h;
    // A texel of the bitmap is at most 16 pixels of the screen across.
    EXPECT_LE(2 * half_w / bm.w, 16.0) << bm.w << " texels across " << 2 * half_w << " pixels";
    EXPECT_LE(2 * half_h / bm.h, 16.0) << bm.h << " texels down " << 2 * half_h << " pixels";
    // The flash covers the whole view.
    EXPECT_LT(left, 0);
    EXPECT_LT(top, 0);

    const int W = 320, H = 200;
    int wrong = 0, flash = 0;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        const size_t i = static_cast<size_t>(y * W + x);
        const double u = (x + 0.5 - left) / (2 * half_w) * (bm.w - 1);
        const double v = (y + 0.5 - top) / (2 * half_h) * (bm.h - 1);
        bool fits = false, clear = false;
        for (int dv = -1; dv <= 1; dv++)
          for (int du = -1; du <= 1; du++) {
            const int c = std::clamp(static_cast<int>(std::floor(u)) + du, 0, bm.w - 1);
            const int r = std::clamp(static_cast<int>(std::floor(v)) + dv, 0, bm.h - 1);
            const uint8_t t = texels[static_cast<size_t>(r * bm.w + c)];
            if (t == 255)
              clear = true;
            else
              fits = fits || shown[i] == t;
          }
        flash += !clear;
        // Where the bitmap is clear the mine shows through (lit by the flash).
        if (!fits && !clear) wrong++;
      }
    EXPECT_LT(wrong, W * H / 100) << "pixels that do not show the bitmap";
    EXPECT_GT(flash, W * H / 4) << "pixels inside the flash's body";
  }
}

}  // namespace
