// The chunk stream and the player: header checks, chunk walking, set-up
// opcodes and their limits, the frame buffers and the frame clock.
#include <gtest/gtest.h>

#include "movie/mveaudio.h"
#include "movie/mvelib.h"
#include "movie/mveplay.h"
#include "mve_test_util.h"
#include "platform/standins/wince.h"

using namespace mvetest;

namespace {

class MovieTest : public testing::Test {
 protected:
  void SetUp() override {
    use_test_callbacks();
    use_test_sinks();
    mve_sound_enable(-1);
    Live_blocks = 0;
  }
  void TearDown() override {
    if (Mve_stream) mve_movie_finish();
    EXPECT_EQ(Live_blocks.load(), 0) << "blocks leaked";
    mve_set_clock(nullptr, nullptr);
  }
};

// A 16 x 8 movie (one block pair) whose frames are two solid blocks.
Bytes solid_frame(int left, int right, int flags = 0) {
  return chunk({decoding_map({0xee}), video_data({uint8_t(left), uint8_t(right)}, flags), show(),
                end_of_chunk()});
}

Bytes small_movie(std::initializer_list<Bytes> frames, Bytes setup = timer(1000, 50)) {
  Bytes m = cat({header(), chunk({setup, end_of_chunk()}),
                 chunk({video_mode(320, 200), init_video(2, 1), end_of_chunk()})});
  for (const Bytes& f : frames) m.insert(m.end(), f.begin(), f.end());
  Bytes tail = chunk({end_of_stream()});
  m.insert(m.end(), tail.begin(), tail.end());
  return m;
}

TEST_F(MovieTest, HeaderChecks) {
  Bytes good = small_movie({solid_frame(1, 2)});
  Bytes bad_version = good;
  bad_version[22] = 0x01;  // 0x0101
  Bytes bad_signature = good;
  bad_signature[0] = 'o';
  Bytes bad_check = good;
  bad_check[24] = 0x34;
  Bytes short_header(good.begin(), good.begin() + 25);
  for (const Bytes* m : {&bad_version, &bad_signature, &bad_check, &short_header}) {
    Reader r{m};
    EXPECT_EQ(mve_movie_begin(&r, -1, -1, 0), 1);
    EXPECT_EQ(Live_blocks.load(), 0);
  }
  EXPECT_EQ(mve_movie_begin(nullptr, -1, -1, 0), 1);
  EXPECT_EQ(play_all(good), 1);
  EXPECT_EQ(Sink.frames, 1);
}

int Calls[256];
int Last_length;
int count_handler(unsigned char op, unsigned char, unsigned char*, int length, void*) {
  Calls[op]++;
  Last_length = length;
  return 1;
}

TEST_F(MovieTest, ChunkWalking) {
  // A zero-length chunk; a chunk ending in three stray bytes; an unknown
  // opcode 40; a segment whose payload runs past its chunk; a chunk larger
  // than the first buffer.
  Bytes stray = chunk({segment(3, 0, {1, 2}), Bytes{9, 9, 9}});
  Bytes overrun = chunk({segment(5, 0, {1, 2, 3, 4}), segment(6, 0, {})});
  overrun[4 + 8] = 0x40;  // the second segment claims 64 payload bytes
  Bytes big = chunk({segment(7, 0, Bytes(3000, 1))});
  Bytes movie = cat(
      {header(), chunk({}), stray, chunk({segment(40, 0, {1}), segment(4, 1, {})}), overrun, big});
  std::memset(Calls, 0, sizeof Calls);
  Reader r{&movie};
  mve_stream* s = mve_stream_open(&r);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->file->buffer_size, 1124u);
  for (int op = 0; op < 8; op++) mve_stream_set_handler(s, op, count_handler);
  mve_stream_set_handler(s, 40, count_handler);  // ignored: no slot
  int plays = 0;
  while (mve_stream_play_chunk(s)) plays++;
  EXPECT_EQ(plays, 4);
  EXPECT_EQ(Calls[3], 1);
  EXPECT_EQ(Calls[4], 1);
  EXPECT_EQ(Calls[5], 1);
  EXPECT_EQ(Calls[6], 0);  // never called with a length past its chunk
  EXPECT_EQ(Calls[7], 1);
  EXPECT_EQ(Last_length, 3000);
  EXPECT_EQ(Calls[40], 0);
  EXPECT_EQ(s->file->buffer_size, 3004u + 100u);
  mve_stream_close(s);
}

