#include "graphics/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "canvas_fixture.h"
#include "graphics/palette.h"
#include "picture_tools.h"
#include "support/error.h"

namespace {

// Glyph pattern of the test fonts: pixel (x, r) of character index i is set
// when (x + r + i) % 3 == 0.
bool pattern(int i, int x, int r) { return (x + r + i) % 3 == 0; }

void put16(std::string& s, int v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, long v) {
  for (int i = 0; i < 4; i++) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A font file in the format the game reads.
struct font_file {
  int width = 8, height = 8, flags = 0, baseline = 4, first = 'A', last = 'D';
  std::vector<int> widths;  // proportional fonts
  std::string kerning;      // triples, without the closing 255
  std::string build() const {
    const int count = last - first + 1;
    std::string glyphs, wtab, ktab;
    for (int i = 0; i < count; i++) {
      int w = (flags & FONT_PROPORTIONAL) ? widths[i] : width;
      put16(wtab, w);
      for (int r = 0; r < height; r++) {
        if (flags & FONT_COLOR) {
          for (int x = 0; x < w; x++)
            glyphs.push_back(static_cast<char>(pattern(i, x, r) ? 10 + i : 255));
        } else {
          for (int x0 = 0; x0 < w; x0 += 8) {
            int b = 0;
            for (int k = 0; k < 8 && x0 + k < w; k++)
              if (pattern(i, x0 + k, r)) b |= 0x80 >> k;
            glyphs.push_back(static_cast<char>(b));
          }
        }
      }
    }
    ktab = kerning + std::string(3, '\xFF');
    long goff = 28, woff = goff + static_cast<long>(glyphs.size()),
         koff = woff + static_cast<long>(wtab.size());
    std::string f = "TFNT";
    put32(f, koff + static_cast<long>(ktab.size()));
    put16(f, width);
    put16(f, height);
    put16(f, flags);
    put16(f, baseline);
    f.push_back(static_cast<char>(first));
    f.push_back(static_cast<char>(last));
    put16(f, 0);
    put32(f, goff);
    put32(f, 0);
    put32(f, woff);
    put32(f, koff);
    f += glyphs + wtab + ktab;
    if (flags & FONT_COLOR)
      for (int i = 0; i < 256; i++) f += std::string(3, static_cast<char>(i & 63));
    return f;
  }
};

font* load(const std::string& bytes, const char* name = "test.fnt") {
  return font_load_memory(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A canvas with a guard border, selected, with a font and its colours.
struct text_canvas : guarded_canvas {
  canvas* previous;
  font* f;
  text_canvas(int w, int h, const font_file& ff, int fg = 1, int bg = 2) : guarded_canvas(w, h, 0) {
    previous = Current_canvas;
    select();
    f = load(ff.build());
    canvas_set_font_colors(fg, bg);
  }
  ~text_canvas() {
    font_close(f);
    EXPECT_EQ(border_damage(), 0);
    Current_canvas = previous;
  }
};

using renderer = void (*)(int, int, const char*);

struct named_renderer {
  const char* name;
  renderer fn;
  bool transparent;
};
const named_renderer Mono_renderers[] = {
    {"mono", font_draw_mono, false},
    {"mono masked", font_draw_mono_masked, true},
    {"mono clipped", font_draw_mono_clipped, false},
    {"mono masked clipped", font_draw_mono_masked_clipped, true},
};

}  // namespace

TEST(FontLoad, MalformedFontsAreRefused) {
  guarded_canvas cv(8, 8);
  canvas* old = Current_canvas;
  cv.select();
  font_file ff;
  ff.flags = FONT_PROPORTIONAL | FONT_KERNED;
  ff.widths = {3, 9, 8, 5};
  ff.kerning = std::string("\x00\x01\x05", 3);
  const std::string good = ff.build();
  font* f = load(good);
  ASSERT_NE(f, nullptr);
  font_close(f);
  auto patched = [&](std::size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  auto le16 = [](int v) {
    std::string s;
    put16(s, v);
    return s;
  };
  auto le32 = [](long v) {
    std::string s;
    put32(s, v);
    return s;
  };
  const std::size_t glyph_bytes = 8 * (1 + 2 + 1 + 1);
  struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"signature NFST", patched(0, "NFST")},
      {"size below the header", patched(4, le32(27))},
      {"size beyond the file", patched(4, le32(static_cast<long>(good.size())))},
      {"height 0", patched(10, le16(0))},
      {"negative height", patched(10, le16(-3))},
      {"first after last", patched(16, "\x45")},
      {"glyph offset before the block", patched(20, le32(4))},
      {"glyph offset past the block", patched(20, le32(100000))},
      {"width table past the block", patched(28, le32(28 + static_cast<long>(glyph_bytes) + 12))},
      {"kerning offset past the block", patched(32, le32(100000))},
      {"kerning list without its end", patched(good.size() - 3, "\x01\x02\x03")},
      {"negative width", patched(36 + glyph_bytes + 2, le16(-9))},
      {"glyphs larger than the block", patched(36 + glyph_bytes, le16(200))},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.bytes), nullptr);
  }
  // Every cut of the file is refused, and so is a colour font without its
  // palette.
  for (std::size_t n = 0; n < good.size(); n++) EXPECT_EQ(load(good.substr(0, n)), nullptr) << n;
  font_file color;
  color.flags = FONT_COLOR;
  std::string c = color.build();
  EXPECT_EQ(load(c.substr(0, c.size() - 1)), nullptr);
  font* cf = load(c);
  EXPECT_NE(cf, nullptr);
  font_close(cf);
  font_close(nullptr);
  Current_canvas = old;
}

