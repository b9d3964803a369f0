#pragma once
// The composition of each frame: the frame counter that stamps what was
// shown in which frame.

// +1 for every frame composed (and every exit-sequence view).
extern int Frames_rendered;
