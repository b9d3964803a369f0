// The movie encoder. Frames are cut into 8 x 8 blocks; each block gets the
// cheapest form that reproduces it exactly, given what the player's two
// buffers hold at that moment, which the encoder mirrors.
#include "mve_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int OP_END_STREAM = 0, OP_END_CHUNK = 1, OP_TIMER = 2, OP_AUDIO_INIT = 3,
              OP_AUDIO_START = 4, OP_VIDEO_INIT = 5, OP_SHOW = 7, OP_AUDIO = 8, OP_SILENCE = 9,
              OP_VIDEO_MODE = 10, OP_PALETTE = 12, OP_MAP = 15, OP_VIDEO = 17;
// Chunk and segment lengths are stored as 16-bit words, so anything longer has to be split or
// refused before it is written.
constexpr size_t MAX_LENGTH = 65535;
// Announced in the audio header only; nothing here resamples, so callers must supply sample pairs
// at this rate.
constexpr int SAMPLE_RATE = 22050;

// Low byte first; bits above the sixteenth are dropped without notice, which is why lengths are
// checked before they get here.
void put16(Bytes& b, unsigned v) {
  b.push_back(uint8_t(v & 0xff));
  b.push_back(uint8_t((v >> 8) & 0xff));
}

// The stored length counts the payload alone, not the four header bytes. A payload over MAX_LENGTH
// would get a cut-off length, so callers keep it within the limit.
Bytes segment(int opcode, int version, const Bytes& payload) {
  Bytes b;
  put16(b, unsigned(payload.size()));
  b.push_back(uint8_t(opcode));
  b.push_back(uint8_t(version));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// Writes one chunk of segments (an end-of-chunk segment is added).
void put_chunk(mvenc_movie& m, const std::vector<Bytes>& segments, int type) {
  Bytes body;
  for (const Bytes& s : segments) body.insert(body.end(), s.begin(), s.end());
  Bytes eoc = segment(OP_END_CHUNK, 0, {});
  body.insert(body.end(), eoc.begin(), eoc.end());
  put16(m.bytes, unsigned(body.size()));
  put16(m.bytes, unsigned(type));
  m.bytes.insert(m.bytes.end(), body.begin(), body.end());
}

// Gives the body length put_chunk() will store for these segments, so callers can test it against
// MAX_LENGTH first.
size_t total(const std::vector<Bytes>& segments) {
  size_t n = 4;  // the end-of-chunk segment
  for (const Bytes& s : segments) n += s.size();
  return n;
}

// --- audio -------------------------------------------------------------

const std::array<int, 256>& steps() {
  static const std::array<int, 256> t = [] {
    std::array<int, 256> s{};
    for (int i = 0; i < 128; i++) {
      // Codes 0 to 43 are exact small steps; from 44 on they grow exponentially (43 gives 43, 44
      // gives 47). Large values wrap to signed 16 bits, so code 127, which computes 65535, ends up
      // as -1.
      double v = i < 44 ? i : std::floor(std::pow(65535.0, double(i) / 127.0) + 0.5);
      int u = int(v) & 0xffff;
      s[size_t(i)] = u >= 0x8000 ? u - 0x10000 : u;
    }
    // The upper half mirrors the lower with the sign turned: code 255 is -1, code 254 is -2. Code
    // 128 has no partner and is set by hand.
    for (int i = 1; i < 128; i++) s[size_t(256 - i)] = -s[size_t(i)];
    s[128] = 1;
    return s;
  }();
  return t;
}

// Folds a sum back into -32768..32767 as 16-bit arithmetic does; 40000 becomes -25536. The encoder
// relies on this when a large step carries the predictor past the end of the range.
int wrap16(int v) { return ((v + 0x8000) & 0xffff) - 0x8000; }

// One audio segment of n sample pairs (n >= 1).
Bytes audio_segment(mvenc_movie& m, const int16_t* s, int n) {
  bool silent = std::all_of(s, s + 2 * n, [](int16_t v) { return v == 0; });
  Bytes p;
  put16(p, 0);
  put16(p, 1);
  if (silent) {
    // Length of the sound in decoded bytes: two channels of two bytes for each pair. No sample
    // data follows for silence.
    put16(p, unsigned(4 * n));
    m.reconstruction.insert(m.reconstruction.end(), size_t(2 * n), 0);
    return segment(OP_SILENCE, 0, p);
  }
  // The first pair is stored whole just below, so this count covers only the n - 1 pairs that
  // follow as one-byte codes.
  put16(p, unsigned(4 * (n - 1)));
  put16(p, uint16_t(s[0]));
  put16(p, uint16_t(s[1]));
  int pred[2] = {s[0], s[1]};
  m.reconstruction.push_back(s[0]);
  m.reconstruction.push_back(s[1]);
  const auto& t = steps();
  for (int i = 2; i < 2 * n; i++) {
    // Samples are interleaved, so even and odd positions each keep a predictor of their own.
    int& q = pred[i % 2];
    int best = 0, best_err = 1 << 30;
    // Tries every code and keeps the nearest result; on a tie the lowest code stays.
    for (int c = 0; c < 256; c++) {
      int err = std::abs(wrap16(q + t[size_t(c)]) - s[i]);
      if (err < best_err) {
        best_err = err;
        best = c;
      }
    }
    // The predictor moves to the value the code produces, not to the true sample, so errors do not
    // pile up. After 0, a sample of 45 gets code 43 and yields 43; a second 45 then gets code 2
    // and is hit exactly.
    q = wrap16(q + t[size_t(best)]);
    p.push_back(uint8_t(best));
    m.reconstruction.push_back(int16_t(q));
  }
  return segment(OP_AUDIO, 0, p);
}

// Audio segments for the sample pairs, each within the payload limit.
std::vector<Bytes> audio_segments(mvenc_movie& m, const int16_t* s, int n) {
  std::vector<Bytes> out;
  // Keeps the decoded byte count inside its 16-bit field: 16000 pairs are 64000 bytes. The coded
  // payload is then 10 bytes of header and 31998 codes at most.
  constexpr int MOST = 16000;
  for (int done = 0; done < n; done += MOST)
    out.push_back(audio_segment(m, s + 2 * done, std::min(MOST, n - done)));
  // Playback is started once per movie, after the first sound has been queued; the flag lives in
  // the movie so later calls do not repeat it.
  if (!out.empty() && !m.audio_started) {
    out.push_back(segment(OP_AUDIO_START, 0, {}));
    m.audio_started = true;
  }
  return out;
}

// --- video -------------------------------------------------------------

constexpr uint16_t FLAG = 0x8000;

// Pixels lie row by row, with i as the column and j as the row. target() fills them already
// masked, so they can be compared directly with other masked values.
struct Block {
  uint16_t px[64];  // target colours (15-bit)
  uint16_t at(int i, int j) const { return px[8 * j + i]; }
};

// What one form writes: its bytes (main stream and motion stream) and the
// 64 pixels the player ends up with.
struct Coded {
  Bytes main, motion;
  uint16_t out[64];
};

// The order of a colour pair doubles as a selector between forms that share one block code. FREE
// means the order carries no meaning; pair() then treats it like LE.
enum Order { FREE, LE, GT };

// Codes one frame against the movie's two buffers. It keeps references to the movie and the target
// picture, so both must outlive it, and it paints each coded block into the current buffer as it
// goes.
class FrameCoder {
 public:
  FrameCoder(mvenc_movie& m, const std::vector<uint16_t>& target)
      : m_(m),
        t_(target),
        w_(m.width),
        h_(m.height),
        wide_(m.true_colour),
        mask_(m.true_colour ? 0x7fff : 0xff) {}

  // Returns false if the painted buffer differs from the target in any masked pixel. By then the
  // current buffer and the form counts have already been changed.
  bool run(const std::vector<int8_t>* forms, Bytes& map, Bytes& main, Bytes& motion) {
    // The current buffer still holds an older picture here, and mvenc_frame() has already
    // exchanged the two if the frame swaps. Blocks not yet coded can therefore be matched against
    // that older content.
    cur_ = m_.frame[m_.current].data();
    prev_ = m_.frame[m_.current ^ 1].data();
    int xb = w_ / 8, yb = h_ / 8;
    std::vector<uint8_t> nibbles;
    long pos = 0;
    for (int r = 0; r < yb; r++) {
      bool skipped = false;
      for (int p = 0; p < xb / 2; p++) {
        // One map byte describes two blocks, the left one in the low four bits. This is why the
        // width must be a multiple of 16.
        uint8_t pair = 0;
        for (int half = 0; half < 2; half++) {
          int bx = int(pos % w_) / 8, by = int(pos / w_) / 8;
          int want =
              forms && !forms->empty() ? int((*forms)[size_t(by * xb + bx)]) : int(MVENC_AUTO);
          // Code 6: four unchanged blocks, in the last block row only, where
          // the one block it leaves uncovered at the row's end is unchanged.
          bool skip_ok = half == 0 && r == yb - 1 && !skipped && p <= xb / 2 - 3 &&
                         unchanged(pos, 4) && unchanged(long(r) * 8 * w_ + w_ - 8, 1);
          // The skip moves pos by four blocks and p by two extra pairs, and the high half then
          // codes a fifth block. With 8 blocks in the row and a skip at p = 0, the first byte
          // covers blocks 0 to 4, the next covers 5 and 6, and block 7 stays as it is. A second
          // skip would leave more blocks uncovered, hence the skipped flag.
          if (skip_ok && (want == MVENC_SKIP || (want == MVENC_AUTO && m_.use_skip))) {
            pair |= 6;
            m_.form_use[MVENC_SKIP]++;
            pos += 32;
            p += 2;
            skipped = true;
            continue;
          }
          Coded c;
          int form = choose(pos, want, c);
          pair |= uint8_t(code_of(form) << (4 * half));
          m_.form_use[form]++;
          // Painted at once, because later blocks of the same frame may copy from this one, as the
          // player will.
          for (int j = 0; j < 8; j++)
            for (int i = 0; i < 8; i++) cur_[pos + long(j) * w_ + i] = c.out[8 * j + i];
          main.insert(main.end(), c.main.begin(), c.main.end());
          motion.insert(motion.end(), c.motion.begin(), c.motion.end());
          pos += 8;
        }
        map.push_back(pair);
      }
      // pos has reached the end of the block's first pixel row, so seven more rows lead to the
      // next block row. At width 64 it goes from 64 to 512, which is 8 x 64.
      pos += 7L * w_;
    }
    // A skip makes the last row's map two bytes short; zeros bring it back to one byte for every
    // two blocks.
    map.resize(size_t((xb / 2) * yb), 0);
    for (size_t i = 0; i < t_.size(); i++)
      if ((cur_[i] & mask_) != (t_[i] & mask_)) return false;
    return true;
  }

 private:
  mvenc_movie& m_;
  const std::vector<uint16_t>& t_;
  int w_, h_;
  bool wide_;
  uint16_t mask_;
  uint16_t* cur_ = nullptr;
  uint16_t* prev_ = nullptr;

  // Several forms map to the same code, and the order of their colour pairs tells them apart. The
  // table is indexed by form, so it must follow the order of the MVENC_ values.
  static int code_of(int form) {
    static constexpr int codes[MVENC_FORMS] = {0, 1, 2, 3, 4,  5,  6,  7,  7,  8,  8,  8,
                                               9, 9, 9, 9, 10, 10, 10, 11, 12, 13, 14, 15};
    return codes[form];
  }

  // Bytes a form adds to both streams together, for palette pixels and for colour words. Two
  // colours and eight row bytes, for instance, cost 10 or 12. The map's four bits are the same for
  // all forms and are left out.
  int cost(int form) const {
    static constexpr int bytes8[MVENC_FORMS] = {0,  0, 1,  1,  1,  2,  0,  10, 4,  16, 12, 12,
                                                20, 8, 12, 12, 32, 24, 24, 64, 16, 4,  1,  2};
    static constexpr int bytes16[MVENC_FORMS] = {0,  0,  1,  1,  1,  2,  0,  12,  6,  24, 16, 16,
                                                 24, 12, 16, 16, 48, 32, 32, 128, 32, 8,  2,  4};
    return wide_ ? bytes16[form] : bytes8[form];
  }

  // Compares under the mask, so bit 15 left in a colour word by an earlier pair does not count as
  // a change.
  bool unchanged(long pos, int blocks) const {
    for (int b = 0; b < blocks; b++)
      for (int j = 0; j < 8; j++)
        for (int i = 0; i < 8; i++) {
          long o = pos + 8 * b + long(j) * w_ + i;
          if ((cur_[o] & mask_) != (t_[size_t(o)] & mask_)) return false;
        }
    return true;
  }

  Block target(long pos) const {
    Block b;
    for (int j = 0; j < 8; j++)
      for (int i = 0; i < 8; i++) b.px[8 * j + i] = t_[size_t(pos + long(j) * w_ + i)] & mask_;
    return b;
  }

  // A requested form is tried first even when it is dearer; if it cannot reproduce the block, or
  // is a skip that was not possible, the cheapest fitting form is used. The result may thus differ
  // from want.
  int choose(long pos, int want, Coded& c) {
    Block b = target(pos);
    if (want >= 0 && want != MVENC_SKIP && attempt(want, pos, b, c)) return want;
    for (int form : order_)
      if (attempt(form, pos, b, c)) return form;
    return MVENC_RAW;  // not reached: raw always fits
  }

  // Forms by cost; of equal cost, those that need no search first.
  std::vector<int> order_ = [this] {
    // The initialiser calls cost(), which reads wide_; that member has to stay declared above this
    // one so that it is set first.
    std::vector<int> o;
    for (int i = 0; i < MVENC_FORMS; i++)
      if (i != MVENC_SKIP) o.push_back(i);
    auto key = [this](int f) {
      bool search = f == MVENC_FAR || f == MVENC_FAR_BACK || f == MVENC_NEAR || f == MVENC_MOTION;
      // Doubling the cost leaves room for the tie-break: a one-byte form has key 2 without a
      // search and 3 with one. Unchanged blocks come before everything else.
      return f == MVENC_UNCHANGED ? -1 : 2 * cost(f) + (search ? 1 : 0);
    };
    std::stable_sort(o.begin(), o.end(), [&](int a, int z) { return key(a) < key(z); });
    return o;
  }();

  // --- copies ---
  bool source_ok(long pos, int dx, int dy) const {
    // The whole 8 x 8 source must lie inside the frame. Testing x and y apart also stops a source
    // from running over the right edge into the next row.
    int x = int(pos % w_) + dx, y = int(pos / w_) + dy;
    return x >= 0 && y >= 0 && x + 8 <= w_ && y + 8 <= h_;
  }

  bool same(const uint16_t* src, long off, const Block& b) const {
    for (int j = 0; j < 8; j++)
      for (int i = 0; i < 8; i++)
        if ((src[off + long(j) * w_ + i] & mask_) != b.px[8 * j + i]) return false;
    return true;
  }

  // Takes the words unmasked, so a bit 15 in the source stays in the mirror just as a plain copy
  // would leave it.
  void take_copy(const uint16_t* src, long off, Coded& c) const {
    for (int j = 0; j < 8; j++)
      for (int i = 0; i < 8; i++) c.out[8 * j + i] = src[off + long(j) * w_ + i];
  }

  bool copy(const uint16_t* src, long pos, int dx, int dy, const Block& b, Coded& c) const {
    if (!source_ok(pos, dx, dy)) return false;
    long off = pos + long(dy) * w_ + dx;
    if (!same(src, off, b)) return false;
    take_copy(src, off, c);
    return true;
  }

  // Turns one byte into an offset. Values below 56 reach 8 to 14 right and 0 to 7 down; the others
  // reach -14 to 14 across and 8 to 14 down, so 56 is (-14, 8) and 255 is (11, 14). These sources
  // are not yet coded in this frame, while the negated offsets of MVENC_FAR_BACK point at blocks
  // already painted.
  static void far_motion(int v, int& dx, int& dy) {
    if (v < 56) {
      dx = 8 + v % 7;
      dy = v / 7;
    } else {
      dx = -14 + (v - 56) % 29;
      dy = 8 + (v - 56) / 29;
    }
  }

  // --- colours ---
  void put_colour(Bytes& out, uint16_t c) const {
    out.push_back(uint8_t(c & 0xff));
    if (wide_) out.push_back(uint8_t(c >> 8));
  }

  // Distinct colours of a w x h region at (x0, y0); false when more than n.
  static bool region_colours(const Block& b, int x0, int y0, int rw, int rh, size_t n,
                             std::vector<uint16_t>& out) {
    // Colours are collected in order of first appearance, row by row, and the scan stops as soon
    // as one too many turns up.
    out.clear();
    for (int j = y0; j < y0 + rh; j++)
      for (int i = x0; i < x0 + rw; i++) {
        uint16_t v = b.at(i, j);
        if (std::find(out.begin(), out.end(), v) == out.end()) {
          if (out.size() == n) return false;
          out.push_back(v);
        }
      }
    return true;
  }

  // A colour pair holding the wanted colours, in the order that selects the
  // variant: for palette pixels c0 <= c1 or c0 > c1, for colour words bit 15
  // of c0 clear or set.
  void pair(const uint16_t* have, size_t n, Order order, uint16_t* c) const {
    // A single colour fills both places, so the pair is complete whatever the region holds.
    uint16_t a = n > 0 ? have[0] : 0, z = n > 1 ? have[1] : a;
    if (wide_) {
      // Bit 15 alone selects the variant for colour words, so the two colours need no sorting.
      c[0] = uint16_t(a | (order == GT ? FLAG : 0));
      c[1] = z;
      return;
    }
    if (a > z) std::swap(a, z);
    if (order == GT) {
      // Equal colours cannot satisfy c0 > c1, so a filler is added: 5 alone becomes (5, 0), and 0
      // alone becomes (1, 0). The filler gets no pixels unless the region uses that colour.
      if (a == z) {
        if (a == 0)
          z = 1;  // an unused colour above it
        else
          a = 0;  // an unused colour below it
      }
      c[0] = z;  // the larger first
      c[1] = a;
    } else {
      c[0] = a;
      c[1] = z;
    }
  }

  // Colours for a region with n (2 or 4) colours; false when it has more.
  bool palette(const Block& b, int x0, int y0, int rw, int rh, int n, Order first, Order second,
               uint16_t* c) const {
    std::vector<uint16_t> have;
    if (!region_colours(b, x0, y0, rw, rh, size_t(n), have)) return false;
    // The first two colours found form the first pair and the rest the second; with no rest the
    // first pair is repeated in the second order. Colours 7, 3, 9 with LE and GT give 3, 7, 9, 0.
    size_t k = std::min<size_t>(have.size(), 2);
    pair(have.data(), k, first, c);
    if (n == 4) {
      size_t rest = have.size() - k;
      if (rest == 0)
        pair(have.data(), k, second, c + 2);
      else
        pair(have.data() + 2, rest, second, c + 2);
    }
    return true;
  }

  // The lowest match wins when a colour appears twice. The 0 at the end is not expected after
  // palette() has succeeded, since each pixel's colour is then in the list.
  static int index(const uint16_t* c, int n, uint16_t v, uint16_t mask) {
    for (int k = 0; k < n; k++)
      if ((c[k] & mask) == v) return k;
    return 0;
  }

  // Pattern index of pixel (i, j) of the block; also records what it paints.
  int idx(const Block& b, const uint16_t* c, int n, int i, int j, Coded& out) const {
    int k = index(c, n, b.at(i, j), mask_);
    // Stores the palette entry itself, including a bit 15 used as selector, because that is the
    // word the player paints.
    out.out[8 * j + i] = c[k];
    return k;
  }

  bool uniform(const Block& b, int x0, int y0, int rw, int rh) const {
    for (int j = y0; j < y0 + rh; j++)
      for (int i = x0; i < x0 + rw; i++)
        if (b.at(i, j) != b.at(x0, y0)) return false;
    return true;
  }

  // The cell sizes must divide 8. Cells of 1 x 1 pass for every block.
  bool squares_uniform(const Block& b, int sx, int sy) const {
    for (int j = 0; j < 8; j += sy)
      for (int i = 0; i < 8; i += sx)
        if (!uniform(b, i, j, sx, sy)) return false;
    return true;
  }

  // Quadrant (qx, qy) with two colours: c0, c1 and a 16-bit pattern value.
  unsigned quad_bits2(const Block& b, const uint16_t* c, int qx, int qy, Coded& o) const {
    // qx and qy are pixel offsets. Pixel (i, j) goes to bit 4 * j + i, so a second colour at (1,
    // 2) alone gives 0x200.
    unsigned v = 0;
    for (int j = 0; j < 4; j++)
      for (int i = 0; i < 4; i++) v |= unsigned(idx(b, c, 2, qx + i, qy + j, o)) << (4 * j + i);
    return v;
  }
  uint32_t quad_bits4(const Block& b, const uint16_t* c, int qx, int qy, Coded& o) const {
    // Two bits for each pixel in the same order: pixel (1, 2) uses bits 18 and 19.
    uint32_t v = 0;
    for (int j = 0; j < 4; j++)
      for (int i = 0; i < 4; i++)
        v |= uint32_t(idx(b, c, 4, qx + i, qy + j, o)) << (2 * (4 * j + i));
    return v;
  }
  static void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
  }

  // Tries one form. True means c holds its bytes and the 64 painted pixels; after false its
  // contents are leftovers, which the next attempt clears or overwrites.
  bool attempt(int form, long pos, const Block& b, Coded& c) {
    c.main.clear();
    c.motion.clear();
    // Colour-word movies gather the one-byte motion codes in a separate stream; palette movies
    // write them in line with the other block data.
    Bytes& motion = wide_ ? c.motion : c.main;
    uint16_t k[8];
    switch (form) {
      case MVENC_UNCHANGED:
        if (!same(cur_, pos, b)) return false;
        take_copy(cur_, pos, c);
        return true;
      case MVENC_PREVIOUS:
        if (!same(prev_, pos, b)) return false;
        take_copy(prev_, pos, c);
        return true;
      case MVENC_FAR:
      case MVENC_FAR_BACK:
        for (int v = 0; v < 256; v++) {
          int dx, dy;
          far_motion(v, dx, dy);
          if (form == MVENC_FAR_BACK) dx = -dx, dy = -dy;
          if (copy(cur_, pos, dx, dy, b, c)) {
            motion.push_back(uint8_t(v));
            return true;
          }
        }
        return false;
      case MVENC_NEAR:
        for (int v = 0; v < 256; v++)
          if (copy(prev_, pos, (v & 15) - 8, (v >> 4) - 8, b, c)) {
            motion.push_back(uint8_t(v));
            return true;
          }
        return false;
      case MVENC_MOTION:
        for (int dy = -16; dy <= 16; dy++)
          for (int dx = -16; dx <= 16; dx++)
            if (copy(prev_, pos, dx, dy, b, c)) {
              // Unlike the one-byte motion codes, this offset goes into the main stream for both
              // pixel kinds, as two signed bytes; -3 is written as 0xfd.
              c.main.push_back(uint8_t(int8_t(dx)));
              c.main.push_back(uint8_t(int8_t(dy)));
              return true;
            }
        return false;
      case MVENC_TWO_ROWS:
      case MVENC_TWO_SQUARES: {
        bool squares = form == MVENC_TWO_SQUARES;
        if (squares && !squares_uniform(b, 2, 2)) return false;
        // Rows and squares share a block code; the pair order, LE or GT, tells the player which
        // pattern follows.
        if (!palette(b, 0, 0, 8, 8, 2, squares ? GT : LE, FREE, k)) return false;
        put_colour(c.main, k[0]);
        put_colour(c.main, k[1]);
        if (!squares) {
          for (int j = 0; j < 8; j++) {
            unsigned row = 0;
            for (int i = 0; i < 8; i++) row |= unsigned(idx(b, k, 2, i, j, c)) << i;
            c.main.push_back(uint8_t(row));
          }
        } else {
          uint8_t n[2] = {0, 0};
          for (int j = 0; j < 4; j++)
            for (int i = 0; i < 4; i++) {
              int bit = idx(b, k, 2, 2 * i, 2 * j, c);
              // idx() painted only the top-left pixel, so this fills the whole 2 x 2 square.
              for (int e = 0; e < 4; e++) c.out[8 * (2 * j + e / 2) + 2 * i + e % 2] = k[bit];
              // Each byte takes two rows of squares: the one at i = 2, j = 3 lands in bit 6 of the
              // second byte.
              n[j / 2] = uint8_t(n[j / 2] | bit << (i + 4 * (j % 2)));
            }
          c.main.push_back(n[0]);
          c.main.push_back(n[1]);
        }
        return true;
      }
      case MVENC_TWO_QUADS: {
        // Quadrants go down the left side first, then down the right.
        static constexpr int qx[4] = {0, 0, 4, 4}, qy[4] = {0, 4, 0, 4};
        for (int q = 0; q < 4; q++) {
          uint16_t p[2];
          // Only the first pair's order matters here. LE marks quadrants; GT marks sides or
          // halves, which the second pair then separates: LE for sides, GT for halves.
          if (!palette(b, qx[q], qy[q], 4, 4, 2, q == 0 ? LE : FREE, FREE, p)) return false;
          put_colour(c.main, p[0]);
          put_colour(c.main, p[1]);
          put16(c.main, quad_bits2(b, p, qx[q], qy[q], c));
        }
        return true;
      }
      case MVENC_TWO_SIDES:
        for (int h = 0; h < 2; h++) {
          uint16_t p[2];
          if (!palette(b, 4 * h, 0, 4, 8, 2, h == 0 ? GT : LE, FREE, p)) return false;
          put_colour(c.main, p[0]);
          put_colour(c.main, p[1]);
          put16(c.main, quad_bits2(b, p, 4 * h, 0, c));
          put16(c.main, quad_bits2(b, p, 4 * h, 4, c));
        }
        return true;
      case MVENC_TWO_HALVES:
        for (int h = 0; h < 2; h++) {
          uint16_t p[2];
          if (!palette(b, 0, 4 * h, 8, 4, 2, GT, FREE, p)) return false;
          put_colour(c.main, p[0]);
          put_colour(c.main, p[1]);
          for (int j = 4 * h; j < 4 * h + 4; j++) {
            unsigned row = 0;
            for (int i = 0; i < 8; i++) row |= unsigned(idx(b, p, 2, i, j, c)) << i;
            c.main.push_back(uint8_t(row));
          }
        }
        return true;
      case MVENC_FOUR_PIXELS:
      case MVENC_FOUR_SQUARES:
      case MVENC_FOUR_PAIRS:
      case MVENC_FOUR_ROWS: {
        static constexpr int sx[4] = {1, 2, 2, 1}, sy[4] = {1, 2, 1, 2};
        // The four combinations of the two pair orders select the cell size. The form values from
        // MVENC_FOUR_PIXELS on must stay consecutive, as v indexes these tables.
        static constexpr Order o0[4] = {LE, LE, GT, GT}, o1[4] = {LE, GT, LE, GT};
        int v = form - MVENC_FOUR_PIXELS;
        if (!squares_uniform(b, sx[v], sy[v])) return false;
        if (!palette(b, 0, 0, 8, 8, 4, o0[v], o1[v], k)) return false;
        for (int e = 0; e < 4; e++) put_colour(c.main, k[e]);
        for (int j = 0; j < 8; j += sy[v]) {
          unsigned bits = 0;
          for (int i = 0, f = 0; i < 8; i += sx[v], f++) {
            int x = idx(b, k, 4, i, j, c);
            for (int e = 0; e < sx[v] * sy[v]; e++)
              c.out[8 * (j + e / sx[v]) + i + e % sx[v]] = k[x];
            bits |= unsigned(x) << (2 * f);
          }
          // Eight cells of two bits across need a word, four cells only a byte. With four palette
          // colours the forms come to 20, 8, 12 and 12 bytes, matching cost().
          if (sx[v] == 1)
            put16(c.main, bits);
          else
            c.main.push_back(uint8_t(bits));
        }
        return true;
      }
      case MVENC_FOUR_QUADS: {
        static constexpr int qx[4] = {0, 0, 4, 4}, qy[4] = {0, 4, 0, 4};
        for (int q = 0; q < 4; q++) {
          uint16_t p[4];
          if (!palette(b, qx[q], qy[q], 4, 4, 4, q == 0 ? LE : FREE, FREE, p)) return false;
          for (int e = 0; e < 4; e++) put_colour(c.main, p[e]);
          put32(c.main, quad_bits4(b, p, qx[q], qy[q], c));
        }
        return true;
      }
      case MVENC_FOUR_SIDES:
        for (int h = 0; h < 2; h++) {
          uint16_t p[4];
          // As with two colours, the first pair of each part separates quadrants, sides and
          // halves; the second pair's order is free.
          if (!palette(b, 4 * h, 0, 4, 8, 4, h == 0 ? GT : LE, FREE, p)) return false;
          for (int e = 0; e < 4; e++) put_colour(c.main, p[e]);
          put32(c.main, quad_bits4(b, p, 4 * h, 0, c));
          put32(c.main, quad_bits4(b, p, 4 * h, 4, c));
        }
        return true;
      case MVENC_FOUR_HALVES:
        for (int h = 0; h < 2; h++) {
          uint16_t p[4];
          if (!palette(b, 0, 4 * h, 8, 4, 4, GT, FREE, p)) return false;
          for (int e = 0; e < 4; e++) put_colour(c.main, p[e]);
          for (int j = 4 * h; j < 4 * h + 4; j++) {
            unsigned row = 0;
            for (int i = 0; i < 8; i++) row |= unsigned(idx(b, p, 4, i, j, c)) << (2 * i);
            put16(c.main, row);
          }
        }
        return true;
      case MVENC_RAW:
        // Works for every block, so the search in choose() always ends with a form that fits.
        for (int e = 0; e < 64; e++) {
          put_colour(c.main, b.px[e]);
          c.out[e] = b.px[e];
        }
        return true;
      case MVENC_SQUARES:
        if (!squares_uniform(b, 2, 2)) return false;
        // Squares go row by row, each read at its top-left pixel; q = 6 is taken from (4, 2).
        for (int q = 0; q < 16; q++) put_colour(c.main, b.at(2 * (q % 4), 2 * (q / 4)));
        std::copy(b.px, b.px + 64, c.out);
        return true;
      case MVENC_QUADRANTS:
        if (!squares_uniform(b, 4, 4)) return false;
        // Here the order is across, then down, unlike the quadrants of the pattern forms.
        put_colour(c.main, b.at(0, 0));
        put_colour(c.main, b.at(4, 0));
        put_colour(c.main, b.at(0, 4));
        put_colour(c.main, b.at(4, 4));
        std::copy(b.px, b.px + 64, c.out);
        return true;
      case MVENC_SOLID:
        if (!uniform(b, 0, 0, 8, 8)) return false;
        put_colour(c.main, b.px[0]);
        std::copy(b.px, b.px + 64, c.out);
        return true;
      case MVENC_CHECKER:
        // The first two pixels of the top row supply the colours, and the parity of i + j picks
        // one. A solid block passes too, but the cheaper solid form is tried earlier.
        for (int j = 0; j < 8; j++)
          for (int i = 0; i < 8; i++)
            if (b.at(i, j) != b.at((i + j) & 1, 0)) return false;
        put_colour(c.main, b.at(0, 0));
        put_colour(c.main, b.at(1, 0));
        std::copy(b.px, b.px + 64, c.out);
        return true;
      default: return false;
    }
  }
};

}  // namespace

