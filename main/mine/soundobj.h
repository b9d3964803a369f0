#pragma once
// Positional sound: the volume and pan of a sound heard from the viewer's
// place (volume falls with the length of the way through the mine, pan
// follows the direction against the viewer's right), one-shot sounds placed
// once, and the looping sound objects, attached to an object or to a point
// of a segment side, that follow the viewer every frame.
//
// Callers hold a sound object by its 16-bit signature (-1 none). While sound
// is not initialised the link, kill, reset and update operations do nothing.
// Main thread only; every change to a channel goes through the mixer's
// locked channel operations.
#include <cstdint>

#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_SOUND_OBJECTS = 16;
inline constexpr fix SOUND_DEFAULT_MAX_DISTANCE = 256 * F1_0;
// A computed volume below this (raw) is silent: the object keeps no channel.
inline constexpr fix SOUND_OBJECT_MIN_VOLUME = 10;

inline constexpr uint8_t SOUND_OBJECT_USED = 0x01;
inline constexpr uint8_t SOUND_OBJECT_PLAYING = 0x02;
inline constexpr uint8_t SOUND_OBJECT_LINK_OBJECT = 0x04;
inline constexpr uint8_t SOUND_OBJECT_LINK_POSITION = 0x08;
inline constexpr uint8_t SOUND_OBJECT_LOOPING = 0x10;
inline constexpr uint8_t SOUND_OBJECT_DEFERRED = 0x20;

struct sound_object {
  int16_t signature;
  uint8_t flags;  // SOUND_OBJECT_*; 0: the slot is free
  fix max_volume;
  fix max_distance;
  fix volume;  // last computed
  fix pan;
  int32_t channel;      // in Sound_channels, -1 none
  int16_t sound_index;  // into Piggy_sounds
  int32_t loop_start, loop_end;
  // Linked to an object: its number and its signature when linked (kept
  // whole, so that a sound is never dropped for the signature's width).
  int16_t objnum;
  int32_t objsignature;
  // Linked to a side: the segment, the side and the sound's position.
  int16_t segnum, sidenum;
  vector position;
};

extern sound_object Sound_objects[MAX_SOUND_OBJECTS];
extern int16_t Sound_object_next_signature;
// While set, new sound objects are recorded without being started; level
// loading sets it while it links a level's ambient sounds.
extern int Sound_defer_start;

// The volume and pan of a sound at sound_pos in sound_seg heard by a
// listener: silent (both 0) beyond 1.25 x max_distance in a straight line,
// or when no way through sides one can see past leads there within the
// depth 1.25 x max_distance / 20 segments; else max_volume less the way's
// length over 1.25 x max_distance. The pan runs from 0 (left) through 0.5
// (ahead, behind, or at the listener's own place) to 1.0 (right).
void sound_volume_pan_at(const matrix* listener_orient, const vector* listener_pos,
                         int listener_seg, const vector* sound_pos, int sound_seg, fix max_volume,
                         fix* volume, fix* pan, fix max_distance);

// A sound at an object: not looping, played once as heard from the viewer
// (-1); looping, a sound object whose signature is returned. -1 when the
// sound, the object or the volume is unusable or every object is taken.
int sound_link_to_object(int game_sound, int objnum, int looping, fix max_volume, fix max_distance,
                         int loop_start, int loop_end);
int sound_link_to_object_simple(int game_sound, int objnum, int looping, fix max_volume,
                                fix max_distance);
int sound_link_to_object_default(int game_sound, int objnum, int looping, fix max_volume);
// The same for a point of a segment side; a looping sound starts at once
// only when it can be heard.
int sound_link_to_position(int game_sound, int segnum, int sidenum, const vector* pos, int looping,
                           fix max_volume, fix max_distance);
int sound_link_to_position_simple(int game_sound, int segnum, int sidenum, const vector* pos,
                                  int looping, fix max_volume);
// Gives the object a free channel at its volume and pan: 0, or -1 when no
// channel is free or sound is off.
int sound_object_start_channel(int slot);
// Once a frame: every sound object follows the viewer; an object-linked
// one whose object is gone is dropped.
void sound_objects_update();
// Stops and frees the sound objects of that segment side with that game
// sound, or of that object.
void sound_kill_at_side(int segnum, int sidenum, int game_sound);
void sound_kill_for_object(int objnum);
// Stops and frees every sound object; other channels play on.
void sound_kill_all_objects();
// Stops every channel and frees every sound object.
void sound_reset_all();
