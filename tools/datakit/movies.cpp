// The demo movies: a title with a sliding band, a bouncing disc, a star
// field and a colour-cycled ring over a 440 Hz tone; short level movies; a
// looping robot movie. All drawn in code and encoded with the movie encoder.
#include "movies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "mve_encoder.h"

namespace {

constexpr int RATE = 22050;
constexpr uint32_t TIMER_RATE = 8333;  // x 8 = 66664 us: 15 frames a second
constexpr int TIMER_SUBDIVISION = 8;
constexpr double PI = 3.14159265358979323846;

// Pixels are palette indices, kept row by row with (x, y) at y * w + x. Each shape below draws
// through set(), which drops points outside the canvas, so shapes may hang over an edge or lie
// wholly outside.
struct Canvas {
  int w, h;
  std::vector<uint16_t> px;
  Canvas(int width, int height, uint16_t colour = 0)
      : w(width), h(height), px(size_t(width * height), colour) {}
  void set(int x, int y, uint16_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y * w + x)] = c;
  }
  void rect(int x0, int y0, int rw, int rh, uint16_t c) {
    for (int y = y0; y < y0 + rh; y++)
      for (int x = x0; x < x0 + rw; x++) set(x, y, c);
  }
  void disc(int cx, int cy, int r, uint16_t c) {
    for (int y = -r; y <= r; y++)
      for (int x = -r; x <= r; x++)
        if (x * x + y * y <= r * r) set(cx + x, cy + y, c);
  }
  // Draws the band between radii r0 and r1, cut into equal sectors that take the colours first to
  // first + bands - 1.
  void ring(int cx, int cy, int r0, int r1, int bands, uint16_t first) {
    for (int y = -r1; y <= r1; y++)
      for (int x = -r1; x <= r1; x++) {
        int d = x * x + y * y;
        if (d < r0 * r0 || d > r1 * r1) continue;
        // The shift by PI turns atan2's range into an angle from 0 to a full turn. A point
        // straight left of the centre gives exactly a full turn, so with 16 bands the sector is
        // 16, and the final modulo brings it back to 0 instead of one colour past the range.
        double a = std::atan2(double(y), double(x)) + PI;
        set(cx + x, cy + y, uint16_t(first + int(a / (2 * PI) * bands) % bands));
      }
  }
  void line(int x0, int y0, int x1, int y1, uint16_t c) {
    // One step per pixel along the longer axis leaves no gaps. A line whose ends coincide has n =
    // 0; it still plots its one point, and the max(n, 1) divisors avoid a division by zero.
    int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; i++)
      set(x0 + (x1 - x0) * i / std::max(n, 1), y0 + (y1 - y0) * i / std::max(n, 1), c);
  }
};

// 0 black; 1-63 a blue ramp; 64-127 orange; 128-191 grey; 192-239 green;
// 240-255 the ring's cycling colours.
std::vector<uint8_t> base_palette() {
  // Components run from 0 to 63. Entries 240-255 stay black here until cycle_colours fills them.
  std::vector<uint8_t> p(768);
  for (int i = 0; i < 64; i++) {
    uint8_t* b = &p[size_t(3 * i)];
    b[0] = uint8_t(i / 4), b[1] = uint8_t(i / 3), b[2] = uint8_t(i);
    uint8_t* o = &p[size_t(3 * (64 + i))];
    o[0] = uint8_t(i), o[1] = uint8_t(i / 2), o[2] = uint8_t(i / 8);
    uint8_t* g = &p[size_t(3 * (128 + i))];
    g[0] = g[1] = g[2] = uint8_t(i);
  }
  for (int i = 0; i < 48; i++) {
    uint8_t* g = &p[size_t(3 * (192 + i))];
    g[0] = uint8_t(i / 4), g[1] = uint8_t(16 + i), g[2] = uint8_t(i / 3);
  }
  return p;
}

