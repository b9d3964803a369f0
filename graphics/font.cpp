/*
 * Loads bitmap fonts, measures text and draws it on the current canvas. A font's bytes are checked
 * first, then copied into a block the font owns, with pointers into it for glyphs and kerning and,
 * for colour fonts, a remap to the game palette. A table of open fonts remembers file names so
 * that colour fonts can be read again for another palette. Drawing takes font and text colours
 * from the current canvas, so a font must be set first; draw_string measures the text and picks a
 * clipped or unclipped renderer. Control bytes in mono text change colour, line spacing and
 * underlining.
 */
#include "graphics/font.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/palette.h"
#include "support/bytes.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"

// Masked mono text compares this with the level in its conditional colour codes: at 1, changes
// marked level 1 apply and those marked 2 or 3 are skipped.
int Font_code_level = 1;

namespace {

constexpr int NAME_SIZE = 256;

struct open_font {
  char name[NAME_SIZE];
  font* f;
};
// A null f marks a free slot, so the zeroed static array starts out empty. The name is kept
// because font_remap_color_fonts reads the file again by it.
open_font Open_fonts[MAX_OPEN_FONTS];

// Colour glyphs take one byte a pixel; mono rows pack eight pixels to a byte and round up, so 9
// pixels need 2 bytes.
std::size_t glyph_row_bytes(const font* f, int w) {
  return (f->flags & FONT_COLOR) ? static_cast<std::size_t>(w)
                                 : (static_cast<std::size_t>(w) + 7) / 8;
}

// Both ends are included, so first 32 and last 126 make 95 characters.
int char_count(const font* f) { return f->last - f->first + 1; }

void free_tables(font* f) {
  std::free(f->char_glyphs);
  std::free(f->char_widths);
  f->char_glyphs = nullptr;
  f->char_widths = nullptr;
}

// The checked layout of a font file: header fields, where each table lies in
// the data block and how long the glyph data is.
struct font_layout {
  font hdr;
  std::size_t data_offset = 8 + FONT_HEADER_SIZE;
  std::size_t data_size = 0;
  std::size_t glyph_offset = 0, glyph_size = 0;
  std::size_t width_offset = 0, kern_offset = 0;
  // Like data_offset this counts from the start of the file, while the glyph, width and kerning
  // offsets count from the start of the data block.
  std::size_t palette_offset = 0;
};

// Whether the bytes are a font whose every table lies inside its data block.
bool font_check(const uint8_t* file, std::size_t size, font_layout* out) {
  if (size < 8 + FONT_HEADER_SIZE || std::memcmp(file, "NFST", 4) == 0) return false;
  byte_reader r = byte_reader_over(file, size);
  byte_skip(&r, 4);
  const int32_t total = byte_read_s32(&r);
  // The total covers header and data block but not the 8 bytes before them. The lower bound is
  // tested first, so the cast never sees a negative length.
  if (total < FONT_HEADER_SIZE || static_cast<std::size_t>(total) > size - 8) return false;
  font& f = out->hdr;
  f.width = byte_read_s16(&r);
  f.height = byte_read_s16(&r);
  f.flags = byte_read_s16(&r);
  f.baseline = byte_read_s16(&r);
  f.first = byte_read_u8(&r);
  f.last = byte_read_u8(&r);
  f.bytes_per_row = byte_read_s16(&r);
  int32_t table_offsets[4];  // glyph data, (not used), widths, kerning
  for (int32_t& v : table_offsets) v = byte_read_s32(&r);
  if (f.height <= 0 || f.width < 0 || f.first > f.last) return false;
  const std::size_t len = static_cast<std::size_t>(total) - FONT_HEADER_SIZE;
  out->data_size = len;
  const int count = char_count(&f);
  // Offsets count from the header's first byte; the data block follows it.
  auto offset = [&](int32_t v, std::size_t* pos) {
    // An offset equal to the end of the block passes here; the size tests that follow decide
    // whether a table fits there.
    if (v < FONT_HEADER_SIZE || static_cast<std::size_t>(v - FONT_HEADER_SIZE) > len) return false;
    *pos = static_cast<std::size_t>(v - FONT_HEADER_SIZE);
    return true;
  };
  const uint8_t* data = file + out->data_offset;
  if (f.flags & FONT_PROPORTIONAL) {
    if (!offset(table_offsets[0], &out->glyph_offset) ||
        !offset(table_offsets[2], &out->width_offset))
      return false;
    if (len - out->width_offset < 2 * static_cast<std::size_t>(count)) return false;
    std::size_t glyphs = 0;
    for (int i = 0; i < count; i++) {
      int w = byte_load_s16(data + out->width_offset + 2 * i);
      if (w < 0) return false;
      // The sum uses the same step as font_build, so the size test below also keeps the glyph
      // pointers built there inside the block.
      glyphs += glyph_row_bytes(&f, w) * static_cast<std::size_t>(f.height);
    }
    out->glyph_size = glyphs;
  } else {
    out->glyph_offset = 0;
    out->glyph_size = glyph_row_bytes(&f, f.width) * static_cast<std::size_t>(f.height) * count;
  }
  if (out->glyph_size > len - out->glyph_offset) return false;
  if (f.flags & FONT_KERNED) {
    if (!offset(table_offsets[3], &out->kern_offset)) return false;
    std::size_t p = out->kern_offset;
    for (;; p += 3) {  // the list must end with a 255 inside the block
      if (p >= len) return false;
      if (data[p] == 255) break;
      if (len - p < 3) return false;
    }
  }
  if (f.flags & FONT_COLOR) {
    // The palette's 768 bytes follow the data block instead of lying in it. The total is at most
    // size less 8, so the subtraction below cannot wrap.
    out->palette_offset = 8 + static_cast<std::size_t>(total);
    if (size - out->palette_offset < 768) return false;
  }
  return true;
}

// Points the font's tables into its data block (copied there already) and
// remaps a colour font's glyphs to Game_palette.
bool font_build(font* f, const font_layout& l, const uint8_t* file) {
  const int count = char_count(f);
  f->glyph_data = f->data + l.glyph_offset;
  f->kerning = (f->flags & FONT_KERNED) ? f->data + l.kern_offset : nullptr;
  if (f->flags & FONT_PROPORTIONAL) {
    f->char_glyphs = static_cast<uint8_t**>(std::malloc(sizeof(uint8_t*) * count));
    f->char_widths = static_cast<int16_t*>(std::malloc(sizeof(int16_t) * count));
    // If only one table was obtained it stays in the font, where font_destroy frees it.
    if (!f->char_glyphs || !f->char_widths) return false;
    uint8_t* g = f->glyph_data;
    for (int i = 0; i < count; i++) {
      f->char_widths[i] = byte_load_s16(f->data + l.width_offset + 2 * i);
      f->char_glyphs[i] = g;
      g += glyph_row_bytes(f, f->char_widths[i]) * static_cast<std::size_t>(f->height);
    }
  }
  if (f->flags & FONT_COLOR) {
    uint8_t map[256];
    int counters[256];
    palette_build_color_map(file + l.palette_offset, map, counters);
    // Index 255 maps to itself, so pixels of that value reach the masked blit in font_draw_color
    // unchanged.
    map[255] = 255;
    bitmap_remap_bytes(f->glyph_data, static_cast<int>(l.glyph_size), map, counters);
  }
  return true;
}

// This mirrors font_load_memory: the data block and tables come from malloc, the font itself from
// new.
void font_destroy(font* f) {
  free_tables(f);
  std::free(f->data);
  delete f;
}

// Reads a whole file through the archive layer; false when it is missing. A
// file that cannot be read whole comes back empty, which is no font.
bool read_file(const char* filename, std::vector<uint8_t>* bytes) {
  cfile* fp = cfile_open(filename, "rb");
  if (!fp) return false;
  cfile_read_rest(fp, bytes);
  cfile_close(fp);
  return true;
}

const font* current_font() { return Current_canvas->cur_font; }

const uint8_t* glyph_of(const font* f, int i) {
  // Without a pointer table the glyphs are all of one size, so glyph i is found by multiplication.
  // The index counts from the font's first character and must already be in range.
  if (f->char_glyphs) return f->char_glyphs[i];
  return f->glyph_data + static_cast<std::size_t>(i) * glyph_row_bytes(f, f->width) * f->height;
}

void char_width_in(const font* f, int c, int next, int* width, int* spacing) {
  int i = c - f->first;
  // A character the font lacks has no width but still moves the pen, by half the font width in a
  // proportional font and all of it in a fixed one.
  if (i < 0 || i > f->last - f->first) {
    *width = 0;
    *spacing = (f->flags & FONT_PROPORTIONAL) ? f->width / 2 : f->width;
    return;
  }
  *width = (f->flags & FONT_PROPORTIONAL) ? f->char_widths[i] : f->width;
  *spacing = *width;
  if ((f->flags & FONT_KERNED) && next != 0 && next != '\n') {
    int j = next - f->first;
    if (j < 0 || j > f->last - f->first) return;
    // A triple holds two character indices, counted from the font's first, and an advance that
    // replaces the width: an 8 pixel glyph with a triple ending in 6 moves the pen 6. The search
    // relies on the 255 end mark that font_check looked for.
    for (const uint8_t* k = f->kerning; k[0] != 255; k += 3)
      if (k[0] == i && k[1] == j) {
        *spacing = k[2];
        break;
      }
  }
}

// '3' gives 3, and other bytes are forced into range, so 'A' gives 9 and a space gives 0.
int digit_spacing(int d) { return std::clamp(d - '0', 0, 9); }

// Width of one line (up to 0 or 10) as centring counts it.
int line_width(const font* f, const uint8_t* s) {
  int w = 0;
  while (*s && *s != '\n') {
    if (*s >= 1 && *s <= 3) {
      s++;
      // The operand is skipped only if there is one, since stepping over the terminator would read
      // past the string.
      if (*s) s++;
      continue;
    }
    if (*s >= 4 && *s <= 6) {
      s++;
      continue;
    }
    int cw, sp;
    char_width_in(f, s[0], s[1], &cw, &sp);
    w += sp;
    s++;
  }
  return w;
}

int line_start_x(int x, const uint8_t* line) {
  if (x != FONT_CENTERED) return x;
  // A 100 pixel line on a 320 pixel canvas starts at 110; a line wider than the canvas can start
  // at a negative x.
  return (Current_canvas->bm.w - line_width(current_font(), line)) / 2;
}

// The mono renderers, which differ in how they write pixels and in which
// control bytes they honour.
enum mono_kind { MONO_OPAQUE, MONO_MASKED, MONO_OPAQUE_CLIPPED, MONO_MASKED_CLIPPED };

// Text is drawn one pixel row at a time: for each row of the font the line is parsed again from
// its start, control codes included. The colour codes write font_fg on the canvas itself, so a
// colour set in the text can outlive the call.
void draw_mono(int x0, int y, const uint8_t* s, mono_kind kind) {
  canvas* cv = Current_canvas;
  const font* f = cv->cur_font;
  const bool clipped = kind == MONO_OPAQUE_CLIPPED || kind == MONO_MASKED_CLIPPED;
  const bool opaque = kind == MONO_OPAQUE || kind == MONO_OPAQUE_CLIPPED;
  const bool codes = kind == MONO_MASKED;  // conditional colour codes
  const int16_t original_fg = cv->font_fg;
  bitmap& bm = cv->bm;

  auto plot = [&](int px, int py, int color) {
    if (clipped) {
      // This path draws through the canvas colour, which is left at the colour of the last pixel
      // plotted.
      canvas_set_color(color);
      draw_pixel_clipped(px, py);
    } else if (static_cast<unsigned>(px) < static_cast<unsigned>(bm.w)) {
      // A kerned glyph may be wider than its advance, so a string whose
      // advances fit the canvas can still reach past its right edge.
      bm.data[static_cast<std::ptrdiff_t>(py) * bm.row_size + px] = static_cast<uint8_t>(color);
    }
  };

  const uint8_t* line = s;
  while (*line) {
    const int x = line_start_x(x0, line);
    int extra_rows = 0;
    const uint8_t* p = line;
    for (int r = 0; r < f->height; r++) {
      p = line;
      int px = x;
      bool underline = false;
      while (*p && *p != '\n') {
        int c = *p;
        if (c == 1) {
          // A code cut short by the end of the string leaves p on the terminator, so the loops
          // stop there.
          if (!p[1]) {
            p++;
            break;
          }
          // The int8_t cast makes bytes from 128 up negative, 200 becoming -56; on the unclipped
          // path the uint8_t cast in plot brings back 200.
          cv->font_fg = static_cast<int8_t>(p[1]);
          p += 2;
          continue;
        }
        if (c == 2) {
          if (!p[1]) {
            p++;
            break;
          }
          if (!clipped) extra_rows = digit_spacing(p[1]);
          p += 2;
          continue;
        }
        if (c == 3) {
          if (codes && p[1] >= 1 && p[1] <= 3) {
            if (!p[2]) {
              p += 2;
              break;
            }
            // The colour is stored one higher because a zero byte would end the string: bytes 3,
            // 2, 16 select colour 15 when Font_code_level is at least 2, and are passed over
            // otherwise.
            if (p[2] != 0 && Font_code_level >= p[1]) cv->font_fg = static_cast<int16_t>(p[2] - 1);
            p += 3;
            continue;
          }
          // The byte after it is the character drawn underlined, whatever
          // its value.
          p++;
          if (!*p || *p == '\n') continue;
          underline = true;
          c = *p;
        }
        if (codes && !underline && c >= 4 && c <= 6) {
          // Codes 4, 5 and 6 answer to levels 1, 2 and 3, and go back to the colour that was set
          // when the call began.
          if (Font_code_level >= c - 3) cv->font_fg = original_fg;
          p++;
          continue;
        }
        int w, advance;
        char_width_in(f, c, p[1], &w, &advance);
        int i = c - f->first;
        if (i >= 0 && i <= f->last - f->first) {
          const int fg = cv->font_fg, bg = cv->font_bg;
          // On these two rows a solid bar replaces the glyph's own pixels. Rows at or beyond the
          // font height are not drawn, so a low baseline can lose part of the bar.
          if (underline && (r == f->baseline + 2 || r == f->baseline + 3)) {
            for (int k = 0; k < w; k++) plot(px + k, y + r, fg);
          } else {
            const uint8_t* row = glyph_of(f, i) + static_cast<std::size_t>(r) * ((w + 7) / 8);
            for (int k = 0; k < w; k++) {
              // The leftmost pixel is the top bit of its byte, so pixel 10 is in byte 1 under mask
              // 0x20.
              if (row[k >> 3] & (0x80 >> (k & 7)))
                plot(px + k, y + r, fg);
              else if (opaque)
                plot(px + k, y + r, bg);
            }
          }
        }
        underline = false;
        px += advance;
        p++;
      }
    }
    y += f->height + extra_rows;
    if (*p == '\n') p++;
    // p now stands at the next line (or the end).
    if (p == line) break;
    line = p;
  }
}

}  // namespace

