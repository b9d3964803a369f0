// The bounded byte reader and writer: values round-trip little-endian, and a
// read past the end reads nothing, returns zeros and stays failed.
#include "support/bytes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kvx_test.h"
#include "support/cfile.h"

namespace {

// The widths 1, 2, 2, 4 and 4 use up the 13 bytes exactly. The first byte, 0x81, is 129 unsigned
// and 129 - 256 = -127 signed.
TEST(ByteReader, ReadsLittleEndianValuesOfEveryWidth) {
  const uint8_t b[] = {0x81, 0x34, 0x12, 0xfe, 0xff, 0x78, 0x56,
                       0x34, 0x12, 0x00, 0x00, 0x00, 0x80};
  byte_reader r = byte_reader_over(b, sizeof b);
  EXPECT_EQ(byte_read_s8(&r), -127);
  EXPECT_EQ(byte_read_u16(&r), 0x1234);
  EXPECT_EQ(byte_read_s16(&r), -2);
  EXPECT_EQ(byte_read_u32(&r), 0x12345678u);
  EXPECT_EQ(byte_read_s32(&r), INT32_MIN);
  EXPECT_TRUE(byte_reader_ok(&r));
  EXPECT_EQ(byte_reader_left(&r), 0u);
}

TEST(ByteReader, ShortReadReturnsZeroConsumesNothingAndSticks) {
  const uint8_t b[] = {1, 2, 3};
  byte_reader r = byte_reader_over(b, sizeof b);
  EXPECT_EQ(byte_read_u16(&r), 0x0201);
  EXPECT_EQ(byte_read_u16(&r), 0);  // one byte left: not enough
  EXPECT_FALSE(byte_reader_ok(&r));
  EXPECT_EQ(byte_read_u8(&r), 0);  // the byte that was left is not read either
  // After a failure nothing counts as left, although one byte was never handed out.
  EXPECT_EQ(byte_reader_left(&r), 0u);
  // Filled with nines, so the zeros can only come from the failed read, which must still write its
  // whole output.
  uint8_t out[4] = {9, 9, 9, 9};
  byte_read_bytes(&r, out, sizeof out);
  for (uint8_t c : out) EXPECT_EQ(c, 0);
  vector v{1, 2, 3};
  byte_read_vector(&r, &v);
  // The three parts joined by OR are zero only if each of them is.
  EXPECT_EQ(v.x | v.y | v.z, 0);
}

TEST(ByteReader, SeekAndSkipStayInsideTheBuffer) {
  const uint8_t b[] = {10, 20, 30};
  byte_reader r = byte_reader_over(b, sizeof b);
  // Position 3, just past the last byte, is a valid place to stand; position 4, tried further
  // down, fails the reader.
  byte_seek(&r, 3);
  EXPECT_TRUE(byte_reader_ok(&r));
  byte_seek(&r, 1);
  EXPECT_EQ(byte_read_u8(&r), 20);
  byte_skip(&r, 2);  // only one left
  EXPECT_FALSE(byte_reader_ok(&r));
  byte_reader s = byte_reader_over(b, sizeof b);
  byte_seek(&s, 4);
  EXPECT_FALSE(byte_reader_ok(&s));
  // A null buffer counts as empty whatever size is claimed, so the first read fails instead of
  // touching memory.
  byte_reader empty = byte_reader_over(nullptr, 5);
  EXPECT_EQ(byte_read_u8(&empty), 0);
  EXPECT_FALSE(byte_reader_ok(&empty));
}

// The size is the room in the output, terminator included, and pos is where the reader must stand
// afterwards. With room for 4, abcdef is stored as abc, yet the reader moves past the NUL to 7.
// Without a NUL the text is still stored and terminated, but the reader fails.
TEST(ByteReader, StringsAreBoundedAndTerminated) {
  struct Case {
    std::string bytes;
    size_t size;
    const char* want;
    bool ok;
    size_t pos;
  };
  const Case cases[] = {
      {std::string("abc\0z", 5), 16, "abc", true, 4},
      {std::string("abcdef\0", 7), 4, "abc", true, 7},  // rest read and dropped
      {std::string("abc", 3), 16, "abc", false, 3},     // no terminator
      {std::string("\0", 1), 1, "", true, 1},
  };
  for (const Case& c : cases) {
    byte_reader r = byte_reader_over(c.bytes.data(), c.bytes.size());
    char out[16];
    // Filled with a letter, so a terminator that was not written shows.
    std::memset(out, 'x', sizeof out);
    byte_read_cstring(&r, out, c.size);
    EXPECT_STREQ(out, c.want) << c.bytes;
    EXPECT_EQ(byte_reader_ok(&r), c.ok) << c.bytes;
    EXPECT_EQ(r.pos, c.pos) << c.bytes;
  }
}

TEST(ByteReader, FieldStringsConsumeTheWholeField) {
  // Ten characters, padded with zeros to 13. The output has room for 7 and a NUL, which cuts the
  // name after the dot, but the position still advances by the full field.
  const char field[13] = "door05.bbm";
  byte_reader r = byte_reader_over(field, sizeof field);
  char out[8];
  byte_read_field_string(&r, 13, out, sizeof out);
  EXPECT_STREQ(out, "door05.");
  EXPECT_EQ(r.pos, 13u);
  const char full[4] = {'a', 'b', 'c', 'd'};  // no NUL inside the field
  byte_reader f = byte_reader_over(full, sizeof full);
  char out2[16];
  byte_read_field_string(&f, 4, out2, sizeof out2);
  EXPECT_STREQ(out2, "abcd");
  // The field before used the last byte, so this read fails and must leave an empty string, not
  // the old text.
  byte_read_field_string(&f, 1, out2, sizeof out2);
  EXPECT_STREQ(out2, "");
  EXPECT_FALSE(byte_reader_ok(&f));
}

TEST(ByteWriter, WritesWhatTheReaderReads) {
  byte_writer w;
  byte_write_s8(&w, -5);
  byte_write_s16(&w, -300);
  byte_write_u32(&w, 0xdeadbeefu);
  vector v{F1_0, -F1_0, 0x7fffffff};
  byte_write_vector(&w, &v);
  angles a{0x4000, -1, 0x7fff};
  byte_write_angles(&w, &a);
  matrix m{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  byte_write_matrix(&w, &m);
  byte_write_field_string(&w, "toolongname", 6);
  // A vector is three 4-byte values, the angles three of 2 bytes and the matrix nine of 4; the
  // name field takes its fixed 6 whatever the text's length.
  ASSERT_EQ(w.bytes.size(), 1u + 2 + 4 + 12 + 6 + 36 + 6);
  // The 32-bit value starts at offset 3, after the 1-byte and 2-byte values.
  EXPECT_EQ(w.bytes[3], 0xef);  // low byte first

  byte_reader r = byte_reader_over(w.bytes);
  EXPECT_EQ(byte_read_s8(&r), -5);
  EXPECT_EQ(byte_read_s16(&r), -300);
  EXPECT_EQ(byte_read_u32(&r), 0xdeadbeefu);
  vector v2;
  byte_read_vector(&r, &v2);
  EXPECT_EQ(std::memcmp(&v, &v2, sizeof v), 0);
  angles a2;
  byte_read_angles(&r, &a2);
  EXPECT_EQ(a2.pitch, 0x4000);
  EXPECT_EQ(a2.bank, -1);
  EXPECT_EQ(a2.heading, 0x7fff);
  matrix m2;
  byte_read_matrix(&r, &m2);
  EXPECT_EQ(std::memcmp(&m, &m2, sizeof m), 0);
  char name[16];
  byte_read_field_string(&r, 6, name, sizeof name);
  // A field of 6 keeps 5 characters and a NUL, so a name that is too long is cut when written.
  EXPECT_STREQ(name, "toolo");
  EXPECT_TRUE(byte_reader_ok(&r));
  EXPECT_EQ(byte_reader_left(&r), 0u);
}

// The 4-byte accesses start at b + 1 and b + 2, which cannot both be aligned, so the functions
// must work bytewise or through a copy.
TEST(BytesInPlace, LoadsAndStoresLittleEndianAtAnyAlignment) {
  uint8_t b[7] = {0, 0xfe, 0xff, 0x01, 0x80, 0x34, 0x12};
  EXPECT_EQ(byte_load_u16(b + 1), 0xfffeu);
  EXPECT_EQ(byte_load_s16(b + 1), -2);
  EXPECT_EQ(byte_load_u16(b + 5), 0x1234u);
  EXPECT_EQ(byte_load_u32(b + 1), 0x8001fffeu);
  EXPECT_EQ(byte_load_s32(b + 1), static_cast<int32_t>(0x8001fffeu));
  byte_store_u16(b + 3, 0xabcd);
  EXPECT_EQ(b[3], 0xcd);
  EXPECT_EQ(b[4], 0xab);
  byte_store_u32(b + 2, 0x01020304u);
  // The store covers indexes 2 to 5 and replaces the two bytes written just before; its neighbours
  // at 1 and 6 must stay.
  EXPECT_EQ(std::vector<uint8_t>(b, b + 7), (std::vector<uint8_t>{0, 0xfe, 4, 3, 2, 1, 0x12}));
  // The reader decodes the same bytes the same way.
  byte_reader r = byte_reader_over(b + 2, 4);
  EXPECT_EQ(byte_read_u32(&r), byte_load_u32(b + 2));
}

TEST(WholeFile, ReadsAPlainFileAndAHogEntryWhole) {
  kvx_test::scratch_dir dir;
  kvx_test::write_file(dir.file("plain.bin"), std::string("\x01\x02\x03", 3));
  // A hog is the three-letter signature followed by its entries, one of them empty here.
  kvx_test::write_file(dir.file("t.hog"), "KHF" + kvx_test::hog_entry_bytes("inhog.bin", "hello") +
                                              kvx_test::hog_entry_bytes("empty.bin", ""));
  cfile_set_hog_dir(dir.str().c_str());
  ASSERT_EQ(cfile_init_main_hog("t.hog"), 1);
  std::vector<uint8_t> got;
  ASSERT_EQ(cfile_read_all("plain.bin", &got), 1);
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_EQ(cfile_read_all("INHOG.BIN", &got), 1);
  EXPECT_EQ(std::string(got.begin(), got.end()), "hello");
  // An empty file is a success with no bytes. Only the result tells it from a missing file, which
  // also leaves the vector empty.
  EXPECT_EQ(cfile_read_all("empty.bin", &got), 1);
  EXPECT_TRUE(got.empty());
  // Gives the vector old content, which a failed read must clear.
  got.push_back(7);
  EXPECT_EQ(cfile_read_all("missing.bin", &got), 0);
  EXPECT_TRUE(got.empty());

  cfile* fp = cfile_open("inhog.bin", "rb");
  ASSERT_NE(fp, nullptr);
  // The offset counts from the start of the entry, not of the hog.
  cfile_seek(fp, 2, 0);
  ASSERT_EQ(cfile_read_rest(fp, &got), 1);
  EXPECT_EQ(std::string(got.begin(), got.end()), "llo");  // stops at the entry's end
  cfile_close(fp);
  cfile_set_hog_dir(nullptr);
}

}  // namespace
