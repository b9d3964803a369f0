/*
 * Builds IFF pictures in memory and checks the pixels, palette and result code the decoder gives
 * for them. The helpers nest: bmhd and chunk make tagged chunks, form wraps them, and decode hands
 * the bytes to iff_decode_bitmap. The tool tests go through iff_load instead and compare with
 * Netpbm's own reading or writing of the same picture. A bitmap without pixels receives new ones
 * from the decoder, which the test must free before decoding into it again.
 */
#include "graphics/iff.h"

#include <gtest/gtest.h>

#include <cstring>

#include "picture_tools.h"

namespace {

// Loads in the constructor and releases the pixels in the destructor. Only the data is freed,
// because the bitmap record is a member and not an allocation of its own.
struct loaded_iff {
  bitmap bm{};
  uint8_t palette[768];
  int rc = -1;
  explicit loaded_iff(const char* name) {
    // 0xEE is above 63, the largest 6-bit component, so a palette entry the loader fails to write
    // cannot match an expected colour.
    std::memset(palette, 0xEE, sizeof palette);
    rc = iff_load(name, &bm, BITMAP_LINEAR, palette);
  }
  ~loaded_iff() { bitmap_free_data(&bm); }
};

// Decodes IFF bytes held in memory.
int decode(const std::string& bytes, bitmap* bm, uint8_t* palette = nullptr) {
  iff_memory_file f;
  f.data = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data()));
  f.length = bytes.size();
  // Makes the decoder allocate pixels to the picture's size. Data from an earlier decode must
  // already be freed, or its pointer is lost here.
  bitmap_clear_data_ptr(bm);
  return iff_decode_bitmap(&f, bm, BITMAP_LINEAR, palette);
}

// High byte first: 320 becomes 01 40. The braces build a string of exactly two characters, so zero
// bytes are kept.
std::string be16(int v) {
  return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}
std::string be32(long v) {
  return be16(static_cast<int>((v >> 16) & 0xFFFF)) + be16(static_cast<int>(v & 0xFFFF));
}

// The size field counts the data without the pad byte: 3 bytes of data give a size of 3 but occupy
// 4. The tag must have four characters, which is why "PBM " ends in a space.
std::string chunk(const char* tag, const std::string& data) {
  std::string c = std::string(tag, 4) + be32(static_cast<long>(data.size())) + data;
  if (data.size() & 1) c.push_back(0);
  return c;
}

// The form's length includes its 4-byte type, so a form without chunks has length 4 and takes 12
// bytes in all.
std::string form(const char* type, const std::string& chunks) {
  return "FORM" + be32(static_cast<long>(4 + chunks.size())) + std::string(type, 4) + chunks;
}

// Lays out the 20-byte header. Masking 1 adds a mask plane, 2 names a transparent colour and 3 is
// the lasso kind the decoder refuses; compression 0 is plain and 1 is byterun.
std::string bmhd(int w, int h, int planes, int masking, int compression, int transparent = 0) {
  std::string b = be16(w) + be16(h) + be16(0) + be16(0);
  b.push_back(static_cast<char>(planes));
  b.push_back(static_cast<char>(masking));
  b.push_back(static_cast<char>(compression));
  b.push_back(0);
  b += be16(transparent);
  b += std::string("\x01\x01", 2);
  b += be16(320) + be16(200);
  return chunk("BMHD", b);
}

// A PBM picture whose pixel (x, y) is x + 3y, stored plainly.
std::string plain_pbm(int w, int h) {
  std::string body;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) body.push_back(static_cast<char>(x + 3 * y));
    // Rows are stored with an even number of bytes, so a width of 63 takes 64.
    if (w & 1) body.push_back(0);
  }
  return body;
}

// Compares colours and not pixel indices, since a tool may number the same colours differently.
// The sizes are asserted before the loop because it indexes the bitmap by the picture's
// dimensions. The shift brings 8-bit components down to the palette's 6 bits: 255 becomes 63.
void expect_matches(const loaded_iff& p, const rgb_image& im) {
  ASSERT_EQ(p.rc, IFF_NO_ERROR);
  ASSERT_EQ(p.bm.w, im.w);
  ASSERT_EQ(p.bm.h, im.h);
  int wrong = 0;
  for (int y = 0; y < im.h; y++)
    for (int x = 0; x < im.w; x++)
      for (int k = 0; k < 3; k++)
        if (p.palette[p.bm.data[y * p.bm.row_size + x] * 3 + k] != im.at(x, y)[k] >> 2) wrong++;
  EXPECT_EQ(wrong, 0);
}

}  // namespace

