/*
 * Checks the PCX reader and writer from two sides: against netpbm and ImageMagick run as outside
 * commands, and against byte streams built by hand for header, palette, data and run-length cases.
 * The two meet in a scratch folder: constructing a scratch_dir redirects the file layer there, so
 * the loader takes bare names while tools and byte helpers take the full path from dir.file.
 * Palettes in memory hold 6-bit components and files hold 8-bit ones, so comparisons shift by 2 or
 * multiply by 4.
 */
#include "graphics/pcx.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/palette.h"
#include "graphics/scale.h"
#include "picture_tools.h"

namespace {

// Loads a PCX file into a bitmap of its own.
struct loaded_pcx {
  bitmap bm{};
  uint8_t palette[768] = {};
  int rc = -1;
  explicit loaded_pcx(const char* name) {
    // The data pointer must be null before loading, since pcx_load writes into pixels the bitmap
    // already has.
    bitmap_clear_data_ptr(&bm);
    rc = pcx_load(name, &bm, BITMAP_LINEAR, palette);
  }
  ~loaded_pcx() { bitmap_free_data(&bm); }
  // Steps by row_size rather than w, because rows may be wider than the picture. Pixel value 2
  // selects palette bytes 6 to 8, each 0 to 63.
  const uint8_t* rgb6(int x, int y) const { return &palette[bm.data[y * bm.row_size + x] * 3]; }
};

// A failed ASSERT leaves only this helper, so the calling test goes on. The size checks must come
// before the loops, because neither rgb6 nor at checks its coordinates.
void expect_same_picture(const loaded_pcx& p, const rgb_image& im) {
  ASSERT_EQ(p.rc, PCX_ERROR_NONE);
  ASSERT_EQ(p.bm.w, im.w);
  ASSERT_EQ(p.bm.h, im.h);
  // Mismatches are counted so that a wrong picture gives one failure instead of one per component.
  int wrong = 0;
  for (int y = 0; y < im.h; y++)
    for (int x = 0; x < im.w; x++)
      for (int k = 0; k < 3; k++)
        if (p.rgb6(x, y)[k] != im.at(x, y)[k] >> 2) wrong++;
  EXPECT_EQ(wrong, 0);
}

// A PCX header of our own, for the malformed cases.
std::string header(int version, int bpp, int planes, int xmin, int ymin, int xmax, int ymax,
                   int bpl) {
  std::string h(PCX_HEADER_SIZE, '\0');
  h[0] = 10;
  h[1] = static_cast<char>(version);
  h[2] = 1;
  h[3] = static_cast<char>(bpp);
  // Stores the low byte first and keeps 16 bits: 29999 (0x752F) becomes 2F 75, and -32768 becomes
  // 00 80.
  auto put16 = [&](int at, int v) {
    h[at] = static_cast<char>(v & 0xFF);
    h[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  // The corners are inclusive, so xmin 0 and xmax 3 describe a width of 4.
  put16(4, xmin);
  put16(6, ymin);
  put16(8, xmax);
  put16(10, ymax);
  h[65] = static_cast<char>(planes);
  put16(66, bpl);
  return h;
}

// One tag byte and 768 colour bytes. The colours are multiples of 4 up to 252, so byte i loads as
// exactly i % 64 once reduced to 6 bits.
std::string palette_tail() {
  std::string t(1, '\x0c');
  for (int i = 0; i < 768; i++) t.push_back(static_cast<char>((i % 64) * 4));
  return t;
}

}  // namespace

TEST(PcxTools, FilesOfOtherWritersLoadWithTheirPixelsAndPalette) {
  scratch_dir dir;
  // The odd width covers rows that a writer pads to an even byte count; the even width needs no
  // such padding.
  for (int w : {37, 40}) {
    rgb_image im = test_picture(w, 23, static_cast<unsigned>(w));
    write_ppm(dir.file("in.ppm"), im);
    ASSERT_EQ(run_tool("ppmtopcx -8bit " + dir.file("in.ppm") + " > " + dir.file("netpbm.pcx")), 0);
    ASSERT_EQ(
        run_tool("convert " + dir.file("in.ppm") + " -type Palette PCX:" + dir.file("magick.pcx")),
        0);
    for (const char* name : {"netpbm.pcx", "magick.pcx"}) {
      SCOPED_TRACE(std::string(name) + " width " + std::to_string(w));
      loaded_pcx p(name);
      expect_same_picture(p, im);
    }
  }
}

TEST(PcxTools, TrueColourAndOneBitFilesAreRefused) {
  scratch_dir dir;
  rgb_image im = test_picture(20, 10, 3);
  write_ppm(dir.file("in.ppm"), im);
  ASSERT_EQ(run_tool("ppmtopcx -24bit " + dir.file("in.ppm") + " > " + dir.file("true.pcx")), 0);
  ASSERT_EQ(run_tool("convert " + dir.file("in.ppm") + " -monochrome PCX:" + dir.file("mono.pcx")),
            0);
  for (const char* name : {"true.pcx", "mono.pcx"}) {
    SCOPED_TRACE(name);
    // Both files are valid PCX, but their pixels are not one 8-bit plane, so the loader has to
    // turn them down from the header.
    bitmap bm{};
    bitmap_clear_data_ptr(&bm);
    EXPECT_EQ(pcx_load(name, &bm, BITMAP_LINEAR, nullptr), PCX_ERROR_WRONG_VERSION);
    EXPECT_EQ(bm.data, nullptr);
  }
}

TEST(PcxTools, SavedPicturesReadBackThroughTheTools) {
  scratch_dir dir;
  for (int w : {33, 64}) {
    bitmap* bm = bitmap_create(w, 21);
    uint8_t pal[768];
    for (int i = 0; i < 768; i++) pal[i] = static_cast<uint8_t>((i * 7) % 64);
    for (int y = 0; y < bm->h; y++)
      for (int x = 0; x < w; x++)
        bm->data[y * w + x] = static_cast<uint8_t>(x < 10 ? 0xC7 : (x * y + y) & 0xFF);
    // The file needs components scaled by 4; this copy proves that the scaling doesn't reach the
    // caller's palette.
    uint8_t pal_before[768];
    std::memcpy(pal_before, pal, sizeof pal);
    ASSERT_EQ(pcx_save("shot.pcx", bm, pal), PCX_ERROR_NONE);
    EXPECT_EQ(std::memcmp(pal, pal_before, sizeof pal), 0);
    ASSERT_EQ(run_tool("pcxtoppm " + dir.file("shot.pcx") + " > " + dir.file("netpbm.ppm")), 0);
    ASSERT_EQ(run_tool("convert PCX:" + dir.file("shot.pcx") + " " + dir.file("magick.ppm")), 0);
    for (const char* out : {"netpbm.ppm", "magick.ppm"}) {
      SCOPED_TRACE(std::string(out) + " width " + std::to_string(w));
      rgb_image im;
      ASSERT_TRUE(read_ppm(dir.file(out), &im));
      ASSERT_EQ(im.w, w);
      ASSERT_EQ(im.h, bm->h);
      // The tools give back four times the 6-bit value, so full intensity 63 reads as 252, not
      // 255.
      int wrong = 0;
      for (int y = 0; y < im.h; y++)
        for (int x = 0; x < w; x++)
          for (int k = 0; k < 3; k++)
            if (im.at(x, y)[k] != pal[bm->data[y * w + x] * 3 + k] * 4) wrong++;
      EXPECT_EQ(wrong, 0);
    }
    bitmap_free(bm);
  }
}

TEST(PcxTools, KitPicturesReadTheSameInTheTools) {
  for (const char* name :
       {"karvane.pcx", "menub.pcx", "scores.pcx", "stars.pcx", "MAP.PCX", "statback.pcx"}) {
    SCOPED_TRACE(name);
    // Set again in each round, because the scratch_dir of the round before redirected the file
    // layer. The picture must also be loaded before this round's scratch_dir is made.
    cfile_set_hog_dir(KVX_DATA_DIR);
    loaded_pcx p(name);
    ASSERT_EQ(p.rc, PCX_ERROR_NONE);
    scratch_dir dir;
    const std::string path = std::string(KVX_DATA_DIR) + "/" + name;
    ASSERT_EQ(run_tool("pcxtoppm " + path + " > " + dir.file("netpbm.ppm")), 0);
    ASSERT_EQ(run_tool("convert PCX:" + path + " " + dir.file("magick.ppm")), 0);
    for (const char* out : {"netpbm.ppm", "magick.ppm"}) {
      SCOPED_TRACE(out);
      rgb_image im;
      ASSERT_TRUE(read_ppm(dir.file(out), &im));
      expect_same_picture(p, im);
    }
  }
}

TEST(PcxLoad, RefusesBadHeadersAndKeepsTheBitmap) {
  scratch_dir dir;
  // Each header spoils one property of a loadable one. The fourth spans -32768 to 32767, a width
  // of 65536.
  struct {
    const char* what;
    std::string head;
  } cases[] = {
      {"version 3", header(3, 8, 1, 0, 0, 3, 3, 4)},
      {"xmax below xmin", header(5, 8, 1, 10, 0, 5, 3, 4)},
      {"ymax below ymin", header(5, 8, 1, 0, 10, 3, 5, 4)},
      {"wider than a bitmap", header(5, 8, 1, -32768, 0, 32767, 0, 0)},
      {"three planes", header(5, 8, 3, 0, 0, 3, 3, 4)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Enough pixel bytes and a good palette follow, so only the header can cause the refusal.
    write_bytes(dir.file("bad.pcx"), c.head + std::string(64, '\x01') + palette_tail());
    bitmap bm{};
    bitmap_clear_data_ptr(&bm);
    uint8_t pal[768];
    // A marker value that shows whether a refused load wrote to the palette.
    std::memset(pal, 0x55, sizeof pal);
    EXPECT_EQ(pcx_load("bad.pcx", &bm, BITMAP_LINEAR, pal), PCX_ERROR_WRONG_VERSION);
    EXPECT_EQ(bm.data, nullptr);
    EXPECT_EQ(pal[0], 0x55);
  }
  // The file opens but ends inside the header, which must be told apart from a file that isn't
  // there.
  write_bytes(dir.file("short.pcx"), header(5, 8, 1, 0, 0, 3, 3, 4).substr(0, 100));
  int w = 0, h = 0;
  EXPECT_EQ(pcx_read_size("short.pcx", &w, &h), PCX_ERROR_NO_HEADER);
  EXPECT_EQ(pcx_read_size("missing.pcx", &w, &h), PCX_ERROR_OPENING);
  bitmap bm{};
  EXPECT_EQ(pcx_load("missing.pcx", &bm, BITMAP_LINEAR, nullptr), PCX_ERROR_OPENING);
}

TEST(PcxLoad, PaletteTagAndDataErrors) {
  scratch_dir dir;
  // A 4 by 2 picture: eight literal bytes, one per pixel.
  const std::string pixels = header(5, 8, 1, 0, 0, 3, 1, 4) + std::string(8, '\x07');
  write_bytes(dir.file("nopal.pcx"), pixels);
  // The right length for a palette, so only the tag byte is wrong.
  write_bytes(dir.file("wrongtag.pcx"), pixels + std::string(769, '\x0b'));
  write_bytes(dir.file("cutpal.pcx"), pixels + palette_tail().substr(0, 300));
  write_bytes(dir.file("cutdata.pcx"), pixels.substr(0, pixels.size() - 3));
  uint8_t pal[768];
  // The palette is looked for only when the caller passes a buffer, so the same file without one
  // fails or loads depending on with_palette.
  struct {
    const char* name;
    bool with_palette;
    int rc;
  } cases[] = {
      {"nopal.pcx", true, PCX_ERROR_NO_PALETTE},    {"nopal.pcx", false, PCX_ERROR_NONE},
      {"wrongtag.pcx", true, PCX_ERROR_NO_PALETTE}, {"cutpal.pcx", true, PCX_ERROR_READING},
      {"cutdata.pcx", false, PCX_ERROR_READING},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    bitmap bm{};
    bitmap_clear_data_ptr(&bm);
    EXPECT_EQ(pcx_load(c.name, &bm, BITMAP_LINEAR, c.with_palette ? pal : nullptr), c.rc);
    bitmap_free_data(&bm);
  }  // A picture far larger than its file could hold is refused before any
  // pixels are allocated for it.
  write_bytes(dir.file("huge.pcx"),
              header(5, 8, 1, 0, 0, 29999, 29999, 30000) + std::string(600, '\xFF'));
  // The header claims 900 million pixels, while 600 bytes of 0xFF make at most 300 runs of 63, or
  // 18900 pixels.
  bitmap bm{};
  bitmap_clear_data_ptr(&bm);
  EXPECT_EQ(pcx_load("huge.pcx", &bm, BITMAP_LINEAR, nullptr), PCX_ERROR_READING);
  EXPECT_EQ(bm.data, nullptr);
}

TEST(PcxLoad, IntoBitmapsWithPixelsOfTheirOwn) {
  scratch_dir dir;
  write_bytes(dir.file("p.pcx"),
              header(5, 8, 1, 0, 0, 3, 1, 4) + std::string(8, '\x07') + palette_tail());
  // One column too narrow for the 4 by 2 picture: the load fails and leaves the old pixels alone.
  bitmap* small = bitmap_create(3, 2);
  std::memset(small->data, 1, 6);
  EXPECT_EQ(pcx_load("p.pcx", small, BITMAP_LINEAR, nullptr), PCX_ERROR_READING);
  EXPECT_EQ(small->data[0], 1);
  bitmap_free(small);

  // A larger bitmap takes the picture in its top left corner and keeps its own row length of 6, so
  // the second row ends at index 6 + 3.
  bitmap* big = bitmap_create(6, 3);
  std::memset(big->data, 1, big->w * big->h);
  EXPECT_EQ(pcx_load("p.pcx", big, BITMAP_LINEAR, nullptr), PCX_ERROR_NONE);
  EXPECT_EQ(big->data[3], 7);
  EXPECT_EQ(big->data[4], 1);  // outside the picture
  EXPECT_EQ(big->data[6 + 3], 7);
  bitmap_free(big);
}

TEST(PcxLoad, PaddedRowsAndRunsAtRowEnds) {
  scratch_dir dir;
  // Width 3, rows padded to 6 bytes: a run of 5 that crosses the visible
  // width, then a pad byte; the second row is literal bytes with padding.
  std::string data = header(5, 8, 1, 0, 0, 2, 1, 6);
  // 0xC5 is a run of five: three visible pixels and two of padding. The explicit lengths keep the
  // zero bytes, at which a plain C string would end.
  data += std::string("\xC5\x09\x00", 3);
  data += std::string("\x01\x02\x03\x00\x00\x00", 6);
  write_bytes(dir.file("pad.pcx"), data + palette_tail());
  loaded_pcx p("pad.pcx");
  ASSERT_EQ(p.rc, PCX_ERROR_NONE);
  ASSERT_EQ(p.bm.w, 3);
  const uint8_t want[] = {9, 9, 9, 1, 2, 3};
  for (int i = 0; i < 6; i++) EXPECT_EQ(p.bm.data[(i / 3) * p.bm.row_size + i % 3], want[i]) << i;
  EXPECT_EQ(p.palette[3], 3);  // 12 / 4: the palette right after the rows
}

TEST(PcxSave, RunEncoding) {
  // A count byte is 0xC0 plus a length of at most 63, so 200 sevens become three runs of 63 and
  // one of 11 (0xCB). A lone byte stays literal unless it is 0xC0 or above, when it needs a run of
  // one.
  struct {
    std::vector<uint8_t> row;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {std::vector<uint8_t>(200, 7), {0xFF, 7, 0xFF, 7, 0xFF, 7, 0xCB, 7}},
      {{0xC5}, {0xC1, 0xC5}},
      {{0x20}, {0x20}},
      {{1, 1, 2, 0xC0, 0xC0}, {0xC2, 1, 2, 0xC2, 0xC0}},
      {std::vector<uint8_t>(63, 4), {0xFF, 4}},
  };
  for (auto& c : cases) {
    // Sized from the encoder's own worst case, then cut to the count it returns so the vectors
    // compare exactly.
    std::vector<uint8_t> out(
        static_cast<std::size_t>(pcx_encoded_line_max(static_cast<int>(c.row.size()))) + 2);
    int n = pcx_encode_line(c.row.data(), static_cast<int>(c.row.size()), out.data());
    out.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(PcxSave, RoundTripAndShowFullscreen) {
  scratch_dir dir;
  bitmap* bm = bitmap_create(320, 200);
  for (int i = 0; i < 320 * 200; i++) bm->data[i] = static_cast<uint8_t>((i / 7) ^ (i >> 9));
  uint8_t pal[768];
  for (int i = 0; i < 768; i++) pal[i] = static_cast<uint8_t>((i * 5) % 64);
  ASSERT_EQ(pcx_save("round.pcx", bm, pal), PCX_ERROR_NONE);
  {
    loaded_pcx p("round.pcx");
    ASSERT_EQ(p.rc, PCX_ERROR_NONE);
    EXPECT_EQ(std::memcmp(p.bm.data, bm->data, 320 * 200), 0);
    EXPECT_EQ(std::memcmp(p.palette, pal, 768), 0);
  }
  canvas* cv = canvas_create(160, 100);
  // The picture is shown on the current canvas, a global, so the old one is kept and put back
  // before cv is freed.
  canvas* old = Current_canvas;
  canvas_select(cv);
  uint8_t shown[768];
  EXPECT_EQ(pcx_show_fullscreen("round.pcx", shown), PCX_ERROR_NONE);
  // The reference is the source bitmap scaled straight to a canvas of the same half size.
  canvas* direct = canvas_create(160, 100);
  bitmap_scale_to_canvas(bm, &direct->bm);
  EXPECT_EQ(std::memcmp(cv->bm.data, direct->bm.data, 160 * 100), 0);
  canvas_free(direct);
  EXPECT_EQ(std::memcmp(shown, pal, 768), 0);
  // Keeps the whole header but stops partway through the rows.
  write_bytes(dir.file("cut.pcx"), read_bytes(dir.file("round.pcx")).substr(0, 5000));
  EXPECT_EQ(pcx_show_fullscreen("cut.pcx", shown), PCX_ERROR_READING);  // and frees what it read
  Current_canvas = old;
  canvas_free(cv);
  bitmap_free(bm);
  EXPECT_STREQ(pcx_error_text(5), "Couldn't find palette information.");
  EXPECT_STREQ(pcx_error_text(0), "No error.");
}
