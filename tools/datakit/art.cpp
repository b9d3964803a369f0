// The pictures of the bitmap archive, drawn from code: wall textures with
// their animation frames, object (model) textures, animation sprites,
// powerups, weapon-box pictures, gauges and cockpits. Every picture is drawn
// in 6-bit colours and quantised to the level palette.
#include <algorithm>
#include <cmath>
#include <map>

#include "cockpits.h"
#include "gauges.h"
#include "kit.h"

namespace kit {
namespace {

constexpr int F_TRANSPARENT = 1, F_SUPER = 2, F_NO_LIGHT = 4, F_RLE = 8;

// Deterministic value noise in 0..1.
double hash01(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffff) / 65535.0;
}
double smooth_noise(double x, double y, int seed) {
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  double fx = x - xi, fy = y - yi;
  auto at = [&](int a, int b) { return hash01(a & 63, b & 63, seed); };  // tiles at 64
  double a = at(xi, yi), b = at(xi + 1, yi), c = at(xi, yi + 1), d = at(xi + 1, yi + 1);
  double u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
  return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}
double fractal(double x, double y, int seed) {
  double s = 0, amp = 0.5, f = 1.0 / 8;
  for (int o = 0; o < 4; o++, amp *= 0.5, f *= 2)
    s += amp * smooth_noise(x * f * 8 / 8, y * f, seed + o);
  return s / 0.9375;
}

Rgb scale(Rgb c, double k) {
  return {static_cast<int>(c.r * k + 0.5), static_cast<int>(c.g * k + 0.5),
          static_cast<int>(c.b * k + 0.5)};
}
Rgb mix(Rgb a, Rgb b, double t) {
  return {static_cast<int>(a.r + (b.r - a.r) * t + 0.5),
          static_cast<int>(a.g + (b.g - a.g) * t + 0.5),
          static_cast<int>(a.b + (b.b - a.b) * t + 0.5)};
}

struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
  Canvas(int w_, int h_, uint8_t fill = TRANSPARENT)
      : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, fill) {}
  void set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
  }
  void put(int x, int y, Rgb c) { set(x, y, quantise(c)); }
  uint8_t get(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  void rect(int x0, int y0, int x1, int y1, Rgb c) {
    uint8_t q = quantise(c);
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) set(x, y, q);
  }
  void clear_rect(int x0, int y0, int x1, int y1, uint8_t v) {
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) set(x, y, v);
  }
  void frame(int x0, int y0, int x1, int y1, Rgb light, Rgb dark) {
    for (int x = x0; x <= x1; x++) {
      put(x, y0, light);
      put(x, y1, dark);
    }
    for (int y = y0; y <= y1; y++) {
      put(x0, y, light);
      put(x1, y, dark);
    }
  }
  void disc(double cx, double cy, double r, Rgb c, double shade = 0.0) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
        if (d <= r) put(x, y, scale(c, 1.0 - shade * d / r));
      }
  }
};

std::vector<KitBitmap> Catalogue;
std::map<std::string, int> Index;

void add(const std::string& name, int frame, const Canvas& c, int flags) {
  if (name.size() > 8) die("bitmap name too long: " + name);
  KitBitmap b{name, frame, c.w, c.h, flags, c.px};
  bool has_t = false, has_hole = false;
  for (uint8_t p : b.pixels) {
    has_t |= p == TRANSPARENT;
    has_hole |= p == HOLE;
  }
  if (has_t) b.flags |= F_TRANSPARENT;
  if (has_hole) b.flags |= F_SUPER;
  Catalogue.push_back(std::move(b));
  std::string key = frame >= 0 ? name + "#" + std::to_string(frame) : name;
  if (Index.count(key)) die("bitmap name twice: " + key);
  Index[key] = static_cast<int>(Catalogue.size());  // bitmap_ref: entry 0 is the game's placeholder
}

// ---- wall textures -------------------------------------------------------

Canvas metal_plate(Rgb base, int seed, bool rivets) {
  Canvas c(64, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      double n = 0.85 + 0.15 * fractal(x, y, seed);
      bool seam = (x % 32 == 0) || (y % 32 == 0);
      bool edge = (x % 32 == 1) || (y % 32 == 1);
      double k = seam ? 0.45 : edge ? 1.1 : n;
      if (rivets) {
        int rx = x % 32, ry = y % 32;
        if ((rx == 4 || rx == 28) && (ry == 4 || ry == 28)) k = 1.25;
      }
      c.put(x, y, scale(base, k));
    }
  return c;
}

Canvas rock(Rgb a, Rgb b, int seed) {
  Canvas c(64, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      double n = fractal(x * 1.0, y * 1.0, seed);
      double crack = std::fabs(smooth_noise(x / 6.0, y / 6.0, seed + 9) - 0.5) < 0.03 ? 0.5 : 1.0;
      c.put(x, y, scale(mix(a, b, n), crack));
    }
  return c;
}

// A grate of bars one sees through, in a frame striped like a warning: the
// room behind shows between the bars, and the stripes say it can be shot
// away.
Canvas grate(Rgb bar) {
  Canvas c(64, 64, HOLE);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      const int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
      if (edge < 5) {
        const bool stripe = ((x + y) / 5) % 2 == 0;
        c.put(x, y, stripe ? Rgb{58, 48, 6} : Rgb{12, 10, 8});
      } else if ((x + 3) % 16 < 6 || (y + 3) % 16 < 6) {
        c.put(x, y, scale(bar, 0.7 + 0.3 * ((x + y) % 16) / 16.0));
      }
    }
  return c;
}

