// Homing.
#include "main/weapons/homing.h"

#include <cstdlib>

#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/cheats.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/fvi.h"
#include "main/render/frame.h"
#include "main/render/render.h"
#include "main/weapons/laser.h"

namespace {

// The exact normalisation is tried again for a candidate just outside the
// cone: within (cone - 0.5) x 2 of the heading.
constexpr fix RECHECK_COSINE_VALID = 0xE666;  // 0.9

// Both kinds of dropped mine are weapons by object type, so the id has to be tested too before one
// counts as a target.
bool is_placed_mine(const object& o) {
  return o.type == OBJECT_TYPE_WEAPON &&
         (o.id == WEAPON_ID_PROXIMITY_BOMB || o.id == WEAPON_ID_SMART_MINE);
}

// Ships keep the cloak in their player record, robots in their own AI flags. A ship id outside the
// player table counts as not cloaked.
bool cloaked(const object& o) {
  if (o.type == OBJECT_TYPE_PLAYER)
    return o.id < MAX_PLAYERS && (Player_records[o.id].flags & PLAYER_FLAG_CLOAKED);
  if (o.type == OBJECT_TYPE_ROBOT) return o.ctype.ai_info.flags[AI_FLAG_CLOAKED] != 0;
  return false;
}

// The type and id tests come first because they guard the index into Robot_info.
bool guide_bot(const object& o) {
  return o.type == OBJECT_TYPE_ROBOT && o.id < Num_robot_types && Robot_info[o.id].companion;
}

// Hidden from this weapon: a cloaked ship or robot, or the guide-bot for a
// player's weapon.
bool hidden_from(const object& o, const object* w) {
  return cloaked(o) || (guide_bot(o) && w->ctype.laser_info.parent_type == OBJECT_TYPE_PLAYER);
}

// A live ship, robot or mine: the only objects a homing weapon steers to.
bool live_target(int o) {
  // Stored and drawn numbers can outlive their object, so the slot is tested before it is read.
  if (!object_in_use(o)) return false;
  const object& t = Object_table[o];
  return t.type == OBJECT_TYPE_PLAYER || t.type == OBJECT_TYPE_ROBOT || is_placed_mine(t);
}

bool is_omega(const object* w) { return w->id == WEAPON_ID_OMEGA; }

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }
bool coop() { return (Game_mode_flags & GAME_MODE_COOP) != 0; }

}  // namespace

// A linear scan that keeps the best cosine so far. The comparison is strict, so of two equal
// candidates the lower object number wins.
int homing_best_target(const vector* pos, object* w, int t1, int t2) {
  const fix cone = is_omega(w) ? OMEGA_HOMING_CONE : HOMING_CONE;
  const fix range = is_omega(w) ? OMEGA_HOMING_RANGE : HOMING_RANGE;
  int best = -1;
  fix best_c = -2 * F1_0;
  for (int o = 0; o <= Highest_object_index; o++) {
    const object& ob = Object_table[o];
    if (ob.type == OBJECT_TYPE_NONE) continue;
    // Comparing signatures keeps a shooter's weapon off mines laid by that same shooter.
    const bool mine = is_placed_mine(ob) &&
                      ob.ctype.laser_info.parent_signature != w->ctype.laser_info.parent_signature;
    if (ob.type != t1 && ob.type != t2 && !mine) continue;
    if (o == w->ctype.laser_info.parent_num || hidden_from(ob, w)) continue;
    vector dir;
    vec_sub(&dir, &ob.pos, pos);
    const fix d = vec_magnitude_quick(&dir);
    if (d >= range) continue;
    vec_normalize_quick(&dir);
    fix c = vec_dot(&dir, &w->orient.forward);
    // The bonus also widens the cone for mines: 0.8 becomes 0.9 and passes the 0.875 limit that a
    // ship at 0.8 fails.
    if (mine) c = c + c / 8;
    // The sight test casts a ray, so it stands last and runs just for candidates that would
    // replace the current best.
    if (c > cone && c > best_c &&
        objects_in_line_of_sight(w, &ob, FVI_FLAG_PASS_TRANSPARENT_WALLS)) {
      best = o;
      best_c = c;
    }
  }
  return best;
}

