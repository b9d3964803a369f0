// The composition of each frame.
#include "main/render/frame.h"

int Frames_rendered = 0;
