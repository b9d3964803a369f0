// The mixer callback and the channel operations on fixture channels, with
// no audio device: the tests mark sound as initialised themselves.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "main/assets/sounddata.h"
#include "main/menus/demo.h"
#include "platform/digi.h"

namespace {

// Calls the mixer callback directly on the test's own thread and checks the unsigned 8-bit stereo
// bytes it writes, so no result depends on timing. Sample bytes reach the mixer through the global
// Piggy_sounds table, a start function claims an entry of Sound_channels, and one call of mix()
// moves the playing channels on by one buffer. The fixture resets the shared globals before each
// test and stops the channels after it. Besides the mixing arithmetic, the tests cover how sound
// numbers map to samples, which channel is claimed or cut, and what the demo recording is told.
constexpr int FRAMES = SOUND_BUFFER_FRAMES;

// Sound fixtures: index -> sample bytes.
struct sound_fixture {
  // Owns the bytes that Piggy_sounds points to. Growing the outer vector moves the inner ones,
  // which keep their heap buffers, so pointers handed out earlier stay valid.
  std::vector<std::vector<uint8_t>> samples;

  // Adding at an index already in use frees the earlier bytes, so no channel may still be playing
  // them.
  void add(int index, std::vector<uint8_t> data) {
    if (static_cast<int>(samples.size()) <= index) samples.resize(index + 1);
    samples[index] = std::move(data);
    Piggy_sounds[index].data = samples[index].data();
    Piggy_sounds[index].length = static_cast<int32_t>(samples[index].size());
  }
};

class Mixer : public ::testing::Test {
 protected:
  // Destroyed only after TearDown has run, so the channels are stopped and the table is cleared
  // while the bytes still exist.
  sound_fixture sounds;

  void SetUp() override {
    for (game_sound& s : Piggy_sounds) s = game_sound{};
    for (int g = 0; g < MAX_GAME_SOUNDS; g++) {
      // Sound number and table index are the same here, which lets the tests pass one number to
      // both kinds of start function.
      Sound_map[g] = static_cast<uint8_t>(g < MAX_SOUND_FILES ? g : SOUND_MAP_NONE);
      Alt_sound_map[g] = SOUND_MAP_NONE;
    }
    Sound_use_alt_table = 0;
    // Halves what is started at volume 1.0: the loudest negative sample, -128, becomes -64 and
    // lands on byte 64.
    Digital_volume = SOUND_DIGITAL_VOLUME_MAX;
    Sound_max_channels = SOUND_RING_MAX;
    Sound_initialised = 1;
    Demo_state = DEMO_STATE_NONE;
    sound_stop_all_channels();
  }
  void TearDown() override {
    sound_stop_all_channels();
    Sound_initialised = 0;
    for (game_sound& s : Piggy_sounds) s = game_sound{};
  }

