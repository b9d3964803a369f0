// Mine drawing: segments, sides, faces and the objects of each segment.
#include "main/render/render.h"

#include <cstdlib>

#include "graphics/draw.h"
#include "graphics/draw3d.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/texmap.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/texmerge.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/menus/demo.h"
#include "main/mine/dynlight.h"
#include "main/mine/objdraw.h"
#include "main/mine/wall.h"
#include "main/render/automap.h"
#include "main/render/endlevel.h"
#include "main/render/frame.h"
#include "main/weapons/reactor.h"
#include "main/weapons/shake.h"
#include "support/error.h"

// Draws the mine from a starting segment. mine_render has the list of visible segments built,
// hands their objects to per-entry lists through object_lists_build, and then walks the entries
// from last to first, drawing a segment's sides and then its objects. Sides go from render_segment
// through render_side to render_face, which reads the corner points that render_rotate_list has
// prepared, so that call must come first. Object lists are indexed like Render_list, so both hold
// for a single traversal and are rebuilt by the next mine_render.
rendered_window Rendered_windows[RENDERED_WINDOW_COUNT];
// Values from 0 up are object numbers, -1 ends the list, and a lower value -n continues in list n.
// The lists from RENDER_LIST_MAX on are spare ones used as continuations. The last slot of a list
// holds an end mark or a link, not an object.
int16_t Object_lists[OBJECT_LISTS_COUNT][OBJECT_LIST_SLOTS];
object_sort_item Object_sort_items[OBJECT_SORT_MAX];
int Render_override_mode;
fix Flash_light = F1_0;
fixang Flash_angle;
// The value 2 makes mine_render black out the windows of the terminal entries before drawing.
int Clear_window = 2;
// Palette index kept by render_black_colour; -1 means not looked up yet.
int Clear_window_colour = -1;
// Replaces Tmap_flat_depth while an entry's objects are drawn; mine_render restores the old value
// afterwards.
int Tmap_flat_depth_objects = 7;
// Segment and side of the face being textured, set around draw3d_tmap and -1 at other times.
int Render_face_segment = -1;
int Render_face_side = -1;
// Counts objects that found no room in a list or in the sort array; nothing here resets it.
int Render_objects_dropped;
void (*Mine_render_stage_hook)(int stage);

namespace {

constexpr int OVERFLOW_FIRST = RENDER_LIST_MAX;
// Above this a corner is drawn at full light.
constexpr fix LIGHT_MAX = F1_0;
// The nearly-flat rule of triangulated sides.
constexpr fix FLAT_NORMALS_DOT = 0xf000;
// Used by render_side: how close the two view dot products must be to treat a split side as one
// plane, and below it the smallest dot product that counts as seen straight on.
constexpr fix FLAT_DOT_SPREAD = 0x100;
constexpr fix FLAT_DOT_LOW = 0x4000;

bool object_number_ok(int n) { return n >= 0 && n < MAX_OBJECTS; }

// Asked both where Flash_light is stepped and where it is applied, so its last value has no effect
// once the flashing ends.
bool mine_flashes() { return Reactor_destroyed || Shake_pitch_sum != 0; }

// Calls f for every object number in list `list` (following continuations)
// until f returns false.
template <class F>
void object_list_walk(int list, F f) {
  // The step limit ends the walk even if continuation links form a loop.
  for (int steps = 0; steps < OBJECT_LISTS_COUNT && list >= 0 && list < OBJECT_LISTS_COUNT;
       steps++) {
    bool next_list = false;
    for (int i = 0; i < OBJECT_LIST_SLOTS; i++) {
      const int v = Object_lists[list][i];
      if (v == -1) return;
      if (v < -1) {
        list = -v;
        next_list = true;
        break;
      }
      if (!f(v)) return;
    }
    if (!next_list) return;
  }
}

// The objects of a segment's chain, at most OBJECT_CHAIN_LIMIT of them; a
// longer chain is a cycle and is logged.
template <class F>
void segment_objects_walk(int segnum, F f) {
  int n = Segment_table[segnum].objects;
  for (int steps = 0; n != -1; steps++) {
    if (steps >= OBJECT_CHAIN_LIMIT || !object_number_ok(n)) {
      render_log("Object chain of segment %d broken at %d\n", segnum, n);
      return;
    }
    // Read before f runs, so the walk goes on correctly even if f changes the object's link.
    const int next = Object_table[n].next;
    f(n);
    n = next;
  }
}

// Objects that object_sort_compare may put in front of a body they overlap.
bool is_front_object(const object& o) {
  return o.type == OBJECT_TYPE_WEAPON ||
         (o.type == OBJECT_TYPE_FIREBALL && o.id != FIREBALL_ID_UNSORTED);
}
bool is_weapon_or_fireball(const object& o) {
  return o.type == OBJECT_TYPE_WEAPON || o.type == OBJECT_TYPE_FIREBALL;
}

}  // namespace

