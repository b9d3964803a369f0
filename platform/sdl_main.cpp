#include "platform/sdl_main.h"

#include <cstdlib>

void kvx_process_entry(int argc, char** argv) {
  SDL_main(argc, argv);
  std::exit(0);
}