  std::vector<uint8_t> mix(int frames = FRAMES) {
    // The fill value differs from silence (128), so a buffer the callback did not touch can be
    // told from one it silenced. A frame takes two bytes, left then right.
    std::vector<uint8_t> out(2 * frames, 0xAA);
    sound_mix_callback(nullptr, out.data(), static_cast<int>(out.size()));
    return out;
  }
};

std::vector<uint8_t> constant(int length, uint8_t value) {
  return std::vector<uint8_t>(length, value);
}

// The volume and pan are 16.16 fixed point, 0x10000 being 1.0; left and right are the expected
// output bytes, with 128 as silence.
struct gain_case {
  const char* what;
  uint8_t sample;
  fix volume;
  fix pan;
  int left, right;
};

// One channel of a constant sample over a whole buffer.
TEST_F(Mixer, VolumeAndPanTable) {
  // Expected byte = 128 + (sample - 128) * volume * 0.5 * side gain, clipped to 0..255. Sample 255
  // gives 127 * 0.5 = 63.5, cut to 63, hence 191. At the centre both sides have gain 1.0; pan
  // 0xC000 halves the left one, so -64 becomes -32 and gives 96.
  const gain_case cases[] = {
      {"centre, full volume halves a full swing", 0, 0x10000, 0x8000, 64, 64},
      {"centre, positive swing", 255, 0x10000, 0x8000, 191, 191},
      {"pan 0 leaves the right side silent", 0, 0x10000, 0, 64, 128},
      {"pan 1.0 leaves the left side silent", 0, 0x10000, 0x10000, 128, 64},
      {"pan 0xC000 gives the left half the volume", 0, 0x10000, 0xC000, 96, 64},
      {"pan 0x4000 gives the right half the volume", 0, 0x10000, 0x4000, 64, 96},
      {"half volume", 0, 0x8000, 0x8000, 96, 96},
      {"volume 3.0 saturates below", 0, 0x30000, 0x8000, 0, 0},
      {"volume 3.0 saturates above", 255, 0x30000, 0x8000, 255, 255},
      {"the largest volume saturates without overflow", 0, 0x7fffffff, 0x8000, 0, 0},
      {"the largest volume, hard right", 255, 0x7fffffff, 0x10000, 128, 255},
      {"pans outside 0..1.0 are clamped", 0, 0x10000, -0x40000, 64, 128},
      {"pans outside 0..1.0 are clamped (right)", 0, 0x10000, 0x7fffffff, 128, 64},
      {"negative volume is silence", 0, -0x10000, 0x8000, 128, 128},
  };
  for (const gain_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Longer than one buffer, so the sound cannot end among the frames checked.
    sounds.add(1, constant(FRAMES * 2, c.sample));
    ASSERT_GE(sound_channel_start(1, c.volume, c.pan, 0), 0);
    std::vector<uint8_t> out = mix();
    for (int i = 0; i < FRAMES; i++) {
      ASSERT_EQ(out[2 * i], c.left) << "frame " << i;
      ASSERT_EQ(out[2 * i + 1], c.right) << "frame " << i;
    }
    // The next case replaces sample 1 and expects its channel alone in the mix.
    sound_stop_all_channels();
  }
}

// Each channel's addition saturates on its own, in channel order: two loud
// channels never wrap around, and a later channel works from the clipped
// byte.
TEST_F(Mixer, SaturationPerChannel) {
  // At volume 3.0 the gain is 1.5, so each of the first two sounds adds 127 * 1.5 = 190 after
  // truncation. One alone already passes 255.
  sounds.add(1, constant(FRAMES, 255));
  sounds.add(2, constant(FRAMES, 255));
  sounds.add(3, constant(FRAMES, 0));
  int a = sound_channel_start(1, 0x30000, 0x8000, 0);
  int b = sound_channel_start(2, 0x30000, 0x8000, 0);
  ASSERT_LT(a, b);
  std::vector<uint8_t> out = mix();
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 255);
  sound_stop_all_channels();

  // 128 + 190 clips to 255; then -64 gives 191 (not 128 + 190 - 64 = 254).
  a = sound_channel_start(1, 0x30000, 0x8000, 0);
  b = sound_channel_start(3, 0x10000, 0x8000, 0);
  // The expected 191 needs the loud channel mixed first. The other way round, 128 - 64 + 190 = 254
  // would not clip at all.
  ASSERT_LT(a, b);
  out = mix();
  EXPECT_EQ(out[0], 191);
  EXPECT_EQ(out[1], 191);
}

// A sound that runs out leaves the rest of the buffer silent, and its channel gives itself up
// without a call to stop it.
TEST_F(Mixer, OneShotEndsInsideTheBuffer) {
  sounds.add(1, constant(100, 0));
  int ch = sound_channel_start(1, 0x10000, 0x8000, 0);
  ASSERT_GE(ch, 0);
  std::vector<uint8_t> out = mix();
  for (int i = 0; i < 100; i++) ASSERT_EQ(out[2 * i], 64);
  for (int i = 100; i < FRAMES; i++) {
    ASSERT_EQ(out[2 * i], 128) << i;
    ASSERT_EQ(out[2 * i + 1], 128) << i;
  }
  EXPECT_FALSE(Sound_channels[ch].playing);
  // The position stays at the sample's length and is not reset when the sound ends.
  EXPECT_EQ(Sound_channels[ch].position, 100);
  // The channel is free for the next start.
  EXPECT_EQ(sound_find_free_channel(), ch);
  EXPECT_EQ(sound_channel_start(1, 0x10000, 0x8000, 0), ch);
}

