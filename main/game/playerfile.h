#pragma once
// The pilot file "CALLSIGN.plr" in the data directory: the pilot's own
// settings (game window, option toggles, cockpit mode, the highest level
// reached per mission, the key bindings and control type, the autoselect
// orders, the side-window views, the guide-bot's name).
//
// Little-endian; version 25 is written, 17 to 25 are read. The signature is
// "RLPK" in file order ("KPLR" is accepted too); a version of 256 or more
// means the file was written in the other byte order, and every int16 and
// int32 of it is swapped when read.
#include <cstdint>

inline constexpr int PLAYER_FILE_VERSION = 25;
inline constexpr int PLAYER_FILE_OLDEST_VERSION = 17;
inline constexpr int MAX_HIGHEST_LEVELS = 300;
inline constexpr int HIGHEST_LEVEL_NAME_SIZE = 9;
inline constexpr int GUIDEBOT_NAME_SIZE = 10;  // 9 characters and the NUL
inline constexpr int DIGIT_KEY_BINDINGS_SIZE = 40;

// The highest level a pilot reached in one mission (by its file base name).
struct highest_level {
  char mission[HIGHEST_LEVEL_NAME_SIZE];  // NUL-terminated; empty: the first entry of a new pilot
  uint8_t level;
};
extern highest_level Highest_levels[MAX_HIGHEST_LEVELS];
extern int Highest_level_count;

// The skill level the menus offer first, 0..4.
extern int Default_difficulty;
// The skill a new pilot starts with (and one whose file holds none of the
// five takes).
inline constexpr int NEW_PILOT_DIFFICULTY = 1;
// The guide-bot's name in use, and the pilot's own (which is what is
// written, whatever a cheat did to the name in use).
extern char Guidebot_name[GUIDEBOT_NAME_SIZE];
extern char Guidebot_name_saved[GUIDEBOT_NAME_SIZE];
// The digit keys' bindings: 20 pairs of bytes.
extern uint8_t Digit_key_bindings[DIGIT_KEY_BINDINGS_SIZE];
// A byte of the file that nothing uses; kept from read to write.
extern uint8_t Player_file_kept_byte;

// Reads the local pilot's file. The file is parsed whole before anything is
// applied: a missing, invalid, too old or short file (or a highest-level
// count above 300) changes nothing and gives -1 (a wrong signature and a too
// old version with a message box); 0 when the settings were taken.
int player_file_read();
// Writes the configuration file, then the pilot's file (as a new file that
// replaces the old one only once it is whole). 0 on success; -1 with a
// message box when it cannot be written (the old file is kept), -1 without
// one when the callsign is no valid name.
int player_file_write();
// A new pilot's settings: the control type from a menu, the default
// bindings and options. 1 when a control type was chosen, 0 on Escape.
int pilot_new_settings();
// Index of the current mission's highest-level entry, created (level 0)
// when missing; the 301st mission reuses entry 299.
int highest_level_entry();
// Records a level reached in the current mission in the pilot file.
void player_set_highest_level(int level);
// The highest level reached in the current mission.
int player_get_highest_level();
// The digit keys' default bindings: KEY_1 .. KEY_0 each followed by 255,
// then 255.
void digit_key_bindings_default();
