#pragma once
// The game clock and the frame timer.
//
// Every frame measures the real time since the previous one, waits first
// until at least 1 / Max_framerate has passed, and hands the world a frame
// time clamped to 1/150 .. 1/5 s. Blocking screens and long loads pause the
// clock (the calls nest), so that what they take does not count as a frame.
//
// Timer values are fix seconds of a counter that wraps: every difference is
// taken modulo 2^32, and one that comes out negative (a counter read out of
// order) counts as 0.

#include "support/fix.h"

// The game clock in seconds; + Last_frame_time each frame. Level starts,
// restored games and demo playback set it.
extern fix GameTime;
// The frame time every per-frame service uses: 436 .. 13107 (1/150 s to
// 0.2 s) once the first frame is measured; 0 before.
extern fix Last_frame_time;
// The measured frame time before the clamp.
extern fix Real_frame_time;
// Timer value at the end of the last frame's wait. While the clock is
// paused it holds the part of the frame that had elapsed at the pause.
extern fix Last_frame_timer;
// Depth of nested pauses.
extern int Game_time_pause_depth;
// Cosine limit of the homing search, derived from the frame time.
extern fix Homing_view_cosine;

inline constexpr fix FRAME_TIME_MIN = 436;    // 1/150 s
inline constexpr fix FRAME_TIME_MAX = 13107;  // 0.2 s

// Waits until 1 / Max_framerate (kept to 1..80) has passed since
// Last_frame_timer, sleeping the time left but the last millisecond, then
// sets Real_frame_time, Last_frame_time (clamped) and Homing_view_cosine.
void frame_time_update();
// Last_frame_timer = now: a long load does not count as frame time.
void frame_timer_reset();
// Stops the clock; returns the new depth.
int game_time_pause();
// Ends one pause; the last one restarts the clock so that the next frame
// counts only what had elapsed before the pause. Returns the new depth; a
// resume without a pause is ignored (logged) and returns 0.
int game_time_resume();

// Time elapsed from `earlier` to `later`, modulo 2^32; 0 when negative.
inline fix timer_since(fix later, fix earlier) {
  const fix d = static_cast<fix>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
  return d < 0 ? 0 : d;
}
// Homing_view_cosine for a clamped frame time.
fix homing_view_cosine_for(fix frame_time);
