// The kit's pictures: PCX backgrounds of the screens shown first and the IFF
// textures of the exit tunnel, all drawn from code against the kit palette.
//
// PCX: 128-byte header (10, 5, 1, 8, xmin, ymin, xmax, ymax, ..., planes 1,
// bytes per line), run-length rows (a byte >= 0xC0 is a run of its low six
// bits of the byte that follows, at most 63), tag 12 and 768 bytes of 8-bit
// palette. IFF: a big-endian FORM of "PBM " or "ILBM" with BMHD, CMAP and
// BODY chunks, rows ByteRun1-compressed or plain, padded to even lengths.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bdf.h"
#include "kit.h"

namespace kit {
namespace {

int near(int r, int g, int b) { return quantise({r, g, b}); }

struct image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  image(int w_, int h_, uint8_t fill = 0) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, fill) {}
  uint8_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  void put(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < w && y < h) at(x, y) = static_cast<uint8_t>(c);
  }
};

// The kit's deterministic noise.
struct lcg {
  uint32_t s;
  explicit lcg(uint32_t seed) : s(seed) {}
  int next() {
    s = s * 1103515245u + 12345u;
    return static_cast<int>((s >> 16) & 0x7FFF);
  }
};

// Smooth value noise in 0..1 on a lattice of the given cell size.
// With a period (in pixels, a multiple of the cell) the noise repeats, so
// that a picture of that size tiles without seams.
double value_noise(int x, int y, int cell, uint32_t seed, int period = 0) {
  auto lattice = [&](int i, int j) {
    if (period > 0) {
      i %= period / cell;
      j %= period / cell;
    }
    uint32_t v = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^
                 seed * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return (v & 0xFFFF) / 65535.0;
  };
  int i = x / cell, j = y / cell;
  double fx = (x % cell) / static_cast<double>(cell), fy = (y % cell) / static_cast<double>(cell);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  double a = lattice(i, j), b = lattice(i + 1, j), c = lattice(i, j + 1), d = lattice(i + 1, j + 1);
  return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

double fractal(int x, int y, int cell, uint32_t seed, int period = 0) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < 4 && cell >= 1; o++, cell /= 2, amp /= 2) {
    sum += amp * value_noise(x, y, cell, seed + o, period);
    norm += amp;
  }
  return sum / norm;
}

// Colour of a 6-bit (r, g, b) scaled by t (0..1), looked up in the palette.
int shade(double r, double g, double b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return near(static_cast<int>(r * t + 0.5), static_cast<int>(g * t + 0.5),
              static_cast<int>(b * t + 0.5));
}

void stars(image& im, uint32_t seed, int count) {
  lcg rng(seed);
  for (int i = 0; i < count; i++) {
    int x = rng.next() % im.w, y = rng.next() % im.h;
    int v = 20 + rng.next() % 44;
    int tint = rng.next() % 3;
    im.put(x, y, near(tint == 0 ? v : v * 3 / 4, v * 7 / 8, tint == 2 ? v : v * 3 / 4));
    if (v > 56 && im.w > 320) {  // a few bright stars get a cross in the large pictures
      int c = near(v / 2, v / 2, v / 2);
      im.put(x - 1, y, c);
      im.put(x + 1, y, c);
      im.put(x, y - 1, c);
      im.put(x, y + 1, c);
    }
  }
}

// Big letters from a bitmap font, scaled by s, in a vertical colour ramp.
void draw_title(image& im, const bdf_font& f, const std::string& text, int s, int top) {
  int w = static_cast<int>(text.size()) * f.width * s;
  int left = (im.w - w) / 2;
  for (size_t i = 0; i < text.size(); i++) {
    int code = static_cast<unsigned char>(text[i]);
    for (int y = 0; y < f.height * s; y++)
      for (int x = 0; x < f.width * s; x++) {
        if (!f.ink(code, x / s, y / s)) continue;
        double t = static_cast<double>(y) / (f.height * s);
        int px = left + static_cast<int>(i) * f.width * s + x, py = top + y;
        im.put(px + std::max(1, s / 2), py + std::max(1, s / 2), near(8, 4, 0));
        im.put(px, py, shade(63, 58 - 30 * t, 28 - 28 * t, 1.0));
      }
  }
}

