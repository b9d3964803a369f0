// The gauge framework.
#include "main/render/gauges.h"

#include "main/render/hud.h"

// Draws no gauge: the cockpit's gauges come with their module.
void gauges_draw_cockpit() {}

// Draws the HUD message list, the one HUD gauge there is so far.
void hud_gauges_draw() { hud_messages_draw(); }

void gauges_reset_cache() {}

void gauge_canvases_create() {}
void gauge_canvases_free() {}
void gauges_invalidate_primary_box() {}