Canvas light_panel(Rgb glow, int style) {
  Canvas c = metal_plate({28, 28, 30}, 31 + style, false);
  int x0 = style ? 8 : 20, x1 = style ? 55 : 43, y0 = style ? 24 : 8, y1 = style ? 39 : 55;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      double dx = (x - (x0 + x1) / 2.0) / ((x1 - x0) / 2.0),
             dy = (y - (y0 + y1) / 2.0) / ((y1 - y0) / 2.0);
      double k = 1.0 - 0.35 * (dx * dx + dy * dy) / 2;
      c.put(x, y, scale(glow, k));
    }
  c.frame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, {40, 40, 44}, {12, 12, 14});
  return c;
}

// A strip lamp on its own: only the lamp and its frame are drawn, the rest
// of the overlay shows the wall under it.
Canvas lamp_strip(Rgb glow) {
  Canvas c(64, 64);
  const int x0 = 8, x1 = 55, y0 = 24, y1 = 39;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      double dy = (y - (y0 + y1) / 2.0) / ((y1 - y0) / 2.0);
      c.put(x, y, scale(glow, 1.0 - 0.3 * dy * dy));
    }
  c.frame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, {40, 40, 44}, {12, 12, 14});
  return c;
}

// A door as an overlay: its two wings slide apart over the frames; what is
// open is a hole, through which the next segment shows.
Canvas door(Rgb body, Rgb stripe, int frame, int frames) {
  Canvas c(64, 64);
  int open = frame * 32 / (frames - 1);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      bool frame_px = x < 3 || x > 60 || y < 3 || y > 60;
      int half = x < 32 ? x : 63 - x;  // distance from the outer edge
      bool wing = half < 32 - open;
      if (frame_px)
        c.put(x, y, {30, 30, 32});
      else if (!wing)
        c.set(x, y, HOLE);
      else {
        bool st = ((x + y) / 6) % 2 == 0 && y > 26 && y < 38;
        bool edge = half == 31 - open;
        c.put(x, y,
              edge ? scale(body, 0.5)
              : st ? stripe
                   : scale(body, 0.8 + 0.2 * hash01(x, y, 5)));
      }
    }
  return c;
}

// A window pane over holes: a frame and a few glints. Broken, only shards
// at the frame stay.
Canvas glass(bool broken) {
  Canvas c(64, 64, HOLE);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      bool frame_px = x < 2 || x > 61 || y < 2 || y > 61;
      int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
      if (frame_px)
        c.put(x, y, {26, 28, 32});
      else if (broken ? edge < 2 + static_cast<int>(10 * hash01(x + y, x - y, 41)) &&
                            hash01(x, y, 42) > 0.3
                      : (x + y) % 29 == 0 && (x + y) / 29 % 2 == 1)
        c.put(x, y, broken ? Rgb{40, 48, 56} : Rgb{50, 58, 63});
    }
  return c;
}

// What is left of a grate that was blasted: stubs of its bars at the frame.
Canvas broken_grate(Rgb bar) {
  Canvas c(64, 64, HOLE);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
      bool on = (x % 16 < 4) || (y % 16 < 4) || edge < 2;
      if (on && edge < 2 + static_cast<int>(8 * hash01(x / 4, y / 4, 43)))
        c.put(x, y, scale(bar, 0.5 + 0.3 * hash01(x, y, 44)));
    }
  return c;
}

Canvas force_field(int frame) {
  Canvas c(64, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      double w = std::sin((x + frame * 16) * 0.19635) * std::sin((y - frame * 16) * 0.19635);
      c.put(x, y, {10 + static_cast<int>(20 * (w + 1)), 20 + static_cast<int>(20 * (w + 1)), 63});
    }
  return c;
}

Canvas lava(int frame) {
  Canvas c(64, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      double n = fractal(x + frame * 16.0, y + frame * 8.0, 77);
      c.put(x, y, mix({40, 4, 0}, {63, 58, 10}, n * n));
    }
  return c;
}

Canvas water(int frame) {
  Canvas c(64, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      double n =
          fractal(x + frame * 16.0, y, 55) * 0.6 + 0.4 * std::sin((y + frame * 16) * 0.19635);
      c.put(x, y, mix({2, 10, 30}, {20, 40, 60}, 0.5 + 0.5 * n));
    }
  return c;
}

Canvas monitor(int frame, bool broken) {
  Canvas c = metal_plate({24, 24, 26}, 61, false);
  c.rect(10, 12, 53, 47, {2, 6, 2});
  for (int y = 14; y <= 45; y++)
    for (int x = 12; x <= 51; x++) {
      if (broken) {
        if (hash01(x, y, 3) > 0.7) c.put(x, y, {20, 20, 20});
      } else if ((y + frame * 2) % 6 < 2 && hash01(x / 4, y, frame) > 0.3) {
        c.put(x, y, {8, 50, 12});
      }
    }
  return c;
}

// A monitor going to pieces: more of its screen turns to static each frame.
Canvas monitor_breaking(int frame) {
  Canvas c = monitor(frame, false);
  for (int y = 14; y <= 45; y++)
    for (int x = 12; x <= 51; x++)
      if (hash01(x, y, 50 + frame) < (frame + 1) / 5.0)
        c.put(x, y, hash01(x, y, 9) > 0.5 ? Rgb{50, 50, 50} : Rgb{6, 6, 6});
  return c;
}

