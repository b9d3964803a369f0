// The movie player: installs one handler per opcode on the chunk stream,
// owns the two frame buffers and paces frames with the frame clock.
#include "movie/mveplay.h"

#include <cstring>

#include "movie/decoder16.h"
#include "movie/decoder8.h"
#include "movie/mveaudio.h"
#include "movie/mveclock.h"
#include "support/bytes.h"

// Plays a movie one shown frame per call. mve_movie_begin opens the stream, installs the handlers
// and runs two chunks; mve_movie_advance then runs chunks until handle_show_frame sets
// Mve_frame_shown, and sleeps until the frame's due time. The handlers pass results on through the
// globals below: handle_init_video sets the size and buffers, handle_set_decoding_map the map, and
// handle_video_data needs both before it decodes. mve_movie_finish frees the buffers and clears
// the flags that make a handler act once, so that another movie can be opened.
mve_stream* Mve_stream = nullptr;
int Mve_x = -1, Mve_y = -1;
int Mve_screen_width = 0, Mve_screen_height = 0;
int Mve_width = 0, Mve_height = 0;
int Mve_true_colour = 0;
unsigned char* Mve_frame_buffer = nullptr;
unsigned char* Mve_current_frame = nullptr;
unsigned char* Mve_previous_frame = nullptr;
unsigned char* Mve_decoding_map = nullptr;
int Mve_decoding_map_length = 0;
int Mve_frame_shown = 0;
int Mve_frame_delay = 0;
mve_time Mve_next_frame = {0, 0};
int Mve_clock_running = 0;

