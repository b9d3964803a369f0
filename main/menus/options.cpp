#include "main/menus/options.h"

int Auto_leveling = 1;
int Show_reticle = 1;
int Missile_view = 1;
int Headlight_on_pickup = 0;
int Guided_in_main_view = 1;
int Automap_hires_always = 1;
int Screen_mode_index = 0;
int Screen_mode_choice = 0;

void options_menu() {}

void port_options_menu() {}

void screen_mode_set_index(int index) {
  Screen_mode_index = index;
  Screen_mode_choice = index;
}
