#pragma once
// Detail levels: five presets and a custom level.

inline constexpr int DETAIL_LEVEL_CUSTOM = 5;
inline constexpr int CUSTOM_DETAIL_COUNT = 6;

// 0..4 a preset, 5 custom (configuration "DetailLevel").
extern int Config_detail_level;
// Per group of settings the preset column used in custom mode, 0..4.
extern int Custom_detail_values[CUSTOM_DETAIL_COUNT];

// A preset (levels above 4 change nothing): the rendering limits (texture
// mapper depths, render depth, simpler models, debris) of that level; the
// custom values become the level.
void detail_level_apply_preset(int level);
// The settings from the custom values. Sets no rendering limit.
void custom_detail_apply();
