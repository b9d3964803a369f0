// End to end through SDL's audio thread: a sound of the kit's sound file
// is played; the "disk" audio driver writes what the mixer produced to a
// file (unsigned 8-bit stereo at the output rate), and sox measures it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/sounddata.h"
#include "platform/digi.h"
#include "support/args.h"
#include "support/cfile.h"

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
// unsigned 8-bit file (stereo unless told), after the given effects.
std::map<std::string, double> sox_stat(const std::string& file, int rate,
                                       const std::string& effects, int channels = 2) {
  std::string out = run("sox -t raw -r " + std::to_string(rate) + " -e unsigned-integer -b 8 -c " +
                        std::to_string(channels) + " '" + file + "' -n " + effects + " stat 2>&1");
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

// The kit's sounds at the output rate, loaded through the game's loader.
class DiskAudio : public ::testing::TestWithParam<int> {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/kvx-disk-audio-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    char program[] = "kvx";
    char* argv[] = {program, nullptr};
    args_init(1, argv);
    cfile_set_hog_dir(KVX_DATA_DIR);
    piggy_tables_init();
    Piggy_ham_version = 3;
    Sound_sample_rate = GetParam();
    ASSERT_EQ(piggy_read_sound_file(), 1);
    piggy_load_sound_data();
  }
  void TearDown() override {
    piggy_shutdown();
    run("rm -rf '" + dir + "'");
  }
  static int sound_named(const char* name) {
    for (int i = 0; i < Piggy_sound_count; i++)
      if (std::strcmp(Piggy_sound_names[i], name) == 0) return i;
    return -1;
  }
};

bool wait_until_stopped(int channel) {
  for (int i = 0; i < 5000; i++) {
    if (!sound_channel_is_playing(channel)) return true;
    SDL_Delay(1);
  }
  return false;
}

// The count-down beep (a decaying 1000 Hz tone) played centred at full
// gain, hard left, and centred at half gain.
TEST_P(DiskAudio, KitSoundCentredPannedAndQuieter) {
  const int rate = GetParam();
  const int index = sound_named("countd");
  ASSERT_GE(index, 0);
  const int frames = Piggy_sounds[index].length;
  ASSERT_NEAR(frames, rate * 0.12, 1);
  const std::vector<uint8_t> sample(Piggy_sounds[index].data, Piggy_sounds[index].data + frames);
  const std::string sample_file = dir + "/sample.raw";
  {
    std::ofstream f(sample_file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(sample.data()), frames);
  }

  const std::string output = dir + "/out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  Digital_volume = SOUND_DIGITAL_VOLUME_MAX;
  ASSERT_EQ(sound_init(), 0) << SDL_GetError();
  // Volume 2.0 times the digital volume 0.5: the samples pass unchanged.
  const fix volumes[] = {0x20000, 0x20000, 0x10000};
  const fix pans[] = {SOUND_PAN_CENTRE, SOUND_PAN_LEFT, SOUND_PAN_CENTRE};
  for (int k = 0; k < 3; k++) {
    int ch = sound_channel_start(index, volumes[k], pans[k], 0);
    ASSERT_GE(ch, 0);
    ASSERT_TRUE(wait_until_stopped(ch));
  }
  sound_close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  // A channel starts at the start of an output buffer: find the sounds.
  std::vector<uint8_t> out = read_file(output);
  ASSERT_EQ(out.size() % (2 * SOUND_BUFFER_FRAMES), 0u);
  const int total = static_cast<int>(out.size() / 2);
  auto first_sound_frame = [&](int from) {
    for (int i = from; i < total; i++)
      if (out[2 * i] != 128 || out[2 * i + 1] != 128) return i;
    return total;
  };
  int starts[3];
  int from = 0;
  for (int& start : starts) {
    start = first_sound_frame(from) / SOUND_BUFFER_FRAMES * SOUND_BUFFER_FRAMES;
    from = start + frames;
  }
  ASSERT_LE(starts[2] + frames, total);
  for (int i = 0; i < frames; i++) {
    ASSERT_EQ(out[2 * (starts[0] + i)], sample[i]) << i;
    ASSERT_EQ(out[2 * (starts[0] + i) + 1], sample[i]) << i;
    ASSERT_EQ(out[2 * (starts[1] + i)], sample[i]) << i;
    ASSERT_EQ(out[2 * (starts[1] + i) + 1], 128) << i;
  }
  for (int i = starts[0] + frames; i < starts[1]; i++) ASSERT_EQ(out[2 * i], 128) << i;

  // sox: length, level, pitch and balance.
  auto reference = sox_stat(sample_file, rate, "", 1);
  auto trim = [&](int start, int side) {
    return "trim " + std::to_string(start) + "s " + std::to_string(frames) + "s remix " +
           std::to_string(side);
  };
  auto whole = sox_stat(output, rate, "silence 1 1 0.5% reverse silence 1 1 0.5% reverse");
  double heard = whole["Length (seconds)"];
  EXPECT_NEAR(heard, static_cast<double>(starts[2] + frames - starts[0]) / rate, 0.01);
  const double rms = reference["RMS amplitude"];
  ASSERT_GT(rms, 0.1) << "the kit sound is audible";
  for (int side = 1; side <= 2; side++) {
    SCOPED_TRACE(side);
    auto c = sox_stat(output, rate, trim(starts[0], side));
    EXPECT_NEAR(c["Length (seconds)"], static_cast<double>(frames) / rate, 1e-4);
    EXPECT_NEAR(c["RMS amplitude"], rms, 0.005);
    EXPECT_NEAR(c["Rough frequency"], 1000, 40);
    auto q = sox_stat(output, rate, trim(starts[2], side));
    EXPECT_NEAR(q["RMS amplitude"], rms / 2, 0.01) << "half gain";
  }
  auto l = sox_stat(output, rate, trim(starts[1], 1));
  auto r = sox_stat(output, rate, trim(starts[1], 2));
  EXPECT_NEAR(l["RMS amplitude"], rms, 0.005);
  EXPECT_NEAR(l["Rough frequency"], 1000, 40);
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
