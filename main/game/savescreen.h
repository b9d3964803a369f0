#pragma once
// The save and restore screens: the pilot's ten slots ("CALLSIGN.sg0" ..
// ".sg9"; slot 9 is the autosave backup, written only by the game), their
// menus with the thumbnails, and each slot's copy of the secret level's
// state ("CALLSIGN.sc0" .. ".sc9"), so that a secret level's state survives
// saving and restoring the game around it. A slot without its copy reads
// the copy of the slot's earlier name, shared by every pilot ("1secret.sgc"
// .. "9secret.sgc", "asecret.sgc" for slot 9), when the game in it is the
// pilot's.
//
// A slot's game and its copy change together: both are written whole before
// either replaces the old pair, and a save that cannot be written leaves
// the slot as it was, after the game's message box. The game of a slot saved
// over goes to slot 9 with its copy first; the slot itself stays until the
// new game replaces it.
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
// filename as the autosave backup (with "secret.sgc" as slot 9's copy when
// it is slot 9); kind 1 the base level to "secret.sgb", kind 2 the secret
// level to "secret.sgc". Refused (0) in a secret level for kind 0 (a HUD
// message), while the boss dies, and for kinds 1 and 2 once the reactor is
// destroyed ("secret.sgb" is then deleted). 1 when written; 0 when the menu
// was left, or after a message box when the game, its copy or the backup of
// the slot's earlier game could not be read or written.
int savegame_save(int between_levels, int secret_kind, const char* filename);
// Restores a game: from a slot chosen from the menu, or from filename. In
// game (in_game 1) a slot 0..8 chosen first writes the running game to slot
// 9 and then asks "Restore Game?". Refused (0) in a secret level for kind 0,
// and during demo playback (a recording is stopped). Otherwise the result
// of savegame_read_file; 0 when the menu was left or the answer was no.
// For kind 0 in single player "secret.sgc" becomes the slot's copy (or is
// deleted when the slot has none) only once the game is restored; a copy
// that cannot be read or staged refuses the restore after a message box.
int savegame_restore(int in_game, int secret_kind, const char* filename);

// The save menu over slots 0..8: slot + 1 with the slot's file name and its
// (edited) description copied out, 0 after escape.
int savegame_choose_save_slot(char* filename, int filename_size, char* description);
// The restore menu over slots 0..9 with thumbnails: slot + 1 with the file
// name copied out, 0 after escape or when no slot holds a game (a message).
int savegame_choose_restore_slot(char* filename, int filename_size);
// The slot's file name of the current pilot.
void savegame_slot_name(char* out, int size, int slot);
// The current pilot's copy of the secret level's state for the slot.
void savegame_secret_copy_name(char* out, int size, int slot);

// Copies a plain file byte for byte, the destination written whole in place
// of an earlier one: 0, -1 (destination not written; an earlier one stays),
// -2 (source not opened), -3 (source not read whole).
int file_copy(const char* source, const char* destination);
