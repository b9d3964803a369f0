#pragma once
// The main menu: run by the main loop while Main_loop_mode is
// MAIN_MODE_MENU, over a full-screen picture; carries out the chosen option
// and, after 25 seconds without a key, plays a demo or the intro movie.
#include "main/menus/menu.h"

inline constexpr int MAIN_MENU_MAX_ITEMS = 10;

// Option codes of do_option.
enum : int {
  OPTION_NEW_GAME = 0,
  OPTION_NOTHING = 1,
  OPTION_HIGH_SCORES = 3,
  OPTION_QUIT = 4,
  OPTION_LOAD_GAME = 5,
  OPTION_VIEW_DEMO = 8,
  OPTION_LOAD_LEVEL = 9,
  OPTION_OPTIONS = 13,
  OPTION_KEYS_HELP = 19,
  OPTION_CHANGE_PILOT = 20,
  OPTION_CREDITS = 23,
  OPTION_ORDER = 24,
  OPTION_CHOOSE_SONG = 25,
};

// The item chosen last; the menu opens on it.
extern int Main_menu_choice;

// Runs the main menu until Main_loop_mode changes; returns the last menu
// result. Without a pilot it only runs the pilot selection.
int main_menu_loop();
// The menu's items and their option codes (at most MAIN_MENU_MAX_ITEMS).
void main_menu_build(menu_item* items, int* codes, int* count);
void main_menu_idle_callback(int nitems, menu_item* items, int* last_key, int citem);
// Carries out one option; an unknown code is fatal.
void do_option(int code);
// Mission, starting level and skill level, then a new game.
void new_game_menu();
// 1 when a skill level was chosen (it becomes Skill_level), 0 on Escape.
int difficulty_menu();
