// Object drawing.
#include "main/mine/objdraw.h"

#include <algorithm>
#include <cstdarg>

#include "graphics/draw3d.h"
#include "graphics/flat.h"
#include "graphics/palette.h"
#include "graphics/texmap.h"
#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/menus/demo.h"
#include "main/mine/dynlight.h"
#include "main/mine/morph.h"
#include "main/mine/vclip.h"
#include "main/render/endlevel.h"
#include "main/render/frame.h"
#include "main/render/render.h"
#include "main/weapons/fire.h"
#include "main/weapons/fireball.h"
#include "main/weapons/hostage.h"
#include "main/weapons/laser.h"
#include "main/weapons/powerup.h"
#include "support/error.h"

// Draws an object by its render type and lets the view act back on the robots it shows.
// object_draw is the entry; objects with a model go on to object_draw_model, which settles light,
// the glow pair and the texture or cloak variant before calling the model drawer. Renderer globals
// such as flat depth, interpolation mode and darkening level are changed for one object and set
// again before returning, so a new early return must do the same. The flicker variables are shared
// between cloaked objects. wake_up_rendered_objects works separately, on the object list recorded
// for a window.
fix Cloak_flicker_delay;
int Cloak_flicker_offset;
int Cloak_flicker_step = 1;
fix Object_glow[2];

namespace {

constexpr fix WAKE_DISTANCE = i2f(100);
constexpr fix SHOT_NOTICE_SIZE = i2f(4);
constexpr fix PERMANENT_CLOAK = i2f(10);
constexpr fix PLAYER_CLOAK_TIME = i2f(30);
constexpr fix VELOCITY_GLOW_SPEED = i2f(50);
constexpr fix SNIPER_WARNING = F1_0 / 8;
constexpr int FLICKER_STEPS = 12;
constexpr int FLICKER_LEVELS = 4;

// The frame in which each object's render state was last recorded.
int Demo_recorded_frame[MAX_OBJECTS];

void draw_model_as_is(object* obj, fix light, const fix* glow, const bitmap_ref* alt, int n_alt) {
  const model_render& pi = obj->rtype.pobj_info;
  polymodel_draw(&obj->pos, &obj->orient, pi.anim_angles, pi.model_num,
                 static_cast<uint32_t>(pi.subobj_flags), light, glow, alt, n_alt);
}

bool model_ok(int model) {
  return model >= 0 && model < Num_polygon_models && model < MAX_POLYGON_MODELS;
}

}  // namespace

// The local ship glows by thrust, other physics objects by speed: full thrust gives 0.2 + 0.8 =
// 1.0, a speed of 50 gives 0.2 + 0.6 = 0.8. The sum is not capped, so a speed of 100 gives 1.4.
fix object_engine_glow(const object* obj) {
  fix glow = ENGINE_GLOW_IDLE;
  if (obj->movement_type != MOVEMENT_TYPE_PHYSICS) return glow;
  const movement_physics& pi = obj->mtype.phys_info;
  if (obj == Local_player_object && (pi.flags & PHYSICS_FLAG_USES_THRUST)) {
    // A ship record without thrust gives no thrust glow.
    if (Player_ship->max_thrust > 0)
      glow += (fix_div(vec_magnitude_quick(&pi.thrust), Player_ship->max_thrust) * 4) / 5;
  } else {
    glow += (fix_div(vec_magnitude_quick(&pi.velocity), VELOCITY_GLOW_SPEED) * 3) / 5;
  }
  return glow;
}

