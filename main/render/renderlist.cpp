// The render list, the view's vertex cache and the portal order.
#include "main/render/renderlist.h"

#include <algorithm>
#include <array>
#include <cstdarg>

#include "graphics/gr.h"
#include "main/render/frame.h"
#include "support/console.h"
#include "support/error.h"

// Finds what one view can see by repeated passes over a growing list: each open side of an entry
// is projected and cut to that entry's window, and the segment behind it is either appended or has
// its window widened and is looked through again. Entries, windows, depths and processed flags
// share one index, and Render_position leads from a segment back to it. Rotated points are cached
// by view stamp, so render_start_frame must run for each new view before render_list_build. Edge
// tables worked out from the corner table let children_compare order the portals of a segment.
int16_t Render_list[RENDER_LIST_MAX];
int Render_list_count;
render_window Render_windows[RENDER_LIST_MAX];
int16_t Render_entry_depth[RENDER_LIST_MAX];
uint8_t Render_processed[RENDER_LIST_MAX];
int16_t Render_position[MAX_SEGMENTS];
uint8_t Render_visited[MAX_SEGMENTS];
int Render_first_terminal;
int Render_depth = RENDER_DEPTH_DEFAULT;

point3d Vertex_points[MAX_VERTICES];
// Starts at the top so that the first render_start_frame wraps, clears the stamps and begins at 1.
uint32_t Render_frame_count = UINT32_MAX;
uint32_t Vertex_rotation_stamps[MAX_VERTICES];

namespace {

// The corners of each side, as in the mine's own table (the tests hold the
// two together).
constexpr int8_t Corners[MAX_SIDES_PER_SEGMENT][4] = {{7, 6, 2, 3}, {0, 4, 7, 3}, {0, 1, 5, 4},
                                                      {2, 6, 5, 1}, {4, 5, 6, 7}, {3, 2, 1, 0}};
constexpr int8_t Opposite[MAX_SIDES_PER_SEGMENT] = {2, 3, 0, 1, 5, 4};

using two_sides_table =
    std::array<std::array<std::array<int8_t, 2>, MAX_SIDES_PER_SEGMENT>, MAX_SIDES_PER_SEGMENT>;
using edge_sides_table = std::array<std::array<std::array<int8_t, 2>, MAX_VERTICES_PER_SEGMENT>,
                                    MAX_VERTICES_PER_SEGMENT>;

constexpr bool side_has_corner(int s, int c) {
  for (int k = 0; k < 4; k++)
    if (Corners[s][k] == c) return true;
  return false;
}

// Collects the corners two sides have in common: sides 0 (7, 6, 2, 3) and 1 (0, 4, 7, 3) give 3,
// 7.
constexpr two_sides_table make_two_sides_edge() {
  two_sides_table t{};
  for (int a = 0; a < MAX_SIDES_PER_SEGMENT; a++)
    for (int b = 0; b < MAX_SIDES_PER_SEGMENT; b++) {
      t[a][b] = {-1, -1};
      // A side shares all four corners with itself, so without this test the first two would pass
      // for an edge.
      if (a == b || Opposite[a] == b) continue;
      int n = 0;
      int8_t shared[2] = {-1, -1};
      // Counting upwards puts the smaller corner first.
      for (int c = 0; c < MAX_VERTICES_PER_SEGMENT; c++)
        if (side_has_corner(a, c) && side_has_corner(b, c) && n < 2)
          shared[n++] = static_cast<int8_t>(c);
      if (n == 2) t[a][b] = {shared[0], shared[1]};
    }
  return t;
}

// Two corners are joined by an edge when two sides hold them both.
constexpr edge_sides_table make_edge_sides() {
  // Corners 0 and 1 lie together on sides 2 and 5, which gives 2, 5; corners 0 and 5, a diagonal,
  // share side 2 alone and keep -1, -1.
  edge_sides_table t{};
  for (int a = 0; a < MAX_VERTICES_PER_SEGMENT; a++)
    for (int b = 0; b < MAX_VERTICES_PER_SEGMENT; b++) {
      t[a][b] = {-1, -1};
      // One corner lies on three sides and would otherwise look joined to itself.
      if (a == b) continue;
      int n = 0;
      int8_t sides[2] = {-1, -1};
      for (int s = 0; s < MAX_SIDES_PER_SEGMENT; s++)
        if (side_has_corner(s, a) && side_has_corner(s, b) && n < 2)
          sides[n++] = static_cast<int8_t>(s);
      if (n == 2) t[a][b] = {sides[0], sides[1]};
    }
  return t;
}

constexpr two_sides_table Two_sides = make_two_sides_edge();
constexpr edge_sides_table Edges = make_edge_sides();

// Starting bounds for a minimum and a maximum search: the low one starts high and the high one
// low, so the first corner replaces both.
constexpr int16_t WINDOW_NONE_LOW = 0x7fff;
constexpr int16_t WINDOW_NONE_HIGH = -0x7fff;

bool vertex_number_ok(int v) { return v >= 0 && v < MAX_VERTICES; }

}  // namespace