// A wall switch: a plate with a lever, up in frame 0 and down in frame 1.
Canvas wall_switch(int frame) {
  Canvas c = metal_plate({30, 30, 34}, 45, true);
  c.rect(24, 12, 39, 51, {8, 8, 10});
  const int y0 = frame ? 32 : 16, y1 = frame ? 47 : 31;
  c.rect(28, y0, 35, y1, frame ? Rgb{50, 10, 8} : Rgb{10, 50, 12});
  return c;
}

// ---- sprites -------------------------------------------------------------

Canvas explosion(int size, int frame, int frames, Rgb hot, Rgb cool, int seed) {
  Canvas c(size, size);
  double t = (frame + 1.0) / frames, r = size / 2.0 * (0.35 + 0.65 * t);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0,
             d = std::sqrt(dx * dx + dy * dy) / r;
      double n = hash01(x, y, seed + frame);
      if (d < 1.0 && n > t * 0.6 * d) c.put(x, y, mix(hot, cool, std::min(1.0, d * 0.6 + t * 0.6)));
    }
  return c;
}

// A flash: a disc that widens over the frames, white at its centre through
// to the cool colour at a ragged rim, the shade varied from texel to texel
// toward the rim. The game draws a ship's hit five units across on the
// ship's own surface, where it fills the view: its texels must be fine and
// its body whole.
Canvas flash(int size, int frame, int frames, Rgb hot, Rgb cool, int seed) {
  Canvas c(size, size);
  const double t = (frame + 1.0) / frames, r = size / 2.0 * (0.55 + 0.45 * t);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0,
                   d = std::sqrt(dx * dx + dy * dy) / r, n = hash01(x, y, seed + frame);
      if (d >= 1.0 || (d > 0.8 && n < (d - 0.8) / 0.2)) continue;
      c.put(x, y, mix(hot, cool, std::clamp(d * 0.75 + t * 0.25 + (n - 0.5) * 0.2 * d, 0.0, 1.0)));
    }
  return c;
}

// A powerup: a glowing body whose highlight turns over the frames.
Canvas powerup(Rgb colour, int shape, int frame) {
  Canvas c(24, 24);
  double a = frame * 1.5708;
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 24; x++) {
      double dx = x + 0.5 - 12, dy = y + 0.5 - 12;
      bool in = false;
      switch (shape) {
        case 0: in = dx * dx + dy * dy < 100; break;                  // orb
        case 1: in = std::fabs(dx) + std::fabs(dy) < 11; break;       // diamond
        case 2: in = std::fabs(dx) < 10 && std::fabs(dy) < 6; break;  // bar (weapon)
        case 3:
          in = (std::fabs(dx) < 3 && std::fabs(dy) < 10) || (dx * dx + (dy + 6) * (dy + 6) < 30);
          break;                                                       // key
        default: in = std::fabs(dx) < 4 && std::fabs(dy) < 10; break;  // missile
      }
      if (!in) continue;
      double hl = 0.6 + 0.4 * std::cos(std::atan2(dy, dx) - a);
      c.put(x, y, scale(colour, hl));
    }
  return c;
}

// A hostage waving for help: 64 x 64, as the rod it is drawn as is mapped
// like a wall texture.
Canvas hostage(int frame) {
  Canvas c(64, 64);
  const Rgb suit = {14, 24, 44}, skin = {50, 40, 30}, boots = {12, 10, 8};
  c.disc(32, 12, 8, skin, 0.3);
  c.rect(29, 20, 34, 23, skin);
  c.rect(22, 24, 41, 44, suit);
  c.rect(24, 45, 30, 58, suit);
  c.rect(33, 45, 39, 58, suit);
  c.rect(23, 59, 30, 62, boots);
  c.rect(33, 59, 40, 62, boots);
  // The right arm waves overhead through the four frames; the left hangs.
  static const int wave[4] = {4, 10, 16, 10};
  const int top = wave[frame % 4];
  c.rect(42, top, 47, 30, suit);
  c.rect(42, top - 3, 47, top, skin);
  c.rect(16, 24, 21, 42, suit);
  c.rect(16, 43, 21, 46, skin);
  return c;
}

Canvas blob(int size, Rgb colour) {
  Canvas c(size, size);
  c.disc(size / 2.0, size / 2.0, size / 2.0, colour, 0.6);
  return c;
}

Canvas weapon_picture(int w, int h, Rgb colour, int kind) {
  Canvas c(w, h, 0);
  c.rect(0, 0, w - 1, h - 1, {2, 2, 4});
  double cx = w / 2.0, cy = h / 2.0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      double dx = (x - cx) / w, dy = (y - cy) / h;
      bool in = kind == 0 ? (std::fabs(dy) < 0.12 && std::fabs(dx) < 0.4) ||
                                (std::fabs(dx + 0.25) < 0.1 && std::fabs(dy) < 0.3)
                          : (std::fabs(dy) < 0.18 && std::fabs(dx) < 0.38) ||
                                (dx > 0.3 && std::fabs(dy) < 0.3 * (0.5 - dx) / 0.2);
      if (in) c.put(x, y, scale(colour, 0.7 + 0.3 * (1 - std::fabs(dy) * 3)));
    }
  return c;
}

// ---- gauges and cockpits -------------------------------------------------

