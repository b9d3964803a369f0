#pragma once
// Demo playback control: how many recorded frames each real frame reads
// and in which direction (the VCR states), pacing the playback to the
// recorded frame times. The public entries (demo_start_playback,
// demo_playback_frame, demo_stop_playback, the jumps to either end) are
// declared in demo.h.
#include "support/fix.h"

// Pacing: 0 not chosen yet (before the eleventh frame), 1 catch up (the
// device draws slower than the recording: extra frames are read), 2 one
// recorded frame per real frame.
extern int Demo_sync_method;
extern fix Demo_played_time;
// Set by the frame capture's end during playback; never set otherwise.
extern int Demo_interpolate;
extern int Demo_first_frame;

// Adds the real frame's time to the pace and, once playback runs, sleeps
// when the device is ahead of the recorded frame time or reads frames
// while it is behind.
void demo_pace_frame(fix recorded_frame_time);
// Steps the read position n frames back, undoing their events.
void demo_back_frames(int n);
