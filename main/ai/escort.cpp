// The guide robot.
#include "main/ai/escort.h"

void escort_check_goal_reached(int) {}

int Escort_ordered_goal = -1;