// A player's fade lasts 2 seconds: in the first the light falls from 1 to 0, in the next the level
// climbs from 0 towards 28, so at 1.5 seconds it is 0.5 * 28 = 14. The end of the cloak runs the
// same two phases backwards. Other objects fade in half the time.
int object_cloak_level(const object* obj, fix start, fix end, fix* scale) {
  const fix fade = obj->type == OBJECT_TYPE_PLAYER ? 2 * F1_0 : F1_0;
  const fix half = fade / 2;
  // Widened to 64 bits so that a start far from GameTime cannot overflow the difference.
  const int64_t t = static_cast<int64_t>(GameTime) - start;
  *scale = F1_0;
  if (t < half) {
    *scale = fix_div(static_cast<fix>(half - t), half);
    return -1;
  }
  if (t < fade) return (fix_div(static_cast<fix>(t - half), half) * CLOAK_LEVEL_MAX) >> 16;
  if (static_cast<int64_t>(GameTime) < static_cast<int64_t>(end) - fade) {
    Cloak_flicker_delay -= Last_frame_time;
    // A loop, so that one long frame takes several steps. The offset moves between 0 and 4 and
    // turns at both ends, which gives levels 28 to 24; a player's step lasts 2/12 of a second.
    while (Cloak_flicker_delay < 0) {
      Cloak_flicker_delay += fade / FLICKER_STEPS;
      Cloak_flicker_offset += Cloak_flicker_step;
      if (Cloak_flicker_offset <= 0 || Cloak_flicker_offset >= FLICKER_LEVELS)
        Cloak_flicker_step = -Cloak_flicker_step;
    }
    return CLOAK_LEVEL_MAX - Cloak_flicker_offset;
  }
  if (static_cast<int64_t>(GameTime) < static_cast<int64_t>(end) - half)
    return (fix_div(end - half - GameTime, half) * CLOAK_LEVEL_MAX) >> 16;
  *scale = fix_div(GameTime - (end - half), half);
  return -1;
}

void object_draw_cloaked(object* obj, fix light, fix* glow, fix start, fix end) {
  fix scale;
  const int level = object_cloak_level(obj, start, end, &scale);
  // Outside the darkened phases only the light and engine glow are scaled. The glow array belongs
  // to the caller, so its old value goes back after the draw.
  if (level < 0) {
    const fix saved = glow[0];
    glow[0] = fix_mul(glow[0], scale);
    draw_model_as_is(obj, fix_mul(light, scale), glow, nullptr, 0);
    glow[0] = saved;
    return;
  }
  Darkening_level = level;
  canvas_set_color(palette_closest_color(0, 0, 0));
  // While this hook is set, faces go to the flat-shaded drawer in black; left in place, it would
  // also apply to models drawn later.
  render3d_set_hooks(tmap_draw_flat_shaded, nullptr, nullptr);
  draw_model_as_is(obj, light, glow, nullptr, 0);
  render3d_set_hooks(nullptr, nullptr, nullptr);
  Darkening_level = 34;
}