// The tables as plain arrays for readers outside.
const int8_t Two_sides_edge[MAX_SIDES_PER_SEGMENT][MAX_SIDES_PER_SEGMENT][2] = {
#define ROW(a)                                                                              \
  {                                                                                         \
    {Two_sides[a][0][0], Two_sides[a][0][1]}, {Two_sides[a][1][0], Two_sides[a][1][1]},     \
        {Two_sides[a][2][0], Two_sides[a][2][1]}, {Two_sides[a][3][0], Two_sides[a][3][1]}, \
        {Two_sides[a][4][0], Two_sides[a][4][1]}, {                                         \
      Two_sides[a][5][0], Two_sides[a][5][1]                                                \
    }                                                                                       \
  }
    ROW(0), ROW(1), ROW(2), ROW(3),
    ROW(4), ROW(5)
#undef ROW
};

// Copied element by element, since a std::array cannot initialise a plain array as a whole.
const int8_t Edge_sides[MAX_VERTICES_PER_SEGMENT][MAX_VERTICES_PER_SEGMENT][2] = {
#define ROW(a)                                                              \
  {                                                                         \
    {Edges[a][0][0], Edges[a][0][1]}, {Edges[a][1][0], Edges[a][1][1]},     \
        {Edges[a][2][0], Edges[a][2][1]}, {Edges[a][3][0], Edges[a][3][1]}, \
        {Edges[a][4][0], Edges[a][4][1]}, {Edges[a][5][0], Edges[a][5][1]}, \
        {Edges[a][6][0], Edges[a][6][1]}, {                                 \
      Edges[a][7][0], Edges[a][7][1]                                        \
    }                                                                       \
  }
    ROW(0), ROW(1), ROW(2), ROW(3), ROW(4),
    ROW(5), ROW(6), ROW(7)
#undef ROW
};

void render_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

void render_start_frame() {
  // After a wrap an old stamp could equal a new count and pass off a stale point as current. The
  // count resumes at 1 because 0 is the cleared stamp.
  if (++Render_frame_count == 0) {
    std::fill(std::begin(Vertex_rotation_stamps), std::end(Vertex_rotation_stamps), 0u);
    Render_frame_count = 1;
  }
}

clip_codes render_rotate_list(int count, const int16_t* vertex_numbers) {
  // Neutral values for the OR and the AND; an empty list returns them unchanged.
  clip_codes cc{0, 0xff};
  for (int i = 0; i < count; i++) {
    const int v = vertex_numbers[i];
    if (!vertex_number_ok(v)) error_fatal("Vertex %d out of range in the render list\n", v);
    point3d* p = &Vertex_points[v];
    // Neighbouring segments share vertices, so each is rotated once per view; its clip codes are
    // still merged on every call.
    if (Vertex_rotation_stamps[v] != Render_frame_count) {
      point3d_rotate(p, &Mine_vertices[v]);
      Vertex_rotation_stamps[v] = Render_frame_count;
    }
    cc.and_codes &= p->codes;
    cc.or_codes |= p->codes;
  }
  return cc;
}

