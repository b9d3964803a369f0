// Sliding textures.
#include "main/game/slide.h"

#include "main/assets/gamedata.h"
#include "main/game/gametime.h"

// Scrolls textures across the mine's sides by moving their texture coordinates every frame.
// slide_textures_init marks the sliding sides in one byte per segment, so slide_textures_frame can
// pass over segments without any; the frame step builds the marks itself when they are not ready.
uint8_t Slide_side_masks[MAX_SEGMENTS];
int Slide_masks_ready;

namespace {

const texture_info* slide_of(const side& s) {
  if (s.texture < 0 || s.texture >= NumTextures) return nullptr;
  const texture_info* t = &Texture_info[s.texture];
  return t->slide_u || t->slide_v ? t : nullptr;
}

void shift_all(uvl* corners, fix uvl::*coordinate, fix by) {
  // All four corners move together, so the texture keeps its size and angle on the side.
  for (int k = 0; k < 4; k++) corners[k].*coordinate += by;
}

}  // namespace

void slide_textures_init() {
  for (int s = 0; s <= Highest_segment_index && s < MAX_SEGMENTS; s++) {
    uint8_t mask = 0;
    for (int n = 0; n < MAX_SIDES_PER_SEGMENT; n++)
      if (slide_of(Segment_table[s].sides[n])) mask |= static_cast<uint8_t>(1 << n);
    Slide_side_masks[s] = mask;
  }
  Slide_masks_ready = 1;
}

void slide_textures_frame() {
  if (!Slide_masks_ready) slide_textures_init();
  for (int s = 0; s <= Highest_segment_index && s < MAX_SEGMENTS; s++) {
    if (!Slide_side_masks[s]) continue;
    for (int n = 0; n < MAX_SIDES_PER_SEGMENT; n++) {
      if (!(Slide_side_masks[s] & (1 << n))) continue;
      side& sd = Segment_table[s].sides[n];
      const texture_info* t = slide_of(sd);
      // The side's texture may have changed since the masks were built, so it is looked up again.
      if (!t) continue;
      // A speed of 64 becomes 0x4000, a quarter unit per second; a frame of 1/16 second then moves
      // the corners by 1/64 unit.
      const fix du = fix_mul(Last_frame_time, t->slide_u << 8),
                dv = fix_mul(Last_frame_time, t->slide_v << 8);
      for (int k = 0; k < 4; k++) {
        sd.corners[k].u += du;
        sd.corners[k].v += dv;
        if (sd.corners[k].u > 2 * F1_0) shift_all(sd.corners, &uvl::u, -F1_0);
        if (sd.corners[k].v > 2 * F1_0) shift_all(sd.corners, &uvl::v, -F1_0);
        if (sd.corners[k].u < -2 * F1_0) shift_all(sd.corners, &uvl::u, F1_0);
        if (sd.corners[k].v < -2 * F1_0) shift_all(sd.corners, &uvl::v, F1_0);
      }
    }
  }
}