TEST_F(Mixer, OneShotAcrossBuffersAndExactEnd) {
  std::vector<uint8_t> ramp(FRAMES + FRAMES / 2);
  // Neighbouring bytes differ, so a repeated or skipped frame where the two buffers meet would
  // show.
  for (size_t i = 0; i < ramp.size(); i++) ramp[i] = static_cast<uint8_t>(i * 7);
  sounds.add(1, ramp);
  int ch = sound_channel_start(1, 0x20000, 0x8000, 0);  // gain 1.0: bytes copied
  std::vector<uint8_t> first = mix();
  std::vector<uint8_t> second = mix();
  for (int i = 0; i < FRAMES; i++) ASSERT_EQ(first[2 * i], ramp[i]);
  for (int i = 0; i < FRAMES / 2; i++) ASSERT_EQ(second[2 * i + 1], ramp[FRAMES + i]);
  for (int i = FRAMES / 2; i < FRAMES; i++) ASSERT_EQ(second[2 * i], 128);
  EXPECT_FALSE(Sound_channels[ch].playing);

  // A sample exactly one buffer long is still playing after it and stops
  // at the start of the next buffer.
  sounds.add(2, constant(FRAMES, 0));
  ch = sound_channel_start(2, 0x10000, 0x8000, 0);
  mix();
  // The end is noticed only when the mixer next looks for a sample, so the playing flag lags one
  // buffer behind.
  EXPECT_TRUE(Sound_channels[ch].playing);
  std::vector<uint8_t> after = mix();
  EXPECT_FALSE(Sound_channels[ch].playing);
  EXPECT_EQ(after[0], 128);
}

TEST_F(Mixer, LoopWrapsWithinTheBuffer) {
  std::vector<uint8_t> ramp(100);
  // Runs from 28 to 226 in steps of 2: a hundred distinct bytes with no wrap, so each output byte
  // identifies its source position.
  for (int i = 0; i < 100; i++) ramp[i] = static_cast<uint8_t>(28 + 2 * i);
  sounds.add(1, ramp);
  int ch = sound_channel_start(1, 0x20000, 0x8000, 1);
  std::vector<uint8_t> out = mix();
  for (int i = 0; i < FRAMES; i++) {
    ASSERT_EQ(out[2 * i], ramp[i % 100]) << i;
    ASSERT_EQ(out[2 * i + 1], ramp[i % 100]) << i;
  }
  EXPECT_TRUE(Sound_channels[ch].playing);
  // The position is kept within the sample and carries over, so the next buffer continues the loop
  // where this one left it.
  EXPECT_EQ(Sound_channels[ch].position, FRAMES % 100);
  out = mix();
  EXPECT_EQ(out[0], ramp[FRAMES % 100]);
}

TEST_F(Mixer, NotInitialisedLeavesTheBufferAndStartsNothing) {
  sounds.add(1, constant(FRAMES, 0));
  // Started while sound is on, so the mixer has a channel it could mix once the flag is cleared.
  ASSERT_GE(sound_channel_start(1, 0x10000, 0x8000, 0), 0);
  Sound_initialised = 0;
  std::vector<uint8_t> out = mix();
  for (uint8_t b : out) ASSERT_EQ(b, 0xAA);
  EXPECT_EQ(sound_channel_start(1, 0x10000, 0x8000, 0), -1);
  EXPECT_EQ(sound_play(1, 0x10000), -1);
}

