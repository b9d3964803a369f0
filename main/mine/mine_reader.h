#pragma once
// The mine section of a level file: vertices, segments with their
// neighbours and corners, special kinds, static light, walls per side,
// textures and corner values, in the compact layout (bit masks say which
// fields follow) or the first game's shareware layout. First-generation
// texture numbers are converted to this game's.
#include <cstdint>

#include "support/bytes.h"

// 1 when the first game's bitmap archive "karvane.pig" can be found: it
// selects the second column of the texture conversion.
extern int Have_first_gen_archive;
// 1 for the compact layout; 0 for the shareware layout, whose level file's
// name ends in ".skl" (from its first '.', compared exactly).
extern int Level_new_layout;

// Reads the section at the reader's position into Mine_vertices,
// Segment_table and Segment_extras for level version Gamesave_current_version,
// computes the sides' types and normals and creates the stations and robot
// makers. -1 refuses the mine, with a warning saying why: a short section,
// counts beyond the tables (3600 vertices, 900 segments) or negative, a
// neighbour other than -2, -1 or a segment, a vertex past the count, a wall
// number beyond the wall table, a texture or overlay past NumTextures, a
// side with a face of no area, a special kind above 6, more stations or
// robot makers than their tables hold. 0 otherwise.
int mine_read(byte_reader* r);
// The segment count of the mine section at the reader's position, of the
// level file of that name (which gives its layout), without reading the
// mine: -1 when the section is cut short or the count is outside
// 0..MAX_SEGMENTS.
int mine_segment_count(byte_reader* r, const char* level_file_name);
// An empty mine: no vertices, segments, stations or robot makers.
void mine_reset();
// 1 when the first-generation texture's picture must come from the first
// game's archive.
int old_texture_uses_old_bitmap(int texture);
// This game's texture word for a first-generation one (rotation bits kept);
// an unknown number warns and stays.
uint16_t old_texture_convert(uint16_t word);
void mine_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