// The index is kept until Clear_window_colour is set back to -1, which a new palette requires.
int render_black_colour() {
  if (Clear_window_colour == -1) Clear_window_colour = palette_closest_color(0, 0, 0);
  return Clear_window_colour;
}

// Notes who is looking into the window and in which frame. The count of recorded objects is left
// alone here; mine_render resets it.
void rendered_window_begin(int window, object* viewer, int rear_view, int view_kind) {
  if (window < 0 || window >= RENDERED_WINDOW_COUNT) return;
  rendered_window& w = Rendered_windows[window];
  w.frame = Frames_rendered;
  w.viewer = viewer;
  w.rear_view = rear_view;
  w.view_kind = view_kind;
}

// Appends to the end of the list, following links. It expects lists prepared by
// object_lists_build, where a first slot of -1 marks a list as empty.
void object_list_add(int objnum, int list) {
  for (int steps = 0; steps < OBJECT_LISTS_COUNT; steps++) {
    if (list < 0 || list >= OBJECT_LISTS_COUNT) break;
    int16_t* l = Object_lists[list];
    int i = 0;
    while (i < OBJECT_LIST_SLOTS && l[i] >= 0) i++;
    if (i == OBJECT_LIST_SLOTS) break;
    if (l[i] < -1) {
      list = -l[i];
      continue;
    }
    // An object needs the slot after it for the end mark, so the last slot is never given to one.
    if (i < OBJECT_LIST_SLOTS - 1) {
      l[i] = static_cast<int16_t>(objnum);
      l[i + 1] = -1;
      return;
    }
    // The end mark sits in the last slot, so it is turned into a link to the first empty spare
    // list, and the object starts that list.
    for (int o = OVERFLOW_FIRST; o < OBJECT_LISTS_COUNT; o++)
      if (Object_lists[o][0] == -1) {
        l[i] = static_cast<int16_t>(-o);
        Object_lists[o][0] = static_cast<int16_t>(objnum);
        Object_lists[o][1] = -1;
        return;
      }
    break;
  }
  // Reached for a bad list number, a list without an end mark, or when no spare list is left. The
  // object is then missing from this drawing.
  Render_objects_dropped++;
}

// Negative when a counts as nearer. Objects closer together in depth than their sizes combined
// overlap, and there a weapon or sorted fireball wins over a body. A weapon at 105 of size 2
// against a robot at 100 of size 6 differs by 5, less than 8, so the weapon counts as nearer and
// is drawn later, on top.
int object_sort_compare(const object_sort_item* a, const object_sort_item* b) {
  // 64 bits, because the difference of two distances or the sum of two sizes could overflow a fix.
  const int64_t delta = static_cast<int64_t>(a->dist) - b->dist;
  const object& oa = Object_table[a->objnum];
  const object& ob = Object_table[b->objnum];
  const int64_t sizes = static_cast<int64_t>(oa.size) + ob.size;
  if (std::llabs(delta) < sizes) {
    if (is_front_object(oa) && !is_weapon_or_fireball(ob)) return -1;
    if (!is_front_object(oa) && is_front_object(ob)) return 1;
  }
  return delta < 0 ? -1 : delta > 0 ? 1 : 0;
}

void object_sort_items(object_sort_item* items, int n) {
  // Insertion: an item moves in front of those it compares before, so the
  // result is the same for any comparison and every index stays in bounds.
  for (int i = 1; i < n; i++) {
    const object_sort_item item = items[i];
    int j = i;
    // Stops at equal items too, so those keep their order and do not swap from frame to frame.
    while (j > 0 && object_sort_compare(&items[j - 1], &item) > 0) {
      items[j] = items[j - 1];
      j--;
    }
    items[j] = item;
  }
}

