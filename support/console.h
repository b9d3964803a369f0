#pragma once
// The log sink and its console variables.
#include <cstdarg>
#include <cstdint>

// Log levels.
inline constexpr int LOG_EXIT_MESSAGE = -2;
inline constexpr int LOG_WARNING = -1;
inline constexpr int LOG_BANNER = 0;
inline constexpr int LOG_INFO = 1;
inline constexpr int LOG_DEBUG = 2;

struct console_var {
  const char* name;
  const char* default_value;
  int32_t flags;
  float value;
  console_var* next;
};

// The log threshold (default "0"); lines above it are not printed.
extern console_var con_threshold;
// The registered variables, in registration order.
extern console_var* Console_vars;

// Registers con_threshold. Returns 0.
int console_init();
// value = the default read as a number; appended to Console_vars (a record
// already registered is left where it is).
void console_var_register(console_var* var);
// The named variable, or null.
console_var* console_var_find(const char* name);
// Prints when level <= the threshold: formats into 2048 bytes, drops the font
// colour codes (1 and 2 with the byte after them, 3) and writes the text to
// standard output.
void console_print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The body of every module's debug routine: formats into 1024 bytes and
// prints the text at LOG_DEBUG, formatting nothing when the threshold hides it.
void console_debug_v(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Empty hooks of the screen set-up, the cockpit drawing and the key handling.
int console_hook_a(int value);
void console_hook_b(int value);
void console_hook_c(int value);
