// Shared pieces of the data kit: a little-endian byte writer, file output,
// the colour quantiser and the catalogue that ties bitmap names to archive
// indices. Every writer of the kit is one function declared here and called
// in turn by datakit.cpp.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// Growing little-endian byte buffer.
struct Bytes {
  std::vector<uint8_t> b;
  void u8(int v) { b.push_back(static_cast<uint8_t>(v & 0xff)); }
  void i8(int v) { u8(v); }
  void u16(int v) {
    u8(v);
    u8(v >> 8);
  }
  void i16(int v) { u16(v); }
  void i32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) u8(static_cast<int>((u >> (8 * i)) & 0xff));
  }
  void fix(double v) { i32(static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5))); }
  void fixraw(int32_t v) { i32(v); }
  void vec(double x, double y, double z) {
    fix(x);
    fix(y);
    fix(z);
  }
  // Grows the buffer, then copies: GCC 12 at -O3 reports a range insert of
  // a short constant string into an empty vector as an overflow (falsely:
  // the move of the old elements it warns about is empty).
  void bytes(const void* p, size_t n) {
    if (n == 0) return;
    const size_t at = b.size();
    b.resize(at + n);
    std::memcpy(b.data() + at, p, n);
  }
  void append(const Bytes& o) { b.insert(b.end(), o.b.begin(), o.b.end()); }
  // A fixed-size NUL-padded name field.
  void name(std::string_view s, size_t n) {
    for (size_t i = 0; i < n; i++) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
  }
  void zeros(size_t n) { b.insert(b.end(), n, 0); }
  size_t size() const { return b.size(); }
  void put_i32_at(size_t at, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xff);
  }
  void put_i16_at(size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xff);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
  }
};

// Writes the buffer to dir/name; prints a message and returns false on failure.
bool write_file(const std::string& dir, const std::string& name, const std::vector<uint8_t>& data);
// Ends the kit with a message (a kit table that contradicts itself).
[[noreturn]] void die(const std::string& msg);

// The fixed byte of the text scrambler.
constexpr uint8_t TEXT_SCRAMBLE_BYTE = 0xD3;
uint8_t text_scramble_byte(uint8_t c);

// Colour: 6-bit red, green, blue. Art is drawn in colours and quantised to the
// level palette ("durozi.256" in the output directory when another writer has
// put it there, else the kit's own ramp palette). Index 255 is transparent,
// 254 the hole colour; neither is ever the answer of the quantiser.
struct Rgb {
  int r, g, b;
};
void palette_use(const std::string& dir, const std::string& name = "durozi.256");
uint8_t quantise(Rgb c);
// The colour of a palette index, as quantise() sees it.
Rgb palette_color(int index);
constexpr uint8_t TRANSPARENT = 255;
constexpr uint8_t HOLE = 254;

// Game text: 649 entries.
constexpr int GAME_TEXT_COUNT = 649;
const std::vector<std::string>& game_texts();

// Bitmap catalogue of the archive (index in the archive + 1 = bitmap_ref).
struct KitBitmap {
  std::string name;  // at most 8 characters
  int frame;         // -1, or the frame number of an animation
  int w, h;
  int flags;                    // 1 transparent, 2 super transparent, 4 no lighting, 8 RLE
  std::vector<uint8_t> pixels;  // w * h palette indices
};
const std::vector<KitBitmap>& bitmaps();
// Draws the catalogue again (after palette_use has chosen another palette);
// names and order stay the same.
void bitmaps_redraw();
// bitmap_ref of a named bitmap ("door01#3" for frame 3); ends the kit when absent.
int bitmap_ref(const std::string& name);
// The first game's own pictures (names of the first game's archive), drawn
// for the palette chosen with palette_use: the wall textures of the kit's
// first-generation level ("brick12", "check21", "bands25", "panel28") and the
// exit tunnel's textures ("steel1", "rbot061", "rbot062", "rbot063").
std::vector<KitBitmap> first_gen_pictures();
// Run-length encoding of a raw bitmap (the 2D library's format); returns
// false when the encoding is no smaller than raw or a line does not fit.
bool rle_encode(const KitBitmap& bm, std::vector<uint8_t>& out, bool& big);
// What a bitmap archive stores of a bitmap: its flags (RLE dropped when the
// encoding does not pay, 0x20 for 16-bit line lengths), its average colour
// (the most frequent of 0..253) and its pixel data (raw rows or run-length
// data).
struct ArchivePixels {
  int flags = 0, average = 0;
  std::vector<uint8_t> data;
};
ArchivePixels archive_pixels(const KitBitmap& bm);