void object_draw_model(object* obj) {
  fix light = object_draw_light(obj, nullptr);
  // The robot's glow counts in sixteenths: 16 << 12 is 1.0 as a fix.
  if (obj->type == OBJECT_TYPE_ROBOT && obj->id < MAX_ROBOT_TYPES)
    light += static_cast<fix>(Robot_info[obj->id].glow) << 12;
  if ((obj->type == OBJECT_TYPE_WEAPON && obj->id == WEAPON_ID_FLARE) ||
      obj->type == OBJECT_TYPE_MARKER)
    light += 2 * F1_0;
  const int saved_mode = Tmap_interpolation_mode;
  Tmap_interpolation_mode = 1;
  fix* glow = Object_glow;
  glow[0] = object_engine_glow(obj);
  glow[1] = HEADLIGHT_NONE;
  if (obj->type == OBJECT_TYPE_PLAYER && obj->id < MAX_PLAYERS) {
    const player& p = Player_records[obj->id];
    if (!(p.flags & PLAYER_FLAG_HEADLIGHT) || Endlevel_state != ENDLEVEL_NONE)
      glow[1] = HEADLIGHT_NONE;
    else
      glow[1] = (p.flags & PLAYER_FLAG_HEADLIGHT_ON) ? HEADLIGHT_ON : HEADLIGHT_OFF;
  }
  const int model = obj->rtype.pobj_info.model_num;
  const int override = obj->rtype.pobj_info.tmap_override;
  // This exit skips the end of the function, so it restores the interpolation mode itself.
  if (!model_ok(model)) {
    Tmap_interpolation_mode = saved_mode;
    return;
  }
  // Tested before the cloak cases, so an overridden object is drawn uncloaked. Each texture entry
  // of the model gets the same bitmap.
  if (override >= 0 && override < NumTextures) {
    bitmap_ref alt[POLYMODEL_MAX_TEXTURES];
    const int n = Polygon_model_table[model].n_textures;
    std::fill(alt, alt + n, Texture_bitmaps[override]);
    draw_model_as_is(obj, light, glow, alt, n);
  } else if (obj->type == OBJECT_TYPE_PLAYER && obj->id < MAX_PLAYERS &&
             (Player_records[obj->id].flags & PLAYER_FLAG_CLOAKED)) {
    const fix start = Player_records[obj->id].cloak_time;
    object_draw_cloaked(obj, light, glow, start, start + PLAYER_CLOAK_TIME);
  } else if (obj->type == OBJECT_TYPE_ROBOT && obj->ctype.ai_info.flags[AI_FLAG_CLOAKED]) {
    // A boss fades in and out by its own start and end times. For other robots the window moves
    // along with GameTime, 10 seconds to either side, so the fades are never reached and only the
    // full-cloak flicker remains.
    if (obj->id < MAX_ROBOT_TYPES && Robot_info[obj->id].boss_flag)
      object_draw_cloaked(obj, light, glow, Boss_cloak_began, Boss_cloak_ends);
    else
      object_draw_cloaked(obj, light, glow, GameTime - PERMANENT_CLOAK, GameTime + PERMANENT_CLOAK);
  } else {
    // A sniping robot brightens when less than an eighth of a second remains before its next shot:
    // a light of 0.5 becomes (0.5 + 0.5) * 2 = 2.0.
    if (obj->type == OBJECT_TYPE_ROBOT && obj->ctype.ai_info.behavior == AI_BEHAVIOR_SNIPE &&
        Robot_ai_state[object_number(obj)].next_fire_time < SNIPER_WARNING)
      light = (light + F1_0 / 2) * 2;
    draw_model_as_is(obj, light, glow, nullptr, 0);
    if (obj->type == OBJECT_TYPE_WEAPON && obj->id < MAX_WEAPON_TYPES) {
      const int inner = Weapon_info[obj->id].inner_model;
      if (inner != -1 && model_ok(inner) &&
          vec_distance_quick(&obj->pos, &Viewer_object->pos) <
              Simpler_model_threshold_scale * 2 * F1_0) {
        const model_render& pi = obj->rtype.pobj_info;
        polymodel_draw(&obj->pos, &obj->orient, pi.anim_angles, inner,
                       static_cast<uint32_t>(pi.subobj_flags), light, glow, nullptr, 0);
      }
    }
  }
  Tmap_interpolation_mode = saved_mode;
}

void object_draw_billboard(object* obj, bitmap_ref ref) {
  if (ref >= MAX_BITMAP_FILES) return;
  if (Piggy_bitmaps[ref].flags & BITMAP_PAGED_OUT) piggy_make_bitmap_resident(ref);
  bitmap* bm = &Piggy_bitmaps[ref];
  const int w = bm->w, h = bm->h;
  if (w <= 0 || h <= 0) return;
  // A 64 by 32 bitmap on an object of size 4 is drawn with 4 for the width and 4 * 32 / 64 = 2 for
  // the height.
  if (h < w)
    draw3d_bitmap(&obj->pos, obj->size, fix_mul_div(obj->size, h, w), bm);
  else
    draw3d_bitmap(&obj->pos, fix_mul_div(obj->size, w, h), obj->size, bm);
}

void object_draw_rod(object* obj, bitmap_ref ref, int lighted) {
  if (ref >= MAX_BITMAP_FILES) return;
  if (Piggy_bitmaps[ref].flags & BITMAP_PAGED_OUT) piggy_make_bitmap_resident(ref);
  vector top, bottom;
  vec_scale_add(&top, &obj->pos, &obj->orient.up, obj->size);
  vec_scale_add(&bottom, &obj->pos, &obj->orient.up, -obj->size);
  point3d top_p, bottom_p;
  point3d_rotate(&top_p, &top);
  point3d_rotate(&bottom_p, &bottom);
  const fix light = lighted ? object_draw_light(obj, &top_p) : F1_0;
  draw3d_rod_textured(&Piggy_bitmaps[ref], &bottom_p, obj->size, &top_p, obj->size, light);
}