// Works in two passes: the first gives each object to a list, the second sorts each list by
// distance and writes it back. The sort needs complete lists, since an object can move to the list
// of an earlier entry.
void object_lists_build(int entry_count) {
  // Resetting the first slot is enough: readers stop at the first -1, and it also marks the spare
  // lists as free.
  for (auto& l : Object_lists) l[0] = -1;
  for (int e = 0; e < entry_count; e++) {
    const int segnum = Render_list[e];
    if (segnum < 0) continue;
    segment_objects_walk(segnum, [e](int objnum) {
      const object& o = Object_table[objnum];
      // Attached objects are drawn by render_object together with the object that carries them.
      if (o.flags & OBJECT_FLAG_ATTACHED) return;
      int target = e;
      // The reactor and robots of this id stay with their own segment, even where they reach into
      // a neighbour.
      if (o.type != OBJECT_TYPE_REACTOR &&
          !(o.type == OBJECT_TYPE_ROBOT && o.id == ROBOT_ID_UNSORTED) && o.segnum >= 0 &&
          o.segnum <= Highest_segment_index) {
        segment_masks m;
        get_seg_masks(&m, &o.pos, o.segnum, o.size);
        int s = Render_list[target];
        for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
          if (!(m.side_mask & (1 << k))) continue;
          if (!(side_pass_flags(&Segment_table[s], k) & PASS_FLAG_FLY)) continue;
          const int child = Segment_table[s].children[k];
          if (child < 0 || child > Highest_segment_index) continue;
          // A lower position is drawn later. An object of entry 7 that reaches through an open
          // side into the segment at position 4 moves to list 4, so that the walls of that nearer
          // segment do not paint over it.
          const int p = Render_position[child];
          if (p >= 0 && p < target) {
            target = p;
            s = child;
          }
        }
      }
      object_list_add(objnum, target);
    });
  }
  for (int e = 0; e < entry_count; e++) {
    if (Render_list[e] < 0) continue;
    int n = 0;
    object_list_walk(e, [&n](int objnum) {
      if (!object_number_ok(objnum)) return true;
      const object& o = Object_table[objnum];
      const fix d = vec_distance_quick(&o.pos, &View_position);
      if (n < OBJECT_SORT_USED) {
        Object_sort_items[n++] = {objnum, d};
        return true;
      }
      // The sort array is full. Debris or a fireball gives up its place to an object of another
      // type, or to a nearer one of its own type; if there is none, the new object is dropped.
      for (int i = 0; i < n; i++) {
        const object& g = Object_table[Object_sort_items[i].objnum];
        if ((g.type == OBJECT_TYPE_DEBRIS || g.type == OBJECT_TYPE_FIREBALL) &&
            (g.type != o.type || Object_sort_items[i].dist > d)) {
          Object_sort_items[i] = {objnum, d};
          return true;
        }
      }
      Render_objects_dropped++;
      return true;
    });
    // Sorted nearest first; the loop below therefore writes from the end of the array.
    object_sort_items(Object_sort_items, n);
    // Back into the list, farthest first, through the same continuations
    // (objects never sit in a list's last slot).
    int list = e, slot = 0;
    for (int k = n - 1; k >= 0;) {
      const int16_t v = Object_lists[list][slot];
      // The last slot holds the link, so writing continues in the list it names.
      if (slot == OBJECT_LIST_SLOTS - 1) {
        if (v >= -1 || -v >= OBJECT_LISTS_COUNT) break;
        list = -v;
        slot = 0;
        continue;
      }
      Object_lists[list][slot++] = static_cast<int16_t>(Object_sort_items[k--].objnum);
    }
    // Ends the list after the last object written, which also cuts off leftover numbers when
    // objects were dropped.
    Object_lists[list][slot] = -1;
  }
}

