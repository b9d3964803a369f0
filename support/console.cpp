/*
 * Filters log lines by level against con_threshold, formats them and writes them to standard
 * output. Variables form a linked list of the callers' own records, not copies, so a registered
 * record must stay alive. Debug text is formatted here first and then goes through console_print.
 */
#include "support/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

console_var con_threshold = {"con_threshold", "0", 0, 0.0f, nullptr};
console_var* Console_vars = nullptr;

int console_init() {
  console_var_register(&con_threshold);
  return 0;
}

void console_var_register(console_var* var) {
  if (!var) return;
  // Runs before the duplicate check, so registering a record again resets its value to the
  // default.
  var->value =
      static_cast<float>(std::strtod(var->default_value ? var->default_value : "0", nullptr));
  console_var** link = &Console_vars;
  while (*link) {
    if (*link == var) return;  // registered already: keeps its place
    link = &(*link)->next;
  }
  var->next = nullptr;
  *link = var;
}

console_var* console_var_find(const char* name) {
  if (!name) return nullptr;
  for (console_var* v = Console_vars; v; v = v->next)
    if (v->name && std::strcmp(v->name, name) == 0) return v;
  return nullptr;
}

namespace {
// Drops the font colour codes in place: 1 and 2 take the next byte (the
// colour) with them, 3 stands alone.
void strip_colour_codes(char* text) {
  char* out = text;
  for (const char* in = text; *in; in++) {
    if (*in == 1 || *in == 2) {
      // A code that ends the text has no colour byte; stopping here keeps the scan from stepping
      // over the terminator.
      if (!in[1]) break;
      in++;
    } else if (*in != 3) {
      *out++ = *in;
    }
  }
  *out = 0;
}
}  // namespace

namespace {
bool console_shows(int level) {
  float t = con_threshold.value;
  // Converting a float beyond int's range is undefined, hence the clamping; fractions truncate, so
  // 1.9 still hides level 2.
  int threshold = t >= 2147483647.0f    ? 2147483647
                  : t <= -2147483648.0f ? -2147483647 - 1
                                        : static_cast<int>(t);
  return level <= threshold;
}
}  // namespace

void console_print(int level, const char* format, ...) {
  if (!console_shows(level) || !format) return;
  char buffer[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // Stripping after formatting also removes codes that came in through the arguments.
  strip_colour_codes(buffer);
  std::fputs(buffer, stdout);
}

void console_debug_v(const char* format, va_list args) {
  if (!console_shows(LOG_DEBUG) || !format) return;
  char buffer[1024];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  // Passing the text through "%s" keeps any percent sign in it from being read as a conversion.
  console_print(LOG_DEBUG, "%s", buffer);
}

int console_hook_a(int value) { return value; }
void console_hook_b(int value) { (void)value; }
void console_hook_c(int value) { (void)value; }
