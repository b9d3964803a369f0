#pragma once
// The object pass and the local player's death.
//
// Once a game frame objects_do_frame deletes the objects that died in the
// previous one and gives every live object its frame: station refills for
// the ship, the life count-down, the step of its control type, expiry,
// movement, the triggers of the sides the ship flew through, lava and water
// falls, guided missiles leaving through the exit, and trails. Objects made
// during the pass get their frame in the same pass.
//
// The death sequence: player_death_start (the ship died) puts a camera
// behind the tumbling ship, which throws off small explosions; after 2.0 s
// the ship explodes into a ghost, drops what it carried and the death
// message shows; once Death_sequence_skip is set the game's death handling
// runs and ends the sequence through player_death_end.
#include "main/game/player.h"
#include "main/mine/object.h"
#include "support/fix.h"

// Above this highest object number the pass first clears low-priority
// objects, keeping at most this many.
inline constexpr int OBJECT_PASS_CROWDED = 330;
// The death sequence's times: the tumble and the small explosions end and
// the ship explodes, the camera stops following.
inline constexpr fix DEATH_EXPLODE_TIME = 2 * F1_0;
inline constexpr fix DEATH_CAMERA_FOLLOW_TIME = 4 * F1_0;
inline constexpr fix DEATH_CAMERA_MAX_DISTANCE = 20 * F1_0;
inline constexpr fix DEATH_SHIP_SHIELDS = 1000 * F1_0;

// Set by the afterburner when its charge crosses a step: the ship leaves a
// trail this frame.
extern int Afterburner_trail_due;
// Per object slot: game time of the last trail blob of a weapon.
extern fix Weapon_trail_times[MAX_OBJECTS];
// Per player number: a lava or water fall's sound is linked to the ship.
extern int Fall_sound_playing[MAX_PLAYERS];

extern int Player_ship_exploded;
// Set by the game's keys when the player asks to end the death sequence
// (after the explosion).
extern int Death_sequence_skip;
extern int Death_inventory_dropped;
// The camera of the death sequence, null when none runs; it is
// Death_saved_viewer while no camera could be made.
extern object* Death_camera;
extern object* Death_saved_viewer;
// Game time at which the ship died.
extern fix Death_start_time;
extern fix Death_camera_distance;

void objects_do_frame();
// Deletes every object flagged SHOULD_DIE; the local player's ship starts
// its death sequence instead, other ships stay.
void objects_delete_dead();
void object_do_frame(object* obj);
// Turns a SPIN object by its spin rates over the frame.
void object_spin_step(object* obj);
void player_death_start(object* ship);
// Once a game frame; nothing while no death sequence runs.
void player_death_frame();
// Moves the camera (at *camera_pos) back to Death_camera_distance from the
// ship where the line from the ship to it is clear, else along a random
// direction; it stays after 6 blocked tries.
void death_camera_place(vector* camera_pos, const object* ship);
void player_death_end();
// A fireball of 0.5 to 1.5 times size at a random point within half the
// object's size, riding on the object; now and then with a sound (never
// for robots). Nothing when the point lies outside the mine.
void object_spawn_small_explosion(object* obj, fix size, int with_sound);
