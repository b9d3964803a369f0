// Walls: the table, what can pass a side with a wall, doors and hits.
#include "main/mine/wall.h"

#include <algorithm>
#include <cstdarg>

#include "graphics/gr.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/text.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/mine/soundobj.h"
#include "main/mine/wallfx.h"
#include "main/render/hud.h"
#include "main/weapons/collide.h"
#include "support/console.h"
#include "support/error.h"

// Keeps the wall table, tells what can pass a side with a wall, and moves doors. A hit
// (wall_handle_hit) or a trigger (wall_toggle, door_start_closing) leads to start_door, which sets
// the wall states and fills a Moving_doors record. From then on walls_per_frame steps that record
// each frame by the state of its first front wall, until the door rests and the record is removed.
// A door has a wall on each face and may have a second, linked leaf, and the code keeps the states
// of all these walls in step. Removing a record shifts the later ones, so record indices and
// pointers do not survive it.
wall Wall_table[MAX_WALLS];
int Num_walls;
// Only the first Num_moving_doors records are live, packed without gaps.
moving_door Moving_doors[MAX_DOORS];
int Num_moving_doors;

namespace {

// The flags the texture's bitmap has when resident: a paged-out record
// holds only BITMAP_PAGED_OUT, and a see-through side would count as
// solid until it was drawn once.
int texture_bitmap_flags(int texture) {
  // A number out of range yields no flags, so such a side counts as solid to the eye.
  if (texture < 0 || texture >= MAX_TEXTURES) return 0;
  bitmap_ref ref = Texture_bitmaps[texture];
  if (ref >= MAX_BITMAP_FILES) return 0;
  const bitmap& bm = Piggy_bitmaps[ref];
  return bm.flags & BITMAP_PAGED_OUT ? Piggy_bitmap_stored_flags[ref] : bm.flags;
}

const wall_anim* anim_of(int anim) {
  return anim >= 0 && anim < Num_wall_anims ? &Wall_animations[anim] : nullptr;
}

bool side_in_range(int segnum, int sidenum) {
  return segnum >= 0 && segnum <= Highest_segment_index && sidenum >= 0 &&
         sidenum < MAX_SIDES_PER_SEGMENT;
}

}  // namespace

// An overlay decides alone when there is one and must be super-transparent; the base texture's
// plain transparency counts only without an overlay.
int wall_side_is_transparent(const segment* seg, int sidenum) {
  const side* s = &seg->sides[sidenum];
  if (int overlay = side_overlay_texture(s))
    return (texture_bitmap_flags(overlay) & BITMAP_SUPER_TRANSPARENT) != 0;
  return (texture_bitmap_flags(s->texture) & BITMAP_TRANSPARENT) != 0;
}

// The side must have a wall, since its number indexes the table unchecked. Open, illusory and
// blastable walls are settled in the switch; doors, closed and cloaked walls go on to the tests
// below it.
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
  // Tested before the cloaked type, so the opened flag wins. It alone makes a door passable,
  // whatever its state.
  if (w->flags & WALL_FLAG_DOOR_OPENED) return PASS_FLAG_FLY | PASS_FLAG_DRAW | PASS_FLAG_SEE_PAST;
  if (w->type == WALL_TYPE_CLOAKED) return PASS_FLAG_DRAW | PASS_FLAG_SEE_PAST | PASS_FLAG_CLOAKED;
  // An opening door can be seen past from its first frame, but flown through only once
  // door_open_step has set the opened flag.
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
  // A negative count is taken as 0, so the whole table is reset.
  for (int i = Num_walls < 0 ? 0 : Num_walls; i < MAX_WALLS; i++) {
    wall* w = &Wall_table[i];
    w->type = WALL_TYPE_NORMAL;
    w->hit_points = 0;
    w->flags = 0;
    w->trigger = -1;
    w->clip_num = -1;
  }
}

