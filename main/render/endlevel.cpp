// The exit sequence.
#include "main/render/endlevel.h"

int Endlevel_state = ENDLEVEL_NONE;

void endlevel_render_frame(fix) {
  // Draws nothing: the sequence's scene comes with its module.
}

void endlevel_load_data(int) {}
