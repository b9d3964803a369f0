// The guide robot.
#include "main/ai/escort.h"

void escort_check_goal_reached(int) {}
