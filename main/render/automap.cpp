// The automap: the edge list of the seen mine and its drawing.
#include "main/render/automap.h"

#include <algorithm>
#include <cstdio>

#include "graphics/draw3d.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "main/assets/gamedata.h"
#include "main/game/player.h"
#include "main/mine/gameseg.h"
#include "main/mine/object.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/render/marker.h"
#include "main/render/renderlist.h"
#include "main/weapons/powerup.h"
#include "main/weapons/reactor.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"

// Builds a wireframe of the mine from segment sides and runs the screen that shows it. Sides go
// into an open-addressed hash of vertex pairs, so an edge shared by several sides is stored once
// with up to four faces, and drawing uses those faces to choose which edges to show and how dim.
// Colours and Automap_max_edges have to be set before the edges are built, and the edges before
// the view start applies the depth limit. Each frame then turns the controls into a view, draws
// into a page and copies that to the screen if it is not the screen itself.
uint8_t Automap_visited[MAX_SEGMENTS];
automap_edge Automap_edges[AUTOMAP_MAX_EDGES];
int Automap_max_edges;
int Automap_edge_count;
// With -1 the loops that run up to and including this index do nothing on an empty list.
int Automap_highest_edge = -1;
automap_colors Automap_colors;

namespace {

// Edges further than this behind the nearest one are not drawn.
constexpr fix AUTOMAP_FADE_DISTANCE = 1000 * F1_0;
// Sides whose first normals are this close (cosine) make one flat surface.
constexpr fix FLAT_SURFACE_COSINE = 58983;

// Either flag puts every segment on the map, but the separate colour for unvisited segments
// depends on PLAYER_FLAG_MAP_ALL alone.
bool full_map() {
  return (Player_records[Player_num].flags & (PLAYER_FLAG_MAP_ALL | PLAYER_FLAG_MAP_ALL_LASTING)) !=
         0;
}

uint8_t closest(int r, int g, int b) {
  return static_cast<uint8_t>(palette_closest_color(r, g, b));
}

// The colour of a key a wall needs, -1 none.
int key_color(uint8_t keys) {
  switch (keys) {
    case WALL_KEY_BLUE: return Automap_colors.door_blue;
    case WALL_KEY_GOLD: return Automap_colors.door_gold;
    case WALL_KEY_RED: return Automap_colors.door_red;
    default: return -1;
  }
}

}  // namespace

void automap_reset_level() {
  for (uint8_t& v : Automap_visited) v = 0;
  markers_clear();
}

// Stores palette indices rather than colours, so they have to be looked up again when the palette
// changes; automap_show does so at each opening.
void automap_colors_init() {
  automap_colors& c = Automap_colors;
  c.wall = closest(58, 58, 58);
  c.door = closest(10, 54, 10);
  c.door_blue = closest(0, 0, 62);
  c.door_gold = closest(62, 62, 0);
  c.door_red = closest(62, 0, 0);
  c.full_map = closest(0, 0, 50);
  c.fuel = closest(58, 54, 26);
  c.reactor = closest(58, 0, 0);
  c.maker = closest(58, 0, 62);
  c.start = closest(62, 0, 62);
  c.hostage = closest(0, 62, 0);
  c.key_blue = closest(10, 10, 126);
  c.key_red = closest(126, 10, 10);
  c.key_gold = closest(126, 126, 20);
  c.text = closest(40, 40, 40);
  c.level_name = closest(0, 62, 0);
}

// Returns 1 with the slot of the edge, or 0 with the free slot where it belongs; the slot is -1 if
// the table has no size or a vertex is negative. Callers pass the smaller vertex first, because
// the hash depends on the order: with 100 slots, 7 and 12 start at 47, but 12 and 7 at 72.
int automap_edge_find(int p, int q, int* slot) {
  *slot = -1;
  if (Automap_max_edges <= 0 || p < 0 || q < 0) return 0;
  const int start = (p * 5 + q) % Automap_max_edges;
  int h = start;
  // A face count of 0 marks a free slot. Edges are not removed singly, so a free slot proves that
  // the pair is not stored further along.
  while (Automap_edges[h].face_count) {
    if (Automap_edges[h].verts[0] == p && Automap_edges[h].verts[1] == q) {
      *slot = h;
      return 1;
    }
    if (++h == Automap_max_edges) h = 0;
    if (h == start) error_fatal("Edge list full!");
  }
  *slot = h;
  return 0;
}

