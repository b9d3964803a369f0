#pragma once
// Bitmap fonts of the X11 misc-fixed family, read for the kit through
// pcf2bdf: every glyph as a cell of the font's bounding box.
#include <array>
#include <string>
#include <vector>

struct bdf_glyph {
  bool present = false;
  std::vector<unsigned char> cell;  // height x width, 1 = ink, row 0 on top
};

struct bdf_font {
  int width = 0;   // cell width
  int height = 0;  // ascent + descent
  int ascent = 0;
  std::array<bdf_glyph, 256> glyphs;  // codes 0..255 (Latin-1)
  bdf_glyph default_glyph;            // the font's DEFAULT_CHAR
  bool ink(int code, int x, int y) const {
    const bdf_glyph& g = glyphs[code];
    return g.present && x >= 0 && y >= 0 && x < width && y < height && g.cell[y * width + x];
  }
};

// The misc-fixed font file of that name ("5x7", "9x15B", ...).
std::string bdf_misc_fixed_path(const std::string& name);

// Reads a PCF or BDF file (pcf2bdf converts PCF, gzipped or not). Returns
// false with a message on stderr when the file cannot be read or parsed.
bool bdf_read(const std::string& path, bdf_font& out);
