#pragma once
// PCX pictures: 8-bit, one plane, run-length encoded, with the 256-colour
// palette after the image data. Readers and the writer return the result
// codes below; pcx_error_text gives their texts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/gr.h"

struct cfile;

enum : int {
  PCX_ERROR_NONE = 0,
  PCX_ERROR_OPENING = 1,
  PCX_ERROR_NO_HEADER = 2,
  PCX_ERROR_WRONG_VERSION = 3,
  PCX_ERROR_READING = 4,
  PCX_ERROR_NO_PALETTE = 5,
  PCX_ERROR_WRITING = 6,
};

constexpr int PCX_HEADER_SIZE = 128;

// Reads only the header: width and height from xmin..xmax, ymin..ymax.
int pcx_read_size(const char* filename, int* width, int* height);

// Decodes a picture into bm. With type 0 and no pixels in bm, bm gets a
// width x height block of its own (released with bitmap_free_data); a bitmap
// that has pixels must be at least that large. palette, when given,
// receives the 768-byte palette in 6-bit form.
int pcx_load(const char* filename, bitmap* bm, int type, uint8_t* palette);

// The same from a file already in memory.
int pcx_decode(const uint8_t* file, std::size_t size, bitmap* bm, int type, uint8_t* palette);

// Writes bm's w x h pixels and a 6-bit palette; the palette is not changed.
// The file is written whole through cfile_write_replace: PCX_ERROR_WRITING
// leaves no part of a picture, and an earlier file of the name as it was.
int pcx_save(const char* filename, const bitmap* bm, const uint8_t* palette);

// Encodes one row onto the end of out (result: bytes added) and one run
// (1 or 2 bytes written; 0 for a count of 0 or a failed write).
int pcx_pack_line(const uint8_t* row, int width, std::vector<uint8_t>* out);
int pcx_pack_run(int byte, int count, cfile* f);

// The encoding of one row, appended to out (count of bytes appended).
int pcx_encode_line(const uint8_t* row, int width, uint8_t* out);
// Bytes needed at most to encode a row of the given width.
constexpr int pcx_encoded_line_max(int width) { return 2 * width; }

const char* pcx_error_text(int code);

// Loads a picture into a temporary bitmap and shows it scaled over the whole
// current canvas; the palette is returned in the buffer, not applied.
int pcx_show_fullscreen(const char* filename, uint8_t* palette);
