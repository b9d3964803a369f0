// Encoder and decoder round trips: every frame the player shows equals the
// frame the encoder was given, for 8-bit and 16-bit movies, every block form
// included; the compressed sound decodes to the encoder's reconstruction.
#include <gtest/gtest.h>

#include <random>

#include "movie/mveaudio.h"
#include "movie/mveplay.h"
#include "mve_encoder.h"
#include "mve_test_util.h"

using namespace mvetest;

namespace {

using Frame = std::vector<uint16_t>;

// Plays the movie and compares every shown frame with the given ones.
void expect_frames(const mvenc_movie& m, const std::vector<Frame>& frames) {
  Sink = Seen{};
  testing::internal::CaptureStderr();  // the 16-bit decoder notes code 6
  play_all(m.bytes);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(Sink.frames, int(frames.size()));
  uint16_t mask = m.true_colour ? 0x7fff : 0xff;
  for (size_t f = 0; f < frames.size(); f++) {
    const Bytes& shown = Sink.pixels[f];
    for (size_t i = 0; i < frames[f].size(); i++) {
      uint16_t v = m.true_colour ? uint16_t(shown[2 * i] | shown[2 * i + 1] << 8) : shown[i];
      ASSERT_EQ(v & mask, frames[f][i] & mask) << "frame " << f << " pixel " << i;
    }
  }
}

class RoundTrip : public testing::Test {
 protected:
  void SetUp() override {
    use_test_callbacks();
    use_test_sinks();
    mve_sound_enable(-1);
    Live_blocks = 0;
  }
  void TearDown() override {
    EXPECT_EQ(Live_blocks.load(), 0);
    mve_set_clock(nullptr, nullptr);
  }
};

// Makes frames whose every block suits the form it is given, so that each
// form and variant is used; copies take their sources where the player will
// find them (the frame before last in the current buffer, the last frame in
// the previous one, this frame's decoded part for code 3).
struct FormFrames {
  int w, h, xb, yb;
  bool wide;
  std::mt19937 rng{1234};
  Frame last, before_last;

  FormFrames(int width, int height, bool true_colour)
      : w(width),
        h(height),
        xb(width / 8),
        yb(height / 8),
        wide(true_colour),
        last(size_t(width * height), 0),
        before_last(size_t(width * height), 0) {}

  uint16_t colour() {
    static const uint16_t edges8[] = {0, 1, 254, 255};
    if (rng() % 4 == 0) return wide ? uint16_t(rng() % 2 ? 0 : 0x7fff) : edges8[rng() % 4];
    return uint16_t(rng() % (wide ? 0x8000 : 256));
  }

  // Fills region (x0, y0, rw, rh) of the block with n colours, uniform over
  // sx x sy cells.
  void pattern(Frame& f, int bx, int by, int x0, int y0, int rw, int rh, int n, int sx = 1,
               int sy = 1) {
    uint16_t c[4] = {colour(), colour(), colour(), colour()};
    for (int j = 0; j < rh; j += sy)
      for (int i = 0; i < rw; i += sx) {
        uint16_t v = c[rng() % unsigned(n)];
        for (int e = 0; e < sy; e++)
          for (int d = 0; d < sx; d++) f[size_t((by + y0 + j + e) * w + bx + x0 + i + d)] = v;
      }
  }

  void copy_block(Frame& f, const Frame& src, int x, int y, int dx, int dy) {
    for (int j = 0; j < 8; j++)
      for (int i = 0; i < 8; i++)
        f[size_t((y + j) * w + x + i)] = src[size_t((y + dy + j) * w + x + dx + i)];
  }

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x + 8 <= w && y + 8 <= h; }