// far_seg and far_side are either both set or both -1. The result can be -1 even when they are
// set, if the neighbour's side has no wall, so callers test the two things separately.
int wall_far_side(int segnum, int sidenum, int* far_seg, int* far_side) {
  *far_seg = *far_side = -1;
  int child = Segment_table[segnum].children[sidenum];
  if (child < 0) return -1;
  int cside = find_connecting_side(&Segment_table[segnum], &Segment_table[child]);
  if (cside < 0) return -1;
  *far_seg = child;
  *far_side = cside;
  return Segment_table[child].sides[cside].wall;
}

void wall_show_anim_frame(segment* seg, int sidenum, segment* far_seg, int far_side, int anim,
                          int frame) {
  // During playback the textures are left alone here; while recording, each change made below is
  // written to the demo.
  if (Demo_state == DEMO_STATE_PLAYBACK) return;
  const wall_anim* a = anim_of(anim);
  if (!a || frame < 0 || frame >= a->num_frames) return;
  const int texture = a->frames[frame];
  if (texture < 0 || texture >= NumTextures) return;
  const int far_segnum = far_seg ? segment_number(far_seg) : -1;
  // The clip's flag says which of the two texture layers it animates. Both faces get the same
  // frame, and a null far_seg leaves just this one.
  if (a->flags & WALL_ANIM_FLAG_BASE_TEXTURE) {
    seg->sides[sidenum].texture = static_cast<int16_t>(texture);
    if (far_seg) far_seg->sides[far_side].texture = static_cast<int16_t>(texture);
    if (Demo_state == DEMO_STATE_RECORDING)
      demo_record_wall_base_texture(segment_number(seg), sidenum, far_segnum, far_side, texture);
  } else {
    seg->sides[sidenum].overlay = static_cast<uint16_t>(texture);
    if (far_seg) far_seg->sides[far_side].overlay = static_cast<uint16_t>(texture);
    if (Demo_state == DEMO_STATE_RECORDING)
      demo_record_wall_overlay_texture(segment_number(seg), sidenum, far_segnum, far_side, texture);
  }
}

