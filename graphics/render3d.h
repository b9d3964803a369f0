#pragma once
// The 3D view: the eye, the per-frame canvas set-up with its aspect
// correction, rotated points with their clip codes, projection, and the
// instance stack that re-expresses the eye in an object's own frame.
//
// A view is drawn as: render3d_frame_start, render3d_set_view, rotations,
// projections and drawing (graphics/draw3d.h), with instance pushes and pops
// around models, then render3d_frame_end. Current_canvas must not change in
// between.
#include <cstdint>

#include "support/fix.h"
#include "support/vecmat.h"

// Clip codes: signed comparisons of the rotated coordinates.
constexpr uint8_t CLIP_OFF_LEFT = 0x01;    // x < -z
constexpr uint8_t CLIP_OFF_RIGHT = 0x02;   // x > z
constexpr uint8_t CLIP_OFF_BOTTOM = 0x04;  // y < -z
constexpr uint8_t CLIP_OFF_TOP = 0x08;     // y > z
constexpr uint8_t CLIP_BEHIND = 0x80;      // z < 0

// Point flags.
constexpr uint8_t POINT3D_PROJECTED = 0x01;  // screen x and y hold the projection
constexpr uint8_t POINT3D_OVERFLOW = 0x02;   // the projection did not fit
constexpr uint8_t POINT3D_TEMP = 0x04;       // taken from the clipper's pool
constexpr uint8_t POINT3D_HAS_UV = 0x08;     // u and v are meaningful
constexpr uint8_t POINT3D_HAS_LIGHT = 0x10;  // l is meaningful

struct point3d {
  fix x = 0, y = 0, z = 0;  // view space: x right, y up, z away from the eye
  fix u = 0, v = 0;         // texture coordinates, 1.0 = the whole texture
  fix l = 0;                // light, 1.0 = full
  fix sx = 0, sy = 0;       // canvas position in pixels
  uint8_t codes = 0;
  uint8_t flags = 0;
};

constexpr int INSTANCE_STACK_DEPTH = 5;

struct instance_context {
  matrix view_matrix;
  vector view_position;
};

extern vector Render3d_view_position;
// The eye's orientation, rows already scaled by Render3d_matrix_scale.
extern matrix Render3d_view_matrix;
extern fix Render3d_zoom;
extern vector Render3d_window_scale;
extern vector Render3d_matrix_scale;
// Half the canvas width and height: the projection's scale and centre.
extern fix Render3d_half_width;
extern fix Render3d_half_height;

extern instance_context Instance_stack[INSTANCE_STACK_DEPTH];
extern int Instance_depth;

void render3d_init();
void render3d_close();
void render3d_frame_start();
void render3d_frame_end();
void render3d_set_view(const vector* position, const matrix* orientation, fix zoom);

uint8_t point3d_rotate(point3d* dest, const vector* position);
uint8_t point3d_code(point3d* p);
void point3d_project(point3d* p);
// out = a x b / c (floored) when the quotient surely fits in 32 bits and c > 0:
// returns 1. Otherwise returns 0 and leaves out alone.
int point3d_checked_muldiv(fix* out, fix a, fix b, fix c);
void point3d_rotate_delta(vector* dest, const vector* delta);
uint8_t point3d_add_delta(point3d* dest, const point3d* src, const vector* delta);
fix point3d_depth(const vector* position);

// Saves the view and re-expresses it in the frame placed at position with
// the orientation (none: a pure translation). A push beyond the stack's
// depth ends the program.
void render3d_instance_push(const vector* position, const matrix* orientation);
void render3d_instance_push_angles(const vector* position, const angles* a);
void render3d_instance_pop();
