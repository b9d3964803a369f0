#pragma once
// Robot firing: the firing decision of an AI pass, the shot with its aim
// error and its lead on a crossing player, the claw strike, the fire delays
// with rapid-fire bursts, and the firing override of game set-up and saved
// games.
//
// Gun 0 fires the secondary weapon of a type that has one; every other gun
// fires the primary weapon.
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

struct robot_ai_state;
struct robot_info;
struct ai_pass;

// Where the last shot at a seen or near target was aimed.
extern vector Ai_last_aim_point;
// 0 while cheats or debug keys forbid robots to fire.
extern int Robots_may_fire;
// While set, every robot type fires at difficulty 1's waits and bursts and
// Skill_level is 4; the values it replaced are kept here.
extern int Robot_firing_override;
extern int Robot_firing_override_skill;
extern fix Robot_firing_override_wait[];
extern fix Robot_firing_override_wait2[];
extern int8_t Robot_firing_override_burst[];

// 1 when the primary may fire, or for a type with a secondary weapon either.
int robot_ready_to_fire(const robot_info* ri, const robot_ai_state* ais);
// The firing decision of one pass at gun `gun` from the firing point
// p->gun_point (the zero vector: none); advances the robot's current gun.
void robot_firing_frame(ai_pass* p, int gun);
// One shot from gun_point at aim_point, unless the robot may not fire.
void robot_fire_at_player(object* obj, const vector* gun_point, int gun, const vector* aim_point);
// 1 with *out the direction that leads a player crossing the line of fire.
int robot_lead_player(object* obj, const vector* gun_point, const vector* aim_point, int gun,
                      vector* out);
// The wait before the gun's next shot, bursts counted.
void robot_set_next_fire_time(object* obj, robot_ai_state* ais, const robot_info* ri, int gun);
// A claw robot strikes the ship touching it at point.
void robot_claw_attack(object* robot, object* player, const vector* point);
// On saves the current values once however often it is called; off puts
// them back.
void robot_firing_override_on();
void robot_firing_override_off();