namespace {

mve_show_fn Mve_show = nullptr;
mve_palette_fn Mve_set_palette = nullptr;

int Mve_timer_seen = 0;
int Mve_video_seen = 0;
int Mve_video_mode_seen = 0;
int Mve_clock_restarted = 0;  // once per run
uint64_t Mve_timer_readings = 0;

constexpr int64_t MICROSECONDS = 1000000;

void normalise(mve_time& t) {
  if (t.microseconds > MICROSECONDS) {
    t.seconds += t.microseconds / MICROSECONDS;
    t.microseconds %= MICROSECONDS;
  }
}

int handle_skip(unsigned char, unsigned char, unsigned char*, int, void*) { return 1; }

int handle_end_of_stream(unsigned char, unsigned char, unsigned char*, int, void*) { return 0; }

// The map points into the chunk's payload, so it is dropped with the chunk. handle_video_data
// ignores video data until a new map arrives.
int handle_end_of_chunk(unsigned char, unsigned char, unsigned char*, int, void*) {
  Mve_decoding_map = nullptr;
  Mve_decoding_map_length = 0;
  return 1;
}

// The frame delay in microseconds is the product of two payload numbers: 8341 and 8 give 66728. It
// is taken in 64 bits because it can exceed an int. A refused delay leaves Mve_timer_seen clear,
// so a later opcode can still set it.
int handle_create_timer(unsigned char, unsigned char, unsigned char* payload, int length, void*) {
  if (Mve_timer_seen || length < 6) return 1;
  int64_t delay = int64_t(byte_load_u32(payload)) * byte_load_s16(payload + 4);
  // A frame must take between no time and one second.
  if (delay < 0 || delay > MVE_MAX_FRAME_DELAY) return 1;
  Mve_timer_seen = 1;
  Mve_frame_delay = int(delay);
  return 1;
}

int handle_init_video(unsigned char, unsigned char version, unsigned char* payload, int length,
                      void*) {
  if (Mve_video_seen) return 1;
  // The colour flag at byte 6 is read from version 2 on, so the length that must be present
  // depends on the version.
  int needed = version >= 2 ? 8 : version >= 1 ? 6 : 4;
  if (length < needed) return 1;
  Mve_video_seen = 1;
  // The width must be an even number of blocks because one map byte covers 16 by 8 pixels.
  int blocks_wide = byte_load_s16(payload), blocks_high = byte_load_s16(payload + 2);
  // A frame the decoders cannot cover ends the movie.
  if (blocks_wide < 1 || blocks_wide > MVE_MAX_BLOCKS_WIDE || blocks_wide % 2 || blocks_high < 1 ||
      blocks_high > MVE_MAX_BLOCKS_HIGH)
    return 0;
  Mve_width = 8 * blocks_wide;
  Mve_height = 8 * blocks_high;
  Mve_true_colour = version >= 2 ? byte_load_s16(payload + 6) : 0;
  unsigned pixels = unsigned(Mve_width) * unsigned(Mve_height);
  if (!Mve_frame_buffer) {
    Mve_frame_buffer = static_cast<unsigned char*>(mve_alloc(pixels * 8));
    if (!Mve_frame_buffer) return 0;
    Mve_current_frame = Mve_frame_buffer;
  }
  // The second frame directly follows the first: 320 by 200 is 64000 pixels, so it starts 64000
  // bytes in, or 128000 in true colour. Clearing 4 * pixels covers both frames at either depth.
  Mve_previous_frame = Mve_current_frame + (Mve_true_colour ? 2 : 1) * pixels;
  std::memset(Mve_current_frame, 0, 4 * pixels);
  return 1;
}

int handle_show_frame(unsigned char, unsigned char, unsigned char*, int, void*) {
  if (!Mve_frame_buffer) return 1;
  // A position of -1 asks for centring: a movie 320 wide on a screen 640 wide goes to x = 160. The
  // result is kept for the following frames.
  if (Mve_x == -1) Mve_x = (Mve_screen_width - Mve_width) >> 1;
  if (Mve_y == -1) Mve_y = (Mve_screen_height - Mve_height) >> 1;
  if (Mve_show)
    Mve_show(Mve_current_frame, Mve_width, Mve_height, 0, 0, Mve_width, Mve_height, Mve_x, Mve_y);
  // Set even without a frame sink, since mve_movie_advance runs chunks until it sees this flag.
  Mve_frame_shown = 1;
  return 1;
}

int handle_init_video_mode(unsigned char, unsigned char, unsigned char* payload, int length,
                           void*) {
  if (Mve_video_mode_seen || length < 4) return 1;
  Mve_video_mode_seen = 1;
  Mve_screen_width = byte_load_s16(payload);
  Mve_screen_height = byte_load_s16(payload + 2);
  return 1;
}

int handle_set_palette(unsigned char, unsigned char, unsigned char* payload, int length, void*) {
  if (length < 4) return 1;
  int first = byte_load_s16(payload), count = byte_load_s16(payload + 2);
  if (first < 0 || count < 0 || first + count > 256 || 4 + 3 * count > length) return 1;
  // The sink indexes the table from entry 0, so the pointer is moved back by the entries not sent.
  // With first = 16 it is payload + 4 - 48, and entry 16 lands on payload + 4.
  if (Mve_set_palette) Mve_set_palette(payload + 4 - 3 * first, first, count);
  return 1;
}

int handle_set_decoding_map(unsigned char, unsigned char, unsigned char* payload, int length,
                            void*) {
  Mve_decoding_map = payload;
  Mve_decoding_map_length = length;
  return 1;
}

int handle_video_data(unsigned char, unsigned char, unsigned char* payload, int length, void*) {
  if (length < 14 || !Mve_frame_buffer || !Mve_decoding_map) return 1;
  // The decoder needs a map byte for every 16 by 8 pixels: 640 by 480 takes 40 * 60 = 2400.
  if (Mve_decoding_map_length < (Mve_width / 16) * (Mve_height / 8)) return 1;
  // The low bit asks for the buffers to change places before decoding, so the last decoded frame
  // becomes the previous one. This comes after the checks, so that ignored data leave the buffers
  // as they were.
  if (byte_load_u16(payload + 12) & 1) {
    unsigned char* t = Mve_current_frame;
    Mve_current_frame = Mve_previous_frame;
    Mve_previous_frame = t;
  }
  if (!Mve_true_colour)
    mve_decode_frame8(Mve_current_frame, Mve_decoding_map, Mve_decoding_map_length, payload + 14,
                      length - 14);
  else
    mve_decode_frame16(reinterpret_cast<uint16_t*>(Mve_current_frame), Mve_decoding_map,
                       Mve_decoding_map_length, payload + 14, length - 14);
  return 1;
}

void install_handlers(mve_stream* stream) {
  // Every slot gets the skipping handler first, so an opcode not listed below is passed over. Done
  // later, this loop would overwrite the real handlers.
  for (int op = 0; op < MVE_HANDLER_SLOTS; op++) mve_stream_set_handler(stream, op, handle_skip);
  mve_stream_set_handler(stream, MVE_OP_END_OF_STREAM, handle_end_of_stream);
  mve_stream_set_handler(stream, MVE_OP_END_OF_CHUNK, handle_end_of_chunk);
  mve_stream_set_handler(stream, MVE_OP_CREATE_TIMER, handle_create_timer);
  mve_stream_set_handler(stream, MVE_OP_INIT_AUDIO, mve_audio_handle_init);
  mve_stream_set_handler(stream, MVE_OP_START_AUDIO, mve_audio_handle_start);
  mve_stream_set_handler(stream, MVE_OP_INIT_VIDEO, handle_init_video);
  mve_stream_set_handler(stream, MVE_OP_SHOW_FRAME, handle_show_frame);
  mve_stream_set_handler(stream, MVE_OP_AUDIO_DATA, mve_audio_handle_data);
  mve_stream_set_handler(stream, MVE_OP_AUDIO_SILENCE, mve_audio_handle_data);
  mve_stream_set_handler(stream, MVE_OP_INIT_VIDEO_MODE, handle_init_video_mode);
  mve_stream_set_handler(stream, MVE_OP_SET_PALETTE, handle_set_palette);
  mve_stream_set_handler(stream, MVE_OP_SET_DECODING_MAP, handle_set_decoding_map);
  mve_stream_set_handler(stream, MVE_OP_VIDEO_DATA, handle_video_data);
}

// Plays the current chunk and reads the next one. The decoding map points
// into the chunk buffer, which then holds the next chunk (or was replaced by
// a larger one): a map never outlives its chunk.
int play_chunk() {
  int going = mve_stream_play_chunk(Mve_stream);
  Mve_decoding_map = nullptr;
  Mve_decoding_map_length = 0;
  return going;
}

}  // namespace

