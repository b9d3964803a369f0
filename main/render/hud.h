#pragma once
// HUD texts and HUD messages: short messages from the game shown over the
// 3D view (a ring of at most three, each for a few seconds), and the status
// texts drawn every frame (the marker text being typed, the demo line, the
// reactor countdown, the cruise speed, the frame rate, the texts shown while
// the player is dead). All in the small game font over the game window.
#include <cstdarg>
#include <cstdint>

#include "support/fix.h"

inline constexpr int HUD_MESSAGE_SLOTS = 4;
inline constexpr int HUD_MESSAGE_LENGTH = 155;
// Longest message text: longer texts are cut.
inline constexpr int HUD_MESSAGE_LIMIT = 149;
inline constexpr int HUD_PAGE_TEXT_LENGTH = 150;
inline constexpr fix HUD_MESSAGE_TIME = 3 * F1_0;
inline constexpr fix HUD_MESSAGE_NEXT_TIME = 2 * F1_0;
inline constexpr int HUD_FPS_FRAMES = 8;

struct hud_message_ring {
  char slots[HUD_MESSAGE_SLOTS][HUD_MESSAGE_LENGTH];
  int first;  // the oldest message
  int last;   // where the next one goes; never reaches first
  int count;
  fix timer;
  // Per render page, the text last drawn in the margin above the window.
  char page_text[2][HUD_PAGE_TEXT_LENGTH];
};

extern hud_message_ring Hud_message_ring;
// Row and height of the margin text, -1 nothing drawn.
extern int Hud_last_message_y;
extern int Hud_last_message_h;
// The message colour, -1 until first needed (and after a palette change).
extern int Hud_message_colour;
// Lets a message pass the player-messages filter of multiplayer games.
extern int Hud_player_message_flag;
// The last eight unclamped frame times, the next one to replace, and their
// sum.
extern fix Fps_frame_times[HUD_FPS_FRAMES];
extern int Fps_frame_index;
extern fix Fps_frame_sum;

// A printf-style message: 1 when added, 0 when filtered or a repeat of the
// newest one (whose time then starts again).
int hud_message_add(const char* format, ...) __attribute__((format(printf, 1, 2)));
int hud_message_add_va(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
int hud_message_add_class(int class_mask, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void hud_messages_clear();
void hud_message_area_clear();
void hud_messages_draw();
void hud_draw_texts();
void hud_draw_centered_text(int y, const char* text);
void hud_draw_marker_input();
void hud_draw_countdown();
void hud_draw_fps();
void hud_draw_player_dead();
// "%d.%02d" of a fix rate into out (at least 16 bytes).
void hud_format_fps(char* out, int size, fix rate);
// The HUD green of the full-screen gauges, looked up once per palette.
int hud_green_colour();
