#pragma once
// The command line, extended by the option file ("kvx.ini" in the device
// root, or the file named by "-ini"), with options looked up ignoring case.

inline constexpr int MAX_ARGS = 100;

// Owned copies; entry 0 is the program name. Args[Num_args] and every later
// slot are null, so an option given last has no value.
extern char* Args[MAX_ARGS + 1];
extern int Num_args;

// Copies the command line (lower-casing entries that start with "-"), then
// appends two entries per option-file line: the text before its first blank
// and the rest (line end dropped). Stops at MAX_ARGS with a warning.
// Registers args_free at exit.
void args_init(int argc, char** argv);
// Index of the first entry equal to the option ignoring case; 0 when absent.
int args_find(const char* option);
// The entry after the option, or null when the option is absent or last.
const char* args_value(const char* option);
// Index of the first entry "-" + name + W + "x" + H (W, H decimal, > 0,
// nothing after H) with width and height set; 0 when none.
int args_find_resolution(const char* name, int* width, int* height);
void args_free();
