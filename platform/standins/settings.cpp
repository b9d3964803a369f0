/*
 * Reads settings from environment variables and turns them into checked numbers and flags. Each
 * reader fetches the text with getenv, returns its fallback silently when there is none, and
 * otherwise passes it to a strict parser. Text the parser rejects goes through one refusal line on
 * standard output, and the fallback is used. The window scale builds on the integer reader, with a
 * fallback worked out from the desktop's size when SDL can tell it. No value is cached, so a
 * setting is read again at each call.
 */
#include "platform/standins/settings.h"

#include <SDL.h>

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
  // A lone "-" has no digits to convert.
  if (!*p) return 0;
  for (const char* c = p; *c; c++)
    if (*c < '0' || *c > '9') return 0;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  const long n = std::strtol(text, nullptr, 10);
  // The range test comes before the narrowing to int, and a rejected text leaves *value untouched.
  if (errno == ERANGE || n < low || n > high) return 0;
  *value = static_cast<int>(n);
  return 1;
}

int setting_parse_seconds(const char* text, double high, double* value) {
  if (!text || !*text) return 0;
  // Digits and one decimal point only: no sign, exponent, "inf" or "nan".
  int digits = 0, points = 0;
  for (const char* c = text; *c; c++) {
    if (*c >= '0' && *c <= '9')
      digits++;
    else if (*c == '.' && points == 0)
      points++;
    else
      return 0;
  }
  // At least one digit is needed: "." is rejected here, while "5." and ".5" pass.
  if (digits == 0) return 0;
  const double s = std::strtod(text, nullptr);
  // A long enough run of digits overflows to infinity, which is rejected whatever high is.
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
  // Cleared first, so that every path returning the fallback reports 0.
  if (taken) *taken = 0;
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  int value;
  if (setting_parse_int(text, low, high, &value)) {
    if (taken) *taken = 1;
    return value;
  }
  const std::string reason =
      "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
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
  // The parser gives -1 for non-empty text alone, so text is not null in the refusal below.
  if (flag >= 0) return flag;
  setting_refused(name, text, "0 or 1", "0");
  return 0;
}

int window_scale_fitting(int width, int height, int desktop_width, int desktop_height) {
  if (desktop_width <= 0 || desktop_height <= 0) return WINDOW_SCALE_DEFAULT;
  // Steps down from the default until both sides fit: 176 x 220 on a 640 x 480 desktop gives 660
  // rows at scale 3, too many, then 352 x 440 at scale 2, which fits. Scale 1 is returned even
  // when it does not fit.
  int scale = WINDOW_SCALE_DEFAULT;
  while (scale > 1 && (width * scale > desktop_width || height * scale > desktop_height)) scale--;
  return scale;
}

int setting_window_scale(int width, int height) {
  // SDL reports the desktop's size until the first window opens, then the
  // window's.
  const bool video_up = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  const SDL_VideoInfo* info = video_up && !SDL_GetVideoSurface() ? SDL_GetVideoInfo() : nullptr;
  // Zeros stand for an unknown desktop: they select the default scale and also keep the size
  // warning below quiet.
  const int desk_w = info ? info->current_w : 0, desk_h = info ? info->current_h : 0;
  int taken = 0;
  const int scale = setting_int("KVX_WINDOW_SCALE", 1, WINDOW_SCALE_MAX,
                                window_scale_fitting(width, height, desk_w, desk_h), &taken);
  // A scale taken from the setting is reported when too large but not reduced; a fallback gets no
  // such line.
  if (taken && desk_w > 0 && desk_h > 0 && (width * scale > desk_w || height * scale > desk_h))
    setting_log(
        "KVX_WINDOW_SCALE=%d: the %d x %d window is larger than the %d x %d desktop; keeping it\n",
        scale, width * scale, height * scale, desk_w, desk_h);
  return scale;
}
