// Movie decoding speed: whole movies played through the player (chunk
// reading, opcode dispatch, block decoding) with a clock that never waits.
// "x_realtime" is how many times faster than the movie's own frame rate
// (15 frames a second) the frames are decoded.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "movie/mveclock.h"
#include "movie/mveplay.h"
#include "mve_encoder.h"

namespace {

constexpr int FRAMES = 16;
// Seconds one movie frame lasts: 8333 µs times 8 is 66,664 µs, or about 1/15 s. The same 8333 and
// 8 go to mvenc_begin, so change both together or x_realtime is measured against the wrong rate.
constexpr double FRAME_SECONDS = 8333 * 8 / 1e6;

struct Reader {
  const std::vector<uint8_t>* data;
  size_t pos;
};
int read_memory(void* h, void* dst, unsigned n) {
  auto* r = static_cast<Reader*>(h);
  // A read is whole or refused: when fewer than n bytes remain, nothing is copied and pos stays
  // where it was.
  if (r->pos + n > r->data->size()) return 0;
  std::memcpy(dst, r->data->data() + r->pos, n);
  r->pos += n;
  return 1;
}
void* alloc(unsigned n) { return std::malloc(n); }
void release(void* p) { std::free(p); }
// Simulated milliseconds. nap adds the wait to Tick and returns at once, so a player waiting for
// its next frame finds the time already passed. It runs on from one playback to the next.
uint32_t Tick;
uint32_t tick() { return Tick; }
void nap(uint32_t ms) { Tick += ms; }

enum Kind { RAW, SOLID, MOTION };

// Frames for the kind: noise in raw blocks, one colour per block, or a
// drawn scene that scrolls and moves (copies, patterns and solid blocks).
std::vector<uint8_t> make_movie(int w, int h, bool wide, Kind kind) {
  mvenc_movie m;
  m.use_skip = false;
  mvenc_begin(m, w, h, wide, 8333, 8, false, w, h);
  // The fixed seed gives the same noise, and so the same movie, on every run.
  std::mt19937 rng(3);
  // One entry per 8 x 8 block, the same for every frame: 320 x 200 gives 40 * 200 / 8 = 1000.
  std::vector<int8_t> forms(size_t(w / 8 * h / 8), kind == RAW     ? MVENC_RAW
                                                   : kind == SOLID ? MVENC_SOLID
                                                                   : MVENC_AUTO);
  for (int f = 0; f < FRAMES; f++) {
    std::vector<uint16_t> px(size_t(w * h));
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        uint16_t v;
        if (kind == RAW)
          v = uint16_t(rng() % (wide ? 0x8000 : 256));
        else if (kind == SOLID)
          v = uint16_t(((x / 8) * 7 + (y / 8) * 13 + f) % (wide ? 0x7fff : 255));
        else {
          // Adding 5 * f and 2 * f slides the bands 5 pixels left and 2 up per frame. At the top
          // left corner, frame 2 gives (10 / 10 + 4 / 14) % 7 = band 1.
          int band = ((x + 5 * f) / 10 + (y + 2 * f) / 14) % 7;
          v = uint16_t(wide ? 0x0421 * (band * 4) + (x / 64) : 20 + band * 9);
          // A disc of radius just under 30, moving 11 pixels right per frame against the scroll:
          // its centre goes from x = 60 to 225 in frame 15.
          int dx = x - 60 - 11 * f, dy = y - h / 2;
          if (dx * dx + dy * dy < 900) v = uint16_t(wide ? 0x7c00 + (y & 31) : 200 + (x & 3));
          // Written last, so this still strip covers the bands and the disc in the bottom 47 rows.
          if (y > h - 48) v = uint16_t(wide ? 0x03e0 : 100);
        }
        px[size_t(y * w + x)] = v;
      }
    // An empty vector is the failure signal that play tests for.
    if (!mvenc_frame(m, px, nullptr, nullptr, 0, &forms)) return {};
  }
  mvenc_end(m);
  return m.bytes;
}

void play(benchmark::State& state, int w, int h, bool wide, Kind kind) {
  std::vector<uint8_t> movie = make_movie(w, h, wide, kind);
  if (movie.empty()) {
    state.SkipWithError("the encoder could not write the movie");
    return;
  }
  mve_set_reader(read_memory);
  mve_set_allocator(alloc, release);
  mve_set_clock(tick, nap);
  mve_set_frame_sink(nullptr);
  mve_set_palette_sink(nullptr);
  mve_sound_enable(-1);
  long frames = 0;
  for (auto _ : state) {
    // A fresh reader at offset 0 makes each iteration open and play the movie from its start;
    // opening it is timed too.
    Reader r{&movie, 0};
    if (mve_movie_begin(&r, -1, -1, 0) != 0) {
      state.SkipWithError("movie did not open");
      break;
    }
    int shown = 0;
    while (!mve_movie_advance()) shown++;
    // The loop above only says that advancing ended, so the count is what proves that all 16
    // frames came out.
    if (shown != FRAMES) {
      state.SkipWithError("the movie did not play whole");
      break;
    }
    frames += shown;
    benchmark::DoNotOptimize(Mve_current_frame[0]);
    mve_movie_finish();
  }
  state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  // Movie seconds decoded per second of run time: 16 frames are about 1.067 s of movie, so
  // decoding them in 10 ms gives about 107.
  state.counters["x_realtime"] =
      benchmark::Counter(double(frames) * FRAME_SECONDS, benchmark::Counter::kIsRate);
  state.counters["movie_kb"] = double(movie.size()) / 1024;
}

void BM_Decode8_320x200_Raw(benchmark::State& s) { play(s, 320, 200, false, RAW); }
void BM_Decode8_320x200_Solid(benchmark::State& s) { play(s, 320, 200, false, SOLID); }
void BM_Decode8_320x200_MotionMix(benchmark::State& s) { play(s, 320, 200, false, MOTION); }
void BM_Decode16_640x480_Solid(benchmark::State& s) { play(s, 640, 480, true, SOLID); }
void BM_Decode16_640x480_MotionMix(benchmark::State& s) { play(s, 640, 480, true, MOTION); }

}  // namespace

BENCHMARK(BM_Decode8_320x200_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode8_320x200_Solid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode8_320x200_MotionMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode16_640x480_Solid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode16_640x480_MotionMix)->Unit(benchmark::kMillisecond);
