// Text drawing and picture decoding: a HUD line in a mono and in a colour
// font, and a full-screen PCX picture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/pcx.h"

namespace {

// Low byte first: 320 = 0x0140 is stored as 40 01.
void put16(std::string& s, int v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, long v) {
  for (int i = 0; i < 4; i++) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A proportional font of characters 32..127, 5 to 7 pixels wide, 8 high.
std::string font_bytes(bool color) {
  const int first = 32, last = 127, h = 8;
  std::string glyphs, widths;
  for (int c = first; c <= last; c++) {
    // Widths cycle with the code: 32 gives 7, 33 gives 5, 34 gives 6. At most 7 pixels, so a mono
    // row fits in one byte.
    int w = 5 + c % 3;
    put16(widths, w);
    for (int r = 0; r < h; r++) {
      // Colour glyphs take a byte per pixel, 255 off the diagonal stripes; mono glyphs take a byte
      // per row with the leftmost pixel in the top bit.
      if (color) {
        for (int x = 0; x < w; x++)
          glyphs.push_back(static_cast<char>((x + r + c) % 3 ? 255 : 20 + r));
      } else {
        int bits = 0;
        for (int x = 0; x < w; x++)
          if ((x + r + c) % 3 == 0) bits |= 0x80 >> x;
        glyphs.push_back(static_cast<char>(bits));
      }
    }
  }
  // Offsets count from after the 8 bytes of tag and length, and the fields from there to the
  // glyphs take 28 bytes. In mono, 96 glyphs of 8 bytes put the widths at 28 + 768 = 796 and the
  // closing bytes at 796 + 192 = 988.
  const long goff = 28, woff = goff + static_cast<long>(glyphs.size()),
             koff = woff + static_cast<long>(widths.size());
  std::string f = "BFNT";
  // The order and size of these fields must match the 28 above; a field added here moves all that
  // the offsets point to.
  put32(f, koff + 3);
  put16(f, 6);
  put16(f, h);
  put16(f, FONT_PROPORTIONAL | (color ? FONT_COLOR : 0));
  put16(f, 5);
  f.push_back(static_cast<char>(first));
  f.push_back(static_cast<char>(last));
  put16(f, 0);
  put32(f, goff);
  put32(f, 0);
  put32(f, woff);
  put32(f, 0);
  f += glyphs + widths + std::string(3, '\xFF');
  // The palette comes after the counted length, which ends with the three FF bytes. Its values
  // stay within 0..63.
  if (color)
    for (int i = 0; i < 768; i++) f.push_back(static_cast<char>(i % 64));
  return f;
}

void draw_hud_line(benchmark::State& state, bool color, int bg) {
  canvas* cv = canvas_create(320, 200);
  canvas* old = Current_canvas;
  canvas_select(cv);
  // Declared here so that the font's bytes outlive the font, which is closed before the function
  // returns.
  std::string bytes = font_bytes(color);
  font* f =
      font_load_memory("bench.fnt", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  canvas_set_font_colors(7, bg);
  // A hex escape runs on over any hex digits: \x05 ends here only because L is not one. A word
  // starting with A to F would need the literal split.
  const char* line = "SHIELD: 100   ENERGY: 200   \x01\x05LASER LVL 4";
  for (auto _ : state) {
    draw_string(10, 180, line);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::strlen(line)));
  font_close(f);
  // Put back before cv is freed, so that Current_canvas is not left pointing at it.
  Current_canvas = old;
  canvas_free(cv);
}

void BM_DrawStringMonoTransparent(benchmark::State& state) { draw_hud_line(state, false, -1); }
void BM_DrawStringMonoOpaque(benchmark::State& state) { draw_hud_line(state, false, 0); }
void BM_DrawStringColor(benchmark::State& state) { draw_hud_line(state, true, -1); }

void BM_PcxDecode320x200(benchmark::State& state) {
  std::vector<uint8_t> file(PCX_HEADER_SIZE, 0);
  // PCX header: run-length coding, 8 bits a pixel, one plane. The corner fields hold the last
  // column and row, 319 and 199, while bytes 66 and 67 hold the full line length, 320.
  file[0] = 10;
  file[1] = 5;
  file[2] = 1;
  file[3] = 8;
  file[8] = 319 & 0xFF;
  file[9] = 319 >> 8;
  file[10] = 199;
  file[65] = 1;
  file[66] = 320 & 0xFF;
  file[67] = 320 >> 8;
  std::vector<uint8_t> row(320), packed(static_cast<std::size_t>(pcx_encoded_line_max(320)));
  for (int y = 0; y < 200; y++) {
    // Stripes 9 pixels wide, broken by single pixels one higher where x * y divides by 11, give
    // the coder both runs and lone values.
    for (int x = 0; x < 320; x++)
      row[x] = static_cast<uint8_t>((x / 9 + y / 7) * 13 + ((x * y) % 11 == 0));
    int n = pcx_encode_line(row.data(), 320, packed.data());
    file.insert(file.end(), packed.begin(), packed.begin() + n);
  }
  // In PCX the byte 12 announces the 256-colour palette, the 768 bytes that end the file.
  file.push_back(12);
  file.insert(file.end(), 768, 128);
  bitmap* bm = bitmap_create(320, 200);
  uint8_t pal[768];
  for (auto _ : state) {
    benchmark::DoNotOptimize(pcx_decode(file.data(), file.size(), bm, BITMAP_LINEAR, pal));
    benchmark::ClobberMemory();
  }
  // Counts the 64,000 decoded pixels, not the packed bytes read.
  state.SetBytesProcessed(state.iterations() * 320 * 200);
  bitmap_free(bm);
}

}  // namespace

BENCHMARK(BM_DrawStringMonoTransparent);
BENCHMARK(BM_DrawStringMonoOpaque);
BENCHMARK(BM_DrawStringColor);
BENCHMARK(BM_PcxDecode320x200);
