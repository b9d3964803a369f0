// Blastable, cloaking and illusion walls, stuck weapons, breaking glass.
#include "main/mine/wallfx.h"

#include <cstring>

#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gametime.h"
#include "main/menus/demo.h"
#include "main/mine/gameseg.h"
#include "main/mine/soundobj.h"
#include "main/mine/wall.h"
#include "main/render/frame.h"
#include "main/weapons/fireball.h"
#include "main/weapons/wallhit.h"

// Damages and blasts walls, fades them in and out over one second of game time, switches
// illusions, tracks weapons stuck in walls and breaks glass near a blast. Most wall changes first
// look up both faces with pair_of, then change the near wall and, if there is one, the far wall. A
// fade begins in start_fade, which takes or reuses a record in Fading_walls, and the two step
// functions then advance that record until it is removed. Fading_walls is packed from slot 0 to
// Num_fading_walls, while Stuck_objects has gaps marked by wallnum -1, so stuck_objects_init must
// run before anything is added.
fading_wall Fading_walls[MAX_FADING_WALLS];
int Num_fading_walls;
stuck_object Stuck_objects[MAX_STUCK_OBJECTS];
int Num_stuck_objects;

namespace {

// Gives 0 for a wall without a valid animation, so a caller must test the result before dividing
// by it.
int anim_frames(const wall* w) {
  if (w->clip_num < 0 || w->clip_num >= Num_wall_anims) return 0;
  return Wall_animations[w->clip_num].num_frames;
}

// The side's wall and its far-side wall with the far face; wall -1 none.
struct wall_pair {
  int wallnum;
  int far;
  int far_seg, far_side;
};

// A wall number outside the table counts as no wall, and the far fields then stay -1. Callers have
// to test wallnum before they index Wall_table with it.
wall_pair pair_of(const segment* seg, int sidenum) {
  wall_pair p{seg->sides[sidenum].wall, -1, -1, -1};
  if (p.wallnum < 0 || p.wallnum >= Num_walls) {
    p.wallnum = -1;
    return p;
  }
  p.far = wall_far_side(segment_number(seg), sidenum, &p.far_seg, &p.far_side);
  return p;
}

segment* far_segment(const wall_pair& p) {
  return p.far_seg >= 0 ? &Segment_table[p.far_seg] : nullptr;
}

// Later records move down one slot to keep the table packed. A slot number held across this call
// then names the next fade or the old end of the table.
void remove_fading(int i) {
  for (int k = i; k + 1 < Num_fading_walls; k++) Fading_walls[k] = Fading_walls[k + 1];
  Num_fading_walls--;
}

// Either face finds the record, so a fade started from one side can be turned back from the other.
int find_fading(int wallnum) {
  for (int i = 0; i < Num_fading_walls; i++)
    if (Fading_walls[i].front_wallnum == wallnum || Fading_walls[i].back_wallnum == wallnum)
      return i;
  return -1;
}

uvl* corners_of(int wallnum) {
  const wall& w = Wall_table[wallnum];
  return Segment_table[w.segnum].sides[w.sidenum].corners;
}

void save_lights(fading_wall* f) {
  const uvl* front = corners_of(f->front_wallnum);
  for (int c = 0; c < 4; c++) f->front_light[c] = front[c].l;
  if (f->back_wallnum >= 0) {
    const uvl* back = corners_of(f->back_wallnum);
    for (int c = 0; c < 4; c++) f->back_light[c] = back[c].l;
  }
}

// Every corner light of both faces = its saved light x scale.
void scale_lights(const fading_wall* f, fix scale) {
  // The result is computed from the saved lights, not the present ones, so repeated calls do not
  // build up error and a scale of F1_0 restores the original lighting.
  uvl* front = corners_of(f->front_wallnum);
  for (int c = 0; c < 4; c++) front[c].l = fix_mul(f->front_light[c], scale);
  if (f->back_wallnum >= 0) {
    uvl* back = corners_of(f->back_wallnum);
    for (int c = 0; c < 4; c++) back[c].l = fix_mul(f->back_light[c], scale);
  }
}

// A negative type, state or cloak leaves that field alone, so a step can change one of them
// without knowing the others.
void set_both(const fading_wall* f, int type, int state, int cloak) {
  for (int n : {f->front_wallnum, f->back_wallnum}) {
    if (n < 0) continue;
    if (type >= 0) Wall_table[n].type = static_cast<uint8_t>(type);
    if (state >= 0) Wall_table[n].state = static_cast<uint8_t>(state);
    if (cloak >= 0) Wall_table[n].cloak_value = static_cast<int8_t>(cloak);
  }
}

// Reads the state and lights as they are now, so a step calls it after making its changes. Only
// the front face's lights are passed on.
void record_fade(const fading_wall* f) {
  if (Demo_state != DEMO_STATE_RECORDING) return;
  const wall& w = Wall_table[f->front_wallnum];
  const uvl* front = corners_of(f->front_wallnum);
  fix light[4];
  for (int c = 0; c < 4; c++) light[c] = front[c].l;
  demo_record_cloaking_wall(f->front_wallnum, f->back_wallnum, w.type, w.state, w.cloak_value,
                            light);
}

// Starts a fade of the side's wall into `state`: the opposite fade turns
// back from where it is (a missing record is made anew), a CLOSED wall takes
// a new record with the lights it has now. -1 when it does not start.
int start_fade(segment* seg, int sidenum, uint8_t state, uint8_t opposite, int sound) {
  // The wall number is used unchecked here: both callers have already returned when the side has
  // no wall.
  const wall_pair p = pair_of(seg, sidenum);
  wall* w = &Wall_table[p.wallnum];
  int i = -1;
  bool fresh = false;
  if (w->state == opposite) {
    i = find_fading(p.wallnum);
    // The two fades mirror each other, so the time is reflected rather than reset. A cloak at 0.25
    // s has its lights at half; turned back it becomes a decloak at 0.75 s, which also gives half,
    // and nothing jumps.
    if (i != -1) Fading_walls[i].time = F1_0 - Fading_walls[i].time;
  } else if (w->state != WALL_STATE_CLOSED) {
    return -1;
  }
  if (i == -1) {
    // A full table gives -2, apart from the -1 of a wall in an unsuitable state, because
    // wall_start_cloak handles it differently. Nothing has been changed on the wall yet.
    if (Num_fading_walls >= MAX_FADING_WALLS) return -2;
    i = Num_fading_walls++;
    // Clearing the record also sets its clock to 0, which a reused slot would otherwise keep from
    // an earlier fade.
    Fading_walls[i] = fading_wall{};
    fresh = true;
  }
  fading_wall* f = &Fading_walls[i];
  f->front_wallnum = static_cast<int16_t>(p.wallnum);
  f->back_wallnum = static_cast<int16_t>(p.far);
  w->state = state;
  if (p.far >= 0) Wall_table[p.far].state = state;
  vector centre;
  side_center_point(&centre, seg, sidenum);
  sound_link_to_position_simple(sound, segment_number(seg), sidenum, &centre, 0, F1_0);
  // A turned-back fade keeps the lights it saved first: those it has now
  // are already dimmed.
  if (fresh) save_lights(f);
  return i;
}

// The fading wall of slot i with the frame's time added; null while a demo
// plays the walls back, or when the slot names no wall (the slot is freed).
fading_wall* fading_step_begin(int i) {
  if (Demo_state == DEMO_STATE_PLAYBACK) return nullptr;
  fading_wall* f = &Fading_walls[i];
  // The step functions index Wall_table with the front wall number right after this, so a bad one
  // must be caught here.
  if (f->front_wallnum < 0 || f->front_wallnum >= MAX_WALLS) {
    remove_fading(i);
    return nullptr;
  }
  f->time += Last_frame_time;
  return f;
}

}  // namespace

