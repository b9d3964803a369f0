// Explosions.
#include "main/weapons/fireball.h"

#include "main/assets/gamedata.h"
#include "main/game/gametime.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/soundobj.h"
#include "main/mine/vclip.h"
#include "main/mine/wall.h"
#include "support/console.h"

wall_explosion Wall_explosions[MAX_WALL_EXPLOSIONS];

void fireball_draw(object* obj) { vclip_draw_object(obj, obj->lifeleft, 0, obj->id); }

int explosion_create(int segnum, const vector* pos, fix size, int clip) {
  if (clip < 0 || clip >= Num_vclips) return -1;
  const int objnum =
      object_create(OBJECT_TYPE_FIREBALL, static_cast<uint8_t>(clip), segnum, pos, nullptr, size,
                    CONTROL_TYPE_EXPLOSION, MOVEMENT_TYPE_NONE, RENDER_TYPE_FIREBALL);
  if (objnum < 0) return -1;
  object& o = Object_table[objnum];
  o.lifeleft = Video_clips[clip].play_time;
  o.flags |= OBJECT_FLAG_HARMLESS;
  o.ctype.expl_info = {};
  o.ctype.expl_info.delete_objnum = -1;
  o.ctype.expl_info.attach_parent = o.ctype.expl_info.prev_attach = o.ctype.expl_info.next_attach =
      -1;
  return objnum;
}

void wall_explosions_reset() {
  for (wall_explosion& e : Wall_explosions) e.segnum = -1;
}

void wall_explosion_start(int segnum, int sidenum) {
  for (wall_explosion& e : Wall_explosions) {
    if (e.segnum != -1) continue;
    e = {segnum, sidenum, 0};
    vector centre;
    side_center_point(&centre, &Segment_table[segnum], sidenum);
    sound_link_to_position_simple(SOUND_WALL_EXPLOSION, segnum, sidenum, &centre, 0, F1_0);
    return;
  }
  console_print(LOG_DEBUG, "Couldn't find free slot for exploding wall!\n");
}

void wall_explosions_step() {
  for (wall_explosion& e : Wall_explosions) {
    if (e.segnum == -1) continue;
    e.time += Last_frame_time;
    if (e.time > WALL_EXPLOSION_BLAST_TIME) {
      segment* seg = &Segment_table[e.segnum];
      const int wallnum = seg->sides[e.sidenum].wall;
      if (wallnum >= 0 && wallnum < Num_walls) {
        const wall* w = &Wall_table[wallnum];
        int far_seg, far_side;
        const int far = wall_far_side(e.segnum, e.sidenum, &far_seg, &far_side);
        const int anim = w->clip_num;
        const int frames =
            anim >= 0 && anim < Num_wall_anims ? Wall_animations[anim].num_frames : 0;
        wall_show_anim_frame(seg, e.sidenum, far_seg >= 0 ? &Segment_table[far_seg] : nullptr,
                             far_side, anim, frames - 1);
        Wall_table[wallnum].flags |= WALL_FLAG_BLASTED;
        if (far >= 0) Wall_table[far].flags |= WALL_FLAG_BLASTED;
      }
    }
    if (e.time >= WALL_EXPLOSION_TIME) e.segnum = -1;
  }
}

int explosion_vclip_for_object(const object* obj, int which) {
  if (obj->type == OBJECT_TYPE_ROBOT && obj->id < Num_robot_types)
    return which == 0 ? Robot_info[obj->id].exp1_vclip : Robot_info[obj->id].exp2_vclip;
  if (obj->type == OBJECT_TYPE_PLAYER && Player_ship->expl_vclip > -1)
    return Player_ship->expl_vclip;
  return 2;
}

void delayed_explosion_step(object*) {}
void object_explode(object*, fix) {}
void explosion_of_weapon(object*, const vector*) {}
void explosion_of_player_ship(object*) {}
void drop_player_inventory(object*) {}
void object_explode_if_expired(object*) {}
void afterburner_trail_create(object*, int, fix, fix) {}
