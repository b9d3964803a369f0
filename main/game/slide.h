#pragma once
// Sliding textures: the sides whose base texture slides (its slide speeds
// in Texture_info) move their texture coordinates each frame.
#include <cstdint>

#include "main/mine/segment.h"

// Per segment, bit n set when side n's base texture slides.
extern uint8_t Slide_side_masks[MAX_SEGMENTS];
// While 0 the sliding step rebuilds the masks; the level reader clears it
// for every new mine.
extern int Slide_masks_ready;

// The masks of segments 0..Highest_segment_index; a side whose texture
// number lies outside the texture table does not slide.
void slide_textures_init();
// Moves every sliding side's four corners by the frame time times the
// texture's speeds (1/256 units per second); a corner past +-2.0 shifts all
// four by a whole unit back, which keeps the look.
void slide_textures_frame();
