#pragma once
// The exit sequence: the ship flies out of the mine along the exit tunnel
// under automatic control while explosions chase it; a third of the way
// along a camera ahead turns to watch it (letterbox); at the exit the camera
// turns round and draws back while the ship flies out over the terrain, the
// mine blows up behind it, and the ship turns toward the station until the
// level is finished. A level's exit movie, where it has one, replaces the
// flight. While Endlevel_state is not ENDLEVEL_NONE the frame step calls
// endlevel_frame instead of the usual movement, and the scene's views go to
// endlevel_render_frame.
#include "main/mine/object.h"
#include "main/render/exitdata.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int ENDLEVEL_NONE = 0;
inline constexpr int ENDLEVEL_FLYTHROUGH = 1;
inline constexpr int ENDLEVEL_LOOKBACK = 2;
inline constexpr int ENDLEVEL_OUTSIDE = 3;
inline constexpr int ENDLEVEL_STOPPED = 4;

extern int Endlevel_state;

// One automatic flight: the object follows the tunnel from segment to
// segment, turning toward each next segment over the time it takes to
// cross the current one.
struct endlevel_flight {
  object* obj;
  angles angs;
  vector step;        // movement per second
  vector angle_step;  // x pitch, y heading, z bank change per second
  fix speed;
  vector heading;  // this segment's centre to the next one's
  int first_time;
  fix offset_frac;   // how far to the side, as a fraction of the width
  fix offset_dist;   // the sideways distance used in the last segment
  int last_segment;  // the segment of the last step
};
// 0 the ship, 1 the camera.
extern endlevel_flight Endlevel_flights[2];

inline constexpr fix ENDLEVEL_FLY_SPEED = 50 * F1_0;
// The turn rate a flight never exceeds per angle (a quarter turn a second).
inline constexpr fix ENDLEVEL_MAX_ANGLE_STEP = 0x4000;
// The movie letter of levels 1 to 30.
inline constexpr char Level_exit_letters[] = "abcadfdfghigjkljmomopqpqadgjmp";

extern int Endlevel_saved_cockpit_mode;
extern object* Endlevel_camera;
extern fix Endlevel_timer;
extern fixang Endlevel_bank_rate;
extern angles Endlevel_player_angles;
// The tunnel's segment a third of the way along, where the camera comes
// in, and its last segment (the one whose next side leads outside).
extern int Transition_segment;
extern int Endlevel_last_segment;
extern fix Fly_speed;
extern int Outside_mine;
extern int Mine_destroyed;
// The mine's big explosion, kept as a copy that lives outside the object
// table: it is stepped and drawn by functions that never take its number.
extern object External_explosion;
extern int External_explosion_playing;
extern fix External_explosion_start_life;
extern fix Explosion_wait_outer, Explosion_wait_walls;

// The player reached the exit (the exit trigger), or the boss died: the exit
// movie, the flight, or a fade and the level's end. While the sequence runs
// (or the level is being finished from it) further calls do nothing. A demo
// being recorded pauses; during playback only the movie plays.
void endlevel_start();
// Walks the tunnel from the ship's exit side and starts the flight; a ship
// whose exit leads outside at once, or a tunnel that ends in a wall, loops
// or has no way back, fades and finishes the level instead.
void endlevel_start_flythrough();
// One frame of the sequence (the frame step's movement while it runs).
void endlevel_frame();
// The end of the sequence (also on Escape): the cockpit comes back, the
// level is finished.
void endlevel_stop();
// One view of the sequence into the current canvas.
void endlevel_render_frame(fix eye_offset);
void endlevel_render_mine_view(fix eye_offset);
// 1 when the level's exit counts as shown by its movie.
int endlevel_play_movie();
// The side of the object's segment most ahead of its motion among those
// with a neighbour (ties: the higher-numbered side); -1 none.
int endlevel_find_exit_side(const object* obj);
void endlevel_flythrough_step(int flight);
// Turns current toward desired by at most 1/16 turn a second times the
// frame time per angle; bits 1 pitch, 2 bank, 4 heading of those reached.
int endlevel_chase_angles(angles* current, const angles* desired);
void angles_add_scaled(angles* a, const vector* step, fix t);
// Of a - b and b - a (16-bit), the smaller in size; b - a on equal sizes.
fixang endlevel_angle_delta(fixang a, fixang b);
void endlevel_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