void automap_edge_add(int p, int q, int color, int side, int segnum, int secret, int diagonal,
                      int fixed_color) {
  // Once the table is full, further faces of known edges are turned away too. Below that count a
  // free slot exists, so the search is sure to end.
  if (Automap_edge_count >= Automap_max_edges) return;
  // Neighbouring sides can run along the same edge in opposite directions; ordering the pair
  // brings both to one entry.
  if (p > q) std::swap(p, q);
  int slot;
  automap_edge* e;
  if (!automap_edge_find(p, q, &slot)) {
    e = &Automap_edges[slot];
    e->verts[0] = static_cast<int16_t>(p);
    e->verts[1] = static_cast<int16_t>(q);
    e->color = static_cast<uint8_t>(color);
    e->face_count = 1;
    e->sides[0] = static_cast<uint8_t>(side);
    e->segnum[0] = static_cast<int16_t>(segnum);
    e->flags = EDGE_USED | EDGE_CORNER;
    Automap_edge_count++;
    Automap_highest_edge = std::max(Automap_highest_edge, slot);
  } else {
    e = &Automap_edges[slot];
    // A special colour replaces the stored one, a plain one does not. An edge between a door and a
    // bare wall therefore gets the door's colour whichever side is added first.
    if (color != Automap_colors.wall && color != Automap_colors.full_map)
      e->color = static_cast<uint8_t>(color);
    // A fifth face is not recorded, though its colour and its flags still take effect.
    if (e->face_count < 4) {
      e->sides[e->face_count] = static_cast<uint8_t>(side);
      e->segnum[e->face_count] = static_cast<int16_t>(segnum);
      e->face_count++;
    }
  }
  if (secret) e->flags |= EDGE_SECRET;
  if (diagonal) e->flags |= EDGE_DIAGONAL;
  if (fixed_color) e->flags |= EDGE_FIXED_COLOR;
}

// Marks only edges that are already stored and creates none, so the visited segments have to be
// added beforehand.
void automap_edge_flag_frontier(int p, int q) {
  if (p > q) std::swap(p, q);
  int slot;
  if (automap_edge_find(p, q, &slot)) Automap_edges[slot].flags |= EDGE_FRONTIER;
}

// Picks one colour per side by letting later tests override earlier ones: solid side, special
// segment, wall, start segment, full-map colour. A colour still at -1 means that the side gives no
// edges.
void automap_segment_edges_add(int segnum) {
  const segment& seg = Segment_table[segnum];
  const automap_colors& c = Automap_colors;
  for (int sn = 0; sn < MAX_SIDES_PER_SEGMENT; sn++) {
    int color = -1, secret = 0, diagonals = 0, fixed_color = 0;
    bool own_color = false;  // a secret exit keeps its colour whatever else holds
    if (seg.children[sn] < 0) color = c.wall;
    // The segment's special colour goes to all six sides, so open sides of such a segment are
    // outlined as well.
    switch (Segment_extras[segnum].special) {
      case SEGMENT_SPECIAL_FUEL: color = c.fuel; break;
      case SEGMENT_SPECIAL_REACTOR:
        if (Reactor_present) color = c.reactor;
        break;
      case SEGMENT_SPECIAL_ROBOT_MAKER: color = c.maker; break;
      default: break;
    }
    const int wallnum = seg.sides[sn].wall;
    if (wallnum >= 0 && wallnum < Num_walls) {
      const wall& w = Wall_table[wallnum];
      if (w.trigger >= 0 && w.trigger < Num_triggers &&
          Trigger_table[w.trigger].type == TRIGGER_TYPE_SECRET_EXIT) {
        color = c.maker;
        fixed_color = 1;
        own_color = true;
      } else if (w.type == WALL_TYPE_BLASTABLE) {
        color = c.door;
      } else if (w.type == WALL_TYPE_DOOR) {
        // The key test comes before the hidden-door test, so a door that needs a key shows its key
        // colour even if its animation has the flag tested next.
        if (const int k = key_color(w.keys); k >= 0) {
          color = k;
          fixed_color = 1;
        } else if (w.clip_num >= 0 && w.clip_num < Num_wall_anims &&
                   (Wall_animations[w.clip_num].flags & 8)) {
          color = c.wall;
          secret = 1;
        } else {
          color = c.door;
          const int child = seg.children[sn];
          if (child >= 0) {
            // This side needs no key, but the wall on the far side may; the door then takes that
            // key's colour, so it looks the same from both segments.
            const int back = find_connecting_side(&Segment_table[child], &seg);
            const int back_wall = back >= 0 ? Segment_table[child].sides[back].wall : -1;
            if (back_wall >= 0 && back_wall < Num_walls)
              if (const int k = key_color(Wall_table[back_wall].keys); k >= 0) {
                color = k;
                fixed_color = 1;
              }
          }
        }
      } else if (w.type == WALL_TYPE_CLOSED) {
        color = c.wall;
        // A closed wall one can see past gets a cross through its side; any other is coloured like
        // solid wall and marked secret.
        if (side_pass_flags(&seg, sn) & PASS_FLAG_SEE_PAST)
          diagonals = 1;
        else
          secret = 1;
      }
    }
    if (!own_color) {
      if (segnum == Player_starts[Player_num].segnum) color = c.start;
      // An open side with no special colour is skipped, which keeps outlines from appearing across
      // every passage between two segments.
      if (color < 0) continue;
      if ((Player_records[Player_num].flags & PLAYER_FLAG_MAP_ALL) && !Automap_visited[segnum])
        color = c.full_map;
    }
    int16_t v[4];
    side_vertex_numbers(v, segnum, sn);
    // The modulo closes the loop: 0-1, 1-2, 2-3, 3-0.
    for (int k = 0; k < 4; k++)
      automap_edge_add(v[k], v[(k + 1) % 4], color, sn, segnum, secret, 0, fixed_color);
    if (diagonals) {
      automap_edge_add(v[0], v[2], color, sn, segnum, secret, 1, fixed_color);
      automap_edge_add(v[1], v[3], color, sn, segnum, secret, 1, fixed_color);
    }
  }
}

