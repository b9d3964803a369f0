// The world outside each level's exit: the exit-data files, their terrain,
// height and satellite pictures, and the exit models as one "exit.ham".
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kit.h"
#include "models.h"

namespace kit {

namespace {

// Plans fills this struct by position, so a field added or moved here must be added or moved in
// each entry there too. Several neighbours are plain ints, and a swap among them would still
// compile.
struct ExitPlan {
  std::string level;  // the level file
  std::string title;
  int n;            // height grid size
  // Both count from 0 and must stay below n. In each plan the row is n / 2 (16 of 32, 32 of 64, 8
  // of 17), so the valley runs through the middle of the grid.
  int column, row;  // exit grid point
  int heading;      // degrees
  int sat_heading, sat_pitch, sat_size;
  int station_heading, station_pitch;
  std::string ground, heights, satellite;
  Rgb ground_tint;
  bool scrambled;
};

const ExitPlan Plans[] = {
    {"k2kit-1",
     "Kit Mine 1",
     32,
     8,
     16,
     0,
     20,
     25,
     300,
     10,
     15,
     "ground1.bbm",
     "height1.bbm",
     "planet1.bbm",
     {50, 36, 22},
     false},
    {"k2kit-2",
     "Kit Mine 2",
     64,
     16,
     32,
     30,
     -40,
     30,
     400,
     -20,
     10,
     "ground2.bbm",
     "height2.bbm",
     "planet2.bbm",
     {36, 46, 58},
     true},
    {"k2kit-3",
     "Kit Mine 3",
     17,
     5,
     8,
     -15,
     60,
     20,
     250,
     30,
     5,
     "ground3.bbm",
     "height3.bbm",
     "planet1.bbm",
     {46, 24, 20},
     false},
};

// Value noise in 0..1: four layers with cells of 16, 8, 4 and 2 pixels, each half as strong as the
// one before. The result depends on the arguments alone, so the same seed gives the same picture
// on each run.
double hash_noise(int x, int y, uint32_t seed, int period) {
  auto lattice = [&](int i, int j) {
    // The second modulo brings a negative index into range too: with period 64, -1 becomes 63.
    i = ((i % period) + period) % period;
    j = ((j % period) + period) % period;
    uint32_t v = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^
                 seed * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return (v & 0xFFFF) / 65535.0;
  };
  double sum = 0, norm = 0, amp = 0.5;
  for (int cell = 16; cell >= 2; cell /= 2, amp /= 2) {
    const int i = x / cell, j = y / cell;
    double fx = (x % cell) / static_cast<double>(cell), fy = (y % cell) / static_cast<double>(cell);
    // Smooths the blend weight so that its slope is zero at the cell edges and no creases show
    // there: 0.25 becomes 0.15625, while 0.5 stays 0.5.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto l = [&](int a, int b) { return lattice(a, b); };
    const double v = (l(i, j) * (1 - fx) + l(i + 1, j) * fx) * (1 - fy) +
                     (l(i, j + 1) * (1 - fx) + l(i + 1, j + 1) * fx) * fy;
    sum += amp * v;
    norm += amp;
  }
  // The weights add up to 0.9375, so dividing by them stretches the sum back to the full 0..1.
  return sum / norm;
}

// Scales the colour and returns its palette index. Adding 0.5 rounds to nearest: 22 at t = 0.35 is
// 7.7 and becomes 8.
uint8_t tint(Rgb c, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return quantise({static_cast<int>(c.r * t + 0.5), static_cast<int>(c.g * t + 0.5),
                   static_cast<int>(c.b * t + 0.5)});
}

// A ground texture that tiles: rock noise with cracks.
std::vector<uint8_t> ground_picture(Rgb c, uint32_t seed) {
  std::vector<uint8_t> px(64 * 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      double t = 0.35 + 0.55 * hash_noise(x, y, seed, 64);
      // Cracks come from a second noise, sampled three times as densely and with its own seed so
      // that they don't follow the rock's shading. A shade of 0.8 drops to 0.44 there.
      if (hash_noise(x * 3, y * 3, seed + 7, 192) > 0.78) t *= 0.55;
      px[static_cast<size_t>(y * 64 + x)] = tint(c, t);
    }
  return px;
}

// Heights: a valley along the exit's row that the ship flies down, hills on
// both sides, the ground around the exit point flat.
std::vector<uint8_t> height_picture(const ExitPlan& p, uint32_t seed) {
  std::vector<uint8_t> px(static_cast<size_t>(p.n) * static_cast<size_t>(p.n));
  // Measures distance across the valley in 64ths of the grid, so its shape doesn't depend on n.
  // With n = 32, four rows off the exit's row is across = 8, a rise of 22.4; the slope reaches its
  // cap of 90 at about 16.
  const double scale = 64.0 / p.n;
  for (int i = 0; i < p.n; i++)
    for (int j = 0; j < p.n; j++) {
      const double across = std::abs(i - p.row) * scale;
      double h =
          std::min(90.0, across * across * 0.35) + 30.0 * hash_noise(i * 4, j * 4, seed, 256) + 10;
      const double near_exit = std::hypot(i - p.row, j - p.column);
      // The radius is in grid points, not scaled: (2, 1) away is flattened, (2, 2) is not.
      if (near_exit < 2.5) h = 12;
      // Pixel j of line i is the height of grid point (i, j).
      px[static_cast<size_t>(i) * static_cast<size_t>(p.n) + static_cast<size_t>(j)] =
          static_cast<uint8_t>(std::clamp(h, 0.0, 255.0));
    }
  return px;
}

// A planet with a lit side on the black sky.
std::vector<uint8_t> planet_picture(Rgb c, uint32_t seed) {
  std::vector<uint8_t> px(64 * 64, quantise({0, 0, 0}));
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      const double dx = (x - 31.5) / 30.0, dy = (y - 31.5) / 30.0, r2 = dx * dx + dy * dy;
      // Leaves the sky black outside the disc and keeps the square root below from a negative
      // argument.
      if (r2 > 1) continue;
      const double dz = std::sqrt(1 - r2);
      // Light falls from low x and low y, towards the viewer; the floor of 0.15 keeps the dark
      // side visible against the sky.
      const double lit = std::max(0.15, -0.5 * dx - 0.4 * dy + 0.75 * dz);
      // Stepping y four times as fast squeezes the noise vertically, which gives horizontal bands.
      const double bands = 0.75 + 0.25 * hash_noise(x, y * 4, seed, 256);
      px[static_cast<size_t>(y * 64 + x)] = tint(c, lit * bands);
    }
  return px;
}

// The values carry no names, so their order is the format; firstgen.cpp writes its own exit data
// in the same order. The column comes before the row.
std::string exit_text(const ExitPlan& p) {
  std::string s;
  s += "; The world outside " + p.title + "'s exit\n";
  s += p.ground + "        ; terrain texture\n";
  s += p.heights + "        ; terrain heights, " + std::to_string(p.n) + " x " +
       std::to_string(p.n) + "\n";
  s += "\n";
  s += std::to_string(p.column) + "," + std::to_string(p.row) +
       "   ; exit grid point: column, row\n";
  s += "  " + std::to_string(p.heading) + "   ; exit heading, degrees\n";
  s += p.satellite + "\t; satellite\n";
  s += std::to_string(p.sat_heading) + "," + std::to_string(p.sat_pitch) +
       "   ; satellite heading, pitch\n";
  s += std::to_string(p.sat_size) + "\n";
  s += ";\n";
  s += std::to_string(p.station_heading) + "," + std::to_string(p.station_pitch) +
       "   ; station heading, pitch\n";
  return s;
}

// Every character of a line scrambled, the line ends kept.
std::vector<uint8_t> scrambled(const std::string& text) {
  std::vector<uint8_t> out;
  for (char ch : text) {
    if (ch == '\n') {
      out.push_back('\n');
      continue;
    }
    const uint8_t b = text_scramble_byte(static_cast<uint8_t>(ch));
    // A scrambled byte that equals a line end would split the line for a reader, so the build
    // stops instead.
    if (b == '\n' || b == '\r') die(std::string("exit data: '") + ch + "' scrambles to a line end");
    out.push_back(b);
  }
  return out;
}

std::vector<uint8_t> bytes_of(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

bool write_exit_data(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir + "/fixtures", ec);
  uint32_t seed = 300;
  for (const ExitPlan& p : Plans) {
    const std::string text = exit_text(p);
    // A scrambled level goes into the hog as ".txb", with its plain text kept beside it in
    // fixtures; the others go in as plain ".END".
    if (p.scrambled) {
      hog_add(p.level + ".txb", scrambled(text));
      if (!write_file(dir + "/fixtures", p.level + ".END", bytes_of(text))) return false;
    } else {
      hog_add(p.level + ".END", bytes_of(text));
    }
    if (!write_file(dir, p.ground,
                    iff_bytes(64, 64, ground_picture(p.ground_tint, seed), false, true)))
      return false;
    if (!write_file(dir, p.heights,
                    iff_bytes(p.n, p.n, height_picture(p, seed + 1), seed % 2 == 0, true)))
      return false;
    // A level uses seed, seed + 1 and seed + 7 (300, 301, 307), so a step of 10 keeps the levels'
    // noise apart.
    seed += 10;
  }
  // Written once after the loop because plans share satellites: levels 1 and 3 both name
  // planet1.bbm. A new satellite name in Plans needs its own picture here.
  if (!write_file(dir, "planet1.bbm",
                  iff_bytes(64, 64, planet_picture({58, 40, 24}, 71), false, false)))
    return false;
  if (!write_file(dir, "planet2.bbm",
                  iff_bytes(64, 64, planet_picture({30, 44, 62}, 72), true, true)))
    return false;

  // The exit models as the single file the game looks for first.
  const std::vector<BuiltModel>& m = file_models();
  Bytes ham;
  // Both headers come before both byte codes, the same layout that archive_bytes in firstgen.cpp
  // gives the models.
  ham.append(m[0].header);
  ham.append(m[1].header);
  ham.append(m[0].code);
  ham.append(m[1].code);
  return write_file(dir + "/fixtures", "exit.ham", ham.b);
}

}  // namespace kit
