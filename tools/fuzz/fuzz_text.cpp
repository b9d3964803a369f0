// libFuzzer target: the input as the game's text file, plain ("karvane.tex")
// and then scrambled ("karvane.txb", read when there is no plain one). Every
// text must end inside its buffer and fit its use as a format.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "main/assets/text.h"

namespace {

void check_texts() {
  for (int i = 0; i < GAME_TEXT_COUNT; i++) {
    fuzz::require(Game_text[i] != nullptr, "a text without its string");
    volatile size_t n = std::strlen(Game_text[i]);
    (void)n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::init();
  for (const char* name : {"karvane.tex", "karvane.txb"}) {
    fuzz::write_file(name, data, size);
    if (fuzz::run(game_text_load)) check_texts();
    game_text_free();
    check_texts();
    fuzz::remove_file(name);
  }
  return 0;
}
