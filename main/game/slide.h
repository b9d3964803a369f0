#pragma once
// Sliding textures: the sides whose base texture slides, moved each frame.

// While 0 the sliding step rebuilds its per-segment masks of sliding sides;
// the level reader clears it for every new mine.
extern int Slide_masks_ready;