TEST_F(MovieTest, FailedBufferGrowthEndsTheStream) {
  Bytes movie =
      cat({header(), chunk({segment(7, 0, Bytes(3000, 0xff))}), chunk({segment(7, 0, {})})});
  Reader r{&movie};
  Allocations_left = 3;  // stream, file and the first buffer: the growth fails
  mve_stream* s = mve_stream_open(&r);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->file->chunk_length, 0u);
  EXPECT_EQ(s->file->buffer_size, 1124u);
  // The next chunk head is read from inside the first chunk's body (0xffff
  // bytes); its buffer cannot be had either.
  EXPECT_EQ(mve_stream_play_chunk(s), 0);
  Allocations_left = -1;
  mve_stream_close(s);

  // A later chunk whose buffer cannot be had ends the stream for good: the
  // bytes after its head are never taken for further chunks.
  Bytes later = cat({header(), chunk({segment(7, 0, {})}), chunk({segment(40, 0, Bytes(2996, 0))}),
                     chunk({segment(7, 0, {})})});
  Reader r2{&later};
  Allocations_left = 3;
  s = mve_stream_open(&r2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(mve_stream_play_chunk(s), 0);
  Allocations_left = -1;
  EXPECT_EQ(mve_stream_play_chunk(s), 0);
  mve_stream_close(s);
}

TEST_F(MovieTest, RewindLoopsAndAFailedRewindEnds) {
  Bytes movie = small_movie({solid_frame(1, 2), solid_frame(3, 4)});
  Reader r{&movie};
  ASSERT_EQ(mve_movie_begin(&r, 5, 6, 0), 0);
  int frames = 0;
  while (!mve_movie_advance()) frames++;
  EXPECT_EQ(frames, 2);
  r.pos = 0;
  EXPECT_EQ(mve_movie_begin(&r, 0, 0, 0), 0);  // rewinds the open stream
  EXPECT_EQ(mve_movie_advance(), 0);
  EXPECT_EQ(Sink.x, 5);  // the destination stays
  r.pos = 3;
  EXPECT_EQ(mve_movie_begin(&r, 0, 0, 0), 1);
  EXPECT_EQ(mve_movie_advance(), 1);
  mve_movie_finish();
}

TEST_F(MovieTest, CentringOnTheAnnouncedScreen) {
  Bytes m = cat({header(), chunk({timer(1000, 50), end_of_chunk()}),
                 chunk({video_mode(320, 200), init_video(40, 20), end_of_chunk()}), chunk({show()}),
                 chunk({end_of_stream()})});
  play_all(m);
  EXPECT_EQ(Sink.x, 0);
  EXPECT_EQ(Sink.y, 20);
  Bytes narrow = cat({header(), chunk({video_mode(15, 8), init_video(2, 1)}), chunk({show()})});
  play_all(narrow);
  EXPECT_EQ(Sink.x, -1);
  EXPECT_EQ(Sink.y, 0);
}

TEST_F(MovieTest, FrameBuffersAndTheirSwap) {
  // Frame 1 paints the current frame; frame 2 swaps and copies the previous
  // frame (code 0) on the left and leaves the right; frame 3 swaps back.
  Bytes f2 = chunk({decoding_map({0x10}), video_data({}, 1), show(), end_of_chunk()});
  Bytes m = small_movie({solid_frame(1, 2), f2, f2});
  Reader r{&m};
  ASSERT_EQ(mve_movie_begin(&r, -1, -1, 0), 0);
  EXPECT_EQ(Mve_current_frame, Mve_frame_buffer);
  EXPECT_EQ(Mve_previous_frame, Mve_frame_buffer + 16 * 8);
  while (!mve_movie_advance()) {
  }
  ASSERT_EQ(Sink.frames, 3);
  EXPECT_EQ(Sink.pixels[0][0], 1);
  EXPECT_EQ(Sink.pixels[0][8], 2);
  EXPECT_EQ(Sink.pixels[1][0], 1);  // copied from the previous frame
  EXPECT_EQ(Sink.pixels[1][8], 0);  // the zero-filled second buffer
  EXPECT_EQ(Sink.pixels[2][0], 1);
  EXPECT_EQ(Sink.pixels[2][8], 2);
  EXPECT_EQ(Mve_current_frame, Mve_frame_buffer);
  mve_movie_finish();
  // True colour: the previous frame starts two bytes per pixel later.
  Bytes tc = cat({header(), chunk({init_video(2, 1, 1)}), chunk({end_of_stream()})});
  Reader r2{&tc};
  ASSERT_EQ(mve_movie_begin(&r2, -1, -1, 0), 0);
  EXPECT_EQ(Mve_previous_frame, Mve_frame_buffer + 2 * 16 * 8);
  mve_movie_finish();
}

