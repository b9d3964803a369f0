#pragma once
// The process entry and the game's main function it hands over to.

// The game's main (the one SDL's start-up shim calls once SDL is up).
extern "C" int SDL_main(int argc, char* argv[]);

// The start-up shim: sets up the standard streams and SDL, then calls
// SDL_main; the process exits with status 0 whatever it returns.
int kvx_process_entry(int argc, char** argv);