Canvas gauge_bar(int w, int h, Rgb colour) {
  Canvas c(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) c.put(x, y, scale(colour, 0.5 + 0.5 * x / w));
  return c;
}

const Gauge_size& canvas_picture(int number) {
  for (const Gauge_size& g : Gauge_canvas_pictures)
    if (g.picture == number) return g;
  std::string message = "no canvas for gauge picture ";
  message += std::to_string(number);
  die(message);
}

// An energy bar: its outer end slanted (row i begins h - 1 - i from the left
// bar's left edge), its inner end stepped by a column at a quarter and at
// three quarters of its height, as the gauge empties it; the right bar is
// the mirror image.
Canvas energy_bar(int number, bool hires, bool right) {
  const Gauge_size& g = canvas_picture(number);
  const int w = g.w[hires], h = g.h[hires];
  Canvas c(w, h);
  for (int y = 0; y < h; y++) {
    const int step = y < h / 4 ? 0 : y < 3 * h / 4 ? 1 : 2;
    for (int x = h - 1 - y; x <= w - 1 - step; x++) {
      const double t = static_cast<double>(x) / w;
      c.put(right ? w - 1 - x : x, y,
            scale(mix({63, 40, 0}, {63, 60, 16}, t), 0.8 + 0.2 * (y % 2)));
    }
  }
  return c;
}

// The afterburner: ink only inside each row's span of the table.
template <size_t N>
Canvas afterburner(int number, bool hires, const Gauge_run (&runs)[N]) {
  const Gauge_size& g = canvas_picture(number);
  Canvas c(g.w[hires], g.h[hires]);
  int y = 0;
  for (const Gauge_run& r : runs)
    for (int k = 0; k < r.count; k++, y++)
      for (int x = r.first; x <= r.last; x++)
        c.put(x, y, mix({63, 10, 0}, {63, 50, 10}, static_cast<double>(y) / c.h));
  if (y != c.h) {
    std::string message = "afterburner rows do not fill gauge picture ";
    message += std::to_string(number);
    die(message);
  }
  return c;
}

// Monitor static: grey noise, a different pattern in every frame.
Canvas monitor_static(int frame) {
  Canvas c(32, 24, 0);
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      const int v = static_cast<int>(8 + 40 * hash01(x, y, 900 + frame));
      c.put(x, y, {v, v, v + 2});
    }
  return c;
}

Canvas shield_picture(int size, int level) {  // level 0 strongest .. 9 weakest
  Canvas c(size, size);
  double r = size / 2.0 - 1;
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0, d = std::sqrt(dx * dx + dy * dy);
      // Every level covers the same ring, so a weaker picture drawn over a
      // stronger one hides it; the ship picture shows through the middle.
      if (d <= r && d >= r * 0.72) c.put(x, y, scale({20, 40, 63}, 1.0 - level * 0.085));
    }
  return c;
}

Canvas ship_icon(int size, Rgb colour) {
  Canvas c(size, size);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      double dx = (x + 0.5) / size - 0.5, dy = (y + 0.5) / size;
      if (std::fabs(dx) < dy * 0.5 && dy < 0.9) c.put(x, y, scale(colour, 0.6 + 0.4 * dy));
    }
  return c;
}

// The reticle's pictures. The game draws each at a fixed offset from the
// view's centre (by art resolution and size, below), so each picture is as
// wide as twice the offset and one more: centred on the view's column, the
// cross also on its row. kind 0 the cross (state 0 nothing ready, 1
// something), 1 the primary guns (0 not ready, 1 ready, 2 quad lasers), 2
// the secondary (0 not ready, 1 and 2 the side of the next missile, 3 and 4
// a mine not ready and ready).
Canvas reticle_part(int kind, int state, bool hires, bool small) {
  // Offsets (x, y) of the cross, the primary and the secondary picture.
  static constexpr int Offsets[2][2][3][2] = {
      {{{-4, -2}, {-15, 6}, {-12, 1}}, {{-2, -1}, {-8, 2}, {-6, -2}}},
      {{{-8, -5}, {-30, 14}, {-24, 2}}, {{-4, -2}, {-16, 6}, {-12, 0}}},
  };
  const int* o = Offsets[hires ? 1 : 0][small ? 1 : 0][kind];
  const int w = -2 * o[0] + 1;
  static constexpr int Mark_heights[2][2] = {{4, 3}, {7, 5}};
  const int h = kind == 0 ? -2 * o[1] + 1 : Mark_heights[hires ? 1 : 0][small ? 1 : 0];
  const Rgb bright{10, 60, 10}, dim{6, 26, 6};
  Canvas c(w, h);
  const int mid = w / 2, tick = std::max(1, w / 12);
  auto ticks = [&](int from, Rgb left, Rgb right) {
    c.rect(from, 0, from + tick - 1, h - 1, left);
    c.rect(w - from - tick, 0, w - from - 1, h - 1, right);
  };
  if (kind == 0) {
    const Rgb col = state ? bright : dim;
    c.rect(0, h / 2, w - 1, h / 2, col);
    c.rect(mid, 0, mid, h - 1, col);
  } else if (kind == 1) {
    ticks(0, state ? bright : dim, state ? bright : dim);
    if (state == 2) ticks(tick + 1, bright, bright);
  } else if (state <= 2) {
    ticks(0, state == 2 ? bright : dim, state == 1 ? bright : dim);
  } else {
    c.rect(mid - tick / 2, h - 1, mid + tick / 2, h - 1, state == 4 ? bright : dim);
  }
  return c;
}

