#pragma once
// The play loop and what screens share with it.

// Forgets every key, button and mouse movement not yet read and clears the
// control record (before and after a screen takes over the keyboard).
void inputs_flush();

// The play loop. Plays nothing: goes back to the main menu.
void game_play();

// Bits that stop parts of the world: SUSPEND_ROBOTS stops the robot makers.
inline constexpr int SUSPEND_ROBOTS = 1;
extern int Game_suspend_flags;