void automap_unvisited_segment_edges(int segnum) {
  for (int sn = 0; sn < MAX_SIDES_PER_SEGMENT; sn++) {
    // Only solid sides count. A plain wall edge they share with a visited segment becomes a
    // frontier edge, which the drawing leaves out.
    if (Segment_table[segnum].children[sn] >= 0) continue;
    int16_t v[4];
    side_vertex_numbers(v, segnum, sn);
    for (int k = 0; k < 4; k++) automap_edge_flag_frontier(v[k], v[(k + 1) % 4]);
  }
}

void automap_edges_build() {
  // Zeroing the face count is what frees a hash slot, so this has to finish before the first edge
  // is added.
  for (int i = 0; i < Automap_max_edges; i++) {
    Automap_edges[i].face_count = 0;
    Automap_edges[i].flags = 0;
  }
  Automap_edge_count = 0;
  Automap_highest_edge = -1;
  if (full_map()) {
    for (int s = 0; s <= Highest_segment_index; s++) automap_segment_edges_add(s);
  } else {
    for (int s = 0; s <= Highest_segment_index; s++)
      if (Automap_visited[s]) automap_segment_edges_add(s);
    // A second pass, because an unvisited segment may have a lower number than the visited
    // neighbour whose edges it has to mark.
    for (int s = 0; s <= Highest_segment_index; s++)
      if (!Automap_visited[s]) automap_unvisited_segment_edges(s);
  }
  for (int i = 0; i <= Automap_highest_edge; i++) {
    automap_edge& e = Automap_edges[i];
    // An edge starts as a corner and loses that flag as soon as two of its faces, from different
    // segments, lie nearly in one plane. The flag in the loop condition ends the outer loop after
    // the inner break.
    for (int a = 0; a < e.face_count && (e.flags & EDGE_CORNER); a++)
      for (int b = a + 1; b < e.face_count; b++) {
        if (e.segnum[a] == e.segnum[b]) continue;
        const vector& na = Segment_table[e.segnum[a]].sides[e.sides[a]].normals[0];
        const vector& nb = Segment_table[e.segnum[b]].sides[e.sides[b]].normals[0];
        // The limit is 0.9 in 16.16 fixed point, about 26 degrees: faces 20 degrees apart (0.94)
        // count as flat, faces 30 degrees apart (0.87) keep their corner.
        if (vec_dot(&na, &nb) > FLAT_SURFACE_COSINE) {
          e.flags &= static_cast<uint8_t>(~EDGE_CORNER);
          break;
        }
      }
  }
  console_print(LOG_DEBUG, "Automap used %d / %d edges\n", Automap_edge_count, Automap_max_edges);
}

void automap_seglimit_apply(int limit) {
  console_print(LOG_DEBUG, "Seglimit: %d\n", limit);
  for (int i = 0; i <= Automap_highest_edge; i++) {
    automap_edge& e = Automap_edges[i];
    if (!(e.flags & EDGE_USED)) continue;
    // Starts from hidden and clears the flag if one face is near enough, so the same call can both
    // hide and reveal. With limit 3, an edge between segments at 3 and 4 stays visible.
    e.flags |= EDGE_BEYOND_LIMIT;
    for (int f = 0; f < e.face_count; f++)
      if (Automap_visited[e.segnum[f]] <= limit) {
        e.flags &= static_cast<uint8_t>(~EDGE_BEYOND_LIMIT);
        break;
      }
  }
}

namespace {

// Uses the rotated points in Vertex_points, so both ends must have been through render_rotate_list
// for the current view.
void edge_line(const automap_edge& e, int color) {
  canvas_set_color(color);
  draw3d_line(&Vertex_points[e.verts[0]], &Vertex_points[e.verts[1]]);
}

// The fade table is one row of 256 colours per level, so level 8 of colour 40 is entry 2088. Fixed
// colours skip it and keep full strength at any distance.
int faded(const automap_edge& e, int level) {
  return (e.flags & EDGE_FIXED_COLOR) ? e.color : Fade_table[level * 256 + e.color];
}

}  // namespace

