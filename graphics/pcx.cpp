#include "graphics/pcx.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "graphics/scale.h"
#include "support/bytes.h"
#include "support/cfile.h"

namespace {

constexpr int PCX_MANUFACTURER = 10;
constexpr int PCX_VERSION = 5;
constexpr int PCX_ENCODING_RLE = 1;
constexpr int PCX_BITS_PER_PIXEL = 8;
constexpr int PCX_PALETTE_TAG = 12;

// The fields of the 128-byte header this reader depends on.
struct pcx_header {
  int manufacturer, version, encoding, bits_per_pixel;
  int xmin, ymin, xmax, ymax;
  int planes, bytes_per_line;
};

pcx_header pcx_read_header(const uint8_t* h) {
  byte_reader r = byte_reader_over(h, PCX_HEADER_SIZE);
  pcx_header hdr;
  hdr.manufacturer = byte_read_u8(&r);
  hdr.version = byte_read_u8(&r);
  hdr.encoding = byte_read_u8(&r);
  hdr.bits_per_pixel = byte_read_u8(&r);
  hdr.xmin = byte_read_s16(&r);
  hdr.ymin = byte_read_s16(&r);
  hdr.xmax = byte_read_s16(&r);
  hdr.ymax = byte_read_s16(&r);
  byte_skip(&r, 4 + 48 + 1);  // resolution, 16-colour palette, reserved
  hdr.planes = byte_read_u8(&r);
  hdr.bytes_per_line = byte_read_u16(&r);
  return hdr;
}

struct pcx_header_fields {
  int width = 0, height = 0, bytes_per_line = 0;
};

// Tests the fields this reader depends on; PCX_ERROR_NONE with the sizes.
int pcx_check_header(const uint8_t* h, pcx_header_fields* out) {
  const pcx_header hdr = pcx_read_header(h);
  if (hdr.manufacturer != PCX_MANUFACTURER || hdr.version != PCX_VERSION ||
      hdr.encoding != PCX_ENCODING_RLE || hdr.bits_per_pixel != PCX_BITS_PER_PIXEL ||
      hdr.planes != 1)
    return PCX_ERROR_WRONG_VERSION;
  int w = hdr.xmax - hdr.xmin + 1, h_ = hdr.ymax - hdr.ymin + 1;
  if (w <= 0 || h_ <= 0 || w > BITMAP_MAX_SIZE || h_ > BITMAP_MAX_SIZE)
    return PCX_ERROR_WRONG_VERSION;
  out->width = w;
  out->height = h_;
  // Writers pad rows to an even length (or more); each row holds the larger
  // of the two, and pixels past the width are dropped.
  out->bytes_per_line = std::max(w, hdr.bytes_per_line);
  return PCX_ERROR_NONE;
}

}  // namespace

const char* pcx_error_text(int code) {
  static const char* const texts[] = {
      "No error.",
      "Error opening file.",
      "Couldn't read PCX header.",
      "Unsupported PCX version.",
      "Error reading data.",
      "Couldn't find palette information.",
      "Error writing data.",
  };
  if (code < 0 || code >= static_cast<int>(std::size(texts))) return "";
  return texts[code];
}

int pcx_decode(const uint8_t* file, std::size_t size, bitmap* bm, int type, uint8_t* palette) {
  if (size < PCX_HEADER_SIZE) return PCX_ERROR_NO_HEADER;
  pcx_header_fields hdr;
  if (int rc = pcx_check_header(file, &hdr)) return rc;
  const int w = hdr.width, h = hdr.height;

  // Every run code covers at most 63 bytes of a row: a file too short to
  // hold the rows is refused before pixels are allocated for it.
  const std::size_t runs_per_row = (static_cast<std::size_t>(hdr.bytes_per_line) + 62) / 63;
  if ((size - PCX_HEADER_SIZE) / runs_per_row < static_cast<std::size_t>(h))
    return PCX_ERROR_READING;

  if (type == BITMAP_LINEAR && !bm->data) {
    if (!bitmap_init_alloc(bm, BITMAP_LINEAR, 0, 0, w, h, w)) return PCX_ERROR_READING;
  } else if (bm->data && (bm->w < w || bm->h < h)) {
    return PCX_ERROR_READING;
  }
  const bool linear = bm->type == BITMAP_LINEAR && bm->data && !(bm->flags & BITMAP_RLE);

  std::size_t pos = PCX_HEADER_SIZE;
  for (int row = 0; row < h; row++) {
    uint8_t* dest = linear ? bm->data + static_cast<std::ptrdiff_t>(row) * bm->row_size : nullptr;
    int col = 0;
    while (col < hdr.bytes_per_line) {
      if (pos >= size) return PCX_ERROR_READING;
      int b = file[pos++];
      int count = 1;
      if (b >= 0xC0) {
        if (pos >= size) return PCX_ERROR_READING;
        count = b & 0x3F;
        b = file[pos++];
      }
      // A run never reaches into the next row.
      int end = std::min(col + count, hdr.bytes_per_line);
      int visible_end = std::min(end, w);
      if (col < visible_end) {
        if (linear)
          std::memset(dest + col, b, static_cast<std::size_t>(visible_end - col));
        else if (bm->data)  // a record without pixels only has the picture checked
          for (int x = col; x < visible_end; x++) bitmap_put_pixel(bm, x, row, b);
      }
      col = end;
    }
  }

  if (palette) {
    // The tag follows the image data; a writer that leaves bytes after the
    // data still puts the palette at the very end of the file.
    std::size_t at;
    if (pos < size && file[pos] == PCX_PALETTE_TAG && size - pos > 768)
      at = pos;
    else if (size - pos > 769 && file[size - 769] == PCX_PALETTE_TAG)
      at = size - 769;
    else if (pos < size && file[pos] == PCX_PALETTE_TAG)
      return PCX_ERROR_READING;  // the palette is cut short
    else
      return PCX_ERROR_NO_PALETTE;
    for (int i = 0; i < 768; i++) palette[i] = static_cast<uint8_t>(file[at + 1 + i] >> 2);
  }
  return PCX_ERROR_NONE;
}

