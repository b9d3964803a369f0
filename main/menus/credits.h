#pragma once
// The credits: a text file scrolled upwards over the star picture in three
// fonts, darker towards the top and bottom edges, while the credits song
// plays.
//
// Credits files are text lines of at most 79 characters (longer ones are
// cut); the first character gives a line's role: ';' a comment, '%' skipped
// unless followed by 'R' (then the rest is a normal line), '$' a title,
// '*' a heading, '!' a half-height spacer in the font of the line before,
// anything else a normal line. A tab splits a line into two columns, each
// centred in its half of the screen.
#include <cstdint>

inline constexpr int CREDITS_LINE_SIZE = 80;
// Lines on the screen at once (low and high resolution).
inline constexpr int CREDITS_LINES_LOW = 20;
inline constexpr int CREDITS_LINES_HIGH = 21;

enum credits_line_kind : int {
  CREDITS_SKIPPED,
  CREDITS_TITLE,
  CREDITS_HEADING,
  CREDITS_SPACER,
  CREDITS_NORMAL,
};

// The role of a line and the text it shows (a suffix of the line).
credits_line_kind credits_line_role(const char* line, const char** shown);
// The fade level (1 at the top and bottom rows, 31 in the middle) of screen
// row y of h rows.
int credits_row_fade(int y, int h);

// What the last credits run did, for tests and the log.
struct credits_run {
  int cycles;        // line pitches scrolled
  int steps;         // frames drawn
  int lines_read;    // lines taken from the file (shown or past its end)
  int ended_by_key;  // 1 when a key ended the credits, 0 when the text ran out
};
extern credits_run Credits_last_run;

// Rolls the credits until a key is pressed or the text has run out. A name:
// that scrambled file (a missing one shows nothing). Null: the game's own,
// the first of "mcredits.tex", "ocredits.tex", "credits.tex" (plain), else
// "credits.txb" (scrambled); none of them is fatal. Without the star
// picture nothing is shown.
void credits_screen(const char* filename);