// Works in two passes. Edges whose faces all face the viewer are drawn at once at a dim level, so
// that the others, sorted by depth, come out on top of them. An edge that is neither corner nor
// diagonal is drawn only as an outline, where one face looks towards the viewer and another away.
void automap_edges_draw() {
  // An edge is appended at most once, so the table size is enough; static storage keeps the array
  // off the stack.
  static int16_t list[AUTOMAP_MAX_EDGES];
  int n = 0;
  fix nearest = INT32_MAX;
  for (int i = 0; i <= Automap_highest_edge; i++) {
    const automap_edge& e = Automap_edges[i];
    if (!(e.flags & EDGE_USED) || (e.flags & EDGE_BEYOND_LIMIT)) continue;
    if ((e.flags & EDGE_FRONTIER) && !(e.flags & EDGE_SECRET) && e.color == Automap_colors.wall)
      continue;
    const clip_codes cc = render_rotate_list(2, e.verts);
    // Taken before the clip test, so an edge outside the view can still set the distance from
    // which fading is measured.
    nearest = std::min(nearest, Vertex_points[e.verts[1]].z);
    // Both ends lie beyond the same clipping plane, so no part of the line can be visible.
    if (cc.and_codes) continue;
    bool facing = false, away = false;
    for (int f = 0; f < e.face_count && !(facing && away); f++) {
      const side& s = Segment_table[e.segnum[f]].sides[e.sides[f]];
      if (draw3d_check_facing(&Mine_vertices[e.verts[0]], &s.normals[0]))
        facing = true;
      else
        away = true;
    }
    if (facing && away) {
      list[n++] = static_cast<int16_t>(i);
    } else if (e.flags & (EDGE_CORNER | EDGE_DIAGONAL)) {
      if (away)
        list[n++] = static_cast<int16_t>(i);
      else
        edge_line(e, faded(e, 8));
    }
  }
  auto depth = [](int i) { return Vertex_points[Automap_edges[i].verts[0]].z; };
  // Shell sort, farthest first, so that nearer lines overwrite farther ones. With fewer than two
  // entries the gap starts at 0 and nothing runs.
  for (int gap = n / 2; gap > 0; gap /= 2)
    for (int i = gap; i < n; i++)
      for (int j = i - gap; j >= 0 && depth(list[j]) < depth(list[j + gap]); j -= gap)
        std::swap(list[j], list[j + gap]);
  for (int k = 0; k < n; k++) {
    const automap_edge& e = Automap_edges[list[k]];
    // The nearest depth was measured at the second vertex and this one at the first, so the
    // difference can be negative and is held at 0.
    const fix d = std::max<fix>(0, depth(list[k]) - nearest);
    if (d >= AUTOMAP_FADE_DISTANCE) continue;
    // Runs from 31 at the nearest edge towards 0: 250 units further away gives 31 - 7.75, cut to
    // 23. The test above keeps it from going negative.
    const int level = static_cast<int>(31.0 - 31.0 * f2fl(d) / f2fl(AUTOMAP_FADE_DISTANCE));
    edge_line(e, faded(e, level));
  }
}

// The automap screen.

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/pcx.h"
#include "graphics/scale.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/pause.h"
#include "main/game/play.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/options.h"
#include "main/menus/songs.h"
#include "main/mine/level.h"
#include "main/render/endlevel.h"
#include "platform/display.h"
#include "platform/key.h"
#include "platform/timer.h"

int Automap_active;
int Automap_hires;
vector Automap_view_target;
// Zero means that the map has not been opened yet; afterwards the distance carries over from one
// opening to the next.
fix Automap_view_distance;
angles Automap_view_angles;
matrix Automap_view_matrix;
int Automap_seg_limit = 1;
int Automap_seg_limit_max = 1;

