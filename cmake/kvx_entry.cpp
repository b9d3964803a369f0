// The executable's entry point: hands over to the start-up shim with the
// game's main.
#include "main/game/startup.h"
#include "platform/sdl_main.h"

int main(int argc, char** argv) { kvx_process_entry(argc, argv, SDL_main); }
