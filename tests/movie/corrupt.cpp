// A corpus of corrupt movies, each of which must end cleanly: cut chunks,
// lengths past the end, bad frame sizes, bad palette ranges, copy sources
// outside the frame, short maps and data, and random damage. Run under ASan
// in CI, this shows that no read or write leaves its buffer.
#include <gtest/gtest.h>

#include <random>

#include "movie/mveaudio.h"
#include "movie/mveplay.h"
#include "mve_encoder.h"
#include "mve_test_util.h"

using namespace mvetest;

namespace {

// Every test runs on the fake clock with fresh sinks and a zeroed live block count, so survives()
// can judge a movie by two things: whether the player ended below the advance limit, and whether
// each counted allocation was freed.
class Corrupt : public testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver that the environment already names.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    use_test_callbacks();
    use_test_sinks();
    mve_sound_enable(-1);
    Live_blocks = 0;
  }
  void TearDown() override {
    mve_sound_enable(1);
    // The clock is global to the process, so the fake one is taken out before another test runs.
    mve_set_clock(nullptr, nullptr);
  }
  // Plays a damaged movie; it must end on its own and free everything.
  static void survives(const Bytes& movie, const char* what, size_t k) {
    // A movie refused at opening gives -1, which also passes the limit check; only a player still
    // running after 100000 advances fails. Live_blocks is zeroed in SetUp alone, so one leak makes
    // the later calls of the same test fail too, and the first failure reported is the one to look
    // at.
    int n = play_all(movie, 100000);
    EXPECT_LT(n, 100000) << what << " " << k;
    ASSERT_EQ(Live_blocks.load(), 0) << what << " " << k;
  }
};

// A small movie with sound, a palette, motion and pattern blocks.
Bytes base_movie(bool wide) {
  mvenc_movie m;
  int w = 64, h = 48;
  mvenc_begin(m, w, h, wide, 1000, 10, true, 320, 200);
  std::vector<uint8_t> pal(768);
  for (size_t i = 0; i < pal.size(); i++) pal[i] = uint8_t(i % 64);
  // Each of the four frames starts 400 values after the one before, so they use 4 * 400 = 1600
  // values, exactly this size.
  std::vector<int16_t> sound(2 * 800);
  for (size_t i = 0; i < sound.size(); i++) sound[i] = int16_t((i * 977) % 20000 - 10000);
  for (int f = 0; f < 4; f++) {
    std::vector<uint16_t> px(size_t(w * h));
    // Stripes six pixels wide drift left by 2 pixels a frame, while a disc around (10 * f, 20)
    // moves right by 10.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        px[size_t(y * w + x)] =
            uint16_t(((x + 2 * f) / 6 + y / 5) % 5 * (wide ? 0x0421 : 7) +
                     ((x - 10 * f) * (x - 10 * f) + (y - 20) * (y - 20) < 60 ? 3 : 0));
    mvenc_palette p{0, 256, pal.data()};
    mvenc_frame(m, px, f == 0 ? &p : nullptr, sound.data() + 400 * f, 200);
  }
  mvenc_end(m);
  return m.bytes;
}

// Offsets of every chunk head of a movie.
std::vector<size_t> chunk_heads(const Bytes& movie) {
  std::vector<size_t> heads;
  // The first chunk follows the 26-byte file header. A head is four bytes, the length first with
  // its low byte leading: bytes 0x10 0x01 mean 272, so the next head is 276 bytes on. Even a zero
  // length moves on by four, so the walk ends.
  for (size_t at = 26; at + 4 <= movie.size(); at += 4 + (movie[at] | movie[at + 1] << 8))
    heads.push_back(at);
  return heads;
}

// Offsets of every segment head.
std::vector<size_t> segment_heads(const Bytes& movie) {
  std::vector<size_t> heads;
  for (size_t c : chunk_heads(movie)) {
    size_t end = std::min(movie.size(), c + 4 + (movie[c] | movie[c + 1] << 8));
    for (size_t s = c + 4; s + 4 <= end; s += 4 + (movie[s] | movie[s + 1] << 8))
      heads.push_back(s);
  }
  return heads;
}

TEST_F(Corrupt, CutMovies) {
  for (bool wide : {false, true}) {
    Bytes movie = base_movie(wide);
    ASSERT_EQ(play_all(movie), 4);
    // The cuts at 0, 7, 14 and 21 leave an empty file or part of the 26-byte header.
    for (size_t cut = 0; cut < movie.size(); cut += 7)
      survives(Bytes(movie.begin(), movie.begin() + long(cut)), "cut", cut);
  }
}

TEST_F(Corrupt, LengthsPastTheEnd) {
  for (bool wide : {false, true}) {
    Bytes movie = base_movie(wide);
    for (size_t c : chunk_heads(movie))
      for (unsigned length : {0xffffu, 0x8000u, 3u, 0u}) {
        // Only the length changes. A length of 3 is less than one segment head, and the player
        // then looks for the next chunk inside the old body.
        Bytes bad = movie;
        bad[c] = uint8_t(length);
        bad[c + 1] = uint8_t(length >> 8);
        survives(bad, "chunk length", c);
      }
    for (size_t s : segment_heads(movie))
      for (unsigned length : {0xffffu, 1u, 0u}) {
        Bytes bad = movie;
        bad[s] = uint8_t(length);
        bad[s + 1] = uint8_t(length >> 8);
        survives(bad, "segment length", s);
      }
  }
}

