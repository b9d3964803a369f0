#pragma once
// The render list: the segments one view can see, found breadth-first from
// the viewer's segment through open sides (portals), each with the screen
// window through which it is seen; the cache of mine vertices rotated and
// projected for the view; and the order in which the portals of one segment
// are drawn.
//
// Everything here describes the view being rendered and is rebuilt for
// each one (main view, cockpit windows, automap, exit sequence). Windows are
// inclusive pixel rectangles of the current canvas.
#include <cstdint>

#include "graphics/clip3d.h"
#include "graphics/render3d.h"
#include "main/mine/segment.h"

inline constexpr int RENDER_LIST_MAX = 500;
// Traversal passes at start-up; the detail levels set 6 to 50.
inline constexpr int RENDER_DEPTH_DEFAULT = 16;

struct render_window {
  int16_t left, top, right, bottom;
};

// Segment numbers in the order found; entry 0 is the start segment.
extern int16_t Render_list[RENDER_LIST_MAX];
extern int Render_list_count;
extern render_window Render_windows[RENDER_LIST_MAX];
// The traversal pass that added each entry (0 for the start segment).
extern int16_t Render_entry_depth[RENDER_LIST_MAX];
// 1 once an entry's sides were looked through; cleared when its window grows.
extern uint8_t Render_processed[RENDER_LIST_MAX];
// Per segment: its entry, -1 when not listed.
extern int16_t Render_position[MAX_SEGMENTS];
// Per segment: 1 when listed, 0xff once drawn in this view. Other modules
// use it as scratch between views.
extern uint8_t Render_visited[MAX_SEGMENTS];
// Entries from here on were never looked through (the last pass's, or
// those after the entry being looked through when the list filled).
extern int Render_first_terminal;
extern int Render_depth;

// Each mine vertex rotated (and projected when asked) for the current view.
extern point3d Vertex_points[MAX_VERTICES];
// Counts views; each vertex carries the count of its last rotation. The
// counter is unsigned: it wraps, and the wrap clears every stamp.
extern uint32_t Render_frame_count;
extern uint32_t Vertex_rotation_stamps[MAX_VERTICES];

// For two sides that share an edge, the edge's two corners (0..7), smaller
// first; -1, -1 for a side with itself or its opposite.
extern const int8_t Two_sides_edge[MAX_SIDES_PER_SEGMENT][MAX_SIDES_PER_SEGMENT][2];
// For two corners joined by an edge of the cube, the two sides holding
// both, smaller first; -1, -1 when they are not joined.
extern const int8_t Edge_sides[MAX_VERTICES_PER_SEGMENT][MAX_VERTICES_PER_SEGMENT][2];

// A new view: every vertex counts as not rotated.
void render_start_frame();
// Rotates the listed mine vertices not yet rotated in this view; the OR and
// the AND of their clip codes. Numbers outside the vertex table are fatal.
clip_codes render_rotate_list(int count, const int16_t* vertex_numbers);
// Projects the listed (rotated) points not projected yet.
void render_project_list(int count, const int16_t* vertex_numbers);
// 1 x <= left, 2 x >= right, 4 y <= top, 8 y >= bottom: an edge is outside.
int window_code_point(int x, int y, const render_window* w);
// Fills the render list from the start segment for the current view
// (render3d_set_view done) and Current_canvas.
void render_list_build(int start_segment);
// Orders the portal sides of a segment in place so that of two neighbours
// the one that may hide part of the other comes later. Returns the number
// of exchange passes.
int children_sort(int segnum, int count, int* sides);
// 1: the neighbour through b must be drawn before the one through a; -1
// the other way; 0 either (also for a neighbour that does not fit the
// segment, whose shared edge or back side cannot be found).
int children_compare(int segnum, int side_a, int side_b);
// The side of segment segnum other than avoid that holds both mine
// vertices, -1 when the segment lacks one of them or no such side exists.
int segment_find_edge_side(int segnum, int vertex_a, int vertex_b, int avoid);
// The module's debug line (level 2).
void render_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
