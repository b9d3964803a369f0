// The credits: "credits.tex" (plain) and its scrambled twin "credits.txb"
// into the main hog, and the credits palette "credits.256" into the output
// directory. Lines of at most 79
// characters; the first character gives the role: ';' comment, '%' skipped
// unless "%R" (the rest is a normal line), '$' title, '*' heading, '!'
// half-height spacer, else a normal line; a tab splits two columns.
#include <string>
#include <string_view>

#include "kit.h"

namespace kit {

const std::vector<std::string>& credits_lines() {
  static const std::vector<std::string> lines = {
      "; Credits of the kvx demo data set.",
      "$Karvane II",
      "!",
      "The kvx demo data set",
      "",
      "*Mine design",
      "The data kit\tin code",
      "Segments, walls\tand triggers",
      "!",
      "*Pictures and fonts",
      "Drawn from code\tstar fields",
      "Fonts made from\tX11 misc-fixed",
      "%RA line kept by its R mark",
      "%This line is never shown",
      "!",
      "*Sound",
      "Tones and noise\tmixed in code",
      "",
      "$",
      "*Thanks",
      "Every pilot who flies the kit's mines",
      "!",
      "Press any key",
  };
  return lines;
}

bool write_credits(const std::string& dir) {
  std::vector<uint8_t> plain, scrambled;
  for (const std::string& line : credits_lines()) {
    if (line.size() > 79) die("credits line longer than 79 characters: " + line);
    for (char c : line) {
      const uint8_t b = static_cast<uint8_t>(c);
      const uint8_t s = text_scramble_byte(b);
      if (s == 0 || s == '\n') die("credits byte cannot be scrambled on one line: " + line);
      plain.push_back(b);
      scrambled.push_back(s);
    }
    plain.push_back('\n');
    scrambled.push_back('\n');
  }
  hog_add("credits.tex", plain);
  hog_add("credits.txb", scrambled);
  return write_credits_palette(dir);
}

}  // namespace kit
