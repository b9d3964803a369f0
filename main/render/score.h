#pragma once
// Score and points: what the local player earns during play and at the end
// of a level, the extra life for every EXTRA_LIFE_POINTS crossed, and the
// four score displays (the score and the points just added, in the game
// window and in the status bar).
#include <cstdint>

#include "support/fix.h"

inline constexpr int EXTRA_LIFE_POINTS = 50000;
// Lives are a byte of the player record: more are not counted.
inline constexpr int MAX_LIVES = 255;
// What Score_added_time gains per addition, and its cap.
inline constexpr fix SCORE_ADDED_SHOW_TIME = 2 * F1_0;
inline constexpr fix SCORE_ADDED_MAX_TIME = 4 * F1_0;

// Per render page, the points added recently (every addition goes to both;
// held at INT32_MAX), and the seconds left to show them (one for both).
extern int Score_added[2];
extern fix Score_added_time;

// Points earned in play (kills, pick-ups, hostages, the reactor): they show
// as the points added for 2.0 s more (at most 4.0 s). In single player and
// co-operative play, unless a cheat was used, they go to the score, which
// stops at INT32_MAX; every multiple of EXTRA_LIFE_POINTS crossed gives a
// life (lives stop at MAX_LIVES) with the extra-life notice and the extra
// life's pick-up sound.
void score_add_points(uint32_t points);
// The end-of-level bonus: to the score unless a cheat was used (in every
// kind of game); extra lives as above, in single player only, with the
// sound alone. A demo recording paused by the exit sequence records it.
void score_add_bonus(uint32_t points);

// The score and the points added, right-aligned at the top right of the
// current canvas (the game window); every cockpit mode but the status bar.
// The second counts Score_added_time down by the frame time while page 0
// has points to show.
void hud_gauge_score();
void hud_gauge_score_added();
// The same in the status bar, on the current page: the score when it
// changed on the page (with its label after a gauge reset), and every frame
// the points added, fading from bright to dim green.
void gauge_status_score();
void gauge_status_score_added();
