// Sound files: sounds made with sox and packed by the kit load byte for
// byte; bad files, low-memory mode and a file gone at load time.
#include "main/assets/sounddata.h"

#include <cstring>

#include "asset_fixture.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "platform/digi.h"

using fixture::Bytes;
using fixture::DataDir;

namespace {

// Lays out a 12-byte header (tag, version, count), one record per sound, then all samples back to
// back. A negative count writes the true number of sounds; any other goes in unchecked, so the
// header can disagree with the records. bad_length_at picks the sound whose stored length becomes
// -5.
std::vector<uint8_t> sound_file(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& sounds, int count = -1,
    int bad_length_at = -1) {
  Bytes head, data;
  head.str("KSND", 4).i32(1).i32(count >= 0 ? count : static_cast<int>(sounds.size()));
  int i = 0;
  for (const auto& [name, samples] : sounds) {
    int len = i == bad_length_at ? -5 : static_cast<int>(samples.size());
    // The offset is the size of data before this sound's samples are added, so it counts from the
    // start of the sample block: sounds of 3 and 2 bytes get offsets 0 and 3.
    head.str(name.c_str(), 8).i32(len).i32(len).i32(static_cast<int>(data.size()));
    data.b.insert(data.b.end(), samples.begin(), samples.end());
    i++;
  }
  head.append(data);
  return head.b;
}

class SoundData : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::set_args({});
    piggy_tables_init();
    Piggy_ham_version = 3;
    Sound_sample_rate = 11025;
    Piggy_low_memory = 0;
    // These maps are globals that outlive a test. An entry left over from an earlier one could
    // name a sound the next small file doesn't hold, which is fatal.
    std::memset(Sound_map, SOUND_MAP_NONE, sizeof Sound_map);
    std::memset(Alt_sound_map, SOUND_MAP_NONE, sizeof Alt_sound_map);
  }
  void TearDown() override {
    Piggy_low_memory = 0;
    piggy_shutdown();
  }
  DataDir dir;
};

TEST_F(SoundData, SoxSoundsPackedByTheKitLoadByteForByte) {
  const std::string tone = dir.path() + "/tone.raw", noise = dir.path() + "/noise.raw";
  // Raw unsigned 8-bit mono output has no header, so the file's bytes are the samples themselves
  // and can be compared directly.
  ASSERT_EQ(std::system(("sox -n -r 11025 -b 8 -e unsigned-integer -c 1 -t raw " + tone +
                         " synth 0.25 sine 440 2>/dev/null")
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("sox -n -r 11025 -b 8 -e unsigned-integer -c 1 -t raw " + noise +
                         " synth 0.1 whitenoise vol 0.5 2>/dev/null")
                            .c_str()),
            0);
  std::string kit = std::string(KVX_BINARY_DIR) + "/tools/kvx-datakit";
  ASSERT_EQ(std::system((kit + " --pack-sounds " + dir.path() + "/karvane2.s11 tone=" + tone +
                         " noise=" + noise)
                            .c_str()),
            0);
  ASSERT_EQ(piggy_read_sound_file(), 1);
  ASSERT_EQ(Piggy_sound_count, 2);
  EXPECT_STREQ(Piggy_sound_names[0], "tone");
  // Reading the sound file sets the count, names and lengths; the samples are fetched only here,
  // so the order of the two calls matters.
  piggy_load_sound_data();
  for (int i = 0; i < 2; i++) {
    std::vector<uint8_t> want = fixture::read_file(i == 0 ? tone : noise);
    // Lengths must match before the next line copies want.size() bytes, or a short sound would be
    // read past its end.
    ASSERT_EQ(Piggy_sounds[i].length, static_cast<int>(want.size()));
    EXPECT_EQ(std::vector<uint8_t>(Piggy_sounds[i].data, Piggy_sounds[i].data + want.size()), want);
  }
  EXPECT_EQ(Piggy_sounds[0].length, 2756);  // a quarter second at 11025 Hz
}

// The two files differ only in length, 2 against 4, which shows which one was read.
TEST_F(SoundData, TwentyTwoKilohertzReadsTheOtherFile) {
  dir.write("karvane2.s11", sound_file({{"a", {1, 2}}}));
  dir.write("karvane2.s22", sound_file({{"a", {1, 2, 3, 4}}}));
  Sound_sample_rate = 22050;
  ASSERT_EQ(piggy_read_sound_file(), 1);
  EXPECT_EQ(Piggy_sounds[0].length, 4);
}