// Draws one face of 3 or 4 corners. The corner uvls are copied first, because the lighting below
// changes them and the originals belong to the segment table.
void render_face(int segnum, int sidenum, int nv, const int16_t* vertex_numbers, int texture,
                 uint16_t overlay, const uvl* corner_uvls, int pass_flags) {
  point3d* points[4];
  uvl uvls[4];
  for (int i = 0; i < nv; i++) {
    points[i] = &Vertex_points[vertex_numbers[i]];
    uvls[i] = corner_uvls[i];
  }
  side& sd = Segment_table[segnum].sides[sidenum];
  if (pass_flags & PASS_FLAG_CLOAKED) {
    const int w = sd.wall;
    // A cloaked side is a black polygon without texture, its strength taken from the wall's
    // cloak_value, or 0 without a valid wall. Darkening_level is shared state, so it is set back
    // to 34 right after.
    Darkening_level = w >= 0 && w < MAX_WALLS ? Wall_table[w].cloak_value : 0;
    canvas_set_color(render_black_colour());
    draw3d_poly(nv, points);
    Darkening_level = 34;
    return;
  }
  if (texture < 0 || texture >= NumTextures) {
    render_log("Invalid tmap number %d, NumTextures=%d, changing to 0\n", texture, NumTextures);
    // The correction is stored in the side as well, so the bad number is logged once and not in
    // each frame.
    sd.texture = 0;
    texture = 0;
  }
  const int overlay_texture = overlay & OVERLAY_TEXTURE_MASK;
  // Only the masked bits are a texture number; the whole value, with its other bits, goes to the
  // merge cache further down.
  if (overlay_texture >= NumTextures) {
    render_log("Invalid overlay tmap number %d, NumTextures=%d, dropping it\n", overlay_texture,
               NumTextures);
    sd.overlay = 0;
    overlay = 0;
  }
  bitmap* bm;
  if (overlay == 0) {
    const bitmap_ref ref = Texture_bitmaps[texture];
    // The bitmap has to be loaded before its data can be drawn.
    if (Piggy_bitmaps[ref].flags & BITMAP_PAGED_OUT) piggy_make_bitmap_resident(ref);
    bm = &Piggy_bitmaps[ref];
  } else {
    bm = texture_cache_get_merged(texture, overlay);
  }
  const bool flash = mine_flashes();
  // Flashing dims the stored light but not the dynamic light, which is added afterwards. Stored
  // 0.5 with a flash of 0.5 and dynamic light of 0.9 gives 1.15, cut to 1.0.
  for (int i = 0; i < nv; i++) {
    fix l = uvls[i].l;
    if (flash) l = fix_mul(Flash_light, l);
    l += Dynamic_light[vertex_numbers[i]];
    if (l > LIGHT_MAX) l = LIGHT_MAX;
    uvls[i].l = l;
  }
  Render_face_segment = segnum;
  Render_face_side = sidenum;
  draw3d_tmap(nv, points, uvls, bm);
  Render_face_segment = Render_face_side = -1;
}

// Draws a side as one quad or as up to two triangles. The pass flags decide first whether it is
// drawn at all.
void render_side(int segnum, int sidenum) {
  const segment& seg = Segment_table[segnum];
  const int flags = side_pass_flags(&seg, sidenum);
  if (!(flags & PASS_FLAG_DRAW)) return;
  const side& sd = seg.sides[sidenum];
  int16_t v[4];
  side_vertex_numbers(v, segnum, sidenum);
  const uvl* c = sd.corners;
  auto face = [&](int a, int b, int d) {
    const int16_t fv[3] = {v[a], v[b], v[d]};
    const uvl fu[3] = {c[a], c[b], c[d]};
    render_face(segnum, sidenum, 3, fv, sd.texture, sd.overlay, fu, flags);
  };
  auto quad = [&]() { render_face(segnum, sidenum, 4, v, sd.texture, sd.overlay, c, flags); };
  switch (sd.type) {
    case SIDE_TYPE_QUAD: {
      vector t;
      vec_sub(&t, &View_position, &Mine_vertices[v[0]]);
      // The product is negative when the eye is behind the side; an eye exactly on the plane still
      // sees it.
      if (vec_dot(&t, &sd.normals[0]) >= 0) quad();
      return;
    }
    case SIDE_TYPE_TRI_02:
    case SIDE_TYPE_TRI_13: {
      // The split starts at this corner, which lies in both triangles, so one direction from it
      // serves both normals.
      const int from = sd.type == SIDE_TYPE_TRI_02 ? v[0] : v[1];
      vector t;
      vec_normalized_dir_quick(&t, &View_position, &Mine_vertices[from]);
      const fix a = vec_dot(&t, &sd.normals[0]), b = vec_dot(&t, &sd.normals[1]);
      const fix low = a < b ? a : b, high = a < b ? b : a;
      const bool nearly_flat = vec_dot(&sd.normals[0], &sd.normals[1]) >= FLAT_NORMALS_DOT;
      // From another segment, a nearly flat side is drawn whole if both products are above 0x4000
      // and the larger is less than twice the smaller. With 0x5000 and 0x9000 it is one quad,
      // since 0x9000 is below 0xa000; with 0x5000 and 0xb000 this test fails and the spread test
      // fails too, so it is split.
      const bool seen_straight = Viewer_object->segnum != segnum && low > FLAT_DOT_LOW &&
                                 static_cast<int64_t>(high) < 2 * static_cast<int64_t>(low);
      if (nearly_flat && (static_cast<int64_t>(low) + FLAT_DOT_SPREAD > high || seen_straight)) {
        quad();
      } else if (sd.type == SIDE_TYPE_TRI_02) {
        if (a >= 0) face(0, 1, 2);
        if (b >= 0) face(0, 2, 3);
      } else {
        // With this split normals[0] belongs to triangle 0, 1, 3 and normals[1] to triangle 1, 2,
        // 3, hence b is tested before a.
        if (b >= 0) face(1, 2, 3);
        if (a >= 0) face(0, 1, 3);
      }
      return;
    }
    default:
      error_fatal("Illegal side type in render_side, type = %i, segment # = %i, side # = %i\n",
                  sd.type, segnum, sidenum);
  }
}

