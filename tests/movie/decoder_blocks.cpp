// Every block code and variant of both video decoders against hand-made
// byte fixtures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "movie/decoder16.h"
#include "movie/decoder8.h"
#include "movie/mveplay.h"

namespace {

// Fixture frames are 48 x 40 (6 x 5 blocks); the block under test sits at
// block (2, 2), pixel (16, 16), the low nibble of map byte 7. Its right
// neighbour (high nibble) is code 14 painted with colour 14, so a case that
// takes too many or too few bytes shows up there.
constexpr int W = 48, H = 40, BX = 16, BY = 16;
// A map byte holds two blocks, so a row takes 48 / 16 = 3 bytes and five rows take 15. Block (2,
// 2) is in byte 2 * 3 + 2 / 2 = 7.
constexpr int MAP_BYTES = (W / 16) * (H / 8), TARGET_MAP = 7;

// Painted colours are 0 to 15, current pixels 0x40 to 0x7f and previous ones 0x80 to 0xbf, so a
// wrong pixel tells which source it came from. At (16, 16) the two frames hold 0x40 and 0xa0.
int cur8(int x, int y) { return 0x40 | ((x + 3 * y) & 0x3f); }
int prev8(int x, int y) { return 0x80 | ((5 * x + y) & 0x3f); }
// With y below 64 each pixel has its own value, so a copy that is off by one pixel shows. Bit 15
// stays clear, which lets check_case mask it away.
int cur16(int x, int y) { return 0x4000 | (x * 64 + y); }
int prev16(int x, int y) { return 0x6000 | (x * 64 + y); }
// Puts d into each of the three five-bit fields. The largest, 15 * 0x0421 = 0x3def, stays below
// the values of cur16.
uint16_t colour16(int d) { return uint16_t(d * 0x0421); }

// A fixture byte: a colour (one byte, or a colour word with or without bit
// 15), a plain byte of the main stream, or a motion byte.
struct Token {
  // The 8-bit decoder picks a variant by comparing two colours, the 16-bit one by bit 15 of the
  // first. One fixture serves both, so a FLAGGED colour must also be greater than its partner, and
  // a plain first colour must not be.
  enum Kind { COLOUR, FLAGGED, BYTE, MOTION } kind;
  int value;
};
Token C(int d) { return {Token::COLOUR, d}; }
Token Cf(int d) { return {Token::FLAGGED, d}; }
Token B(int v) { return {Token::BYTE, v}; }
Token M(int v) { return {Token::MOTION, v}; }

std::vector<Token> bytes(std::initializer_list<int> values) {
  std::vector<Token> out;
  for (int v : values) out.push_back(B(v));
  return out;
}
std::vector<Token> operator+(std::vector<Token> a, const std::vector<Token>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

enum Source { PAINTED, CURRENT, PREVIOUS };

// dx and dy lead from a pixel of the block to the pixel it is copied from. For a painted block
// they are unused, and rows holds the expected picture.
struct Case {
  const char* name;
  int code;
  std::vector<Token> data;
  Source source;
  int dx, dy;           // for copies
  const char* rows[8];  // for painted blocks: hex digits of colours
};

std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"0 previous frame", 0, {}, PREVIOUS, 0, 0, {}});
  c.push_back({"1 unchanged", 1, {}, CURRENT, 0, 0, {}});
  // Below 56 the source is (8 + B % 7, B / 7) away: 55 gives (14, 7). For B = 0 the source is the
  // right neighbour's square, which still holds its old pixels because that block is painted
  // later.
  c.push_back({"2 B=0", 2, {M(0)}, CURRENT, 8, 0, {}});
  c.push_back({"2 B=55", 2, {M(55)}, CURRENT, 14, 7, {}});
  // From 56 on the source is (-14 + (B - 56) % 29, 8 + (B - 56) / 29) away. For 255, 199 = 6 * 29
  // + 25 gives (11, 14).
  c.push_back({"2 B=56", 2, {M(56)}, CURRENT, -14, 8, {}});
  c.push_back({"2 B=255", 2, {M(255)}, CURRENT, 11, 14, {}});
  // Code 3 uses the same two formulas with both signs turned round, so it reaches up and left into
  // blocks already decoded.
  c.push_back({"3 B=0", 3, {M(0)}, CURRENT, -8, 0, {}});
  c.push_back({"3 B=255", 3, {M(255)}, CURRENT, -11, -14, {}});
  // The low nibble less 8 is dx and the high nibble less 8 is dy: 0x3f gives 15 - 8 = 7 and 3 - 8
  // = -5.
  c.push_back({"4 B=0x88", 4, {M(0x88)}, PREVIOUS, 0, 0, {}});
  c.push_back({"4 B=0", 4, {M(0)}, PREVIOUS, -8, -8, {}});
  c.push_back({"4 B=0x3f", 4, {M(0x3f)}, PREVIOUS, 7, -5, {}});
  // Two signed bytes, dx then dy, so 0xf0 is -16. They are plain bytes and not motion bytes, as
  // the 16-bit decoder reads them from its main stream.
  c.push_back({"5 signed", 5, bytes({0xf0, 0x05}), PREVIOUS, -16, 5, {}});
  // One byte a row, with bit 0 for the leftmost pixel. A set bit takes the second colour, so the
  // byte 1 gives 52222222.
  c.push_back({"7 c0<=c1 rows",
               7,
               std::vector<Token>{C(2), C(5)} + bytes({1, 2, 4, 8, 16, 32, 64, 128}),
               PAINTED,
               0,
               0,
               {"52222222", "25222222", "22522222", "22252222", "22225222", "22222522", "22222252",
                "22222225"}});
  // The form with squares would take two bytes instead of eight, and the neighbour would then be
  // painted from the third, 0xff, in place of colour 14.
  c.push_back({"7 c0=c1 takes the row form",
               7,
               std::vector<Token>{C(3), C(3)} + bytes({0xff, 0, 0xff, 0, 0xff, 0, 0xff, 0}),
               PAINTED,
               0,
               0,
               {"33333333", "33333333", "33333333", "33333333", "33333333", "33333333", "33333333",
                "33333333"}});
  // One bit for each 2 x 2 square, four to a nibble, low nibble first. In 0x21 the nibble 1 sets
  // the first square of the top two rows and the nibble 2 the second square of the next two.
  c.push_back({"7 c0>c1 squares",
               7,
               std::vector<Token>{Cf(5), C(2)} + bytes({0x21, 0x84}),
               PAINTED,
               0,
               0,
               {"22555555", "22555555", "55225555", "55225555", "55552255", "55552255", "55555522",
                "55555522"}});
  // The quadrants come down the left side first, then down the right, each with two colours and
  // two bytes. The set bit in 0x80 is the last pixel of the lower left quadrant.
  c.push_back({"8 quadrants",
               8,
               std::vector<Token>{C(1), C(2), B(0x01), B(0x00), C(3), C(4), B(0x00), B(0x80), C(5),
                                  C(6), B(0x10), B(0x00), C(7), C(8), B(0), B(0)},
               PAINTED,
               0,
               0,
               {"21115555", "11116555", "11115555", "11115555", "33337777", "33337777", "33337777",
                "33347777"}});
  // A descending first pair splits the block in two, and the order of the second pair picks the
  // split: 3 before 4 means left and right halves. Each half has one nibble a row, so 0x02 in the
  // third byte marks row 4.
  c.push_back({"8 left and right",
               8,
               std::vector<Token>{Cf(2), C(1), B(0x01), B(0x00), B(0x02), B(0x00), C(3), C(4), B(0),
                                  B(0), B(0xff), B(0xff)},
               PAINTED,
               0,
               0,
               {"12223333", "22223333", "22223333", "22223333", "21224444", "22224444", "22224444",
                "22224444"}});
  // Here the second pair descends as well, which gives top and bottom halves with one byte a row.
  c.push_back({"8 top and bottom",
               8,
               std::vector<Token>{Cf(2), C(1), B(1), B(2), B(4), B(8), Cf(4), C(3), B(0x80),
                                  B(0x40), B(0x20), B(0x10)},
               PAINTED,
               0,
               0,
               {"12222222", "21222222", "22122222", "22212222", "44444443", "44444434", "44444344",
                "44443444"}});
  // The order within each of the two colour pairs picks one of four layouts; both ascending means
  // two bits a pixel and 16 bytes. The lowest bits belong to the leftmost pixel, so 0xe4 holds the
  // indices 0, 1, 2, 3 and 0x1b the reverse.
  c.push_back({"9 two bits per pixel",
               9,
               std::vector<Token>{C(1), C(2), C(3), C(4)} +
                   bytes({0xe4, 0xe4, 0x1b, 0x1b, 0xe4, 0xe4, 0x1b, 0x1b, 0xe4, 0xe4, 0x1b, 0x1b, 0,
                          0, 0xff, 0xff}),
               PAINTED,
               0,
               0,
               {"12341234", "43214321", "12341234", "43214321", "12341234", "43214321", "11111111",
                "44444444"}});
  // Only the second pair descends: each index covers a 2 x 2 square, and four bytes fill the
  // block.
  c.push_back({"9 squares",
               9,
               std::vector<Token>{C(1), C(2), Cf(4), C(3)} + bytes({0xe4, 0, 0xff, 0x1b}),
               PAINTED,
               0,
               0,
               {"11224433", "11224433", "11111111", "11111111", "33333333", "33333333", "33442211",
                "33442211"}});
  // Only the first pair descends: each index covers two pixels side by side, one byte a row. Equal
  // colours count as not descending, as the two sevens show.
  c.push_back({"9 pixel pairs, c0=5 c1=3 c2=7 c3=7",
               9,
               std::vector<Token>{Cf(5), C(3), C(7), C(7)} +
                   bytes({0xe4, 0x00, 0x55, 0xaa, 0x1b, 0x04, 0x40, 0x10}),
               PAINTED,
               0,
               0,
               {"55337777", "55555555", "33333333", "77777777", "77773355", "55335555", "55555533",
                "55553355"}});
  // Both pairs descend: each index covers a pixel and the one below it, so two bytes make two
  // rows.
  c.push_back({"9 row pairs",
               9,
               std::vector<Token>{Cf(2), C(1), Cf(4), C(3)} +
                   bytes({0xe4, 0xe4, 0, 0, 0xff, 0xff, 0x1b, 0x1b}),
               PAINTED,
               0,
               0,
               {"21432143", "21432143", "22222222", "22222222", "33333333", "33333333", "34123412",
                "34123412"}});
  // Same quadrant order as code 8, with four colours and four bytes each, one byte for a row of
  // four pixels. Colours 9 to 12 are the upper right quadrant, where 0xff picks the last, 12.
  c.push_back({"10 quadrants",
               10,
               std::vector<Token>{C(1), C(2), C(3), C(4)} + bytes({0xe4, 0xe4, 0xe4, 0xe4}) +
                   std::vector<Token>{C(5), C(6), C(7), C(8)} + bytes({0, 0, 0, 0}) +
                   std::vector<Token>{C(9), C(10), C(11), C(12)} + bytes({0xff, 0xff, 0xff, 0xff}) +
                   std::vector<Token>{C(1), C(2), C(3), C(4)} + bytes({0x1b, 0x1b, 0x1b, 0x1b}),
               PAINTED,
               0,
               0,
               {"1234cccc", "1234cccc", "1234cccc", "1234cccc", "55554321", "55554321", "55554321",
                "55554321"}});
  // The first pair of the first group descends, so there are two groups of four colours and eight
  // bytes. The first pair of the second group ascends, which means left and right.
  c.push_back({"10 left and right",
               10,
               std::vector<Token>{Cf(2), C(1), C(3), C(4)} +
                   bytes({0xe4, 0xe4, 0xe4, 0xe4, 0, 0, 0, 0}) +
                   std::vector<Token>{C(5), C(6), C(7), C(8)} +
                   bytes({0xff, 0xff, 0xff, 0xff, 0x55, 0x55, 0x55, 0x55}),
               PAINTED,
               0,
               0,
               {"21348888", "21348888", "21348888", "21348888", "22226666", "22226666", "22226666",
                "22226666"}});
  // With 6 before 5 in the second group the halves are top and bottom, two bytes a row. In that
  // group 0x55 picks index 1, colour 5, and 0xaa index 2, colour 7.
  c.push_back({"10 top and bottom",
               10,
               std::vector<Token>{Cf(2), C(1), C(3), C(4)} +
                   bytes({0xe4, 0xe4, 0x1b, 0x1b, 0xe4, 0xe4, 0x1b, 0x1b}) +
                   std::vector<Token>{Cf(6), C(5), C(7), C(8)} +
                   bytes({0, 0, 0xff, 0xff, 0x55, 0x55, 0xaa, 0xaa}),
               PAINTED,
               0,
               0,
               {"21342134", "43124312", "21342134", "43124312", "66666666", "88888888", "55555555",
                "77777777"}});
  std::vector<Token> raw, squares;
  for (int k = 0; k < 64; k++) raw.push_back(C(k % 16));
  for (int k = 0; k < 16; k++) squares.push_back(C(k));
  c.push_back({"11 raw",
               11,
               raw,
               PAINTED,
               0,
               0,
               {"01234567", "89abcdef", "01234567", "89abcdef", "01234567", "89abcdef", "01234567",
                "89abcdef"}});
  c.push_back({"12 squares",
               12,
               squares,
               PAINTED,
               0,
               0,
               {"00112233", "00112233", "44556677", "44556677", "8899aabb", "8899aabb", "ccddeeff",
                "ccddeeff"}});
  // These quadrants go across first, then down, unlike those of codes 8 and 10.
  c.push_back({"13 quadrants",
               13,
               {C(1), C(2), C(3), C(4)},
               PAINTED,
               0,
               0,
               {"11112222", "11112222", "11112222", "11112222", "33334444", "33334444", "33334444",
                "33334444"}});
  c.push_back({"14 solid",
               14,
               {C(9)},
               PAINTED,
               0,
               0,
               {"99999999", "99999999", "99999999", "99999999", "99999999", "99999999", "99999999",
                "99999999"}});
  c.push_back({"15 checkerboard",
               15,
               {C(3), C(7)},
               PAINTED,
               0,
               0,
               {"37373737", "73737373", "37373737", "73737373", "37373737", "73737373", "37373737",
                "73737373"}});
  return c;
}