namespace {

constexpr fix VIEW_DISTANCE_START = 200 * F1_0;
constexpr fix VIEW_DISTANCE_MIN = 100 * F1_0;
constexpr fix VIEW_DISTANCE_MAX = 2000 * F1_0;
constexpr fix TARGET_RANGE = 1000 * F1_0;
constexpr fix VIEW_ZOOM = 0x9000;
constexpr fixang START_PITCH = 9000;
// A held automap key closes the map when let go once held this long.
constexpr fix HOLD_TIME = 0x4000;
// About a hundredth of a second, which holds the map to roughly 100 frames a second.
constexpr fix MAP_FRAME_TIME_MIN = 655;

// Halves of the players' colours (6-bit components after doubling).
constexpr uint8_t Player_colors[MAX_PLAYERS][3] = {{15, 15, 23}, {27, 0, 0},  {0, 23, 0},
                                                   {30, 11, 31}, {31, 16, 0}, {24, 17, 6},
                                                   {14, 21, 12}, {29, 29, 0}};

// The built-in mission's levels come in groups of four.
constexpr const char* Level_group_names[6] = {"Ashvein",  "Corrow Deep", "Glimmerfell",
                                              "Tarnhold", "Veyra Shelf", "Obsidian Reach"};

// The automap's page (the screen, a part of the render canvas, or a canvas
// of its own), its map view, and the background it starts each frame from.
struct automap_screen {
  int mode = 0;
  // Borrowed unless page_owned is set; only an owned page is freed by screen_free.
  canvas* page = nullptr;
  canvas page_sub{};
  bool page_owned = false;
  canvas view{};
  canvas* background = nullptr;
  canvas* names[2] = {nullptr, nullptr};
};
automap_screen Map;

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

font* big_font() { return Game_fonts[Game_fonts_hires ? 1 : 0]; }

// The display in the automap's mode, the page and its map view.
void page_setup() {
  // Has to come before the sizes are read, since Screen may be missing or change with the mode.
  if (!Screen || Screen->mode != Map.mode) video_set_mode(Map.mode);
  const int w = Screen->width, h = Screen->height;
  if (!Automap_hires) {
    Map.page = &Screen->cv;
    canvas_init_sub(&Map.view, Map.page, 16, 69, 288, 272);
    return;
  }
  // The function runs again after a marker is deleted; a page allocated earlier is kept rather
  // than leaked.
  if (!Map.page_owned) {
    if (Render_canvas && Render_canvas->bm.w >= w && Render_canvas->bm.h >= h) {
      canvas_init_sub(&Map.page_sub, Render_canvas, 0, 0, w, h);
      Map.page = &Map.page_sub;
    } else {
      Map.page = canvas_create(w, h);
      if (!Map.page) error_fatal("Not enough memory for the automap");
      Map.page_owned = true;
    }
  }
  // Positions are laid out for 640x480 and scaled: at 1280x960 the view starts at 54,160 and
  // measures 1164x668.
  canvas_init_sub(&Map.view, Map.page, 27 * w / 640, 80 * h / 480, 582 * w / 640, 334 * h / 480);
}

// Draws the text in the current canvas: a row-doubled text bitmap in the
// low-resolution layout, plain text in the high one.
void help_text(int x, int y, const char* text, font* f) {
  if (Automap_hires) {
    canvas_set_font(f);
    canvas_set_font_colors(Automap_colors.text, -1);
    draw_string(x, y, text);
  } else {
    text_bitmap_draw(x, y, text, f, Automap_colors.text);
  }
}

// Needs the page for its size, and the map colours and font choice for the help text, which is
// drawn into the picture once instead of every frame.
void background_create() {
  const int w = Map.page->bm.w, h = Map.page->bm.h;
  Map.background = canvas_create(w, h);
  if (!Map.background) error_fatal("Not enough memory for the automap");
  const char* name = Automap_hires && cfile_exist("mapb.pcx") ? "mapb.pcx" : "MAP.PCX";
  bitmap picture{};
  uint8_t palette[PALETTE_SIZE];
  if (const int rc = pcx_load(name, &picture, BITMAP_LINEAR, palette))
    error_fatal("File %s - PCX error: %s", name, pcx_error_text(rc));
  // The picture's pixels index its own palette, so they are translated before being copied.
  bitmap_remap(&picture, palette, -1, -1);
  canvas* previous = canvas_select(Map.background);
  canvas_clear(0);
  if (Automap_hires) {
    bitmap_scale_to_canvas(&picture, &Map.background->bm);
    help_text(80 * w / 640, 36 * h / 480, Game_text[394], big_font());
    const int rows[3] = {426, 443, 460};
    const int texts[3] = {395, 396, 566};
    for (int k = 0; k < 3; k++)
      help_text(60 * w / 640, rows[k] * h / 480, Game_text[texts[k]], automap_small_font());
  } else {
    bitmap_draw_clipped(0, 0, &picture);
    help_text(40, 22, Game_text[394], big_font());
    help_text(30, 353, Game_text[395], automap_small_font());
    help_text(30, 369, Game_text[396], automap_small_font());
    help_text(30, 385, Game_text[566], automap_small_font());
  }
  canvas_select(previous);
  bitmap_free_data(&picture);
}

void level_names_create() {
  char texts[2][LEVEL_NAME_SIZE + 64];
  automap_level_names(texts[0], sizeof texts[0], texts[1], sizeof texts[1]);
  // The low-resolution layout is 320x400, where doubling the text rows restores the letters'
  // proportions.
  for (int k = 0; k < 2; k++)
    Map.names[k] = text_bitmap_create(texts[k], automap_small_font(), Automap_colors.level_name, -1,
                                      !Automap_hires);
}

// Pointers are cleared as well as freed, so that the next opening starts empty; a borrowed page is
// merely forgotten.
void screen_free() {
  for (canvas*& c : Map.names) {
    if (c) canvas_free(c);
    c = nullptr;
  }
  if (Map.background) canvas_free(Map.background);
  Map.background = nullptr;
  if (Map.page_owned) canvas_free(Map.page);
  Map.page_owned = false;
  Map.page = nullptr;
}

void frame_draw() {
  // Copying the whole background wipes the previous frame, including anything drawn outside the
  // map view.
  bitmap_blit_rect(Map.page->bm.w, Map.page->bm.h, 0, 0, 0, 0, &Map.background->bm, &Map.page->bm);
  canvas* previous = canvas_select(&Map.view);
  automap_view_draw();
  const int m = Automap_hires ? 10 : 5;
  for (int k = 0; k < 2; k++) {
    if (!Map.names[k]) continue;
    bitmap_set_transparent(&Map.names[k]->bm, 1);
    // The second name is aligned to the right: in a view 582 wide, a name 100 wide with margin 10
    // starts at 472.
    const int x = k == 0 ? m : Map.view.bm.w - m - Map.names[k]->bm.w;
    bitmap_draw_masked_clipped(x, m, &Map.names[k]->bm);
  }
  automap_marker_text_draw(5, 20);
  canvas_select(previous);
  // In the low-resolution layout the page is the screen itself and needs no copy.
  if (Map.page != &Screen->cv)
    bitmap_blit_rect(Screen->cv.bm.w, Screen->cv.bm.h, 0, 0, 0, 0, &Map.page->bm, &Screen->cv.bm);
  screen_update();
}

// Valid only while a 3D frame is open and its view is set, because the centre is rotated here.
void disc(const vector& pos, fix radius, int color) {
  point3d p;
  point3d_rotate(&p, &pos);
  canvas_set_color(color);
  draw3d_sphere(&p, radius);
}

void world_line(const vector& a, const vector& b) {
  point3d pa, pb;
  point3d_rotate(&pa, &a);
  point3d_rotate(&pb, &b);
  draw3d_line(&pa, &pb);
}

}  // namespace

