// Sliding textures.
#include "main/game/slide.h"

int Slide_masks_ready;
