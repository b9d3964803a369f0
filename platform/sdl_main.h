#pragma once
// The process entry and the game's main function it hands over to.

// The game's main (the one SDL's start-up shim calls once SDL is up).
extern "C" int SDL_main(int argc, char* argv[]);

// The start-up shim: sends standard output and standard error to
// "\stdout.txt" and "\stderr.txt" in the device root (unless redirection is
// off), initialises SDL with no subsystem, registers SDL_Quit and the
// removal of empty output files at exit, calls SDL_main and exits with
// status 0 whatever it returns.
[[noreturn]] void kvx_process_entry(int argc, char** argv);

// Redirection of the standard streams: on by default; off when the
// environment variable KVX_NO_REDIRECT is set to anything but "0", or after
// sdl_main_set_redirect(0) (tests, the terminal).
void sdl_main_set_redirect(int on);
int sdl_main_redirect();
