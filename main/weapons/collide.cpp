// Collisions between objects, and weapons blowing up breakable overlays.
#include "main/weapons/collide.h"

#include <cstring>

#include "main/assets/gamedata.h"
#include "main/menus/demo.h"
#include "main/mine/lighting.h"
#include "main/mine/soundobj.h"
#include "main/mine/wall.h"
#include "main/weapons/fireball.h"
#include "support/console.h"

uint8_t Collision_pairs[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

namespace {

void pair(uint8_t a, uint8_t b) { Collision_pairs[a][b] = Collision_pairs[b][a] = 1; }

}  // namespace

void collision_table_init() {
  std::memset(Collision_pairs, 0, sizeof Collision_pairs);
  for (uint8_t t : {OBJECT_TYPE_ROBOT, OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON, OBJECT_TYPE_POWERUP})
    pair(OBJECT_TYPE_WALL, t);
  for (uint8_t t : {OBJECT_TYPE_ROBOT, OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON, OBJECT_TYPE_REACTOR})
    pair(OBJECT_TYPE_ROBOT, t);
  for (uint8_t t : {OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON}) pair(OBJECT_TYPE_HOSTAGE, t);
  for (uint8_t t : {OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON, OBJECT_TYPE_POWERUP,
                    OBJECT_TYPE_REACTOR, OBJECT_TYPE_PROP, OBJECT_TYPE_MARKER})
    pair(OBJECT_TYPE_PLAYER, t);
  for (uint8_t t : {OBJECT_TYPE_WEAPON, OBJECT_TYPE_DEBRIS, OBJECT_TYPE_REACTOR, OBJECT_TYPE_PROP})
    pair(OBJECT_TYPE_WEAPON, t);
}

namespace {

constexpr int SOUND_GLASS_BREAK = 157;
constexpr int SOUND_ROBOT_BLOCKED = 20;
constexpr int SOUND_PLAYER_BLOCKED = 71;
constexpr int CLIP_OVERLAY_BLAST = 3;
constexpr fix OVERLAY_BLAST_SIZE = 20 * F1_0;

// Who fired: a weapon's parent while it is in use, else the object itself.
const object* shooter_of(const object* hitter) {
  if (hitter && hitter->type == OBJECT_TYPE_WEAPON) {
    const int parent = hitter->ctype.laser_info.parent_num;
    return object_in_use(parent) ? &Object_table[parent] : nullptr;
  }
  return hitter;
}

void sound_at(int sound, int segnum, const vector* point) {
  if (sound >= 0) sound_link_to_position_simple(sound, segnum, 0, point, 0, F1_0);
}

}  // namespace

int blast_wall_texture(segment* seg, int sidenum, const vector* point, const object* hitter,
                       int force) {
  const int segnum = segment_number(seg);
  side* sd = &seg->sides[sidenum];
  if (sd->wall >= 0 && sd->wall < Num_walls && Wall_table[sd->wall].trigger != -1) {
    // A triggered side answers only to a ship or the guide robot.
    const object* s = shooter_of(hitter);
    const bool allowed = s && (s->type == OBJECT_TYPE_PLAYER ||
                               (s->type == OBJECT_TYPE_ROBOT && s->id < Num_robot_types &&
                                Robot_info[s->id].companion));
    if (!allowed) return 0;
  }
  const int overlay = side_overlay_texture(sd);
  if (overlay == 0 || overlay >= NumTextures) return 0;
  const texture_info& ti = Texture_info[overlay];
  const int ec = ti.effect_clip;
  if (ec == -1 && ti.destroyed_texture == -1) return 0;
  if (ec != -1 && (ec < 0 || ec >= Num_effects || Effect_clips[ec].destroyed_texture == -1 ||
                   (Effect_clips[ec].flags & EFFECT_ONE_SHOT)))
    return 0;
  if (!force) return 0;
  subtract_side_light(segnum, sidenum);
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_wall_blast(segnum, sidenum, point);
  const uint16_t turn = sd->overlay & OVERLAY_ROTATION_MASK;
  if (ec == -1) {
    explosion_create(segnum, point, OVERLAY_BLAST_SIZE, CLIP_OVERLAY_BLAST);
    sd->overlay = static_cast<uint16_t>(turn | ti.destroyed_texture);
    sound_at(SOUND_GLASS_BREAK, segnum, point);
    return 1;
  }
  effect_clip& e = Effect_clips[ec];
  explosion_create(segnum, point, e.destroyed_size, e.destroyed_vclip);
  if (e.destroyed_vclip >= 0 && e.destroyed_vclip < Num_vclips)
    sound_at(Video_clips[e.destroyed_vclip].sound, segnum, point);
  if (e.sound != -1) sound_kill_at_side(segnum, sidenum, e.sound);
  const int next = e.destroyed_effect;
  if (next >= 0 && next < Num_effects && Effect_clips[next].segment == -1) {
    effect_clip& n = Effect_clips[next];
    console_print(LOG_DEBUG, "bm_num = %d\n", n.changing_wall_texture);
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

void robot_in_blocked_maker(object* robot) {
  robot->shields -= F1_0;
  sound_link_to_object_default(SOUND_ROBOT_BLOCKED, object_number(robot), 0, F1_0);
}

void player_in_blocked_maker(object* ship) {
  ship->shields -= 4 * F1_0;
  sound_link_to_object_default(SOUND_PLAYER_BLOCKED, object_number(ship), 0, F1_0);
}