// Writes only entries 240-255. Raising phase by one gives each entry the colour its right
// neighbour had, so the pattern repeats every 16 phases. The sines for red, green and blue are a
// third of a turn apart and stay within 1 to 63; with i and phase both 0 the entry is 32, 58, 5.
void cycle_colours(std::vector<uint8_t>& p, int phase) {
  for (int i = 0; i < 16; i++) {
    double t = (i + phase) % 16 / 16.0;
    uint8_t* c = &p[size_t(3 * (240 + i))];
    c[0] = uint8_t(32 + 31 * std::sin(2 * PI * t));
    c[1] = uint8_t(32 + 31 * std::sin(2 * PI * (t + 1 / 3.0)));
    c[2] = uint8_t(32 + 31 * std::sin(2 * PI * (t + 2 / 3.0)));
  }
}

// A sine tone with short fades, then silence up to `total` sample pairs.
std::vector<int16_t> tone(double hz, double seconds, int total, double amplitude) {
  // Samples are interleaved left, right, so a pair takes two elements; the right channel gets half
  // the left's level.
  std::vector<int16_t> s(size_t(2 * total), 0);
  int n = std::min(total, int(seconds * RATE));
  // A hundredth of a second, 220 samples. The envelope is zero at the first and last sample of the
  // tone, which avoids a click at either end.
  int fade = RATE / 100;
  for (int i = 0; i < n; i++) {
    double env = std::min({1.0, double(i) / fade, double(n - 1 - i) / fade});
    double v = amplitude * env * std::sin(2 * PI * hz * i / RATE);
    auto q = int16_t(std::lround(v * 32767));
    s[size_t(2 * i)] = q;
    s[size_t(2 * i + 1)] = int16_t(q / 2);
  }
  return s;
}

// Sound pairs due by the end of frame f: a lead of `lead` frames, then one
// frame's worth per frame.
int sound_due(int f, int lead, int total) {
  // About 1469.94 pairs a frame. The integer product is 1469941200, which fits the unsigned 32-bit
  // arithmetic used before the division; a much larger timer or sound rate would wrap.
  double per_frame = RATE * (TIMER_RATE * TIMER_SUBDIVISION) / 1e6;
  // Rounding the running total, not each frame's share, keeps the error from building up. With a
  // lead of 12, frame 0 is due 13 frames' worth, 19109 pairs.
  return std::min(total, int(std::lround((f + 1 + lead) * per_frame)));
}

// Draws, then encodes, each frame on a fresh canvas, so draw must repaint everything it wants to
// show. It sets change only when colours change, and the memory change points to must outlive the
// draw call, because the encoder is handed it afterwards. On failure the movie is left without its
// end, and callers discard its bytes.
bool encode_frames(mvenc_movie& m, int frames, const std::vector<int16_t>& sound, int lead,
                   const auto& draw) {
  int sent = 0, total = int(sound.size() / 2);
  for (int f = 0; f < frames; f++) {
    std::vector<uint8_t> pal;
    mvenc_palette change;
    Canvas c(m.width, m.height);
    draw(f, c, pal, change);
    // The due count is cumulative, so the frame carries the difference from what was sent. Once
    // the total is reached, later frames carry no sound.
    int due = sound.empty() ? 0 : sound_due(f, lead, total);
    if (!mvenc_frame(m, c.px, change.count ? &change : nullptr, sound.data() + 2 * sent,
                     due - sent)) {
      std::fprintf(stderr, "kvx-datakit: movie frame %d: %s\n", f, m.error.c_str());
      return false;
    }
    sent = due;
  }
  // Needed only when the sound is longer than the frames plus the lead; otherwise the loop has
  // sent it all.
  if (sent < total) mvenc_sound(m, sound.data() + 2 * sent, total - sent);
  mvenc_end(m);
  return true;
}