// The bytes are copied, so the caller keeps its buffer, and the returned font stays in the open
// table until font_close destroys it.
font* font_load_memory(const char* filename, const uint8_t* bytes, std::size_t size) {
  int slot = -1;
  for (int i = 0; i < MAX_OPEN_FONTS; i++)
    if (!Open_fonts[i].f) {
      slot = i;
      break;
    }
  if (slot < 0) {
    console_print(LOG_BANNER, "Too many fonts open, cannot load %s\n", filename);
    return nullptr;
  }
  if (std::strlen(filename) >= NAME_SIZE) {  // the remap could not find it again
    console_print(LOG_BANNER, "Font file name %s is too long\n", filename);
    return nullptr;
  }
  font_layout l;
  if (!font_check(bytes, size, &l)) {
    console_print(LOG_BANNER, "File %s is not a font file\n", filename);
    return nullptr;
  }
  font* f = new font(l.hdr);
  f->data_size = l.data_size;
  // At least one byte is asked for, because malloc(0) may return null and would look like a
  // failure.
  f->data = static_cast<uint8_t*>(std::malloc(l.data_size ? l.data_size : 1));
  if (!f->data) {
    delete f;
    return nullptr;
  }
  std::memcpy(f->data, bytes + l.data_offset, l.data_size);
  if (!font_build(f, l, bytes)) {
    font_destroy(f);
    return nullptr;
  }
  // The slot and the canvas are changed only once the font is complete, so a failed load leaves
  // both as they were.
  std::snprintf(Open_fonts[slot].name, NAME_SIZE, "%s", filename);
  Open_fonts[slot].f = f;
  Current_canvas->cur_font = f;
  Current_canvas->font_fg = 0;
  Current_canvas->font_bg = 0;
  return f;
}