TEST(FontLoad, TableOfOpenFontsFillsCleanly) {
  guarded_canvas cv(8, 8);
  canvas* old = Current_canvas;
  cv.select();
  const std::string bytes = font_file().build();
  std::vector<font*> fonts;
  for (int i = 0; i < MAX_OPEN_FONTS; i++) {
    fonts.push_back(load(bytes));
    ASSERT_NE(fonts.back(), nullptr) << i;
  }
  EXPECT_EQ(load(bytes), nullptr);
  font_close(fonts[7]);
  font* again = load(bytes);
  EXPECT_NE(again, nullptr);
  fonts[7] = again;
  for (font* f : fonts) font_close(f);
  Current_canvas = old;
}

TEST(FontLoad, ColourFontsRemapFromTheirFileByItsWholeName) {
  scratch_dir dir;
  guarded_canvas cv(8, 8);
  canvas* old = Current_canvas;
  cv.select();
  for (int i = 0; i < 256; i++)
    Game_palette[i * 3] = Game_palette[i * 3 + 1] = Game_palette[i * 3 + 2] =
        static_cast<uint8_t>(i / 4);
  palette_copy(Game_palette, Game_palette, 0);
  font_file ff;
  ff.flags = FONT_COLOR;
  const std::string name = "a_colour_font_with_a_long_file_name.fnt";
  write_bytes(dir.file(name), ff.build());
  font* f = font_load(name.c_str());
  ASSERT_NE(f, nullptr);
  const int before = f->glyph_data[0];  // colour 10 of the font: grey 10 -> index 40
  EXPECT_EQ(before, 40);
  // The palette changes: the font follows it.
  for (int i = 0; i < 256; i++)
    Game_palette[i * 3] = Game_palette[i * 3 + 1] = Game_palette[i * 3 + 2] =
        static_cast<uint8_t>(63 - i / 4);
  palette_copy(Game_palette, Game_palette, 0);
  font_remap_color_fonts();
  EXPECT_EQ(f->glyph_data[0], 255 - 40 - 3);
  // A file that no longer fits the loaded font ends the program.
  ff.last = 'E';
  write_bytes(dir.file(name), ff.build());
  EXPECT_EXIT(
      {
        error_init([](const char* m) { std::fprintf(stderr, "%s\n", m); }, nullptr);
        font_remap_color_fonts();
      },
      testing::ExitedWithCode(1), "File " + name + " is not a font file");
  font_close(f);
  Current_canvas = old;
}

