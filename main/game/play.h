#pragma once
// The play loop and what screens share with it.

// Forgets every key, button and mouse movement not yet read (before and
// after a screen takes over the keyboard).
void inputs_flush();

// The play loop. Plays nothing: goes back to the main menu.
void game_play();
