// The 8-bit (palette) video decoder.
#pragma once

// Decodes one frame into frame (the current frame) from the decoding map and
// the block data, with Mve_previous_frame, Mve_width and Mve_height of the
// player. Returns 1 when the whole frame was decoded, 0 when it stopped early
// on a short map or data or a block outside the frame.
int mve_decode_frame8(unsigned char* frame, const unsigned char* map, int map_length,
                      const unsigned char* data, int data_length);
