// Weapon wall hits and breakable overlays.
#include "main/weapons/wallhit.h"

#include <cstdint>

#include "graphics/gr.h"
#include "graphics/rle.h"
#include "main/ai/ai.h"
#include "main/ai/awareness.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/mine/fvi.h"
#include "main/mine/lighting.h"
#include "main/mine/soundobj.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/weapons/collide.h"
#include "main/weapons/fireball.h"
#include "main/weapons/shake.h"
#include "main/weapons/weaponhit.h"

namespace {

// Turns a weapon's contact with a side of the mine into blasts, sounds, texture changes and the
// weapon's own end. weapon_wall_collision runs the sequence: force field bounce, breakable
// overlay, trigger, wall code, then the effect of lava, water or plain wall, and last whether the
// weapon dies. The result of blast_wall_texture and the answer of wall_handle_hit feed the later
// sound choices, so both must come first. Weapons are not deleted here but marked
// OBJECT_FLAG_SHOULD_DIE, and side overlays and effect clips are changed in the shared tables.
constexpr int SOUND_GLASS_BREAK = 157;
constexpr int SOUND_FORCE_FIELD_BOUNCE = 41;
constexpr int SOUND_LAVA_HIT = 21;
constexpr int SOUND_WATER_MATTER = 233;
constexpr int SOUND_WATER_ENERGY = 232;
constexpr int SOUND_EXPLOSION_HIT = 11;
constexpr int SOUND_KEY_MISSING = 27;
constexpr int CLIP_OVERLAY_BLAST = 3;
constexpr int CLIP_LAVA_HIT = 5;
constexpr int CLIP_WATER_ENERGY = 84;
constexpr fix OVERLAY_BLAST_SIZE = 20 * F1_0;
// Compared with the dot of the missile's heading and the side's normal: head-on is near -1, a
// graze near 0. So -0.5 ends the bouncing and -0.1 keeps it.
constexpr fix GUIDED_LOSE_BOUNCE_DOT = -10922;  // about -1/6
constexpr fix LAVA_SMALL_BLAST_RADIUS = 15 * F1_0;
constexpr uint8_t TRANSPARENT_PIXEL = 255;

// Who fired: a weapon's parent while it is in use, else the object itself.
const object* shooter_of(const object* hitter) {
  if (hitter && hitter->type == OBJECT_TYPE_WEAPON) {
    const int parent = hitter->ctype.laser_info.parent_num;
    // Null once the parent's slot is free, and blast_wall_texture then refuses a triggered side.
    return object_in_use(parent) ? &Object_table[parent] : nullptr;
  }
  return hitter;
}

bool is_companion(const object* o) {
  return o && o->type == OBJECT_TYPE_ROBOT && o->id < Num_robot_types &&
         Robot_info[o->id].companion;
}

void sound_at(int sound, int segnum, const vector* point) {
  if (sound >= 0) sound_link_to_position_simple(sound, segnum, 0, point, 0, F1_0);
}

// x mod m in 0..m-1 for any sign of x.
int64_t wrap(int64_t x, int64_t m) {
  // C++ remainders take the sign of x: -3 % 64 is -3, which becomes 61. m must be positive.
  const int64_t r = x % m;
  return r < 0 ? r + m : r;
}

uint8_t texture_flags(int tmap) {
  return tmap >= 0 && tmap < NumTextures ? Texture_info[tmap].flags : 0;
}

// The overlay's pixel under the point is see-through.
bool overlay_clear_at(const segment* seg, int sidenum, const vector* point, int overlay) {
  const side* sd = &seg->sides[sidenum];
  const bitmap_ref ref = Texture_bitmaps[overlay];
  // The pixels must be loaded before the bitmap is read, and packed ones expanded before they can
  // be indexed by row and column.
  piggy_make_bitmap_resident(ref);
  const bitmap* bm = &Piggy_bitmaps[ref];
  // A bitmap without pixels counts as see-through, so an unforced hit does not break it.
  if (bm->w <= 0 || bm->h <= 0) return true;
  if (bm->flags & BITMAP_RLE) bm = rle_cache_get_expanded(bm);
  fix u, v;
  find_hitpoint_uv(&u, &v, nullptr, point, seg, sidenum, 0);
  int row, column;
  overlay_pixel_at(u, v, bm->w, bm->h, (sd->overlay & OVERLAY_ROTATION_MASK) >> 14, &row, &column);
  return bm->data[row * bm->row_size + column] == TRANSPARENT_PIXEL;
}

}  // namespace