TEST(FontMetrics, WidthsKerningAndSizes) {
  guarded_canvas cv(100, 50);
  canvas* old = Current_canvas;
  cv.select();
  font_file fixed;
  font* f = load(fixed.build());
  int w, sp;
  font_char_width('Z', 0, &w, &sp);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(sp, 8);
  font_close(f);

  font_file prop;
  prop.width = 9;
  prop.flags = FONT_PROPORTIONAL | FONT_KERNED;
  prop.widths = {3, 9, 8, 5};
  prop.kerning = std::string("\x00\x01\x05", 3);
  f = load(prop.build());
  font_char_width('Z', 0, &w, &sp);
  EXPECT_EQ(sp, 4);
  font_char_width('A', 'B', &w, &sp);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(sp, 5);
  font_char_width('A', 'C', &w, &sp);
  EXPECT_EQ(sp, 3);

  struct {
    const char* s;
    int w, h;
  } sizes[] = {
      {"AB\n\nCD", 5 + 9, 24},  // three lines; A before B is kerned
      {"A\x02"
       "2B",
       3 + 9, 10},
      {"A\x02"
       "x",
       3, 8 + 9},  // spacing is clamped to 0..9
      {"A\x01\x05"
       "B",
       3 + 9, 8},
      {"A\x02", 3, 8},
      {"C\x01", 8, 8},
  };
  for (auto& c : sizes) {
    int sw, sh, avg;
    font_string_size(c.s, &sw, &sh, &avg);
    EXPECT_EQ(sw, c.w) << c.s;
    EXPECT_EQ(sh, c.h) << c.s;
    EXPECT_EQ(avg, 9);
  }
  EXPECT_EQ(font_centered_x("AB\x01\x05"
                            "C\x04"),
            (100 - (5 + 9 + 8)) / 2);
  font_close(f);
  Current_canvas = old;
}

TEST(FontDraw, GlyphPixelsInEveryMonoRenderer) {
  font_file ff;
  for (const auto& r : Mono_renderers) {
    SCOPED_TRACE(r.name);
    text_canvas t(40, 12, ff, 1, 2);
    r.fn(3, 2, "BA");
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 16; x++) {
        int i = x < 8 ? 1 : 0;
        int want = pattern(i, x % 8, y) ? 1 : (r.transparent ? 0 : 2);
        ASSERT_EQ(t.at(3 + x, 2 + y), want) << x << "," << y;
      }
    EXPECT_EQ(t.at(2, 2), 0);
    EXPECT_EQ(t.at(19, 2), 0);
  }
}

