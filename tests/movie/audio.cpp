// Movie audio: the DPCM table and decompressor, the audio segments and the
// ring that the audio callback drains (driven here by hand while the device
// stays paused).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "movie/mveaudio.h"
#include "movie/mvelib.h"
#include "movie/mveplay.h"
#include "mve_test_util.h"

using namespace mvetest;

namespace {

Bytes compressed(int left, int right, const Bytes& codes, int announced = -1) {
  Bytes b = words({0, 1, announced < 0 ? int(codes.size() * 2) : announced, left, right});
  b.insert(b.end(), codes.begin(), codes.end());
  return b;
}

std::vector<int16_t> decode(const Bytes& payload) {
  Bytes out(size_t(mve_audio_decompressed_size(payload.data(), int(payload.size()))));
  int n = mve_audio_decompress(out.data(), int(out.size()), payload.data(), int(payload.size()));
  std::vector<int16_t> s;
  for (int i = 0; i + 1 < n; i += 2) s.push_back(int16_t(out[size_t(i)] | out[size_t(i) + 1] << 8));
  return s;
}

TEST(MovieAudio, DeltaTable) {
  for (int i = 0; i <= 43; i++) EXPECT_EQ(mve_audio_delta(uint8_t(i)), i);
  struct {
    int code, value;
  } known[] = {{67, 348},     {85, 1673}, {95, 4008}, {113, 19298}, {119, 32589}, {120, -29973},
               {122, -23186}, {127, -1},  {128, 1},   {129, 1},     {255, -1},    {0, 0}};
  for (auto k : known) EXPECT_EQ(mve_audio_delta(uint8_t(k.code)), k.value) << k.code;
  for (int i = 1; i <= 127; i++)
    EXPECT_EQ(mve_audio_delta(uint8_t(256 - i)), int16_t(-mve_audio_delta(uint8_t(i))));
}

TEST(MovieAudio, Decompress) {
  // Length 8: the two start values and four decoded samples.
  EXPECT_EQ(decode(compressed(100, -100, {1, 2, 128, 255})),
            (std::vector<int16_t>{100, -100, 101, -98, 102, -99}));
  // Sums wrap around.
  EXPECT_EQ(decode(compressed(0x7fff, 0, {1, 0}))[2], -32768);
  // No more codes than the payload holds, whatever the length says.
  EXPECT_EQ(decode(compressed(1, 2, {3, 4, 5}, 400)).size(), 5u);
  EXPECT_EQ(mve_audio_decompressed_size(compressed(1, 2, {}).data(), 9), 0);
}

class AudioSegments : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    use_test_callbacks();
    Live_blocks = 0;
    mve_sound_enable(1);
  }
  void TearDown() override {
    mve_audio_teardown();
    EXPECT_EQ(Live_blocks.load(), 0);
    mve_sound_enable(1);
  }
  static void init(int version, int flags, int rate = 22050) {
    Bytes p = words({0, flags, rate, 0, 0});
    mve_audio_handle_init(MVE_OP_INIT_AUDIO, uint8_t(version), p.data(), int(p.size()), nullptr);
  }
  static void data(int opcode, Bytes p) {
    mve_audio_handle_data(uint8_t(opcode), 0, p.data(), int(p.size()), nullptr);
  }
};

TEST_F(AudioSegments, QueueAndDrain) {
  init(1, 7);
  ASSERT_EQ(Mve_audio_opened, 1);
  EXPECT_EQ(Mve_audio_compressed, 1);
  // Start before any data leaves the device paused.
  mve_audio_handle_start(MVE_OP_START_AUDIO, 0, nullptr, 0, nullptr);
  EXPECT_EQ(Mve_audio_started, 0);
  data(MVE_OP_AUDIO_DATA, compressed(10, 20, {1, 1, 1, 1}));  // 12 bytes
  Bytes other = compressed(1, 1, {1, 1});
  other[2] = 2;  // stream 1 only: not played
  data(MVE_OP_AUDIO_DATA, other);
  data(MVE_OP_AUDIO_SILENCE, words({0, 1, 8}));
  EXPECT_EQ(mve_audio_pending(), 2);
  // The callback copies across buffers and pads what is missing with silence.
  Bytes out(30, 0xaa);
  mve_audio_callback(nullptr, out.data(), 14);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[4], 11);
  EXPECT_EQ(out[8], 12);
  EXPECT_EQ(out[12], 0);
  EXPECT_EQ(mve_audio_pending(), 1);
  mve_audio_callback(nullptr, out.data(), 30);
  EXPECT_EQ(out, Bytes(30, 0));
  EXPECT_EQ(mve_audio_pending(), 0);
}

TEST_F(AudioSegments, FullRingDropsTheNewBuffer) {
  init(1, 7);
  ASSERT_EQ(Mve_audio_opened, 1);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 70; i++) data(MVE_OP_AUDIO_DATA, compressed(i, i, {1, 1}));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("d'oh!  buffer ring overrun (0)\n"), std::string::npos);
  EXPECT_EQ(mve_audio_pending(), 63);
  EXPECT_EQ(Live_blocks.load(), 64);  // 63 buffers and the output format record
  Bytes out(8);
  mve_audio_callback(nullptr, out.data(), 8);
  EXPECT_EQ(out[0], 0);  // the first buffer is still the first one played
}

TEST_F(AudioSegments, EightBitSilenceAndPlainSamples) {
  init(0, 4);  // version 0: the compressed flag is not honoured; mono 8-bit
  ASSERT_EQ(Mve_audio_opened, 1);
  EXPECT_EQ(Mve_audio_compressed, 0);
  data(MVE_OP_AUDIO_SILENCE, words({0, 1, 4}));
  Bytes plain = words({0, 1, 100});  // says 100 bytes, holds 3
  plain.insert(plain.end(), {7, 8, 9});
  data(MVE_OP_AUDIO_DATA, plain);
  Bytes out(10, 0);
  mve_audio_callback(nullptr, out.data(), 10);
  EXPECT_EQ(out, (Bytes{0x80, 0x80, 0x80, 0x80, 7, 8, 9, 0x80, 0x80, 0x80}));
}

TEST_F(AudioSegments, SoundOffIgnoresAudio) {
  mve_sound_enable(-1);
  init(1, 7);
  EXPECT_EQ(Mve_audio_opened, 0);
  data(MVE_OP_AUDIO_DATA, compressed(1, 1, {1, 1}));
  EXPECT_EQ(mve_audio_pending(), 0);
}

TEST_F(AudioSegments, RatesOfAFewHertzAreRefused) {
  // One 4096-sample buffer at 7 Hz would last ten minutes.
  init(1, 7, 7);
  EXPECT_EQ(Mve_audio_opened, 0);
  mve_audio_teardown();
  init(1, 7, 4000);
  EXPECT_EQ(Mve_audio_opened, 1);
}

TEST_F(AudioSegments, ShortSetUpIsIgnored) {
  Bytes p = words({0, 7, 0, 0, 0});
  mve_audio_handle_init(MVE_OP_INIT_AUDIO, 1, p.data(), 4, nullptr);  // no sample rate
  EXPECT_EQ(Mve_audio_opened, 0);
  init(1, 7);  // a whole set-up after it still opens the device
  EXPECT_EQ(Mve_audio_opened, 1);
}

TEST_F(AudioSegments, OutputFormatRecordNotAllocatedLeavesAudioClosed) {
  Allocations_left = 0;
  init(1, 7);
  Allocations_left = -1;
  EXPECT_EQ(Mve_audio_opened, 0);
}

}  // namespace