int hex(char ch) { return ch <= '9' ? ch - '0' : ch - 'a' + 10; }

// The kinds are dropped: for 8-bit data, motion bytes stay in line with the rest and the colour
// values alone choose the variant.
std::vector<uint8_t> encode8(const std::vector<Token>& tokens) {
  std::vector<uint8_t> out;
  for (const Token& t : tokens) out.push_back(uint8_t(t.value));
  return out;
}

std::vector<uint8_t> encode16(const std::vector<Token>& tokens) {
  std::vector<uint8_t> main, motion;
  for (const Token& t : tokens) {
    if (t.kind == Token::COLOUR || t.kind == Token::FLAGGED) {
      uint16_t w = colour16(t.value) | (t.kind == Token::FLAGGED ? 0x8000 : 0);
      main.push_back(uint8_t(w));
      main.push_back(uint8_t(w >> 8));
    } else if (t.kind == Token::BYTE) {
      main.push_back(uint8_t(t.value));
    } else {
      motion.push_back(uint8_t(t.value));
    }
  }
  // The offset counts from the start of the buffer, its own two bytes included. Three main bytes
  // and one motion byte give 05 00, the main bytes, then the motion byte. With no motion bytes the
  // offset equals the size of the data, and the decoder must accept that.
  size_t offset = 2 + main.size();
  // Sized first: growing a two-byte vector through the inserts is reported
  // as out of bounds by GCC 12 at -O3, falsely.
  std::vector<uint8_t> out;
  out.reserve(offset + motion.size());
  out.push_back(uint8_t(offset));
  out.push_back(uint8_t(offset >> 8));
  out.insert(out.end(), main.begin(), main.end());
  out.insert(out.end(), motion.begin(), motion.end());
  return out;
}