TEST(FontDraw, ControlBytesByRenderer) {
  font_file ff;
  // Byte 1: the colour changes where it stands, so the first glyph's first
  // row is in the old colour and its other rows (drawn after the code was
  // passed once) in the new one.
  for (const auto& r : Mono_renderers) {
    SCOPED_TRACE(r.name);
    text_canvas t(40, 30, ff, 1, 2);
    r.fn(0, 0,
         "A\x01\x05"
         "B");
    EXPECT_EQ(t.at(0, 0), 1);      // A row 0: (0 + 0 + 0) % 3 == 0
    EXPECT_EQ(t.at(2, 1), 5);      // A row 1
    EXPECT_EQ(t.at(8 + 2, 0), 5);  // B row 0: (2 + 0 + 1) % 3 == 0
  }
  // Byte 2: line spacing in the unclipped renderers only.
  for (const auto& r : Mono_renderers) {
    SCOPED_TRACE(r.name);
    text_canvas t(40, 30, ff, 1, 2);
    bool clipped = std::strstr(r.name, "clipped") != nullptr;
    r.fn(0, 0,
         "A\x02"
         "3\nA");
    int second_line = clipped ? 8 : 11;
    EXPECT_EQ(t.at(0, second_line), 1);
    EXPECT_EQ(t.at(3, second_line), 1);
  }
  // Byte 3: underline on rows baseline + 2 and + 3, whole width.
  for (const auto& r : Mono_renderers) {
    SCOPED_TRACE(r.name);
    text_canvas t(40, 30, ff, 1, 2);
    r.fn(0, 0,
         "\x03"
         "AB");
    for (int x = 0; x < 8; x++) {
      EXPECT_EQ(t.at(x, ff.baseline + 2), 1);
      EXPECT_EQ(t.at(x, ff.baseline + 3), 1);
    }
    EXPECT_EQ(t.at(8 + 1, ff.baseline + 2), r.transparent ? 0 : 2);  // B is not underlined
  }
  // The conditional colour codes belong to the transparent unclipped
  // renderer; elsewhere 4..6 are (missing) characters that advance the pen.
  {
    text_canvas t(60, 10, ff, 1, -1);
    font_draw_mono_masked(0, 0,
                          "\x03\x01\x08"
                          "A\x03\x02\x09"
                          "A\x04"
                          "A");
    EXPECT_EQ(t.at(0, 0), 7);
    EXPECT_EQ(t.at(8, 0), 7);
    EXPECT_EQ(t.at(16, 0), 1);
  }
  {
    text_canvas t(60, 10, ff, 1, 2);
    font_draw_mono(0, 0,
                   "\x04"
                   "A");
    EXPECT_EQ(t.at(8, 0), 1);  // A after one missing character's advance
    EXPECT_EQ(t.at(0, 0), 0);  // a missing character draws nothing
  }
}

TEST(FontDraw, StringsEndingInControlBytes) {
  // A control byte whose operand is missing ends the string: what lies past
  // the terminating NUL is neither drawn nor measured. Each string is drawn
  // from a block of its exact size (a read past it shows up under the
  // sanitizers) and from one with more characters and control bytes after
  // its NUL; both must give the same canvas and sizes.
  font_file ff;
  const char* strings[] = {"A\x01",    "A\x02",         "A\x03", "\x03\x01",
                           "\x03\x02", "B\x03\x03\x05", "\x01",  "\n\x02"};
  struct result {
    std::vector<uint8_t> pixels;
    int w, h, a, centred;
  };
  for (const auto& r : Mono_renderers) {
    for (const char* s : strings) {
      SCOPED_TRACE(std::string(r.name) + " " + std::to_string(std::strlen(s)));
      auto drawn = [&](const std::vector<char>& bytes) {
        result out{};
        text_canvas t(40, 30, ff);
        r.fn(0, 0, bytes.data());
        draw_string(0, 12, bytes.data());
        font_string_size(bytes.data(), &out.w, &out.h, &out.a);
        out.centred = font_centered_x(bytes.data());
        out.pixels = t.pixels();
        return out;
      };
      const std::vector<char> exact(s, s + std::strlen(s) + 1);
      std::vector<char> followed = exact;
      for (char c : {'A', 'B', '\x01', '\x05', 'A', '\x02', '9', 'B'}) followed.push_back(c);
      const result a = drawn(exact), b = drawn(followed);
      EXPECT_EQ(a.pixels, b.pixels);
      EXPECT_EQ(a.w, b.w);
      EXPECT_EQ(a.h, b.h);
      EXPECT_EQ(a.centred, b.centred);
      // The character before the control bytes is drawn.
      if (s[0] == 'A' || s[0] == 'B') {
        EXPECT_NE(std::count(a.pixels.begin(), a.pixels.end(), uint8_t{1}), 0);
      }
    }
  }
}