TEST_F(SoundData, MissingOrForeignFilesAreNotSoundFiles) {
  EXPECT_EQ(piggy_read_sound_file(), 0);
  std::vector<uint8_t> f = sound_file({{"a", {1}}});
  f[0] = 'X';
  dir.write("karvane2.s11", f);
  EXPECT_EQ(piggy_read_sound_file(), 0);
  f = sound_file({{"a", {1}}});
  // Byte 4 is the low byte of the version, just after the four-byte tag.
  f[4] = 2;  // version 2
  dir.write("karvane2.s11", f);
  EXPECT_EQ(piggy_read_sound_file(), 0);
  EXPECT_EQ(Piggy_sound_count, 0);
}

TEST_F(SoundData, LowMemoryLoadsOnlyReachableSounds) {
  dir.write("karvane2.s11", sound_file({{"a", {1, 1}}, {"b", {2, 2}}, {"c", {3, 3}}}));
  Sound_map[10] = 0;
  Sound_map[11] = 1;
  Sound_map[12] = 2;
  // Sound 40 goes to 12 and so to file sound 2; 41 goes to 10 and so to 0. No alternate leads to
  // 11, so file sound 1 stays unloaded although Sound_map names it.
  Alt_sound_map[40] = 12;  // game sound 40 plays as 12 in low-memory mode
  Alt_sound_map[41] = 10;
  Piggy_low_memory = 1;
  ASSERT_EQ(piggy_read_sound_file(), 1);
  piggy_load_sound_data();
  EXPECT_EQ(Piggy_sounds[0].data[0], 1);
  EXPECT_EQ(Piggy_sounds[1].data, SOUND_NO_DATA);
  EXPECT_EQ(Piggy_sounds[2].data[1], 3);
  EXPECT_EQ(piggy_sound_is_used(1), 0);
  EXPECT_EQ(piggy_sound_is_used(2), 1);
}

TEST_F(SoundData, AFileGoneAtLoadTimeLeavesNoLengthWithoutData) {
  dir.write("karvane2.s11", sound_file({{"a", {1, 1}}, {"b", {2, 2, 2}}}));
  ASSERT_EQ(piggy_read_sound_file(), 1);
  std::filesystem::remove(dir.path() + "/karvane2.s11");
  piggy_load_sound_data();
  for (int i = 0; i < 2; i++) {
    // The lengths read earlier must be cleared too, or a player would read that many bytes through
    // a null pointer.
    EXPECT_EQ(Piggy_sounds[i].length, 0);
    EXPECT_EQ(Piggy_sounds[i].data, nullptr);
  }
}

TEST_F(SoundData, BadSoundFilesAreFatal) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> many;
  for (int i = 0; i < 255; i++) many.push_back({kvx_test::numbered("s", i), {1}});
  std::vector<uint8_t> past = sound_file({{"a", {1, 2, 3}}});
  // The record still claims 3 samples but only 2 remain.
  past.resize(past.size() - 1);
  const std::pair<std::vector<uint8_t>, const char*> cases[] = {
      {sound_file(many), "holds 255 sounds; at most 254 fit"},
      {sound_file({{"a", {1}}, {"b", {2}}}, -1, 1),
       "Sound 1 of <karvane2.s11> lies outside the file"},
      {past, "Sound 0 of <karvane2.s11> lies outside the file"},
      {sound_file({{"a", {1}}}, 3), "Sound file <karvane2.s11> is cut short"},
  };
  for (const auto& [file, message] : cases) {
    dir.write("karvane2.s11", file);
    // The death test runs in a child process, so the fatal exit doesn't end the test run. Reaching
    // exit(0) means the file was accepted, and fails the check.
    EXPECT_EXIT(
        {
          fixture::fatal_to_stderr();
          piggy_read_sound_file();
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), message);
  }
  dir.write("karvane2.s11", sound_file({{"a", {1}}, {"b", {2}}}));
  // Two sounds have indexes 0 and 1, so 2 is the first value out of range.
  Sound_map[3] = 2;
  EXPECT_EXIT(
      {
        fixture::fatal_to_stderr();
        piggy_read_sound_file();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Sound_map 3 names sound 2; only 2 are loaded");
}

}  // namespace