// Both frames share one buffer, the previous one right after the current one. The constructor also
// sets the global size and previous frame that the decoders work with, so the last Frames built is
// the one in force: finish decoding into one before building the next. The global pointer leads
// into this object's pixels and is good only while it lives.
template <class Pixel>
struct Frames {
  std::vector<Pixel> pixels;
  Pixel* cur;
  Pixel* prev;
  Frames(int w, int h, int (*c)(int, int), int (*p)(int, int)) : pixels(size_t(2 * w * h)) {
    cur = pixels.data();
    prev = cur + w * h;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        cur[y * w + x] = Pixel(c(x, y));
        prev[y * w + x] = Pixel(p(x, y));
      }
    Mve_width = w;
    Mve_height = h;
    Mve_previous_frame = reinterpret_cast<unsigned char*>(prev);
  }
};

// Code 1 in both nibbles leaves the other blocks alone and takes no data. The low nibble is
// decoded before the high one, so code 7 gives 0xe7: the block under test, then its neighbour.
std::vector<uint8_t> fixture_map(int code) {
  std::vector<uint8_t> map(MAP_BYTES, 0x11);
  map[TARGET_MAP] = uint8_t(0xe0 | code);
  return map;
}

// Decodes one block in an otherwise unchanged frame, then checks all the pixels, so a write
// outside the block is caught as well.
template <class Pixel>
void check_case(const Case& k, bool wide) {
  auto cur = wide ? cur16 : cur8;
  auto prev = wide ? prev16 : prev8;
  Frames<Pixel> f(W, H, cur, prev);
  std::vector<Token> tokens = k.data;
  // The neighbour's colour comes last, right behind the data of the block under test.
  tokens.push_back(C(14));
  std::vector<uint8_t> map = fixture_map(k.code);
  int done;
  if (wide) {
    auto data = encode16(tokens);
    done = mve_decode_frame16(reinterpret_cast<uint16_t*>(f.cur), map.data(), int(map.size()),
                              data.data(), int(data.size()));
  } else {
    auto data = encode8(tokens);
    done = mve_decode_frame8(reinterpret_cast<uint8_t*>(f.cur), map.data(), int(map.size()),
                             data.data(), int(data.size()));
  }
  EXPECT_EQ(done, 1) << k.name;
  // The 16-bit decoder keeps bit 15 of a flagged colour in the pixel, while the expected colours
  // never have it.
  unsigned mask = wide ? 0x7fff : 0xff;
  auto colour = [&](int d) { return wide ? int(colour16(d)) : d; };
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      int i = x - BX, j = y - BY, expect;
      if (i >= 0 && i < 8 && j >= 0 && j < 8) {
        // Copies are compared with the pattern functions and not with the buffer, which the
        // decoder has changed by now.
        if (k.source == PAINTED)
          expect = colour(hex(k.rows[j][i]));
        else if (k.source == CURRENT)
          expect = cur(x + k.dx, y + k.dy);
        else
          expect = prev(x + k.dx, y + k.dy);
      } else if (i >= 8 && i < 16 && j >= 0 && j < 8) {
        expect = colour(14);
      } else {
        expect = cur(x, y);
      }
      // The assertion leaves only this function, so one bad case does not hide those after it.
      ASSERT_EQ(unsigned(f.cur[y * W + x]) & mask, unsigned(expect))
          << k.name << " at " << x << "," << y;
    }
}

