/*
 * Decodes IFF pictures (FORM ILBM or PBM) held in memory into 8-bit bitmaps and an optional
 * palette. iff_load reads the whole file, iff_decode_bitmap checks the outer FORM, and
 * iff_parse_form walks its chunks. BMHD has to come before BODY or DLTA, because it sets the size
 * and allocates the block they fill. Planar pictures are then turned into one byte per pixel, and
 * the block is handed to the bitmap or copied into pixels it already has. The parsers return IFF_
 * codes and leave the block in the header, where iff_decode_bitmap frees it on failure.
 */
#include "graphics/iff.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/cfile.h"

// Both globals are overwritten by each BMHD that is long enough to be read, even when the picture
// is refused afterwards.
uint8_t Iff_transparent_color = 0;
int Iff_has_transparent_color = 0;

namespace {

constexpr long SIG_FORM = iff_make_sig("FORM");
constexpr long SIG_ILBM = iff_make_sig("ILBM");
// Tags are four bytes long, so the trailing blank belongs to this one.
constexpr long SIG_PBM = iff_make_sig("PBM ");
constexpr long SIG_ANIM = iff_make_sig("ANIM");
constexpr long SIG_BMHD = iff_make_sig("BMHD");
constexpr long SIG_BODY = iff_make_sig("BODY");
constexpr long SIG_CMAP = iff_make_sig("CMAP");
constexpr long SIG_DLTA = iff_make_sig("DLTA");
constexpr long SIG_ANHD = iff_make_sig("ANHD");

// The fields iff_parse_bmhd reads add up to this: seven 16-bit words and six single bytes, the pad
// included.
constexpr int BMHD_SIZE = 20;
// Each plane gives one bit of a pixel, so eight fill the byte that iff_planar_to_chunky stores.
constexpr int MAX_PLANES = 8;

// Yields 0 for a position past the end, where a plain unsigned subtraction would wrap to a huge
// count.
std::size_t left(const iff_memory_file* f) {
  return f->position < f->length ? f->length - f->position : 0;
}

int get_byte(iff_memory_file* f) { return left(f) ? f->data[f->position++] : -1; }

// Row layout of the decoded body: planes (1 for a PBM picture) rows of
// rowbytes bytes per picture row.
struct body_layout {
  std::size_t rowbytes, planes;
};

// rowbytes leaves out the pad byte of odd rows; iff_parse_body deals with that itself. An ILBM row
// 20 pixels wide takes (20 + 7) / 8 = 3 bytes per plane, a PBM row of the same width 20 bytes.
body_layout layout(const iff_header* hdr) {
  if (hdr->type == IFF_TYPE_PBM) return {static_cast<std::size_t>(hdr->w), 1};
  return {(static_cast<std::size_t>(hdr->w) + 7) / 8, hdr->planes};
}

std::size_t body_size(const iff_header* hdr) {
  body_layout l = layout(hdr);
  return l.rowbytes * l.planes * static_cast<std::size_t>(hdr->h);
}

void free_raw(iff_header* hdr) {
  std::free(hdr->raw_data);
  hdr->raw_data = nullptr;
  hdr->raw_size = 0;
}

}  // namespace

// The code is the index into the table, so the order of the texts must follow the numbering of the
// IFF_ codes. A code outside the table gives an empty string.
const char* iff_error_text(int code) {
  static const char* const texts[] = {
      "No error.",
      "Not enough mem for loading or processing bitmap.",
      "IFF file has unknown FORM type.",
      "Not an IFF file.",
      "Cannot open file.",
      "Tried to save invalid type, like BM_RGB15.",
      "Bad data in file.",
      "ANIM file cannot be loaded with normal bitmap loader.",
      "Normal bitmap file cannot be loaded with anim loader.",
      "Array not big enough on anim brush read.",
      "Unknown mask type in bitmap header.",
      "Error reading file.",
  };
  if (code < 0 || code >= static_cast<int>(std::size(texts))) return "";
  return texts[code];
}

void iff_close_memory_file(iff_memory_file* f) {
  f->bytes = std::vector<uint8_t>();
  f->data = nullptr;
  f->position = f->length = 0;
}

long iff_get_sig(iff_memory_file* f) { return iff_get_long(f); }

