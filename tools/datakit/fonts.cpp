// The game fonts (".fnt"), made from the X11 misc-fixed bitmap fonts.
//
// Font file: signature, size (header + data block), a 28-byte header
// (width, height, flags, baseline, first, last, bytes per row, offsets of the
// glyph data, -, width table and kerning table, counted from the header's
// first byte), the data block, and for colour fonts a 256-colour 6-bit
// palette. Every kit font is proportional: each glyph is cropped to its ink
// plus one column of spacing; digits share one width so that numbers line
// up. Colour fonts paint each glyph row from a colour ramp of the kit's
// palette and carry kerning pairs computed from the glyph shapes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bdf.h"
#include "kit.h"

namespace kit {
namespace {

constexpr int FIRST_CHAR = 32;
constexpr int LAST_CHAR = 255;
constexpr int FLAG_COLOR = 1, FLAG_PROPORTIONAL = 2, FLAG_KERNED = 4;

struct font_description {
  const char* file;
  const char* source;  // misc-fixed font name
  bool color;
  bool embolden;     // widen every stroke by one column
  bool shadow;       // colour fonts: a dark shadow below and right of the ink
  bool menu_glyphs;  // radio buttons, check boxes, slider and arrows at 0x7F..0x88
  Rgb top, bottom;   // colour ramp from the first glyph row to the last
};

// A glyph in the making: w x h cells, 0 = clear, 1 = ink, 2 = shadow.
struct glyph {
  int w = 0;
  std::vector<uint8_t> cells;
};

glyph glyph_from_cell(const bdf_glyph& g, int cw, int h) {
  glyph out;
  out.w = cw;
  out.cells.assign(static_cast<size_t>(cw) * h, 0);
  if (g.present)
    for (size_t i = 0; i < out.cells.size(); i++) out.cells[i] = g.cell[i];
  return out;
}

bool column_has_ink(const glyph& g, int h, int x) {
  for (int y = 0; y < h; y++)
    if (g.cells[y * g.w + x]) return true;
  return false;
}

// Cuts the glyph to its inked columns plus one blank column on the right;
// a blank glyph keeps the given width.
glyph crop(const glyph& g, int h, int blank_width) {
  int left = g.w, right = -1;
  for (int x = 0; x < g.w; x++)
    if (column_has_ink(g, h, x)) {
      left = std::min(left, x);
      right = std::max(right, x);
    }
  glyph out;
  if (right < 0) {
    out.w = blank_width;
    out.cells.assign(static_cast<size_t>(out.w) * h, 0);
    return out;
  }
  out.w = right - left + 2;
  out.cells.assign(static_cast<size_t>(out.w) * h, 0);
  for (int y = 0; y < h; y++)
    for (int x = left; x <= right; x++) out.cells[y * out.w + x - left] = g.cells[y * g.w + x];
  return out;
}

// Puts the glyph's ink in the middle of a cell of the given width.
glyph centre_in(const glyph& g, int h, int width) {
  glyph out;
  out.w = width;
  out.cells.assign(static_cast<size_t>(width) * h, 0);
  int ink = g.w - 1;  // without the spacing column
  int off = std::max(0, (width - 1 - ink) / 2);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < ink && x + off < width; x++)
      out.cells[y * width + x + off] = g.cells[y * g.w + x];
  return out;
}

glyph widen(const glyph& g, int h) {
  glyph out;
  out.w = g.w + 1;
  out.cells.assign(static_cast<size_t>(out.w) * h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < g.w; x++)
      if (g.cells[y * g.w + x] == 1) out.cells[y * out.w + x] = out.cells[y * out.w + x + 1] = 1;
  return out;
}

void add_shadow(glyph& g, int h) {
  std::vector<uint8_t> c = g.cells;
  for (int y = 0; y + 1 < h; y++)
    for (int x = 0; x + 1 < g.w; x++)
      if (g.cells[y * g.w + x] == 1 && c[(y + 1) * g.w + x + 1] == 0) c[(y + 1) * g.w + x + 1] = 2;
  g.cells = std::move(c);
}

// The menu's own glyphs, drawn into a cell of height h.
glyph menu_glyph(int code, int h, int ascent) {
  int s = std::max(5, ascent - 1);  // box size
  if ((s & 1) == 0) s--;            // odd, so that it has a middle
  int top = std::max(0, ascent - s);
  glyph g;
  g.w = s + 1;
  auto set = [&](int x, int y) {
    if (x >= 0 && x < g.w && y >= 0 && y < h) g.cells[y * g.w + x] = 1;
  };
  int m = s / 2;
  switch (code) {
    case 0x85:  // slider track
      g.w = std::max(2, s / 2 + 1);
      g.cells.assign(static_cast<size_t>(g.w) * h, 0);
      for (int x = 0; x < g.w; x++) set(x, top + m);
      return g;
    case 0x86:  // slider knob
      g.w = std::max(3, s / 2);
      g.cells.assign(static_cast<size_t>(g.w) * h, 0);
      for (int y = 0; y < s; y++)
        for (int x = 0; x < g.w - 1; x++) set(x, top + y);
      return g;
    default: break;
  }
  g.cells.assign(static_cast<size_t>(g.w) * h, 0);
  for (int y = 0; y < s; y++)
    for (int x = 0; x < s; x++) {
      int dx = x - m, dy = y - m;
      int d2 = dx * dx + dy * dy, r2 = m * m;
      bool edge = x == 0 || y == 0 || x == s - 1 || y == s - 1;
      bool on = false;
      switch (code) {
        case 0x7F: on = d2 <= r2 + m && d2 > (m - 1) * (m - 1); break;  // radio off: a ring
        case 0x80: on = d2 <= r2 + m && (d2 > (m - 1) * (m - 1) || d2 <= (m - 2) * (m - 2)); break;
        case 0x81: on = edge; break;  // check box off
        case 0x82: on = edge || (x >= 2 && y >= 2 && x <= s - 3 && y <= s - 3); break;
        case 0x83:
          on = x == s - 1 || ((y == 0 || y == s - 1) && x >= s / 2) || y == m;
          break;  // slider left end
        case 0x84:
          on = x == 0 || ((y == 0 || y == s - 1) && x <= s / 2) || y == m;
          break;                                                           // slider right end
        case 0x87: on = y >= m / 2 && std::abs(dx) <= (y - m / 2); break;  // scroll up
        case 0x88: on = y < s - m / 2 && std::abs(dx) <= (s - m / 2 - 1 - y); break;  // scroll down
        default: break;
      }
      if (on) set(x, top + y);
    }
  return g;
}

// Kerning of the pair (a, b): how many columns b may move left so that one
// blank column stays between the two glyphs in every row (and its
// neighbours), at most cap.
int kern_amount(const glyph& a, const glyph& b, int h, int cap) {
  int gap = 1 << 20;
  for (int y = 0; y < h; y++) {
    int last_a = -1;
    for (int x = 0; x < a.w; x++)
      if (a.cells[y * a.w + x] == 1) last_a = x;
    if (last_a < 0) continue;
    for (int dy = -1; dy <= 1; dy++) {
      int yb = y + dy;
      if (yb < 0 || yb >= h) continue;
      int first_b = -1;
      for (int x = 0; x < b.w; x++)
        if (b.cells[yb * b.w + x] == 1) {
          first_b = x;
          break;
        }
      if (first_b < 0) continue;
      gap = std::min(gap, (a.w - 1 - last_a) + first_b);
    }
  }
  return std::max(0, std::min(gap - 1, cap));
}

int ramp_index(int y, int h, int n) { return h <= 1 ? 0 : y * (n - 1) / (h - 1); }

bool write_font(const std::string& outdir, const font_description& desc) {
  bdf_font src;
  if (!bdf_read(bdf_misc_fixed_path(desc.source), src)) return false;
  const int h = src.height;
  const int cw = src.width + (desc.embolden ? 1 : 0);
  const int count = LAST_CHAR - FIRST_CHAR + 1;
  std::vector<glyph> glyphs(count);
  auto make = [&](const bdf_glyph& g) {
    glyph t = glyph_from_cell(g, src.width, h);
    if (desc.embolden) t = widen(t, h);
    return crop(t, h, std::max(2, cw / 2));
  };
  for (int c = FIRST_CHAR; c <= LAST_CHAR; c++) {
    glyph& g = glyphs[c - FIRST_CHAR];
    if (desc.menu_glyphs && c >= 0x7F && c <= 0x88)
      g = menu_glyph(c, h, src.ascent);
    else if (src.glyphs[c].present)
      g = make(src.glyphs[c]);
    else
      g = make(src.default_glyph);
  }
  // Digits share the widest digit's width; 132 (where the menu glyphs do
  // not claim it) is a narrow one, cut to its ink, that the gauges put in
  // place of '1' in counts.
  if (!desc.menu_glyphs) glyphs[132 - FIRST_CHAR] = glyphs['1' - FIRST_CHAR];
  int digit_w = 0;
  for (int c = '0'; c <= '9'; c++) digit_w = std::max(digit_w, glyphs[c - FIRST_CHAR].w);
  for (int c = '0'; c <= '9'; c++)
    glyphs[c - FIRST_CHAR] = centre_in(glyphs[c - FIRST_CHAR], h, digit_w);
  if (desc.color && desc.shadow)
    for (glyph& g : glyphs) add_shadow(g, h);

  // The colour ramp, taken from the kit's palette so that the game's remap
  // finds every colour exactly; entry 16 is the shadow.
  constexpr int RAMP = 16;
  Bytes palette;
  auto put_color = [&](Rgb want) {
    Rgb c = palette_color(quantise(want));
    palette.u8(c.r);
    palette.u8(c.g);
    palette.u8(c.b);
  };
  for (int i = 0; i < RAMP; i++)
    put_color({desc.top.r + (desc.bottom.r - desc.top.r) * i / (RAMP - 1),
               desc.top.g + (desc.bottom.g - desc.top.g) * i / (RAMP - 1),
               desc.top.b + (desc.bottom.b - desc.top.b) * i / (RAMP - 1)});
  put_color({desc.bottom.r / 5, desc.bottom.g / 5, desc.bottom.b / 5});
  palette.zeros(768 - palette.size());

  Bytes glyph_data, widths, kerning;
  for (const glyph& g : glyphs) {
    widths.u16(g.w);
    for (int y = 0; y < h; y++) {
      if (desc.color) {
        for (int x = 0; x < g.w; x++) {
          uint8_t v = g.cells[y * g.w + x];
          glyph_data.u8(v == 1 ? ramp_index(y, h, RAMP) : v == 2 ? RAMP : 255);
        }
      } else {
        for (int x0 = 0; x0 < g.w; x0 += 8) {
          int byte = 0;
          for (int b = 0; b < 8; b++)
            if (x0 + b < g.w && g.cells[y * g.w + x0 + b]) byte |= 0x80 >> b;
          glyph_data.u8(byte);
        }
      }
    }
  }
  int flags = FLAG_PROPORTIONAL | (desc.color ? FLAG_COLOR | FLAG_KERNED : 0);
  if (flags & FLAG_KERNED) {
    const std::string lefts = "AFLPTVWYKRr", rights = "AVWYTJOCGQacdegoqsuvwy.,";
    int cap = std::max(1, cw / 4);
    for (char a : lefts)
      for (char b : rights) {
        const glyph& ga = glyphs[a - FIRST_CHAR];
        int k = kern_amount(ga, glyphs[b - FIRST_CHAR], h, cap);
        if (k <= 0) continue;
        kerning.u8(a - FIRST_CHAR);
        kerning.u8(b - FIRST_CHAR);
        kerning.u8(ga.w - k);
      }
  }
  for (int i = 0; i < 3; i++) kerning.u8(255);

  const long glyph_off = 28;
  const long width_off = glyph_off + static_cast<long>(glyph_data.size());
  const long kern_off = width_off + static_cast<long>(widths.size());
  const long size = kern_off + static_cast<long>(kerning.size());
  Bytes file;
  file.bytes("KFNT", 4);
  file.i32(static_cast<int32_t>(size));
  file.u16(cw);
  file.u16(h);
  file.u16(flags);
  file.u16(std::max(0, src.ascent - 1));
  file.u8(FIRST_CHAR);
  file.u8(LAST_CHAR);
  file.u16(desc.color ? cw : (cw + 7) / 8);
  file.i32(static_cast<int32_t>(glyph_off));
  file.i32(0);
  file.i32(static_cast<int32_t>(width_off));
  file.i32(static_cast<int32_t>((flags & FLAG_KERNED) ? kern_off : 0));
  file.append(glyph_data);
  file.append(widths);
  file.append(kerning);
  if (desc.color) file.append(palette);
  return write_file(outdir, desc.file, file.b);
}

}  // namespace