TEST(IffTools, NetpbmPicturesOfOddAndEvenWidthsLoad) {
  scratch_dir dir;
  // The odd width needs a pad byte in each row and the even one does not; each is tried both
  // compressed and plain.
  for (int w : {63, 64}) {
    rgb_image im = test_picture(w, 17, static_cast<unsigned>(w) * 3);
    write_ppm(dir.file("in.ppm"), im);
    ASSERT_EQ(
        run_tool("ppmtoilbm -maxplanes 8 " + dir.file("in.ppm") + " > " + dir.file("packed.bbm")),
        0);
    ASSERT_EQ(run_tool("ppmtoilbm -maxplanes 8 -nocompress " + dir.file("in.ppm") + " > " +
                       dir.file("plain.bbm")),
              0);
    for (const char* name : {"packed.bbm", "plain.bbm"}) {
      SCOPED_TRACE(std::string(name) + " width " + std::to_string(w));
      loaded_iff p(name);
      expect_matches(p, im);
    }
  }
}

TEST(IffTools, KitPicturesReadTheSameInTheTools) {
  for (const char* name : {"steel1.bbm", "rbot061.bbm", "rbot062.bbm", "rbot063.bbm"}) {
    SCOPED_TRACE(name);
    // Must be set again in every round, because the scratch_dir of the previous round pointed the
    // file layer elsewhere.
    cfile_set_hog_dir(KVX_DATA_DIR);
    loaded_iff p(name);
    ASSERT_EQ(p.rc, IFF_NO_ERROR);
    EXPECT_EQ(p.bm.w, 64);
    EXPECT_EQ(p.bm.h, 64);
    scratch_dir dir;  // (the file layer now reads from it)
    ASSERT_EQ(run_tool(std::string("ilbmtoppm ") + KVX_DATA_DIR + "/" + name + " > " +
                       dir.file("out.ppm")),
              0);
    rgb_image im;
    ASSERT_TRUE(read_ppm(dir.file("out.ppm"), &im));
    expect_matches(p, im);
  }
}

TEST(IffDecode, ResultCodesOfBadFiles) {
  // A sound body for a 4 x 2 picture, so that in the cases using it the fault lies in the header
  // or in the order of chunks.
  const std::string good_body = chunk("BODY", plain_pbm(4, 2));
  struct {
    const char* what;
    std::string bytes;
    int rc;
  } cases[] = {
      {"not a FORM", "LIST" + be32(4) + "PBM ", IFF_NOT_IFF},
      {"empty", "", IFF_NOT_IFF},
      {"animation", form("ANIM", ""), IFF_FORM_ANIM},
      {"other form", form("8SVX", ""), IFF_UNKNOWN_FORM},
      {"lasso mask", form("PBM ", bmhd(4, 2, 8, 3, 0) + good_body), IFF_UNKNOWN_MASK},
      {"no planes", form("ILBM", bmhd(4, 2, 0, 0, 0) + good_body), IFF_CORRUPT},
      {"nine planes", form("ILBM", bmhd(4, 2, 9, 0, 0) + good_body), IFF_CORRUPT},
      {"body before header", form("PBM ", good_body + bmhd(4, 2, 8, 0, 0)), IFF_CORRUPT},
      {"header without body", form("PBM ", bmhd(4, 2, 8, 0, 0)), IFF_CORRUPT},
      {"delta before header", form("PBM ", chunk("DLTA", std::string(8, '\0'))), IFF_CORRUPT},
      {"no header at all", form("PBM ", chunk("CMAP", std::string(6, '\0'))), IFF_CORRUPT},
      {"two sizes", form("PBM ", bmhd(4, 2, 8, 0, 0) + bmhd(5, 2, 8, 0, 0) + good_body),
       IFF_BM_MISMATCH},
      {"animation header", form("PBM ", bmhd(4, 2, 8, 0, 0) + chunk("ANHD", "xx")), IFF_CORRUPT},
      {"short body",
       form("PBM ", bmhd(4, 2, 8, 0, 0) + chunk("BODY", plain_pbm(4, 2).substr(0, 7))),
       IFF_CORRUPT},
      {"unknown compression", form("PBM ", bmhd(4, 2, 8, 0, 7) + good_body), IFF_CORRUPT},
      {"zero width", form("PBM ", bmhd(0, 2, 8, 0, 0) + good_body), IFF_CORRUPT},
      {"width beyond a bitmap", form("PBM ", bmhd(40000, 1, 8, 0, 0) + good_body), IFF_CORRUPT},
      {"chunk longer than the form",
       form("PBM ", bmhd(4, 2, 8, 0, 0) + "BODY" + be32(0xFFFFFFF0L) + "abcd"), IFF_CORRUPT},
      {"form longer than the file", "FORM" + be32(1000) + "PBM " + bmhd(4, 2, 8, 0, 0) + good_body,
       IFF_CORRUPT},
      {"picture larger than its form",
       form("PBM ", bmhd(30000, 30000, 8, 0, 1) + chunk("BODY", std::string(64, '\x81'))),
       IFF_CORRUPT},
      {"byterun short by one",
       form("PBM ", bmhd(4, 2, 8, 0, 1) + chunk("BODY", std::string("\xFA\x05", 2))), IFF_CORRUPT},
  };
  // Some cases miss by very little: the short body has 7 of its 8 bytes, and in the byterun case
  // FA is -6, which repeats the next byte 7 times where 8 are needed. At the other end, 30000 x
  // 30000 asks for 900 million pixels from a body of 64 bytes. Whatever the failure, the bitmap
  // must end up without pixels.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    bitmap bm{};
    EXPECT_EQ(decode(c.bytes, &bm), c.rc);
    EXPECT_EQ(bm.data, nullptr);
  }
  // A code without a message, known or not, gives an empty string and not a null pointer.
  EXPECT_STREQ(iff_error_text(IFF_BM_MISMATCH), "");
  EXPECT_STREQ(iff_error_text(IFF_UNKNOWN_MASK), "Unknown mask type in bitmap header.");
  EXPECT_STREQ(iff_error_text(99), "");
}