font* font_load(const char* filename) {
  std::vector<uint8_t> bytes;
  if (!read_file(filename, &bytes)) {
    console_print(LOG_INFO, "Can't open font file %s\n", filename);
    return nullptr;
  }
  return font_load_memory(filename, bytes.data(), bytes.size());
}

// Only a font found in the table is destroyed; null or an unknown pointer is ignored. Canvases are
// not updated, so one that still holds f needs another font before its next text.
void font_close(font* f) {
  if (!f) return;
  for (open_font& slot : Open_fonts)
    if (slot.f == f) {
      slot.f = nullptr;
      slot.name[0] = 0;
      font_destroy(f);
      return;
    }
}

// The glyphs in memory have already been remapped, so their original colour indices must come from
// the file again. Fonts without FONT_COLOR are left alone.
void font_remap_color_font(font* f, const char* filename, uint8_t* data) {
  if (!(f->flags & FONT_COLOR)) return;
  std::vector<uint8_t> bytes;
  if (!read_file(filename, &bytes)) error_fatal("Can't open font file %s", filename);
  font_layout l;
  // The file is read into the font's own data block, so it must still be a
  // font of exactly that size.
  if (!font_check(bytes.data(), bytes.size(), &l) || l.data_size != f->data_size || data != f->data)
    error_fatal("File %s is not a font file", filename);
  // The tables go first, and the block pointer is saved, because assigning the header overwrites
  // those fields. The font and its block keep their addresses, so canvases that point at the font
  // need no change.
  free_tables(f);
  uint8_t* block = f->data;
  std::size_t block_size = f->data_size;
  *f = l.hdr;
  f->data = block;
  f->data_size = block_size;
  std::memcpy(f->data, bytes.data() + l.data_offset, l.data_size);
  if (!font_build(f, l, bytes.data())) error_fatal("Not enough memory to remap font %s", filename);
}

