#pragma once
// The option menus and the settings they edit.

// Pilot options (stored in the pilot file): ship auto-levelling, the
// reticle, the missile view, a picked-up headlight switched on, the guided
// missile in the main view, the high-resolution automap.
extern int Auto_leveling;
extern int Show_reticle;
extern int Missile_view;
extern int Headlight_on_pickup;
extern int Guided_in_main_view;
extern int Automap_hires_always;
// The screen mode chosen (0..6) and the pilot's copy of it.
extern int Screen_mode_index;
extern int Screen_mode_choice;

// The options menu. Shows nothing and returns.
void options_menu();
// Chooses the screen mode of that index; records the index and keeps the
// screen the display has.
void screen_mode_set_index(int index);
// The port's own options (in-game keys). Shows nothing and returns.
void port_options_menu();