TEST(IffDecode, HeaderFieldsAndTransparency) {
  bitmap bm{};
  uint8_t pal[768];
  // 903 bytes, of which the palette has room for 768. The surplus colours must be dropped without
  // writing past pal; components are shifted right by 2, so FC gives 63, 04 gives 1 and 08 gives
  // 2.
  std::string cmap = std::string("\xFC\x00\x04", 3) + std::string(3 * 300, '\x08');  // 301 colours
  // The CMAP comes before the header here, and that order is accepted. The body has 256 bytes
  // because the width of 255 is padded.
  ASSERT_EQ(decode(form("PBM ", chunk("CMAP", cmap) + bmhd(255, 1, 8, 2, 0, 255) +
                                    chunk("BODY", std::string(256, '\x03'))),
                   &bm, pal),
            IFF_NO_ERROR);
  EXPECT_EQ(bm.w, 255);
  EXPECT_EQ(Iff_has_transparent_color, 1);
  EXPECT_EQ(Iff_transparent_color, 255);
  EXPECT_EQ(pal[0], 63);
  EXPECT_EQ(pal[2], 1);
  EXPECT_EQ(pal[767], 2);
  bitmap_free_data(&bm);

  // Colours no CMAP sets are 0.
  ASSERT_EQ(decode(form("PBM ", chunk("CMAP", std::string("\x40\x40\x40", 3)) +
                                    bmhd(4, 2, 8, 0, 0) + chunk("BODY", plain_pbm(4, 2))),
                   &bm, pal),
            IFF_NO_ERROR);
  EXPECT_EQ(pal[0], 16);
  EXPECT_EQ(pal[3], 0);
  EXPECT_EQ(pal[767], 0);
  EXPECT_EQ(bm.data[1 * 4 + 2], 5);
  bitmap_free_data(&bm);
}

