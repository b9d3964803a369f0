#pragma once
// The guide robot: a friendly robot (its type's companion byte is set) that,
// once no intact blastable wall is next to it, leads the player to goals:
// the keys he lacks, then the reactor or the boss, then the exit, or a goal
// he names. It talks through HUD messages prefixed with its name, comes
// back when the player falls behind, and under a cheat fires missiles at
// robots.
#include <cstddef>
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"

// Goal kinds (escort_target).
inline constexpr int ESCORT_GOAL_NONE = -1;
inline constexpr int ESCORT_GOAL_BLUE_KEY = 1;
inline constexpr int ESCORT_GOAL_GOLD_KEY = 2;
inline constexpr int ESCORT_GOAL_RED_KEY = 3;
inline constexpr int ESCORT_GOAL_REACTOR = 4;
inline constexpr int ESCORT_GOAL_EXIT = 5;
inline constexpr int ESCORT_GOAL_ENERGY = 6;
inline constexpr int ESCORT_GOAL_ENERGY_CENTER = 7;
inline constexpr int ESCORT_GOAL_SHIELD = 8;
inline constexpr int ESCORT_GOAL_POWERUP = 9;
inline constexpr int ESCORT_GOAL_ROBOT = 10;
inline constexpr int ESCORT_GOAL_HOSTAGE = 11;
inline constexpr int ESCORT_GOAL_PLAYER_SPEW = 12;
inline constexpr int ESCORT_GOAL_SCRAM = 13;
inline constexpr int ESCORT_GOAL_EXIT_AGAIN = 14;
inline constexpr int ESCORT_GOAL_BOSS = 15;
inline constexpr int ESCORT_GOAL_MARKER_1 = 16;
inline constexpr int ESCORT_GOAL_MARKER_9 = 24;
// escort_find_goal_object's type for an energy centre, and its results
// besides a found object or segment.
inline constexpr int ESCORT_FIND_ENERGY_CENTER = 1000;
inline constexpr int ESCORT_NOT_IN_MINE = -1;
inline constexpr int ESCORT_UNREACHABLE = -2;
// Escort_goal_number while keeping away.
inline constexpr int ESCORT_GOAL_NUMBER_SCRAM = -3;
// escort_check_goal_reached's argument for a used energy centre.
inline constexpr int ESCORT_REACHED_ENERGY_CENTER = -4;
inline constexpr int ESCORT_SOUND_GOAL_REACHED = 51;

// The guide-bot's object number, -1 none.
extern int Guidebot_object;
// The guide-bot has been released: it talks and takes goals.
extern int Escort_may_talk;
// The goal being pursued (-1: choose a new one), and the one the player
// ordered (-1 none).
extern int Escort_goal_kind;
extern int Escort_ordered_goal;
// The goal's object number, or for the exit and an energy centre its
// segment; -3 while keeping away, -1 none.
extern int Escort_goal_number;
// Set to -1 whenever a goal path is made; only carried in saved games.
extern int Escort_goal_spare;
// The marker chosen by pressing its key twice (-1 none, else 0..8) and the
// last command key.
extern int Escort_marker_goal;
extern int Escort_last_key;
// The player turned the guide-bot's messages off.
extern int Escort_messages_suppressed;
// Game time of the last message: they come at most once a second.
extern fix Escort_last_message_time;
// Depth of goal and return paths.
extern int Escort_path_depth;
extern fix Guidebot_last_seen_player_time;
extern fix Guidebot_return_time;
extern fix Guidebot_last_goal_time;
extern fix Guidebot_coming_back_message_time;
extern fix Guidebot_missile_time;
// Game time the guide-bot killed the player (-1.0 none); it apologises.
extern fix Guidebot_apology_time;
// The guide-bot fires missiles at robots.
extern int Cheat_angry_guidebot;

// The first robot object of a guide-bot type, null none.
object* escort_find_object();
// The name of a goal kind as messages show it ("" for a kind outside 1..24).
const char* escort_goal_name(int kind);
// The AI level set-up's part: no goals, messages on, the guide-bot found.
void escort_level_init();
// 1 once the guide-bot is released (no intact blastable wall on a side of
// its segment or of a neighbour); 0 while caged or without one.
int escort_may_talk();
// A HUD message from the guide-bot: not while suppressed, in multiplayer,
// within 1.0 s of the last or before release. The text is formatted within
// the HUD's line length.
void escort_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A HUD line "<speaker>: <text>", the speaker red and the text green.
void robot_speech_add(const char* speaker, const char* text);
// The guide-bot's AI frame: distance to the player and his visibility.
void escort_frame(object* guidebot, fix dist, int visibility);
// A guide-bot command key (1..9, 0; shift ignored; pressed twice a digit
// picks that marker).
void escort_goal_command(int key);
// The command screen and the rename screen (in-game keys).
void escort_command_menu();
void escort_rename();
// Checks the current goal against what the player reached: an object
// number, or -4 when an energy centre was used.
void escort_check_goal_reached(int objnum);
// The current goal is looked for again (a key was taken).
void escort_goal_invalidate();

// The searches. A side the guide-bot's searches may pass: a neighbour and
// no wall, or a wall the guide-bot may pass.
int escort_side_passable(int segnum, int sidenum);
// The segments reachable from start, breadth first, at most max; their
// count.
int escort_reachable_segments(int start, int16_t* list, int max);
// The first object of the segment that is the goal: kind 12 any dropped
// powerup of the player; else one of the type (robots no guide-bots) and,
// unless -1, the id; for powerups also an object carrying that powerup.
int escort_find_in_segment(int segnum, int type, int id, int kind);
// The goal nearest from start (breadth first): an object, or for
// ESCORT_FIND_ENERGY_CENTER a segment; ESCORT_UNREACHABLE when one exists
// only elsewhere in the mine, ESCORT_NOT_IN_MINE when none exists.
int escort_find_goal_object(int start, int type, int id, int kind);
// The first segment with a side to the outside, -1 none.
int escort_find_exit_segment();
// The robot type of the level's boss, -1 none.
int escort_boss_robot_id();
// 1 when a marker object of that number (0..8) exists.
int marker_exists(int marker);
void escort_announce_goal(int kind);
void escort_path_to_goal(object* guidebot);
// The next automatic goal kind (-1 while the player ordered one).
int escort_pick_goal();
int escort_should_return(const object* guidebot);
// The angry guide-bot's missiles.
void escort_fire_weapons();
int guidebot_fire_mega(object* robot);
int guidebot_fire_smart(object* robot);
void guidebot_weapon_set_parent(object* weapon);
// The command screen's text: the next automatic goal and the messages
// toggle filled in.
inline constexpr size_t ESCORT_MENU_TEXT_SIZE = 512;
void escort_menu_text(char* out, size_t size, const char* goal, int suppressed);
// The command screen's text in the middle of the screen, in a box.
void escort_menu_draw(const char* text);