TEST_F(Mixer, UnplayableSamplesAreRefused) {
  sounds.add(1, constant(1, 0));
  // The one byte added first gives the entry a real data pointer, so the length alone decides the
  // outcome.
  Piggy_sounds[1].length = 0;
  // Were it started, the mixer could never finish its buffer.
  ASSERT_EQ(sound_channel_start(1, 0x10000, 0x8000, 1), -1) << "looping, length 0";
  EXPECT_GE(sound_channel_start(1, 0x10000, 0x8000, 0), 0) << "one-shot, length 0";
  // Has to return although the accepted one-shot has no samples to give.
  mix();
  Piggy_sounds[2].data = SOUND_NO_DATA;
  Piggy_sounds[2].length = 100;
  EXPECT_EQ(sound_channel_start(2, 0x10000, 0x8000, 0), -1) << "no data loaded";
  EXPECT_EQ(sound_channel_start(3, 0x10000, 0x8000, 0), -1) << "no data pointer";
  sounds.add(4, constant(10, 0));
  // The data pointer is valid here too, which leaves the negative length as the only reason to
  // refuse.
  Piggy_sounds[4].length = -1;
  EXPECT_EQ(sound_channel_start(4, 0x10000, 0x8000, 0), -1) << "negative length";
  EXPECT_EQ(sound_channel_start(-1, 0x10000, 0x8000, 0), -1);
  EXPECT_EQ(sound_channel_start(MAX_SOUND_FILES, 0x10000, 0x8000, 0), -1);
  // Filling a channel by number checks that number as well: valid ones run from 0 to
  // SOUND_MAX_CHANNELS - 1.
  EXPECT_EQ(sound_channel_fill(SOUND_MAX_CHANNELS, 1, 0x10000, 0x8000, 0), -1);
  EXPECT_EQ(sound_channel_fill(-1, 1, 0x10000, 0x8000, 0), -1);
}

TEST_F(Mixer, ResolveIndexChecksEveryMap) {
  Sound_map[5] = 7;
  Sound_map[6] = SOUND_MAP_NONE;
  Sound_map[8] = 254;  // beyond the sound table
  EXPECT_EQ(sound_resolve_index(5), 7);
  EXPECT_EQ(sound_resolve_index(6), -1);
  EXPECT_EQ(sound_resolve_index(8), -1);
  EXPECT_EQ(sound_resolve_index(-1), -1);
  EXPECT_EQ(sound_resolve_index(MAX_GAME_SOUNDS), -1);
  EXPECT_EQ(sound_resolve_index(1 << 20), -1);

  Sound_use_alt_table = 1;
  Alt_sound_map[3] = 5;
  Alt_sound_map[4] = 254;
  // The alternate table is applied first and its result goes through Sound_map: 3 becomes 5, and 5
  // becomes 7.
  EXPECT_EQ(sound_resolve_index(3), 7);
  EXPECT_EQ(sound_resolve_index(4), -1);
  EXPECT_EQ(sound_resolve_index(5), -1) << "Alt_sound_map[5] is none";
}

TEST_F(Mixer, RingOfOneCutsTheOldest) {
  sounds.add(1, constant(FRAMES * 4, 0));
  sound_set_max_channels(1);
  // Filling a channel directly does not enter it in the ring, so the limit of one neither counts
  // this sound nor cuts it.
  sound_channel_fill(0, 1, 0x10000, 0x8000, 1);  // a positional sound, outside the ring
  int a = sound_channel_start(1, 0x10000, 0x8000, 0);
  EXPECT_EQ(a, 1);
  int b = sound_channel_start(1, 0x10000, 0x8000, 0);
  EXPECT_EQ(b, 1) << "the first one-shot was cut and its channel reused";
  EXPECT_TRUE(Sound_channels[0].playing);
  int playing = 0;
  for (const sound_channel& ch : Sound_channels) playing += ch.playing ? 1 : 0;
  // The looping sound on channel 0 and the newer one-shot.
  EXPECT_EQ(playing, 2);
}

