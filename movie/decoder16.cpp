// The 16-bit video decoder: colour words, pattern variants chosen by bit 15
// of a colour word, motion bytes of codes 2, 3 and 4 in a stream of their own.
#include "movie/decoder16.h"

#include <cstdio>

#include "movie/blockcodes.h"
#include "movie/mveplay.h"

namespace {
struct Traits16 {
  using Pixel = uint16_t;
  static constexpr bool SEPARATE_MOTION = true;
  static Pixel colour(const uint8_t* p) { return byte_load_u16(p); }
  static bool alt(Pixel c0, Pixel) { return (c0 & 0x8000) != 0; }
  static void note_skip() { std::fprintf(stderr, "STUB: encoding 6 not tested\n"); }
};
}  // namespace

int mve_decode_frame16(uint16_t* frame, const unsigned char* map, int map_length,
                       const unsigned char* data, int data_length) {
  if (!frame || !map || !data || map_length < 0 || data_length < 2) return 0;
  int offset = int(byte_load_u16(data));
  if (offset < 2 || offset > data_length) return 0;
  mve_blocks::Stream main{data + 2, size_t(offset - 2)};
  mve_blocks::Stream motion{data + offset, size_t(data_length - offset)};
  mve_blocks::Decoder<Traits16> decoder(frame, reinterpret_cast<uint16_t*>(Mve_previous_frame),
                                        Mve_width, Mve_height, main, motion);
  if (!decoder.run(map, map_length)) return 0;
  int consumed = offset - 2 - int(decoder.main_left());
  if (consumed != offset - 2)
    std::fprintf(stderr, "DEBUG: junk left over: %d,%d,%d\n", consumed, offset - 2,
                 (offset - 2) - consumed);
  return 1;
}