namespace {

// The door's animation frame count and the length of one frame, with
// `instant` set when there is nothing to play (no animation, no frames, or
// a play time shorter than the frame count): the door then moves all at
// once instead of dividing by zero.
struct door_timing {
  int frames;
  fix frame_time;
  bool instant;
};

door_timing timing_of(const wall* w) {
  const wall_anim* a = anim_of(w->clip_num);
  door_timing t{0, 0, true};
  if (!a || a->num_frames <= 0) return t;
  t.frames = a->num_frames;
  // Whole-number division: a play time of 5 over 10 frames gives 0, which makes the door instant.
  t.frame_time = a->play_time / a->num_frames;
  t.instant = t.frame_time <= 0;
  return t;
}

fix play_time_of(const wall* w) {
  const wall_anim* a = anim_of(w->clip_num);
  return a ? a->play_time : 0;
}

int find_door(int wallnum) {
  for (int i = 0; i < Num_moving_doors; i++) {
    const moving_door& d = Moving_doors[i];
    if (d.front_wallnum[0] == wallnum || d.back_wallnum[0] == wallnum) return i;
    // The second slot is read only for two-part doors. A new record is zeroed, and 0 is a valid
    // wall number, so an unused slot would match wall 0.
    if (d.n_parts == 2 && (d.front_wallnum[1] == wallnum || d.back_wallnum[1] == wallnum)) return i;
  }
  return -1;
}

int new_door() {
  // With the table full the caller gets -1 and leaves the door in its present state.
  if (Num_moving_doors >= MAX_DOORS) {
    wall_log(1, "Too many moving doors (%d): this one does not move\n", MAX_DOORS);
    return -1;
  }
  Moving_doors[Num_moving_doors] = moving_door{};
  Moving_doors[Num_moving_doors].time = 0;
  return Num_moving_doors++;
}

// Closes the gap by moving later records down one place. The same index then names the next door,
// so callers must stop using theirs.
void remove_door(int door) {
  for (int i = door; i + 1 < Num_moving_doors; i++) Moving_doors[i] = Moving_doors[i + 1];
  Num_moving_doors--;
}

// -1 is ignored here and in the two flag helpers, so a far face without a wall can be passed as it
// is.
void set_state(int wallnum, uint8_t state) {
  if (wallnum >= 0) Wall_table[wallnum].state = state;
}
void add_flags(int wallnum, uint8_t flags) {
  if (wallnum >= 0) Wall_table[wallnum].flags |= flags;
}
void clear_flags(int wallnum, uint8_t flags) {
  if (wallnum >= 0) Wall_table[wallnum].flags &= static_cast<uint8_t>(~flags);
}

// Shows a frame of the part's wall on both faces.
void show_part_frame(int wallnum, int frame) {
  const wall* w = &Wall_table[wallnum];
  int far_seg, far_side;
  wall_far_side(w->segnum, w->sidenum, &far_seg, &far_side);
  wall_show_anim_frame(&Segment_table[w->segnum], w->sidenum,
                       far_seg >= 0 ? &Segment_table[far_seg] : nullptr, far_side, w->clip_num,
                       frame);
}

void play_door_sound(const wall* w, int sound) {
  if (sound == -1 || Demo_state == DEMO_STATE_PLAYBACK) return;
  vector centre;
  side_center_point(&centre, &Segment_table[w->segnum], w->sidenum);
  sound_link_to_position_simple(sound, w->segnum, w->sidenum, &centre, 0, F1_0);
}

// Starts the door of seg's side moving in `state` (OPENING or CLOSING): the
// record of a door moving the other way turns its clock back, any other
// door takes a new record. Returns the record, -1 when none was free.
int start_door(segment* seg, int sidenum, uint8_t state, uint8_t reverse_from) {
  const int wallnum = seg->sides[sidenum].wall;
  wall* w = &Wall_table[wallnum];
  int door = -1;
  if (w->state == reverse_from) {
    door = find_door(wallnum);
    if (door != -1) {
      moving_door* d = &Moving_doors[door];
      // Turning the clock back keeps the door roughly where it is: with a play time of 1000, a
      // door 300 into opening starts closing at 700. The limit of 0 covers a clock that has run
      // past the play time.
      d->time = std::max(play_time_of(w) - d->time, fix{0});
    }
  }
  if (door == -1) door = new_door();
  // Leaves before any state is written, so a door without a record is not marked as moving.
  if (door == -1) return -1;
  moving_door* d = &Moving_doors[door];
  int far_seg, far_side;
  const int far = wall_far_side(w->segnum, w->sidenum, &far_seg, &far_side);
  w->state = state;
  set_state(far, state);
  d->front_wallnum[0] = static_cast<int16_t>(wallnum);
  d->back_wallnum[0] = static_cast<int16_t>(far);
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_door_start(segment_number(seg), sidenum);
  if (w->linked_wall == -1) {
    d->n_parts = 1;
  } else {
    const int linked = w->linked_wall;
    const wall* l = &Wall_table[linked];
    const int lfar = wall_far_side(l->segnum, l->sidenum, &far_seg, &far_side);
    set_state(linked, state);
    set_state(lfar, state);
    // Both leaves share one record and one clock, and their four faces take the same state.
    d->n_parts = 2;
    d->front_wallnum[1] = static_cast<int16_t>(linked);
    d->back_wallnum[1] = static_cast<int16_t>(lfar);
  }
  return door;
}

}  // namespace

void door_start_opening(segment* seg, int sidenum) {
  const int wallnum = seg->sides[sidenum].wall;
  if (wallnum < 0 || wallnum >= Num_walls) return;
  const wall* w = &Wall_table[wallnum];
  // A closing door is let through on purpose: start_door then reverses its record.
  if (w->state == WALL_STATE_OPENING || w->state == WALL_STATE_WAITING ||
      w->state == WALL_STATE_OPEN)
    return;
  if (start_door(seg, sidenum, WALL_STATE_OPENING, WALL_STATE_CLOSING) == -1) return;
  if (const wall_anim* a = anim_of(w->clip_num)) play_door_sound(w, a->open_sound);
}