// Writers, called by main in this order.
// Palette files "default.256", "durozi.256" and "frostbit.256": 768 bytes
// of 6-bit colours, then the 34-row fade table.
bool write_palettes(const std::string& dir);
bool write_game_text(const std::string& dir);
// "help.tex" and its scrambled twin "help.txb": lines of at most
// HELP_LINE_MAX characters; lines starting with ';' are comments.
constexpr size_t HELP_LINE_MAX = 98;
bool write_help_text(const std::string& dir);
bool write_bitmap_archive(const std::string& dir);
bool write_game_data(const std::string& dir);
// Polygon-model files: "exit01.tof" and "exit01d.tof" (the exit tunnel).
bool write_model_files(const std::string& dir);
bool write_sound_files(const std::string& dir);
// The mission "k2.mn2" and its level files (three levels and a secret
// level), queued for the main hog.
bool write_mission(const std::string& dir);
// The second missions "missions/kvxannex.mn2" and "missions/kvxspur.mn2",
// each with its hog (levels, extra tables; the annex's first level's
// replacement file and custom textures) in "missions/". After
// write_bitmap_archive and write_game_data.
bool write_annex_missions(const std::string& dir);
// "demos/karvane.dem": a short demo flown in level 1's start room (the
// main menu's demo and the autodemo play it).
bool write_demo(const std::string& dir);
// Hog archives: "KHF", then per file a 13-byte name, an i32 length and the
// bytes. Names have 1 to 12 characters.
struct HogFile {
  std::string name;
  std::vector<uint8_t> data;
};
std::vector<uint8_t> hog_bytes(const std::vector<HogFile>& files);
// Queues a file for the main hog; writers that put their output into the
// hog call it before write_main_hog runs.
void hog_add(const std::string& name, std::vector<uint8_t> data);
// "karvane2.hog": the kit's own "kvxdemo.txt" and "kvxcheck.bin" (an i32
// -123456789, an i16 -2, an i8 -128, the fix 1.5, the angle 0x4000, the
// vector (1, -2, 0.5) and the string "kvx"), then the queued files, then a
// zero-filled "kvxfill.bin" that makes the archive Main_hog_full_size bytes.
// Last.
inline constexpr size_t Main_hog_full_size = 7107354;
bool write_main_hog(const std::string& dir);
// The option file "kvx.ini" (read from the device root): "-verbose".
bool write_option_file(const std::string& dir);
// The game fonts "font1-1.fnt" .. "font3-1h.fnt", made from the X11
// misc-fixed bitmap fonts.
bool write_fonts(const std::string& dir);
// PCX backgrounds of the first screens and the IFF textures of the exit
// tunnel, drawn from code.
bool write_pictures(const std::string& dir);
// An 8-bit PCX picture (run-length, the level palette at its end) of w x h
// palette indices.
std::vector<uint8_t> pcx_picture_bytes(int w, int h, const std::vector<uint8_t>& px);
// The briefing pictures "brief01.pcx" and "brief02.pcx" (and their 640 x 480
// "b" forms) into the output folder; the briefing texts of the kit's mission
// ("robot.tex", the scrambled "ending2.txb") and the subtitles of the intro
// and ending movies ("intro.tex", "end.tex") for the main hog. Before
// write_main_hog.
bool write_briefings(const std::string& dir);
// An IFF picture ("PBM " or, planar, "ILBM"; ByteRun1 or none) of w x h
// palette indices, with the level palette as its CMAP.
std::vector<uint8_t> iff_bytes(int w, int h, const std::vector<uint8_t>& px, bool planar,
                               bool compress);
// The world outside each level's exit: per normal level an exit-data file
// (level 2's only scrambled, "k2kit-2.txb"; the secret level has none and
// uses level 1's) into the main hog, its terrain, height and satellite IFF
// pictures into the output directory, and "fixtures/k2kit-2.END" (the plain
// twin of level 2's) and "fixtures/exit.ham" (the exit models as one file).
// After write_pictures.
bool write_exit_data(const std::string& dir);
// The values every fixture pilot file of write_pilot_fixtures holds.
struct pilot_fixture {
  int window_w, window_h;
  int options[8];  // difficulty .. guided missile in the main view
  int automap_hires;
  std::vector<std::pair<std::string, int>> highest;  // mission, level
  int control_type, kept_byte, sensitivity;
  int primary_order[11], secondary_order[11];
  int window_views[2];
  std::string guidebot;
};
extern const pilot_fixture Pilot_fixture;
// Binding byte i and digit-key byte i of the fixtures.
int pilot_fixture_control_byte(int i);
int pilot_fixture_digit_byte(int i);
// The fixture "karvane.cfg", as the game writes it.
extern const char* const Config_fixture_text;
// "fixtures/": pilot files of versions 25 (both byte orders), 24, 20, 18
// and 17, one with a bad signature, and a "karvane.cfg".
bool write_pilot_fixtures(const std::string& dir);
// The song list "karvane.sng" (into the main hog): the songs in order.
struct Song {
  std::string file, melodic_bank, drum_bank;
};
const std::vector<Song>& song_list();
bool write_song_list(const std::string& dir);
// "credits.tex" and its scrambled twin "credits.txb" (into the main hog),
// the lines below; "credits.256". After write_bitmap_archive.
const std::vector<std::string>& credits_lines();
bool write_credits(const std::string& dir);
// "credits.256": a palette of its own (written after the bitmap archives,
// which are made for every level palette found before them).
bool write_credits_palette(const std::string& dir);
// High-score fixtures "fixtures/karvane.hi" (the rows below and the saying),
// "short.hi" (293 bytes), "badsig.hi" and "badver.hi".
struct HighScore {
  std::string callsign;
  int32_t score;
  int starting_level, ending_level, difficulty, kill_ratio, hostage_ratio;
  int32_t seconds;
};
const std::vector<HighScore>& high_score_fixture_rows();
extern const char* const High_score_fixture_saying;
bool write_high_score_fixtures(const std::string& dir);
// The first game's data: its palette "karvane1.256", its bitmap archive
// "karvane.pig" (the edition that holds the exit models) and the same archive
// with colours 0 and 255 exchanged, "fixtures/karvanex.pig", drawn for that
// palette; the first-generation mission "missions/kvx1.msn" and its hog
// "missions/kvx1.hog" (the level "kvx1-1.rkl" and its exit data). After
// write_bitmap_archive, write_model_files and write_exit_data.
bool write_first_gen(const std::string& dir);
// "kvx-datakit --pack-sounds OUT RATE NAME=RAWFILE ...": packs raw unsigned
// 8-bit sample files into a sound file.
int pack_sounds(int argc, char** argv);

}  // namespace kit