void mve_set_frame_sink(mve_show_fn show) { Mve_show = show; }
void mve_set_palette_sink(mve_palette_fn set) { Mve_set_palette = set; }

mve_time mve_timer_read() {
  uint32_t t = mve_tick_count();
  Mve_timer_readings++;
  // The count of readings is added as microseconds, so two readings within one millisecond still
  // differ: tick 12345 at the third reading gives 12 s and 345003 us.
  return {int64_t(t / 1000), int64_t(t % 1000) * 1000 + int64_t(Mve_timer_readings)};
}

void mve_timer_start() {
  Mve_next_frame = mve_timer_read();
  Mve_next_frame.microseconds += Mve_frame_delay;
  normalise(Mve_next_frame);
  Mve_clock_running = 1;
}

void mve_timer_wait() {
  if (!Mve_clock_running) return;
  mve_time now = mve_timer_read();
  if (now.seconds < Mve_next_frame.seconds ||
      (now.seconds == Mve_next_frame.seconds && now.microseconds < Mve_next_frame.microseconds)) {
    int64_t seconds = Mve_next_frame.seconds - now.seconds;
    int64_t nanoseconds = (Mve_next_frame.microseconds - now.microseconds) * 1000;
    // Borrows a second when the microseconds run backwards: from 12 s 980000 us to 13 s 30000 us
    // is 1 s less 950 ms, which becomes 0 s and 50 ms.
    if (nanoseconds < 0) {
      nanoseconds += 1000000000;
      seconds--;
    }
    int64_t ms = seconds * 1000 + nanoseconds / 1000000;
    // Never longer than one frame (a tick counter that wrapped around).
    int64_t longest = (int64_t(Mve_frame_delay) + 999) / 1000;
    // The limit is rounded up to whole milliseconds, so a delay of 66728 us allows 67.
    if (ms > longest) ms = longest;
    mve_sleep(uint32_t(ms));
  }
  // The next due time counts from the last due time, not from now. After a late frame the
  // following ones sleep less or not at all until the movie has caught up.
  Mve_next_frame.microseconds += Mve_frame_delay;
  normalise(Mve_next_frame);
}

void mve_timer_reset() {
  Mve_next_frame = {0, 0};
  Mve_clock_running = 0;
}

void mve_clock_hold() { Mve_clock_running = 0; }

int mve_movie_begin(void* handle, int x, int y, int) {
  // For a movie already open, the position, handlers and buffers stay as they are; x and y are
  // ignored.
  if (Mve_stream) return mve_stream_rewind(Mve_stream) ? 0 : 1;
  Mve_stream = mve_stream_open(handle);
  if (!Mve_stream) return 1;
  Mve_x = x;
  Mve_y = y;
  install_handlers(Mve_stream);
  // The handlers must be in place before these two chunks run. A frame shown here leaves
  // Mve_frame_shown set, and the first advance then runs no chunk.
  play_chunk();
  play_chunk();
  return 0;
}

int mve_movie_advance() {
  if (!Mve_stream) return 1;
  if (!Mve_clock_running) mve_timer_start();
  int going = 1;
  while (!Mve_frame_shown) {
    going = play_chunk();
    if (!going) break;
  }
  Mve_frame_shown = 0;
  // Once a delay is known, the clock starts again after the first decoding, so the time spent on
  // it does not count against the frame's delay.
  if (Mve_frame_delay != 0 && !Mve_clock_restarted) {
    mve_timer_start();
    Mve_clock_restarted = 1;
  }
  mve_timer_wait();
  return going ? 0 : 1;
}

void mve_movie_finish() {
  mve_timer_reset();
  Mve_timer_seen = 0;
  mve_audio_teardown();
  // Both frame pointers lie inside this one allocation, and swapping them never changes
  // Mve_frame_buffer, so it is the pointer to free.
  mve_free(Mve_frame_buffer);
  Mve_frame_buffer = Mve_current_frame = Mve_previous_frame = nullptr;
  Mve_decoding_map = nullptr;
  Mve_decoding_map_length = 0;
  Mve_video_seen = 0;
  Mve_video_mode_seen = 0;
  Mve_frame_shown = 0;
  mve_stream_close(Mve_stream);
  Mve_stream = nullptr;
}
