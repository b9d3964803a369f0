// Writes small seed movies for the movie fuzzer: 8-bit and 16-bit, with
// and without sound, every block form used.
//   mve_seeds OUTDIR
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "mve_encoder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // A fixed seed gives the same random sequence on every run.
  std::mt19937 rng(17);
  int written = 0;
  for (int wide = 0; wide < 2; wide++)
    for (int sound = 0; sound < 2; sound++) {
      mvenc_movie m;
      m.use_skip = true;
      if (!mvenc_begin(m, 32, 16, wide, 1000, 10, sound, 320, 200)) return 1;
      // Each frame starts 100 values further on: the last, f = 5, starts at 500 and uses the
      // values up to 599, the end of the 600.
      std::vector<int16_t> samples(2 * 300);
      for (auto& s : samples) s = int16_t(int(rng() % 4000) - 2000);
      std::vector<uint8_t> rgb(3 * 16, 20);
      for (int f = 0; f < 6; f++) {
        std::vector<uint16_t> px(32 * 16);
        // The random factor is 0 or 1, so about two thirds of the pixels become 0 and the rest
        // keep a slowly rising value.
        for (size_t i = 0; i < px.size(); i++)
          px[i] = uint16_t((i / 3 + size_t(f)) % (wide ? 0x7fff : 200) * (rng() % 3 == 0));
        // One form for each 8 x 8 block of the 32 x 16 picture. The start moves by 5 per frame,
        // less than the 8 blocks, so successive frames overlap and skip no form.
        std::vector<int8_t> forms(8);
        for (size_t b = 0; b < forms.size(); b++)
          forms[b] = int8_t((b + size_t(5 * f)) % MVENC_FORMS);
        mvenc_palette pal{16 * f, 16, rgb.data()};
        if (!mvenc_frame(m, px, &pal, samples.data() + 100 * f, 50, &forms, f % 2 == 0)) return 1;
      }
      mvenc_end(m);
      std::string name = std::string(argv[1]) + "/seed-" + std::to_string(wide ? 16 : 8) +
                         (sound ? "-sound" : "") + ".mve";
      std::ofstream out(name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(m.bytes.data()), std::streamsize(m.bytes.size()));
      written += bool(out);
    }
  // Two pixel depths, each with and without sound, make four files; a failed write leaves the
  // count short.
  return written == 4 ? 0 : 1;
}
