// The first game's data: its palette "karvane1.256", its bitmap archive
// "karvane.pig" and a first-generation mission "missions/kvx1.msn" with its
// hog "missions/kvx1.hog" (one level, "kvx1-1.rkl", and its exit data).
//
// The archive, little-endian:
//   0                 i32 D, the position of the directory
//   8                 800 x i16: the bitmap index (1..N) of each of the first
//                     game's texture numbers, 0 for the textures it lacks
//   2048              the exit tunnel's two 734-byte model headers (tunnel,
//                     destroyed tunnel), then the tunnel's byte code and the
//                     destroyed tunnel's
//   D                 i32 N bitmaps, i32 M sounds
//   D + 8             N headers of 17 bytes: char[8] name, animation byte,
//                     width, height, flags, average colour, i32 offset from
//                     the data area
//   D + 8 + 17N       M sound headers of 20 bytes: char[8] name, i32 length,
//                     i32 data length, i32 offset
//   D + 8 + 17N + 20M the data area (raw rows, or run-length data that starts
//                     with its own i32 size), then zeros to the file's length
// The file's length names the edition: 196608 bytes is the edition whose
// archive holds the exit models, 212992 one that stores colours 0 and 255
// exchanged ("fixtures/karvanex.pig", without the models).
//
// The first game's palette holds the colours of the level palette in another
// order, so that a picture shows right only once its colours are converted.
#include <array>
#include <filesystem>
#include <fstream>
#include <map>

#include "kit.h"
#include "mine.h"
#include "models.h"