int pcx_encode_line(const uint8_t* row, int width, uint8_t* out) {
  int n = 0;
  auto run = [&](int byte, int count) {
    if (count == 1 && byte < 0xC0) {
      out[n++] = static_cast<uint8_t>(byte);
    } else {
      out[n++] = static_cast<uint8_t>(count | 0xC0);
      out[n++] = static_cast<uint8_t>(byte);
    }
  };
  if (width <= 0) return 0;
  int current = row[0], count = 1;
  for (int i = 1; i < width; i++) {
    if (row[i] == current) {
      if (++count == 63) {
        run(current, count);
        count = 0;
      }
    } else {
      if (count) run(current, count);
      current = row[i];
      count = 1;
    }
  }
  if (count) run(current, count);
  return n;
}

// --- Files ------------------------------------------------------------------

int pcx_read_size(const char* filename, int* width, int* height) {
  cfile* f = cfile_open(filename, "rb");
  if (!f) return PCX_ERROR_OPENING;
  uint8_t h[PCX_HEADER_SIZE];
  int n = cfile_read(h, PCX_HEADER_SIZE, 1, f);
  cfile_close(f);
  if (n != 1) return PCX_ERROR_NO_HEADER;
  const pcx_header hdr = pcx_read_header(h);
  *width = hdr.xmax - hdr.xmin + 1;
  *height = hdr.ymax - hdr.ymin + 1;
  return PCX_ERROR_NONE;
}

int pcx_load(const char* filename, bitmap* bm, int type, uint8_t* palette) {
  cfile* f = cfile_open(filename, "rb");
  if (!f) return PCX_ERROR_OPENING;
  // A file that cannot be read whole is decoded as an empty one: no header.
  std::vector<uint8_t> bytes;
  cfile_read_rest(f, &bytes);
  cfile_close(f);
  return pcx_decode(bytes.data(), bytes.size(), bm, type, palette);
}

int pcx_pack_run(int byte, int count, cfile* f) {
  if (count <= 0) return 0;
  uint8_t out[2];
  int n = 0;
  if (count == 1 && byte < 0xC0) {
    out[n++] = static_cast<uint8_t>(byte);
  } else {
    out[n++] = static_cast<uint8_t>(count | 0xC0);
    out[n++] = static_cast<uint8_t>(byte);
  }
  return cfile_write(out, 1, n, f) == n ? n : 0;
}

int pcx_pack_line(const uint8_t* row, int width, std::vector<uint8_t>* out) {
  const size_t at = out->size();
  out->resize(at + static_cast<std::size_t>(pcx_encoded_line_max(width)) + 2);
  const int n = pcx_encode_line(row, width, out->data() + at);
  out->resize(at + static_cast<size_t>(n));
  return n;
}

int pcx_save(const char* filename, const bitmap* bm, const uint8_t* palette) {
  byte_writer h;
  byte_write_u8(&h, PCX_MANUFACTURER);
  byte_write_u8(&h, PCX_VERSION);
  byte_write_u8(&h, PCX_ENCODING_RLE);
  byte_write_u8(&h, PCX_BITS_PER_PIXEL);
  byte_write_u16(&h, 0);  // xmin, ymin
  byte_write_u16(&h, 0);
  byte_write_u16(&h, static_cast<uint16_t>(bm->w - 1));
  byte_write_u16(&h, static_cast<uint16_t>(bm->h - 1));
  h.bytes.resize(65);    // resolution, 16-colour palette and reserved byte: 0
  byte_write_u8(&h, 1);  // planes
  byte_write_u16(&h, static_cast<uint16_t>(bm->w));
  h.bytes.resize(PCX_HEADER_SIZE);
  std::vector<uint8_t>& out = h.bytes;
  for (int y = 0; y < bm->h; y++)
    if (!pcx_pack_line(bm->data + static_cast<std::ptrdiff_t>(y) * bm->row_size, bm->w, &out))
      return PCX_ERROR_WRITING;
  // The caller's 6-bit palette is scaled in a copy of its own.
  out.push_back(PCX_PALETTE_TAG);
  for (int i = 0; i < 768; i++) out.push_back(static_cast<uint8_t>(palette[i] << 2));
  // Written whole: a failed write leaves no cut picture and keeps an earlier
  // file of the name.
  return cfile_write_replace(filename, out.data(), out.size()) == 0 ? PCX_ERROR_NONE
                                                                    : PCX_ERROR_WRITING;
}

int pcx_show_fullscreen(const char* filename, uint8_t* palette) {
  bitmap bm;
  bitmap_clear_data_ptr(&bm);
  int rc = pcx_load(filename, &bm, BITMAP_LINEAR, palette);
  if (rc == PCX_ERROR_NONE) bitmap_show_fullscreen(&bm);
  bitmap_free_data(&bm);
  return rc;
}
