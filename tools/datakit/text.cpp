// "karvane.tex" (plain, one text per line, escapes \n \t \\) and its
// scrambled twin "karvane.txb" (each byte of a line scrambled, the newlines
// between lines left as they are).
#include "kit.h"

namespace kit {

bool write_game_text(const std::string& dir) {
  const auto& texts = game_texts();
  std::vector<uint8_t> plain, scrambled;
  for (const std::string& t : texts) {
    std::string line;
    for (char c : t) {
      if (c == '\n') line += "\\n";
      else if (c == '\t') line += "\\t";
      else if (c == '\\') line += "\\\\";
      else line += c;
    }
    for (char c : line) {
      uint8_t b = static_cast<uint8_t>(c);
      uint8_t s = text_scramble_byte(b);
      if (s == 0 || s == '\n' || s == '\r') die("scrambled text byte collides with a line end: " + t);
      plain.push_back(b);
      scrambled.push_back(s);
    }
    plain.push_back('\n');
    scrambled.push_back('\n');
  }
  return write_file(dir, "karvane.tex", plain) && write_file(dir, "karvane.txb", scrambled);
}

}  // namespace kit
