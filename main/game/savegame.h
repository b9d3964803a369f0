#pragma once
// The saved-game file: the pilot's record, the mission and level, the game
// clock and the whole changeable state of the loaded level, with a 100 x 50
// picture of the view. The level's fixed geometry is not stored: reading a
// saved game starts the level again from its mission and then puts the
// stored state over it. The same format serves the pilot's slots and the
// secret-level state files.
//
// Every field is little-endian, without padding. A file is checked whole
// before anything of the game changes: a wrong signature, a version the
// reader does not know, a count larger than its table, a number that
// indexes past a table of the level or the game data, or a file that ends
// early or runs on is refused.
#include <cstdint>
#include <vector>

inline constexpr int SAVEGAME_VERSION = 22;
// Versions 20 and 21 lack the omega charge at the end.
inline constexpr int SAVEGAME_MIN_VERSION = 20;
inline constexpr int SAVEGAME_DESC_SIZE = 20;  // 19 characters and their NUL
inline constexpr int SAVEGAME_THUMB_W = 100;
inline constexpr int SAVEGAME_THUMB_H = 50;
inline constexpr int SAVEGAME_THUMB_SIZE = SAVEGAME_THUMB_W * SAVEGAME_THUMB_H;
inline constexpr int SAVEGAME_DESC_OFFSET = 8;
inline constexpr int SAVEGAME_THUMB_OFFSET = 28;
inline constexpr int SAVEGAME_PALETTE_OFFSET = SAVEGAME_THUMB_OFFSET + SAVEGAME_THUMB_SIZE;
// The file of a saved game stops here short of any level (fields up to the
// between-levels flag).
inline constexpr int SAVEGAME_SUMMARY_SIZE = SAVEGAME_PALETTE_OFFSET + 768;

// Secret kinds of savegame_read_file: a slot; a level brought back keeping
// the flying pilot's equipment; the base level after a death on its secret
// level (the record as it was at the secret exit, a fresh ship).
inline constexpr int SECRET_KIND_NONE = 0;
inline constexpr int SECRET_KIND_KEEP = 1;
inline constexpr int SECRET_KIND_DIED = 2;

// The head of a saved game as the slot menus show it.
struct savegame_summary {
  char description[SAVEGAME_DESC_SIZE];    // NUL-terminated
  uint8_t thumbnail[SAVEGAME_THUMB_SIZE];  // rows top first, in palette's colours
  uint8_t palette[768];                    // 6-bit red, green, blue
};
// 1 when the file starts as a saved game of a version this reader knows and
// holds its whole head; 0 (out untouched) otherwise.
int savegame_read_summary(const char* filename, savegame_summary* out);

// The message of a saved game that could not be written.
inline constexpr const char* SAVEGAME_WRITE_ERROR =
    "Error writing savegame.\nPossibly out of disk\nspace.";

// The bytes of the running game's saved-game file (between_levels 0: with
// the level's state), with its description (at most 19 characters kept).
void savegame_build(std::vector<uint8_t>* out, const char* description, int between_levels);
// 1 when the bytes start as a saved game of a version this reader knows
// whose player record holds that callsign (case ignored).
int savegame_callsign_is(const std::vector<uint8_t>& bytes, const char* callsign);
// Writes the running game (between_levels 0: with the level's state) to the
// file, replacing it only once the new file is whole, with its description
// (at most 19 characters are kept). The caller paused game time;
// it is resumed on every path. 1 when written; 0 after a message box (in
// single player) when it could not be.
int savegame_write_file(const char* filename, const char* description, int between_levels);
// Restores a saved game (secret kinds above): 1 when restored. A missing
// file or one of another format returns 0 silently; a damaged one, one that
// does not fit the level file of its level (its segment count is read from
// that file first), or one whose mission cannot be loaded, returns 0 after a
// message box before anything of the running game changes (a mission other
// than the current one is current only for the check). Only a state that
// does not fit the level as its start loaded it (game data the level brings)
// is found after the start: the level then stays as it started.
int savegame_read_file(const char* filename, int secret_kind);

// The ship at the centre of the level's secret-return segment, with the
// level's return orientation and its movement reset.
void player_move_to_secret_return();
// Every segment's static light: the mean of its 24 corner lights.
void segments_compute_static_light();
void savegame_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
