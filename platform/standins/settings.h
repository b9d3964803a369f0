#pragma once
// The environment settings of the device stand-ins (KVX_WINDOW_SCALE,
// KVX_NO_GAPI, ...), each parsed strictly. A value that does not parse is
// refused with one line on the log (standard output, where the game logs;
// always shown) naming the setting, its value and what is used instead; an
// unset or empty setting is silent.
//
// Flags: unset, "" and "0" are off, "1" is on; any other value is refused
// and the flag is off.

// The parsers (they log nothing). A number is taken only when the whole text
// is one, within its range; nothing is clamped.
// 1 and *value when text is a decimal whole number from low to high.
int setting_parse_int(const char* text, int low, int high, int* value);
// 1 and *value when text is a finite decimal number from 0 to high.
int setting_parse_seconds(const char* text, double high, double* value);
// 0 for null, "" and "0"; 1 for "1"; -1 for any other text.
int setting_parse_flag(const char* text);

// The environment readers.
// The whole number of the setting `name`, or fallback when it is unset,
// empty or refused. *taken (when not null) is 1 when the setting's own value
// was used.
int setting_int(const char* name, int low, int high, int fallback, int* taken = nullptr);
// Seconds from 0 to high, or fallback.
double setting_seconds(const char* name, double high, double fallback);
// The flag of the setting `name`: 0 or 1.
int setting_flag(const char* name);
// The window scale, for a desktop window of width x height times the scale
// (the device window, a movie player). KVX_WINDOW_SCALE (1 to
// WINDOW_SCALE_MAX) when it is set, kept with a line on the log when that
// window is larger than the desktop; else the fitting scale up to
// WINDOW_SCALE_DEFAULT. The desktop's size is known while SDL video is up
// and no window is open; otherwise the default stands for the fitting scale.
constexpr int WINDOW_SCALE_DEFAULT = 3;
constexpr int WINDOW_SCALE_MAX = 8;
int setting_window_scale(int width, int height);
// The largest scale from 1 to WINDOW_SCALE_DEFAULT at which the window fits
// a desktop of that size; WINDOW_SCALE_DEFAULT when the size is unknown (0).
int window_scale_fitting(int width, int height, int desktop_width, int desktop_height);
// Prints a line of the stand-ins on the log.
void setting_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The refusal line of every reader: "NAME=VALUE: not REASON; using INSTEAD"
// (the value is cut at 64 characters).
void setting_refused(const char* name, const char* value, const char* reason, const char* instead);