TEST(Decoder8, EveryBlockCodeAndVariant) {
  for (const Case& k : cases()) check_case<uint8_t>(k, false);
}

TEST(Decoder16, EveryBlockCodeAndVariant) {
  for (const Case& k : cases()) check_case<uint16_t>(k, true);
}

TEST(Decoder16, ColourWordsAreStoredAsRead) {
  // Code 7 with first colour 0x8000 | c takes two words and two nibble bytes
  // and paints with bit 15 kept.
  Frames<uint16_t> f(W, H, cur16, prev16);
  std::vector<uint8_t> map = fixture_map(7);
  // The low nibble of 0x0f sets all four squares of the top two rows, which take the second
  // colour; everything below keeps the first.
  auto data = encode16({Cf(5), C(2), B(0x0f), B(0x00), C(14)});
  ASSERT_EQ(mve_decode_frame16(f.cur, map.data(), MAP_BYTES, data.data(), int(data.size())), 1);
  EXPECT_EQ(f.cur[BY * W + BX + 7], colour16(2));
  EXPECT_EQ(f.cur[(BY + 7) * W + BX], 0x8000 | colour16(5));
  EXPECT_EQ(f.cur[BY * W + BX + 8], colour16(14));
}

TEST(Decoder8, FrameEightBlocksWideTakesFourMapBytes) {
  Frames<uint8_t> f(64, 8, cur8, prev8);
  std::vector<uint8_t> map = {0xee, 0xee, 0xee, 0xee};
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(mve_decode_frame8(f.cur, map.data(), 4, data.data(), 8), 1);
  // Looks at the bottom right pixel of each block, the last one to be filled if a block is painted
  // in order.
  for (int b = 0; b < 8; b++) EXPECT_EQ(f.cur[7 * 64 + 8 * b + 7], b + 1);
  // One map byte short stops the frame after the blocks it covers.
  Frames<uint8_t> g(64, 8, cur8, prev8);
  // Three bytes cover six blocks: block 5 gets its colour 6, and block 6 keeps its old pixels.
  EXPECT_EQ(mve_decode_frame8(g.cur, map.data(), 3, data.data(), 8), 0);
  EXPECT_EQ(g.cur[8 * 5], 6);
  EXPECT_EQ(g.cur[8 * 6], cur8(48, 0));
}

