/*
 * Formats fatal errors and warnings into fixed-size text and decides who shows them and when. A
 * fatal error fills Exit_message; before error_init has run it is printed on the spot, afterwards
 * the printing is left to the exit handler. error_exit sets Exiting before the handlers run, so a
 * fatal error or a second exit raised inside a handler ends the process directly. Warnings keep no
 * state except the hook and leave Exit_message alone.
 */
#include "support/error.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/console.h"

char Exit_message[EXIT_MESSAGE_SIZE];

namespace {
exit_message_hook Exit_hook = nullptr;
warning_hook Warning_hook = warning_default_hook;
bool Deferred = false;
bool Printer_registered = false;
bool Exiting = false;
fatal_escape Fatal_escape = nullptr;

// Formats into Exit_message; longer than fits is fatal with the caller's
// message.
void set_exit_message_checked(const char* who, const char* format, va_list args) {
  char text[4096];
  int len = std::vsnprintf(text, sizeof text, format, args);
  if (len < 0) len = 0;
  // vsnprintf returns the full length even when it had to cut the text, so this test also catches
  // messages longer than the local buffer. error_fatal does not return, so the copy below moves at
  // most 257 bytes.
  if (len > EXIT_MESSAGE_LENGTH)
    error_fatal("Message too long in %s (len=%d, max=%d)", who, len, EXIT_MESSAGE_LENGTH);
  std::memcpy(Exit_message, text, static_cast<size_t>(len) + 1);
}
}  // namespace

int error_init(exit_message_hook hook, const char* format, ...) {
  // Registered once only, so that repeated calls to error_init replace the hook without printing
  // the message twice.
  if (!Printer_registered) {
    std::atexit(exit_message_print);
    Printer_registered = true;
  }
  Exit_hook = hook;
  if (format) {
    va_list args;
    va_start(args, format);
    set_exit_message_checked("error_init", format, args);
    va_end(args);
  }
  Deferred = true;
  return 0;
}

void set_exit_message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  set_exit_message_checked("set_exit_message", format, args);
  va_end(args);
}

void exit_message_print() {
  if (!Exit_message[0]) return;
  if (Exit_hook)
    Exit_hook(Exit_message);
  else
    console_print(LOG_EXIT_MESSAGE, "%s\n", Exit_message);
}

void error_fatal_v(const char* format, va_list args) {
  static const char prefix[] = "\nError: ";
  std::memcpy(Exit_message, prefix, sizeof prefix);
  // The text overwrites the prefix's terminator: the prefix has 8 characters, which leaves 248 for
  // the message.
  std::vsnprintf(Exit_message + sizeof prefix - 1, sizeof Exit_message - (sizeof prefix - 1),
                 format, args);
  if (Fatal_escape && !Exiting) Fatal_escape(Exit_message);
  if (Exiting) {
    // Inside an exit handler: exit cannot run again, so print and end here.
    exit_message_print();
    // _exit does not flush stdio buffers, so it is done by hand.
    std::fflush(nullptr);
    _exit(1);
  }
  if (!Deferred) exit_message_print();
  error_exit(1);
}

void error_set_fatal_escape(fatal_escape escape) { Fatal_escape = escape; }

void error_fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  error_fatal_v(format, args);
}

void warning(const char* format, ...) {
  if (!Warning_hook) return;
  char text[EXIT_MESSAGE_SIZE];
  static const char prefix[] = "Warning: ";
  std::memcpy(text, prefix, sizeof prefix);
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + sizeof prefix - 1, sizeof text - (sizeof prefix - 1), format, args);
  va_end(args);
  // The finished text goes through "%s", so percent signs in it are not taken as a format. It
  // lives on this stack frame; a hook that wants to keep it must copy it.
  debug_log(0, "%s\n", text);
  Warning_hook(text);
}

void warning_default_hook(const char* text) { console_print(LOG_WARNING, "%s\n", text); }

void set_warning_hook(warning_hook hook) { Warning_hook = hook; }

void clear_warning_hook(warning_hook ignored) {
  (void)ignored;
  Warning_hook = warning_default_hook;
}

void debug_log(int level, const char* format, ...) {
  (void)level;
  va_list args;
  va_start(args, format);
  console_debug_v(format, args);
  va_end(args);
}

void error_exit(int status) {
  if (Exiting) {
    std::fflush(nullptr);
    _exit(status);
  }
  // Set before std::exit, because the handlers run inside that call and must already see it.
  Exiting = true;
  std::exit(status);
}

int error_exiting() { return Exiting ? 1 : 0; }