void render_project_list(int count, const int16_t* vertex_numbers) {
  for (int i = 0; i < count; i++) {
    const int v = vertex_numbers[i];
    if (!vertex_number_ok(v)) continue;
    point3d* p = &Vertex_points[v];
    // The flag saves repeated work and also tells render_list_look_through whether sx and sy may
    // be used.
    if (!(p->flags & POINT3D_PROJECTED)) point3d_project(p);
  }
}

int window_code_point(int x, int y, const render_window* w) {
  int code = 0;
  // The borders count as outside: in a window from 0 to 319, x = 0 gives 1 and x = 319 gives 2.
  // ANDing the codes of a side's corners leaves a bit only if all lie beyond the same border.
  if (x <= w->left) code |= 1;
  if (x >= w->right) code |= 2;
  if (y <= w->top) code |= 4;
  if (y >= w->bottom) code |= 8;
  return code;
}

int segment_find_edge_side(int segnum, int vertex_a, int vertex_b, int avoid) {
  if (segnum < 0 || segnum >= MAX_SEGMENTS) return -1;
  const segment& seg = Segment_table[segnum];
  int ca = -1, cb = -1;
  for (int c = 0; c < MAX_VERTICES_PER_SEGMENT; c++) {
    if (ca < 0 && seg.verts[c] == vertex_a) ca = c;
    if (cb < 0 && seg.verts[c] == vertex_b) cb = c;
  }
  if (ca < 0 || cb < 0) return -1;
  const int8_t* pair = Edge_sides[ca][cb];
  // For corners 0 and 1 with side 2 avoided this gives 5. Corners that are not joined hold -1
  // twice, so -1 comes back.
  return pair[0] != avoid ? pair[0] : pair[1];
}

namespace {

// +1 when the neighbour's side next to the shared edge faces the eye, -1
// when it does not, 0 when the neighbour does not fit (no back side, no
// side holding the edge).
int neighbour_facing(int segnum, int child, int vertex_a, int vertex_b) {
  if (child < 0 || child >= MAX_SEGMENTS) return 0;
  const int back = find_connecting_side(&Segment_table[segnum], &Segment_table[child]);
  if (back < 0) return 0;
  // The connecting side holds the edge too, so it is avoided to get the neighbour's other side
  // there.
  const int s = segment_find_edge_side(child, vertex_a, vertex_b, back);
  if (s < 0) return 0;
  const side& sd = Segment_table[child].sides[s];
  // The corner chosen lies on the diagonal that both triangles share, so one vector to the eye
  // serves for both normals.
  const int corner = Corners[s][sd.type == SIDE_TYPE_TRI_13 ? 1 : 0];
  const int v = Segment_table[child].verts[corner];
  if (!vertex_number_ok(v)) return 0;
  vector t;
  vec_sub(&t, &View_position, &Mine_vertices[v]);
  // Being behind either plane is enough for -1; an eye exactly on a plane still counts as in
  // front.
  if (vec_dot(&sd.normals[0], &t) < 0 || vec_dot(&sd.normals[1], &t) < 0) return -1;
  return 1;
}

}  // namespace

int children_compare(int segnum, int side_a, int side_b) {
  if (side_a < 0 || side_a >= MAX_SIDES_PER_SEGMENT || side_b < 0 ||
      side_b >= MAX_SIDES_PER_SEGMENT)
    return 0;
  if (Opposite[side_a] == side_b) return 0;
  const int8_t* edge = Two_sides_edge[side_a][side_b];
  if (edge[0] < 0 || edge[1] < 0) return 0;
  const segment& seg = Segment_table[segnum];
  // The edge is passed on as mine vertex numbers, because the neighbours number their corners
  // independently.
  const int va = seg.verts[edge[0]], vb = seg.verts[edge[1]];
  const int fa = neighbour_facing(segnum, seg.children[side_a], va, vb);
  const int fb = neighbour_facing(segnum, seg.children[side_b], va, vb);
  if (fa == 0 || fb == 0) return 0;
  // Only opposite answers decide. With -1 for a and 1 for b the result is 1, which makes
  // children_sort exchange them.
  if (fa == -1 && fb == 1) return 1;
  if (fa == 1 && fb == -1) return -1;
  return 0;
}