TEST(Decoder8, SkipCodeMovesThirtyTwoPixels) {
  // 64 x 16: code 6 in the low nibble of the first pair skips four blocks;
  // its high nibble paints block 4 and the next pair blocks 5 and 6.
  Frames<uint8_t> f(64, 16, cur8, prev8);
  std::vector<uint8_t> map = {0xe6, 0xee, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
  std::vector<uint8_t> data = {9, 10, 11};
  EXPECT_EQ(mve_decode_frame8(f.cur, map.data(), 8, data.data(), 3), 1);
  for (int b = 0; b < 4; b++) EXPECT_EQ(f.cur[8 * b], cur8(8 * b, 0)) << b;
  EXPECT_EQ(f.cur[32], 9);
  EXPECT_EQ(f.cur[40], 10);
  EXPECT_EQ(f.cur[48], 11);
  EXPECT_EQ(f.cur[56], cur8(56, 0));
}

TEST(Decoder16, SkipCodeIsLoggedAndSkips) {
  Frames<uint16_t> f(64, 16, cur16, prev16);
  std::vector<uint8_t> map = {0xe6, 0xee, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
  auto data = encode16({C(9), C(10), C(11)});
  testing::internal::CaptureStderr();
  EXPECT_EQ(mve_decode_frame16(f.cur, map.data(), 8, data.data(), int(data.size())), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("STUB: encoding 6 not tested\n"),
            std::string::npos);
  EXPECT_EQ(f.cur[32], colour16(9));
  EXPECT_EQ(f.cur[48], colour16(11));
}

// The data holds three raw blocks and ten bytes of a fourth. That one must stay wholly untouched,
// not be painted in part.
TEST(Decoder8, ShortDataStopsTheFrame) {
  Frames<uint8_t> f(W, H, cur8, prev8);
  std::vector<uint8_t> map(MAP_BYTES, 0xbb);  // every block raw: 64 bytes each
  std::vector<uint8_t> data(64 * 3 + 10, 7);
  EXPECT_EQ(mve_decode_frame8(f.cur, map.data(), MAP_BYTES, data.data(), int(data.size())), 0);
  EXPECT_EQ(f.cur[7 * W + 16 + 7], 7);  // third block painted
  EXPECT_EQ(f.cur[24], cur8(24, 0));    // the fourth untouched
}

TEST(Decoder8, CopySourceOutsideTheFrameIsSkipped) {
  // Block (0, 0) with code 5 (-8, -8) would read before the buffer; block
  // (1, 0) with code 4 B=0xff copies from (15, -1) in the previous frame.
  Frames<uint8_t> f(W, H, cur8, prev8);
  std::vector<uint8_t> map(MAP_BYTES, 0x11);
  map[0] = 0x45;
  map[1] = 0x0e;  // then code 14 and code 0: the decoding went on
  // Code 5 takes 0xf8 twice. Code 4 takes 0x7f, which is dx = 15 - 8 = 7 and dy = 7 - 8 = -1, so
  // block (1, 0) starts from (15, -1). Skipped copies still use up their bytes, or 0x21 would not
  // reach the third block.
  std::vector<uint8_t> data = {0xf8, 0xf8, 0x7f, 0x21};
  EXPECT_EQ(mve_decode_frame8(f.cur, map.data(), MAP_BYTES, data.data(), int(data.size())), 1);
  EXPECT_EQ(f.cur[0], cur8(0, 0));
  EXPECT_EQ(f.cur[8], cur8(8, 0));
  EXPECT_EQ(f.cur[16], 0x21);
  EXPECT_EQ(f.cur[24], prev8(24, 0));
  // A source running past the end of the frame: (x + 11, y + 14) from the
  // bottom block row.
  std::vector<uint8_t> last(MAP_BYTES, 0x11);
  // Byte 12 opens the bottom block row, and its low nibble is block (0, 4). Its source rows would
  // be 32 + 14 = 46 to 53, in a frame of 40.
  last[MAP_BYTES - 3] = 0x12;
  std::vector<uint8_t> far = {0xff};
  Frames<uint8_t> g(W, H, cur8, prev8);
  EXPECT_EQ(mve_decode_frame8(g.cur, last.data(), MAP_BYTES, far.data(), 1), 1);
  EXPECT_EQ(g.cur[32 * W], cur8(0, 32));
}

TEST(Decoder8, PositionOutsideTheFrameStopsIt) {
  // 32 x 8: code 6 twice moves the output past the frame's end.
  Frames<uint8_t> f(32, 8, cur8, prev8);
  // Each code 6 skips four blocks, the whole width of this frame, so after the first one the
  // output already stands at the end.
  std::vector<uint8_t> map = {0x66, 0xee};
  std::vector<uint8_t> data = {1, 2, 3};
  testing::internal::CaptureStderr();
  EXPECT_EQ(mve_decode_frame8(f.cur, map.data(), 2, data.data(), 3), 0);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("danger!  pointing out of bounds above after dispatch decoder"),
            std::string::npos)
      << log;
  for (int x = 0; x < 32; x++) EXPECT_EQ(f.cur[7 * 32 + x], cur8(x, 7));
}

TEST(Decoder16, MotionStreamAndJunkLeftOver) {
  // Codes 2, 3 and 4 take their bytes from the motion stream, code 5 its two
  // from the main stream; a spare main-stream byte is reported.
  Frames<uint16_t> f(W, H, cur16, prev16);
  std::vector<uint8_t> map(MAP_BYTES, 0x11);
  map[TARGET_MAP] = 0x54;  // block (2,2): code 4, block (3,2): code 5
  // The motion byte is listed first but encode16 stores it last. Code 4 reads 0x88, no movement,
  // and code 5 reads 0x00 and 0xf8, eight pixels up; 0x77 is left over.
  auto data = encode16({M(0x88), B(0x00), B(0xf8), B(0x77)});
  testing::internal::CaptureStderr();
  EXPECT_EQ(mve_decode_frame16(f.cur, map.data(), MAP_BYTES, data.data(), int(data.size())), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DEBUG: junk left over: 2,3,1\n");
  EXPECT_EQ(f.cur[BY * W + BX], prev16(BX, BY));
  EXPECT_EQ(f.cur[BY * W + BX + 8], prev16(BX + 8, BY - 8));
}

TEST(Decoder16, OffsetsOutsideTheDataAreRefused) {
  Frames<uint16_t> f(W, H, cur16, prev16);
  std::vector<uint8_t> map(MAP_BYTES, 0xee);
  // Offsets 0 and 1 fall inside the offset word itself, and 200 is past the 64 bytes given. The
  // frame must be refused before any block is painted.
  for (unsigned offset : {0u, 1u, 200u}) {
    std::vector<uint8_t> data(64, 0x11);
    data[0] = uint8_t(offset);
    data[1] = uint8_t(offset >> 8);
    EXPECT_EQ(mve_decode_frame16(f.cur, map.data(), MAP_BYTES, data.data(), 64), 0) << offset;
    EXPECT_EQ(f.cur[0], cur16(0, 0));
  }
}

}  // namespace