namespace kit {

namespace {

constexpr int ARCHIVE_LENGTH_EXIT_MODELS = 196608;
constexpr int ARCHIVE_LENGTH_EXCHANGED = 212992;
constexpr int TEXTURE_COUNT = 800;
constexpr int EXIT_MODELS_AT = 2048;
constexpr int SOUND_COUNT = 2;

// Which of the first game's textures the pictures are.
const std::pair<int, const char*> Texture_pictures[] = {
    {12, "brick12"}, {21, "check21"}, {25, "bands25"}, {28, "panel28"}};

// The first game's colour i is the level palette's colour Order(i); 0 (black)
// and the two special colours keep their places.
int order(int i) { return i == 0 || i >= 254 ? i : 1 + (i - 1) * 97 % 253; }

bool write_first_gen_palette(const std::string& dir) {
  std::ifstream in(dir + "/durozi.256", std::ios::binary);
  std::vector<uint8_t> level((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (level.size() < 768 + 34 * 256) die("durozi.256 is missing or short");
  std::array<int, 256> inverse{};
  for (int i = 0; i < 256; i++) inverse[static_cast<size_t>(order(i))] = i;
  std::vector<uint8_t> out(768 + 34 * 256);
  for (int i = 0; i < 256; i++)
    for (int k = 0; k < 3; k++)
      out[static_cast<size_t>(3 * i + k)] = level[static_cast<size_t>(3 * order(i) + k)];
  // The fade table in the same order: row n of colour i is the first game's
  // number of the level palette's row n of its colour.
  for (int n = 0; n < 34; n++)
    for (int i = 0; i < 256; i++) {
      const int faded = level[static_cast<size_t>(768 + 256 * n + order(i))];
      out[static_cast<size_t>(768 + 256 * n + i)] =
          static_cast<uint8_t>(inverse[static_cast<size_t>(faded)]);
    }
  return write_file(dir, "karvane1.256", out);
}

uint8_t swapped(uint8_t p) { return p == 0 ? 255 : p == 255 ? 0 : p; }

std::vector<uint8_t> archive_bytes(const std::vector<KitBitmap>& pictures, bool exchanged,
                                   bool exit_models, int length) {
  Bytes f;
  f.i32(0);  // D, below
  f.zeros(4);
  std::map<std::string, int> index;
  for (size_t i = 0; i < pictures.size(); i++) index[pictures[i].name] = static_cast<int>(i) + 1;
  std::array<int, TEXTURE_COUNT> table{};
  for (const auto& [texture, name] : Texture_pictures)
    table[static_cast<size_t>(texture)] = index[name];
  for (int v : table) f.i16(v);
  f.zeros(EXIT_MODELS_AT - f.size());
  if (exit_models) {
    const std::vector<BuiltModel>& m = file_models();
    f.append(m[0].header);
    f.append(m[1].header);
    f.append(m[0].code);
    f.append(m[1].code);
  }
  while (f.size() % 4) f.u8(0);
  f.put_i32_at(0, static_cast<int32_t>(f.size()));
  f.i32(static_cast<int32_t>(pictures.size()));
  f.i32(SOUND_COUNT);
  Bytes data;
  for (const KitBitmap& pic : pictures) {
    KitBitmap bm = pic;
    if (exchanged)
      for (uint8_t& p : bm.pixels) p = swapped(p);
    if (bm.w > 255 || bm.h > 255) die("first-generation bitmap too large: " + bm.name);
    ArchivePixels px = archive_pixels(bm);
    px.average = archive_pixels(pic).average;  // of the colours as they show
    f.name(bm.name, 8);
    f.u8(0);
    f.u8(bm.w);
    f.u8(bm.h);
    f.u8(px.flags);
    f.u8(px.average);
    f.i32(static_cast<int32_t>(data.size()));
    data.bytes(px.data.data(), px.data.size());
  }
  for (int s = 0; s < SOUND_COUNT; s++) {
    f.name("hum0" + std::to_string(s), 8);
    f.i32(0);
    f.i32(0);
    f.i32(0);
  }
  f.append(data);
  if (f.size() > static_cast<size_t>(length)) die("karvane.pig outgrows its edition's length");
  f.zeros(static_cast<size_t>(length) - f.size());
  return f.b;
}

// The first game's level numbers of the textures the level is built with.
const std::map<int, int> First_gen_numbers = {
    {0, 1},   {1, 3},   {2, 8},    {3, 13},   {4, 14},   {5, 15},  {6, 16},  {7, 19},
    {8, 22},  {9, 23},  {10, 24},  {11, 26},  {12, 27},  {13, 29}, {14, 30}, {15, 31},
    {16, 32}, {17, 33}, {140, 12}, {143, 21}, {144, 25}, {145, 28}};

enum { P_ENERGY = 1, P_SHIELD = 2, R_DRONE = 0, A_PLAIN = 0 };

// A start room, a corridor, round a corner the reactor room, the exit door that the
// reactor's end opens (a drone waits behind it) and the tunnel to the
// outside; the first game's bricks, checker plate and ceiling bands, a
// panel in the reactor room.
Level first_gen_level() {
  Level l;
  l.name = "Kit Old Mine: Brickworks";
  MineBuilder b(l);
  b.theme(140, 143, 144);
  const int start = b.box({-15, -10, -30}, {15, 10, 0});
  b.player_start(start, {0, 0, 1});
  b.powerup(start, P_ENERGY, {-6, -5, -10});
  b.powerup(start, P_SHIELD, {6, -5, -10});
  b.light(start, TOP, 10);
  int seg = start;
  for (int i = 0; i < 2; i++) {
    seg = b.grow(seg, BACK, 20, Far{i == 0 ? -10.0 : 0.0, 0, {0, 0, 0}});
    b.light(seg, TOP, 11);
  }
  // Round a corner to the reactor room: the reactor does not see the start.
  seg = b.grow(seg, BACK, 20);
  seg = b.grow(seg, RIGHT, 10, Far{20, 20, {0, 0, 0}});
  const int room = b.grow(seg, RIGHT, 40);
  b.reactor(room);
  b.paint(room, FRONT, 145);
  b.paint(room, BACK, 145);
  b.light(room, TOP, 10);
  seg = b.grow(room, RIGHT, 10, Far{-20, -20, {0, 0, 0}});
  const int door_from = seg;
  seg = b.grow(seg, RIGHT, 20);
  const int exit_door = b.door(door_from, RIGHT, A_PLAIN, KEY_NONE, WALL_DOOR_LOCKED);
  // A drone waits behind the exit door for the way out.
  b.robot(seg, R_DRONE);
  b.trigger_on(exit_door, b.trigger(TRIG_EXIT, {}));
  l.reactor_links.push_back({door_from, RIGHT});
  for (int i = 0; i < 3; i++) {
    seg = b.grow(seg, RIGHT, 20);
    if (i % 2 == 0) b.light(seg, TOP, 11);
  }
  b.outside(seg, RIGHT);
  b.finish(0.2);
  return l;
}

std::vector<uint8_t> text_bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

bool write_first_gen(const std::string& dir) {
  if (!write_first_gen_palette(dir)) return false;
  palette_use(dir, "karvane1.256");
  const std::vector<KitBitmap> pictures = first_gen_pictures();
  palette_use(dir);
  std::error_code ec;
  std::filesystem::create_directories(dir + "/fixtures", ec);
  const std::string missions = dir + "/missions";
  std::filesystem::create_directories(missions, ec);
  if (!write_file(dir, "karvane.pig",
                  archive_bytes(pictures, false, true, ARCHIVE_LENGTH_EXIT_MODELS)) ||
      !write_file(dir + "/fixtures", "karvanex.pig",
                  archive_bytes(pictures, true, false, ARCHIVE_LENGTH_EXCHANGED)))
    return false;
  const std::string msn = "name = Kit Old Mine\ntype = normal\nnum_levels = 1\nkvx1-1.rkl\n";
  const std::string end =
      "; The world outside the old mine's exit\n"
      "ground1.bbm\n"
      "height1.bbm\n"
      "8,16\n"
      "0\n"
      "planet2.bbm\n"
      "20,25\n"
      "300\n"
      "10,15\n";
  const std::vector<HogFile> hog = {
      {"kvx1-1.rkl", first_gen_level_bytes(first_gen_level(), First_gen_numbers)},
      {"kvx1-1.END", text_bytes(end)}};
  return write_file(missions, "kvx1.msn", text_bytes(msn)) &&
         write_file(missions, "kvx1.hog", hog_bytes(hog));
}

}  // namespace kit