// Reads big-endian: bytes 0, 0, 1, 2 give 258. With fewer than four bytes left it returns -1 and
// does not move. The first byte is widened to long before the shift, so where long has 64 bits a
// large value stays positive and cannot be mistaken for -1.
long iff_get_long(iff_memory_file* f) {
  if (left(f) < 4) return -1;
  const uint8_t* p = f->data + f->position;
  f->position += 4;
  return (static_cast<long>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The result is 0..65535 or -1 at the end of the data. Signed fields get their sign only when the
// caller narrows them to int16_t.
long iff_get_word(iff_memory_file* f) {
  if (left(f) < 2) return -1;
  const uint8_t* p = f->data + f->position;
  f->position += 2;
  return (p[0] << 8) | p[1];
}

// Chunks are padded to an even length, so 5 skips 6 bytes. The skip stops at the end of the data,
// which allows for a last chunk whose pad is absent.
void iff_skip_chunk(iff_memory_file* f, std::size_t length) {
  std::size_t n = length + (length & 1);
  f->position += std::min(n, left(f));
}

// Reads the fields strictly in stream order, then skips whatever a longer chunk holds beyond them.
// The size is checked while still a long, since narrowing first would turn 40000 into a negative
// width.
int iff_parse_bmhd(iff_memory_file* f, std::size_t length, iff_header* hdr) {
  if (length < BMHD_SIZE || left(f) < BMHD_SIZE) return IFF_CORRUPT;
  long w = iff_get_word(f), h = iff_get_word(f);
  long x = iff_get_word(f), y = iff_get_word(f);
  int planes = get_byte(f), masking = get_byte(f), compression = get_byte(f);
  get_byte(f);  // pad
  long transparent = iff_get_word(f);
  int xa = get_byte(f), ya = get_byte(f);
  long pw = iff_get_word(f), ph = iff_get_word(f);
  iff_skip_chunk(f, length - BMHD_SIZE);

  Iff_transparent_color = static_cast<uint8_t>(transparent & 0xFF);
  Iff_has_transparent_color = masking == IFF_MASK_TRANSPARENT_COLOR;
  if (masking > IFF_MASK_TRANSPARENT_COLOR) {
    Iff_has_transparent_color = 0;
    return IFF_UNKNOWN_MASK;
  }
  // A bitmap is at most 32767 pixels on a side; a picture has at least one
  // plane and, here, at most eight.
  if (w <= 0 || h <= 0 || w > BITMAP_MAX_SIZE || h > BITMAP_MAX_SIZE) return IFF_CORRUPT;
  if (planes <= 0 || planes > MAX_PLANES) return IFF_CORRUPT;
  hdr->w = static_cast<int16_t>(w);
  hdr->h = static_cast<int16_t>(h);
  hdr->x = static_cast<int16_t>(x);
  hdr->y = static_cast<int16_t>(y);
  hdr->planes = static_cast<uint8_t>(planes);
  hdr->masking = static_cast<uint8_t>(masking);
  hdr->compression = static_cast<uint8_t>(compression);
  hdr->transparent_color = static_cast<int16_t>(transparent);
  hdr->x_aspect = static_cast<uint8_t>(xa);
  hdr->y_aspect = static_cast<uint8_t>(ya);
  hdr->page_w = static_cast<int16_t>(pw);
  hdr->page_h = static_cast<int16_t>(ph);
  return IFF_NO_ERROR;
}

// Fills raw_data with the picture rows alone, dropping pads and mask rows, which is the spacing
// iff_planar_to_chunky counts on. Needs the block made for BMHD. Any row left incomplete makes the
// body corrupt.
int iff_parse_body(iff_memory_file* f, std::size_t length, iff_header* hdr) {
  if (!hdr->raw_data) return IFF_CORRUPT;
  const body_layout l = layout(hdr);
  const std::size_t need = body_size(hdr);
  if (need > hdr->raw_size) return IFF_CORRUPT;
  // Two ends are kept: decoding must stop at data_end, before the chunk's pad byte, while the next
  // chunk starts at chunk_end.
  const std::size_t chunk_end = f->position + std::min(length + (length & 1), left(f));
  const std::size_t data_end = f->position + std::min(length, left(f));
  // Rows are stored with an even number of bytes: 3 bytes of pixels take 4 in the stream.
  const std::size_t stored = l.rowbytes + (l.rowbytes & 1);
  // Rows in the stream per picture row: the planes, then the mask row.
  const std::size_t stream_rows = l.planes + (hdr->masking == IFF_MASK_PLANE ? 1 : 0);
  uint8_t* out = hdr->raw_data;
  std::size_t filled = 0;

  if (hdr->compression == IFF_COMPRESS_NONE) {
    for (std::size_t y = 0; y < static_cast<std::size_t>(hdr->h); y++)
      for (std::size_t p = 0; p < stream_rows; p++) {
        // The very last row may come without its pad, so n can be one less than stored; less than
        // rowbytes is an error.
        std::size_t n = std::min(stored, data_end - f->position);
        if (p < l.planes) {
          if (n < l.rowbytes) return IFF_CORRUPT;
          std::memcpy(out + filled, f->data + f->position, l.rowbytes);
          filled += l.rowbytes;
        } else if (n < l.rowbytes) {
          return IFF_CORRUPT;
        }
        f->position += n;
      }
  } else if (hdr->compression == IFF_COMPRESS_BYTERUN1) {
    std::size_t row = 0, col = 0;  // stream row (plane rows and mask rows) and column in it
    const std::size_t total_rows = stream_rows * static_cast<std::size_t>(hdr->h);
    // One byte of the stream: stored unless it falls on a mask row.
    auto put = [&](uint8_t b) {
      // With 4 planes and a mask there are 5 stream rows per picture row, so rows 4, 9, 14 and so
      // on are read but not stored.
      if (row % stream_rows < l.planes) out[filled++] = b;
      if (++col == l.rowbytes) {
        col = 0;
        row++;
      }
    };
    while (f->position < data_end && row < total_rows) {
      // The code byte is signed: 0..127 copies the next n + 1 bytes, -1..-127 repeats the next
      // byte 1 - n times (-3 gives 4), and -128 does nothing.
      int n = static_cast<int8_t>(f->data[f->position++]);
      if (n == -128) continue;
      std::size_t count =
          n >= 0 ? static_cast<std::size_t>(n) + 1 : static_cast<std::size_t>(1 - n);
      if (n >= 0 && data_end - f->position < count) return IFF_CORRUPT;
      if (n < 0 && f->position >= data_end) return IFF_CORRUPT;
      int repeat = n < 0 ? f->data[f->position++] : -1;
      for (std::size_t i = 0; i < count; i++) {
        uint8_t b = repeat >= 0 ? static_cast<uint8_t>(repeat) : f->data[f->position++];
        // The byte was already taken from the stream above, so a literal run stays in step even
        // when its bytes are dropped.
        if (row >= total_rows) continue;  // past the picture: dropped
        // The byte right after an odd-length row is its pad.
        if (col == 0 && i == count - 1 && i > 0 && (l.rowbytes & 1)) continue;
        put(b);
      }
    }
    if (row < total_rows) return IFF_CORRUPT;
  } else {
    return IFF_CORRUPT;  // a compression nobody knows: the picture stays empty
  }
  if (filled != need) return IFF_CORRUPT;
  f->position = chunk_end;
  hdr->have_body = true;
  return IFF_NO_ERROR;
}

// Changes the pixels already in raw_data row by row: each row has a count of operations, and each
// operation fills, copies or skips. Skipped pixels keep their old value. It does not set
// have_body, so a form with a DLTA alone is still refused by iff_parse_form.
int iff_parse_delta(iff_memory_file* f, std::size_t length, iff_header* hdr) {
  if (!hdr->raw_data || hdr->type != IFF_TYPE_PBM) return IFF_CORRUPT;
  const std::size_t end = f->position + std::min(length, left(f));
  const long w = hdr->w;
  auto byte = [&]() { return f->position < end ? f->data[f->position++] : -1; };
  if (end - f->position < 4) return IFF_CORRUPT;
  f->position += 4;
  for (long y = 0; y < hdr->h; y++) {
    uint8_t* dest = hdr->raw_data + static_cast<std::size_t>(y * w);
    long bytes_left = w;
    int ops = byte();
    if (ops < 0) return IFF_CORRUPT;
    for (int op = 0; op < ops; op++) {
      int code = byte();
      if (code < 0) return IFF_CORRUPT;
      int fill = -1;
      long n;
      // Code 0 is followed by a count and a fill value; 1..127 copies that many bytes from the
      // stream; 128 and up skips code - 128 pixels, so 131 skips 3.
      if (code == 0) {
        int c = byte();
        fill = byte();
        if (c < 0 || fill < 0) return IFF_CORRUPT;
        n = c;
      } else {
        n = code < 128 ? code : code - 128;
      }
      // An operation may reach one byte past the row (an odd width's pad),
      // never further; only the row's own bytes are stored.
      const long stored = std::min(n, std::max(bytes_left, 0L));
      // For a row 5 wide, copying 2 and then skipping 4 leaves -1, which is allowed; stored was
      // limited to 3, so dest stops at the row's end.
      bytes_left -= n;
      if (bytes_left < -1) return IFF_CORRUPT;
      if (code == 0) {
        std::memset(dest, fill, static_cast<std::size_t>(stored));
      } else if (code < 128) {
        if (end - f->position < static_cast<std::size_t>(n)) return IFF_CORRUPT;
        std::memcpy(dest, f->data + f->position, static_cast<std::size_t>(stored));
        // Advances by the full n, not by stored, so a copied pad byte is consumed too.
        f->position += static_cast<std::size_t>(n);
      }
      dest += stored;
    }
    if (bytes_left != 0 && bytes_left != -1) return IFF_CORRUPT;
  }
  if (f->position + 1 == end) f->position++;
  if (f->position != end) return IFF_CORRUPT;
  iff_skip_chunk(f, length & 1);
  return IFF_NO_ERROR;
}

// Walks the chunks up to the end of the form and succeeds only if it lands exactly there with both
// a header and a body seen. On failure the block may remain in hdr->raw_data for the caller to
// free.
int iff_parse_form(iff_memory_file* f, long form_type, iff_header* hdr, std::size_t form_length) {
  hdr->type = form_type == SIG_PBM ? IFF_TYPE_PBM : IFF_TYPE_ILBM;
  if (form_length < 4 || form_length - 4 > left(f)) return IFF_CORRUPT;
  // form_length counts the four bytes of the form type, which the caller has already read.
  const std::size_t end = f->position + form_length - 4;
  while (f->position < end) {
    long tag = iff_get_sig(f);
    long len = iff_get_long(f);
    if (tag == -1 || len == -1) break;
    const std::size_t length = static_cast<std::size_t>(len);
    // A chunk header can itself reach past the form when more file follows. Testing the position
    // first keeps the unsigned subtraction from wrapping.
    if (f->position > end || length > end - f->position) return IFF_CORRUPT;
    const std::size_t chunk_start = f->position;
    int rc = IFF_NO_ERROR;
    if (tag == SIG_BMHD) {
      int16_t old_w = hdr->w, old_h = hdr->h;
      bool had_data = hdr->raw_data != nullptr;
      if ((rc = iff_parse_bmhd(f, length, hdr))) return rc;
      hdr->have_bmhd = true;
      std::size_t need = body_size(hdr);
      // A ByteRun1 code of two bytes makes at most 128: a body that cannot
      // fit in what is left of the form is refused before it is allocated.
      if (need / 64 > end - f->position) return IFF_CORRUPT;
      if (!had_data) {
        hdr->raw_data = static_cast<uint8_t*>(std::malloc(need));
        if (!hdr->raw_data) return IFF_NO_MEM;
        // A later BMHD reuses this block, so it must repeat the same size and need no more room.
        hdr->raw_size = need;
      } else if (hdr->w != old_w || hdr->h != old_h || need > hdr->raw_size) {
        return IFF_BM_MISMATCH;
      }
    } else if (tag == SIG_BODY) {
      if (!hdr->have_bmhd) return IFF_CORRUPT;
      if ((rc = iff_parse_body(f, length, hdr))) return rc;
    } else if (tag == SIG_CMAP) {
      // A partial triple at the end is ignored and colours past 256 are dropped; entries the chunk
      // does not supply keep their value. The shift turns 8-bit components into 6-bit ones: 255
      // becomes 63.
      std::size_t colors = std::min<std::size_t>(length / 3, 256);
      for (std::size_t i = 0; i < colors * 3; i++)
        hdr->palette[i] = static_cast<uint8_t>(f->data[f->position + i] >> 2);
      f->position = chunk_start;
      iff_skip_chunk(f, length);
    } else if (tag == SIG_DLTA) {
      if (!hdr->have_bmhd) return IFF_CORRUPT;
      if ((rc = iff_parse_delta(f, length, hdr))) return rc;
    } else if (tag == SIG_ANHD) {
      return IFF_CORRUPT;
    } else {
      iff_skip_chunk(f, length);
    }
  }
  if (f->position != end) return IFF_CORRUPT;
  if (!hdr->have_bmhd || !hdr->have_body) return IFF_CORRUPT;
  return IFF_NO_ERROR;
}

// Gathers each pixel's bits from its planes, plane p supplying bit p. Pixel 10 lies in byte 1
// under mask 0x80 >> 2 = 0x20; if it is set in planes 0 and 2 alone, the colour is 5. The planar
// block is freed only once the new one exists, so after IFF_NO_MEM the header still holds it.
int iff_planar_to_chunky(iff_header* hdr) {
  const std::size_t w = static_cast<std::size_t>(hdr->w), h = static_cast<std::size_t>(hdr->h);
  const body_layout l = layout(hdr);
  auto* chunky = static_cast<uint8_t*>(std::malloc(w * h));
  if (!chunky) return IFF_NO_MEM;
  for (std::size_t y = 0; y < h; y++) {
    const uint8_t* rows = hdr->raw_data + y * l.planes * l.rowbytes;
    for (std::size_t x = 0; x < w; x++) {
      int v = 0;
      const int bit = 0x80 >> (x & 7);
      for (std::size_t p = 0; p < l.planes; p++)
        if (rows[p * l.rowbytes + x / 8] & bit) v |= 1 << p;
      chunky[y * w + x] = static_cast<uint8_t>(v);
    }
  }
  free_raw(hdr);
  hdr->raw_data = chunky;
  hdr->raw_size = w * h;
  hdr->type = IFF_TYPE_PBM;
  return IFF_NO_ERROR;
}

// Passes the block to the bitmap, so the header's copy of the pointer must not be freed
// afterwards. owns_data is set last because bitmap_init clears it.
void iff_header_to_bitmap(bitmap* bm, iff_header* hdr) {
  bitmap_init(bm, hdr->type, 0, 0, hdr->w, hdr->h, hdr->w, hdr->raw_data);
  bm->owns_data = 1;
}

// With pixels in bm the picture is copied into them and its size must match; with null data bm
// takes over the decoded block. On failure neither bm nor the palette is changed.
int iff_decode_bitmap(iff_memory_file* f, bitmap* bm, int type, uint8_t* palette) {
  iff_header hdr;
  // A bitmap with pixels of its own takes a picture of its size only.
  uint8_t* target = bm->data;
  if (iff_get_sig(f) != SIG_FORM) return IFF_NOT_IFF;
  long form_len = iff_get_long(f);
  long form_type = iff_get_sig(f);
  if (form_len < 0 || form_type < 0) return IFF_CORRUPT;
  if (form_type == SIG_ANIM) return IFF_FORM_ANIM;
  if (form_type != SIG_ILBM && form_type != SIG_PBM) return IFF_UNKNOWN_FORM;
  // The picture is decoded into a block of its own and copied at the end.
  int rc = iff_parse_form(f, form_type, &hdr, static_cast<std::size_t>(form_len));
  if (rc == IFF_NO_ERROR && target && (hdr.w != bm->w || hdr.h != bm->h)) rc = IFF_BM_MISMATCH;
  if (rc == IFF_NO_ERROR && hdr.type == IFF_TYPE_ILBM) rc = iff_planar_to_chunky(&hdr);
  if (rc != IFF_NO_ERROR) {
    free_raw(&hdr);
    return rc;
  }
  (void)type;  // every picture becomes a linear bitmap
  if (target) {
    for (int y = 0; y < hdr.h; y++)
      for (int x = 0; x < hdr.w; x++)
        bitmap_put_pixel(bm, x, y, hdr.raw_data[static_cast<std::size_t>(y) * hdr.w + x]);
    free_raw(&hdr);
  } else {
    iff_header_to_bitmap(bm, &hdr);
  }
  if (palette) std::memcpy(palette, hdr.palette, sizeof hdr.palette);
  return IFF_NO_ERROR;
}

int iff_open_memory_file(const char* filename, iff_memory_file* f) {
  iff_close_memory_file(f);
  cfile* fp = cfile_open(filename, "rb");
  if (!fp) return IFF_NO_FILE;
  const int ok = cfile_read_rest(fp, &f->bytes);
  cfile_close(fp);
  // data points into the vector, so bytes must not be resized while the file is being read.
  f->data = f->bytes.data();
  f->length = f->bytes.size();
  return ok ? IFF_NO_ERROR : IFF_READ_ERROR;
}

int iff_load(const char* filename, bitmap* bm, int type, uint8_t* palette) {
  iff_memory_file f;
  int rc = iff_open_memory_file(filename, &f);
  if (rc == IFF_NO_ERROR) {
    // Drops the old pointer without freeing it, so the decoder hands over a new block whatever
    // size bm had. A caller whose bm owns pixels must release them first. When the file cannot be
    // opened, bm is left as it was.
    bitmap_clear_data_ptr(bm);
    rc = iff_decode_bitmap(&f, bm, type, palette);
  }
  iff_close_memory_file(&f);
  return rc;
}
