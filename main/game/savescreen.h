#pragma once
// The save and restore screens: the pilot's ten slots ("CALLSIGN.sg0" ..
// ".sg9"; slot 9 is the autosave backup, written only by the game), their
// menus with the thumbnails, and the per-slot copies of the secret level's
// state ("1secret.sgc" .. "9secret.sgc", "asecret.sgc" for slot 9), so that
// a secret level's state survives saving and restoring the game around it.
#include "main/game/savegame.h"

inline constexpr int SAVEGAME_SLOTS = 10;
inline constexpr int SAVEGAME_AUTOSAVE_SLOT = 9;
inline constexpr const char* SECRET_BASE_FILE = "secret.sgb";
inline constexpr const char* SECRET_LEVEL_FILE = "secret.sgc";
inline constexpr const char* AUTOSAVE_DESCRIPTION = "[autosave backup]";

// The slot the cursor starts on in both menus (the restore menu does not
// remember slot 9).
extern int Savegame_last_slot;

// Saves the game: secret kind 0 to a slot chosen from the menu, or to
// filename as the autosave backup; kind 1 the base level to "secret.sgb",
// kind 2 the secret level to "secret.sgc". Refused (0) in a secret level
// for kind 0 (a HUD message), while the boss dies, and for kinds 1 and 2
// once the reactor is destroyed ("secret.sgb" is then deleted). Otherwise
// the result of savegame_write_file; 0 when the menu was left.
int savegame_save(int between_levels, int secret_kind, const char* filename);
// Restores a game: from a slot chosen from the menu, or from filename. In
// game (in_game 1) a slot 0..8 chosen first writes the running game to slot
// 9 and then asks "Restore Game?". Refused (0) in a secret level for kind 0,
// and during demo playback (a recording is stopped). Otherwise the result
// of savegame_read_file; 0 when the menu was left or the answer was no.
int savegame_restore(int in_game, int secret_kind, const char* filename);

// The save menu over slots 0..8: slot + 1 with the slot's file name and its
// (edited) description copied out, 0 after escape.
int savegame_choose_save_slot(char* filename, int filename_size, char* description);
// The restore menu over slots 0..9 with thumbnails: slot + 1 with the file
// name copied out, 0 after escape or when no slot holds a game (a message).
int savegame_choose_restore_slot(char* filename, int filename_size);
// The slot's file name of the current pilot.
void savegame_slot_name(char* out, int size, int slot);
// The slot's copy of the secret level's state.
void savegame_secret_copy_name(char* out, int size, int slot);

// Copies a file byte for byte: 0, -1 (destination not created), -2 (source
// not opened), -3, -4 (closing source or destination failed). A read or
// write error on the way is fatal.
int file_copy(const char* source, const char* destination);
