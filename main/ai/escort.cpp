// The guide robot.
#include "main/ai/escort.h"

void escort_check_goal_reached(int) {}

int Escort_ordered_goal = -1;
int Guidebot_object = -1;
fix Guidebot_apology_time = -F1_0;

// Says nothing: the guide robot's talk is not built.
void escort_message(const char*, ...) {}