void overlay_pixel_at(fix u, fix v, int w, int h, int orientation, int* row, int* column) {
  // The 64-bit product keeps large coordinates from overflowing. With w = 64, u = 1.25 gives 80
  // and wraps to 16, and u = -0.25 gives -16 and wraps to 48.
  const int64_t x = wrap((static_cast<int64_t>(u) * w) >> 16, w);
  const int64_t y = wrap((static_cast<int64_t>(v) * h) >> 16, h);
  int64_t r, c;
  // On a 64 x 64 bitmap, x = 10 and y = 3 land on row 3, column 10 in orientation 0, then on (10,
  // 60), (60, 53) and (53, 3) in orientations 1 to 3.
  switch (orientation & 3) {
    case 0: r = y, c = x; break;
    case 1: r = x, c = w - 1 - y; break;
    case 2: r = h - 1 - y, c = w - 1 - x; break;
    default: r = h - 1 - x, c = y; break;
  }
  // A bitmap that is not square turned sideways: each index wraps by its
  // own dimension.
  *row = static_cast<int>(wrap(r, h));
  *column = static_cast<int>(wrap(c, w));
}

// All the refusals come before the first change, so a return of 0 leaves the side, its light and
// the demo recording as they were.
int blast_wall_texture(segment* seg, int sidenum, const vector* point, const object* hitter,
                       int force) {
  const int segnum = segment_number(seg);
  side* sd = &seg->sides[sidenum];
  if (sd->wall >= 0 && sd->wall < Num_walls && Wall_table[sd->wall].trigger != -1) {
    // A triggered side answers only to a ship or the guide robot.
    const object* s = shooter_of(hitter);
    if (!s || (s->type != OBJECT_TYPE_PLAYER && !is_companion(s))) return 0;
  }
  const int overlay = side_overlay_texture(sd);
  if (overlay == 0 || overlay >= NumTextures) return 0;
  const texture_info& ti = Texture_info[overlay];
  const int ec = ti.effect_clip;
  if (ec == -1 && ti.destroyed_texture == -1) return 0;
  // An effect overlay needs a valid clip with a destroyed texture. A one-shot clip is refused,
  // which includes one started below, so a panel already breaking is not blown again.
  if (ec != -1 && (ec < 0 || ec >= Num_effects || Effect_clips[ec].destroyed_texture == -1 ||
                   (Effect_clips[ec].flags & EFFECT_ONE_SHOT)))
    return 0;
  // Tested last because it may have to load and expand the bitmap.
  if (!force && overlay_clear_at(seg, sidenum, point, overlay)) return 0;
  subtract_side_light(segnum, sidenum);
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_wall_blast(segnum, sidenum, point);
  // The orientation bits are carried over so that the broken texture sits the same way round as
  // the whole one. Orientation 2 keeps 0x8000 and changes just the texture number.
  const uint16_t turn = sd->overlay & OVERLAY_ROTATION_MASK;
  if (ec == -1) {
    explosion_create(segnum, point, OVERLAY_BLAST_SIZE, CLIP_OVERLAY_BLAST);
    sd->overlay = static_cast<uint16_t>(turn | (ti.destroyed_texture & OVERLAY_TEXTURE_MASK));
    sound_at(SOUND_GLASS_BREAK, segnum, point);
    return 1;
  }
  effect_clip& e = Effect_clips[ec];
  // A panel without a destroyed clip just changes.
  if (e.destroyed_vclip >= 0 && e.destroyed_vclip < Num_vclips) {
    explosion_create(segnum, point, e.destroyed_size, e.destroyed_vclip);
    sound_at(Video_clips[e.destroyed_vclip].sound, segnum, point);
  }
  // The running effect's sound is tied to this side and would otherwise play on after the panel is
  // gone.
  if (e.sound != -1) sound_kill_at_side(segnum, sidenum, e.sound);
  const int next = e.destroyed_effect;
  // An effect slot serves one side at a time, and segment -1 marks it free. When another side
  // holds it, this side goes straight to its destroyed texture.
  if (next >= 0 && next < Num_effects && Effect_clips[next].segment == -1) {
    effect_clip& n = Effect_clips[next];
    collide_log(2, "bm_num = %d\n", n.changing_wall_texture);
    // Claims the slot and restarts it at frame 0. The slot also takes over the first clip's
    // destroyed texture, the one to show once the breaking has run its course.
    n.segment = segnum;
    n.side = sidenum;
    n.time_left = n.vc.frame_time;
    n.frame_count = 0;
    n.flags |= EFFECT_ONE_SHOT;
    n.destroyed_texture = e.destroyed_texture;
    sd->overlay = static_cast<uint16_t>(turn | (n.changing_wall_texture & OVERLAY_TEXTURE_MASK));
  } else {
    sd->overlay = static_cast<uint16_t>(turn | (e.destroyed_texture & OVERLAY_TEXTURE_MASK));
  }
  return 1;
}