TEST(FontDraw, CentringClippingAndOffScreenText) {
  font_file ff;
  {
    text_canvas t(40, 30, ff);
    draw_string(FONT_CENTERED, 0, "A\nAB");
    EXPECT_EQ(t.at(16, 0), 1);  // (40 - 8) / 2
    EXPECT_EQ(t.at(15, 0), 0);
    EXPECT_EQ(t.at(12, 8), 1);  // (40 - 16) / 2
  }
  {
    text_canvas t(20, 12, ff);
    draw_string(-4, 0, "AB");      // over the left edge: drawn clipped
    EXPECT_EQ(t.at(0, 0), 2);      // A's column 4: clear
    EXPECT_EQ(t.at(2, 0), 1);      // A's column 6: set
    EXPECT_EQ(t.at(4 + 2, 0), 1);  // B's column 2: set
    draw_string(-4, 8, "A");       // partly below: clipped at the bottom row
  }
  {
    text_canvas t(20, 12, ff);
    EXPECT_EQ(draw_string(0, -20, "AB"), 0);  // wholly above: nothing drawn
    EXPECT_EQ(draw_string(21, 0, "AB"), 0);   // wholly right of it
    EXPECT_EQ(draw_string(FONT_CENTERED, 13, "A"), 0);
    for (uint8_t p : t.pixels()) ASSERT_EQ(p, 0);
  }
}

TEST(FontDraw, KernedGlyphsWiderThanTheirAdvanceStayOnTheCanvas) {
  // A's glyph is 8 wide but advances 0 before B, which is 1 wide: the
  // string measures 1 pixel, its ink 8.
  font_file ff;
  ff.flags = FONT_PROPORTIONAL | FONT_KERNED;
  ff.widths = {8, 1, 8, 8};
  ff.kerning = std::string("\x00\x01\x00", 3);
  for (int bg : {2, -1}) {
    SCOPED_TRACE(bg);
    text_canvas t(20, 8, ff, 1, bg);
    draw_string(19, 0, "AB");
    if (bg == -1) {
      EXPECT_EQ(t.at(19, 0), 1);  // A's column 0; B's is clear
    }
  }
}

TEST(FontDraw, HighCharactersAndColourFonts) {
  font_file high;
  high.first = 32;
  high.last = 255;
  text_canvas t(40, 20, high);
  int x = font_centered_x("\xE9");
  EXPECT_EQ(x, (40 - 8) / 2);
  draw_string(0, 0, "\xE9");
  EXPECT_EQ(t.at(0, 0), pattern(0xE9 - 32, 0, 0) ? 1 : 2);
  EXPECT_EQ(t.at(1, 0), pattern(0xE9 - 32, 1, 0) ? 1 : 2);

  guarded_canvas cv(40, 20, 254);
  canvas* old = Current_canvas;
  cv.select();
  for (int i = 0; i < 256; i++)
    Game_palette[i * 3] = Game_palette[i * 3 + 1] = Game_palette[i * 3 + 2] =
        static_cast<uint8_t>(i / 4);
  palette_copy(Game_palette, Game_palette, 0);
  font_file color;
  color.flags = FONT_COLOR;
  font* f = load(color.build());
  draw_string(-3, 0,
              "A\x01"
              "B");             // byte 1 is a (missing) character here
  EXPECT_EQ(cv.at(0, 0), 40);   // A's column 3: colour 10, grey 10, index 40
  EXPECT_EQ(cv.at(0, 1), 254);  // transparent
  EXPECT_EQ(cv.at(15, 0), 44);  // B at x = 16 - 3 (after A and the missing byte 1)
  EXPECT_EQ(cv.border_damage(), 0);
  font_close(f);
  Current_canvas = old;
}

TEST(FontDraw, PrintfIsBounded) {
  font_file ff;
  text_canvas t(40, 12, ff);
  std::string long_text(5000, 'A');
  draw_printf(0, 0, "%s", long_text.c_str());  // clipped, and within its buffer
  EXPECT_EQ(t.at(0, 0), 1);
}