bool write_fonts(const std::string& outdir) {
  const Rgb gold_top{63, 58, 24}, gold_bottom{44, 24, 0};
  const Rgb grey_top{54, 54, 58}, grey_bottom{30, 30, 36};
  const Rgb yellow_top{63, 63, 30}, yellow_bottom{50, 38, 6};
  const Rgb blue_top{40, 50, 63}, blue_bottom{16, 26, 50};
  const font_description descriptions[] = {
      // title font
      {"font1-1.fnt", "9x15B", true, false, true, false, gold_top, gold_bottom},
      {"font1-1h.fnt", "12x24", true, true, true, false, gold_top, gold_bottom},
      // menu items, the current item, subtitles and headings
      {"font2-1.fnt", "6x10", true, false, false, true, grey_top, grey_bottom},
      {"font2-1h.fnt", "9x18", true, false, false, true, grey_top, grey_bottom},
      {"font2-2.fnt", "6x10", true, false, false, true, yellow_top, yellow_bottom},
      {"font2-2h.fnt", "9x18", true, false, false, true, yellow_top, yellow_bottom},
      {"font2-3.fnt", "6x10", true, false, false, true, blue_top, blue_bottom},
      {"font2-3h.fnt", "9x18", true, false, false, true, blue_top, blue_bottom},
      // the small font of the gauges, HUD and tiny menus: mono
      {"font3-1.fnt", "5x7", false, false, false, false, {}, {}},
      {"font3-1h.fnt", "8x13", false, false, false, false, {}, {}},
  };
  for (const font_description& s : descriptions)
    if (!write_font(outdir, s)) return false;
  return true;
}

}  // namespace kit
