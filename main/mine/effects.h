#pragma once
// Effect clips: animated wall textures and object bitmaps. Every frame each
// clip writes its current frame into the one Texture_bitmaps entry and/or
// Object_bitmaps entry it animates, so every side and model showing it
// animates in step. A one-shot clip (a blown-up monitor) plays once and
// leaves its destroyed texture on its side; a clip with a critical clip
// shows that one's frames once the reactor is destroyed.

// Every clip's time left = its frame time (game start-up).
void init_effect_clip_timers();
// Level start: no clip is one-shot or stopped, and each shows its current
// frame (its phase is kept).
void reset_effect_clips();
// Once a frame: every clip that animates something and is not stopped
// advances by the frame's time. A clip whose frame time is not above 0
// stops; one without frames (or with more than a clip holds) does nothing.
void animate_effect_clips();
// Every clip but the critical ones shows its first frame (shut-down).
void effect_clips_show_first_frame();