image title_picture(const bdf_font& big, int w, int h) {
  image im(w, h, static_cast<uint8_t>(near(0, 0, 0)));
  stars(im, 11, w * h / 180);
  // A planet rising at the bottom, lit from the upper left.
  double cx = w * 0.62, cy = h * 1.55, r = h * 0.95;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
      if (d > r) {
        if (d < r * 1.025)
          im.at(x, y) = static_cast<uint8_t>(shade(20, 30, 63, 1 - (d - r) / (r * 0.025)));
        continue;
      }
      double light = std::clamp(-(dx * 0.5 + dy * 0.85) / r, 0.0, 1.0);
      double n = fractal(x, y, std::max(4, w / 20), 5);
      im.at(x, y) = static_cast<uint8_t>(
          shade(50 + 13 * n, 30 + 20 * n, 18, 0.15 + 0.85 * light * (0.6 + 0.4 * n)));
    }
  int s = std::max(1, w / 96);
  draw_title(im, big, "KARVANE", s, h / 6);
  return im;
}

// Brushed plates with bevelled seams and a tint, for the menu and score
// backgrounds.
image plate_picture(int w, int h, double r, double g, double b, uint32_t seed) {
  image im(w, h);
  int plate = std::max(16, w / 8);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      double n = fractal(x, y, std::max(4, w / 16), seed);
      double grain = value_noise(x, y / 8 + 1, 2, seed + 9);
      double t = 0.22 + 0.3 * n + 0.06 * grain;
      int px = x % plate, py = y % (plate * 3 / 4);
      if (px == 0 || py == 0)
        t *= 0.35;
      else if (px == 1 || py == 1)
        t *= 1.5;
      if ((px == 4 || px == plate - 4) && (py == 4 || py == plate * 3 / 4 - 4)) t = 0.9;  // rivets
      // Darker in the middle, so that text over it reads well.
      if (y >= h / 6 && y < h * 5 / 6 && x >= w / 8 && x < w * 7 / 8) t *= 0.6;
      im.at(x, y) = static_cast<uint8_t>(shade(r, g, b, t));
    }
  return im;
}

image star_picture(int w, int h) {
  image im(w, h, static_cast<uint8_t>(near(0, 0, 0)));
  for (int y = 0; y < h; y++)  // a faint nebula
    for (int x = 0; x < w; x++) {
      double n = fractal(x, y, std::max(8, w / 6), 23);
      if (n > 0.55) im.at(x, y) = static_cast<uint8_t>(shade(24, 8, 30, (n - 0.55) * 1.6));
    }
  stars(im, 29, w * h / 90);
  return im;
}

image map_picture(int w, int h) {
  image im(w, h, static_cast<uint8_t>(near(0, 0, 4)));
  int step = std::max(8, w / 32);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (x % step == 0 || y % step == 0) im.at(x, y) = static_cast<uint8_t>(near(0, 6, 14));
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2)
        im.at(x, y) = static_cast<uint8_t>(near(10, 20, 40));
    }
  return im;
}

// A 64 x 64 texture: steel plates with rivets, or panels with lights.
image texture_picture(int kind) {
  image im(64, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      double n = fractal(x, y, 16, 40 + kind);
      double t = 0.45 + 0.35 * n;
      int px = x % 32, py = y % 32;
      if (px == 0 || py == 0)
        t = 0.2;
      else if (px == 1 || py == 1)
        t = 0.85;
      if ((px == 4 || px == 28) && (py == 4 || py == 28)) t = 1.0;
      int c;
      switch (kind) {
        case 0: c = shade(48, 50, 54, t); break;
        case 1: c = shade(50, 34, 20, t); break;
        case 2: c = shade(30, 44, 36, t); break;
        default: c = shade(40, 36, 56, t); break;
      }
      if (kind > 0 && px > 10 && px < 22 && py > 12 && py < 20) c = near(63, 20 + kind * 12, 10);
      im.at(x, y) = static_cast<uint8_t>(c);
    }
  return im;
}

