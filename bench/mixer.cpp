// The mixer callback with all 32 channels playing. "realtime_percent" is
// the time the callback takes as a percentage of the time its buffer lasts
// at 22050 Hz.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "main/assets/sounddata.h"
#include "platform/digi.h"
#include "support/fix.h"

namespace {

void BM_MixAllChannels(benchmark::State& state) {
  const int rate = 22050;
  std::vector<std::vector<uint8_t>> samples(SOUND_MAX_CHANNELS);
  uint32_t seed = 1;
  for (int i = 0; i < SOUND_MAX_CHANNELS; i++) {
    samples[i].resize(rate / 2 + 97 * i);  // loop points fall at different places
    for (uint8_t& b : samples[i]) {
      seed = seed * 1103515245u + 12345u;
      b = static_cast<uint8_t>(seed >> 24);
    }
    Piggy_sounds[i].data = samples[i].data();
    Piggy_sounds[i].length = static_cast<int32_t>(samples[i].size());
  }
  Sound_initialised = 1;
  for (int i = 0; i < SOUND_MAX_CHANNELS; i++)
    sound_channel_fill(i, i, 0x4000 + 0x400 * i, 0x800 * i, 1);
  std::vector<uint8_t> buffer(2 * SOUND_BUFFER_FRAMES);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    sound_mix_callback(nullptr, buffer.data(), static_cast<int>(buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  const double buffer_seconds = static_cast<double>(SOUND_BUFFER_FRAMES) / rate;
  state.counters["realtime_percent"] =
      100.0 * spent.count() / (static_cast<double>(state.iterations()) * buffer_seconds);
  sound_stop_all_channels();
  Sound_initialised = 0;
}
BENCHMARK(BM_MixAllChannels);

}  // namespace