void door_start_closing(segment* seg, int sidenum) {
  const int wallnum = seg->sides[sidenum].wall;
  if (wallnum < 0 || wallnum >= Num_walls) return;
  const wall* w = &Wall_table[wallnum];
  // A waiting door closes by itself in walls_per_frame, so the request is dropped.
  if (w->state == WALL_STATE_CLOSING || w->state == WALL_STATE_WAITING ||
      w->state == WALL_STATE_CLOSED)
    return;
  // Checked before a record is taken, so a blocked door keeps its state.
  if (!doorway_is_clear(seg, sidenum)) return;
  if (start_door(seg, sidenum, WALL_STATE_CLOSING, WALL_STATE_OPENING) == -1) return;
  // The door closes to the sound it opens with.
  if (const wall_anim* a = anim_of(w->clip_num)) play_door_sound(w, a->open_sound);
}

void door_open_step(int door) {
  moving_door* d = &Moving_doors[door];
  for (int p = 0; p < d->n_parts && p < 2; p++) {
    const int wallnum = d->front_wallnum[p], far = d->back_wallnum[p];
    if (wallnum < 0 || wallnum >= MAX_WALLS) continue;
    wall* w = &Wall_table[wallnum];
    stuck_objects_release_wall(wallnum);
    stuck_objects_release_wall(far);
    // The clock belongs to the record, not to the part, and is advanced for each part handled.
    d->time += Last_frame_time;
    const door_timing t = timing_of(w);
    // With 10 frames of 100, time 600 gives frame 6, past half of 10, so the door becomes
    // passable; frame 9, at 900, ends the opening. The instant case avoids a division by zero.
    const int i = t.instant ? t.frames : d->time / t.frame_time;
    if (i < t.frames) show_part_frame(wallnum, i);
    if (t.instant || i > t.frames / 2) {
      add_flags(wallnum, WALL_FLAG_DOOR_OPENED);
      add_flags(far, WALL_FLAG_DOOR_OPENED);
    }
    if (t.instant || i >= t.frames - 1) {
      // A long game frame can jump past the end, so the last picture is set explicitly. Without an
      // animation this asks for frame -1, which wall_show_anim_frame ignores.
      show_part_frame(wallnum, t.frames - 1);
      if (!(w->flags & WALL_FLAG_DOOR_AUTO)) {
        // Every part ends open with this record, the second leaf too.
        for (int q = 0; q < d->n_parts; q++) {
          const int fq = d->front_wallnum[q], bq = d->back_wallnum[q];
          if (q != p) show_part_frame(fq, timing_of(&Wall_table[fq]).frames - 1);
          add_flags(fq, WALL_FLAG_DOOR_OPENED);
          add_flags(bq, WALL_FLAG_DOOR_OPENED);
          set_state(fq, WALL_STATE_OPEN);
          set_state(bq, WALL_STATE_OPEN);
        }
        remove_door(door);
        // The removal has moved another door into this slot, so d must not be used for a further
        // part.
        return;
      }
      // Automatic doors keep their record. The clock is not reset here, so the wait in
      // walls_per_frame includes the time spent opening.
      w->state = WALL_STATE_WAITING;
      set_state(far, WALL_STATE_WAITING);
    }
  }
}