// The status bar's background: a 64 x 64 tile of dark plates that repeats
// without seams around a reduced game window.
image tile_picture() {
  image im(64, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      double t = 0.25 + 0.3 * fractal(x, y, 16, 61, 64);
      int px = x % 32, py = y % 32;
      if (px == 31 || py == 31)
        t *= 0.4;
      else if (px == 0 || py == 0)
        t *= 1.6;
      if ((px == 3 || px == 28) && (py == 3 || py == 28)) t = 0.8;
      im.at(x, y) = static_cast<uint8_t>(shade(40, 42, 46, t));
    }
  return im;
}

// --- PCX -------------------------------------------------------------------

std::vector<uint8_t> pcx_file(const image& im) {
  Bytes out;
  out.u8(10);
  out.u8(5);
  out.u8(1);
  out.u8(8);
  out.u16(0);
  out.u16(0);
  out.u16(im.w - 1);
  out.u16(im.h - 1);
  out.u16(0);
  out.u16(0);
  out.zeros(48);
  out.u8(0);
  out.u8(1);      // one plane
  out.u16(im.w);  // bytes per line
  out.u16(0);
  out.zeros(58);
  for (int y = 0; y < im.h; y++) {
    const uint8_t* row = &im.px[static_cast<size_t>(y) * im.w];
    int x = 0;
    while (x < im.w) {
      int n = 1;
      while (x + n < im.w && n < 63 && row[x + n] == row[x]) n++;
      if (n > 1 || row[x] >= 0xC0) out.u8(0xC0 | n);
      out.u8(row[x]);
      x += n;
    }
  }
  out.u8(12);
  for (int i = 0; i < 256; i++) {
    Rgb c = palette_color(i);
    out.u8(c.r * 4);
    out.u8(c.g * 4);
    out.u8(c.b * 4);
  }
  return out.b;
}

// --- IFF -------------------------------------------------------------------

// Big-endian byte buffer of the IFF writer.
struct be_bytes {
  std::vector<uint8_t> b;
  void u8(int v) { b.push_back(static_cast<uint8_t>(v & 0xFF)); }
  void u16(int v) {
    u8(v >> 8);
    u8(v);
  }
  void u32(uint32_t v) {
    u16(static_cast<int>(v >> 16));
    u16(static_cast<int>(v & 0xFFFF));
  }
  void tag(const char* t) { b.insert(b.end(), t, t + 4); }
  void append(const std::vector<uint8_t>& o) { b.insert(b.end(), o.begin(), o.end()); }
};

// ByteRun1: literal groups of up to 128 bytes (code n - 1), repeats of 2 to
// 128 bytes (code 1 - n).
void byterun1(be_bytes& out, const uint8_t* p, int n) {
  int i = 0;
  while (i < n) {
    int run = 1;
    while (i + run < n && run < 128 && p[i + run] == p[i]) run++;
    if (run >= 2) {
      out.u8(1 - run);
      out.u8(p[i]);
      i += run;
      continue;
    }
    int lit = 1;
    while (i + lit < n && lit < 128 && !(i + lit + 1 < n && p[i + lit] == p[i + lit + 1])) lit++;
    out.u8(lit - 1);
    out.b.insert(out.b.end(), p + i, p + i + lit);
    i += lit;
  }
}

void chunk(be_bytes& form, const char* tag, const be_bytes& data) {
  form.tag(tag);
  form.u32(static_cast<uint32_t>(data.b.size()));
  form.append(data.b);
  if (data.b.size() & 1) form.u8(0);
}

