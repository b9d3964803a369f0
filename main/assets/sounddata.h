#pragma once
// The loaded sounds: one record per sound registered from the sound file
// (".s11" / ".s22", or the sound section of an old game-data file), the
// block that holds their sample data, and the two maps that turn a game
// sound number into a record index (read from the game-data file).
//
// The records (Piggy_sounds) and the two maps (Sound_map, Alt_sound_map)
// are the tables the mixer plays from, so they are declared with it in
// platform/digi.h; this module fills them. They are filled on the main
// thread at start-up, before any sound plays; afterwards the mixer on the
// audio thread only reads them.

#include <cstdint>

#include "platform/digi.h"

// Longest sound name (the name slots hold one byte more than that plus
// room to spare).
inline constexpr int SOUND_NAME_LENGTH = 12;
inline constexpr int SOUND_NAME_SLOT = 15;

extern int32_t Piggy_sound_count;
extern char Piggy_sound_names[MAX_SOUND_FILES][SOUND_NAME_SLOT];
// Position of each sound's data in the file it was registered from; 0 once
// the data are in memory.
extern int32_t Piggy_sound_offsets[MAX_SOUND_FILES];
// One block holding the data of all loaded sounds.
extern uint8_t* Piggy_sound_data;

// ---- Registering and loading (the archive layer) ----------------------

#include "support/cfile.h"
#include "support/hash.h"

inline constexpr int SOUND_FILE_VERSION = 1;
inline constexpr int SOUND_HEADER_SIZE = 20;

// Lower-cased name -> index into Piggy_sounds.
extern hashtable Piggy_sound_hash;

// Empties the sound table (no data is freed).
void piggy_sounds_clear();
// Frees the data block and empties the table.
void piggy_sounds_free();
// Appends the record under the name (at most 12 characters) and returns its
// index; the caller sets its offset. More than MAX_SOUND_FILES is fatal.
int piggy_add_sound(const game_sound* sound, const char* name);
// Registers the sounds of "karvane2.s22" (at 22050 Hz) or "karvane2.s11";
// 1 on success, 0 when the file is missing or not a sound file.
int piggy_read_sound_file();
// Registers the sound section of an old game-data file, read from its
// position in the open file (which is named for messages and for loading).
void piggy_read_sound_section(cfile* fp, const char* filename);
// Loads the data of the registered sounds from the file they came from.
void piggy_load_sound_data();
// 1 when the sound can be played (in low-memory mode only the sounds that
// Alt_sound_map and Sound_map reach).
int piggy_sound_is_used(int index);
// Checks the game-data maps against the registered sounds; fatal when a map
// names a sound that does not exist.
void sound_maps_check();
