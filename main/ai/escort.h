#pragma once
// The guide robot: a friendly robot that leads the player to his goals.
#include "main/mine/object.h"
#include "support/fix.h"

// The guide-bot's goal kinds (escort_target) that other code names.
inline constexpr int ESCORT_GOAL_NONE = -1;
inline constexpr int ESCORT_GOAL_SCRAM = 13;

// The guide-bot's object number, -1 none.
extern int Guidebot_object;
// Game time the guide robot killed the player, -1.0 none.
extern fix Guidebot_apology_time;
// The guide-bot has been released: it talks and takes goals.
extern int Escort_may_talk;
// The goal being pursued (-1: choose a new one), and the one the player
// ordered (-1 none).
extern int Escort_goal_kind;
extern int Escort_ordered_goal;
// Set to -1 whenever a goal path is made; only carried in saved games.
extern int Escort_goal_spare;

// The first robot object of the guide robot's type, null none.
object* escort_find_object();
// Checks the guide robot's current goal against what was reached: an
// object number, or -4 when an energy centre was used. Checks nothing now.
void escort_check_goal_reached(int objnum);
// A HUD message from the guide robot.
void escort_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The guide-bot's part of the AI level set-up: no goals, the guide-bot
// found (-1 none); its talk and messages come with its module.
void escort_level_init();
// The guide-bot's AI frame: distance to the player and visibility. Leads
// nowhere now.
void escort_frame(object* guidebot, fix dist, int visibility);
// The segments reachable from start through sides the guide-bot's searches
// may pass, in breadth-first order, at most max; their count.
int escort_reachable_segments(int start, int16_t* list, int max);