void weapon_wall_collision(object* w, fix, int segnum, int sidenum, const vector* point) {
  if (w->id == WEAPON_ID_OMEGA && !weapon_parent_in_range(w)) return;
  segment* seg = &Segment_table[segnum];
  const side* sd = &seg->sides[sidenum];
  const weapon_info& wi = Weapon_info[w->id < Num_weapon_types ? w->id : 0];
  // A reference, so a bounce flag cleared just below also counts in the explosion and dying tests
  // further down.
  movement_physics& pi = w->mtype.phys_info;

  if (w->id == WEAPON_ID_GUIDED_MISSILE) {
    const fix dot = vec_dot(&w->orient.forward, &sd->normals[0]);
    collide_log(2, "Guided missile dot = %7.3f\n", f2fl(dot));
    if (dot < GUIDED_LOSE_BOUNCE_DOT) {
      collide_log(2, "Guided missile loses bounciness.\n");
      pi.flags &= static_cast<uint16_t>(~PHYSICS_FLAG_BOUNCE);
    }
  }
  const uint8_t base_flags = texture_flags(sd->texture);
  const uint8_t overlay_flags =
      side_overlay_texture(sd) ? texture_flags(side_overlay_texture(sd)) : 0;
  const bool force_field = base_flags & TEXTURE_FORCE_FIELD;
  // Energy weapons bounce off force fields (the physics step turns them).
  if (force_field && (w->type != OBJECT_TYPE_WEAPON || wi.energy_per_volley != 0)) {
    // Returns before the overlay, trigger and wall code, and leaves the weapon alive. Weapons that
    // use no energy go on and hit the side normally.
    sound_at(SOUND_FORCE_FIELD_BOUNCE, segnum, point);
    return;
  }
  if (pi.velocity.x == 0 && pi.velocity.y == 0 && pi.velocity.z == 0) return;

  const int blasted = blast_wall_texture(seg, sidenum, point, w, 0);
  const int parent_num = w->ctype.laser_info.parent_num;
  const object* parent = object_in_use(parent_num) ? &Object_table[parent_num] : nullptr;
  // The type is stored in the weapon and outlives the ship. With the ship gone this is still true,
  // but parent is null and playernum stays -1.
  const bool ship_parent = w->ctype.laser_info.parent_type == OBJECT_TYPE_PLAYER;
  const bool companion_parent = is_companion(parent);
  int playernum = -1;
  if (companion_parent) {
    if (Game_mode_flags & GAME_MODE_MULTI) return;
    // The guide robot's shots reach the wall code under the local player's number.
    playernum = Player_num;
  } else if (ship_parent && parent) {
    playernum = parent->id;
  }
  // The trigger fires on a shot just when the overlay was blown, not on every hit.
  if (blasted) fire_side_trigger(seg, sidenum, parent_num, 1);
  if (w->id == WEAPON_ID_SHAKER) mega_blast_record();
  const int hit = wall_handle_hit(segnum, sidenum, w->shields, playernum, w);

  const fix strength = wi.strength[Skill_level];
  // Lava on either texture wins over water. A small blast is enlarged: strength 40.0 gives 20.0
  // and 25.0, and radius 10.0 becomes 40.0. Bouncing weapons end here too.
  if ((base_flags | overlay_flags) & TEXTURE_VOLATILE) {
    sound_at(SOUND_LAVA_HIT, segnum, point);
    const int clip = w->id == WEAPON_ID_MEGA_MISSILE ? wi.hit_object_clip : CLIP_LAVA_HIT;
    if (wi.blast_radius < LAVA_SMALL_BLAST_RADIUS)
      explosion_create_damaging(w, segnum, point, wi.hit_explosion_size + 3 * F1_0, clip,
                                strength / 4 + 10 * F1_0, wi.blast_radius + 30 * F1_0,
                                strength / 2 + 5 * F1_0, parent_num);
    else
      explosion_of_weapon(w, point);
    w->flags |= OBJECT_FLAG_SHOULD_DIE;
  } else if ((base_flags | overlay_flags) & TEXTURE_WATER) {
    // Matter weapons with a blast radius still explode in water, at half size and a quarter of
    // their strength. Energy weapons just fizzle.
    if (wi.matter) {
      sound_at(SOUND_WATER_MATTER, segnum, point);
      if (wi.blast_radius) {
        sound_link_to_object_default(SOUND_EXPLOSION_HIT, object_number(w), 0, F1_0);
        explosion_create_damaging(w, segnum, point, wi.hit_explosion_size / 2, wi.hit_object_clip,
                                  strength / 4, wi.blast_radius, strength / 2, parent_num);
      } else {
        explosion_create(w->segnum, &w->pos, wi.hit_explosion_size, wi.hit_wall_clip);
      }
    } else {
      sound_at(SOUND_WATER_ENERGY, segnum, point);
      explosion_create(w->segnum, &w->pos, wi.hit_explosion_size, CLIP_WATER_ENERGY);
    }
    w->flags |= OBJECT_FLAG_SHOULD_DIE;
  } else if (!(pi.flags & PHYSICS_FLAG_BOUNCE)) {
    // A ship's shot is quiet when the wall code reacted or an overlay broke, since those hits have
    // sounds of their own. Other shooters' shots skip that test.
    if (wi.hit_wall_sound >= 0 && !(w->flags & OBJECT_FLAG_SILENT) &&
        (!ship_parent || ((sd->wall == -1 || hit == WALL_HIT_NONE) && !blasted)))
      sound_at(wi.hit_wall_sound, w->segnum, &w->pos);
    if (wi.hit_wall_clip >= 0) {
      if (wi.blast_radius)
        explosion_of_weapon(w, point);
      else
        explosion_create(w->segnum, &w->pos, wi.hit_explosion_size, wi.hit_wall_clip);
    }
  }

  const bool bounces = pi.flags & PHYSICS_FLAG_BOUNCE;
  const bool silent = w->flags & OBJECT_FLAG_SILENT;
  // Shots of robots and others stop here: they raise no awareness and get no key or blastable wall
  // sounds.
  if (!ship_parent && !companion_parent) {
    if (!bounces) w->flags |= OBJECT_FLAG_SHOULD_DIE;
    return;
  }
  if (!silent && parent == Local_player_object) ai_raise_awareness(w, 2);
  const bool flare = w->id == WEAPON_ID_FLARE && ship_parent;
  // A ship's flare outlives a plain wall hit even without the bounce flag, but not a force field.
  if ((!bounces && !flare) || (flare && force_field)) w->flags |= OBJECT_FLAG_SHOULD_DIE;
  if (!silent) {
    if (hit == WALL_HIT_NO_KEY)
      sound_at(SOUND_KEY_MISSING, w->segnum, &w->pos);
    else if (hit == WALL_HIT_BLASTABLE && wi.hit_wall_sound >= 0)
      sound_at(SOUND_EXPLOSION_HIT, w->segnum, &w->pos);
  }
}