Canvas cockpit(int kind, bool hires) {
  // kind 0 full cockpit, 1 rear view, 2 status bar
  const Cockpit_set& set = Cockpit_sets[hires ? 1 : 0];
  const int k = hires ? 2 : 1, w = set.width;
  if (kind == 2) {
    const int h = set.status_bar_height;
    Canvas c(w, h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        c.put(x, y, scale({26, 26, 30}, 0.75 + 0.25 * hash01(x / 4, y / 4, 8)));
    c.frame(0, 0, w - 1, h - 1, {40, 40, 44}, {10, 10, 12});
    // The weapon boxes are dark panels the gauges draw over.
    for (const Cockpit_window& b : Status_bar_boxes)
      c.frame(b.x0 * k, b.y0 * k, b.x1 * k, b.y1 * k, {10, 10, 12}, {40, 40, 44});
    return c;
  }
  // The panel everywhere, then the window cut out of it, framed.
  const Cockpit_window& win = kind == 0 ? set.full : set.rear;
  Canvas c(w, set.height);
  for (int y = 0; y < set.height; y++)
    for (int x = 0; x < w; x++)
      c.put(x, y, scale({24, 24, 28}, 0.7 + 0.3 * hash01(x / 4, y / 4, 9 + kind)));
  c.frame(win.x0 - 1, win.y0 - 1, win.x1 + 1, win.y1 + 1, {34, 34, 38}, {12, 12, 14});
  c.clear_rect(win.x0, win.y0, win.x1, win.y1, TRANSPARENT);
  // The gauge panels below the window.
  const int top = win.y1 + 6 * k;
  c.frame(63 * k, top, 121 * k, set.height - 8 * k, {12, 12, 14}, {36, 36, 40});
  c.frame(202 * k, top, 263 * k, set.height - 8 * k, {12, 12, 14}, {36, 36, 40});
  // The full cockpit's weapon windows, cut in the shape the gauges copy
  // them through.
  if (kind == 0)
    for (const Gauge_window& g : Cockpit_weapon_windows[hires ? 1 : 0])
      for (int y = g.top; y <= g.bottom; y++) {
        const std::array<int, 2> span = window_span(g, y - g.top);
        for (int x = g.left + span[0]; x <= g.left + span[1]; x++) c.put(x, y, {2, 2, 4});
      }
  return c;
}

// ---- the catalogue -------------------------------------------------------

void build() {
  // Wall textures (64 x 64).
  add("metl01", -1, metal_plate({40, 40, 44}, 1, true), 0);
  add("metl02", -1, metal_plate({24, 30, 46}, 2, true), 0);
  add("metl03", -1, metal_plate({44, 34, 22}, 3, false), 0);
  add("metl04", -1, metal_plate({26, 40, 26}, 4, true), 0);
  add("rock01", -1, rock({24, 18, 12}, {46, 38, 28}, 11), 0);
  add("rock02", -1, rock({16, 16, 18}, {38, 38, 42}, 12), 0);
  add("rock03", -1, rock({30, 14, 8}, {54, 34, 20}, 13), F_RLE);
  add("floor01", -1, metal_plate({30, 28, 26}, 5, false), 0);
  add("ceil01", -1, rock({20, 22, 26}, {34, 36, 40}, 14), 0);
  add("grate01", -1, grate({46, 44, 40}), F_RLE);
  add("gratex", -1, broken_grate({36, 36, 40}), F_RLE);
  add("light01", -1, light_panel({63, 63, 50}, 0), 0);
  add("light02", -1, lamp_strip({50, 60, 63}), F_RLE);
  add("lightd", -1, light_panel({8, 8, 8}, 1), 0);
  add("lampd", -1, lamp_strip({8, 8, 8}), F_RLE);
  for (int f = 0; f < 5; f++) add("door01", f, door({34, 34, 40}, {60, 50, 0}, f, 5), F_RLE);
  for (int f = 0; f < 5; f++) add("door02", f, door({30, 20, 16}, {60, 60, 60}, f, 5), F_RLE);
  for (int f = 0; f < 5; f++) add("doorb", f, door({14, 20, 50}, {30, 40, 63}, f, 5), F_RLE);
  for (int f = 0; f < 5; f++) add("doorr", f, door({50, 12, 10}, {63, 30, 30}, f, 5), F_RLE);
  for (int f = 0; f < 5; f++) add("doory", f, door({50, 44, 10}, {63, 63, 30}, f, 5), F_RLE);
  for (int f = 0; f < 4; f++) add("ffield", f, force_field(f), F_NO_LIGHT);
  for (int f = 0; f < 4; f++) add("lava", f, lava(f), F_NO_LIGHT);
  for (int f = 0; f < 4; f++) add("water", f, water(f), 0);
  for (int f = 0; f < 4; f++) add("screen", f, monitor(f, false), 0);
  add("screenx", -1, monitor(0, true), 0);
  for (int f = 0; f < 4; f++) add("screenb", f, monitor_breaking(f), 0);
  for (int f = 0; f < 4; f++)
    add("alert", f, light_panel({10, 30 + 10 * (f % 2) + 5 * f, 12}, 0), 0);
  for (int f = 0; f < 4; f++)
    add("alarm", f, light_panel(f % 2 ? Rgb{63, 8, 4} : Rgb{20, 2, 2}, 0), 0);
  for (int f = 0; f < 2; f++) add("switch", f, wall_switch(f), 0);
  add("glass", -1, glass(false), F_RLE);
  add("glassx", -1, glass(true), F_RLE);

  // Model textures (64 x 64, raw).
  add("shipskin", -1, metal_plate({36, 38, 46}, 21, true), 0);
  add("robskin1", -1, metal_plate({46, 22, 16}, 22, true), 0);
  add("robskin2", -1, metal_plate({22, 40, 20}, 23, false), 0);
  add("robskin3", -1, metal_plate({40, 34, 12}, 24, true), 0);
  add("reactsk", -1, metal_plate({40, 14, 40}, 25, true), 0);
  add("missilsk", -1, metal_plate({50, 50, 50}, 26, false), 0);
  add("glowsk", -1, light_panel({63, 40, 10}, 0), F_NO_LIGHT);

  // Animations.
  for (int f = 0; f < 8; f++)
    add("exp01", f, explosion(32, f, 8, {63, 63, 40}, {50, 10, 0}, 100), F_RLE);
  for (int f = 0; f < 8; f++)
    add("exp02", f, explosion(64, f, 8, {63, 60, 30}, {40, 6, 0}, 200), F_RLE);
  for (int f = 0; f < 6; f++)
    add("exp03", f, explosion(48, f, 6, {40, 63, 63}, {0, 16, 50}, 300), F_RLE);
  for (int f = 0; f < 4; f++)
    add("flash", f, flash(64, f, 4, {63, 63, 63}, {63, 40, 0}, 400), F_RLE);
  for (int f = 0; f < 4; f++)
    add("spark", f, explosion(12, f, 4, {63, 63, 20}, {50, 30, 0}, 500), F_RLE);
  for (int f = 0; f < 6; f++)
    add("warp", f, explosion(48, f, 6, {50, 50, 63}, {20, 0, 40}, 600), F_RLE);
  for (int f = 0; f < 4; f++)
    add("plasma", f, explosion(16, 3 - f / 2, 4, {30, 63, 30}, {0, 40, 0}, 700), F_RLE);
  for (int f = 0; f < 4; f++)
    add("fusion", f, explosion(20, 3 - f / 2, 4, {50, 40, 63}, {30, 0, 50}, 800), F_RLE);
  for (int f = 0; f < 4; f++) add("hostage", f, hostage(f), F_RLE);
  for (int f = 0; f < 4; f++) add("static", f, monitor_static(f), 0);
  add("laser1", -1, blob(12, {63, 10, 10}), F_RLE);
  add("laser2", -1, blob(12, {63, 40, 10}), F_RLE);
  add("laser3", -1, blob(12, {10, 63, 20}), F_RLE);
  add("laser4", -1, blob(12, {30, 40, 63}), F_RLE);
  add("laser5", -1, blob(14, {63, 63, 63}), F_RLE);
  add("flare", -1, blob(10, {63, 63, 50}), F_RLE | F_NO_LIGHT);
  add("vulcan", -1, blob(6, {63, 60, 30}), F_RLE);
  add("robshot", -1, blob(12, {63, 20, 63}), F_RLE);

  // Powerups: name, colour, shape.
  struct P {
    const char* name;
    Rgb c;
    int shape;
  };
  static const P pw[] = {
      {"pwlife", {63, 63, 63}, 1}, {"pwnrg", {63, 56, 10}, 0},   {"pwshld", {16, 30, 63}, 0},
      {"pwlasr", {63, 16, 16}, 2}, {"keyblue", {16, 24, 63}, 3}, {"keyred", {63, 12, 12}, 3},
      {"keygold", {63, 52, 8}, 3}, {"pwmsl1", {50, 50, 50}, 4},  {"pwmsl4", {40, 40, 50}, 4},
      {"pwquad", {63, 30, 30}, 2}, {"pwvulc", {60, 50, 30}, 2},  {"pwsctr", {63, 30, 63}, 2},
      {"pwplas", {20, 63, 20}, 2}, {"pwchrg", {40, 30, 63}, 2},  {"pwprox", {63, 20, 10}, 1},
      {"pwhmng", {40, 50, 63}, 4}, {"pwsmrt", {50, 63, 30}, 4},  {"pwmega", {63, 40, 20}, 4},
      {"pwammo", {50, 40, 20}, 1}, {"pwcloak", {20, 20, 30}, 0}, {"pwinvul", {63, 63, 20}, 0},
      {"pwall", {63, 63, 63}, 0},  {"pwrail", {40, 63, 63}, 2},  {"pwhelx", {63, 40, 63}, 2},
      {"pwembr", {63, 30, 0}, 2},  {"pwomga", {20, 50, 63}, 2},  {"pwslas", {63, 63, 40}, 2},
      {"pwmap", {30, 63, 30}, 1},  {"pwconv", {63, 50, 30}, 1},  {"pwrack", {50, 30, 20}, 1},
      {"pwburn", {63, 20, 0}, 1},  {"pwhead", {63, 63, 50}, 1},  {"pwflsh", {63, 63, 63}, 4},
      {"pwguid", {30, 63, 40}, 4}, {"pwsmin", {63, 40, 40}, 1},  {"pwmerc", {40, 40, 63}, 4},
      {"pwshkr", {63, 30, 20}, 4}};
  for (const P& p : pw)
    for (int f = 0; f < 4; f++) add(p.name, f, powerup(p.c, p.shape, f), F_RLE);

  // Weapon-box pictures (low and high resolution), one per weapon slot.
  static const Rgb wc[20] = {{63, 16, 16}, {60, 50, 30}, {63, 30, 63}, {20, 63, 20}, {40, 30, 63},
                             {63, 63, 40}, {40, 63, 63}, {63, 40, 63}, {63, 30, 0},  {20, 50, 63},
                             {50, 50, 50}, {40, 50, 63}, {63, 20, 10}, {50, 63, 30}, {63, 40, 20},
                             {63, 63, 63}, {30, 63, 40}, {63, 40, 40}, {40, 40, 63}, {63, 30, 20}};
  for (int s = 0; s < 20; s++) {
    std::string n = (s < 10 ? "wpri" : "wsec") + std::to_string(s % 10);
    add(n, -1, weapon_picture(Weapon_picture_w[0], Weapon_picture_h[0], wc[s], s < 10 ? 0 : 1),
        F_RLE);
    add(n + "h", -1,
        weapon_picture(Weapon_picture_w[1], Weapon_picture_h[1], wc[s], s < 10 ? 0 : 1), F_RLE);
  }

  // Gauges 0..71, each in a low and a high-resolution picture.
  for (int hi = 0; hi < 2; hi++) {
    int k = hi + 1;
    std::string sfx = hi ? "h" : "";
    auto g = [&](int n, const Canvas& c) {
      char name[16];
      std::snprintf(name, sizeof name, "gau%02d%s", n, sfx.c_str());
      add(name, -1, c, F_RLE);
    };
    for (int i = 0; i < 10; i++) g(i, shield_picture(32 * k, i));
    for (int i = 0; i < 10; i++) {
      Canvas c = shield_picture(32 * k, 0);
      for (auto& p : c.px)
        if (p != TRANSPARENT && (&p - c.px.data()) % 10 == i) p = quantise({63, 63, 40});
      g(10 + i, c);
    }
    if (hi)
      g(20, afterburner(20, true, Afterburner_runs_high));
    else
      g(20, afterburner(20, false, Afterburner_runs_low));
    g(21, energy_bar(21, hi, false));
    g(22, energy_bar(22, hi, true));
    {
      const Gauge_size& panel = canvas_picture(23);
      Canvas c(panel.w[hi], panel.h[hi], 0);
      c.frame(0, 0, c.w - 1, c.h - 1, {30, 30, 34}, {8, 8, 10});
      g(23, c);
    }
    static const Rgb key[3] = {{16, 24, 63}, {63, 52, 8}, {63, 12, 12}};
    for (int i = 0; i < 3; i++) {
      Canvas on(11 * k, 8 * k, 0), off(11 * k, 8 * k, 0);
      on.rect(1, 1, on.w - 2, on.h - 2, key[i]);
      off.rect(1, 1, off.w - 2, off.h - 2, scale(key[i], 0.25));
      g(24 + i, on);
      g(27 + i, off);
      g(30 + i, on);
      g(33 + i, off);
      Canvas icon(8 * k, 8 * k);
      icon.disc(icon.w / 2.0, icon.h / 2.0, icon.w / 2.0, key[i], 0.3);
      g(68 + i, icon);
    }
    g(36, gauge_bar(canvas_picture(36).w[hi], canvas_picture(36).h[hi], {63, 56, 10}));
    g(37, ship_icon(8 * k, {50, 50, 60}));
    static const Rgb players[8] = {{20, 30, 63}, {63, 16, 16}, {20, 63, 20}, {63, 30, 63},
                                   {63, 40, 10}, {40, 30, 20}, {60, 60, 63}, {63, 63, 20}};
    for (int i = 0; i < 8; i++) g(38 + i, ship_icon(24 * k, players[i]));
    for (int i = 0; i < 2; i++) g(46 + i, reticle_part(0, i, hi != 0, false));
    for (int i = 0; i < 3; i++) g(48 + i, reticle_part(1, i, hi != 0, false));
    for (int i = 0; i < 5; i++) g(51 + i, reticle_part(2, i, hi != 0, false));
    {
      Canvas on(12 * k, 12 * k), off(12 * k, 12 * k);
      on.disc(on.w / 2.0, on.h / 2.0, on.w / 2.0, {63, 10, 10}, 0.3);
      off.disc(off.w / 2.0, off.h / 2.0, off.w / 2.0, {16, 4, 4}, 0.3);
      g(56, on);
      g(57, off);
    }
    for (int i = 0; i < 2; i++) g(58 + i, reticle_part(0, i, hi != 0, true));
    for (int i = 0; i < 3; i++) g(60 + i, reticle_part(1, i, hi != 0, true));
    for (int i = 0; i < 5; i++) g(63 + i, reticle_part(2, i, hi != 0, true));
    g(71, gauge_bar(canvas_picture(71).w[hi], canvas_picture(71).h[hi], {63, 30, 0}));
  }

  // Cockpits: full, rear view, status bar; low then high resolution.
  add("cockpit", -1, cockpit(0, false), F_RLE);
  add("rearview", -1, cockpit(1, false), F_RLE);
  add("status", -1, cockpit(2, false), F_RLE);
  add("cockpith", -1, cockpit(0, true), F_RLE);
  add("rearvieh", -1, cockpit(1, true), F_RLE);
  add("statush", -1, cockpit(2, true), F_RLE);
  // This game's pictures for the slots of the first game's textures: what
  // a first-generation level shows without the first game's archive.
  add("fgwall", -1, metal_plate({22, 40, 30}, 41, true), 0);
  add("fgfloor", -1, metal_plate({30, 26, 40}, 42, false), 0);
  add("fgceil", -1, rock({18, 20, 24}, {32, 34, 38}, 43), 0);
  add("fgpanel", -1, light_panel({20, 50, 24}, 1), 0);
}

// ---- the first game's pictures ----------------------------------------------

// Bricks of the first game's walls: rows of clay bricks in black mortar.
Canvas first_gen_bricks() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      const int row = y / 8, bx = (x + (row % 2) * 8) % 16;
      if (y % 8 == 0 || bx == 0) {
        c.set(x, y, 0);  // mortar: the first game's colour 0, black
        continue;
      }
      const double n = 0.8 + 0.2 * fractal(x, y, 51 + row);
      c.put(x, y, scale(Rgb{54, 24, 12}, n));
    }
  return c;
}

