#pragma once
// Demo recording and playback: the state and the recording operations that
// the platform and game modules call while a demo is recorded.

#include "support/fix.h"

inline constexpr int DEMO_STATE_NONE = 0;
inline constexpr int DEMO_STATE_RECORDING = 1;
inline constexpr int DEMO_STATE_PLAYBACK = 2;
inline constexpr int DEMO_STATE_PAUSED = 3;

// Whether a demo is being recorded or played back. The recording
// operations below are called only while it is DEMO_STATE_RECORDING.
extern int Demo_state;

// A centred one-shot sound was started (game sound number).
void demo_record_sound(int game_sound);
// A panned one-shot sound was started.
void demo_record_sound_3d(int game_sound, fix pan, fix volume);
