#pragma once
// The guide robot.

// Checks the guide robot's current goal against what was reached: an
// object number, or -4 when an energy centre was used. Checks nothing now.
void escort_check_goal_reached(int objnum);
// The goal the player last ordered the guide robot to (escort target
// codes; 13 keep away), -1 none.
extern int Escort_ordered_goal;
