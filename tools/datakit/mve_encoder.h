// The data kit's movie encoder: writes ".mve" movies from frames drawn in
// code and sound made in code. It keeps a copy of the player's two frame
// buffers, so that every frame it writes decodes to exactly the frame it was
// given, and its audio reconstruction, which the player's decompressor
// reproduces bit for bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The block forms: codes 0 to 15, the pattern codes with their variants.
enum mvenc_form : int8_t {
  MVENC_PREVIOUS,      // 0
  MVENC_UNCHANGED,     // 1
  MVENC_FAR,           // 2
  MVENC_FAR_BACK,      // 3
  MVENC_NEAR,          // 4
  MVENC_MOTION,        // 5
  MVENC_SKIP,          // 6
  MVENC_TWO_ROWS,      // 7, one bit per pixel
  MVENC_TWO_SQUARES,   // 7, one bit per 2 x 2 square
  MVENC_TWO_QUADS,     // 8, four quadrants
  MVENC_TWO_SIDES,     // 8, left and right halves
  MVENC_TWO_HALVES,    // 8, top and bottom halves
  MVENC_FOUR_PIXELS,   // 9, two bits per pixel
  MVENC_FOUR_SQUARES,  // 9, two bits per 2 x 2 square
  MVENC_FOUR_PAIRS,    // 9, two bits per pixel pair of a row
  MVENC_FOUR_ROWS,     // 9, two bits per pixel pair of two rows
  MVENC_FOUR_QUADS,    // 10, four quadrants
  MVENC_FOUR_SIDES,    // 10, left and right halves
  MVENC_FOUR_HALVES,   // 10, top and bottom halves
  MVENC_RAW,           // 11
  MVENC_SQUARES,       // 12
  MVENC_QUADRANTS,     // 13
  MVENC_SOLID,         // 14
  MVENC_CHECKER,       // 15
  MVENC_FORMS,
  MVENC_AUTO = -1,
};

struct mvenc_palette {
  int first = 0, count = 0;
  const uint8_t* rgb = nullptr;  // count x (red, green, blue), 6-bit
};

struct mvenc_movie {
  int width = 0, height = 0;  // pixels, multiples of 16 and 8
  bool true_colour = false;
  bool use_skip = true;  // code 6 in the last block row
  bool audio = false;
  std::vector<uint8_t> bytes;      // the movie file
  std::vector<uint16_t> frame[2];  // the player's two buffers
  int current = 0;
  bool audio_started = false;
  std::vector<int16_t> reconstruction;  // the decoded sound, interleaved
  long form_use[MVENC_FORMS] = {};
  int frames = 0;
  std::string error;
};

// Header, timer (rate x subdivision microseconds per frame), audio set-up
// (22050 Hz 16-bit stereo, compressed) when audio is on, screen size and
// frame buffers.
bool mvenc_begin(mvenc_movie& m, int width, int height, bool true_colour, uint32_t rate,
                 int subdivision, bool audio, int screen_width, int screen_height);
// One frame: width x height pixels (palette indices or 15-bit colours), an
// optional palette change, the sound to queue with it (stereo sample pairs),
// optional forms per block (MVENC_AUTO for the encoder's choice; a form that
// cannot reproduce its block is replaced by the encoder's choice) and whether
// to exchange the two buffers first.
bool mvenc_frame(mvenc_movie& m, const std::vector<uint16_t>& pixels, const mvenc_palette* palette,
                 const int16_t* samples, int sample_pairs,
                 const std::vector<int8_t>* forms = nullptr, bool swap = true);
// Sound without a frame (queued in chunks of its own).
bool mvenc_sound(mvenc_movie& m, const int16_t* samples, int sample_pairs);
void mvenc_end(mvenc_movie& m);

// The DPCM step of a code byte, from the format's definition.
int mvenc_audio_step(int code);
