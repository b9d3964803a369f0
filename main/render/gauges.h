#pragma once
// The gauge framework: the gauges of the full cockpit and the status bar,
// and the HUD gauges over the full-screen view.

// The full-cockpit and status-bar gauges of the local player.
void gauges_draw_cockpit();
// The HUD gauges of the current cockpit mode, over the game window.
void hud_gauges_draw();
// Forgets every gauge's remembered value so the next draw repaints all.
// Keeps none: the cockpit's gauges come with their module.
void gauges_reset_cache();
// The off-screen gauge canvases. Makes none: no gauge draws into one yet.
void gauge_canvases_create();
void gauge_canvases_free();
// The primary weapon box is drawn again on this page. Redraws nothing: the
// weapon boxes come with the cockpit's gauges.
void gauges_invalidate_primary_box();