font* automap_small_font() { return Game_fonts[8 + (Game_fonts_hires ? 1 : 0)]; }

// The caller owns the returned canvas and has to free it. The canvas is twice the font height even
// when the rows are not doubled.
canvas* text_bitmap_create(const char* text, font* f, int fg, int bg, int double_rows) {
  canvas* previous = Current_canvas;
  font* previous_font = previous ? previous->cur_font : nullptr;
  int w = 0, h = 0, average = 0;
  // The font is set on the current canvas just for measuring and put back, so the caller's canvas
  // is left as it was.
  if (previous) {
    previous->cur_font = f;
    font_string_size(text, &w, &h, &average);
    previous->cur_font = previous_font;
  }
  const int rows = f->height;
  canvas* c = canvas_create(std::max(w, 1), 2 * rows);
  if (!c) error_fatal("Not enough memory for a text bitmap");
  canvas_select(c);
  canvas_clear(255);
  canvas_set_font(f);
  canvas_set_font_colors(fg, bg);
  draw_string(0, 0, text);
  if (double_rows) {
    bitmap& bm = c->bm;
    // Goes from the bottom row up because source and target share the bitmap: row 3 fills rows 6
    // and 7 while rows 0 to 2 are still unread. Going down, row 0 would overwrite row 1 before it
    // was copied.
    for (int r = rows - 1; r >= 0; r--) {
      const uint8_t* src = bm.data + r * bm.row_size;
      std::copy(src, src + bm.w, bm.data + (2 * r + 1) * bm.row_size);
      std::copy(src, src + bm.w, bm.data + 2 * r * bm.row_size);
    }
  }
  canvas_select(previous);
  return c;
}

void text_bitmap_draw(int x, int y, const char* text, font* f, int color) {
  canvas* c = text_bitmap_create(text, f, color, -1, !Automap_hires);
  bitmap_set_transparent(&c->bm, 1);
  bitmap_draw_masked_clipped(x, y, &c->bm);
  canvas_free(c);
}

void automap_level_names(char* first, int first_size, char* second, int second_size) {
  // Secret levels have negative numbers, so -2 reads "Secret Level 2".
  if (Current_level < 1)
    std::snprintf(first, first_size, "Secret Level %i", -Current_level);
  else
    std::snprintf(first, first_size, "%s %i", Game_text[TXT_LEVEL], Current_level);
  const int n = Current_level;
  // Level 6 of the built-in mission gives group 5 / 4 = 1 and place 5 % 4 + 1 = 2, hence "Corrow
  // Deep 2:" and the level name. Levels above 24 have no group and show the name alone.
  if (Mission_current_index == Builtin_mission_num && n > 0 && (n - 1) / 4 < 6)
    std::snprintf(second, second_size, "%s %d: %s", Level_group_names[(n - 1) / 4], (n - 1) % 4 + 1,
                  Current_level_name);
  else
    std::snprintf(second, second_size, " %s", Current_level_name);
}

