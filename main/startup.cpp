#include "platform/sdl_main.h"

extern "C" int SDL_main(int argc, char* argv[]) { return 0; }
