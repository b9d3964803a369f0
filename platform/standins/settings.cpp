#include "platform/standins/settings.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>


int setting_parse_int(const char* text, int low, int high, int* value) {
  if (!text || !*text) return 0;
  // strtol also takes leading blanks and a '+': the text must be digits
  // with at most a leading '-'.
  const char* p = text + (*text == '-');
  if (!*p) return 0;
  for (const char* c = p; *c; c++)
    if (*c < '0' || *c > '9') return 0;
  errno = 0;
  const long n = std::strtol(text, nullptr, 10);
  if (errno == ERANGE || n < low || n > high) return 0;
  *value = static_cast<int>(n);
  return 1;
}

int setting_parse_seconds(const char* text, double high, double* value) {
  if (!text || !*text) return 0;
  // Digits and one decimal point only: no sign, exponent, "inf" or "nan".
  int digits = 0, points = 0;
  for (const char* c = text; *c; c++) {
    if (*c >= '0' && *c <= '9') digits++;
    else if (*c == '.' && points == 0) points++;
    else return 0;
  }
  if (digits == 0) return 0;
  const double s = std::strtod(text, nullptr);
  if (!std::isfinite(s) || s > high) return 0;
  *value = s;
  return 1;
}

int setting_parse_flag(const char* text) {
  if (!text || !*text || std::strcmp(text, "0") == 0) return 0;
  if (std::strcmp(text, "1") == 0) return 1;
  return -1;
}

void setting_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
}

void setting_refused(const char* name, const char* value, const char* reason, const char* instead) {
  setting_log("%s=%.64s: not %s; using %s\n", name, value, reason, instead);
}

int setting_int(const char* name, int low, int high, int fallback, int* taken) {
  if (taken) *taken = 0;
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  int value;
  if (setting_parse_int(text, low, high, &value)) {
    if (taken) *taken = 1;
    return value;
  }
  const std::string reason = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  setting_refused(name, text, reason.c_str(), std::to_string(fallback).c_str());
  return fallback;
}

double setting_seconds(const char* name, double high, double fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  double value;
  if (setting_parse_seconds(text, high, &value)) return value;
  char reason[64], instead[32];
  std::snprintf(reason, sizeof reason, "a number of seconds from 0 to %g", high);
  std::snprintf(instead, sizeof instead, "%g", fallback);
  setting_refused(name, text, reason, instead);
  return fallback;
}

int setting_flag(const char* name) {
  const char* text = std::getenv(name);
  const int flag = setting_parse_flag(text);
  if (flag >= 0) return flag;
  setting_refused(name, text, "0 or 1", "0");
  return 0;
}