// The mask keeps any argument inside the table, so -1 reads code 255.
int mvenc_audio_step(int code) { return steps()[size_t(code & 255)]; }

bool mvenc_begin(mvenc_movie& m, int width, int height, bool true_colour, uint32_t rate,
                 int subdivision, bool audio, int screen_width, int screen_height) {
  if (width < 16 || width > 640 || width % 16 || height < 8 || height > 480 || height % 8) {
    m.error = "frame size outside the format's limits";
    return false;
  }
  m.width = width;
  m.height = height;
  m.true_colour = true_colour;
  m.audio = audio;
  // Both buffers start at zero, so an area of zeros in the first frame can already count as
  // unchanged.
  for (auto& f : m.frame) f.assign(size_t(width) * size_t(height), 0);
  m.current = 0;
  const char sig[] = "Ostravine MVE File\x1a";
  // The 20 bytes are 19 characters and the string's closing zero; a longer or shorter text needs
  // this count changed with it.
  m.bytes.assign(sig, sig + 20);
  put16(m.bytes, 26);
  put16(m.bytes, 0x0100);
  put16(m.bytes, 0x1133);
  Bytes t;
  put16(t, rate & 0xffff);
  put16(t, rate >> 16);
  put16(t, unsigned(subdivision) & 0xffff);
  std::vector<Bytes> first = {segment(OP_TIMER, 0, t)};
  if (audio) {
    Bytes a;
    put16(a, 0);
    put16(a, 1 | 2 | 4);  // stereo, 16-bit, compressed
    put16(a, SAMPLE_RATE);
    // The buffer length is given as two words, the low one first.
    put16(a, 0);
    put16(a, 1);  // buffer length (65536 bytes)
    first.push_back(segment(OP_AUDIO_INIT, 1, a));
  }
  put_chunk(m, first, 0);
  Bytes mode, video;
  put16(mode, unsigned(screen_width));
  put16(mode, unsigned(screen_height));
  put16(mode, 0);
  // Sizes are given in blocks of 8 pixels, not in pixels.
  put16(video, unsigned(width / 8));
  put16(video, unsigned(height / 8));
  put16(video, 1);
  put16(video, true_colour ? 1 : 0);
  put_chunk(m, {segment(OP_VIDEO_MODE, 0, mode), segment(OP_VIDEO_INIT, 2, video)}, 2);
  return true;
}

