#pragma once
// Movie subtitles: with "-subtitles", lines of a subtitle text file shown at
// the bottom of the screen from their first to their last movie frame.
//
// The file: one subtitle a line ("FIRST LAST text", frames counted from 0,
// ordered by first frame); lines starting with ';' are comments; a
// carriage return before the line feed is dropped. Its scrambled twin has
// the extension ".TXB", each line scrambled as the game texts are.
#include <cstdint>

inline constexpr int MAX_SUBTITLES = 500;
inline constexpr int MAX_ACTIVE_SUBTITLES = 3;

struct subtitle {
  int16_t first_frame;
  int16_t last_frame;
  const char* text;  // inside Subtitle_text
};

extern subtitle Subtitles[MAX_SUBTITLES];
extern int Subtitle_count;
// Pixels from one subtitle line to the next (set at frame 0).
extern int Subtitle_line_step;

// Reads the subtitles of a movie (without "-subtitles" none): 1 when a
// file was read. Reading stops at a line that lacks a field (the lines
// before it stay) and after MAX_SUBTITLES subtitles. A missing file (both
// forms) or a short read gives none, silently.
int subtitles_load(const char* filename);
void subtitles_free();
// Draws the subtitles of a shown frame (the first is 0, which starts
// afresh) at the bottom of the current canvas; clears the subtitle area
// when one has ended. More than three at once is fatal.
void subtitles_draw(int frame);
// The next field after the one at `p` (past its non-blanks, then the
// blanks), or null when the string ends first.
const char* subtitle_next_field(const char* p);
