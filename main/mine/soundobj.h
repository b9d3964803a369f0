#pragma once
// Positional sound objects: looping sounds attached to an object or to a
// point of a segment side.
#include "support/fix.h"
#include "support/vecmat.h"

// While 1, new sound objects start only at the next update.
extern int Sound_defer_start;
// Stops every channel and frees every sound object.
void sound_reset_all();
// A looping or one-shot sound at a point of a segment side (maximum distance
// 256.0); its signature, or -1. Links none: sound objects come with their
// module.
int sound_link_to_position_simple(int game_sound, int segnum, int sidenum, const vector* pos,
                                  int looping, fix max_volume);
// A sound following an object, maximum distance 256.0; its signature or -1.
// Links none.
int sound_link_to_object_default(int game_sound, int objnum, int looping, fix max_volume);

// Stops and frees the sound objects linked to that object. Links none yet.
void sound_kill_for_object(int objnum);