int children_sort(int segnum, int count, int* sides) {
  if (count <= 0) return 0;
  int passes = 0;
  bool exchanged;
  do {
    exchanged = false;
    for (int i = 0; i < count - 1; i++)
      for (int j = i + 1; sides[i] != -1 && j < count; j++)
        if (sides[j] != -1 && children_compare(segnum, sides[i], sides[j]) == 1) {
          std::swap(sides[i], sides[j]);
          exchanged = true;
        }
    passes++;
  } while (exchanged && passes < count);
  // Counts the last pass without exchanges, so an ordered list returns 1. Comparisons need not
  // form a consistent order, and the limit of count passes ends the loop even if they run in a
  // circle.
  return passes;
}

namespace {

// Looks through the sides of entry e in pass l. Returns false when the list
// filled up.
bool render_list_look_through(int e, int l) {
  const int segnum = Render_list[e];
  const segment& seg = Segment_table[segnum];
  int portals[MAX_SIDES_PER_SEGMENT];
  int n = 0;
  bool rotated = false;
  for (int s = 0; s < MAX_SIDES_PER_SEGMENT; s++) {
    if (!(side_pass_flags(&seg, s) & PASS_FLAG_SEE_PAST)) continue;
    // Rotation waits for the first side that can be seen past, so a closed segment costs none.
    if (!rotated) {
      render_rotate_list(MAX_VERTICES_PER_SEGMENT, seg.verts);
      rotated = true;
    }
    uint8_t behind = CLIP_BEHIND;
    // The AND keeps the bit only if all four corners are behind the eye; a side partly behind
    // remains a portal.
    for (int c = 0; c < 4; c++) behind &= Vertex_points[seg.verts[Corners[s][c]]].codes;
    if (!behind) portals[n++] = s;
  }
  if (n == 0) return true;
  // Sorting comes before the loop below because new neighbours are appended in this order.
  children_sort(segnum, n, portals);
  render_project_list(MAX_VERTICES_PER_SEGMENT, seg.verts);
  for (int k = 0; k < n; k++) {
    const int s = portals[k];
    const render_window parent = Render_windows[e];
    // The slot after the last entry serves as scratch. It becomes the child's window only when the
    // count is raised; otherwise the next portal overwrites it.
    render_window* w = &Render_windows[Render_list_count];
    bool whole_parent = false;
    int16_t lo_x = WINDOW_NONE_LOW, lo_y = WINDOW_NONE_LOW, hi_x = WINDOW_NONE_HIGH,
            hi_y = WINDOW_NONE_HIGH;
    uint8_t and_codes = 0xff;
    int and_window = 0xf;
    for (int c = 0; c < 4; c++) {
      const point3d& p = Vertex_points[seg.verts[Corners[s][c]]];
      // Without a screen position for every corner the side has no usable bounds, so the parent's
      // whole window is taken rather than risk losing something visible.
      if (!(p.flags & POINT3D_PROJECTED)) {
        whole_parent = true;
        break;
      }
      // Screen positions of points inside the side planes are small; those
      // of far-off corners are clamped to the range of a window coordinate.
      const int x = std::clamp(p.sx >> 16, -0x7fff, 0x7fff),
                y = std::clamp(p.sy >> 16, -0x7fff, 0x7fff);
      and_codes &= p.codes;
      and_window &= window_code_point(x, y, &parent);
      lo_x = static_cast<int16_t>(std::min<int>(lo_x, x));
      lo_y = static_cast<int16_t>(std::min<int>(lo_y, y));
      hi_x = static_cast<int16_t>(std::max<int>(hi_x, x));
      hi_y = static_cast<int16_t>(std::max<int>(hi_y, y));
    }
    if (whole_parent) {
      *w = parent;
    } else {
      // Skips a side wholly beyond one plane of the view or one border of the parent's window.
      // What passes overlaps the parent: corners from x = -40 to 100 in a window from 0 to 319
      // give 0 to 100.
      if (and_codes || and_window) continue;
      w->left = std::max(lo_x, parent.left);
      w->top = std::max(lo_y, parent.top);
      w->right = std::min(hi_x, parent.right);
      w->bottom = std::min(hi_y, parent.bottom);
    }
    const int child = seg.children[s];
    // Render_position is reset only up to Highest_segment_index, so a higher number would read a
    // stale entry.
    if (child < 0 || child > Highest_segment_index) continue;
    const int p = Render_position[child];
    if (p < 0) {
      const int i = Render_list_count;
      Render_position[child] = static_cast<int16_t>(i);
      Render_list[i] = static_cast<int16_t>(child);
      Render_entry_depth[i] = static_cast<int16_t>(l);
      Render_processed[i] = 0;
      Render_visited[child] = 1;
      if (++Render_list_count >= RENDER_LIST_MAX) {
        render_log("Too many segs in render list!!\n");
        // The sides of e are not finished, so it counts as not looked through. render_list_build
        // returns at once and leaves this value alone.
        Render_first_terminal = e;
        return false;
      }
    } else {
      render_window* old = &Render_windows[p];
      // A window already covered brings nothing new; skipping it keeps segments that lead back to
      // each other from reopening without end.
      if (w->left >= old->left && w->top >= old->top && w->right <= old->right &&
          w->bottom <= old->bottom)
        continue;
      // The union is one rectangle and may take in pixels seen through neither portal: 0 to 50 and
      // 80 to 100 become 0 to 100.
      old->left = std::min(old->left, w->left);
      old->top = std::min(old->top, w->top);
      old->right = std::max(old->right, w->right);
      old->bottom = std::max(old->bottom, w->bottom);
      // The segments behind it may now show more. The entry is looked through again later in this
      // pass if e has not reached it yet, otherwise in the next pass, if one remains.
      Render_processed[p] = 0;
    }
  }
  return true;
}

}  // namespace

