#pragma once
// The process entry and the hand-over to the game's main function.

// The start-up shim: sends standard output and standard error to
// "\stdout.txt" and "\stderr.txt" in the device root (unless redirection is
// off), initialises SDL with no subsystem, registers SDL_Quit and the
// removal of empty output files at exit, calls the game's main (SDL_main,
// given by the executable's entry: the game sits above this library) and
// exits with status 0 whatever it returns.
[[noreturn]] void kvx_process_entry(int argc, char** argv,
                                    int (*game_main)(int argc, char* argv[]));

// Redirection of the standard streams: on by default; off when the flag
// KVX_NO_REDIRECT is 1 (decided once, before the streams move, so that a
// refused value is reported on the terminal), or after
// sdl_main_set_redirect(0) (tests, the terminal).
void sdl_main_set_redirect(int on);
int sdl_main_redirect();
