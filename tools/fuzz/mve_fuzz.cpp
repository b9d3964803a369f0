// libFuzzer target: plays the input as a movie (or, for a "KMVL" movie
// library, its first movie) through the whole decoder, sound included for
// one input length in 16 (opening the audio device is slow), with a clock
// that never really sleeps.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "movie/mveclock.h"
#include "movie/mveplay.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size, pos;
};

int read_input(void* handle, void* destination, unsigned count) {
  auto* in = static_cast<Input*>(handle);
  if (count > in->size - in->pos) return 0;
  std::memcpy(destination, in->data + in->pos, count);
  in->pos += count;
  return 1;
}

void* alloc(unsigned size) { return std::malloc(size ? size : 1); }
void release(void* p) { std::free(p); }

uint32_t Tick = 0;
uint32_t tick() { return Tick; }
void sleep_ms(uint32_t ms) { Tick += ms; }

void show(unsigned char*, int, int, int, int, int, int, int, int) {}
void palette(unsigned char* colours, int first, int count) {
  // Touch the entries the callback may read.
  volatile unsigned sum = 0;
  for (int i = 3 * first; i < 3 * (first + count); i++) sum = sum + colours[i];
}

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    mve_set_reader(read_input);
    mve_set_allocator(alloc, release);
    mve_set_clock(tick, sleep_ms);
    mve_set_frame_sink(show);
    mve_set_palette_sink(palette);
    return true;
  }();
  (void)ready;
  Input in{data, size, 0};
  if (size >= 8 + 17 && std::memcmp(data, "KMVL", 4) == 0) {
    uint32_t count = le32(data + 4);
    if (count == 0 || count > (size - 8) / 17) return 0;
    in.pos = 8 + 17 * size_t(count);
    in.size = std::min<size_t>(size, in.pos + le32(data + 8 + 13));
  }
  mve_sound_enable(size % 16 == 1 ? 1 : -1);
  if (mve_movie_begin(&in, -1, -1, 0) == 0) {
    for (int frames = 0; frames < 5000 && !mve_movie_advance(); frames++) {
    }
    mve_movie_finish();
  }
  return 0;
}
