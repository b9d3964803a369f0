#pragma once
// Gun states and joint animation: the body and each gun move through the
// ai_state values (rest, alert, aim, flinch, fire, recoil); the goal state
// picks the pose of the robot's model, and a robot fires only from the fire
// state. The gun-state stage ends every full AI pass.
#include <cstdint>

#include "main/mine/object.h"

struct ai_pass;

// [alert_level - 1][current state][goal state]: the new goal state.
extern const int8_t Ai_goal_state_table[4][7][7];
// The animation state (0..4) of each ai_state 0..7.
extern const int8_t Ai_anim_state_of_state[8];

// Sets the joints' goal angles and rates for the goal state; a gun whose
// poses are reached takes its goal state, the body likewise. 1 when the
// type has a gun, else 0 (nothing done).
int ai_animate_toward_states(object* obj);
// Turns every joint but the root toward its goal angle for one frame.
void ai_animate_joints_frame(object* obj);
// The end of a pass: the goal state by alert level, the guns' states, the
// action of the current state (turning, firing), the next gun.
void ai_gun_state_stage(ai_pass* p);