// Replaces the payload of every segment with this opcode.
Bytes with_payload(const Bytes& movie, int opcode, const Bytes& payload) {
  // The input must be an undamaged movie, as the chunk ends are not clamped to its size here.
  Bytes out(movie.begin(), movie.begin() + 26);
  for (size_t c : chunk_heads(movie)) {
    size_t end = c + 4 + (movie[c] | movie[c + 1] << 8);
    Bytes body;
    for (size_t s = c + 4; s + 4 <= end; s += 4 + (movie[s] | movie[s + 1] << 8)) {
      if (movie[s + 2] == opcode) {
        Bytes seg = segment(opcode, movie[s + 3], payload);
        body.insert(body.end(), seg.begin(), seg.end());
      } else {
        body.insert(body.end(), movie.begin() + long(s),
                    movie.begin() + long(s + 4 + (movie[s] | movie[s + 1] << 8)));
      }
    }
    // The chunk length is worked out anew from the rebuilt body, so the replaced segment is the
    // only damage. The chunk type is written as 0.
    put16(out, unsigned(body.size()));
    put16(out, 0);
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

TEST_F(Corrupt, BadSetUpSegments) {
  mve_sound_enable(1);
  Bytes movie = base_movie(false);
  for (auto [w, h] : {std::pair{0, 6}, {7, 6}, {8, 0}, {-8, 6}, {82, 6}, {8, 61}, {32767, 32767}})
    survives(with_payload(movie, MVE_OP_INIT_VIDEO, words({w, h, 0, 0})), "video size", size_t(w));
  survives(with_payload(movie, MVE_OP_INIT_VIDEO, words({8, 6, 0, 1})), "8-bit data as true colour",
           0);
  survives(with_payload(movie, MVE_OP_INIT_VIDEO, {1}), "short video set-up", 0);
  // The payload holds 30 colour bytes, ten entries, whatever the count says. {255, 2} and {200,
  // 100} end past entry 255, and {-5, 10} begins before entry 0.
  for (auto [first, count] : {std::pair{255, 2}, {-5, 10}, {0, -1}, {0, 300}, {200, 100}})
    survives(with_payload(movie, MVE_OP_SET_PALETTE, cat({words({first, count}), Bytes(30, 9)})),
             "palette", size_t(first));
  survives(with_payload(movie, MVE_OP_SET_DECODING_MAP, {0x55}), "short map", 0);
  // The map is the right size, 24 bytes for 8 x 6 blocks, but asks for 48 * 64 = 3072 bytes of raw
  // pixels.
  survives(with_payload(movie, MVE_OP_SET_DECODING_MAP, Bytes(24, 0xbb)), "raw blocks, short data",
           0);
  survives(with_payload(movie, MVE_OP_VIDEO_DATA, Bytes(10, 0)), "short video data", 0);
  survives(with_payload(movie, MVE_OP_CREATE_TIMER, {0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}), "timer",
           0);
  survives(with_payload(movie, MVE_OP_AUDIO_DATA, words({0, 1, 0xffff, 5, 5})), "audio length", 0);
  survives(with_payload(movie, MVE_OP_AUDIO_SILENCE, words({0, 1, 0xffff})), "long silence", 0);
  survives(with_payload(movie, MVE_OP_INIT_AUDIO, words({0, 3, 0, 0})), "audio rate 0", 0);
  survives(with_payload(movie, MVE_OP_INIT_AUDIO, words({0, 0, 8000, 0})), "8-bit mono audio", 0);
}

TEST_F(Corrupt, CopySourcesOutsideTheFrame) {
  for (bool wide : {false, true}) {
    Bytes movie = base_movie(wide);
    for (int code : {0x55, 0x44, 0x22, 0x33, 0x66, 0x5b}) {
      // Seven header words come first. True-colour data then needs the offset of its motion bytes,
      // here after 64 bytes of main stream. Read as signed, 0x80 is -128, so code 5 points far
      // above and left of the frame.
      Bytes data =
          cat({words({0, 0, 0, 0, 0, 0, 0}), wide ? words({2 + 64}) : Bytes{}, Bytes(800, 0x80)});
      Bytes bad =
          with_payload(with_payload(movie, MVE_OP_SET_DECODING_MAP, Bytes(12, uint8_t(code))),
                       MVE_OP_VIDEO_DATA, data);
      survives(bad, "copies", size_t(code));
    }
  }
}

TEST_F(Corrupt, RandomDamage) {
  mve_sound_enable(1);
  // The fixed seed gives the same damage in each run, so a reported k can be replayed.
  std::mt19937 rng(99);
  for (bool wide : {false, true}) {
    Bytes movie = base_movie(wide);
    for (int k = 0; k < 150; k++) {
      Bytes bad = movie;
      int hits = 1 + int(rng() % 8);
      // The header is spared, so the damage lands in the chunks.
      for (int i = 0; i < hits; i++) bad[26 + rng() % (bad.size() - 26)] = uint8_t(rng());
      survives(bad, "damage", size_t(k));
    }
  }
}

}  // namespace
