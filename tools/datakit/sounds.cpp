// The sounds of the game, synthesised from code at both output rates and
// packed into "karvane2.s11" (11025 Hz) and "karvane2.s22" (22050 Hz):
// "KSND", version 1, the sound count, a 20-byte header per sound (name,
// length, data length, offset into the data area), then the data area of
// unsigned 8-bit samples. Also the game's sound numbering (Sound_map).
#include "sounds.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kit.h"

namespace kit {
namespace {

// How a sound is made: base frequency, end frequency, length, noise share,
// decay, tremolo.
struct Recipe {
  // At most 8 characters, or pack dies. Names should stay unique, since sound_index returns the
  // first match.
  const char* name;
  double f0, f1;  // Hz, swept from f0 to f1
  double seconds;
  double noise;    // 0 tone .. 1 noise
  // Amplitude is multiplied by exp(-decay * t): at 10, a sound is down to about 37% after 0.1 s. 0
  // keeps it level until the closing fade.
  double decay;    // exponential decay rate per second
  double tremolo;  // Hz of amplitude modulation, 0 none
  // Any value other than 0 and 1 gives the saw.
  int wave;        // 0 sine, 1 square, 2 saw
};

// The position in this table is the sound's index in both sound files and the value stored in
// Sound_map. Rows can be added or moved, as the maps look sounds up by name, but the sound files
// and the game data must then be rebuilt together. Indices must stay below 255, which means no
// sound.
const Recipe Sounds[] = {
    {"laser", 1800, 300, 0.22, 0.05, 10, 0, 1},
    {"vulcan", 200, 120, 0.09, 0.8, 30, 0, 1},
    {"plasma", 600, 900, 0.25, 0.2, 8, 40, 0},
    {"fusion", 150, 600, 0.45, 0.3, 4, 25, 2},
    {"missile", 400, 180, 0.50, 0.6, 4, 0, 2},
    {"robshot", 1200, 500, 0.20, 0.1, 12, 0, 2},
    {"flare", 2500, 2000, 0.15, 0.5, 15, 0, 0},
    {"explode1", 120, 40, 0.70, 0.9, 5, 0, 0},
    {"explode2", 80, 25, 1.40, 0.95, 2.5, 0, 0},
    {"hitwall", 900, 200, 0.12, 0.7, 25, 0, 0},
    {"hitrobot", 500, 150, 0.15, 0.5, 20, 0, 1},
    {"hitplyr", 300, 80, 0.30, 0.6, 8, 0, 1},
    {"bump", 90, 60, 0.15, 0.4, 20, 0, 0},
    {"doorop", 110, 180, 0.80, 0.3, 1, 6, 2},
    {"doorcls", 180, 100, 0.70, 0.3, 1.5, 6, 2},
    {"pickup", 700, 1400, 0.20, 0.0, 6, 0, 0},
    {"pwrup", 500, 1000, 0.35, 0.0, 3, 12, 0},
    {"key", 1000, 1500, 0.40, 0.0, 3, 8, 0},
    {"weapon", 300, 900, 0.40, 0.0, 3, 0, 1},
    {"select", 900, 900, 0.06, 0.0, 20, 0, 1},
    {"noselect", 160, 140, 0.20, 0.0, 4, 0, 1},
    {"siren", 500, 900, 0.60, 0.0, 0.5, 0, 1},
    {"countd", 1000, 1000, 0.12, 0.0, 10, 0, 0},
    // The countdown's voice: a buzz at speaking pitch falling as a spoken
    // word does, one or two syllables, a hiss for "six"; and the longer
    // announcement at the countdown's start.
    {"count0", 200, 140, 0.45, 0.10, 3, 4.4, 2},
    {"count1", 190, 135, 0.30, 0.05, 4, 0, 2},
    {"count2", 235, 170, 0.28, 0.08, 4, 0, 2},
    {"count3", 250, 160, 0.32, 0.15, 4, 0, 2},
    {"count4", 180, 140, 0.34, 0.12, 4, 0, 2},
    {"count5", 215, 150, 0.36, 0.12, 3, 0, 2},
    {"count6", 240, 200, 0.30, 0.35, 5, 0, 2},
    {"count7", 225, 150, 0.42, 0.15, 3, 4.8, 2},
    {"count8", 230, 190, 0.26, 0.08, 5, 0, 2},
    {"count9", 205, 150, 0.34, 0.05, 4, 0, 2},
    {"announce", 210, 140, 1.60, 0.10, 0.8, 5.0, 2},
    {"alarm", 700, 500, 0.80, 0.0, 0.5, 4, 1},
    {"hum", 60, 60, 1.00, 0.05, 0, 3, 2},
    {"ffoff", 400, 60, 0.50, 0.2, 3, 0, 2},
    {"lava", 300, 300, 0.60, 0.9, 2, 7, 0},
    {"water", 600, 200, 0.50, 0.8, 3, 11, 0},
    {"engine", 70, 70, 1.00, 0.5, 0, 9, 2},
    {"burnend", 120, 50, 0.40, 0.6, 6, 0, 2},
    {"cloak", 200, 1200, 0.60, 0.2, 2, 0, 0},
    {"decloak", 1200, 200, 0.60, 0.2, 2, 0, 0},
    {"beep", 1600, 1600, 0.08, 0.0, 12, 0, 0},
    {"hostage", 600, 1200, 0.50, 0.0, 2, 10, 0},
    {"cheat", 300, 2000, 0.50, 0.0, 2, 0, 1},
    {"type", 3000, 2500, 0.03, 0.7, 60, 0, 1},
    {"ambient", 90, 110, 1.50, 0.2, 0, 0.5, 0},
    {"robsee", 300, 500, 0.40, 0.1, 3, 15, 2},
    {"robatk", 500, 300, 0.30, 0.2, 5, 20, 2},
    {"claw", 800, 300, 0.15, 0.6, 15, 0, 1},
    {"gate", 100, 1000, 0.80, 0.3, 1.5, 20, 0},
    {"materl", 200, 1500, 0.70, 0.2, 1.5, 30, 0},
    {"transfer", 900, 1100, 0.25, 0.1, 4, 0, 0},
    {"secret", 300, 1500, 1.00, 0.1, 1, 5, 0},
    {"steal", 1500, 400, 0.30, 0.2, 5, 0, 1},
    {"glass", 3000, 1500, 0.40, 0.8, 8, 0, 0},
};

// The game's sound numbers and the sound each plays; numbers not listed have
// no sound (255). The last column tells whether the sound stays in the
// low-memory set.
struct Mapping {
  // 0 to 253; sound_maps dies on anything else. If a number is listed twice, the later entry wins.
  int number;
  const char* sound;
  // False drops the number from the low-memory set, except that 101 to 109 fall back to 100 there.
  bool low_memory;
};
const Mapping Sound_numbers[] = {
    {0, "hitplyr", true},    {2, "hitrobot", true},  {3, "explode1", true},
    {11, "explode1", true},  {17, "bump", true},     {20, "hitrobot", true},
    {21, "lava", true},      {26, "pickup", true},   {27, "hitwall", true},
    {30, "hitwall", true},   {31, "explode2", true}, {32, "siren", true},
    {33, "explode2", true},  {34, "noselect", true}, {35, "hitrobot", true},
    {39, "select", true},    {40, "bump", true},     {41, "hitwall", true},
    {42, "hum", false},      {43, "ffoff", true},    {47, "doorop", true},
    {48, "doorcls", true},   {50, "beep", true},     {51, "beep", false},
    {52, "pwrup", true},     {53, "pwrup", true},    {54, "key", true},
    {55, "weapon", true},    {56, "pickup", true},   {57, "pickup", true},
    {58, "gate", true},      {59, "materl", true},   {60, "laser", true},
    {61, "vulcan", true},    {62, "transfer", true}, {63, "plasma", true},
    {64, "fusion", true},    {65, "missile", true},  {66, "robshot", true},
    {67, "flare", true},     {68, "missile", true},  {70, "bump", true},
    {71, "hitplyr", true},   {91, "hostage", true},  {94, "ambient", false},
    {95, "type", false},     {100, "count0", true},  {101, "count1", false},
    {102, "count2", false},  {103, "count3", false}, {104, "count4", false},
    {105, "count5", false},  {106, "count6", false}, {107, "count7", false},
    {108, "count8", false},  {109, "count9", false}, {113, "alarm", true},
    {114, "announce", true}, {122, "beep", true},    {150, "lava", true},
    {151, "lava", true},     {152, "water", true},   {153, "water", false},
    {154, "select", true},   {155, "select", true},  {156, "noselect", true},
    {157, "glass", true},    {158, "water", true},   {160, "cloak", true},
    {161, "decloak", true},  {163, "decloak", true}, {180, "robsee", true},
    {181, "robatk", true},   {182, "claw", true},    {183, "robsee", false},
    {200, "cheat", true},    {222, "lava", true},    {223, "water", true},
    {232, "water", true},    {233, "water", true},   {241, "transfer", true},
    {244, "steal", true},    {246, "ffoff", true},   {247, "engine", true},
    {248, "burnend", true},  {249, "secret", true},
};

// Builds the samples one by one from an oscillator, held noise and an envelope. The fixed seed
// makes the output the same on every run. The length is cut to whole samples: 0.22 s at 11025 Hz
// is 2425.5, so 2425 samples.
std::vector<uint8_t> synthesise(const Recipe& r, int rate) {
  int n = static_cast<int>(r.seconds * rate);
  std::vector<uint8_t> out(static_cast<size_t>(n));
  double phase = 0;
  uint32_t seed = 12345;
  double noise_hold = 0;
  for (int i = 0; i < n; i++) {
    double t = static_cast<double>(i) / rate, u = t / r.seconds;
    double f = r.f0 + (r.f1 - r.f0) * u;
    // The phase is summed sample by sample because the frequency changes as the sound runs;
    // computing it as f * t would bend the sweep. It counts cycles, and the floor keeps it in 0 to
    // 1, which the square and saw below rely on.
    phase += f / rate;
    phase -= std::floor(phase);
    double tone = r.wave == 0   ? std::sin(phase * 6.283185307179586)
                  : r.wave == 1 ? (phase < 0.5 ? 0.8 : -0.8)
                                : 2 * phase - 1;
    // Noise held for a fixed time so that both rates sound alike.
    if (i % (rate / 11025 > 0 ? rate / 11025 : 1) == 0) {
      seed = seed * 1103515245u + 12345u;
      // Takes 15 bits of the generator, 0 to 32767, and maps them to -1 to 1.
      noise_hold = ((seed >> 16) & 0x7fff) / 16383.5 - 1.0;
    }
    double s = tone * (1 - r.noise) + noise_hold * r.noise;
    // The fade covers the last twentieth of the sound, where (1 - u) * 20 drops below 1. It brings
    // the wave close to the middle level, so the sound does not end in a click.
    double env = std::exp(-r.decay * t) * std::min(1.0, (1 - u) * 20);  // short fade at the end
    // Swings the amplitude between 0.5 and 1, so tremolo never raises the level.
    if (r.tremolo > 0) env *= 0.75 + 0.25 * std::sin(t * r.tremolo * 6.283185307179586);
    // 128 is silence in unsigned samples. With the table's values s * env stays within -1 to 1,
    // giving 28 to 228; the clamp matters only for recipes beyond that.
    int v = 128 + static_cast<int>(std::lround(s * env * 100));
    out[static_cast<size_t>(i)] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  return out;
}

// Headers and samples grow in separate buffers and are joined at the end. Sounds keep the order
// they are given in, which fixes their indices.
std::vector<uint8_t> pack(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& sounds) {
  Bytes head, data;
  head.bytes("KSND", 4);
  head.i32(1);
  head.i32(static_cast<int32_t>(sounds.size()));
  for (const auto& [name, samples] : sounds) {
    if (name.size() > 8) die("sound name too long: " + name);
    head.name(name, 8);
    // Length and data length are equal, since the samples are stored as they are, one byte each.
    head.i32(static_cast<int32_t>(samples.size()));
    head.i32(static_cast<int32_t>(samples.size()));
    // Must be taken before this sound's samples are added. At 11025 Hz laser is at 0, vulcan at
    // 2425 and plasma at 2425 + 992 = 3417.
    head.i32(static_cast<int32_t>(data.size()));
    data.bytes(samples.data(), samples.size());
  }
  head.append(data);
  return head.b;
}

}  // namespace

int sound_index(const std::string& name) {
  int i = 0;
  for (const Recipe& r : Sounds) {
    if (name == r.name) return i;
    i++;
  }
  die("no sound named " + name);
}

// map turns a game sound number into an index in the sound files, while alt turns it into another
// sound number. Both arrays must have room for 254 entries.
void sound_maps(uint8_t map[254], uint8_t alt[254]) {
  for (int i = 0; i < 254; i++) map[i] = alt[i] = 255;
  for (const Mapping& m : Sound_numbers) {
    if (m.number < 0 || m.number >= 254) die("sound number out of range");
    map[m.number] = static_cast<uint8_t>(sound_index(m.sound));
    // Number 105 (count5) gets map 28 but alt 100, so every countdown number shares count0 in low
    // memory; 42 (hum) gets alt 255, no sound.
    alt[m.number] = static_cast<uint8_t>(m.low_memory                         ? m.number
                                         : 100 <= m.number && m.number <= 109 ? 100
                                                                              : 255);
  }
}

// Stops at the first file that fails, so the 11025 Hz file may already be written when this
// returns false.
bool write_sound_files(const std::string& dir) {
  for (int rate : {11025, 22050}) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> all;
    for (const Recipe& r : Sounds) all.emplace_back(r.name, synthesise(r, rate));
    if (!write_file(dir, rate == 11025 ? "karvane2.s11" : "karvane2.s22", pack(all))) return false;
  }
  return true;
}

// Packs raw sample files unchanged, so they must already be unsigned 8-bit at the rate wanted.
// Indices follow the argument order; to fit sound_maps it must match Sounds. Returns 2 for bad
// arguments and 1 for a file that cannot be read or written.
int pack_sounds(int argc, char** argv) {
  // argv: --pack-sounds OUT NAME=RAWFILE ...
  if (argc < 3) {
    std::fprintf(stderr, "usage: kvx-datakit --pack-sounds OUT NAME=RAWFILE...\n");
    return 2;
  }
  std::vector<std::pair<std::string, std::vector<uint8_t>>> all;
  for (int i = 3; i < argc; i++) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    // Holds names to 1 to 8 characters before pack would die on them. Only the first '=' splits,
    // so the path may contain others.
    if (eq == std::string::npos || eq == 0 || eq > 8) {
      std::fprintf(stderr, "kvx-datakit: bad sound argument %s\n", argv[i]);
      return 2;
    }
    std::ifstream in(arg.substr(eq + 1), std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "kvx-datakit: cannot read %s\n", arg.substr(eq + 1).c_str());
      return 1;
    }
    all.emplace_back(arg.substr(0, eq),
                     std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  }
  std::string out = argv[2];
  // write_file takes directory and name apart: "snd/my.s22" becomes "snd" and "my.s22", and a bare
  // name goes to the working directory.
  size_t slash = out.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : out.substr(0, slash);
  std::string name = slash == std::string::npos ? out : out.substr(slash + 1);
  return write_file(dir, name, pack(all)) ? 0 : 1;
}

}  // namespace kit
