#pragma once
// Awareness, alerts and player tracking: where the robots believe the player
// is (the AI target, refreshed from the player each frame unless he is
// cloaked; then each robot works from one of eight drifting guesses), the
// noises of a frame queued and spread through nearby segments to raise the
// alert level of the robots they reach, the agitation that makes the whole
// mine more aggressive as a level goes on, and the reaction of a still robot
// to a hit.
#include <cstdint>

#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int AI_CLOAK_GUESSES = 8;
inline constexpr int AI_ALERT_QUEUE_SIZE = 64;
inline constexpr int AI_AGITATION_MAX = 100;
// Sides an alert travels from its segment.
inline constexpr int AI_ALERT_SPREAD_DEPTH = 3;

// One guess of a cloaked player's place; robot n uses slot n AND 7.
struct cloak_guess {
  fix time;  // game time of its last update
  int32_t segnum;
  vector pos;
};

// A noise queued in a frame.
struct alert_event {
  int16_t segnum;
  int16_t alert_type;
  vector pos;
};

extern vector Ai_target_position;
extern int Ai_target_segment;
// 0..100, only grows during a level.
extern int Ai_agitation;
// Quick distance between the last aim point and the target, once a frame.
extern fix Ai_target_error;
// The weapon from whose view (a cockpit window) robots were last woken, -1
// none; the object drawing sets it.
extern int Ai_remote_viewer;
extern cloak_guess Cloak_guesses[AI_CLOAK_GUESSES];
extern alert_event Alert_queue[AI_ALERT_QUEUE_SIZE];
extern int Alert_queue_count;
// Per segment, the highest alert that reached it this frame.
extern int8_t Segment_alert[MAX_SEGMENTS];

// Once a frame before the objects move: the target error, and the target
// refreshed unless the player hides under his cloak (the headlight or the
// afterburner in use give him away).
void ai_track_player_position();
// Every guess and the target become the player's place now.
void ai_refresh_player_position();
// Every guess becomes the player's time, segment and position; the target
// is not touched.
void ai_reset_cloak_guesses();
// The one entry for noises of alert type 1..4 made by obj; may raise the
// agitation (capped at 100).
void ai_raise_awareness(object* obj, int alert_type);
// Queues the noise: 1 when queued or the queue was full, 0 when dropped.
int ai_queue_alert(object* obj, int alert_type);
// Once a frame after the objects moved: the queued alerts spread, the
// remote viewer forgotten when due, the boss's death roll stepped.
void ai_frame_bookkeeping();
// Segment_alert of the segment and, while depth <= 3, of its neighbours
// (through doors and walls too), a 4 reaching neighbours as 3.
void ai_spread_alert(int segnum, int level, int depth);
// A still robot (behaviour 128) touched or hit by the player (type 3 or 4)
// may start to chase or wander.
void still_robot_hit_reaction(object* robot, int alert_type);