bool mvenc_sound(mvenc_movie& m, const int16_t* samples, int sample_pairs) {
  if (!m.audio || sample_pairs <= 0) return true;
  std::vector<Bytes> segs = audio_segments(m, samples, sample_pairs);
  std::vector<Bytes> chunk;
  for (Bytes& s : segs) {
    // Starts a new chunk when the next segment would not fit. Two full sound segments of 32012
    // bytes fit together, a third does not.
    if (!chunk.empty() && total(chunk) + s.size() > MAX_LENGTH) {
      put_chunk(m, chunk, 0);
      chunk.clear();
    }
    chunk.push_back(std::move(s));
  }
  if (!chunk.empty()) put_chunk(m, chunk, 0);
  return true;
}

bool mvenc_frame(mvenc_movie& m, const std::vector<uint16_t>& pixels, const mvenc_palette* palette,
                 const int16_t* samples, int sample_pairs, const std::vector<int8_t>* forms,
                 bool swap) {
  if (pixels.size() != size_t(m.width) * size_t(m.height)) {
    m.error = "frame of the wrong size";
    return false;
  }
  // Done before coding, so that the mirror matches the swap flag written with the frame and copies
  // refer to the right buffers.
  if (swap) m.current ^= 1;
  Bytes map, main, motion;
  FrameCoder coder(m, pixels);
  if (!coder.run(forms, map, main, motion)) {
    m.error = "frame does not reproduce";
    return false;
  }
  Bytes data;
  // Tells where the motion stream begins, counted from this word itself: 100 main bytes give 102.
  if (m.true_colour) put16(data, unsigned(2 + main.size()));
  data.insert(data.end(), main.begin(), main.end());
  data.insert(data.end(), motion.begin(), motion.end());
  Bytes v;
  for (int f : {0, 0, 0, 0, m.width / 8, m.height / 8}) put16(v, unsigned(f));
  put16(v, swap ? 1 : 0);
  v.insert(v.end(), data.begin(), data.end());
  // Has to come before segment(), which would cut the length to 16 bits. A 640 x 480 palette frame
  // made only of raw blocks needs 307200 bytes and is refused.
  if (v.size() > MAX_LENGTH) {
    m.error = "frame data longer than a segment can hold";
    return false;
  }
  std::vector<Bytes> video;
  if (palette && palette->count > 0) {
    Bytes p;
    put16(p, unsigned(palette->first));
    put16(p, unsigned(palette->count));
    p.insert(p.end(), palette->rgb, palette->rgb + 3 * palette->count);
    video.push_back(segment(OP_PALETTE, 0, p));
  }
  video.push_back(segment(OP_MAP, 0, map));
  video.push_back(segment(OP_VIDEO, 0, v));
  video.push_back(segment(OP_SHOW, 0, Bytes(6, 0)));
  // Tested before the sound is coded, because audio_segments() extends the reconstruction and may
  // set audio_started, which a refused frame must not do.
  if (total(video) > MAX_LENGTH) {
    m.error = "frame chunk longer than the format allows";
    return false;
  }
  std::vector<Bytes> sound;
  if (m.audio && sample_pairs > 0) sound = audio_segments(m, samples, sample_pairs);
  // Sound shares the frame's chunk when both fit, else goes in chunks before it.
  std::vector<Bytes> chunk;
  for (Bytes& s : sound) {
    if (!chunk.empty() && total(chunk) + s.size() > MAX_LENGTH) {
      put_chunk(m, chunk, 0);
      chunk.clear();
    }
    chunk.push_back(std::move(s));
  }
  // Both totals include an end-of-chunk segment but the joined chunk has only one, hence the 4
  // taken off.
  if (!chunk.empty() && total(chunk) + total(video) - 4 > MAX_LENGTH) {
    put_chunk(m, chunk, 0);
    chunk.clear();
  }
  chunk.insert(chunk.end(), video.begin(), video.end());
  put_chunk(m, chunk, 1);
  m.frames++;
  return true;
}

void mvenc_end(mvenc_movie& m) {
  Bytes end;
  // Written by hand because put_chunk() would add an end-of-chunk segment; this last chunk holds
  // just the four-byte end-of-stream segment.
  put16(end, 4);
  put16(end, 0);
  Bytes seg = segment(OP_END_STREAM, 0, {});
  end.insert(end.end(), seg.begin(), seg.end());
  m.bytes.insert(m.bytes.end(), end.begin(), end.end());
}
