// libFuzzer target: font files, then text in every renderer, partly and
// wholly inside a small canvas.
#include <cstddef>
#include <cstdint>

#include "graphics/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static canvas* cv = canvas_create(64, 48);
  canvas_select(cv);
  font* f = font_load_memory("fuzz.fnt", data, size);
  if (!f) return 0;
  // The literals are split because a hex escape takes every hex digit after it: "\x05c" would be
  // one character, not 5 followed by c.
  static const char* const texts[] = {
      "Ab\x01\x05"
      "c\n\x02"
      "9d",
      "\x03\x01\x07x\x04y\x03", "\xE9\xFF\x80 \x01", "one\ntwo\n\nthree"};
  for (const char* s : texts) {
    for (int bg : {-1, 3}) {
      canvas_set_font_colors(1, bg);
      draw_string(2, 2, s);
      draw_string(-5, 40, s);
      draw_string(FONT_CENTERED, -3, s);
      int w, h, a;
      font_string_size(s, &w, &h, &a);
      // This renderer does not clip, so the text must fit with room to spare: at 2, 2 a width of
      // 59 passes on 64 columns.
      if (w + 4 < cv->bm.w && h + 4 < cv->bm.h) draw_string_unclipped(2, 2, s);
    }
  }
  font_close(f);
  return 0;
}