void automap_ship_draw() {
  const object& ship = *Local_player_object;
  // The mask stands in for a modulo, which holds only while MAX_PLAYERS is a power of two.
  const uint8_t* half = Player_colors[Player_num & (MAX_PLAYERS - 1)];
  const int color = palette_closest_color(half[0] * 2, half[1] * 2, half[2] * 2);
  const fix size = ship.size;
  disc(ship.pos, size, color);
  vector tip, left, right, up;
  vec_scale_add(&tip, &ship.pos, &ship.orient.forward, 3 * size);
  // right first holds the point two ship sizes ahead; left copies it before both move one size
  // outwards, giving the barbs of an arrow whose tip is at three sizes.
  vec_scale_add(&right, &ship.pos, &ship.orient.forward, 2 * size);
  left = right;
  vec_scale_add(&right, &right, &ship.orient.right, size);
  vec_scale_add(&left, &left, &ship.orient.right, -size);
  vec_scale_add(&up, &ship.pos, &ship.orient.up, 2 * size);
  world_line(ship.pos, tip);
  world_line(tip, right);
  world_line(tip, left);
  world_line(ship.pos, up);
}

void automap_view_draw() {
  canvas_clear(palette_closest_color(0, 0, 0));
  render3d_frame_start();
  render_start_frame();
  vector eye;
  // The eye sits behind the target along the view direction, so changing the distance zooms while
  // the target stays centred.
  vec_scale_add(&eye, &Automap_view_target, &Automap_view_matrix.forward, -Automap_view_distance);
  render3d_set_view(&eye, &Automap_view_matrix, VIEW_ZOOM);
  // The edges come first, so the ship, the markers and the discs are drawn over them.
  automap_edges_draw();
  automap_ship_draw();
  automap_markers_draw();
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    // Hostages are shown wherever they are, while keys appear only in visited segments and other
    // powerups not at all.
    if (o.type == OBJECT_TYPE_HOSTAGE) {
      disc(o.pos, o.size, Automap_colors.hostage);
    } else if (o.type == OBJECT_TYPE_POWERUP && o.segnum >= 0 && o.segnum < MAX_SEGMENTS &&
               Automap_visited[o.segnum]) {
      const int color = o.id == POWERUP_KEY_BLUE   ? Automap_colors.key_blue
                        : o.id == POWERUP_KEY_RED  ? Automap_colors.key_red
                        : o.id == POWERUP_KEY_GOLD ? Automap_colors.key_gold
                                                   : -1;
      if (color >= 0) disc(o.pos, 4 * o.size, color);
    }
  }
  render3d_frame_end();
}

void automap_view_start() {
  const object& ship = *Local_player_object;
  if (Automap_view_distance == 0) Automap_view_distance = VIEW_DISTANCE_START;
  Automap_view_matrix = ship.orient;
  Automap_view_angles = {START_PITCH, 0, 0};
  Automap_view_target = ship.pos;
  // Depths are counted from the ship's segment. The edges must already be built, because applying
  // the limit sets flags in the edge list; starting at the maximum depth shows the most.
  Automap_seg_limit_max = number_segments_by_depth(ship.segnum, Automap_visited);
  Automap_seg_limit = Automap_seg_limit_max;
  automap_seglimit_apply(Automap_seg_limit);
}

void automap_view_control(const control_state& c) {
  const object& ship = *Local_player_object;
  if (c.fire_primary_down_count) {
    Automap_view_angles = {START_PITCH, 0, 0};
    Automap_view_distance = VIEW_DISTANCE_START;
    Automap_view_target = ship.pos;
  }
  Automap_view_distance -= c.forward_thrust_time * 500;
  angles& a = Automap_view_angles;
  a.pitch = static_cast<fixang>(a.pitch + fix_div(c.pitch_time, 115000));
  a.heading = static_cast<fixang>(a.heading + fix_div(c.heading_time, 115000));
  a.bank = static_cast<fixang>(a.bank + fix_div(c.bank_time, 230000));
  matrix turned;
  // Sliding follows the axes of the view as just turned, so the matrix is worked out here before
  // the target moves.
  if (c.vertical_thrust_time || c.sideways_thrust_time) {
    angles_to_matrix(&turned, &a);
    matrix_multiply(&Automap_view_matrix, &ship.orient, &turned);
    const vector before = Automap_view_target;
    vec_scale_add(&Automap_view_target, &Automap_view_target, &Automap_view_matrix.up,
                  c.vertical_thrust_time * 350);
    vec_scale_add(&Automap_view_target, &Automap_view_target, &Automap_view_matrix.right,
                  c.sideways_thrust_time * 350);
    // Too far from the ship, the whole step is undone, both directions together, instead of being
    // shortened to the limit.
    if (vec_distance_quick(&Automap_view_target, &ship.pos) > TARGET_RANGE)
      Automap_view_target = before;
  }
  // Built afresh from the ship's orientation and the summed angles rather than turned step by
  // step, so rounding errors do not pile up.
  angles_to_matrix(&turned, &a);
  matrix_multiply(&Automap_view_matrix, &ship.orient, &turned);
  Automap_view_distance = std::clamp(Automap_view_distance, VIEW_DISTANCE_MIN, VIEW_DISTANCE_MAX);
}

