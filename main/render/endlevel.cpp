// The exit sequence.
#include "main/render/endlevel.h"

#include "main/game/gameseq.h"
#include "main/menus/demo.h"

int Endlevel_state = ENDLEVEL_NONE;

void endlevel_render_frame(fix) {
  // Draws nothing: the sequence's scene comes with its module.
}

void endlevel_load_data(int) {}

void endlevel_start() {
  if (Demo_state == DEMO_STATE_RECORDING) Demo_state = DEMO_STATE_PAUSED;
  if (Demo_state == DEMO_STATE_PLAYBACK) return;
  level_finish(0);
}
void endlevel_frame() {}