std::vector<uint8_t> iff_file(const image& im, bool planar, bool compress) {
  be_bytes bmhd;
  bmhd.u16(im.w);
  bmhd.u16(im.h);
  bmhd.u16(0);
  bmhd.u16(0);
  bmhd.u8(8);                 // planes
  bmhd.u8(0);                 // no masking
  bmhd.u8(compress ? 1 : 0);  // ByteRun1 or none
  bmhd.u8(0);
  bmhd.u16(0);  // transparent colour
  bmhd.u8(5);   // aspect 5:6, the 320 x 200 screen's pixels
  bmhd.u8(6);
  bmhd.u16(320);
  bmhd.u16(200);
  be_bytes cmap;
  for (int i = 0; i < 256; i++) {
    Rgb c = palette_color(i);
    cmap.u8(c.r * 4);
    cmap.u8(c.g * 4);
    cmap.u8(c.b * 4);
  }
  be_bytes body;
  int rowbytes = planar ? (im.w + 7) / 8 : im.w;
  int stored = rowbytes + (rowbytes & 1);
  std::vector<uint8_t> row(static_cast<size_t>(stored));
  for (int y = 0; y < im.h; y++) {
    for (int p = 0; p < (planar ? 8 : 1); p++) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < im.w; x++) {
        uint8_t v = im.px[static_cast<size_t>(y) * im.w + x];
        if (!planar)
          row[x] = v;
        else if ((v >> p) & 1)
          row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      if (compress)
        byterun1(body, row.data(), stored);
      else
        body.append(row);
    }
  }
  be_bytes form;
  form.tag(planar ? "ILBM" : "PBM ");
  chunk(form, "BMHD", bmhd);
  chunk(form, "CMAP", cmap);
  chunk(form, "BODY", body);
  be_bytes out;
  out.tag("FORM");
  out.u32(static_cast<uint32_t>(form.b.size()));
  out.append(form.b);
  return out.b;
}

}  // namespace

std::vector<uint8_t> iff_bytes(int w, int h, const std::vector<uint8_t>& px, bool planar,
                               bool compress) {
  image im(w, h);
  im.px = px;
  return iff_file(im, planar, compress);
}

std::vector<uint8_t> pcx_picture_bytes(int w, int h, const std::vector<uint8_t>& px) {
  image im(w, h);
  im.px = px;
  im.px.resize(static_cast<size_t>(w) * h);
  return pcx_file(im);
}

bool write_pictures(const std::string& outdir) {
  bdf_font big;
  if (!bdf_read(bdf_misc_fixed_path("9x15B"), big)) return false;
  struct pcx_item {
    const char* name;
    image im;
  };
  const pcx_item pcx[] = {
      {"karvane.pcx", title_picture(big, 320, 200)},
      {"karvaneb.pcx", title_picture(big, 640, 480)},
      {"menu.pcx", plate_picture(320, 200, 34, 40, 54, 3)},
      {"menub.pcx", plate_picture(640, 480, 34, 40, 54, 3)},
      {"scores.pcx", plate_picture(320, 200, 54, 36, 26, 7)},
      {"scoresb.pcx", plate_picture(640, 480, 54, 36, 26, 7)},
      {"stars.pcx", star_picture(320, 200)},
      {"starsb.pcx", star_picture(640, 480)},
      {"MAP.PCX", map_picture(320, 400)},
      {"mapb.pcx", map_picture(640, 480)},
      {"statback.pcx", tile_picture()},
  };
  for (const pcx_item& p : pcx)
    if (!write_file(outdir, p.name, pcx_file(p.im))) return false;
  // The exit tunnel's textures, in each of the IFF forms the game reads.
  struct iff_item {
    const char* name;
    int kind;
    bool planar, compress;
  };
  const iff_item iff[] = {
      {"steel1.bbm", 0, true, true},
      {"rbot061.bbm", 1, false, true},
      {"rbot062.bbm", 2, false, false},
      {"rbot063.bbm", 3, true, false},
  };
  for (const iff_item& t : iff)
    if (!write_file(outdir, t.name, iff_file(texture_picture(t.kind), t.planar, t.compress)))
      return false;
  return true;
}

}  // namespace kit