TEST_F(Mixer, RingKeepsAtMostMaxOneShots) {
  sounds.add(1, constant(FRAMES * 4, 0));
  sound_set_max_channels(4);
  std::vector<int> started;
  for (int i = 0; i < 10; i++) started.push_back(sound_channel_start(1, 0x10000, 0x8000, 0));
  int playing = 0;
  for (const sound_channel& ch : Sound_channels) playing += ch.playing ? 1 : 0;
  EXPECT_EQ(playing, 4);
  // The four latest starts survive; each start beyond the fourth cut the oldest one still in the
  // ring.
  for (int i = 6; i < 10; i++) EXPECT_TRUE(Sound_channels[started[i]].playing) << i;
}

TEST_F(Mixer, LoudSoundsAreSkippedOnceAroundTheRing) {
  sounds.add(1, constant(FRAMES * 4, 0));
  sound_set_max_channels(2);
  int loud = sound_channel_start(1, 0x18000, 0x8000, 0);  // above 1.0
  int quiet = sound_channel_start(1, 0x10000, 0x8000, 0);
  // The ring is full and its next slot holds the loud sound. That slot is passed over, the quiet
  // sound in the other one is cut, and the new sound takes over both its channel and its slot.
  int third = sound_channel_start(1, 0x10000, 0x8000, 0);
  EXPECT_TRUE(Sound_channels[loud].playing);
  EXPECT_EQ(third, quiet) << "the quiet sound was cut, not the loud one";
  EXPECT_TRUE(Sound_channels[third].playing);
  EXPECT_EQ(Sound_ring[0], loud);
  EXPECT_EQ(Sound_ring[1], third);
}

TEST_F(Mixer, NoFreeChannelDropsTheRequest) {
  sounds.add(1, constant(FRAMES, 0));
  for (int i = 0; i < SOUND_MAX_CHANNELS; i++)
    ASSERT_EQ(sound_channel_fill(i, 1, 0x10000, 0x8000, 1), i);
  EXPECT_EQ(sound_find_free_channel(), -1);
  // The ring is empty here, so there is no older one-shot to cut, and the looping sounds are left
  // alone.
  EXPECT_EQ(sound_channel_start(1, 0x10000, 0x8000, 0), -1);
  EXPECT_EQ(sound_stop_channel(5), 5);
  EXPECT_EQ(sound_find_free_channel(), 5);
}

TEST_F(Mixer, MaxChannelsClampedAndStopsAll) {
  sounds.add(1, constant(FRAMES, 0));
  int ch = sound_channel_start(1, 0x10000, 0x8000, 0);
  // Limits are clamped to 1..16, and changing the limit also stops what is playing.
  sound_set_max_channels(0);
  EXPECT_EQ(Sound_max_channels, 1);
  EXPECT_FALSE(Sound_channels[ch].playing);
  sound_set_max_channels(40);
  EXPECT_EQ(Sound_max_channels, 16);
  // Slots hold channel numbers, with -1 for an empty one, since 0 is a valid channel.
  for (int slot : Sound_ring) EXPECT_EQ(slot, -1);
  EXPECT_EQ(Sound_ring_pos, 0);
}

TEST_F(Mixer, PlayVariants) {
  sounds.add(1, constant(FRAMES * 2, 0));
  EXPECT_EQ(sound_play(-1, 0x10000), -1);
  int a = sound_play(1, 0x10000);
  int b = sound_play(1, 0x10000);
  // Plain play lets the same sound overlap itself.
  EXPECT_NE(a, b);
  EXPECT_EQ(Sound_channels[a].pan, SOUND_PAN_CENTRE);
  // Play once stops every channel with the same sound first.
  sound_play_once(1, 0x10000);
  int playing = 0;
  for (const sound_channel& ch : Sound_channels) playing += ch.playing ? 1 : 0;
  // Both earlier copies were stopped and one new one was started.
  EXPECT_EQ(playing, 1);

  sound_stop_all_channels();
  sound_play_panned(1, 0x4000, 9);
  // Channel 0 being the first free one shows that the call started nothing; 10 is the lowest
  // volume that plays.
  EXPECT_EQ(sound_find_free_channel(), 0) << "volume 9 plays nothing";
  sound_play_panned(1, 0x4000, 10);
  EXPECT_TRUE(Sound_channels[0].playing);
  EXPECT_EQ(Sound_channels[0].pan, 0x4000);
  // The stored volume already includes the digital volume: 0.5 * 10 = 5 in raw units.
  EXPECT_EQ(Sound_channels[0].volume, fix_mul(Digital_volume, 10));
}

