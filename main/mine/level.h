#pragma once
// Level files (".rl2", ".sl2"; the first game's ".rkl", ".skl"): a header,
// the mine section and the game-data section (objects, walls, triggers, the
// reactor's trigger list, robot makers, delta lights), read whole into the
// fixed tables of the mine, with what older versions lack filled in. Also
// the file-name operations that derive a level's companion files.
//
// Every count of the file is checked against its table and every number
// that indexes a table against it: a file that does not fit is refused, not
// trimmed, with a warning saying why.
#include <cstddef>
#include <cstdint>

#include "main/mine/object.h"
#include "support/bytes.h"
#include "support/fix.h"
#include "support/strutil.h"
#include "support/vecmat.h"

inline constexpr int LEVEL_FILE_NAME_SIZE = 128;
inline constexpr int LEVEL_PALETTE_NAME_SIZE = 16;
inline constexpr int LEVEL_PALETTE_NAME_LENGTH = 12;
inline constexpr int LEVEL_NAME_SIZE = 36;
inline constexpr int MAX_LEVEL_MODEL_NAMES = 200;
inline constexpr int LEVEL_MODEL_NAME_SIZE = 13;
inline constexpr int GAME_DATA_SIGNATURE = 0x6705;
inline constexpr int GAME_DATA_MIN_VERSION = 22;
inline constexpr int GAME_DATA_VERSION = 32;
inline constexpr int LEVEL_FILE_VERSION = 8;
inline constexpr const char* DEFAULT_LEVEL_PALETTE = "durozi.256";

// Results of read_level_file.
inline constexpr int LEVEL_READ_OK = 0;
inline constexpr int LEVEL_NAME_TOO_LONG = 1;
inline constexpr int LEVEL_MINE_REFUSED = 2;  // the header or the mine section
inline constexpr int LEVEL_GAME_DATA_REFUSED = 3;

extern int Gamesave_current_version;
extern char Level_file_name[LEVEL_FILE_NAME_SIZE];
extern char Current_level_palette[LEVEL_PALETTE_NAME_SIZE];
extern int Reactor_explosion_time;  // seconds
extern int Reactor_strength;        // -1: the reactor type's own
extern int Secret_return_segment;
extern matrix Secret_return_orient;
extern char Current_level_name[LEVEL_NAME_SIZE];
extern char Level_model_names[MAX_LEVEL_MODEL_NAMES][LEVEL_MODEL_NAME_SIZE];
extern int Num_level_model_names;
// Robots and player objects the file contained.
extern int Level_robot_count;
extern int Level_player_starts;

// Reads the whole level. A file that cannot be opened is fatal; a name
// longer than Level_file_name holds gives LEVEL_NAME_TOO_LONG; a header or
// mine section refused LEVEL_MINE_REFUSED; a game-data section refused
// LEVEL_GAME_DATA_REFUSED. The level is only usable after LEVEL_READ_OK.
int read_level_file(const char* filename);
// The number of segments of the level file's mine, read from its header
// and the head of its mine section, loading nothing; -1 when the file cannot
// be read whole or the count is cut short or outside 0..MAX_SEGMENTS.
int level_file_segment_count(const char* filename);
// Reads the game-data section at the reader's position: -1 refused (nothing
// is read past a wrong signature or a version below 22), else 1 for a
// version below 32 and 0 for 32 (both success).
int read_game_data(byte_reader* r);
// One object record of game-data version g; the reader's flag reports a
// short read.
void object_read(object* obj, byte_reader* r, int g);
// Corrects a freshly read object by its type and the game data.
void object_verify_loaded(object* obj);
void level_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Warns "Level <Level_file_name>: " and the formatted reason (cut at 199
// characters) that the level is refused; returns -1.
int level_refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
