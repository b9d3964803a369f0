// Level texture paging.
#include "main/mine/paging.h"

#include <cstdarg>

#include "graphics/draw.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/texmerge.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gametime.h"
#include "main/game/screenmode.h"
#include "main/mine/segment.h"
#include "main/mine/station.h"
#include "main/mine/wall.h"
#include "main/weapons/fireball.h"
#include "platform/display.h"
#include "support/console.h"

namespace {

// Robot types a boss of kind 2 can gate in.
constexpr int Boss_gate_types[] = {0, 1, 8, 9, 10, 11, 12, 15, 16, 18, 19, 20, 22};
constexpr int BOSS_GATES_ROBOTS = 2;
constexpr int REACTOR_WEAPON = 6;
constexpr int CLIP_SHIP_APPEARS = 61;
constexpr int CLIP_POWERUP_DISAPPEARS = 62;

// Callers overlap heavily, since many sides and objects share bitmaps, so the paged-out flag is
// what keeps a repeated request from reading the bitmap again.
void resident(bitmap_ref ref) {
  if (ref < MAX_BITMAP_FILES && (Piggy_bitmaps[ref].flags & BITMAP_PAGED_OUT))
    piggy_make_bitmap_resident(ref);
}

// Takes clip fields straight from the tables: a negative or too large number is ignored, which is
// why most callers here pass them untested.
void page_in_clip_number(int clip) {
  if (clip >= 0 && clip < Num_vclips) page_in_vclip(&Video_clips[clip]);
}

void page_in_texture(int texture) {
  if (texture >= 0 && texture < NumTextures) resident(Texture_bitmaps[texture]);
}

}  // namespace

// A variadic function cannot pass its arguments on directly, so they travel as a va_list, which
// has to be closed by va_end before returning.
void paging_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

void page_in_vclip(const vclip* vc) {
  // Bounded by the frame array as well as by the clip's own count, so a count that is too large
  // cannot read past the array.
  for (int i = 0; i < vc->num_frames && i < VCLIP_MAX_FRAMES; i++) resident(vc->frames[i]);
}

// The scan does not stop at the first match, because several effects may animate the same texture.
// Only animation frames and destruction results are loaded here; the texture's own bitmap is left
// to the caller.
void page_in_effect(int texture) {
  for (int i = 0; i < Num_effects; i++) {
    const effect_clip& ec = Effect_clips[i];
    if (ec.changing_wall_texture != texture) continue;
    page_in_vclip(&ec.vc);
    if (ec.destroyed_texture >= 0) page_in_texture(ec.destroyed_texture);
    page_in_clip_number(ec.destroyed_vclip);
    // These two numbers index Effect_clips, while destroyed_vclip above indexes Video_clips. Only
    // the frames of the effect they name are loaded; its own destruction results are not followed.
    if (ec.destroyed_effect >= 0 && ec.destroyed_effect < Num_effects)
      page_in_vclip(&Effect_clips[ec.destroyed_effect].vc);
    if (ec.critical_clip >= 0 && ec.critical_clip < Num_effects)
      page_in_vclip(&Effect_clips[ec.critical_clip].vc);
  }
}

void page_in_object_effects(int object_bitmap) {
  for (int i = 0; i < Num_effects; i++)
    if (Effect_clips[i].changing_object_texture == object_bitmap)
      page_in_vclip(&Effect_clips[i].vc);
}

void page_in_model(int model_num) {
  if (model_num < 0 || model_num >= Num_polygon_models) return;
  const polygon_model& pm = Polygon_model_table[model_num];
  for (int i = 0; i < pm.n_textures; i++) {
    // Textures are found through two tables: with first_texture 10, texture 2 reads slot 12 of
    // Object_bitmap_ptrs, and if that holds 40 the bitmap is Object_bitmaps[40]. Slots rise with
    // i, so the first one out of range ends the loop, while a bad pointer skips just that texture.
    const int slot = pm.first_texture + i;
    if (slot >= MAX_OBJ_BITMAPS) break;
    const int ptr = Object_bitmap_ptrs[slot];
    if (ptr < 0 || ptr >= MAX_OBJ_BITMAPS) continue;
    resident(Object_bitmaps[ptr]);
    page_in_object_effects(ptr);
  }
}

void page_in_weapon(int weapon_type) {
  if (weapon_type < 0 || weapon_type >= Num_weapon_types) return;
  const weapon_info& w = Weapon_info[weapon_type];
  if (w.picture) resident(w.picture);
  page_in_clip_number(w.flash_clip);
  page_in_clip_number(w.hit_wall_clip);
  if (w.blast_radius) page_in_clip_number(w.hit_object_clip);
  // The render type decides which field describes the weapon in flight; the others are not looked
  // at.
  switch (w.render_type) {
    case WEAPON_RENDER_BLOB: resident(w.bitmap); break;
    case WEAPON_RENDER_MODEL: page_in_model(w.model); break;
    case WEAPON_RENDER_CLIP: page_in_clip_number(w.weapon_clip); break;
    default: break;
  }
}

void page_in_robot(int robot_type) {
  if (robot_type < 0 || robot_type >= Num_robot_types) return;
  const robot_info& r = Robot_info[robot_type];
  page_in_model(r.model_num);
  page_in_clip_number(r.exp1_vclip);
  page_in_clip_number(r.exp2_vclip);
  page_in_weapon(r.weapon_type);
  // The types a boss gates in, once: a boss among them does not start the
  // list again.
  static bool in_boss;
  if (r.boss_flag == BOSS_GATES_ROBOTS && !in_boss) {
    // The flag has to be cleared again after the loop: a return in between would leave it set, and
    // later bosses would no longer load their list.
    in_boss = true;
    for (int t : Boss_gate_types) page_in_robot(t);
    in_boss = false;
    page_in_clip_number(ROBOT_MAKER_CLIP);
  }
}