// A checker plate in two tones with diagonal grooves.
Canvas first_gen_checker() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
      const bool groove = (x + y) % 8 == 0;
      c.put(x, y, groove ? Rgb{10, 10, 8} : dark ? Rgb{26, 30, 20} : Rgb{46, 50, 34});
    }
  return c;
}

// Ceiling bands: flat strips of colour (long runs, stored run-length).
Canvas first_gen_bands() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      const int band = y / 8;
      c.put(x, y, band % 2 ? Rgb{12, 22, 48} : Rgb{30, 40, 60});
      if (y % 8 == 7) c.set(x, y, 0);
    }
  return c;
}

// A control panel: a yellow frame around a grid of red lamps.
Canvas first_gen_panel() {
  Canvas c = metal_plate({36, 34, 14}, 52, false);
  c.frame(6, 6, 57, 57, {63, 58, 20}, {20, 18, 4});
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) c.disc(14 + 12 * i, 14 + 12 * j, 4, {63, 12, 8}, 0.5);
  return c;
}

// The exit tunnel's textures as the first game stored them.
Canvas first_gen_tunnel(int kind) {
  switch (kind) {
    case 0: return metal_plate({38, 40, 44}, 61, true);
    case 1: return rock({20, 16, 12}, {40, 32, 24}, 62);
    case 2: return light_panel({60, 50, 20}, 0);
    default: return rock({30, 10, 6}, {20, 20, 20}, 63);
  }
}

}  // namespace