// Returns 1 only when the map should close. In hold mode Escape does not do that, since letting go
// of the map key does.
int automap_key(int key, int hold_mode) {
  if (automap_marker_key(key)) return 0;
  switch (key) {
    case KEY_ESC: return hold_mode ? 0 : 1;
    case KEY_MINUS:
      if (Automap_seg_limit > 1) automap_seglimit_apply(--Automap_seg_limit);
      return 0;
    case KEY_EQUAL:
      if (Automap_seg_limit < Automap_seg_limit_max) automap_seglimit_apply(++Automap_seg_limit);
      return 0;
    case KEY_PRSCR:
      if (Map.page) {
        canvas* previous = canvas_select(Map.page);
        screenshot_save(Map.page == &Screen->cv ? 0 : 1);
        canvas_select(previous);
      }
      return 0;
    case KEY_MOD_ALT + KEY_ENTER:
    case KEY_MOD_ALT + KEY_PADENTER: fullscreen_toggle_refuse(); return 0;
    case KEY_MOD_CTRL + KEY_D:
      automap_marker_delete();
      // Puts the automap's mode back if the deletion left another one, and lays out the view
      // again.
      if (Map.page) page_setup();
      return 0;
    default: return 0;
  }
}

void automap_show() {
  Automap_active = 1;
  automap_colors_init();
  // Time keeps running only in a multiplayer game in normal play. The answer is kept, so the
  // resume at the end matches the pause even if the state changes meanwhile.
  const bool paused =
      !(multiplayer() && Main_loop_mode == MAIN_MODE_GAME && Endlevel_state == ENDLEVEL_NONE);
  if (paused) game_time_pause();
  Automap_max_edges = automap_max_edges_for(Num_vertices);
  console_print(LOG_DEBUG, "Num_vertices=%d, Max_edges=%d, (MAX:%d)\n", Num_vertices,
                Automap_max_edges, AUTOMAP_MAX_EDGES);
  console_print(LOG_DEBUG, "Allocated %d K for automap edge list\n", Automap_max_edges * 21 / 1024);

  Automap_hires =
      (Screen_mode_index != 0 && Screen_mode_index != 2) || (Automap_hires_always && Menu_hires);
  if (Automap_hires)
    Map.mode = Automap_game_resolution && Screen ? Screen->mode : Automap_screen_mode;
  else
    Map.mode = screen_mode_make(320, 400);
  page_setup();
  // Has to precede the level names and the background, since both draw text with the fonts it
  // selects.
  Game_fonts_hires = Game_fonts_hires_available && Automap_hires ? 1 : 0;
  level_names_create();
  // The display stays dark while the background loads; the palette comes back once the first frame
  // has been drawn.
  screen_palette_clear();
  background_create();

  automap_edges_build();
  automap_view_start();

  const fix opened = timer_get_fix_seconds();
  fix frame_start = opened;
  bool hold = false, first = true;
  for (;;) {
    // A key still down a quarter of a second after opening switches to hold mode, where release
    // closes the map. After a shorter tap the map stays open until the next press.
    if (Current_controls.automap_state &&
        timer_elapsed(timer_get_fix_seconds(), opened) > HOLD_TIME)
      hold = true;
    controls_poll();
    if (hold && !Current_controls.automap_state) break;
    if (Current_controls.automap_down_count && !hold) break;
    songs_check_repeat();
    // Once a key asks to leave, the remaining buffered keys are taken out without being acted on.
    bool leave = false;
    while (const int key = key_get_buffered()) leave = leave || automap_key(key, hold);
    if (leave) break;
    automap_view_control(Current_controls);
    frame_draw();
    if (first) screen_palette_set(Game_palette);
    first = false;
    const fix spent = timer_elapsed(timer_get_fix_seconds(), frame_start);
    if (spent < MAP_FRAME_TIME_MIN) timer_sleep(MAP_FRAME_TIME_MIN - spent);
    const fix now = timer_get_fix_seconds();
    // With the game paused, the loop sets the frame time itself, sleep included.
    if (paused) Last_frame_time = timer_elapsed(now, frame_start);
    frame_start = now;
  }

  screen_free();
  console_print(LOG_DEBUG, "Automap memory freed\n");
  // Drops input left over from the map so that it does not act in the game.
  inputs_flush();
  if (paused) game_time_resume();
  Automap_active = 0;
}
