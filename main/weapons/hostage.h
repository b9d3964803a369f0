#pragma once
// Hostages: objects of type HOSTAGE drawn as an animated rod. The ship
// rescues one by flying into it: points, a blue flash, a sound and a HUD
// message, and one more hostage on board (they count towards the level's
// bonus once brought out).
#include "main/mine/object.h"

inline constexpr int HOSTAGE_POINTS = 1000;
inline constexpr int SOUND_HOSTAGE_RESCUED = 91;

// The local ship touched the hostage: it is rescued and flagged to die.
// Another ship does nothing.
void player_hostage_collision(object* hostage, object* ship);
// The flash, the count on board, the sound (not while a demo is played
// back) and the message of a rescue; the id is not used.
void hostage_rescued(int id);
// Draws the current frame of its clip as a lit rod along the object's up
// vector, the object's size its length.
void hostage_draw(object* hostage);