// Tells a robot near the middle of the view about the last shot. The limit of 4 applies to view
// coordinates without a divide by depth, so the test covers a straight corridor along the line of
// sight, not a cone.
void robot_note_player_shot(object* robot) {
  if (Last_laser_fired < 0 || Last_laser_fired >= MAX_OBJECTS) return;
  point3d p;
  point3d_rotate(&p, &robot->pos);
  if (p.codes & CLIP_BEHIND) return;
  if (std::abs(p.x) < SHOT_NOTICE_SIZE && std::abs(p.y) < SHOT_NOTICE_SIZE) {
    robot->ctype.ai_info.threat_weapon = static_cast<int16_t>(Last_laser_fired);
    // The signature lets a reader of threat_weapon notice that the slot has passed to another
    // object.
    robot->ctype.ai_info.threat_signature = Object_table[Last_laser_fired].signature;
  }
}

void object_draw(object* obj) {
  if (obj == Viewer_object || obj->type == OBJECT_TYPE_NONE) return;
  const int saved_flat_depth = Tmap_flat_depth;
  Tmap_flat_depth = Tmap_flat_depth_objects;
  switch (obj->render_type) {
    case RENDER_TYPE_NONE: break;
    case RENDER_TYPE_MODEL:
      object_draw_model(obj);
      if (obj->type == OBJECT_TYPE_ROBOT) robot_note_player_shot(obj);
      break;
    case RENDER_TYPE_FIREBALL: fireball_draw(obj); break;
    case RENDER_TYPE_WEAPON: Laser_render(obj); break;
    case RENDER_TYPE_HOSTAGE: hostage_draw(obj); break;
    case RENDER_TYPE_POWERUP: powerup_render(obj); break;
    case RENDER_TYPE_MORPH: morph_draw_object(obj); break;
    case RENDER_TYPE_WEAPON_CLIP: weapon_clip_draw(obj); break;
    default: error_fatal("Unknown render_type <%d>", obj->render_type);
  }
  Tmap_flat_depth = saved_flat_depth;
  if (obj->render_type != RENDER_TYPE_NONE && Demo_state == DEMO_STATE_RECORDING) {
    const int n = object_number(obj);
    // Keeps an object drawn more than once in a frame from being recorded twice. Storing the frame
    // number plus one stops the zeroed table from matching frame 0.
    if (Demo_recorded_frame[n] != Frames_rendered + 1) {
      Demo_recorded_frame[n] = Frames_rendered + 1;
      demo_record_render_object(obj);
    }
  }
}

void wake_up_rendered_objects(object* viewer, int window) {
  if (window < 0 || window >= RENDERED_WINDOW_COUNT) return;
  const rendered_window& w = Rendered_windows[window];
  if (w.frame != Frames_rendered) {
    render_log("Warning: Called wake_up_rendered_objects with a bogus window.\n");
    return;
  }
  Ai_remote_viewer = object_number(viewer);
  for (int i = 0; i < w.count; i++) {
    const int n = w.objects[i];
    // Spreads the work over four frames: a slot is handled when its low two bits equal those of
    // the frame counter, so frame 6 takes slots 2, 6, 10 and so on.
    if (n < 0 || n >= MAX_OBJECTS || ((n ^ Frames_rendered) & 3) != 0) continue;
    object& o = Object_table[n];
    if (o.type != OBJECT_TYPE_ROBOT || vec_distance_quick(&o.pos, &viewer->pos) >= WAKE_DISTANCE)
      continue;
    robot_ai_state& ai = Robot_ai_state[n];
    if (ai.alert_level != 0) continue;
    o.ctype.ai_info.flags[AI_FLAG_SUB] |= AI_SUB_REMOTE_WOKEN;
    ai.alert_level = 4;
    ai.alert_timer = 3 * F1_0;
    ai.previous_visibility = 2;
  }
}