TEST(IffDecode, OddWidthsPlanesAndMasks) {
  // PBM of width 63: rows stored as 64 bytes, compressed as one literal and
  // one repeat each; the 64th byte (the pad) is dropped.
  std::string body;
  for (int y = 0; y < 2; y++) {
    body.push_back(61);  // 62 literal bytes
    for (int x = 0; x < 62; x++) body.push_back(static_cast<char>(x + y));
    body += std::string("\xFF\x2A", 2);  // 2 x 42: the last pixel and the pad
  }
  bitmap bm{};
  ASSERT_EQ(decode(form("PBM ", bmhd(63, 2, 8, 0, 1) + chunk("BODY", body)), &bm), IFF_NO_ERROR);
  EXPECT_EQ(bm.row_size, 63);
  EXPECT_EQ(bm.data[61], 61);
  EXPECT_EQ(bm.data[62], 42);
  // First pixel of row 1, 0 + 1. Had the pad of row 0 been kept, 42 would stand here.
  EXPECT_EQ(bm.data[63], 1);
  EXPECT_EQ(bm.data[63 + 62], 42);
  bitmap_free_data(&bm);

  // ILBM of width 9 with 8 planes and a mask plane: rows of 2 bytes per
  // plane; pixel x has every plane bit set for x = 0 and 8 only.
  body.clear();
  // The ninth plane is the mask, all ones. It must be read past but not mixed into the pixels, so
  // pixel 1 stays 0.
  for (int p = 0; p < 9; p++)
    body += p < 8 ? std::string("\x80\x80", 2) : std::string("\xFF\xFF", 2);
  ASSERT_EQ(decode(form("ILBM", bmhd(9, 1, 8, 1, 0) + chunk("BODY", body)), &bm), IFF_NO_ERROR);
  EXPECT_EQ(bm.data[0], 255);
  EXPECT_EQ(bm.data[1], 0);
  EXPECT_EQ(bm.data[8], 255);
  bitmap_free_data(&bm);

  // ILBM with 3 planes: pixel value = sum of 2^plane.
  ASSERT_EQ(decode(form("ILBM", bmhd(3, 1, 3, 0, 0) +
                                    chunk("BODY", std::string("\x80\x00\x40\x00\x60\x00", 6))),
                   &bm),
            IFF_NO_ERROR);
  // Plane 0 sets pixel 0 (80), plane 1 sets pixel 1 (40) and plane 2 sets pixels 1 and 2 (60),
  // hence 1, 2 + 4 = 6 and 4. The second byte of each pair only fills the row up to 16 bits.
  EXPECT_EQ(bm.data[0], 1);
  EXPECT_EQ(bm.data[1], 6);
  EXPECT_EQ(bm.data[2], 4);
  bitmap_free_data(&bm);
}

TEST(IffDecode, DeltaChunks) {
  // 4 x 2 picture, then a delta: row 0 fills 2 x 9 and skips 2; row 1
  // copies 3 bytes and skips one.
  std::string delta = be32(0);
  // Each row starts with its number of operations, here 2. A zero byte introduces a fill (count,
  // then value), a byte with the high bit set skips its low 7 bits, and any other count is
  // followed by that many literal bytes.
  delta += std::string("\x02\x00\x02\x09\x82", 5);
  delta += std::string("\x02\x03\x01\x02\x03\x81", 6);
  bitmap bm{};
  ASSERT_EQ(decode(form("PBM ", bmhd(4, 2, 8, 0, 0) + chunk("BODY", plain_pbm(4, 2)) +
                                    chunk("DLTA", delta)),
                   &bm),
            IFF_NO_ERROR);
  // The skipped pixels keep what BODY gave them: 2 and 3 in row 0, 6 at the end of row 1.
  const uint8_t want[] = {9, 9, 2, 3, 1, 2, 3, 6};
  for (int i = 0; i < 8; i++) EXPECT_EQ(bm.data[i], want[i]) << i;
  bitmap_free_data(&bm);

  // An operation that runs past its row is refused, not carried out.
  std::string over = be32(0) + std::string("\x01\x00\xC8\x07", 4) + std::string(1, '\0');
  // The fill asks for C8 = 200 pixels in a row of 4. The BODY before it was sound, yet the whole
  // picture is given up and its pixels are released.
  EXPECT_EQ(decode(form("PBM ",
                        bmhd(4, 2, 8, 0, 0) + chunk("BODY", plain_pbm(4, 2)) + chunk("DLTA", over)),
                   &bm),
            IFF_CORRUPT);
  EXPECT_EQ(bm.data, nullptr);
}

TEST(IffLoad, MissingFileAndBitmapOfItsOwnSize) {
  scratch_dir dir;
  bitmap bm{};
  EXPECT_EQ(iff_load("missing.bbm", &bm, BITMAP_LINEAR, nullptr), IFF_NO_FILE);
  // A bitmap with pixels takes a picture of its own size only.
  bitmap* own = bitmap_create(4, 2);
  iff_memory_file f;
  std::string bytes = form("PBM ", bmhd(4, 2, 8, 0, 0) + chunk("BODY", plain_pbm(4, 2)));
  f.data = reinterpret_cast<uint8_t*>(bytes.data());
  f.length = bytes.size();
  // Calls the decoder directly, because the decode helper would clear the bitmap's pixel pointer
  // first.
  EXPECT_EQ(iff_decode_bitmap(&f, own, BITMAP_LINEAR, nullptr), IFF_NO_ERROR);
  EXPECT_EQ(own->data[5], 1 + 3 * 1);
  bitmap_free(own);
  bitmap* other = bitmap_create(5, 2);
  // The first decode moved the read position, so the same bytes are rewound for the second.
  f.position = 0;
  EXPECT_EQ(iff_decode_bitmap(&f, other, BITMAP_LINEAR, nullptr), IFF_BM_MISMATCH);
  bitmap_free(other);
}
