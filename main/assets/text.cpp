// Game text loading and the text scrambler.
#include "main/assets/text.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/args.h"
#include "support/cfile.h"
#include "support/error.h"

const char* Game_text[GAME_TEXT_COUNT];

namespace {

// The texts of the file, each ended by a NUL; Game_text points into it.
std::vector<char> Text_buffer;
bool Text_exit_registered = false;

// Texts that callers pass as printf formats with arguments, and the
// arguments they pass. Every other text must hold no conversion at all:
// menu titles and subtitles, message boxes (whose formatted message is drawn
// as a format once more) and HUD messages all reach printf-style drawing.
struct text_format_use {
  int index;
  const char* args;
};
constexpr text_format_use Text_formats[] = {
    {TXT_DISPLAY_SETUP_FAILED, "d"},  // with the set-up's result
    {TXT_ALREADY_FULL, "s"},          // with the name of what is full
    {TXT_SHIP_DESTROYED, "d"},        // the ship's death, with the hostages on board
    {TXT_SHIP_DESTROYED_HOSTAGE_LOST, "d"},
    {TXT_SHIP_DESTROYED_HOSTAGES_LOST, "d"},
    {TXT_MISSION_NOT_FOUND, "s"},  // with the mission's name
};

const char* format_args(int index) {
  for (const text_format_use& f : Text_formats)
    if (f.index == index) return f.args;
  return "";
}

void fill_empty() {
  for (const char*& t : Game_text) t = "";
}

void register_free() {
  if (!Text_exit_registered) {
    Text_exit_registered = true;
    std::atexit(game_text_free);
  }
}

// Reads the whole file into Text_buffer, dropping carriage returns from a
// plain file, with a NUL after the last byte. Returns the number of bytes
// kept (0 when the file cannot be read whole).
int read_text_file(cfile* fp, bool plain) {
  std::vector<uint8_t> bytes;
  cfile_read_rest(fp, &bytes);
  register_free();
  Text_buffer.clear();
  Text_buffer.reserve(bytes.size() + 1);
  for (uint8_t c : bytes)
    if (!(plain && c == '\r')) Text_buffer.push_back(static_cast<char>(c));
  const int n = static_cast<int>(Text_buffer.size());
  Text_buffer.push_back('\0');
  return n;
}

void process_escapes(char* s, int line, const char* filename) {
  char* out = s;
  for (char* p = s; *p; p++) {
    if (*p != '\\') {
      *out++ = *p;
      continue;
    }
    char letter = p[1];
    if (letter == 'n')
      *out++ = '\n';
    else if (letter == 't')
      *out++ = '\t';
    else if (letter == '\\')
      *out++ = '\\';
    else
      error_fatal("Unsupported key sequence <\\%c> on line %d of file <%s>", letter, line,
                  filename);
    p++;
  }
  *out = '\0';
}

}  // namespace

void text_rotate_byte_left(uint8_t* c) { *c = static_cast<uint8_t>((*c << 1) | (*c >> 7)); }

void text_unscramble_line(char* line) {
  for (char* p = line; *p; p++) {
    uint8_t c = static_cast<uint8_t>(*p);
    text_rotate_byte_left(&c);
    c ^= TEXT_SCRAMBLE_BYTE;
    text_rotate_byte_left(&c);
    *p = static_cast<char>(c);
  }
}

uint8_t text_scramble_byte(uint8_t c) {
  auto ror = [](uint8_t v) { return static_cast<uint8_t>((v >> 1) | (v << 7)); };
  return ror(static_cast<uint8_t>(ror(c) ^ TEXT_SCRAMBLE_BYTE));
}

int text_format_fits(const char* text, const char* args) {
  size_t used = 0, nargs = std::strlen(args);
  for (const char* p = text; *p; p++) {
    if (*p != '%') continue;
    p++;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) p++;
    while (*p >= '0' && *p <= '9') p++;
    if (*p == '.') {
      p++;
      while (*p >= '0' && *p <= '9') p++;
    }
    char kind;
    if (*p == 'd' || *p == 'i')
      kind = 'd';
    else if (*p == 's')
      kind = 's';
    else
      return 0;  // '*', 'n', length modifiers, other kinds, a cut conversion
    if (used >= nargs || args[used] != kind) return 0;
    used++;
  }
  return 1;
}

void game_text_load() {
  game_text_free();
  const char* filename = args_value("-text");
  if (!filename) filename = "karvane.tex";
  bool scrambled = false;
  cfile* fp = cfile_open(filename, "rb");
  int length;
  if (fp) {
    length = read_text_file(fp, true);
  } else {
    fp = cfile_open("karvane.txb", "rb");
    if (!fp) {
      warning("Cannot open file KARVANE.TEX or KARVANE.TXB");
      fill_empty();
      return;
    }
    length = read_text_file(fp, false);
    scrambled = true;
    filename = "karvane.txb";
  }
  int file_length = cfile_length(fp);
  cfile_close(fp);

  char* pos = Text_buffer.data();
  char* end = pos + length;
  int i;
  for (i = 0; i < GAME_TEXT_COUNT; i++) {
    char* nl = static_cast<char*>(std::memchr(pos, '\n', static_cast<size_t>(end - pos)));
    if (!nl) {
      if (i == TEXT_OLD_EDITION_COUNT) break;
      error_fatal("Not enough strings in text file - expecting %d, found %d\n", GAME_TEXT_COUNT, i);
    }
    *nl = '\0';
    Game_text[i] = pos;
    if (scrambled) text_unscramble_line(pos);
    process_escapes(pos, i + 1, filename);
    pos = nl + 1;
  }
  if (i == TEXT_OLD_EDITION_COUNT) {
    // An older text file: the last entries are fixed texts.
    if (file_length == TEXT_OLD_EDITION_LENGTH) {
      for (int k = TEXT_OLD_EDITION_SHIFT_LAST; k >= TEXT_OLD_EDITION_SHIFT_FIRST; k--)
        Game_text[k + 1] = Game_text[k];
      Game_text[TEXT_OLD_EDITION_SHIFT_FIRST] = "Windows Joystick";
    }
    Game_text[TXT_AXIS_Z1] = "Z1";
    Game_text[TXT_AXIS_UN] = "UN";
    Game_text[TXT_AXIS_Y1_SECOND] = "Y1";
    Game_text[TXT_AXIS_P1] = "P1";
    Game_text[TXT_AXIS_R1] = "R1";
  }
  for (int k = 0; k < GAME_TEXT_COUNT; k++)
    if (!text_format_fits(Game_text[k], format_args(k)))
      error_fatal("Text on line %d of <%s> does not fit its use as a format", k + 1, filename);
}

void game_text_free() {
  Text_buffer = std::vector<char>();
  fill_empty();
}