void wall_damage(segment* seg, int sidenum, fix damage) {
  const wall_pair p = pair_of(seg, sidenum);
  if (p.wallnum < 0) {
    wall_log(0, "Damaging illegal wall\n");
    return;
  }
  wall* w = &Wall_table[p.wallnum];
  // The hit point test matters besides the flag: wall_blast sets -1 at once but returns without
  // setting BLASTED for an exploding wall, and further hits must not start a second explosion.
  if (w->type != WALL_TYPE_BLASTABLE || (w->flags & WALL_FLAG_BLASTED) || w->hit_points < 0) return;
  w->hit_points -= damage;
  if (p.far >= 0) Wall_table[p.far].hit_points -= damage;
  const int n = anim_frames(w);
  // Without frames the wall breaks once its hit points are gone.
  const fix first = n > 0 ? WALL_FULL_HIT_POINTS / n : 0;
  // The wall breaks when less than one frame's share of full strength is left. With 5 frames that
  // is below 20%.
  if (w->hit_points < first) {
    wall_blast(seg, sidenum);
    return;
  }
  // Frames are shown in rising order and the last match stays. With 5 frames and half the hit
  // points left, the limits 100%, 80% and 60% match and 40% does not, so frame 2 remains. The
  // final frame is never reached here, since its limit equals the break limit above. The 64-bit
  // product keeps the multiplication from overflowing.
  for (int i = 0; i < n; i++)
    if (w->hit_points < static_cast<fix>(int64_t{WALL_FULL_HIT_POINTS} * (n - i) / n))
      wall_show_anim_frame(seg, sidenum, far_segment(p), p.far_side, w->clip_num, i);
}

