#pragma once
// The automap: a modal screen showing the segments of the level the player
// has seen as a wire-frame of side edges, from a viewpoint turned, moved and
// zoomed with the flight controls, with the ship, the markers, hostages and
// keys, the level's name and help lines over a background picture.
#include <cstdint>

#include "main/game/controls.h"
#include "main/mine/segment.h"
#include "support/vecmat.h"

struct canvas;
struct font;

// One byte per segment, 0 not seen. The mine drawing sets 1 for each
// segment it draws; while the automap is open it holds depths from the
// ship's segment (1 there).
extern uint8_t Automap_visited[MAX_SEGMENTS];

inline constexpr int AUTOMAP_MAX_EDGES = 6000;

inline constexpr uint8_t EDGE_USED = 0x01;
inline constexpr uint8_t EDGE_CORNER = 0x02;
inline constexpr uint8_t EDGE_FRONTIER = 0x04;  // also on a solid side of an unseen segment
inline constexpr uint8_t EDGE_SECRET = 0x08;    // hidden door, or a wall one cannot see through
inline constexpr uint8_t EDGE_DIAGONAL = 0x10;  // diagonal of a see-through closed wall
inline constexpr uint8_t EDGE_FIXED_COLOR = 0x20;
inline constexpr uint8_t EDGE_BEYOND_LIMIT = 0x40;

// An edge of segment sides: its vertices (smaller first) and up to four
// faces (side, segment) that hold it. face_count 0 is a free slot.
struct automap_edge {
  int16_t verts[2];
  uint8_t sides[4];
  int16_t segnum[4];
  uint8_t flags;
  uint8_t color;  // palette index
  uint8_t face_count;
};

// The edge table, a hash of vertex pairs with linear probing over its first
// Automap_max_edges slots (min(4 x Num_vertices, 6000)); the count in use and
// the highest slot in use (-1 none).
extern automap_edge Automap_edges[AUTOMAP_MAX_EDGES];
extern int Automap_max_edges;
extern int Automap_edge_count;
extern int Automap_highest_edge;
// The table's size for a mine of that many vertices.
constexpr int automap_max_edges_for(int num_vertices) {
  return num_vertices < AUTOMAP_MAX_EDGES / 4 ? 4 * num_vertices : AUTOMAP_MAX_EDGES;
}

// Set while the automap runs; 1 for the high-resolution layout.
extern int Automap_active;
extern int Automap_hires;
// The view: the point looked at, its distance (100.0..2000.0), the angles
// turned from the ship's orientation, the resulting matrix.
extern vector Automap_view_target;
extern fix Automap_view_distance;
extern angles Automap_view_angles;
extern matrix Automap_view_matrix;
// Segments deeper than the limit (1..Automap_seg_limit_max) are hidden.
extern int Automap_seg_limit;
extern int Automap_seg_limit_max;

// The automap for a new level: no segment visited, no marker.
void automap_reset_level();

// The modal automap screen, until the player leaves (Escape, the automap
// key again, or letting go of it after holding it). The caller restores the
// game's screen mode.
void automap_show();

// The colours of the automap (palette indices), looked up by
// automap_colors_init from the game palette.
struct automap_colors {
  uint8_t wall, door, door_blue, door_gold, door_red, full_map, fuel, reactor, maker, start;
  uint8_t hostage, key_blue, key_red, key_gold, text, level_name;
};
extern automap_colors Automap_colors;
void automap_colors_init();

// Empties the table's first Automap_max_edges slots and adds the edges of
// the seen segments (every segment with the full map), then flags the
// frontier of the unseen ones and the corners that lie inside flat
// surfaces. Automap_max_edges must be set.
void automap_edges_build();
void automap_segment_edges_add(int segnum);
void automap_unvisited_segment_edges(int segnum);
// Adds or merges the edge p-q (in either order); nothing once the table
// holds Automap_max_edges edges.
void automap_edge_add(int p, int q, int color, int side, int segnum, int secret, int diagonal,
                      int fixed_color);
// The slot of p-q (p < q): 1 and its slot when present, else 0 and the free
// slot where it would go. A full table without the pair is fatal.
int automap_edge_find(int p, int q, int* slot);
void automap_edge_flag_frontier(int p, int q);
// Flags every edge none of whose faces lies in a segment of depth at most
// the limit (unseen segments, depth 0, always count as within it).
void automap_seglimit_apply(int limit);

// The view for a new opening: straight down the ship's nose at 200.0, and the
// depths and the limit from the ship's segment.
void automap_view_start();
// One pass of the controls on the view: fire primary resets it, forward
// thrust zooms, pitch, heading and bank turn it, vertical and sideways thrust
// move the target (no further than 1000.0 from the ship).
void automap_view_control(const control_state& c);
// One buffered key on the automap; 1 when it leaves. Escape leaves unless
// hold mode is on.
int automap_key(int key, int hold_mode);

// Draws the edges, the ship, the markers and the objects into the current
// canvas as the automap's view.
void automap_view_draw();
void automap_edges_draw();
void automap_ship_draw();

// A new canvas just wide enough for the text and two font heights high,
// colour 255 but for the text at its top; with double_rows every row of the
// text is doubled. The caller frees it with canvas_free.
canvas* text_bitmap_create(const char* text, font* f, int fg, int bg, int double_rows);
// Draws the text as a text bitmap (rows doubled unless Automap_hires),
// clipped, colour 255 transparent.
void text_bitmap_draw(int x, int y, const char* text, font* f, int color);
// The small game font of the automap's layout.
font* automap_small_font();
// The level names the automap shows: "Level N" (or "Secret Level N") and the
// level's name (after its group in the built-in mission). Each is cut to its
// size.
void automap_level_names(char* first, int first_size, char* second, int second_size);
