// Walls: the table and what can pass a side with a wall.
#include "main/mine/wall.h"

#include <cstdarg>

#include "graphics/gr.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "support/console.h"

wall Wall_table[MAX_WALLS];
int Num_walls;
moving_door Moving_doors[MAX_DOORS];
int Num_moving_doors;

namespace {

int texture_bitmap_flags(int texture) {
  if (texture < 0 || texture >= MAX_TEXTURES) return 0;
  bitmap_ref ref = Texture_bitmaps[texture];
  return ref < MAX_BITMAP_FILES ? Piggy_bitmaps[ref].flags : 0;
}

}  // namespace

int wall_side_is_transparent(const segment* seg, int sidenum) {
  const side* s = &seg->sides[sidenum];
  if (int overlay = side_overlay_texture(s))
    return (texture_bitmap_flags(overlay) & BITMAP_SUPER_TRANSPARENT) != 0;
  return (texture_bitmap_flags(s->texture) & BITMAP_TRANSPARENT) != 0;
}

int wall_doorway_flags(const segment* seg, int sidenum) {
  const wall* w = &Wall_table[seg->sides[sidenum].wall];
  switch (w->type) {
    case WALL_TYPE_OPEN: return PASS_FLAG_FLY | PASS_FLAG_SEE_PAST;
    case WALL_TYPE_ILLUSION:
      if (w->flags & WALL_FLAG_ILLUSION_OFF) return PASS_FLAG_FLY | PASS_FLAG_SEE_PAST;
      if (wall_side_is_transparent(seg, sidenum))
        return PASS_FLAG_FLY | PASS_FLAG_DRAW | PASS_FLAG_SEE_PAST;
      return PASS_FLAG_FLY | PASS_FLAG_DRAW;
    case WALL_TYPE_BLASTABLE:
      if (w->flags & WALL_FLAG_BLASTED) return PASS_FLAG_FLY | PASS_FLAG_DRAW | PASS_FLAG_SEE_PAST;
      if (wall_side_is_transparent(seg, sidenum)) return PASS_FLAG_DRAW | PASS_FLAG_SEE_PAST;
      return PASS_FLAG_DRAW;
    default: break;
  }
  if (w->flags & WALL_FLAG_DOOR_OPENED) return PASS_FLAG_FLY | PASS_FLAG_DRAW | PASS_FLAG_SEE_PAST;
  if (w->type == WALL_TYPE_CLOAKED) return PASS_FLAG_DRAW | PASS_FLAG_SEE_PAST | PASS_FLAG_CLOAKED;
  if ((w->type == WALL_TYPE_DOOR && w->state == WALL_STATE_OPENING) ||
      wall_side_is_transparent(seg, sidenum))
    return PASS_FLAG_DRAW | PASS_FLAG_SEE_PAST;
  return PASS_FLAG_DRAW;
}

void wall_log(int level, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

void walls_clear_spare() {
  if (Num_walls < 0) wall_log(0, "Illegal Num_walls\n");
  for (int i = Num_walls < 0 ? 0 : Num_walls; i < MAX_WALLS; i++) {
    wall* w = &Wall_table[i];
    w->type = WALL_TYPE_NORMAL;
    w->hit_points = 0;
    w->flags = 0;
    w->trigger = -1;
    w->clip_num = -1;
  }
}