void wall_blast(segment* seg, int sidenum) {
  const wall_pair p = pair_of(seg, sidenum);
  if (p.wallnum < 0) return;
  wall* w = &Wall_table[p.wallnum];
  w->hit_points = -1;
  stuck_objects_release_wall(p.wallnum);
  // The far wall may be -1, which the release function ignores.
  stuck_objects_release_wall(p.far);
  const int anim = w->clip_num;
  if (anim >= 0 && anim < Num_wall_anims &&
      (Wall_animations[anim].flags & WALL_ANIM_FLAG_EXPLODES)) {
    wall_explosion_start(segment_number(seg), sidenum);
    return;
  }
  // For a wall without animation the frame number is -1 and nothing is drawn, but the flags below
  // are still set.
  wall_show_anim_frame(seg, sidenum, far_segment(p), p.far_side, anim, anim_frames(w) - 1);
  w->flags |= WALL_FLAG_BLASTED;
  if (p.far >= 0) Wall_table[p.far].flags |= WALL_FLAG_BLASTED;
}

// Breaks a blastable wall whatever its remaining hit points; other types are left alone.
void wall_destroy(segment* seg, int sidenum) {
  const int wallnum = seg->sides[sidenum].wall;
  if (wallnum >= 0 && wallnum < Num_walls && Wall_table[wallnum].type == WALL_TYPE_BLASTABLE)
    wall_blast(seg, sidenum);
}

void wall_start_cloak(segment* seg, int sidenum) {
  if (Demo_state == DEMO_STATE_PLAYBACK) return;
  const wall_pair p = pair_of(seg, sidenum);
  if (p.wallnum < 0) return;
  const wall* w = &Wall_table[p.wallnum];
  if (w->type == WALL_TYPE_OPEN || w->state == WALL_STATE_CLOAKING) return;
  if (start_fade(seg, sidenum, WALL_STATE_CLOAKING, WALL_STATE_DECLOAKING, SOUND_WALL_CLOAK) ==
      -2) {
    // No record free: the wall is simply gone.
    Wall_table[p.wallnum].type = WALL_TYPE_OPEN;
    if (p.far >= 0) Wall_table[p.far].type = WALL_TYPE_OPEN;
  }
}

void wall_start_decloak(segment* seg, int sidenum) {
  if (Demo_state == DEMO_STATE_PLAYBACK) return;
  const wall_pair p = pair_of(seg, sidenum);
  // Only a wall already decloaking is refused here. If no record is free, start_fade gives up
  // before touching the wall, which keeps its type and state.
  if (p.wallnum < 0 || Wall_table[p.wallnum].state == WALL_STATE_DECLOAKING) return;
  start_fade(seg, sidenum, WALL_STATE_DECLOAKING, WALL_STATE_CLOAKING, SOUND_WALL_DECLOAK);
}

void cloaking_wall_step(int i) {
  fading_wall* f = fading_step_begin(i);
  if (!f) return;
  if (f->time > F1_0) {
    // The state goes back to CLOSED although the type is OPEN, because start_fade accepts a new
    // fade only from CLOSED or from the opposite fade. This is what lets the wall be decloaked
    // later.
    set_both(f, WALL_TYPE_OPEN, WALL_STATE_CLOSED, -1);
    remove_fading(i);
    return;
  }
  if (f->time > F1_0 / 2) {
    // Half a second is 1 << 15 in fixed point, so the shift divides by the length of this half. At
    // 0.75 s the value is half of WALL_CLOAK_FULL.
    set_both(f, -1, -1, ((f->time - F1_0 / 2) * WALL_CLOAK_FULL) >> 15);
    // Done once, on entering the second half: the first half has darkened the corners, and from
    // here the cloak value carries the fade, so the lights return to their saved level.
    if (Wall_table[f->front_wallnum].type != WALL_TYPE_CLOAKED) {
      set_both(f, WALL_TYPE_CLOAKED, -1, -1);
      scale_lights(f, F1_0);
    }
  } else {
    // The lights fall from full to none over the first half: at 0.125 s the scale is 0.75.
    scale_lights(f, fix_div(F1_0 / 2 - f->time, F1_0 / 2));
  }
  record_fade(f);
}