void render_list_build(int start_segment) {
  const int last = std::min(Highest_segment_index, MAX_SEGMENTS - 1);
  for (int s = 0; s <= last; s++) {
    Render_visited[s] = 0;
    Render_position[s] = -1;
  }
  std::fill(std::begin(Render_processed), std::end(Render_processed), uint8_t{0});
  // start_segment is used as an index unchecked, so it must be a valid segment number.
  Render_list[0] = static_cast<int16_t>(start_segment);
  Render_position[start_segment] = 0;
  Render_visited[start_segment] = 1;
  Render_entry_depth[0] = 0;
  Render_windows[0] = {0, 0, static_cast<int16_t>(Current_canvas->bm.w - 1),
                       static_cast<int16_t>(Current_canvas->bm.h - 1)};
  Render_list_count = 1;
  // Stands if Render_depth is 0, when the list holds just the start segment.
  Render_first_terminal = 1;
  for (int l = 0; l < Render_depth; l++) {
    // Fixed before the pass, so segments found during it wait for the next one and each pass goes
    // at most one portal deeper.
    const int end = Render_list_count;
    // Starts from 0 each time because a widened window can reopen an early entry.
    for (int e = 0; e < end; e++) {
      if (Render_processed[e]) continue;
      Render_processed[e] = 1;
      if (!render_list_look_through(e, l)) return;
    }
    // Entries added by this pass start at end. If it added none, end equals the count and no entry
    // is terminal.
    Render_first_terminal = end;
  }
}