void do_door_close(int door) {
  moving_door* d = &Moving_doors[door];
  const wall* front = &Wall_table[d->front_wallnum[0]];
  segment* front_seg = &Segment_table[front->segnum];
  // Only automatic doors look again for something in the way while closing. door_start_opening
  // finds this same record by its CLOSING state and reverses it, so the step ends here.
  if ((front->flags & WALL_FLAG_DOOR_AUTO) && !doorway_is_clear(front_seg, front->sidenum)) {
    sound_kill_at_side(front->segnum, front->sidenum, -1);
    door_start_opening(front_seg, front->sidenum);
    return;
  }
  for (int p = 0; p < d->n_parts; p++) {
    const int wallnum = d->front_wallnum[p], far = d->back_wallnum[p];
    wall* w = &Wall_table[wallnum];
    if (Segment_table[w->segnum].sides[w->sidenum].wall == -1) {
      wall_log(0, "Trying to do_door_close on Illegal wall\n");
      return;
    }
    // A clock still at 0 marks the start of the movement, and only the first part plays the sound,
    // so it is heard once.
    if (p == 0 && d->time == 0 && Demo_state != DEMO_STATE_PLAYBACK)
      if (const wall_anim* a = anim_of(w->clip_num)) play_door_sound(w, a->close_sound);
    d->time += Last_frame_time;
    const door_timing t = timing_of(w);
    // Frames run backwards: with 10 frames of 100, time 0 gives frame 9, time 500 gives 4, below
    // half, so passage ends, and time 900 gives 0, which completes the closing.
    const int i = t.instant ? 0 : t.frames - d->time / t.frame_time - 1;
    if (t.instant || i < t.frames / 2) {
      clear_flags(wallnum, WALL_FLAG_DOOR_OPENED);
      clear_flags(far, WALL_FLAG_DOOR_OPENED);
    }
    if (i < 1) {
      door_close_complete(door);
      // door_close_complete has finished every part and removed the record, so nothing may follow.
      return;
    }
    show_part_frame(wallnum, i);
    w->state = WALL_STATE_CLOSING;
    set_state(far, WALL_STATE_CLOSING);
  }
}

void door_close_complete(int door) {
  const moving_door* d = &Moving_doors[door];
  for (int p = 0; p < d->n_parts; p++) {
    set_state(d->front_wallnum[p], WALL_STATE_CLOSED);
    set_state(d->back_wallnum[p], WALL_STATE_CLOSED);
    show_part_frame(d->front_wallnum[p], 0);
  }
  // Comes last because d points into the table that the removal shifts.
  remove_door(door);
}

int object_touches_side(int objnum, int segnum, int sidenum) {
  const object* obj = &Object_table[objnum];
  // An object without size never touches a side, so it cannot hold a door.
  if (obj->size == 0) return 0;
  segment_masks m;
  get_seg_masks(&m, &obj->pos, segnum, obj->size);
  // The mask has one bit per side: side 3 is tested with 8.
  return (m.side_mask & (1 << sidenum)) != 0;
}

namespace {

bool segment_blocks_side(int segnum, int sidenum) {
  // The step limit ends the walk even if the object list were to loop back on itself.
  for (int n = Segment_table[segnum].objects, steps = 0; n != -1 && steps < MAX_OBJECTS;
       n = Object_table[n].next, steps++) {
    const object& o = Object_table[n];
    // Shots and explosions do not keep a door from closing.
    if (o.type == OBJECT_TYPE_WEAPON || o.type == OBJECT_TYPE_FIREBALL) continue;
    if (object_touches_side(n, segnum, sidenum)) return true;
  }
  return false;
}

}  // namespace

// Looks at the objects of the two segments that share the side, and one touching it from either is
// enough to block.
int doorway_is_clear(const segment* seg, int sidenum) {
  const int segnum = segment_number(seg);
  if (segment_blocks_side(segnum, sidenum)) return 0;
  int far_seg, far_side;
  wall_far_side(segnum, sidenum, &far_seg, &far_side);
  if (far_seg >= 0 && segment_blocks_side(far_seg, far_side)) return 0;
  return 1;
}

