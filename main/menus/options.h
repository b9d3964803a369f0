#pragma once
// The option menus and the settings they edit: the options menu of the main
// menu and of play, the sound, toggles, screen-mode and resolution screens
// and the port's own options. Each screen re-runs its menu until Escape,
// starting on the item chosen last.
struct menu_item;

// Pilot options (stored in the pilot file): ship auto-levelling, the
// reticle, the missile view, a picked-up headlight switched on, the guided
// missile in the main view, the high-resolution automap.
extern int Auto_leveling;
extern int Show_reticle;
extern int Missile_view;
extern int Headlight_on_pickup;
extern int Guided_in_main_view;
extern int Automap_hires_always;
// The screen mode chosen (0..6 of the screen mode table, -1 none may be
// chosen) and the pilot's copy of it.
inline constexpr int SCREEN_MODE_COUNT = 7;
extern int Screen_mode_index;
extern int Screen_mode_choice;

// The "Options" menu; leaving it writes the pilot file (and so the
// configuration file).
void options_menu();
// Follows the brightness slider while it is the current item.
void options_menu_callback(int nitems, menu_item* items, int* last_key, int citem);
// Volumes, CD music and swapped stereo channels.
void sound_menu();
// Hands volume and CD changes to the mixer and the songs as they are made;
// a volume change plays a sample sound.
void sound_menu_callback(int nitems, menu_item* items, int* last_key, int citem);
// The pilot's option toggles.
void toggles_menu();
// The screen mode table's choice; a mode the display cannot set is told.
void screen_mode_menu();
// Chooses the screen mode of that index (outside 0..6: 0) and makes the
// render buffers for it; without high-resolution menus every index but 2,
// and any mode the display refuses, becomes 0. Nothing while
// Screen_mode_index is -1 or the render method is not 0.
void screen_mode_set_index(int index);
// The game resolution (Requested_screen_mode) from a list or typed as
// "WxH"; a size of 0 or without an 'x' keeps it.
void screen_resolution_menu();
// The port's own options: the resolution and the frame-rate cap (1..80; a
// value outside is told and becomes 80). Reached from the options menu and
// an in-game key.
void port_options_menu();