// Rotating the corners comes first, because the faces are drawn from those points.
void render_segment(int segnum) {
  const segment& seg = Segment_table[segnum];
  const clip_codes cc = render_rotate_list(MAX_VERTICES_PER_SEGMENT, seg.verts);
  // A bit left in and_codes means that all corners lie beyond the same edge of the view, so
  // nothing can be visible.
  if (cc.and_codes) return;
  // A view through a robot's eyes does not add to the player's automap.
  if (Viewer_object->type != OBJECT_TYPE_ROBOT) Automap_visited[segnum] = 1;
  for (int s = 0; s < MAX_SIDES_PER_SEGMENT; s++) render_side(segnum, s);
}

void render_object(int objnum, int window) {
  if (!object_number_ok(objnum)) return;
  object& o = Object_table[objnum];
  if (Demo_state == DEMO_STATE_PLAYBACK && o.type == OBJECT_TYPE_PLAYER &&
      (Demo_playback_view_kind[0] == 6 || Demo_playback_view_kind[1] == 6)) {
    render_log("Returning from render_object prematurely...\n");
    return;
  }
  if ((o.type == OBJECT_TYPE_ROBOT || o.type == OBJECT_TYPE_PLAYER) && window >= 0 &&
      window < RENDERED_WINDOW_COUNT) {
    rendered_window& w = Rendered_windows[window];
    // A full record falls back to half its length: the first half stays and later entries are
    // overwritten.
    if (w.count >= RENDERED_OBJECTS_MAX) w.count /= 2;
    w.objects[w.count++] = static_cast<int16_t>(objnum);
  }
  // An object linked to itself would make its chain endless. The link is cut and the object is
  // skipped this time.
  if (o.next == objnum) {
    o.next = -1;
    return;
  }
  object_draw(&o);
  int a = o.attached_obj;
  // Attached objects follow their carrier in chain order, and the step limit ends a chain that
  // loops.
  for (int steps = 0; a != -1; steps++) {
    if (steps >= OBJECT_CHAIN_LIMIT || !object_number_ok(a)) {
      render_log("Attached objects of object %d broken at %d\n", objnum, a);
      return;
    }
    object_draw(&Object_table[a]);
    a = Object_table[a].ctype.expl_info.next_attach;
  }
}

