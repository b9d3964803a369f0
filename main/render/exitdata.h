#pragma once
// The world outside the mine's exit: each level's exit-data file (the
// terrain's texture and heights, where the exit lies on the terrain, the
// satellite and the station the ship turns to), the geometry worked out
// from it and the mine's exit side, the stars, and the outside scene drawn
// in the last two states of the exit sequence.
//
// The exit-data file is the level's file name with the extension "END"
// (plain text) or "txb" (the same text scrambled line by line); a level
// without one uses level 1's. Lines are read up to 79 characters (the rest
// of a longer line is dropped), cut at ';', trimmed; empty lines are
// skipped. The items, in order: terrain picture, height picture, exit grid
// point "column,row", exit heading in degrees, satellite picture, satellite
// direction "heading,pitch" in degrees, satellite size, station direction
// "heading,pitch". Pictures are IFF files named by a bare file name; the
// terrain and satellite pictures are 64 x 64.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/gr.h"
#include "support/vecmat.h"

inline constexpr int ENDLEVEL_STAR_COUNT = 500;
inline constexpr int EXIT_PICTURE_SIZE = 64;
// Longest item line kept (the reader's 80-byte buffer).
inline constexpr int EXIT_DATA_LINE_MAX = 79;

// 1 while the exit data of the level being played was read whole and the
// mine has a side to the outside; cleared at every load.
extern int Endlevel_data_loaded;
extern bitmap Terrain_picture;
extern bitmap Satellite_picture;
extern int Exit_grid_column, Exit_grid_row;
extern angles Exit_angles;
// Directions while the file is read, world positions afterwards.
extern vector Satellite_position, Station_position;
extern fix Satellite_size;
extern vector Satellite_up;
// The first side (segments and sides in order) whose neighbour is the
// outside, and what is derived from it.
extern int Exit_segment, Exit_side;
extern vector Exit_point, Exit_side_point, Exit_ground_point;
extern matrix Exit_orient, Surface_orient;
extern vector Endlevel_stars[ENDLEVEL_STAR_COUNT];

// What one exit-data file says: its items in order.
struct exit_data_items {
  std::vector<std::string> items;
};
// The item lines of an exit-data file's bytes (scrambled: each line is
// decoded before it is cut). Line ends are LF, CR LF or a lone CR.
exit_data_items exit_data_parse(const std::vector<uint8_t>& bytes, int scrambled);

// Reads the exit data of the level (negative: a secret level) and works out
// the outside's geometry; Endlevel_data_loaded says whether it is whole.
void endlevel_load_data(int level);
// The exit data from the named level file's "END" or "txb" twin: 0 when
// neither exists, else 1 (whether the data was loaded or refused, with a
// warning).
int endlevel_load_data_file(const char* level_filename);
// The stars; registers the release of the pictures at exit. Once.
void endlevel_init();
void endlevel_make_stars();
void endlevel_free_bitmaps();

// The outside scene for the viewer: sky and stars, satellite, terrain with
// the mine in it, the exit model, the external explosion and the ship.
void endlevel_render_outside(fix eye_offset);
void endlevel_draw_stars();
void endlevel_draw_exit_model();
