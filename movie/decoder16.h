// The 16-bit (true-colour) video decoder.
#pragma once

#include <cstdint>

// Decodes one frame of 16-bit colour words into frame (the current frame),
// with Mve_previous_frame, Mve_width and Mve_height of the player. The block
// data starts with the offset of its motion stream. Returns 1 when the whole
// frame was decoded, 0 when the offset was refused or decoding stopped early.
int mve_decode_frame16(uint16_t* frame, const unsigned char* map, int map_length,
                       const unsigned char* data, int data_length);
