#pragma once
// The guide robot.
#include "support/fix.h"

// The guide robot's object number, -1 none.
extern int Guidebot_object;
// Game time the guide robot killed the player, -1.0 none.
extern fix Guidebot_apology_time;

// Checks the guide robot's current goal against what was reached: an
// object number, or -4 when an energy centre was used. Checks nothing now.
void escort_check_goal_reached(int objnum);
// The goal the player last ordered the guide robot to (escort target
// codes; 13 keep away), -1 none.
extern int Escort_ordered_goal;
// A HUD message from the guide robot.
void escort_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