// The order matters: the object lists need the finished Render_list, and the faces need the
// dynamic light. A start segment out of range draws nothing.
void mine_render(int start_segment, fix eye_offset, int window) {
  if (start_segment < 0 || start_segment > Highest_segment_index) return;
  if (window >= 0 && window < RENDERED_WINDOW_COUNT) Rendered_windows[window].count = 0;
  render_start_frame();
  render_list_build(start_segment);
  if (Mine_render_stage_hook) Mine_render_stage_hook(MINE_STAGE_TRAVERSAL);
  object_lists_build(Render_list_count);
  if (Mine_render_stage_hook) Mine_render_stage_hook(MINE_STAGE_OBJECT_LISTS);
  // A view with a positive eye_offset reuses the light already computed, so a pair of eye views
  // computes it once.
  if (eye_offset <= 0) dynamic_light_frame();
  if (Mine_render_stage_hook) Mine_render_stage_hook(MINE_STAGE_LIGHTING);
  // The windows of entries from Render_first_terminal on are blacked out before anything is drawn.
  // Empty windows, with left beyond right or top beyond bottom, are skipped.
  if (Clear_window == 2 && Render_first_terminal < Render_list_count) {
    canvas_set_color(render_black_colour());
    for (int i = Render_first_terminal; i < Render_list_count; i++) {
      const render_window& w = Render_windows[i];
      if (w.left <= w.right && w.top <= w.bottom) draw_rect(w.left, w.top, w.right, w.bottom);
    }
  }
  const int w = Current_canvas->bm.w, h = Current_canvas->bm.h;
  // The last entry goes first, so segments earlier in the list paint over those behind them.
  for (int i = Render_list_count - 1; i >= 0; i--) {
    const int segnum = Render_list[i];
    Render_segment_depth = Render_entry_depth[i];
    // The mark 0xff means already drawn, so a segment listed twice is drawn once, at its higher
    // entry.
    if (segnum < 0 || Render_visited[segnum] == 0xff) continue;
    const render_window& rw = Render_windows[i];
    Tmap_clip_left = rw.left;
    Tmap_clip_top = rw.top;
    Tmap_clip_right = rw.right;
    Tmap_clip_bottom = rw.bottom;
    render_segment(segnum);
    // The clip goes back to the whole canvas before the objects, so that one reaching past its
    // segment's window is not cut off.
    Tmap_clip_left = Tmap_clip_top = 0;
    Tmap_clip_right = w - 1;
    Tmap_clip_bottom = h - 1;
    Render_visited[segnum] = 0xff;
    const int saved_flat_depth = Tmap_flat_depth;
    Tmap_flat_depth = Tmap_flat_depth_objects;
    object_list_walk(i, [window](int objnum) {
      render_object(objnum, window);
      return true;
    });
    Tmap_flat_depth = saved_flat_depth;
  }
  if (Mine_render_stage_hook) Mine_render_stage_hook(MINE_STAGE_DRAWING);
}

// Pushes the eye out of a thin layer around each side's plane. With a clearance of C, an eye at
// 0.25 C moves 0.75 C along the normal, and one at -0.5 C moves 1.5 C; both end at C. Positions
// farther away on either side stay put. Moves add up, since each plane tests the eye as the
// earlier ones left it.
void view_position_clear_of_sides(vector* eye, int segnum) {
  if (segnum < 0 || segnum > Highest_segment_index) return;
  const segment& seg = Segment_table[segnum];
  for (int s = 0; s < MAX_SIDES_PER_SEGMENT; s++) {
    const side& sd = seg.sides[s];
    int16_t v[4];
    side_vertex_numbers(v, segnum, s);
    // Both planes of a triangulated side hold the corner its split starts at.
    const int on_planes = sd.type == SIDE_TYPE_TRI_13 ? v[1] : v[0];
    const int planes = sd.type == SIDE_TYPE_QUAD ? 1 : 2;
    for (int k = 0; k < planes; k++) {
      vector t;
      vec_sub(&t, eye, &Mine_vertices[on_planes]);
      const fix d = vec_dot(&t, &sd.normals[k]);
      if (d > -EYE_SIDE_CLEARANCE && d < EYE_SIDE_CLEARANCE)
        vec_scale_add_to(eye, &sd.normals[k], EYE_SIDE_CLEARANCE - d);
    }
  }
}

// Steps the factor render_face applies to stored light. When it returns early, Flash_light keeps
// its last value.
void mine_flash_light_step() {
  if (!mine_flashes() || Endlevel_state != 0 || Palette_effect_blue > 10) return;
  fix s, c;
  if (Shake_pitch_sum == 0) {
    // The angle wraps around in its type, so adding F1_0 per second makes one full turn a second.
    Flash_angle = static_cast<fixang>(Flash_angle + fix_mul(F1_0, Last_frame_time));
    fix_sin_cos_fast(Flash_angle, &s, &c);
    // Maps the sine from -1..1 to 0..1. The lowest skill level then squeezes that to 0.75..1, so
    // the mine never goes dark.
    Flash_light = (s + F1_0) / 2;
    if (Skill_level == 0) Flash_light = (Flash_light + 3 * F1_0) / 4;
  } else {
    fix a = std::abs(static_cast<fix>(Shake_pitch_sum));
    // Weak shaking is raised so that it still flickers fast: a sum of 0.25 becomes 4 and gives 5
    // turns a second, while a sum of 2 is kept and gives 3.
    if (a < F1_0) a *= 16;
    Flash_angle =
        static_cast<fixang>(Flash_angle + fix_mul(F1_0, fix_mul(Last_frame_time, a + F1_0)));
    fix_sin_cos_fast(Flash_angle, &s, &c);
    // While the mine shakes the light swings between 0.5 and 1, whatever the skill level.
    Flash_light = (s + 3 * F1_0) / 4;
  }
}

int Mine_render_mode = 0;
