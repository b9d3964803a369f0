// The composition of each frame.
#include "main/frame.h"

int Frames_rendered = 0;
