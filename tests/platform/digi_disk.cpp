// End to end through SDL's audio thread: the "disk" audio driver writes
// what the mixer produced to a file (unsigned 8-bit stereo at the output
// rate); sox measures it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "main/sounddata.h"
#include "platform/digi.h"

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// sox's "stat" figures ("RMS amplitude", "Rough frequency", ...) of a raw
// unsigned 8-bit stereo file, after the given effects.
std::map<std::string, double> sox_stat(const std::string& file, int rate,
                                       const std::string& effects) {
  std::string out = run("sox -t raw -r " + std::to_string(rate) +
                        " -e unsigned-integer -b 8 -c 2 '" + file + "' -n " + effects +
                        " stat 2>&1");
  std::map<std::string, double> stats;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key;
    bool space = false;
    for (char c : line.substr(0, colon)) {
      if (c == ' ') {
        space = !key.empty();
      } else {
        if (space) key += ' ';
        key += c;
        space = false;
      }
    }
    stats[key] = std::atof(line.c_str() + colon + 1);
  }
  return stats;
}

class DiskAudio : public ::testing::TestWithParam<int> {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/kvx-disk-audio-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    for (game_sound& s : Piggy_sounds) s = game_sound{};
    run("rm -rf '" + dir + "'");
  }
};

bool wait_until_stopped(int channel) {
  for (int i = 0; i < 5000; i++) {
    if (!sound_channel_is_playing(channel)) return true;
    SDL_Delay(1);
  }
  return false;
}

TEST_P(DiskAudio, ToneCentredAndHardPanned) {
  const int rate = GetParam();
  const double seconds = 0.25;
  const int frames = static_cast<int>(rate * seconds);
  // The sound: a 441 Hz tone at 0.8 of full scale, made by sox.
  const std::string tone = dir + "/tone.raw";
  run("sox -n -r " + std::to_string(rate) + " -e unsigned-integer -b 8 -c 1 -t raw '" + tone +
      "' synth " + std::to_string(seconds) + " sine 441 vol 0.8 2>&1");
  std::vector<uint8_t> sample = read_file(tone);
  ASSERT_EQ(static_cast<int>(sample.size()), frames);
  Piggy_sounds[1].data = sample.data();
  Piggy_sounds[1].length = frames;
  Sound_map[0] = 1;

  const std::string output = dir + "/out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  Sound_sample_rate = rate;
  Digital_volume = SOUND_DIGITAL_VOLUME_MAX;
  ASSERT_EQ(sound_init(), 0) << SDL_GetError();
  // Volume 2.0 times the digital volume 0.5: the samples pass unchanged.
  int centred = sound_play(0, 0x20000);
  ASSERT_GE(centred, 0);
  ASSERT_TRUE(wait_until_stopped(centred));
  int left = sound_channel_start(1, 0x20000, SOUND_PAN_LEFT, 0);
  ASSERT_GE(left, 0);
  ASSERT_TRUE(wait_until_stopped(left));
  sound_close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  // A channel starts at the start of an output buffer: find the two sounds.
  std::vector<uint8_t> out = read_file(output);
  ASSERT_EQ(out.size() % (2 * SOUND_BUFFER_FRAMES), 0u);
  const int total = static_cast<int>(out.size() / 2);
  auto first_sound_frame = [&](int from) {
    for (int i = from; i < total; i++)
      if (out[2 * i] != 128 || out[2 * i + 1] != 128) return i;
    return total;
  };
  int start1 = first_sound_frame(0) / SOUND_BUFFER_FRAMES * SOUND_BUFFER_FRAMES;
  int start2 = first_sound_frame(start1 + frames) / SOUND_BUFFER_FRAMES * SOUND_BUFFER_FRAMES;
  ASSERT_LE(start2 + frames, total);
  for (int i = 0; i < frames; i++) {
    ASSERT_EQ(out[2 * (start1 + i)], sample[i]) << i;
    ASSERT_EQ(out[2 * (start1 + i) + 1], sample[i]) << i;
    ASSERT_EQ(out[2 * (start2 + i)], sample[i]) << i;
    ASSERT_EQ(out[2 * (start2 + i) + 1], 128) << i;
  }
  for (int i = start1 + frames; i < start2; i++) ASSERT_EQ(out[2 * i], 128) << i;

  // sox: length of the non-silent part, level, pitch and balance.
  auto trim = [&](int start) {
    return "trim " + std::to_string(start) + "s " + std::to_string(frames) + "s";
  };
  auto whole = sox_stat(output, rate, "silence 1 1 0.5% reverse silence 1 1 0.5% reverse");
  double heard = whole["Length (seconds)"];
  // Silence between the two sounds is kept: both sounds and the gap.
  double expected = static_cast<double>(start2 + frames - start1) / rate;
  EXPECT_NEAR(heard, expected, 4.0 / rate);

  for (int side = 1; side <= 2; side++) {
    auto c = sox_stat(output, rate, trim(start1) + " remix " + std::to_string(side));
    EXPECT_NEAR(c["RMS amplitude"], 0.8 / std::sqrt(2.0), 0.02) << "centred, side " << side;
    EXPECT_NEAR(c["Rough frequency"], 441, 15) << "centred, side " << side;
  }
  auto l = sox_stat(output, rate, trim(start2) + " remix 1");
  auto r = sox_stat(output, rate, trim(start2) + " remix 2");
  EXPECT_NEAR(l["RMS amplitude"], 0.8 / std::sqrt(2.0), 0.02);
  EXPECT_NEAR(l["Rough frequency"], 441, 15);
  ASSERT_EQ(r.count("Maximum amplitude"), 1u) << "sox gave no figures";
  EXPECT_LT(r["Maximum amplitude"], 0.01) << "hard left: the right side is silent";
}

INSTANTIATE_TEST_SUITE_P(Rates, DiskAudio, ::testing::Values(11025, 22050));

TEST(SoundInit, ReopensAfterClose) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (int round = 0; round < 3; round++) {
    ASSERT_EQ(sound_init(), 0) << SDL_GetError();
    EXPECT_EQ(Sound_initialised, 1);
    sound_close();
    EXPECT_EQ(Sound_initialised, 0);
  }
  sound_close();  // twice: nothing
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A device that does not open (no driver of that name, a disk file that
// cannot be written) leaves sound off, and the program goes on.
TEST(SoundInit, DeviceThatDoesNotOpenLeavesSoundOff) {
  const char* drivers[] = {"no-such-driver", "disk"};
  setenv("SDL_DISKAUDIOFILE", "/nonexistent-kvx-folder/out.raw", 1);
  for (const char* driver : drivers) {
    SCOPED_TRACE(driver);
    setenv("SDL_AUDIODRIVER", driver, 1);
    EXPECT_EQ(sound_init(), 1);
    EXPECT_EQ(Sound_initialised, 0);
    EXPECT_EQ(sound_play(0, 0x10000), -1);
    sound_close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