  // Returns the frame and the forms for it.
  Frame make(int n, std::vector<int8_t>& forms) {
    Frame f(size_t(w * h));
    forms.assign(size_t(xb * yb), MVENC_AUTO);
    for (int by = 0; by < yb; by++)
      for (int bx = 0; bx < xb; bx++) {
        int x = 8 * bx, y = 8 * by;
        int form = (bx + 3 * by + 5 * n) % MVENC_FORMS;
        bool ok = true;
        switch (form) {
          case MVENC_PREVIOUS: copy_block(f, last, x, y, 0, 0); break;
          case MVENC_UNCHANGED: copy_block(f, before_last, x, y, 0, 0); break;
          case MVENC_FAR:
          case MVENC_FAR_BACK:
          case MVENC_NEAR:
          case MVENC_MOTION: {
            ok = false;
            for (int tries = 0; tries < 50 && !ok; tries++) {
              int v = int(rng() % 256), dx, dy;
              if (form == MVENC_NEAR) {
                dx = (v & 15) - 8, dy = (v >> 4) - 8;
              } else if (form == MVENC_MOTION) {
                dx = int(rng() % 33) - 16, dy = int(rng() % 33) - 16;
              } else if (v < 56) {
                dx = 8 + v % 7, dy = v / 7;
              } else {
                dx = -14 + (v - 56) % 29, dy = 8 + (v - 56) / 29;
              }
              if (form == MVENC_FAR_BACK) dx = -dx, dy = -dy;
              if (!inside(x + dx, y + dy)) continue;
              const Frame& src = form == MVENC_FAR        ? before_last
                                 : form == MVENC_FAR_BACK ? f
                                                          : last;
              copy_block(f, src, x, y, dx, dy);
              ok = true;
            }
            break;
          }
          case MVENC_SKIP: ok = false; break;
          case MVENC_TWO_ROWS: pattern(f, x, y, 0, 0, 8, 8, 2); break;
          case MVENC_TWO_SQUARES: pattern(f, x, y, 0, 0, 8, 8, 2, 2, 2); break;
          case MVENC_TWO_QUADS:
            for (int q = 0; q < 4; q++) pattern(f, x, y, 4 * (q / 2), 4 * (q % 2), 4, 4, 2);
            break;
          case MVENC_TWO_SIDES:
            for (int q = 0; q < 2; q++) pattern(f, x, y, 4 * q, 0, 4, 8, 2);
            break;
          case MVENC_TWO_HALVES:
            for (int q = 0; q < 2; q++) pattern(f, x, y, 0, 4 * q, 8, 4, 2);
            break;
          case MVENC_FOUR_PIXELS: pattern(f, x, y, 0, 0, 8, 8, 4); break;
          case MVENC_FOUR_SQUARES: pattern(f, x, y, 0, 0, 8, 8, 4, 2, 2); break;
          case MVENC_FOUR_PAIRS: pattern(f, x, y, 0, 0, 8, 8, 4, 2, 1); break;
          case MVENC_FOUR_ROWS: pattern(f, x, y, 0, 0, 8, 8, 4, 1, 2); break;
          case MVENC_FOUR_QUADS:
            for (int q = 0; q < 4; q++) pattern(f, x, y, 4 * (q / 2), 4 * (q % 2), 4, 4, 4);
            break;
          case MVENC_FOUR_SIDES:
            for (int q = 0; q < 2; q++) pattern(f, x, y, 4 * q, 0, 4, 8, 4);
            break;
          case MVENC_FOUR_HALVES:
            for (int q = 0; q < 2; q++) pattern(f, x, y, 0, 4 * q, 8, 4, 4);
            break;
          case MVENC_RAW: pattern(f, x, y, 0, 0, 8, 8, 4), pattern(f, x, y, 0, 0, 4, 4, 4); break;
          case MVENC_SQUARES: pattern(f, x, y, 0, 0, 8, 8, 4, 2, 2); break;
          case MVENC_QUADRANTS: pattern(f, x, y, 0, 0, 8, 8, 4, 4, 4); break;
          case MVENC_SOLID: pattern(f, x, y, 0, 0, 8, 8, 1); break;
          case MVENC_CHECKER: {
            uint16_t c0 = colour(), c1 = colour();
            for (int j = 0; j < 8; j++)
              for (int i = 0; i < 8; i++) f[size_t((y + j) * w + x + i)] = (i + j) % 2 ? c1 : c0;
            break;
          }
        }
        if (!ok) pattern(f, x, y, 0, 0, 8, 8, 4);
        forms[size_t(by * xb + bx)] = int8_t(ok ? form : MVENC_AUTO);
      }
    // Every other frame: code 6 at the start of the last block row, over
    // blocks that the current buffer already holds.
    if (n % 2 == 1) {
      int y = 8 * (yb - 1);
      for (int bx : {0, 1, 2, 3, xb - 1}) {
        copy_block(f, before_last, 8 * bx, y, 0, 0);
        forms[size_t((yb - 1) * xb + bx)] = MVENC_AUTO;
      }
      forms[size_t((yb - 1) * xb)] = MVENC_SKIP;
    }
    before_last = last;
    last = f;
    return f;
  }
};