std::vector<KitBitmap> first_gen_pictures() {
  std::vector<KitBitmap> out;
  auto put = [&](const std::string& name, const Canvas& c, int flags) {
    out.push_back(KitBitmap{name, -1, c.w, c.h, flags, c.px});
  };
  put("brick12", first_gen_bricks(), 0);
  put("check21", first_gen_checker(), 0);
  put("bands25", first_gen_bands(), F_RLE);
  put("panel28", first_gen_panel(), F_RLE);
  put("steel1", first_gen_tunnel(0), 0);
  put("rbot061", first_gen_tunnel(1), 0);
  put("rbot062", first_gen_tunnel(2), F_RLE);
  put("rbot063", first_gen_tunnel(3), 0);
  return out;
}

const std::vector<KitBitmap>& bitmaps() {
  if (Catalogue.empty()) build();
  return Catalogue;
}

void bitmaps_redraw() {
  Catalogue.clear();
  Index.clear();
  build();
}

int bitmap_ref(const std::string& name) {
  bitmaps();
  auto it = Index.find(name);
  if (it == Index.end()) die("no bitmap named " + name);
  return it->second;
}

// Run-length encoding, line by line: 0x00..0xDF one pixel, 0xE0 end of line,
// 0xE1..0xFF a run of 1..31 pixels of the colour in the next byte.
bool rle_encode(const KitBitmap& bm, std::vector<uint8_t>& out, bool& big) {
  std::vector<std::vector<uint8_t>> lines(bm.h);
  big = false;
  for (int y = 0; y < bm.h; y++) {
    std::vector<uint8_t>& l = lines[y];
    const uint8_t* p = &bm.pixels[static_cast<size_t>(y) * bm.w];
    int x = 0;
    while (x < bm.w) {
      int n = 1;
      while (x + n < bm.w && p[x + n] == p[x] && n < 31) n++;
      if (n == 1 && p[x] < 0xE0)
        l.push_back(p[x]);
      else {
        l.push_back(static_cast<uint8_t>(0xE0 | n));
        l.push_back(p[x]);
      }
      x += n;
    }
    l.push_back(0xE0);
    if (l.size() > 255) big = true;
  }
  size_t total = 4 + (big ? 2 : 1) * static_cast<size_t>(bm.h);
  for (auto& l : lines) {
    if (l.size() > 32767) return false;
    total += l.size();
  }
  if (total > static_cast<size_t>(bm.w) * bm.h) return false;
  out.clear();
  for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>((total >> (8 * i)) & 0xff));
  for (auto& l : lines) {
    out.push_back(static_cast<uint8_t>(l.size() & 0xff));
    if (big) out.push_back(static_cast<uint8_t>(l.size() >> 8));
  }
  for (auto& l : lines) out.insert(out.end(), l.begin(), l.end());
  return true;
}

}  // namespace kit