// The same seed gives the same field: the intro's fixed seed holds the stars still, while the
// level movie's changing seed makes them flicker. Shifting by 8 skips the generator's low bits,
// which repeat quickly. Colours fall in 150-189, inside the grey ramp.
void stars(Canvas& c, unsigned seed) {
  for (int i = 0; i < 120; i++) {
    seed = seed * 1103515245u + 12345u;
    int x = int((seed >> 8) % unsigned(c.w));
    seed = seed * 1103515245u + 12345u;
    int y = int((seed >> 8) % unsigned(c.h));
    c.set(x, y, uint16_t(150 + (seed >> 20) % 40));
  }
}

// Blocky letters "KVX" in 8-pixel cells.
void title(Canvas& c, int x0, int y0, uint16_t colour) {
  static const char* glyphs[3][5] = {{"X..X", "X.X.", "XX..", "X.X.", "X..X"},
                                     {"X...X", "X...X", ".X.X.", ".X.X.", "..X.."},
                                     {"X...X", ".X.X.", "..X..", ".X.X.", "X...X"}};
  int x = x0;
  for (auto& g : glyphs) {
    int gw = int(std::strlen(g[0]));
    for (int r = 0; r < 5; r++)
      for (int k = 0; k < gw; k++)
        if (g[r][k] == 'X') c.rect(x + 8 * k, y0 + 8 * r, 8, 8, colour);
    x += 8 * (gw + 1);
  }
}

}  // namespace

// Layout: signature, count, then a 17-byte directory entry per movie, then the movie bytes in the
// same order. No offsets are stored, so a reader must add up the sizes; with two movies the first
// one starts at byte 42.
std::vector<uint8_t> datakit_movie_library(const std::vector<movie_entry>& movies) {
  std::vector<uint8_t> out = {'K', 'M', 'V', 'L'};
  // Least significant byte first, whatever the host's byte order.
  auto put32 = [&](uint32_t v) {
    for (int k = 0; k < 4; k++) out.push_back(uint8_t(v >> (8 * k)));
  };
  put32(uint32_t(movies.size()));
  for (const movie_entry& e : movies) {
    // Names are cut at 12 characters, so the 13th byte is always zero and ends the string.
    char name[13] = {};
    std::strncpy(name, e.name.c_str(), 12);
    out.insert(out.end(), name, name + 13);
    put32(uint32_t(e.bytes.size()));
  }
  for (const movie_entry& e : movies) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  return out;
}

std::vector<uint8_t> datakit_intro_movie() {
  mvenc_movie m;
  constexpr int FRAMES = 36;
  if (!mvenc_begin(m, 320, 200, false, TIMER_RATE, TIMER_SUBDIVISION, true, 320, 200)) return {};
  // The huge total switches off the cap in sound_due, giving the exact length of 36 frames, 52918
  // pairs. The two-second tone fills 44100 of them and silence the rest.
  int total = sound_due(FRAMES - 1, 0, 1 << 30);
  std::vector<int16_t> sound = tone(440.0, 2.0, total, 0.5);
  std::vector<uint8_t> pal = base_palette();
  bool ok = encode_frames(m, FRAMES, sound, 12,
                          [&](int f, Canvas& c, std::vector<uint8_t>&, mvenc_palette& change) {
                            // The palette lives outside the lambda and is updated in place, so
                            // frame 0 can send it whole and later frames just the 16 cycled
                            // entries.
                            cycle_colours(pal, f);
                            if (f == 0)
                              change = {0, 256, pal.data()};
                            else
                              change = {240, 16, pal.data() + 3 * 240};
                            c.rect(0, 0, 320, 200, 2);
                            stars(c, 7);
                            c.rect(0, 150, 320, 50, 20);  // the ground
                            for (int x = 0; x < 320; x += 16) c.rect(x, 150, 8, 8, 24);
                            // The title starts at x = 320, just off the right edge, moves 24
                            // pixels a frame and stops at 56 in frame 11.
                            int band = std::max(56, 320 - 24 * f);
                            title(c, band, 40, 100);
                            // The height by stays between 100 and 140, so the disc of radius 9
                            // never goes below row 149, just above the ground.
                            int bx = 40 + (f * 7) % 200, by = 140 - std::abs(((f * 9) % 80) - 40);
                            c.disc(bx, by, 9, 60);
                            c.ring(260, 110, 14, 30, 16, 240);
                            c.line(0, 199, 319, 150 + f % 50, 120);
                          });
  return ok ? m.bytes : std::vector<uint8_t>{};
}