void decloaking_wall_step(int i) {
  fading_wall* f = fading_step_begin(i);
  if (!f) return;
  if (f->time > F1_0) {
    set_both(f, -1, WALL_STATE_CLOSED, -1);
    scale_lights(f, F1_0);
    remove_fading(i);
    return;
  }
  // The reverse of cloaking: in the second half the wall is CLOSED and its lights rise from none
  // to full.
  if (f->time > F1_0 / 2) {
    set_both(f, WALL_TYPE_CLOSED, -1, -1);
    scale_lights(f, fix_div(f->time - F1_0 / 2, F1_0 / 2));
  } else {
    // The cloak value falls toward 0 during the first half; at 0.125 s it is three quarters of
    // WALL_CLOAK_FULL.
    set_both(f, WALL_TYPE_CLOAKED, -1, ((F1_0 / 2 - f->time) * WALL_CLOAK_FULL) >> 15);
  }
  record_fade(f);
}

void wall_illusion_off(segment* seg, int sidenum) {
  const wall_pair p = pair_of(seg, sidenum);
  if (p.wallnum < 0) {
    wall_log(0, "Trying to shut off illusion illegal wall\n");
    return;
  }
  Wall_table[p.wallnum].flags |= WALL_FLAG_ILLUSION_OFF;
  if (p.far >= 0) Wall_table[p.far].flags |= WALL_FLAG_ILLUSION_OFF;
  // Weapons stuck in either face are released along with the illusion that held them.
  stuck_objects_release_wall(p.wallnum);
  stuck_objects_release_wall(p.far);
}

void wall_illusion_on(segment* seg, int sidenum) {
  const wall_pair p = pair_of(seg, sidenum);
  if (p.wallnum < 0) {
    wall_log(0, "Trying to turn on illusion illegal wall\n");
    return;
  }
  for (int n : {p.wallnum, p.far})
    if (n >= 0) Wall_table[n].flags &= static_cast<uint8_t>(~WALL_FLAG_ILLUSION_OFF);
}

void stuck_objects_init() {
  // Slots cannot be left at zero, because 0 is a valid wall number and would look occupied.
  for (stuck_object& s : Stuck_objects) s.wallnum = -1;
  Num_stuck_objects = 0;
}

void stuck_object_add(object* obj, int segnum, int sidenum) {
  const int wallnum = Segment_table[segnum].sides[sidenum].wall;
  if (wallnum < 0 || wallnum >= Num_walls) return;
  // An object that hits an already blasted wall is marked to die, yet still takes a slot below.
  if (Wall_table[wallnum].flags & WALL_FLAG_BLASTED) obj->flags |= OBJECT_FLAG_SHOULD_DIE;
  for (stuck_object& s : Stuck_objects) {
    if (s.wallnum != -1) continue;
    s.wallnum = static_cast<int16_t>(wallnum);
    s.objnum = static_cast<int16_t>(object_number(obj));
    // Object slots are reused, so the signature is kept to tell later whether objnum still names
    // the same object.
    s.signature = obj->signature;
    Num_stuck_objects++;
    return;
  }
  wall_log(0, "Warning: Unable to add object %i which got stuck in wall %i to Stuck_objects\n",
           object_number(obj), wallnum);
}

void stuck_objects_expire_one() {
  if (Num_stuck_objects == 0) return;
  // One slot is looked at per call, picked by the frame counter, which spreads the work: called
  // every frame, it gets round the whole table in MAX_STUCK_OBJECTS frames.
  stuck_object& s = Stuck_objects[Frames_rendered % MAX_STUCK_OBJECTS];
  if (s.wallnum == -1) return;
  object* obj = &Object_table[s.objnum];
  const bool same = obj->signature == s.signature;
  // The entry stays only while the wall's state is CLOSED and the object is still the one that
  // stuck. Otherwise the slot is freed, and the object's life is cut short only if it is the same
  // one.
  if (Wall_table[s.wallnum].state == WALL_STATE_CLOSED && same) return;
  s.wallnum = -1;
  Num_stuck_objects--;
  if (same) obj->lifeleft = STUCK_OBJECT_RELEASE_LIFE;
}

void stuck_objects_release_wall(int wallnum) {
  if (wallnum < 0 || Num_stuck_objects == 0) return;
  // Entries that remain are counted afresh during the pass, since one wall may hold several
  // weapons.
  int in_use = 0;
  for (stuck_object& s : Stuck_objects) {
    if (s.wallnum == wallnum) {
      object* obj = &Object_table[s.objnum];
      // Only the weapon that stuck: a slot reused since holds another object.
      if (obj->signature == s.signature) {
        if (obj->type == OBJECT_TYPE_WEAPON)
          obj->lifeleft = STUCK_OBJECT_RELEASE_LIFE;
        else
          wall_log(0, "Warning: Stuck object of type %i, expected to be of type %i, see wall\n",
                   obj->type, OBJECT_TYPE_WEAPON);
      }
      s.wallnum = -1;
    } else if (s.wallnum != -1) {
      in_use++;
    }
  }
  Num_stuck_objects = in_use;
  distance_cache_clear();
}

