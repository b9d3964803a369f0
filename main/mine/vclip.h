#pragma once
// Objects drawn from video clips: fireballs and clip weapons show the frame
// of their clip that their remaining life selects.
#include "main/mine/object.h"
#include "support/fix.h"

// The frame of clip c shown with t left of its play time: the first at
// t = T, the last near 0; -1 for a clip that cannot be played (no such
// clip, no frames, no play time) or a negative t.
int vclip_frame_for_time(int clip, fix t);
// Draws that frame as a billboard, or as a rod for a rod clip.
void vclip_draw_object(object* obj, fix time_left, int lighted, int clip);
// The animation time of a clip weapon from its life.
fix weapon_clip_time(const object* weapon, fix play_time);
void weapon_clip_draw(object* weapon);
