/*
 * Turns an X11 bitmap font into fixed-size cells by running pcf2bdf and parsing the BDF text it
 * prints. Font-wide values are gathered first, since each BITMAP block is placed with the metrics
 * read so far. Glyph rows are read inside that branch, so the outer loop sees keyword lines.
 */
#include "bdf.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

std::string bdf_misc_fixed_path(const std::string& name) {
  return "/usr/share/fonts/X11/misc/" + name + ".pcf.gz";
}

namespace {

struct pipe_closer {
  void operator()(FILE* f) const { pclose(f); }
};

// The path is pasted unquoted into a shell command, so spaces, quotes and the like are refused, as
// is an empty path.
bool shell_safe(const std::string& s) {
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+", c))) return false;
  }
  return !s.empty();
}

}  // namespace

bool bdf_read(const std::string& path, bdf_font& out) {
  if (!shell_safe(path)) {
    std::fprintf(stderr, "kvx-datakit: unusable font path %s\n", path.c_str());
    return false;
  }
  std::string text;
  {
    // The inner block closes the pipe before parsing. The converter's exit status is not looked
    // at; its failure shows as missing text.
    std::unique_ptr<FILE, pipe_closer> p(popen(("pcf2bdf " + path + " 2>/dev/null").c_str(), "r"));
    if (!p) return false;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p.get())) > 0) text.append(buf, n);
  }
  std::istringstream in(text);
  std::string line;
  int bbw = 0, bbh = 0, bbx = 0, bby = 0, descent = -1, ascent = -1, default_char = -1;
  bool have_box = false;
  int code = -1, gw = 0, gh = 0, gx = 0, gy = 0;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    if (key == "FONTBOUNDINGBOX") {
      ls >> bbw >> bbh >> bbx >> bby;
      have_box = true;
    } else if (key == "FONT_ASCENT") {
      ls >> ascent;
    } else if (key == "FONT_DESCENT") {
      ls >> descent;
    } else if (key == "DEFAULT_CHAR") {
      ls >> default_char;
    } else if (key == "ENCODING") {
      ls >> code;
    } else if (key == "BBX") {
      ls >> gw >> gh >> gx >> gy;
    } else if (key == "BITMAP") {
      if (!have_box) return false;
      // Without FONT_ASCENT the box decides: height 15 with y offset -3 gives ascent 12 and
      // descent 3.
      if (ascent < 0) ascent = bbh + bby;
      if (descent < 0) descent = -bby;
      out.width = bbw;
      out.height = ascent + descent;
      out.ascent = ascent;
      bdf_glyph g;
      g.present = true;
      g.cell.assign(static_cast<size_t>(out.width) * out.height, 0);
      // With ascent 12, a 7-row glyph at gy 0 starts at row 5.
      int top = ascent - (gy + gh);  // cell row of the glyph's first row
      for (int r = 0; r < gh; r++) {
        if (!std::getline(in, line)) return false;
        unsigned long bits = std::strtoul(line.c_str(), nullptr, 16);
        // Rows are padded on the right, so the leftmost pixel is the top bit: bit 7 for two hex
        // digits.
        int nbits = static_cast<int>(line.size()) * 4;
        for (int c = 0; c < gw; c++) {
          if (!((bits >> (nbits - 1 - c)) & 1)) continue;
          int x = gx - bbx + c, y = top + r;
          if (x >= 0 && x < out.width && y >= 0 && y < out.height) g.cell[y * out.width + x] = 1;
        }
      }
      // Copied before the move below empties g.
      if (code == default_char) out.default_glyph = g;
      if (code >= 0 && code < 256) out.glyphs[code] = std::move(g);
      code = -1;
    }
  }
  if (out.width <= 0 || out.height <= 0) {
    std::fprintf(stderr, "kvx-datakit: cannot read font %s\n", path.c_str());
    return false;
  }
  return true;
}