void font_remap_color_fonts() {
  for (open_font& slot : Open_fonts)
    if (slot.f && (slot.f->flags & FONT_COLOR))
      font_remap_color_font(slot.f, slot.name, slot.f->data);
}

void canvas_set_font(font* f) { Current_canvas->cur_font = f; }

// With a mono font, a background of -1 makes draw_string leave unset pixels untouched; other
// values select the opaque renderer.
void canvas_set_font_colors(int fg, int bg) {
  Current_canvas->font_fg = static_cast<int16_t>(fg);
  Current_canvas->font_bg = static_cast<int16_t>(bg);
}

void font_char_width(int c, int next, int* width, int* spacing) {
  char_width_in(current_font(), c, next, width, spacing);
}

int font_centered_x(const char* s) {
  return line_start_x(FONT_CENTERED, reinterpret_cast<const uint8_t*>(s));
}

// Height starts at one line and grows with each newline, even a trailing one: "A\nB" in a 10 pixel
// high font gives 20. Width is the widest line measured by advances, and the average is simply the
// font's own width field.
void font_string_size(const char* str, int* width, int* height, int* average_width) {
  const font* f = current_font();
  const auto* s = reinterpret_cast<const uint8_t*>(str);
  int h = f->height, line = 0, widest = 0;
  *average_width = f->width;
  while (*s) {
    if (*s == '\n') {
      h += f->height;
      line = 0;
      s++;
      continue;
    }
    if (*s == 1) {
      s++;
      if (*s) s++;
      continue;
    }
    if (*s == 2) {
      s++;
      if (!*s) break;
      h += digit_spacing(*s);
      s++;
      continue;
    }
    int w, sp;
    char_width_in(f, s[0], s[1], &w, &sp);
    line += sp;
    widest = std::max(widest, line);
    s++;
  }
  *width = widest;
  *height = h;
}

