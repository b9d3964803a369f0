#pragma once
// The guide robot.

// Checks the guide robot's current goal against what was reached: an
// object number, or -4 when an energy centre was used. Checks nothing now.
void escort_check_goal_reached(int objnum);
