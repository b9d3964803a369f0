#pragma once
// Visibility, turning and movement: how a robot sees its target (one ray a
// pass from its eye point, graded by its type's field of view, with its
// sight and attack sounds), turns toward a direction at its type's turn
// time, and moves: the movement operations adjust the velocity that the
// physics step applies, capped by the type's maximum speed for the skill
// level. Two repairs move a robot stuck in a wall back into the mine.
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

struct robot_ai_state;
struct robot_info;

// The last sight ray: its FVI_HIT kind, hit point and hit segment.
extern int Ai_sight_hit_kind;
extern vector Ai_sight_hit_point;
extern int Ai_sight_hit_segment;

// The robot's view of its target from eye: *vec_to_target (unit) and
// *visibility (0 unseen, 1 seen, 2 seen in the field of view), the sight
// and attack sounds, the seen time. Does nothing when *computed is set; sets
// it.
void update_player_visibility(object* obj, const vector* eye, robot_ai_state* ais,
                              vector* vec_to_target, int* visibility, const robot_info* ri,
                              int* computed);
// 0 when the line from eye to the target is blocked (objects never block
// it), else 2 inside the field of view (a cosine, widened by the agitation)
// and 1 outside. An eye outside the mine sees from the robot's centre, and
// the robot is pushed toward its segment's centre.
int player_visibility_from_point(object* obj, const vector* eye, fix fov,
                                 const vector* vec_to_target);
// Turns the robot toward goal (unit) so that it would face it in about
// turn_time seconds; a turn time of 0 never turns. Type 14 turns by physics.
void ai_turn_towards_vector(const vector* goal, object* obj, fix turn_time);
// Speeds the robot up along dir; limited: only when it already moves about
// the way it faces, else it slows and turns its motion.
void ai_move_towards_vector(object* obj, const vector* dir, int limited);
void ai_move_towards_vector_turn_limited(object* obj, const vector* dir);
// Sideways evasion around the target, a direction per robot held for 4 to
// 8 seconds; evade > 0 evades faster while facing the target.
void move_around_player(object* obj, const vector* vec_to_target, int evade);
// Backs away from the target, with sideways also up, down, left or right.
void ai_move_away_from_player(object* obj, const vector* vec_to_target, int sideways);
// Evades a threatening weapon, keeps the circle distance c, or closes in.
void ai_move_relative_to_player(object* obj, robot_ai_state* ais, fix dist,
                                const vector* vec_to_target, fix circle, int evade_only,
                                int visibility);
// The goal state moves toward aiming or firing when the robot faces its
// target.
void ai_react_to_player_in_view(object* obj, int visibility, const vector* vec_to_target);
// A random direction (never the zero vector); returns its length before it
// was normalised.
fix random_unit_vector(vector* out);
// Moves the robot toward its segment's centre; a robot still in a wall goes
// on with ai_unstick_through_side.
void ai_move_towards_segment_center(object* obj);
// Tries each side the robot may fly through; a robot that no side frees is
// destroyed (a boss teleports).
void ai_unstick_through_side(object* obj);
// The maximum speed of the robot's type at the skill level, doubled for
// claw, thief and suicide types when doubled is set.
fix ai_max_speed(const object* obj, int doubled);
