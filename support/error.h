#pragma once
// Fatal errors with the message printed at exit, and warnings through a
// replaceable hook.
#include <cstdarg>

// The exit message and the warning text hold 256 characters each.
inline constexpr int EXIT_MESSAGE_LENGTH = 256;
inline constexpr int EXIT_MESSAGE_SIZE = EXIT_MESSAGE_LENGTH + 1;

// The message printed at exit; empty means nothing to print.
extern char Exit_message[EXIT_MESSAGE_SIZE];

using exit_message_hook = void (*)(const char* message);
using warning_hook = void (*)(const char* text);

// Registers exit_message_print at exit and remembers the hook (null: the
// message goes to the console); with a format, sets the exit message (longer
// than 256 characters is fatal). From then on fatal messages are printed by
// the exit handler, after the clean-ups registered later. Returns 0.
int error_init(exit_message_hook hook, const char* format, ...);
// Sets the exit message; "" clears it. Longer than 256 characters is fatal.
void set_exit_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Exit message "\nError: " + text (cut to fit); exits with status 1. Called
// while the program is already exiting, it prints the message and ends at
// once.
[[noreturn]] void error_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void error_fatal_v(const char* format, va_list args);
void exit_message_print();

// For harnesses that feed many inputs to one process (the fuzz targets):
// while an escape is set, error_fatal sets the exit message as usual and then
// calls the escape with it instead of ending the program. The escape must not
// return (it throws to the harness, which then resets what the failed call
// left half built). The game never sets one; null clears it.
using fatal_escape = void (*)(const char* message);
void error_set_fatal_escape(fatal_escape escape);

// "Warning: " + text (cut to fit in 256 characters): logged at level 2 and
// passed to the hook; dropped while the hook is null.
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning_default_hook(const char* text);
void set_warning_hook(warning_hook hook);
// Puts warning_default_hook back; the argument is ignored.
void clear_warning_hook(warning_hook ignored = nullptr);

// The log routine every module copies: formats into 1024 bytes and logs at
// level 2 (the level argument is ignored).
void debug_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Ends the process with the status through the run-time library's exit, so
// the exit handlers run; every controlled exit goes through here, so that a
// fatal error inside an exit handler knows it.
[[noreturn]] void error_exit(int status);
// 1 once the process is exiting.
int error_exiting();
