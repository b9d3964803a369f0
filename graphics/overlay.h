#pragma once
// Cockpit window bounds and the texture overlay merge.
#include <cstdint>

#include "graphics/gr.h"

constexpr int TEXTURE_SIZE = 64;  // merged textures are 64 x 64, row size 64

// The inclusive bounding box of the mask's pixels of colour 255. Returns 1
// when there is one; 0 (minima above maxima) when the mask has none, for
// which the caller falls back to a full-screen layout.
int mask_runs_find_bounds(const bitmap* mask, int* min_x, int* min_y, int* max_x, int* max_y);

// Lay the overlay over the base in orientation 0..3 (each destination pixel
// takes the overlay pixel at the rotated position unless that is 255).
void texture_merge_rot0(const uint8_t* base, const uint8_t* overlay, uint8_t* dest);
void texture_merge_rot90(const uint8_t* base, const uint8_t* overlay, uint8_t* dest);
void texture_merge_rot180(const uint8_t* base, const uint8_t* overlay, uint8_t* dest);
void texture_merge_rot270(const uint8_t* base, const uint8_t* overlay, uint8_t* dest);
