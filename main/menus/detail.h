#pragma once
// Detail levels: five presets and a custom level, each setting the render
// depth, the texture mapper's perspective and flat depths, the objects'
// flat depth, the debris limit, the distance scale of simpler models and
// the mixer's channels; and the menus that choose them.
struct menu_item;

inline constexpr int DETAIL_LEVEL_COUNT = 5;
inline constexpr int DETAIL_LEVEL_CUSTOM = 5;
inline constexpr int CUSTOM_DETAIL_COUNT = 6;

// 0..4 a preset, 5 custom (configuration "DetailLevel").
extern int Config_detail_level;
// Per group of settings the preset column used in custom mode, 0..4: object
// complexity (simpler models), object detail (objects' flat depth), wall
// detail (both texture mapper depths), wall render depth, debris, sound
// channels.
extern int Custom_detail_values[CUSTOM_DETAIL_COUNT];

// A preset (levels outside 0..4 change nothing): the seven settings take
// the level's column and every custom value becomes the level.
void detail_level_apply_preset(int level);
// The seven settings from the columns the custom values name (each held to
// 0..4).
void custom_detail_apply();
// The detail-level menu: a preset, or custom with its sliders; the
// high-resolution movie checkbox is taken whatever is chosen.
void detail_level_menu();
// The custom sliders, applied when the menu is left.
void custom_detail_menu();
// Copies the sliders into Custom_detail_values on every pass.
void custom_detail_menu_callback(int nitems, menu_item* items, int* last_key, int citem);
