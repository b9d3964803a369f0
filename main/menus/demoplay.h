#pragma once
// Demo playback control: how many recorded frames each real frame reads
// and in which direction (the VCR states), pacing the playback to the
// recorded frame times. The public entries (demo_start_playback,
// demo_playback_frame, demo_stop_playback, the jumps to either end) are
// declared in demo.h.
#include "support/fix.h"

// Pacing: 0 not chosen yet (before the eleventh frame), 1 catch up (the
// device draws slower than the recording: extra frames are read), 2
// interpolate (the device draws faster: one recorded frame per real frame,
// or, with Demo_interpolate set, poses between the recorded frames).
extern int Demo_sync_method;
extern fix Demo_played_time;
// Poses between the recorded frames at pacing 2. Set when a frame capture
// ends during playback and cleared when one starts (captured frames are
// the recorded ones); never changed otherwise.
extern int Demo_interpolate;
extern int Demo_first_frame;
// The played time of the pose last shown and the recorded time from it to
// the next recorded frame, for interpolated playback.
extern fix Demo_interp_base;
extern fix Demo_interp_span;

// Adds the real frame's time to the pace and, once playback runs, sleeps
// when the device is ahead of the recorded frame time or reads frames
// while it is behind.
void demo_pace_frame(fix recorded_frame_time);
// Steps the read position n frames back, undoing their events.
void demo_back_frames(int n);
// Moves every object (but fireballs, weapons and powerups, whose
// orientation stays) the share elapsed / span (at most all) of the way
// from its pose toward its pose in the next recorded frame, matched by
// signature; the read position and the table's objects stay as they were.
// Ends playback when the next frame cannot be read.
void interpolate_frame(fix elapsed, fix span);
