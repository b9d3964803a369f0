// The movie player: callbacks, opcode handlers, frame buffers and frame
// timing. One movie plays at a time.
#pragma once

#include <cstdint>

#include "movie/mvelib.h"

// show (pixels, buffer width, buffer height, source x, source y, width,
// height, destination x, destination y): puts the decoded frame on screen.
// Pixels are bytes (palette indices) or, for true-colour movies, 16-bit words.
using mve_show_fn = void (*)(unsigned char* pixels, int buffer_width, int buffer_height,
                             int source_x, int source_y, int width, int height, int destination_x,
                             int destination_y);
// set (colours, first, count): colours is a table of 3-byte 6-bit entries
// indexed from entry 0, of which first .. first + count - 1 are valid.
using mve_palette_fn = void (*)(unsigned char* colours, int first, int count);

void mve_set_frame_sink(mve_show_fn show);
void mve_set_palette_sink(mve_palette_fn set);

// 0 on success, 1 when the movie cannot be opened. While a movie is open this
// rewinds it instead (the caller has put the handle back at its first byte).
int mve_movie_begin(void* handle, int x, int y, int track);
// Decodes up to and including the next shown frame and waits for its time:
// 1 when the movie has ended, else 0.
int mve_movie_advance();
void mve_movie_finish();
// Stops the frame clock; the next advance starts timing afresh.
void mve_clock_hold();
// Movie sound on for any value but -1, off for -1.
void mve_sound_enable(int flag);

// Frame size limits (in 8-pixel blocks) accepted from a movie.
constexpr int MVE_MAX_BLOCKS_WIDE = 80;
constexpr int MVE_MAX_BLOCKS_HIGH = 60;
// Longest accepted frame delay: one second.
constexpr int64_t MVE_MAX_FRAME_DELAY = 1000000;

struct mve_time {
  int64_t seconds;
  int64_t microseconds;
};

// Player state (read by the decoders and by tests).
extern mve_stream* Mve_stream;
extern int Mve_x, Mve_y;
extern int Mve_screen_width, Mve_screen_height;
extern int Mve_width, Mve_height;
extern int Mve_true_colour;
extern unsigned char* Mve_frame_buffer;
extern unsigned char* Mve_current_frame;
extern unsigned char* Mve_previous_frame;
extern unsigned char* Mve_decoding_map;
extern int Mve_decoding_map_length;
extern int Mve_frame_shown;
extern int Mve_frame_delay;
extern mve_time Mve_next_frame;
extern int Mve_clock_running;

mve_time mve_timer_read();
void mve_timer_start();
void mve_timer_wait();
void mve_timer_reset();
