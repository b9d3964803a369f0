// "karvane.tex" (plain, one text per line, escapes \n \t \\) and its
// scrambled twin "karvane.txb"; "help.tex" and its twin "help.txb", the text
// that "-help" prints before the option list. In a twin each byte of a line
// is scrambled and the newlines between lines are left as they are.
#include <string_view>

#include "kit.h"

namespace kit {

namespace {

// A plain file and its scrambled twin, built a line at a time.
struct TextPair {
  std::vector<uint8_t> plain, scrambled;
  void line(std::string_view text) {
    for (char c : text) {
      const uint8_t b = static_cast<uint8_t>(c);
      const uint8_t s = text_scramble_byte(b);
      if (b == '\n' || s == 0 || s == '\n' || s == '\r')
        die("text byte cannot be stored on one scrambled line: " + std::string(text));
      plain.push_back(b);
      scrambled.push_back(s);
    }
    plain.push_back('\n');
    scrambled.push_back('\n');
  }
  bool write(const std::string& dir, const std::string& plain_name,
             const std::string& twin_name) const {
    return write_file(dir, plain_name, plain) && write_file(dir, twin_name, scrambled);
  }
};

// The options the game reads that the built-in option list after the help
// text leaves out, with how options are given. Lines that start with ';'
// are not shown.
constexpr std::string_view Help_lines[] = {
    "; Help text of the kvx demo data set, shown by -help before the option list.",
    "",
    "Karvane II: fly the mine, destroy its reactor and escape before it blows.",
    "",
    "Usage: kvx [options]",
    "  Options are words that start with '-', in any case. More can be given in the",
    "  option file kvx.ini in the device root (or the file named by -ini), one a line.",
    "",
    " Sound:",
    "",
    "  -nosound        Play without sound",
    "  -sound22k       Mix sound at 22050 Hz (for sound files made at that rate)",
    "  -sound11k       Mix sound at 11025 Hz, the default (wins over -sound22k)",
    "  -volume <n>     Set the sound, music and CD volumes to n percent (0-100)",
    "",
    " Screen:",
    "",
    "  -nohires        Use the low-resolution menus and pictures (also -nohighres)",
    "  -nofade         Change the colours at once instead of fading",
    "",
    " Controls:",
    "",
    "  -nojoystick     Do not use a joystick",
    "  -joypolled      Read the joystick by polling",
    "  -joybios        Read the joystick through the system",
    "  -nomouse        Do not use the mouse",
    "",
    " Memory and log:",
    "",
    "  -lowmem         Load fewer sounds to save memory (-nolowmem turns it off)",
    "  -verbose        Log more of what start-up does (-debug logs everything)",
    "",
};

}  // namespace

bool write_game_text(const std::string& dir) {
  TextPair texts;
  for (const std::string& t : game_texts()) {
    std::string line;
    for (char c : t) {
      if (c == '\n')
        line += "\\n";
      else if (c == '\t')
        line += "\\t";
      else if (c == '\\')
        line += "\\\\";
      else
        line += c;
    }
    texts.line(line);
  }
  return texts.write(dir, "karvane.tex", "karvane.txb");
}

bool write_help_text(const std::string& dir) {
  TextPair help;
  for (std::string_view line : Help_lines) {
    // The game reads a help line into 100 bytes, its line end included.
    if (line.size() > HELP_LINE_MAX) die("help line too long: " + std::string(line));
    help.line(line);
  }
  return help.write(dir, "help.tex", "help.txb");
}

}  // namespace kit
