#pragma once
// Object drawing: every visible object by its render type, polygon-model
// objects with their light, engine glow, headlight state, texture override
// and cloaking; the two bitmap shapes other drawers use (a camera-facing
// square and a textured rod); and the robots a view wakes.
#include <cstdint>

#include "main/assets/piggy.h"
#include "main/mine/object.h"
#include "support/fix.h"

// Entries of the glow pair handed to the model drawer.
inline constexpr fix HEADLIGHT_NONE = -3 * F1_0;
inline constexpr fix HEADLIGHT_OFF = -1 * F1_0;
inline constexpr fix HEADLIGHT_ON = -2 * F1_0;
inline constexpr fix ENGINE_GLOW_IDLE = 0x3333;
// Cloak levels run 0..28 (the darkening row the cloaked faces use).
inline constexpr int CLOAK_LEVEL_MAX = 28;

extern fix Cloak_flicker_delay;
extern int Cloak_flicker_offset;
extern int Cloak_flicker_step;
// The glow pair of the last model drawn (engine glow, headlight state).
extern fix Object_glow[2];

void object_draw(object* obj);
void object_draw_model(object* obj);
void object_draw_cloaked(object* obj, fix light, fix* glow, fix cloak_start, fix cloak_end);
// The bitmap as a square facing the camera, its longer side the object's
// size; a bitmap without area draws nothing.
void object_draw_billboard(object* obj, bitmap_ref bm);
void object_draw_rod(object* obj, bitmap_ref bm, int lighted);
void robot_note_player_shot(object* robot);
void wake_up_rendered_objects(object* viewer, int window);
// The cloak level (0..CLOAK_LEVEL_MAX) of a cloak running from start to
// end at GameTime, or -1 while the object is drawn normally; *scale is
// then the factor on its light (1.0 outside the dimming phases). Steps the
// shared flicker while fully cloaked.
int object_cloak_level(const object* obj, fix cloak_start, fix cloak_end, fix* scale);
// The engine glow of an object (0.2 at rest).
fix object_engine_glow(const object* obj);