TEST_F(MovieTest, InitVideoSizesAreChecked) {
  for (auto [w, h] : {std::pair{0, 1}, {3, 1}, {82, 10}, {2, 0}, {2, 61}, {-2, 5}}) {
    Bytes m =
        cat({header(), chunk({init_video(w, h)}), solid_frame(1, 2), chunk({end_of_stream()})});
    EXPECT_EQ(play_all(m), 0) << w << "x" << h;
    EXPECT_EQ(Sink.frames, 0);
  }
  Bytes fits = cat({header(), chunk({init_video(80, 60)}), chunk({show()})});
  EXPECT_EQ(play_all(fits), 1);
  Allocations_left = 3;  // stream, file and chunk buffer; the frame buffer then fails
  Bytes small = small_movie({solid_frame(1, 2)});
  Reader r{&small};
  EXPECT_EQ(mve_movie_begin(&r, -1, -1, 0), 0);
  Allocations_left = -1;
  EXPECT_TRUE(Mve_frame_buffer == nullptr);
  EXPECT_EQ(mve_movie_advance(), 1);
  mve_movie_finish();
}

TEST_F(MovieTest, MalformedSegmentsAreIgnored) {
  Bytes rgb(3 * 4, 7);
  Bytes frames = cat({
      chunk({show()}),  // before init-video: ignored
  });
  Bytes m = cat({header(), frames, chunk({video_mode(320, 200), init_video(2, 1)}),
                 chunk({palette(250, 7, Bytes(21, 1)),  // past entry 255
                        palette(0, 5, rgb),             // payload too short
                        palette(-1, 2, Bytes(6, 1)), segment(MVE_OP_SET_PALETTE, 0, {1}),
                        palette(252, 4, rgb),                  // valid
                        video_data({1, 2}),                    // no map
                        decoding_map({}), video_data({1, 2}),  // short map
                        decoding_map({0xee}), segment(MVE_OP_VIDEO_DATA, 0, Bytes(13, 0)), show()}),
                 chunk({end_of_stream()})});
  play_all(m);
  EXPECT_EQ(Sink.palette_calls, 1);
  EXPECT_EQ(Sink.palette_first, 252);
  EXPECT_EQ(Sink.palette_entries, rgb);
  ASSERT_EQ(Sink.frames, 1);
  EXPECT_EQ(Sink.pixels[0], Bytes(128, 0));

  // A map that covers the first pair of a 32 x 8 frame but not the second:
  // nothing of the frame is decoded.
  Sink = Seen{};
  Bytes wide = cat({header(), chunk({video_mode(320, 200), init_video(4, 1)}),
                    chunk({decoding_map({0xee}), video_data({1, 2, 3, 4}), show()}),
                    chunk({end_of_stream()})});
  play_all(wide);
  ASSERT_EQ(Sink.frames, 1);
  EXPECT_EQ(Sink.pixels[0], Bytes(256, 0));
}

TEST_F(MovieTest, ShortSetUpPayloadsAreIgnored) {
  // A timer without its subdivision and a version-2 video set-up without
  // its true-colour flag are passed over; the whole ones after them count.
  Bytes m =
      cat({header(), chunk({segment(MVE_OP_CREATE_TIMER, 0, {0x10, 0x27, 0, 0}), timer(1000, 30)}),
           chunk({video_mode(320, 200), segment(MVE_OP_INIT_VIDEO, 2, words({2, 1, 0})),
                  init_video(2, 1)}),
           solid_frame(1, 2), chunk({end_of_stream()})});
  EXPECT_EQ(play_all(m), 1);
  EXPECT_EQ(Mve_frame_delay, 30000);
  ASSERT_EQ(Sink.frames, 1);
  ASSERT_EQ(Sink.pixels[0].size(), 128u);
  EXPECT_EQ(Sink.pixels[0][0], 1);
  EXPECT_EQ(Sink.pixels[0][15], 2);
}