// Empties the table. Only flares get the short remaining life; other stuck weapons are forgotten
// with their life unchanged.
void stuck_objects_clear() {
  for (stuck_object& s : Stuck_objects) {
    if (s.wallnum == -1) continue;
    object* obj = &Object_table[s.objnum];
    if (obj->signature == s.signature && obj->type == OBJECT_TYPE_WEAPON &&
        obj->id == WEAPON_ID_FLARE)
      obj->lifeleft = STUCK_OBJECT_RELEASE_LIFE;
    s.wallnum = -1;
  }
  Num_stuck_objects = 0;
}

namespace {

// Overlay 0 means none. A texture without an effect needs its own destroyed texture; one with an
// effect is judged by the effect's destroyed texture instead, and one-shot effects do not count.
bool overlay_can_break(int overlay) {
  if (overlay <= 0 || overlay >= NumTextures) return false;
  const texture_info& ti = Texture_info[overlay];
  if (ti.effect_clip == -1) return ti.destroyed_texture != -1;
  if (ti.effect_clip < 0 || ti.effect_clip >= Num_effects) return false;
  const effect_clip& ec = Effect_clips[ti.effect_clip];
  return ec.destroyed_texture != -1 && !(ec.flags & EFFECT_ONE_SHOT);
}

}  // namespace

void shatter_glass_near(object* obj, fix strength) {
  uint8_t visited[MAX_SEGMENTS];
  std::memset(visited, 0, sizeof visited);
  // The starting segment is marked at once so that the search cannot return to it through a
  // neighbour.
  visited[obj->segnum] = 1;
  shatter_glass_segment(obj, strength, &Segment_table[obj->segnum], 0, visited);
}

// Searches depth first from the object's segment. The visited marks are shared by all branches, so
// each segment is examined once, at the depth of the path that first reaches it.
void shatter_glass_segment(object* obj, fix strength, segment* seg, int depth, uint8_t* visited) {
  if (depth > GLASS_SEARCH_DEPTH) return;
  const int segnum = segment_number(seg);
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    if (!overlay_can_break(side_overlay_texture(&seg->sides[k]))) continue;
    vector centre;
    side_center_point(&centre, seg, k);
    // The straight-line distance rules out far sides before the costlier path search. The reach is
    // half of strength: at 40 units, only glass nearer than 20 can break.
    if (vec_distance_quick(&centre, &obj->pos) >= strength / 2) continue;
    const fix way = find_connected_distance(&centre, segnum, &obj->pos, obj->segnum,
                                            GLASS_SEARCH_DEPTH, PASS_FLAG_SEE_PAST);
    // The path through the mine must also be within reach, so glass just behind solid rock is
    // spared. A distance of zero or less is refused.
    if (way > 0 && way < strength / 2) {
      // The object must be one that carries laser_info. Its parent may be gone by now, in which
      // case null is passed.
      const int parent = obj->ctype.laser_info.parent_num;
      blast_wall_texture(seg, k, &centre, object_in_use(parent) ? &Object_table[parent] : nullptr,
                         1);
    }
  }
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    const int child = seg->children[k];
    // The child number is tested for being negative before it indexes visited. The search spreads
    // only through sides that can be flown through, while the distance above is measured through
    // sides that can be seen past.
    if (child < 0 || visited[child] || !(side_pass_flags(seg, k) & PASS_FLAG_FLY)) continue;
    visited[child] = 1;
    shatter_glass_segment(obj, strength, &Segment_table[child], depth + 1, visited);
  }
}

// The back lights are written even without a back wall, so the layout is the same for every
// record. The order must match fading_wall_restore.
void fading_wall_save(byte_writer* w, const fading_wall* f) {
  byte_write_s16(w, f->front_wallnum);
  byte_write_s16(w, f->back_wallnum);
  for (fix l : f->front_light) byte_write_fix(w, l);
  for (fix l : f->back_light) byte_write_fix(w, l);
  byte_write_fix(w, f->time);
}

void fading_wall_restore(byte_reader* r, fading_wall* f) {
  f->front_wallnum = byte_read_s16(r);
  f->back_wallnum = byte_read_s16(r);
  for (fix& l : f->front_light) l = byte_read_fix(r);
  for (fix& l : f->back_light) l = byte_read_fix(r);
  f->time = byte_read_fix(r);
}