void every_form(bool wide) {
  mvenc_movie m;
  m.use_skip = false;
  ASSERT_TRUE(mvenc_begin(m, 96, 64, wide, 1000, 10, false, 320, 200));
  FormFrames gen(96, 64, wide);
  std::vector<Frame> frames;
  for (int n = 0; n < 8; n++) {
    std::vector<int8_t> forms;
    frames.push_back(gen.make(n, forms));
    ASSERT_TRUE(mvenc_frame(m, frames.back(), nullptr, nullptr, 0, &forms)) << m.error;
  }
  mvenc_end(m);
  for (int f = 0; f < MVENC_FORMS; f++) EXPECT_GT(m.form_use[f], 0) << "form " << f;
  expect_frames(m, frames);
}

// A scene drawn in code: a scrolling striped backdrop, a moving disc, a
// sliding bar and a still panel.
Frame scene(int w, int h, int n, bool wide) {
  Frame f(size_t(w * h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int band = ((x + 3 * n) / 12 + y / 20) % 6;
      uint16_t c = wide ? uint16_t(0x0421 * (band * 4 + 2)) : uint16_t(16 + band * 8);
      int dx = x - (40 + 9 * n), dy = y - h / 2;
      if (dx * dx + dy * dy < 400) c = wide ? 0x7c00 : 200;
      if (y > h - 40 && x < w / 3) c = wide ? uint16_t(0x03e0 | (x & 31)) : uint16_t(100 + (x & 7));
      if (y >= 16 && y < 24 && x >= 8 * n && x < 8 * n + 64) c = wide ? 0x001f : 250;
      f[size_t(y * w + x)] = c;
    }
  return f;
}

TEST_F(RoundTrip, EveryFormEightBit) { every_form(false); }
TEST_F(RoundTrip, EveryFormSixteenBit) { every_form(true); }

TEST_F(RoundTrip, DrawnScenesWithAndWithoutSwap) {
  for (bool wide : {false, true}) {
    int w = wide ? 640 : 320, h = wide ? 480 : 200;
    mvenc_movie m;
    m.use_skip = !wide;
    ASSERT_TRUE(mvenc_begin(m, w, h, wide, 8333, 8, false, w, h));
    std::vector<Frame> frames;
    for (int n = 0; n < 6; n++) {
      frames.push_back(scene(w, h, n, wide));
      ASSERT_TRUE(mvenc_frame(m, frames.back(), nullptr, nullptr, 0, nullptr, n % 3 != 2))
          << m.error;
    }
    mvenc_end(m);
    EXPECT_GT(m.form_use[MVENC_UNCHANGED] + m.form_use[MVENC_PREVIOUS], 0);
    EXPECT_GT(m.form_use[MVENC_NEAR] + m.form_use[MVENC_MOTION] + m.form_use[MVENC_FAR], 0);
    expect_frames(m, frames);
  }
}

// Walks the chunks of a movie: every chunk and segment within the format's
// limits, no decoding map before an end-of-chunk segment of its chunk.
void expect_within_limits(const Bytes& movie) {
  size_t at = 26;
  while (at + 4 <= movie.size()) {
    size_t length = movie[at] | movie[at + 1] << 8;
    ASSERT_LE(at + 4 + length, movie.size());
    size_t s = at + 4, end = s + length;
    bool map_seen = false;
    while (s + 4 <= end) {
      size_t payload = movie[s] | movie[s + 1] << 8;
      int op = movie[s + 2];
      ASSERT_LE(s + 4 + payload, end);
      if (op == 15) map_seen = true;
      if (op == 1) {
        EXPECT_FALSE(map_seen && s + 4 < end) << "map before an end of chunk";
      }
      s += 4 + payload;
    }
    EXPECT_EQ(s, end);
    at = end;
  }
  EXPECT_EQ(at, movie.size());
}

TEST_F(RoundTrip, FormatLimits) {
  // A raw 320 x 200 frame with a frame of sound: the sound gets a chunk of
  // its own.
  mvenc_movie m;
  ASSERT_TRUE(mvenc_begin(m, 320, 200, false, 8333, 8, true, 320, 200));
  std::mt19937 rng(5);
  Frame noise(320 * 200);
  for (auto& v : noise) v = uint16_t(rng() % 256);
  std::vector<int16_t> sound(2 * 3000);
  for (auto& v : sound) v = int16_t(rng() % 2000);
  size_t before = m.bytes.size();
  ASSERT_TRUE(mvenc_frame(m, noise, nullptr, sound.data(), 3000)) << m.error;
  mvenc_end(m);
  EXPECT_GT(m.bytes.size() - before, size_t(65535));
  expect_within_limits(m.bytes);
  mve_sound_enable(-1);
  expect_frames(m, {noise});
  // 640 x 480 of noise cannot be one segment.
  mvenc_movie big;
  ASSERT_TRUE(mvenc_begin(big, 640, 480, false, 8333, 8, false, 640, 480));
  Frame large(640 * 480);
  for (auto& v : large) v = uint16_t(rng() % 256);
  EXPECT_FALSE(mvenc_frame(big, large, nullptr, nullptr, 0));
  mvenc_movie odd;
  EXPECT_FALSE(mvenc_begin(odd, 328, 200, false, 8333, 8, false, 320, 200));
}

TEST_F(RoundTrip, SoundDecodesToTheReconstruction) {
  mvenc_movie m;
  ASSERT_TRUE(mvenc_begin(m, 16, 8, false, 8333, 8, true, 320, 200));
  std::vector<int16_t> sound;
  for (int i = 0; i < 9000; i++) {
    double t = i / 22050.0;
    int v = int(20000 * std::sin(2 * 3.14159265 * 440 * t) +
                9000 * std::sin(2 * 3.14159265 * 3100 * t));
    if (i > 4000 && i < 5500) v = 0;             // a silent stretch
    if (i > 7000) v = (i % 2 ? 32767 : -32768);  // full-scale square: wrap-around steps
    sound.push_back(int16_t(v));
    sound.push_back(int16_t(-v / 3));
  }
  Frame still(16 * 8, 3);
  for (int f = 0; f < 3; f++)
    ASSERT_TRUE(mvenc_frame(m, still, nullptr, sound.data() + 2 * 1500 * f, 1500));
  ASSERT_TRUE(mvenc_sound(m, sound.data() + 2 * 4500, 4500));
  mvenc_end(m);
  ASSERT_EQ(m.reconstruction.size(), sound.size());
  // Decode every audio segment of the movie with the player's decompressor.
  std::vector<int16_t> decoded;
  int silences = 0;
  for (size_t at = 26; at + 4 <= m.bytes.size();) {
    size_t length = m.bytes[at] | m.bytes[at + 1] << 8;
    for (size_t s = at + 4; s + 4 <= at + 4 + length;) {
      size_t payload = m.bytes[s] | m.bytes[s + 1] << 8;
      const uint8_t* p = m.bytes.data() + s + 4;
      if (m.bytes[s + 2] == MVE_OP_AUDIO_DATA) {
        Bytes out(size_t(mve_audio_decompressed_size(p, int(payload))));
        mve_audio_decompress(out.data(), int(out.size()), p, int(payload));
        for (size_t i = 0; i + 1 < out.size(); i += 2)
          decoded.push_back(int16_t(out[i] | out[i + 1] << 8));
      } else if (m.bytes[s + 2] == MVE_OP_AUDIO_SILENCE) {
        silences++;
        decoded.insert(decoded.end(), size_t((p[4] | p[5] << 8) / 2), 0);
      }
      s += 4 + payload;
    }
    at += 4 + length;
  }
  EXPECT_EQ(decoded, m.reconstruction);
  // Close to the sound it was made from.
  double err = 0;
  for (size_t i = 0; i < 2 * 7000; i++) err += std::abs(double(sound[i]) - m.reconstruction[i]);
  EXPECT_LT(err / (2 * 7000), 400.0);
  for (int c : {0, 1, 43, 44, 67, 85, 95, 113, 120, 122, 127, 128, 129, 200, 255})
    EXPECT_EQ(mvenc_audio_step(c), mve_audio_delta(uint8_t(c))) << c;
}

}  // namespace