void font_draw_mono(int x, int y, const char* s) {
  draw_mono(x, y, reinterpret_cast<const uint8_t*>(s), MONO_OPAQUE);
}
void font_draw_mono_masked(int x, int y, const char* s) {
  draw_mono(x, y, reinterpret_cast<const uint8_t*>(s), MONO_MASKED);
}
void font_draw_mono_clipped(int x, int y, const char* s) {
  draw_mono(x, y, reinterpret_cast<const uint8_t*>(s), MONO_OPAQUE_CLIPPED);
}
void font_draw_mono_masked_clipped(int x, int y, const char* s) {
  draw_mono(x, y, reinterpret_cast<const uint8_t*>(s), MONO_MASKED_CLIPPED);
}

// Newline is the only control byte here; others are looked up as characters.
void font_draw_color(int x0, int y, const char* str) {
  const font* f = current_font();
  const auto* s = reinterpret_cast<const uint8_t*>(str);
  int x = line_start_x(x0, s);
  for (; *s; s++) {
    if (*s == '\n') {
      y += f->height;
      x = line_start_x(x0, s + 1);
      continue;
    }
    int w, advance;
    char_width_in(f, s[0], s[1], &w, &advance);
    int i = s[0] - f->first;
    if (i >= 0 && i <= f->last - f->first && w > 0) {
      // The bitmap is a view of the font's own glyph bytes, one byte a pixel with rows of w bytes,
      // so nothing is copied or freed.
      bitmap glyph;
      bitmap_init(&glyph, BITMAP_LINEAR, 0, 0, w, f->height, w,
                  const_cast<uint8_t*>(glyph_of(f, i)));
      bitmap_draw_masked_clipped(x, y, &glyph);
    }
    x += advance;
  }
}

