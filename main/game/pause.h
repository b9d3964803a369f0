#pragma once
// The pause screen, the keys help and screenshots.

// The pause screen is up: its text is drawn as a boxed message (the
// game loop's description calls it Game_paused).
extern int Pause_box_up;

// Saves the screen as "screenNN.pcx"; with flag 0 the screen canvas is
// selected for the message. Saves nothing and returns.
void screenshot_save(int flag);
// The keys help list opened from the options. Shows nothing and returns.
void keys_help_show_from_menu();