// Steps the doors first, then the fading walls. The first front wall's state drives the whole
// record, second leaf included.
void walls_per_frame() {
  for (int i = 0; i < Num_moving_doors; i++) {
    moving_door* d = &Moving_doors[i];
    wall* w = &Wall_table[d->front_wallnum[0]];
    switch (w->state) {
      case WALL_STATE_OPENING: door_open_step(i); break;
      case WALL_STATE_CLOSING: do_door_close(i); break;
      case WALL_STATE_WAITING:
        d->time += Last_frame_time;
        w->flags |= WALL_FLAG_DOOR_OPENED;
        add_flags(d->back_wallnum[0], WALL_FLAG_DOOR_OPENED);
        // A blocked door goes on waiting and is tested again every frame.
        if (d->time > DOOR_WAIT_TIME && doorway_is_clear(&Segment_table[w->segnum], w->sidenum)) {
          w->state = WALL_STATE_CLOSING;
          // do_door_close needs the clock at 0 to start from the last frame and to play the
          // closing sound.
          d->time = 0;
        }
        break;
      // The wall has come to rest while its record was still listed, so only the record is
      // dropped.
      case WALL_STATE_CLOSED:
      case WALL_STATE_OPEN: remove_door(i); break;
      default: break;
    }
  }
  for (int i = 0; i < Num_fading_walls; i++) {
    // A wall whose state is neither of the two is left alone for this frame.
    const uint8_t state = Wall_table[Fading_walls[i].front_wallnum].state;
    if (state == WALL_STATE_CLOAKING)
      cloaking_wall_step(i);
    else if (state == WALL_STATE_DECLOAKING)
      decloaking_wall_step(i);
  }
}

// The order of the tests decides the result: blastable walls first, for any player, then only the
// local player, then keys, and last the door and its lock.
int wall_handle_hit(int segnum, int sidenum, fix damage, int playernum, const object* hitter) {
  if (!side_in_range(segnum, sidenum)) return WALL_HIT_NONE;
  segment* seg = &Segment_table[segnum];
  const int wallnum = seg->sides[sidenum].wall;
  if (wallnum < 0 || wallnum >= Num_walls) return WALL_HIT_NONE;
  wall* w = &Wall_table[wallnum];
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_wall_hit(segnum, sidenum, damage, playernum);

  const bool weapon = hitter && hitter->type == OBJECT_TYPE_WEAPON;
  // Only weapons fired by a player do damage, but any hit on such a wall reports
  // WALL_HIT_BLASTABLE.
  if (w->type == WALL_TYPE_BLASTABLE) {
    if (weapon && hitter->ctype.laser_info.parent_type == OBJECT_TYPE_PLAYER)
      wall_damage(seg, sidenum, damage);
    return WALL_HIT_BLASTABLE;
  }
  if (playernum != Player_num) return WALL_HIT_NONE;

  bool show_message = true;
  // A positive product means the ship moves forwards, so backing into a door brings up no message.
  // With no hitter the message stays on.
  if (hitter && hitter->type == OBJECT_TYPE_PLAYER)
    show_message = vec_dot(&hitter->orient.forward, &hitter->mtype.phys_info.velocity) > 0;
  else if (hitter && hitter->type == OBJECT_TYPE_ROBOT)
    show_message = false;
  else if (weapon && hitter->ctype.laser_info.parent_type == OBJECT_TYPE_ROBOT)
    show_message = false;

  static constexpr struct {
    uint8_t wall_key;
    uint32_t player_flag;
    game_text_id colour;
  } Keys[] = {{WALL_KEY_BLUE, PLAYER_FLAG_BLUE_KEY, TXT_BLUE},
              {WALL_KEY_RED, PLAYER_FLAG_RED_KEY, TXT_RED},
              {WALL_KEY_GOLD, PLAYER_FLAG_GOLD_KEY, TXT_YELLOW}};
  for (const auto& k : Keys) {
    // The first missing key ends the search, so one message appears even if several are needed.
    // Keys are tested before the wall type and the lock, so a door that is also locked first asks
    // for its key.
    if ((w->keys & k.wall_key) && !(Player_records[Player_num].flags & k.player_flag)) {
      if (show_message) hud_message_add("%s %s", Game_text[k.colour], Game_text[TXT_ACCESS_NEEDED]);
      return WALL_HIT_NO_KEY;
    }
  }
  if (w->type != WALL_TYPE_DOOR) return WALL_HIT_NONE;
  // One door of one level opens in multiplayer games though it is locked.
  const bool unlocked =
      !(w->flags & WALL_FLAG_DOOR_LOCKED) ||
      ((Game_mode_flags & GAME_MODE_MULTI) && Current_level == 7 && segnum == 595 && sidenum == 5);
  if (unlocked) {
    // Hitting a door that is already open or waiting changes nothing, because door_start_opening
    // ignores it, yet the result is still WALL_HIT_DOOR.
    if (w->state != WALL_STATE_OPENING) door_start_opening(seg, sidenum);
    return WALL_HIT_DOOR;
  }
  if (show_message) hud_message_add("%s", Game_text[TXT_DOOR_IS_LOCKED]);
  return WALL_HIT_NO_KEY;
}

