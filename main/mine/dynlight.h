#pragma once
// Dynamic lighting: the light objects and weapons cast on the mine's
// vertices each view, and the light of objects.

// The object whose view last set the objects' light, -1 none: the next
// view then sets every object's light at once instead of easing toward it.
extern int Lighting_viewer;
