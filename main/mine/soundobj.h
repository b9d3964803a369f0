#pragma once
// Positional sound objects: looping sounds attached to an object or to a
// point of a segment side.

// Stops and frees the sound objects linked to that object. Links none yet.
void sound_kill_for_object(int objnum);