// The kit's fonts come from the misc-fixed fonts: a glyph drawn by the game
// is the BDF glyph, pixel for pixel.
namespace {

std::map<int, std::vector<std::string>> bdf_glyphs(const std::string& font, int* ascent) {
  scratch_dir dir;
  std::map<int, std::vector<std::string>> out;
  if (run_tool("pcf2bdf /usr/share/fonts/X11/misc/" + font + ".pcf.gz > " + dir.file("f.bdf")) != 0)
    return out;
  std::istringstream in(read_bytes(dir.file("f.bdf")));
  std::string line;
  int code = -1, bw = 0, bh = 0, bx = 0, by = 0, fbx = 0, fby = 0, fbw = 0, fbh = 0;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string k;
    ls >> k;
    if (k == "FONTBOUNDINGBOX") ls >> fbw >> fbh >> fbx >> fby;
    if (k == "FONT_ASCENT") ls >> *ascent;
    if (k == "ENCODING") ls >> code;
    if (k == "BBX") ls >> bw >> bh >> bx >> by;
    if (k == "BITMAP" && code >= 0 && code < 256) {
      // Rows of the cell, '#' for ink, from the top of the font's ascent.
      std::vector<std::string> rows(static_cast<std::size_t>(fbh),
                                    std::string(static_cast<std::size_t>(fbw), '.'));
      int top = *ascent - (by + bh);
      for (int r = 0; r < bh; r++) {
        std::getline(in, line);
        unsigned long bits = std::stoul(line, nullptr, 16);
        int n = static_cast<int>(line.size()) * 4;
        for (int c = 0; c < bw; c++)
          if ((bits >> (n - 1 - c)) & 1) rows[top + r][bx - fbx + c] = '#';
      }
      out[code] = rows;
    }
  }
  return out;
}

// Ink rows of a picture, cut to the ink's bounding box.
std::vector<std::string> ink_box(std::vector<std::string> rows) {
  int l = 1 << 20, r = -1, t = 1 << 20, b = -1;
  for (int y = 0; y < static_cast<int>(rows.size()); y++)
    for (int x = 0; x < static_cast<int>(rows[y].size()); x++)
      if (rows[y][x] == '#') {
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
      }
  std::vector<std::string> out;
  for (int y = t; y <= b; y++) out.push_back(rows[y].substr(l, r - l + 1));
  return out;
}

}  // namespace

TEST(FontKit, ConvertedGlyphsMatchTheBitmapFonts) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  struct {
    const char* file;
    const char* source;
  } fonts[] = {{"font3-1.fnt", "5x7"}, {"font2-1.fnt", "6x10"}, {"font3-1h.fnt", "8x13"}};
  for (auto& k : fonts) {
    SCOPED_TRACE(k.file);
    int ascent = 0;
    auto bdf = bdf_glyphs(k.source, &ascent);
    ASSERT_FALSE(bdf.empty());
    cfile_set_hog_dir(KVX_DATA_DIR);
    guarded_canvas cv(40, 30, 254);
    canvas* old = Current_canvas;
    cv.select();
    font* f = font_load(k.file);
    ASSERT_NE(f, nullptr);
    canvas_set_font_colors(0, -1);
    for (int code : {int('A'), int('g'), int('%'), int('W'), 0xE9}) {
      for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++) cv.at(x, y) = 254;
      char s[2] = {static_cast<char>(code), 0};
      draw_string(4, 4, s);
      std::vector<std::string> drawn(static_cast<std::size_t>(cv.h),
                                     std::string(static_cast<std::size_t>(cv.w), '.'));
      for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++)
          if (cv.at(x, y) != 254) drawn[y][x] = '#';
      EXPECT_EQ(ink_box(drawn), ink_box(bdf[code])) << "character " << code;
      // The glyph keeps its place on the baseline.
      int first_ink_row = 0;
      while (first_ink_row < cv.h && drawn[first_ink_row].find('#') == std::string::npos)
        first_ink_row++;
      int bdf_first = 0;
      while (bdf[code][bdf_first].find('#') == std::string::npos) bdf_first++;
      EXPECT_EQ(first_ink_row - 4, bdf_first) << "character " << code;
    }
    font_close(f);
    Current_canvas = old;
  }
}