TEST_F(MovieTest, DecodingMapDoesNotOutliveItsChunk) {
  // The map of one chunk (without an end-of-chunk segment) and the video
  // data in the next, larger chunk: the map's bytes are gone by then.
  Bytes m =
      cat({header(), chunk({video_mode(320, 200), init_video(2, 1)}), chunk({decoding_map({0xee})}),
           chunk({segment(40, 0, Bytes(2000, 0xbb)), video_data({1, 2}), show()}),
           chunk({end_of_stream()})});
  play_all(m);
  ASSERT_EQ(Sink.frames, 1);
  EXPECT_EQ(Sink.pixels[0], Bytes(128, 0));
}

TEST_F(MovieTest, EndInsideBeginReportsAtFirstAdvance) {
  Bytes m = cat({header(), chunk({end_of_stream()})});
  Reader r{&m};
  EXPECT_EQ(mve_movie_begin(&r, -1, -1, 0), 0);
  EXPECT_EQ(mve_movie_advance(), 1);
  mve_movie_finish();
  Bytes no_end = cat({header(), chunk({init_video(2, 1)})});
  EXPECT_EQ(play_all(no_end), 0);
}

TEST_F(MovieTest, TimerReadingCountsItsReadings) {
  Fake_tick = 5999;
  mve_time a = mve_timer_read();
  mve_time b = mve_timer_read();
  EXPECT_EQ(a.seconds, 5);
  EXPECT_GT(a.microseconds, 999000);
  EXPECT_EQ(b.microseconds, a.microseconds + 1);
}

TEST_F(MovieTest, FrameDelayAndPacing) {
  // 20 ms frames; a second timer in the movie is ignored.
  Bytes m =
      small_movie({solid_frame(1, 2), solid_frame(1, 2), solid_frame(1, 2), solid_frame(1, 2)},
                  cat({timer(1000, 20), timer(1000, 90)}));
  Slept_ms = 0;
  Fake_tick = 100000;
  EXPECT_EQ(play_all(m), 4);
  EXPECT_EQ(Mve_frame_delay, 20000);
  EXPECT_GE(Slept_ms, 3 * 19u);
  EXPECT_LE(Slept_ms, 5 * 20u);
  // The next movie without a timer keeps the delay; a refused timer too.
  Bytes again = small_movie({solid_frame(1, 2)}, timer(1000, 1001));
  play_all(again);
  EXPECT_EQ(Mve_frame_delay, 20000);
  Bytes negative = small_movie({solid_frame(1, 2)}, timer(1000, -5));
  play_all(negative);
  EXPECT_EQ(Mve_frame_delay, 20000);
  // A delay of 0 never sleeps.
  Bytes zero = small_movie({solid_frame(1, 2), solid_frame(1, 2)}, timer(0, 0));
  Sleeps = 0;
  play_all(zero);
  EXPECT_EQ(Mve_frame_delay, 0);
  EXPECT_EQ(Sleeps, 0);
}

TEST_F(MovieTest, ClockHoldRestartsTheSchedule) {
  Bytes m = small_movie({solid_frame(1, 2), solid_frame(1, 2), solid_frame(1, 2)}, timer(1000, 50));
  Reader r{&m};
  Fake_tick = 200000;
  ASSERT_EQ(mve_movie_begin(&r, -1, -1, 0), 0);
  mve_movie_advance();
  mve_clock_hold();
  Fake_tick += 60000;  // a long pause
  Slept_ms = 0;
  uint32_t before = Fake_tick;
  mve_movie_advance();
  // Due one frame delay after the resumed advance, not at the old schedule.
  EXPECT_GE(Fake_tick - before, 49u);
  EXPECT_LE(Fake_tick - before, 50u);
  mve_movie_finish();
}

TEST_F(MovieTest, LateFramesDoNotSleepAndSleepsAreBounded) {
  Fake_tick = 1000;
  Mve_frame_delay = 40000;
  mve_timer_start();
  Fake_tick += 100;  // late
  Sleeps = 0;
  mve_timer_wait();
  EXPECT_EQ(Sleeps, 0);
  // A tick counter that wrapped around sleeps no longer than one frame.
  Fake_tick = 5;
  Slept_ms = 0;
  mve_timer_wait();
  EXPECT_LE(Slept_ms, 40u);
  mve_timer_reset();
}

}  // namespace

TEST(MovieClock, DefaultsToTheDeviceTick) {
  mve_set_clock(nullptr, nullptr);
  uint32_t device = GetTickCount();
  uint32_t movie = mve_tick_count();
  EXPECT_LE(movie - device, 5u);
  mve_sleep(20);
  EXPECT_GE(GetTickCount() - device, 20u);
}