// Outside the test because the hooks are plain function pointers and cannot capture. Each entry
// holds number, pan and volume, with -1 for the last two where the hook is not given them.
std::vector<std::array<int, 3>> Recorded;

// Every sound started by number is first handed to the demo recording,
// even one that cannot play; sound started by index is not.
TEST_F(Mixer, RecordHooksSeeEverySoundPlayedByNumber) {
  sounds.add(1, constant(FRAMES, 0));
  Recorded.clear();
  sound_set_record_hooks(
      [](int s) {
        Recorded.push_back({s, -1, -1});
      },
      [](int s, fix pan, fix volume) {
        Recorded.push_back({s, pan, volume});
      });
  sound_play(1, 0x10000);
  sound_play_once(200, 0x10000);  // no sample: recorded all the same
  // Too quiet to play, yet it is recorded with its pan and volume.
  sound_play_panned(1, 0x4000, 9);
  sound_channel_start(1, 0x10000, SOUND_PAN_CENTRE, 0);
  // Removing the hooks ends the recording, so the play that follows adds no entry, and later tests
  // start without them.
  sound_set_record_hooks(nullptr, nullptr);
  sound_play(1, 0x10000);
  EXPECT_EQ(Recorded,
            (std::vector<std::array<int, 3>>{{1, -1, -1}, {200, -1, -1}, {1, 0x4000, 9}}));
}

TEST_F(Mixer, ChannelUpdatesTakeEffect) {
  sounds.add(1, constant(FRAMES * 2, 0));
  int ch = sound_channel_fill(3, 1, 0x10000, 0x8000, 1);
  ASSERT_EQ(ch, 3);
  sound_channel_set_pan(ch, 0);
  // Unlike a start, this sets the channel's gain without applying the digital volume: 0x4000 is
  // 0.25, and -128 * 0.25 = -32 gives 96. The pan of 0 silences the right side.
  sound_channel_set_volume(ch, 0x4000);
  std::vector<uint8_t> out = mix();
  EXPECT_EQ(out[0], 96);
  EXPECT_EQ(out[1], 128);
  sound_channel_set_pan(ch, 0x20000);
  EXPECT_EQ(Sound_channels[ch].pan, SOUND_PAN_RIGHT);
}

TEST_F(Mixer, DigitalVolumeSetting) {
  // Settings 0..0x7fff are stretched onto 0..0x8000. This one is 0x8000, just past the end;
  // without clamping it would come out as 0x8001.
  sound_set_digital_volume(8 * 4096);
  EXPECT_EQ(Digital_volume, 0x8000);
  sound_set_digital_volume(4 * 4096);
  EXPECT_EQ(Digital_volume, fix_mul_div(4 * 4096, 0x8000, 0x7fff));
  sound_set_digital_volume(-5);
  EXPECT_EQ(Digital_volume, 0);
  sound_set_digital_volume(0x7fffffff);
  EXPECT_EQ(Digital_volume, 0x8000);
  // The first argument goes through the same conversion as above; the second does not affect
  // Digital_volume.
  sound_set_volumes(2 * 4096, 64);
  EXPECT_EQ(Digital_volume, fix_mul_div(2 * 4096, 0x8000, 0x7fff));
}

}  // namespace
