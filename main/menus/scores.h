#pragma once
// The high-score list: the ten best results of the built-in mission, kept in
// "karvane.hi" (294 bytes, little-endian). After a game a result that enters
// the list is inserted, saved and shown pulsing; a first place leaves a
// saying that heads the list. The main menu shows the list and can reset it.
// Callsigns and sayings read from the file are drawn as text, never used as
// formats.
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int HIGH_SCORE_ROWS = 10;
// The current result, shown below the table when it did not enter it.
inline constexpr int HIGH_SCORE_CURRENT_ROW = 10;
inline constexpr int HIGH_SCORE_CALLSIGN_SIZE = 9;
inline constexpr int HIGH_SCORE_SAYING_SIZE = 50;
inline constexpr int HIGH_SCORE_ROW_SIZE = 24;
inline constexpr int HIGH_SCORE_FILE_SIZE = 294;
inline constexpr int HIGH_SCORE_VERSION = 1;
// Difficulties 0..4 (Skill_level).
inline constexpr int HIGH_SCORE_SKILLS = 5;

struct high_score {
  char callsign[HIGH_SCORE_CALLSIGN_SIZE];  // NUL-terminated; empty: a free row
  int32_t score;
  int8_t starting_level;  // negative: a secret level
  int8_t ending_level;
  uint8_t difficulty;     // 0..4
  int16_t kill_ratio;     // percent
  int16_t hostage_ratio;  // percent
  int32_t seconds;        // playing time
};

struct high_score_file {
  char saying[HIGH_SCORE_SAYING_SIZE];  // of the first-place pilot
  high_score rows[HIGH_SCORE_ROWS];     // best first
};

// The table while an offer or the screen runs, and the current result.
extern high_score_file High_scores;
extern high_score High_score_current;

// "karvane.hi" in the device root (the working directory of the device),
// or "%s\game\karvane.hi" of the environment's RIZEZ (a device path, cut to
// 1023 characters); a static buffer.
const char* high_scores_file_name();
// The table of a file's bytes: exactly 294 bytes starting "KHS" and version
// 1, else false with the table all zero. Strings are cut to their fields and
// difficulties beyond 4 become 0.
bool high_scores_parse(const uint8_t* bytes, size_t size, high_score_file* table);
// The 294 bytes of the table.
std::vector<uint8_t> high_scores_bytes(const high_score_file& table);
// The table of a missing file: the default saying, ten callsigns, scores
// 10000 down to 1000.
void high_scores_defaults(high_score_file* table);
// Fills High_scores from the file: the defaults when it is missing, an empty
// table (with a line on the log) when it is not a high-score file.
void high_scores_load();
// Writes High_scores; a file that cannot be written gets a message box.
// 0 on success, 1 on failure.
int high_scores_save();
// Row 0..9 or HIGH_SCORE_CURRENT_ROW from the local player's record.
void high_score_fill(int row);
// The row a score enters: the first whose score is strictly smaller, or -1.
int high_scores_entry_row(const high_score_file& table, int32_t score);
// Moves rows row..8 one down (row 9 falls out) and puts the entry at row.
void high_scores_insert(high_score_file* table, int row, const high_score& entry);
// At a game's end: offers the local player's result to the table. With flag
// 0 the table is shown even when the result does not enter it.
void high_scores_offer_entry(int flag = 0);
// The table screen: -1 highlights nothing and allows the reset (Ctrl+R),
// 0..9 pulses that row, 10 the current result below the table.
void high_scores_show(int highlight);
// The score with a comma before every group of three digits from the right
// ("10,000"); out holds at least 16 bytes.
void high_score_format_score(int32_t score, char* out, size_t size);
// The level column: "1-2", "S1-2", "S1-S2", "1-S2"; empty when either is 0.
void high_score_format_levels(int start, int end, char* out, size_t size);
// Draws a row of the table (n 0..9, or 10 for the current result).
void high_score_draw_row(int n, const high_score& row);
// Draws the formatted text so that it ends at right_x, with every '1' drawn
// as the font's number-column one (character 132).
void high_score_draw_right(int right_x, int y, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