TEST(FontDraw, ConditionalCodesAndBytesFourToSixByRenderer) {
  font_file ff;
  for (const auto& r : Mono_renderers) {
    SCOPED_TRACE(r.name);
    const bool codes = r.fn == font_draw_mono_masked;
    {
      // 3 1 8 A: with the codes, A in colour 7 and not underlined; without
      // them, 3 underlines the byte after it, 1, and 1 and 8 are missing
      // characters that move A right by two advances.
      text_canvas t(40, 12, ff, 1, 2);
      r.fn(0, 0,
           "\x03\x01\x08"
           "A");
      const int a = codes ? 0 : 16;
      EXPECT_EQ(t.at(a, 0), codes ? 7 : 1);
      EXPECT_EQ(t.at(a + 1, ff.baseline + 2), r.transparent ? 0 : 2);  // A is not underlined
      EXPECT_EQ(t.at(0, ff.baseline + 2), codes ? 7 : 0);
    }
    {
      // 5 A: with the codes nothing is drawn and the pen stays; without
      // them 5 is a missing character whose advance moves A right.
      text_canvas t(40, 12, ff, 1, 2);
      r.fn(0, 0,
           "\x05"
           "A");
      EXPECT_EQ(t.at(codes ? 0 : 8, 0), 1);
    }
  }
  // The colour renderer draws every byte but 10 as a character.
  guarded_canvas cv(40, 12, 254);
  canvas* old = Current_canvas;
  cv.select();
  font_file color;
  color.flags = FONT_COLOR;
  font* f = load(color.build());
  font_draw_color(0, 0,
                  "\x02"
                  "3"
                  "\x03\x05"
                  "A");
  EXPECT_EQ(cv.at(0, 0), 254);
  EXPECT_NE(cv.at(32, 0), 254);  // after four missing characters of width 8
  font_close(f);
  Current_canvas = old;
}

TEST(FontKit, GameFontsHaveTheKindsTheirUsersExpect) {
  guarded_canvas cv(8, 8);
  canvas* old = Current_canvas;
  cv.select();
  cfile_set_hog_dir(KVX_DATA_DIR);
  struct {
    const char* low;
    const char* high;
    bool color;
  } fonts[] = {{"font1-1.fnt", "font1-1h.fnt", true},
               {"font2-1.fnt", "font2-1h.fnt", true},
               {"font2-2.fnt", "font2-2h.fnt", true},
               {"font2-3.fnt", "font2-3h.fnt", true},
               {"font3-1.fnt", "font3-1h.fnt", false}};
  for (auto& k : fonts) {
    font* lo = font_load(k.low);
    font* hi = font_load(k.high);
    ASSERT_NE(lo, nullptr) << k.low;
    ASSERT_NE(hi, nullptr) << k.high;
    for (font* f : {lo, hi}) {
      EXPECT_EQ((f->flags & FONT_COLOR) != 0, k.color) << k.low;
      EXPECT_TRUE(f->flags & FONT_PROPORTIONAL) << k.low;
      EXPECT_EQ(f->first, 32);
      EXPECT_EQ(f->last, 255);
      canvas_set_font(f);
      // Digits share one width, so numbers line up in columns.
      int w0, s0, w;
      font_char_width('0', 0, &w0, &s0);
      for (int d = '1'; d <= '9'; d++) {
        font_char_width(d, 0, &w, &s0);
        EXPECT_EQ(w, w0) << k.low << " digit " << static_cast<char>(d);
      }
    }
    EXPECT_GT(hi->height, lo->height) << k.low;
    font_close(lo);
    font_close(hi);
  }
  Current_canvas = old;
}
