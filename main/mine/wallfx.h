#pragma once
// The walls that are not doors: blastable walls that show damage frames and
// break, cloaking walls that fade out (or back in) over one second,
// illusions that triggers switch off and on, weapons stuck in walls (let go
// when their wall changes), and breakable glass shattered by big blasts.
#include <cstdint>

#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "support/bytes.h"
#include "support/fix.h"

inline constexpr int MAX_FADING_WALLS = 10;
inline constexpr int FADING_WALL_RECORD_SIZE = 40;
inline constexpr int MAX_STUCK_OBJECTS = 32;
inline constexpr fix WALL_FULL_HIT_POINTS = 100 * F1_0;
// Life left to a weapon let go from its wall.
inline constexpr fix STUCK_OBJECT_RELEASE_LIFE = F1_0 / 8;
inline constexpr int SOUND_WALL_CLOAK = 160;
inline constexpr int SOUND_WALL_DECLOAK = 161;
inline constexpr int GLASS_SEARCH_DEPTH = 5;
// Cloak values run 0..WALL_CLOAK_FULL.
inline constexpr int WALL_CLOAK_FULL = 32;

// A wall fading out or in, with the corner lights it had when it started.
struct fading_wall {
  int16_t front_wallnum;
  int16_t back_wallnum;  // -1 none
  fix front_light[4];
  fix back_light[4];
  fix time;  // 0 .. 1.0
};

// A weapon stuck in a wall; wallnum -1 is a free slot.
struct stuck_object {
  int16_t objnum;
  int16_t wallnum;
  int32_t signature;
};

extern fading_wall Fading_walls[MAX_FADING_WALLS];
extern int Num_fading_walls;
extern stuck_object Stuck_objects[MAX_STUCK_OBJECTS];
extern int Num_stuck_objects;

// A blastable wall (and its far side) loses hit points, shows the damage
// frame they have come down to, and breaks below the first one.
void wall_damage(segment* seg, int sidenum, fix damage);
// Breaks the wall: its weapons let go, then an exploding animation starts
// the wall explosion, any other shows its last frame and BLASTED.
void wall_blast(segment* seg, int sidenum);
// Breaks a blastable wall (triggers, demos).
void wall_destroy(segment* seg, int sidenum);
// A closed wall starts fading out (a decloaking one turns back). With
// MAX_FADING_WALLS in use it is open at once.
void wall_start_cloak(segment* seg, int sidenum);
// A cloaked wall starts fading in (a cloaking one turns back); ignored when
// MAX_FADING_WALLS are in use.
void wall_start_decloak(segment* seg, int sidenum);
// One frame of Fading_walls[i]; from walls_per_frame.
void cloaking_wall_step(int i);
void decloaking_wall_step(int i);
// An illusion wall and its far side stop being drawn (their weapons let
// go), or are drawn again.
void wall_illusion_off(segment* seg, int sidenum);
void wall_illusion_on(segment* seg, int sidenum);
// The weapon sticks in the side's wall; in a blasted wall it dies at once.
void stuck_object_add(object* obj, int segnum, int sidenum);
// Once a frame: one slot (Frames_rendered mod 32) is freed when its wall
// left CLOSED or its weapon is gone; a weapon let go lives 1/8 s more.
void stuck_objects_expire_one();
// Lets go of the weapons stuck in the wall (wallnum below 0: nothing).
void stuck_objects_release_wall(int wallnum);
void stuck_objects_init();
// Frees every slot; a stuck flare lives 1/8 s more.
void stuck_objects_clear();
// Breaks the glass within strength / 2 of the blast object, along a way of
// sides one can fly through.
void shatter_glass_near(object* obj, fix strength);
void shatter_glass_segment(object* obj, fix strength, segment* seg, int depth, uint8_t* visited);
// The record as saved games store it (FADING_WALL_RECORD_SIZE bytes).
void fading_wall_save(byte_writer* w, const fading_wall* f);
void fading_wall_restore(byte_reader* r, fading_wall* f);