void draw_string_unclipped(int x, int y, const char* s) {
  const font* f = current_font();
  if (f->flags & FONT_COLOR)
    font_draw_color(x, y, s);
  else if (Current_canvas->bm.type != BITMAP_LINEAR)
    return;
  else if (Current_canvas->font_bg == -1)
    font_draw_mono_masked(x, y, s);
  else
    font_draw_mono(x, y, s);
}

int draw_string(int x, int y, const char* s) {
  // On a 320 pixel wide canvas, x 300 and width 50 reach 350, so the text counts as partly outside
  // and takes a clipped renderer. Centred text has no x to test, so its width alone is compared
  // with the canvas.
  const int W = Current_canvas->bm.w, H = Current_canvas->bm.h;
  int w, h, aw;
  font_string_size(s, &w, &h, &aw);
  bool partly, wholly;
  if (x == FONT_CENTERED) {
    partly = y + h > H || w > W || y < 0;
    wholly = y + h < 0;
  } else {
    partly = x < 0 || y < 0 || x + w > W || y + h > H;
    wholly = x + w < 0 || y + h < 0 || x > W;
  }
  wholly = wholly || y > H;
  if (wholly) {
    font_log("Text '%s' at (%d,%d) is off screen!\n", s, x, y);
    return 0;
  }
  if (!partly) {
    draw_string_unclipped(x, y, s);
    return 0;
  }
  if (current_font()->flags & FONT_COLOR)
    font_draw_color(x, y, s);
  else if (Current_canvas->font_bg == -1)
    font_draw_mono_masked_clipped(x, y, s);
  else
    font_draw_mono_clipped(x, y, s);
  return 0;
}

int draw_printf(int x, int y, const char* format, ...) {
  // Formatted text beyond 999 characters is cut, as vsnprintf keeps the last byte for the
  // terminator.
  char buffer[1000];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return draw_string(x, y, buffer);
}

void font_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  console_debug_v(format, args);
  va_end(args);
}