// Chooses the types by game mode. Alone and in coop a ship's weapon seeks robots; in other
// multiplayer games it seeks ships as well. A robot's weapon in multiplayer seeks ships, and
// robots too under the cheat.
int find_homing_object_complete(object* w, const vector* pos) {
  if (!multiplayer()) return homing_best_target(pos, w, OBJECT_TYPE_ROBOT, -1);
  if (w->ctype.laser_info.parent_type == OBJECT_TYPE_ROBOT)
    return homing_best_target(pos, w, OBJECT_TYPE_PLAYER,
                              Cheat_robots_fight_robots ? OBJECT_TYPE_ROBOT : -1);
  if (!coop()) return homing_best_target(pos, w, OBJECT_TYPE_PLAYER, OBJECT_TYPE_ROBOT);
  return homing_best_target(pos, w, OBJECT_TYPE_ROBOT, -1);
}

int homing_target_find(const vector* pos, object* w) {
  if (multiplayer()) return find_homing_object_complete(w, pos);
  const int ship = object_number(Local_player_object);
  // In single player a weapon not fired by the local ship has one possible target, so no cone,
  // range or sight test is made here.
  if (w->ctype.laser_info.parent_num != ship)
    return Player_records[Player_num].flags & PLAYER_FLAG_CLOAKED ? -1 : ship;

  const rendered_window* win = nullptr;
  // A window qualifies if it was drawn this frame or the last, looks from the local ship and is
  // not a rear view. The first match is used.
  for (const rendered_window& r : Rendered_windows)
    if (r.frame >= Frames_rendered - 1 && r.viewer == Local_player_object && !r.rear_view) {
      win = &r;
      break;
    }
  if (!win) {
    weapon_log(0,
               "Note: Calling find_homing_object_complete because no suitable rendered window.\n");
    return find_homing_object_complete(w, pos);
  }
  const fix cone = is_omega(w) ? OMEGA_HOMING_CONE : HOMING_CONE;
  const fix range = is_omega(w) ? OMEGA_HOMING_RANGE : HOMING_RANGE;
  // For the normal cone of 0.875 this gives 0.75, for the omega's 0.9375 it gives 0.875.
  const fix recheck = (cone - F1_0 / 2) * 2;
  int best = -1;
  fix best_c = -2 * F1_0;
  // The stored count is clamped so that the loop stays inside the object array.
  const int count = win->count < RENDERED_OBJECTS_MAX ? win->count : RENDERED_OBJECTS_MAX;
  for (int i = count - 1; i >= 0; i--) {
    const int o = win->objects[i];
    // The list is last frame's: a drawn object may be gone since.
    if (o == ship || !live_target(o)) continue;
    const object& ob = Object_table[o];
    if ((ob.type == OBJECT_TYPE_ROBOT && cloaked(ob)) || guide_bot(ob)) continue;
    vector dir;
    const fix d = vec_normalized_dir_quick(&dir, &ob.pos, pos);
    if (d >= range) continue;
    fix c = vec_dot(&dir, &w->orient.forward);
    // The quick normalisation is approximate and can push a good candidate just under the cone.
    // One measured at 0.80 against 0.875 is measured again exactly; one at 0.70 is dropped without
    // that cost.
    if (c <= cone && c > recheck) {
      vec_normalized_dir(&dir, &ob.pos, pos);
      c = vec_dot(&dir, &w->orient.forward);
    }
    if (c > cone && c > best_c &&
        objects_in_line_of_sight(w, &ob, FVI_FLAG_PASS_TRANSPARENT_WALLS)) {
      best = o;
      best_c = c;
    }
  }
  return best;
}

int homing_target_valid(int o, object* w, fix* cosine) {
  // In coop a stored target is never kept, so steering there rests on the periodic search in
  // homing_target_track.
  if (o == -1 || (multiplayer() && coop())) return 0;
  if (!live_target(o)) return 0;
  const object& t = Object_table[o];
  if (&t == Local_player_object && (Player_records[Player_num].flags & PLAYER_FLAG_CLOAKED))
    return 0;
  if (t.type == OBJECT_TYPE_ROBOT && hidden_from(t, w)) return 0;
  vector dir;
  vec_normalized_dir_quick(&dir, &t.pos, &w->pos);
  fix c = vec_dot(&dir, &w->orient.forward);
  *cosine = c;
  // A quick cosine that is too low gets an exact second measurement if it is above 0.9. *cosine
  // then holds the exact value, which homing_step uses for the life cost.
  if (c < Homing_view_cosine) {
    if (c <= RECHECK_COSINE_VALID) return 0;
    vec_normalized_dir(&dir, &t.pos, &w->pos);
    c = vec_dot(&dir, &w->orient.forward);
    *cosine = c;
    if (c < Homing_view_cosine) return 0;
  }
  return objects_in_line_of_sight(w, &t, FVI_FLAG_PASS_TRANSPARENT_WALLS);
}