// Works in one direction only: it destroys a blastable wall or opens a closed door, and never
// closes one.
void wall_toggle(int segnum, int sidenum) {
  if (!side_in_range(segnum, sidenum)) {
    warning("Can't toggle side %d of segment %d - nonexistent segment!\n", sidenum, segnum);
    return;
  }
  segment* seg = &Segment_table[segnum];
  const int wallnum = seg->sides[sidenum].wall;
  if (wallnum < 0 || wallnum >= Num_walls) {
    wall_log(0, "Illegal wall_toggle\n");
    return;
  }
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_wall_toggle(segnum, sidenum);
  const wall* w = &Wall_table[wallnum];
  if (w->type == WALL_TYPE_BLASTABLE) wall_destroy(seg, sidenum);
  if (w->type == WALL_TYPE_DOOR && w->state == WALL_STATE_CLOSED) door_start_opening(seg, sidenum);
}

// Four 4-byte values and eight single bytes make 24 bytes for each wall.
void wall_save(byte_writer* w, const wall* wl) {
  byte_write_s32(w, wl->segnum);
  byte_write_s32(w, wl->sidenum);
  byte_write_fix(w, wl->hit_points);
  byte_write_s32(w, wl->linked_wall);
  byte_write_u8(w, wl->type);
  byte_write_u8(w, wl->flags);
  byte_write_u8(w, wl->state);
  byte_write_s8(w, wl->trigger);
  byte_write_s8(w, wl->clip_num);
  byte_write_u8(w, wl->keys);
  byte_write_s8(w, wl->controlling_trigger);
  byte_write_s8(w, wl->cloak_value);
}

// Reads in the order and widths of wall_save; the two must be changed together.
void wall_restore(byte_reader* r, wall* wl) {
  wl->segnum = byte_read_s32(r);
  wl->sidenum = byte_read_s32(r);
  wl->hit_points = byte_read_fix(r);
  wl->linked_wall = byte_read_s32(r);
  wl->type = byte_read_u8(r);
  wl->flags = byte_read_u8(r);
  wl->state = byte_read_u8(r);
  wl->trigger = byte_read_s8(r);
  wl->clip_num = byte_read_s8(r);
  wl->keys = byte_read_u8(r);
  wl->controlling_trigger = byte_read_s8(r);
  wl->cloak_value = byte_read_s8(r);
}

// Every wall slot is written whatever n_parts is, so the records have one size.
void moving_door_save(byte_writer* w, const moving_door* d) {
  byte_write_s32(w, d->n_parts);
  for (int16_t n : d->front_wallnum) byte_write_s16(w, n);
  for (int16_t n : d->back_wallnum) byte_write_s16(w, n);
  byte_write_fix(w, d->time);
}

// The record refers to walls by number, so it fits only a wall table with the numbering it was
// saved with.
void moving_door_restore(byte_reader* r, moving_door* d) {
  d->n_parts = byte_read_s32(r);
  for (int16_t& n : d->front_wallnum) n = byte_read_s16(r);
  for (int16_t& n : d->back_wallnum) n = byte_read_s16(r);
  d->time = byte_read_fix(r);
}
