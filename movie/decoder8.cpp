// The 8-bit video decoder: one byte per pixel, pattern variants chosen by
// comparing two colours, motion bytes in the block data.
#include "movie/decoder8.h"

#include "movie/blockcodes.h"
#include "movie/mveplay.h"

namespace {
struct Traits8 {
  using Pixel = uint8_t;
  static constexpr bool SEPARATE_MOTION = false;
  static Pixel colour(const uint8_t* p) { return p[0]; }
  static bool alt(Pixel c0, Pixel c1) { return c0 > c1; }
  static void note_skip() {}
};
}  // namespace

int mve_decode_frame8(unsigned char* frame, const unsigned char* map, int map_length,
                      const unsigned char* data, int data_length) {
  if (!frame || !map || !data || map_length < 0 || data_length < 0) return 0;
  mve_blocks::Stream main{data, size_t(data_length)};
  mve_blocks::Decoder<Traits8> decoder(frame, Mve_previous_frame, Mve_width, Mve_height, main,
                                       main);
  return decoder.run(map, map_length) ? 1 : 0;
}
