#pragma once
// Mine drawing: one view of the mine painted back to front from the render
// list, each segment's sides (cut into faces, lit and textured) followed by
// its objects sorted far to near; the flashing light of a mine whose reactor
// is destroyed; and the record of the robots and players drawn in each 3D
// window.
#include <cstdint>

#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/render/renderlist.h"
#include "support/fix.h"

// 3D windows: 0 the main view, 1 and 2 the cockpit windows.
inline constexpr int RENDERED_WINDOW_COUNT = 3;
inline constexpr int RENDERED_OBJECTS_MAX = 50;
// Lists 0..499 belong to render-list entries, 500..549 are overflow lists.
inline constexpr int OBJECT_LISTS_COUNT = 550;
inline constexpr int OBJECT_LIST_SLOTS = 5;
inline constexpr int OBJECT_SORT_MAX = 100;
// Objects gathered for one entry's sort; further ones may replace debris
// and fireballs.
inline constexpr int OBJECT_SORT_USED = OBJECT_SORT_MAX - 1;
// Longest object chain walked (a segment's list, an object's attachments):
// a chain longer than the object table has a cycle.
inline constexpr int OBJECT_CHAIN_LIMIT = MAX_OBJECTS;
// Robot type drawn with its own segment always.
inline constexpr int ROBOT_ID_UNSORTED = 65;
// Fireball id that the sort does not put in front.
inline constexpr int FIREBALL_ID_UNSORTED = 95;

struct rendered_window {
  int frame;  // Frames_rendered when stamped
  object* viewer;
  int rear_view;
  int view_kind;  // the caller's kind of view
  int count;
  int16_t objects[RENDERED_OBJECTS_MAX];  // robots and players drawn, in order
};

struct object_sort_item {
  int32_t objnum;
  fix dist;
};

extern rendered_window Rendered_windows[RENDERED_WINDOW_COUNT];
// Within a list: an object number (>= 0), -1 the end, or a continuation
// -n into overflow list n.
extern int16_t Object_lists[OBJECT_LISTS_COUNT][OBJECT_LIST_SLOTS];
extern object_sort_item Object_sort_items[OBJECT_SORT_MAX];
// The flashing light of a destroyed-reactor or shaking mine: a factor on
// the static light of every face.
// A renderer mode the render-switch cheat sets to 1 and later puts back;
// nothing draws differently for it yet.
extern int Render_override_mode;
extern fix Flash_light;
extern fixang Flash_angle;
// 2: what lies behind the last looked-through portals is blacked out; 1:
// the whole canvas is cleared first; 0 neither.
extern int Clear_window;
// The colour closest to black, -1 until first needed.
extern int Clear_window_colour;
// Flat-shading depth while objects are drawn (the detail levels set it).
extern int Tmap_flat_depth_objects;
// The segment and side of the face being drawn (for drawing hooks that
// want to know what they draw), -1 outside a face.
extern int Render_face_segment;
extern int Render_face_side;
// Objects left out of a view: no list room, or more than the sort holds.
extern int Render_objects_dropped;

// The stages of one view, reported (when a hook is set) as each ends: the
// render list, the object lists, the dynamic light, the painting.
inline constexpr int MINE_STAGE_TRAVERSAL = 0;
inline constexpr int MINE_STAGE_OBJECT_LISTS = 1;
inline constexpr int MINE_STAGE_LIGHTING = 2;
inline constexpr int MINE_STAGE_DRAWING = 3;
// Called with the stage that ended; null (the default) calls nothing. For
// profiling tools.
extern void (*Mine_render_stage_hook)(int stage);

// Draws one view into Current_canvas; the 3D frame and view must be set.
// A start segment outside the mine draws nothing.
void mine_render(int start_segment, fix eye_offset, int window);
// How far the eye is kept from the planes of its segment's sides.
inline constexpr fix EYE_SIDE_CLEARANCE = F1_0 / 16;
// Moves an eye that lies within EYE_SIDE_CLEARANCE of the plane of one of
// the segment's sides (on either side of it; either plane of a triangulated
// side) in along that plane's normal to that distance; an eye farther off
// every plane stays. On a side's plane the side lies in the eye's own plane
// of view: it cannot be projected and rounding puts its corners behind the
// eye, so that looking straight through it nothing would be drawn (neither
// the neighbour behind an open side nor a closed door).
void view_position_clear_of_sides(vector* eye, int segnum);
void render_segment(int segnum);
void render_side(int segnum, int sidenum);
// Lights and draws one face of 3 or 4 mine vertices with the corners' uvl.
void render_face(int segnum, int sidenum, int nv, const int16_t* vertex_numbers, int texture,
                 uint16_t overlay, const uvl* corner_uvls, int pass_flags);
// The per-entry object lists of the current render list, each sorted far
// to near.
void object_lists_build(int entry_count);
void object_list_add(int objnum, int list);
// < 0: a is drawn nearer (later) than b.
int object_sort_compare(const object_sort_item* a, const object_sort_item* b);
// Sorts the items, nearest first, with object_sort_compare. Stable and
// bounded for any answer of the comparison.
void object_sort_items(object_sort_item* items, int n);
void render_object(int objnum, int window);
void rendered_window_begin(int window, object* viewer, int rear_view, int view_kind);
// Once per game frame: the flashing light of a mine whose reactor is
// destroyed or that shakes.
void mine_flash_light_step();
// The colour closest to black (Clear_window_colour, looked up once).
int render_black_colour();

// How the mine is drawn; the game's start-up sets 2.
extern int Mine_render_mode;
