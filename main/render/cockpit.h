#pragma once
// Cockpit modes: what surrounds the game window.

inline constexpr int COCKPIT_FULL = 0;
inline constexpr int COCKPIT_REAR_VIEW = 1;
inline constexpr int COCKPIT_STATUS_BAR = 2;
inline constexpr int COCKPIT_FULL_SCREEN = 3;
inline constexpr int COCKPIT_LETTERBOX = 4;

extern int Cockpit_mode;