int homing_target_track(int o, object* w, fix* cosine) {
  // Mixing in the object number spreads the searches of different weapons over different frames.
  // For object 5, frame 13 gives 8 and searches even with a valid target, frame 9 gives 12 and
  // searches if the target is lost, and frame 10 gives 15, where a lost target yields -1.
  const int k = Frames_rendered ^ object_number(w);
  if (homing_target_valid(o, w, cosine) && k % 8 != 0) return o;
  if (k % 4 != 0) return -1;
  int t1 = -1, t2 = -1;
  if (o != -1) {
    // A stale or foreign number gives no target type to search for.
    if (!object_in_use(o)) return -1;
    // A search after a stored target looks for the same type again, so a weapon that chased a
    // robot does not switch to ships.
    t1 = Object_table[o].type;
    if (t1 != OBJECT_TYPE_PLAYER && t1 != OBJECT_TYPE_ROBOT) return -1;
  }
  if (w->ctype.laser_info.parent_type == OBJECT_TYPE_PLAYER) {
    if (o == -1) {
      if (!multiplayer()) {
        // The shooter's own ship matches this type too, but homing_best_target skips the weapon's
        // parent.
        t1 = OBJECT_TYPE_PLAYER, t2 = OBJECT_TYPE_ROBOT;
      } else if (!coop()) {
        t1 = OBJECT_TYPE_PLAYER;
        t2 = Game_mode_flags & GAME_MODE_MULTI_ROBOTS ? OBJECT_TYPE_ROBOT : -1;
      } else {
        t1 = OBJECT_TYPE_ROBOT;
      }
    }
  } else {
    t2 = Cheat_robots_fight_robots ? OBJECT_TYPE_ROBOT : -1;
    if (o == -1) t1 = OBJECT_TYPE_PLAYER;
  }
  return homing_best_target(&w->pos, w, t1, t2);
}

void homing_turn_model(object* w, const vector* dir) {
  vector u;
  // The pull toward the new direction grows with frame time: at 1/64 s it weighs 0.25 against the
  // old heading, at 1/16 s both weigh the same.
  vec_copy_scale(&u, dir, Last_frame_time * 16);
  vec_add_to(&u, &w->orient.forward);
  vec_normalize_quick(&u);
  vector_to_matrix(&w->orient, &u, nullptr, nullptr);
}

void homing_step(object* w) {
  // Starts at 1.0, so a target found without any measured cosine costs no life.
  fix c = F1_0;
  const int t = homing_target_track(w->ctype.laser_info.track_goal, w, &c);
  if (t == -1) return;
  const object& target = Object_table[t];
  if (&target == Local_player_object) {
    player& p = Player_records[Player_num];
    const fix d = vec_distance_quick(&w->pos, &target.pos);
    // Keeps the nearest homing weapon's distance; a negative value counts as not yet set.
    if (d < p.homing_object_dist || p.homing_object_dist < 0) p.homing_object_dist = d;
  }
  vector to;
  vec_normalized_dir_quick(&to, &target.pos, &w->pos);
  vector v = w->mtype.phys_info.velocity;
  // Splits the velocity into direction and speed, so the turn below changes the heading and leaves
  // the speed to s.
  fix s = vec_normalize_quick(&v);
  const fix m = Weapon_info[w->id].speed[Skill_level];
  // Gains half the record's speed per second, capped at that speed: for 100 and a frame of 1/50 s,
  // 1 unit per frame.
  if (s + F1_0 < m) {
    s += fix_mul(m, Last_frame_time / 2);
    if (s > m) s = m;
  }
  // Adding two unit vectors halves the angle between them: 40 degrees off becomes 20. The second
  // addition for other render types brings it to about 13.
  vec_add_to(&v, &to);
  if (w->render_type != RENDER_TYPE_MODEL) vec_add_to(&v, &to);
  vec_normalize_quick(&v);
  vec_copy_scale(&w->mtype.phys_info.velocity, &v, s);
  // The life lost grows with the angle to the target: a cosine of 0.75 costs 8 seconds of life per
  // second of flight, on top of normal ageing.
  w->lifeleft -= fix_mul(std::abs(F1_0 - c) * 32, Last_frame_time);
  if (w->render_type == RENDER_TYPE_MODEL) homing_turn_model(w, &v);
}