void page_in_object(const object* obj) {
  // The render type tells what the object looks like now; the second switch, on the object type,
  // adds what it can fire, gate in or turn into.
  switch (obj->render_type) {
    case RENDER_TYPE_MODEL:
      // An override of -1 means the model wears its own textures; any other value is a single wall
      // texture used in their place.
      if (obj->rtype.pobj_info.tmap_override == -1)
        page_in_model(obj->rtype.pobj_info.model_num);
      else
        page_in_texture(obj->rtype.pobj_info.tmap_override);
      break;
    case RENDER_TYPE_HOSTAGE: page_in_clip_number(obj->rtype.vclip_info.clip_num); break;
    case RENDER_TYPE_POWERUP: page_in_clip_number(obj->rtype.vclip_info.clip_num); break;
    default: break;
  }
  switch (obj->type) {
    case OBJECT_TYPE_ROBOT: page_in_robot(obj->id); break;
    case OBJECT_TYPE_PLAYER: page_in_clip_number(explosion_vclip_for_object(obj, 0)); break;
    case OBJECT_TYPE_REACTOR: {
      page_in_weapon(REACTOR_WEAPON);
      const int model = obj->rtype.pobj_info.model_num;
      if (model >= 0 && model < Num_polygon_models && Dead_model_nums[model] != -1)
        page_in_model(Dead_model_nums[model]);
      break;
    }
    default: break;
  }
}

void page_in_side(int segnum, int sidenum) {
  const segment* seg = &Segment_table[segnum];
  const side* s = &seg->sides[sidenum];
  const int child = seg->children[sidenum];
  // A side without a neighbour is solid and drawn. One with a neighbour is drawn only if it has a
  // valid wall whose flags say so; any other negative child number counts as not drawn.
  const bool drawn = child == SEGMENT_NONE || (child >= 0 && s->wall >= 0 && s->wall < Num_walls &&
                                               (wall_doorway_flags(seg, sidenum) & PASS_FLAG_DRAW));
  if (!drawn) return;
  page_in_effect(s->texture);
  if (s->overlay != 0) {
    // Called for its effect on the cache, so the result is dropped. The overlay field holds more
    // than a texture number, hence the helper here and the mask below.
    if (s->texture >= 0 && s->texture < NumTextures && side_overlay_texture(s) < NumTextures)
      texture_cache_get_merged(s->texture, s->overlay);
    page_in_effect(s->overlay & OVERLAY_TEXTURE_MASK);
  } else {
    page_in_texture(s->texture);
  }
}

void page_in_robot_maker(int segnum) {
  const segment_extra& e = Segment_extras[segnum];
  if (e.special != SEGMENT_SPECIAL_ROBOT_MAKER) return;
  page_in_clip_number(ROBOT_MAKER_CLIP);
  if (e.maker < 0 || e.maker >= Num_robot_makers) return;
  const robot_maker& rm = Robot_maker_table[e.maker];
  // One bit per robot type, 32 to a word: type 37 is bit 5 of word 1. The cast to unsigned keeps
  // bit 31 an ordinary bit.
  for (int t = 0; t < 64; t++)
    if (static_cast<uint32_t>(rm.robot_flags[t / 32]) & (1u << (t % 32))) page_in_robot(t);
}

void page_in_segment(int segnum) {
  page_in_robot_maker(segnum);
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) page_in_side(segnum, k);
  // The segment's objects form a list linked by next and ended by -1; the step count stops the
  // walk should the links ever form a ring.
  for (int n = Segment_table[segnum].objects, steps = 0; n != -1 && steps < MAX_OBJECTS;
       n = Object_table[n].next, steps++)
    page_in_object(&Object_table[n]);
}

void page_in_wall_anims() {
  for (int i = 0; i < Num_walls; i++) {
    const int anim = Wall_table[i].clip_num;
    if (anim < 0 || anim >= Num_wall_anims) continue;
    const wall_anim& a = Wall_animations[anim];
    // Frames are wall texture numbers, and all of them are loaded because a side shows only one at
    // a time.
    for (int f = 0; f < a.num_frames && f < WALL_ANIM_MAX_FRAMES; f++) page_in_texture(a.frames[f]);
  }
}

void page_in_level() {
  // Loading takes real time that must not count as game time. The matching resume is at the end,
  // so an early return added in between would leave the clock stopped.
  game_time_pause();
  // Remembered before the palette is set, so that the end of the routine can put the screen back
  // to the state it was found in.
  const bool faded = Palette_faded_out != 0;
  if (faded) {
    canvas_clear(palette_closest_color(0, 0, 0));
    screen_palette_set(Game_palette);
  }
  paging_log("Loading all textures in mine...");
  for (int s = 0; s <= Highest_segment_index; s++) page_in_segment(s);
  page_in_wall_anims();
  for (int i = 0; i < Num_powerup_types; i++)
    if (Powerup_info[i].vclip >= 0) page_in_clip_number(Powerup_info[i].vclip);
  // Weapons and powerups are loaded for every type, not just those lying in the mine, since they
  // can appear during play.
  for (int i = 0; i < Num_weapon_types; i++) page_in_weapon(i);
  for (int i = 0; i < MAX_GAUGE_BITMAPS; i++)
    if (Gauge_bitmaps[i]) resident(Gauge_bitmaps[i]);
  page_in_clip_number(CLIP_SHIP_APPEARS);
  page_in_clip_number(CLIP_POWERUP_DISAPPEARS);
  paging_log("done\n");
  if (faded) {
    screen_palette_clear();
    canvas_clear(palette_closest_color(0, 0, 0));
  }
  game_time_resume();
  cockpit_redraw_request();
}