std::vector<uint8_t> datakit_level_movie(int seed) {
  mvenc_movie m;
  constexpr int FRAMES = 10;
  if (!mvenc_begin(m, 320, 200, false, TIMER_RATE, TIMER_SUBDIVISION, true, 320, 200)) return {};
  int total = sound_due(FRAMES - 1, 0, 1 << 30);
  std::vector<int16_t> sound = tone(330.0 + 110 * seed, 0.5, total, 0.3);
  std::vector<uint8_t> pal = base_palette();
  bool ok = encode_frames(
      m, FRAMES, sound, 4, [&](int f, Canvas& c, std::vector<uint8_t>&, mvenc_palette& change) {
        if (f == 0) change = {0, 256, pal.data()};
        // A tunnel of nested frames rushing outwards.
        for (int k = 0; k < 12; k++) {
          // Adding 96 keeps the left side of the modulo from going negative: for k = 0 in frame 1
          // it gives 92, where C++ would otherwise yield -4. The inset shrinks by 4 a frame, which
          // makes the frames grow.
          int inset = ((k * 8 - f * 4 + 96) % 96);
          c.rect(inset, inset * 200 / 320, 320 - 2 * inset, 200 - 2 * (inset * 200 / 320),
                 uint16_t(64 + (k * 5 + seed * 9) % 60));
        }
        stars(c, unsigned(seed + f));
      });
  return ok ? m.bytes : std::vector<uint8_t>{};
}

std::vector<uint8_t> datakit_robot_movie() {
  mvenc_movie m;
  constexpr int FRAMES = 12;
  if (!mvenc_begin(m, 160, 120, false, TIMER_RATE, TIMER_SUBDIVISION, false, 320, 200)) return {};
  std::vector<uint8_t> pal = base_palette();
  bool ok = encode_frames(m, FRAMES, {}, 0,
                          [&](int f, Canvas& c, std::vector<uint8_t>&, mvenc_palette& change) {
                            if (f == 0) change = {0, 256, pal.data()};
                            c.rect(0, 0, 160, 120, 1);
                            c.rect(56, 40, 48, 48, 160);  // the body
                            c.rect(68, 52, 24, 8, 200);   // its eye
                            // Twelve steps of 30 degrees make one full turn, so the frame after
                            // the last would equal frame 0 and the loop shows no jump.
                            double a = 2 * PI * f / FRAMES;
                            int ex = 80 + int(std::lround(44 * std::cos(a))),
                                ey = 64 + int(std::lround(44 * std::sin(a)));
                            c.line(80, 64, ex, ey, 110);
                            c.disc(ex, ey, 5, 124);
                          });
  return ok ? m.bytes : std::vector<uint8_t>{};
}

// The output directory must already exist. All movies are encoded before the first file is opened,
// but libraries are checked and written in turn, so a failure can leave earlier ones on disk.
bool datakit_write_movies(const std::string& out_dir) {
  struct Library {
    const char* name;
    std::vector<movie_entry> movies;
  };
  std::vector<Library> libraries = {
      {"intro-l.mvl", {{"intro.mve", datakit_intro_movie()}}},
      {"other-l.mvl", {{"pla.mve", datakit_level_movie(0)}, {"end.mve", datakit_level_movie(1)}}},
      {"robots-l.mvl", {{"rba.mve", datakit_robot_movie()}}},
  };
  for (const Library& l : libraries) {
    for (const movie_entry& e : l.movies)
      if (e.bytes.empty()) return false;
    std::vector<uint8_t> bytes = datakit_movie_library(l.movies);
    std::ofstream f(out_dir + "/" + l.name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "kvx-datakit: cannot write %s\n", l.name);
      return false;
    }
  }
  return true;
}
